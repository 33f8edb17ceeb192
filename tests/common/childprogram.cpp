/*
 * Runs a program as a child process and gathers its standard output and standard error through one
 * pipe. The constructor prepares all texts, forks, and lets the child set up its mounts, then its
 * groups and ids, before it executes the program. The parent keeps the process id and the reading
 * end, which the output and waiting methods drain into text_. Once ended_ is set, the child is
 * neither signalled nor waited for again.
 */
#include "common/childprogram.h"

#include <fcntl.h>
#include <link.h>
#include <grp.h>
#include <sched.h>
#include <signal.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <stdexcept>

#include "common/waits.h"

extern char** environ;

namespace testing_support {

// readlink writes no terminating zero, so its result gives the length. With the test program at
// /b/tests/run, the name "clerk" gives /b/tests/clerk.
std::string ProgramBesideThisOne(const std::string& name) {
    char exe[PATH_MAX] = {0};
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    if (n <= 0) throw std::runtime_error("cannot find the running program");
    const std::string path(exe, size_t(n));
    return path.substr(0, path.rfind('/') + 1) + name;
}

std::string PreloadList(const std::string& library) {
    std::string runtime;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* found) {
            const std::string name = info->dlpi_name ? info->dlpi_name : "";
            const size_t slash = name.rfind('/');
            // Only the ten characters after the last slash are compared, so a versioned name such
            // as /usr/lib/libasan.so.8 matches too. Returning 1 ends the walk over the loaded
            // libraries.
            if (name.compare(slash == std::string::npos ? 0 : slash + 1, 10, "libasan.so") != 0) return 0;
            *static_cast<std::string*>(found) = name;
            return 1;
        },
        &runtime);
    return runtime.empty() ? library : runtime + ":" + library;
}

ChildProgram::ChildProgram(const std::string& program, const std::vector<std::string>& arguments,
                           const std::map<std::string, std::string>& environment, std::optional<uid_t> user,
                           const std::vector<gid_t>& groups, const std::vector<std::string>& unseen) {
    // Everything the child needs is made before the fork: between the fork
    // and the exec it only calls what a child of a threaded process may.
    std::string runs = program;
    if (user) {
        std::string folder = (std::filesystem::temp_directory_path() / "trelvik-program-XXXXXX").string();
        if (!mkdtemp(folder.data())) throw std::runtime_error("no folder for a copy of " + program);
        copyFolder_ = folder;
        runs = folder + "/" + std::filesystem::path(program).filename().string();
        std::error_code error;
        std::filesystem::copy_file(program, runs, error);
        // mkdtemp makes the folder with mode 0700, so it has to be opened before another user can
        // reach the copy.
        if (error || chmod(folder.c_str(), 0755) != 0 || chmod(runs.c_str(), 0755) != 0) {
            std::filesystem::remove_all(folder, error);
            throw std::runtime_error("cannot copy " + program + " for the user to run");
        }
    }
    const std::string notRun = "the program " + runs + " could not be run\n";
    std::vector<std::string> argumentTexts{runs};
    argumentTexts.insert(argumentTexts.end(), arguments.begin(), arguments.end());
    std::map<std::string, std::string> variables;
    // The split is at the first equals sign, so "A=b=c" keeps the value "b=c". Going through a map
    // lets a given variable replace the inherited one instead of standing beside it.
    for (char** entry = environ; *entry; ++entry) {
        const std::string text = *entry;
        const size_t equals = text.find('=');
        if (equals != std::string::npos) variables[text.substr(0, equals)] = text.substr(equals + 1);
    }
    for (const auto& [name, value] : environment) {
        if (value.empty()) variables.erase(name);
        else variables[name] = value;
    }
    std::vector<std::string> environmentTexts;
    for (const auto& [name, value] : variables) environmentTexts.push_back(name + "=" + value);
    // These arrays point into the strings above, which must not change or move until execve has
    // used them.
    std::vector<char*> argv, envp;
    for (std::string& text : argumentTexts) argv.push_back(text.data());
    argv.push_back(nullptr);
    for (std::string& text : environmentTexts) envp.push_back(text.data());
    envp.push_back(nullptr);

    std::vector<gid_t> userGroups;
    if (user) userGroups.push_back(gid_t(*user));
    userGroups.insert(userGroups.end(), groups.begin(), groups.end());

    int pipe[2];
    // A constructor that throws never gets its destructor run, so each failure from here on must
    // remove the copied program itself.
    const auto removeCopy = [this] {
        std::error_code ignored;
        if (!copyFolder_.empty()) std::filesystem::remove_all(copyFolder_, ignored);
    };
    // Close-on-exec shuts both original ends in the started program; the copies dup2 makes on 1
    // and 2 do not inherit the flag and stay open.
    if (pipe2(pipe, O_CLOEXEC) != 0) {
        removeCopy();
        throw std::runtime_error("no pipe for the child's output");
    }
    pid_ = fork();
    if (pid_ < 0) {
        close(pipe[0]);
        close(pipe[1]);
        removeCopy();
        throw std::runtime_error("cannot start " + program);
    }
    if (pid_ == 0) {
        dup2(pipe[1], 1);
        dup2(pipe[1], 2);
        if (!unseen.empty()) {
            // This comes before the change of user because it takes root. Making the mounts
            // private keeps the tmpfs mounts from spreading back to the rest of the machine.
            if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) _exit(125);
            for (const std::string& folder : unseen)
                if (mount("tmpfs", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "mode=1777") != 0) _exit(125);
        }
        if (user) {
            const gid_t group = gid_t(*user);
            // Groups go first: once the user id is no longer root, they cannot be changed.
            // setgroups also drops the groups inherited from this process.
            if (setgroups(userGroups.size(), userGroups.data()) != 0 || setresgid(group, group, group) != 0 ||
                setresuid(*user, *user, *user) != 0) {
                _exit(126);
            }
        }
        execve(argv[0], argv.data(), envp.data());
        // Reached only when execve failed. The message goes through the pipe into the collected
        // output, and _exit skips the exit handlers and buffered output copied from the parent.
        if (write(1, notRun.data(), notRun.size()) < 0) _exit(127);
        _exit(127);
    }
    close(pipe[1]);
    output_ = pipe[0];
    // Lets ReadAvailable return when the pipe is empty for the moment; the child's writing end
    // still blocks as usual.
    fcntl(output_, F_SETFL, O_NONBLOCK);
}

