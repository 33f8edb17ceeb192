/*
 * Runs an import function on its own thread and polls progress while it works. The worker calls
 * EnterWorker first, which raises the running flag and then holds it at a gate; RunWorkerThread
 * opens the gate once it has seen the flag and polls until LeaveWorker lowers it. Two mutexes of
 * the context split the shared state: one guards the running flag, the other the gate and cancel
 * flags.
 */
#include "implib/workerprotocol.h"

#include <mutex>
#include <system_error>
#include <thread>

#include "baselib/log.h"
#include "implib/ekasuiimportcontext.h"
#include "implib/workerprogress.h"

namespace {

bool IsRunning(VEKASUIImportContext& context) {
    std::lock_guard<std::mutex> lock(context.m_runningMutex);
    return context.m_workerRunning;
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

    void Cancel() {
        std::lock_guard<std::mutex> lock(context_.m_gateMutex);
        context_.m_cancelWorker = true;
    }
    void Join() {
        if (!thread_.joinable()) return;
        // Without the cancel, a worker waiting at a closed gate would never end and the join would
        // hang. EnterWorker reads the flag only at the gate, so a worker already past it is simply
        // waited for.
        Cancel();
        thread_.join();
    }

private:
    VEKASUIImportContext& context_;
    std::thread thread_;
};

}  // namespace

bool EnterWorker(VEKASUIImportContext& context) {
    {
        std::lock_guard<std::mutex> lock(context.m_runningMutex);
        context.m_workerRunning = true;
    }
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(context.m_gateMutex);
            // Cancel is tested first, so it wins over an open gate.
            if (context.m_cancelWorker) return false;
            if (context.m_startGate) return true;
        }
        Sleep(context.m_threadPollMs);
    }
}

void LeaveWorker(VEKASUIImportContext& context) {
    std::lock_guard<std::mutex> lock(context.m_runningMutex);
    context.m_workerRunning = false;
}

bool RunWorkerThread(VEKASUIImportContext& context, VEKASUIWorkerFunction worker, VWorkerProgress& progress) {
    // No worker runs yet: the fields need no lock.
    context.m_processedRows = 0;
    context.m_totalRows = 0;
    context.m_parkPhase = 0;
    context.m_phaseRestart = 0;
    context.m_workerRunning = false;
    context.m_startGate = false;
    context.m_cancelWorker = false;

    std::thread started;
    try {
        started = std::thread(worker, &context);
    } catch (const std::system_error& e) {
        VLogStream(1) << L"Не удалось запустить поточную функцию импорта";
        VLogStream(1) << e.what();
        return false;
    }
    // From here an exception out of progress.Poll also joins the thread; destroying a joinable
    // std::thread would end the process.
    VCancellingThread thread(context, std::move(started));

    bool running = false;
    for (int check = 0; check < kWorkerStartChecks; ++check) {
        running = IsRunning(context);
        if (running) break;
        VLogStream(4) << L"WAITING FOR THE THREAD... : " << check << L" (" << __FILE__ << L":" << __LINE__ << L")";
        Sleep(context.m_threadPollMs);
    }
    if (!running) {
        VLogStream(1) << L"Не удалось запустить поточную функцию импорта";
        thread.Join();
        return false;
    }

    {
        std::lock_guard<std::mutex> lock(context.m_gateMutex);
        context.m_startGate = true;
    }
    Sleep(context.m_pollMs);
    // The worker has to call LeaveWorker however it ends, or this loop goes on forever.
    while (IsRunning(context)) {
        progress.Poll();
        Sleep(context.m_pollMs);
    }
    thread.Join();
    return true;
}
