#pragma once
// The few places where the program asks the operating system directly.
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

namespace platform {

// The per-user folder: USERPROFILE when set, else HOME; empty when neither is.
std::string GetHomeFolder();
// The full path of the running program file (empty when it cannot be read).
std::string GetProgramFile();
// The id of the running process.
long GetProcessId();
// The decimal separator of the user's locale (the environment's, whatever
// the process uses for numbers), one character; "." when it cannot be read.
std::wstring GetUserDecimalSeparator();
// The short date pattern (strftime form, "%d.%m.%Y", "%m/%d/%y") of the
// user's locale, C.UTF-8's when the environment names no installed locale.
std::string GetUserDateFormat();
// Milliseconds of a monotonic clock.
std::int64_t GetMonotonicMilliseconds();
// The C run-time locale of the program: every category from the environment,
// C.UTF-8 when that locale is missing or not UTF-8, then numbers in the "C" form.
void SetProgramLocale();
// Starts the program (found through PATH when the first argument has no
// slash) with the arguments, the environment of this process and no shell,
// without waiting for it; its end is collected on a thread of its own. False
// when it could not be started (no such program, not executable), errno set.
bool StartProcess(const std::vector<std::string>& arguments);

// How a program started by StartProcessAndWatch stood when the watch ended.
struct VProcessOutcome {
    enum Kind {
        NotStarted,  // no such program, not executable (errno set)
        Exited,      // ended within the watch; status holds its exit status
        Running,     // still running when the watch ended; collected later
    };
    Kind kind = NotStarted;
    // The exit status; 128 plus the signal's number for a program a signal ended.
    int status = 0;
};
// StartProcess that watches the program for at most the given time: a
// program that ends sooner is told with its exit status.
VProcessOutcome StartProcessAndWatch(const std::vector<std::string>& arguments, std::chrono::milliseconds watch);

}  // namespace platform