ChildProgram::~ChildProgram() {
    if (!ended_) Kill();
    if (output_ >= 0) close(output_);
    std::error_code ignored;
    if (!copyFolder_.empty()) std::filesystem::remove_all(copyFolder_, ignored);
}

void ChildProgram::ReadAvailable() {
    char buffer[4096];
    // Stops at the end of the output (0) as well as when nothing is waiting (-1).
    for (ssize_t n; (n = read(output_, buffer, sizeof(buffer))) > 0;) text_.append(buffer, size_t(n));
}

std::string ChildProgram::Output() {
    ReadAvailable();
    return text_;
}

bool ChildProgram::WaitForOutput(const std::string& text) {
    return WaitUntil([&] { return Output().find(text) != std::string::npos; });
}

int ChildProgram::WaitForExit() {
    if (!ended_) {
        const bool ended = WaitUntil([&] {
            // Draining on every poll is needed: a child that fills the pipe would block in its
            // write and never end.
            ReadAvailable();
            return waitpid(pid_, &status_, WNOHANG) == pid_;
        });
        if (!ended) {
            Kill();
            return -1;
        }
        ended_ = true;
    }
    // Picks up what was written between the last drain and the exit.
    ReadAvailable();
    return WIFEXITED(status_) ? WEXITSTATUS(status_) : -1;
}

void ChildProgram::Kill() {
    if (ended_) return;
    kill(pid_, SIGKILL);
    // A killed process ends at once; one that does not is left to the system.
    ended_ = WaitUntil([&] { return waitpid(pid_, &status_, WNOHANG) == pid_; });
    ended_ = true;
    ReadAvailable();
}

ChildResult RunChildProgram(const std::string& program, const std::vector<std::string>& arguments,
                            const std::map<std::string, std::string>& environment, std::optional<uid_t> user,
                            const std::vector<gid_t>& groups, const std::vector<std::string>& unseen) {
    ChildProgram child(program, arguments, environment, user, groups, unseen);
    ChildResult result;
    result.code = child.WaitForExit();
    result.output = child.Output();
    return result;
}

}  // namespace testing_support
