#include "implib/ekasui/ekasuiworkerprotocol.h"

#include <chrono>
#include <cstdint>
#include <mutex>
#include <system_error>
#include <thread>

#include "baselib/log.h"
#include "implib/ekasui/ekasuiimportcontext.h"
#include "implib/ekasui/ekasuiworkerprogress.h"

namespace {

bool IsRunning(VEKASUIImportContext& context) {
    std::lock_guard<std::mutex> lock(context.m_runningMutex);
    return context.m_workerRunning;
}

// Waits at most `interval` for the running flag to become `wanted`; the flag
// as it is then.
bool WaitForRunning(VEKASUIImportContext& context, bool wanted, std::chrono::milliseconds interval) {
    std::unique_lock<std::mutex> lock(context.m_runningMutex);
    context.m_runningChanged.wait_for(lock, interval, [&] { return context.m_workerRunning == wanted; });
    return context.m_workerRunning;
}

// Waits at most `interval` for the worker to report that it runs or for its
// function to return; true when either came.
bool WaitForStart(VEKASUIImportContext& context, std::chrono::milliseconds interval) {
    std::unique_lock<std::mutex> lock(context.m_runningMutex);
    return context.m_runningChanged.wait_for(lock, interval,
                                             [&] { return context.m_workerRunning || context.m_workerReturned; });
}

void SetReturned(VEKASUIImportContext& context) {
    {
        std::lock_guard<std::mutex> lock(context.m_runningMutex);
        context.m_workerReturned = true;
    }
    context.m_runningChanged.notify_all();
}

void SetRunning(VEKASUIImportContext& context, bool running) {
    {
        std::lock_guard<std::mutex> lock(context.m_runningMutex);
        context.m_workerRunning = running;
    }
    context.m_runningChanged.notify_all();
}

// Sets a flag of the start gate's mutex and wakes the worker at its gate.
void SetGateFlag(VEKASUIImportContext& context, bool VEKASUIImportContext::*flag) {
    {
        std::lock_guard<std::mutex> lock(context.m_gateMutex);
        context.*flag = true;
    }
    context.m_gateChanged.notify_all();
}

// Joins the worker on every way out of the driver's side; a worker still at
// its gate is cancelled first.
class VCancellingThread {
public:
    VCancellingThread(VEKASUIImportContext& context, std::thread thread)
        : context_(context), thread_(std::move(thread)) {}
    ~VCancellingThread() { Join(); }
    VCancellingThread(const VCancellingThread&) = delete;
    VCancellingThread& operator=(const VCancellingThread&) = delete;

    void Join() {
        if (!thread_.joinable()) return;
        SetGateFlag(context_, &VEKASUIImportContext::m_cancelWorker);
        thread_.join();
    }

private:
    VEKASUIImportContext& context_;
    std::thread thread_;
};

}  // namespace

bool EnterWorker(VEKASUIImportContext& context) {
    SetRunning(context, true);
    std::unique_lock<std::mutex> lock(context.m_gateMutex);
    context.m_gateChanged.wait(lock, [&] { return context.m_cancelWorker || context.m_startGate; });
    return !context.m_cancelWorker;
}

void LeaveWorker(VEKASUIImportContext& context) { SetRunning(context, false); }

VWorkerOutcome RunWorkerThread(VEKASUIImportContext& context, VEKASUIWorkerFunction worker,
                               VWorkerProgress& progress) {
    // No worker runs yet: the fields need no lock.
    context.m_processedRows = 0;
    context.m_totalRows = 0;
    context.m_parkPhase = 0;
    context.m_phaseRestart = 0;
    context.m_workerRunning = false;
    context.m_workerReturned = false;
    context.m_startGate = false;
    context.m_cancelWorker = false;

    std::thread started;
    try {
        started = std::thread([&context, worker] {
            worker(&context);
            SetReturned(context);
        });
    } catch (const std::system_error& e) {
        VLogStream(1) << L"Не удалось запустить поточную функцию импорта";
        VLogStream(1) << e.what();
        return VWorkerOutcome::NoThread;
    }
    VCancellingThread thread(context, std::move(started));

    // A worker waits at its gate once it runs: the flag stays up until the
    // gate opens, so a worker found not running never ran.
    for (std::uint64_t wait = 0; !WaitForStart(context, context.m_startWaitInterval); ++wait)
        VLogStream(4) << L"WAITING FOR THE THREAD... : " << wait << L" (" << __FILE__ << L":" << __LINE__ << L")";
    if (!IsRunning(context)) {
        VLogStream(1) << L"Поточная функция импорта остановлена при попытке запуска";
        VLogStream(1) << L"Не удалось запустить поточную функцию импорта";
        thread.Join();
        return VWorkerOutcome::EndedBeforeStart;
    }

    SetGateFlag(context, &VEKASUIImportContext::m_startGate);
    // A poll interval apart while the worker runs; its leaving ends the wait.
    while (WaitForRunning(context, false, context.m_pollInterval)) progress.Poll();
    thread.Join();
    return VWorkerOutcome::Ran;
}
