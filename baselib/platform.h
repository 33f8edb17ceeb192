#pragma once
// The few places where the program asks the operating system directly.
#include <cstdint>
#include <functional>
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
// That thread calls ended, when given, with the exit status however long the
// program runs (128 plus the signal's number for a program a signal ended).
// Nothing is called when it could not be started, nor when no thread could be
// had to watch it (it then runs unwatched). An exception of ended is swallowed.
bool StartProcess(const std::vector<std::string>& arguments, std::function<void(int status)> ended = {});

}  // namespace platform
