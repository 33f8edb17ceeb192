#include "common/waits.h"

#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <cerrno>
#include <thread>

namespace testing_support {

namespace {

using Clock = std::chrono::steady_clock;

// Taken when the process starts, as CTest's clock for the entry does.
const Clock::time_point g_processStart = Clock::now();

// The process's share of its entry's limit: what is left once the waits are
// over is kept for the failures to be written and the process to end.
constexpr std::chrono::seconds kEndingMargin{120};

}  // namespace

std::chrono::milliseconds EventWaitBound() {
    const auto share = std::chrono::seconds(TRELVIK_TEST_TIMEOUT_SECONDS) - kEndingMargin;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(share - (Clock::now() - g_processStart));
    return std::clamp<std::chrono::milliseconds>(left, std::chrono::seconds(1), kEventWait);
}

bool WaitUntil(const std::function<bool()>& arrived, std::chrono::milliseconds pause) {
    const auto end = Clock::now() + EventWaitBound();
    for (;;) {
        if (arrived()) return true;
        // The event may have come during the last pause: looked at once more.
        if (Clock::now() >= end) return arrived();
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

std::string BoundedEnd(int exitCode) {
    if (exitCode != 124 && exitCode != 137) return "";
    return "the command was ended at the wait's bound (exit code " + std::to_string(exitCode) + ")";
}

}  // namespace testing_support
