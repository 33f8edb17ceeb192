/*
 * Runs a function in a forked child and brings its text back through a pipe, together with the
 * exit status or signal. RunChild forks, reads and reaps, while RunAs reduces the result to one
 * text. The parent reads while it waits, since a child writing more than the pipe holds would
 * otherwise block and never end.
 */
#include "calclib/childprocess.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/waits.h"

namespace calctest {

std::string ChildEnd::Describe() const {
    return (exited ? "exited with " : "ended by signal ") + std::to_string(status) + ", saying: " + text;
}

ChildEnd RunChild(const std::function<std::string()>& body, const std::optional<Identity>& as) {
    ChildEnd end;
    int pipe[2];
    // Status -1 marks a failure before any child ran; a real exit status is 0 to 255.
    if (::pipe2(pipe, O_CLOEXEC) != 0) {
        end.exited = true;
        end.status = -1;
        end.text = "no pipe";
        return end;
    }
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipe[0]);
        // The user id goes last, because without root the process may no longer change its groups.
        if (as && (::setgroups(as->groups.size(), as->groups.data()) != 0 ||
                   ::setresgid(as->group, as->group, as->group) != 0 || ::setresuid(as->user, as->user, as->user) != 0))
            ::_exit(2);
        const std::string text = body();
        // A short write counts as failure. _exit skips the exit handlers and stdio buffers
        // inherited from the parent.
        const ssize_t written = ::write(pipe[1], text.data(), text.size());
        ::_exit(written == static_cast<ssize_t>(text.size()) ? 0 : 1);
    }
    ::close(pipe[1]);
    if (child < 0) {
        ::close(pipe[0]);
        end.exited = true;
        end.status = -1;
        end.text = "no child";
        return end;
    }
    ::fcntl(pipe[0], F_SETFL, O_NONBLOCK);
    int status = 0;
    auto drain = [&] {
        char buffer[4096];
        for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
            end.text.append(buffer, static_cast<std::size_t>(n));
    };
    const bool ended = testing_support::WaitUntil([&] {
        drain();
        return ::waitpid(child, &status, WNOHANG) == child;
    });
    if (!ended) {
        ::kill(child, SIGKILL);
        ::waitpid(child, &status, 0);
        end.text = "the child did not end within the bound of a wait: " + end.text;
    }
    // Picks up text written between the last read and the child's end.
    drain();
    ::close(pipe[0]);
    end.exited = WIFEXITED(status);
    end.status = end.exited ? WEXITSTATUS(status) : WTERMSIG(status);
    return end;
}

std::string RunAs(const Identity& who, const std::function<std::string()>& body) {
    const ChildEnd end = RunChild(body, who);
    if (end.exited && end.status == 0) return end.text;
    return "the child did not end normally: " + end.Describe();
}

}  // namespace calctest
