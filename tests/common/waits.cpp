#include "common/waits.h"

#include <signal.h>
#include <sys/wait.h>

#include <atomic>
#include <cerrno>
#include <thread>

namespace testing_support {

namespace {
std::atomic<bool> g_ranOut{false};
}  // namespace

std::chrono::milliseconds EventWaitBound() {
    return g_ranOut ? kEventWaitAfterOneRanOut : kEventWait;
}

void NoteWaitRanOut() { g_ranOut = true; }

bool WaitUntil(const std::function<bool()>& arrived, std::chrono::milliseconds pause) {
    const auto end = std::chrono::steady_clock::now() + EventWaitBound();
    for (;;) {
        if (arrived()) return true;
        if (std::chrono::steady_clock::now() >= end) {
            // The event may have come during the last pause.
            if (arrived()) return true;
            NoteWaitRanOut();
            return false;
        }
        std::this_thread::sleep_for(pause);
    }
}

bool WaitForChild(pid_t pid, int& status) {
    bool gone = false;
    const bool ended = WaitUntil([&] {
        const pid_t found = waitpid(pid, &status, WNOHANG);
        gone = found < 0 && errno != EINTR;
        return found == pid || gone;
    });
    if (ended) return !gone;
    kill(pid, SIGKILL);
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return false;
}

std::string Bounded(const std::string& command) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(EventWaitBound()).count();
    return "timeout -k 10 " + std::to_string(seconds) + " " + command;
}

}  // namespace testing_support
