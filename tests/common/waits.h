#pragma once
// Waits of the tests for an event they cannot be told of directly: a window,
// a file, a worker's end, a program's exit, a dialog's end. Each waits up to a
// bound of minutes, far above what any such event takes on a loaded two-core
// machine or in the sanitizer build; the caller then fails with what it saw.
// A slow machine only waits longer, and a fault fails in bounded time instead
// of hanging. The waits of one process share the time CTest gives its entry:
// once most of it is spent, a wait gets only what is left, so that the entry
// ends as a failure that says what it saw, not as CTest's timeout.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>

namespace testing_support {

// The longest one wait lasts.
constexpr std::chrono::seconds kEventWait{180};

// The bound the next wait has: kEventWait, or what is left of the process's
// share of its entry's time limit when that is less (never below a second).
std::chrono::milliseconds EventWaitBound();

// Calls arrived until it answers true, pausing between calls; false when the
// bound passed first.
[[nodiscard]] bool WaitUntil(const std::function<bool()>& arrived,
                             std::chrono::milliseconds pause = std::chrono::milliseconds(10));

// Waits for the end of a child process and gives its wait status; false
// when the bound passed first: the child is then killed and reaped.
[[nodiscard]] bool WaitForChild(pid_t pid, int& status);

// The command line of a command run through the shell, bounded as a wait is:
// `timeout` ends the command once the bound has passed (status 124, or 137
// when it had to be killed).
std::string Bounded(const std::string& command);
// What a status of a Bounded command means, for a failure message: "" for a
// command that ended by itself, else that it was ended at the bound.
std::string BoundedEnd(int exitCode);

}  // namespace testing_support
