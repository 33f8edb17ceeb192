#pragma once
// A program of the test build run as a child process, as this user or as a
// clerk of the machine in no group of the server's: what it writes to its
// standard output is kept, and it is killed where it still runs at the end.
#include <sys/types.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

// A user of this machine with no entry in its user list and no group of the
// server's: its own id as its only group.
constexpr uid_t kClerk = 2001;

// The program of that name beside the running test program.
std::string ProgramBesideThisOne(const std::string& name);

// The value of LD_PRELOAD that preloads the library into a program of this
// build. Where this program runs with the shared AddressSanitizer runtime, so
// does the child, and that runtime must come first in the list: it is put
// before the library.
std::string PreloadList(const std::string& library);

class ChildProgram {
public:
    // Starts the program with the arguments, in this process's environment
    // with the variables of `environment` set (an empty value removes one);
    // as the user when one is given, with that id as its group and the
    // groups given as his only other groups. The user
    // runs a copy of the program in a temporary folder open to all, since the
    // build folder may lie where he cannot go (a clone in a 0700 folder).
    // Over each of the folders `unseen` the child sees an empty tmpfs of
    // its own (mode 1777), in a mount namespace of its own (it takes root):
    // what it makes there the rest of the machine, the local server among
    // them, does not see, as a service with a /tmp of its own does not see
    // the desktop's. Throws std::runtime_error when it cannot be started.
    ChildProgram(const std::string& program, const std::vector<std::string>& arguments,
                 const std::map<std::string, std::string>& environment = {},
                 std::optional<uid_t> user = std::nullopt, const std::vector<gid_t>& groups = {},
                 const std::vector<std::string>& unseen = {});
    ~ChildProgram();
    ChildProgram(const ChildProgram&) = delete;
    ChildProgram& operator=(const ChildProgram&) = delete;

    pid_t Pid() const { return pid_; }
    // What it wrote so far.
    std::string Output();
    // Waits, within the bound of one event (WaitUntil), until the output
    // holds the text; false when it did not.
    bool WaitForOutput(const std::string& text);
    // Waits within that bound for its end: its exit code, or -1 for a
    // program ended by a signal or still running at the bound (then killed).
    int WaitForExit();
    // Kills it with SIGKILL and waits for its end.
    void Kill();

private:
    void ReadAvailable();

    pid_t pid_ = -1;
    int output_ = -1;
    // The folder of the copy a user runs; removed at the end.
    std::string copyFolder_;
    std::string text_;
    bool ended_ = false;
    int status_ = 0;
};

// Runs the program to its end (WaitForExit) and gives its exit code and its
// output.
struct ChildResult {
    int code = -1;
    std::string output;
};
ChildResult RunChildProgram(const std::string& program, const std::vector<std::string>& arguments,
                            const std::map<std::string, std::string>& environment = {},
                            std::optional<uid_t> user = std::nullopt, const std::vector<gid_t>& groups = {},
                            const std::vector<std::string>& unseen = {});

}  // namespace testing_support
