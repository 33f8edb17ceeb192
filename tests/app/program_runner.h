#pragma once
// Runs the built program as a child process with its own home folder under
// the running X display, finds its windows and closes them as a window
// manager would.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <map>
#include <set>
#include <string>
#include <vector>

namespace app_testing {

// True when an X display can be opened.
bool HaveDisplay();

class ProgramRun {
public:
    // Starts the program with the arguments; HOME and USERPROFILE point at the
    // home folder, the other variables are the test's own plus extra, less
    // those named in removed.
    ProgramRun(const std::string& home, const std::vector<std::string>& args,
               const std::map<std::string, std::string>& extra = {},
               const std::set<std::string>& removed = {});
    // Kills a program that is still running.
    ~ProgramRun();
    ProgramRun(const ProgramRun&) = delete;
    ProgramRun& operator=(const ProgramRun&) = delete;

    pid_t Pid() const { return pid_; }
    // Waits until the program shows a window whose title is the given text;
    // a failure, with Diagnostics(), when it exits first or the wait's bound
    // (tests/common/waits.h) passes.
    testing::AssertionResult WaitForWindow(const std::string& title);
    // The titles of the program's shown top-level windows.
    std::vector<std::string> WindowTitles();
    // Asks the window of that title to close (WM_DELETE_WINDOW).
    bool CloseWindow(const std::string& title);
    // The mean brightness (0 to 255) of what the window of that title shows;
    // -1 when there is no such window.
    int WindowBrightness(const std::string& title);
    // Sends the signal to the program.
    bool Signal(int signal);
    // Waits for the end of the program and gives its exit code; -1 when it
    // ended by a signal; kNotEnded when the wait's bound passed first (the
    // program is then killed, and Diagnostics() says so).
    int WaitForExit();
    static constexpr int kNotEnded = -2;
    // The signal that ended the program; 0 when it exited by itself or is
    // still running.
    int EndingSignal() const;
    // What the program wrote to its standard error.
    std::string ErrorOutput() const;
    // What a failing test prints: the waits that ran out, the titles of the
    // program's windows, its standard error and its logs.
    std::string Diagnostics();

private:
    pid_t pid_ = -1;
    bool exited_ = false;
    int status_ = 0;
    std::string home_;
    std::string errorFile_;
    std::string waitsRanOut_;
    bool Poll();
    // The titles of the program's windows, quoted, for a failure's text.
    std::string TitlesText();
};

}  // namespace app_testing
