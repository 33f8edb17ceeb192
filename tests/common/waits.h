#pragma once
// Waits of the tests for an event they cannot be told of directly: a window,
// a file, a worker's end, a program's exit. Each waits up to a bound of
// minutes, far above what any such event takes on a loaded two-core machine
// or in the sanitizer build, and well below CTest's limit for an entry; the
// caller then fails with what it saw. A slow machine only waits longer, and a
// fault fails in bounded time instead of hanging.
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <string>

namespace testing_support {

// The bound of one wait while no wait of this process has run out.
constexpr std::chrono::seconds kEventWait{180};
// The bound of each later wait once one has run out: the run has failed
// already, and a suite whose every test waits for the same broken event ends
// well within its entry's limit.
constexpr std::chrono::seconds kEventWaitAfterOneRanOut{15};

// The bound the next wait has (one of the two above).
std::chrono::milliseconds EventWaitBound();
// Notes that a wait ran out (EventWaitBound is the short one from then on).
void NoteWaitRanOut();

// Calls arrived until it answers true, pausing between calls; false when the
// bound passed first (noted as above).
bool WaitUntil(const std::function<bool()>& arrived,
               std::chrono::milliseconds pause = std::chrono::milliseconds(10));

// Waits for the end of a child process and gives its wait status; false
// when the bound passed first: the child is then killed and reaped.
bool WaitForChild(pid_t pid, int& status);

// The command line of a command run through the shell, bounded as a wait is:
// `timeout` ends the command once the bound has passed.
std::string Bounded(const std::string& command);

}  // namespace testing_support
