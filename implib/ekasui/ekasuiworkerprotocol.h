#pragma once
// The start handshake and the end of an EKASUI import worker, on both sides.
// A worker is a free function on a thread of its own, with the import
// context as its only argument; the driver on the user-interface thread
// starts it, waits until it reports that it runs, opens its start gate,
// shows its progress until it ends and joins it. Each protocol field of the
// context has a mutex of its own, and neither side holds two at once. Every
// change of a protocol flag wakes the side that waits for it: nobody sleeps
// out a fixed step once the other side has spoken.
class VEKASUIImportContext;
class VWorkerProgress;

using VEKASUIWorkerFunction = void (*)(VEKASUIImportContext* context);

// Worker side: sets the running flag, then waits at the start gate until the
// driver opens it or cancels the start. False when the driver cancelled the
// start: the worker then does nothing but leave.
bool EnterWorker(VEKASUIImportContext& context);
// Worker side, its last act on every way out: clears the running flag.
void LeaveWorker(VEKASUIImportContext& context);

// What became of a worker the driver ran.
enum class VWorkerOutcome {
    Ran,
    // Its function returned without reporting that it runs.
    EndedBeforeStart,
    // Its thread could not be made.
    NoThread,
};

// Driver side, one worker: resets the protocol fields, starts the thread,
// waits until the worker reports that it runs or its function has returned,
// however long that takes (a debug line for every start-wait step without
// either), opens the gate, polls the progress a poll interval apart until the
// flag drops (its drop ends the wait at once) and joins the thread. A worker
// that ended without reporting, or a thread that could not be made, is
// logged ("Не удалось запустить поточную функцию импорта"). No thread
// outlives the call.
VWorkerOutcome RunWorkerThread(VEKASUIImportContext& context, VEKASUIWorkerFunction worker,
                               VWorkerProgress& progress);
