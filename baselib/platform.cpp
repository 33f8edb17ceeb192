/*
 * Answers questions about the environment through POSIX calls and starts other programs. The
 * locale queries open locale objects of their own, so the process-wide locale changes only in
 * SetProgramLocale. StartProcess gets a pid from Spawn and hands it to CollectLater, whose
 * detached thread waits for the child and passes its exit status to the callback. That callback
 * therefore runs on another thread, possibly after the caller has returned, and what it captures
 * must live that long.
 */
#include "baselib/platform.h"

#include <clocale>

#include <langinfo.h>
#include <locale.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>
#include <vector>

#include "baselib/text.h"

namespace platform {

std::string GetHomeFolder() {
    if (const char* profile = std::getenv("USERPROFILE")) return profile;
    if (const char* home = std::getenv("HOME")) return home;
    return std::string();
}

std::string GetProgramFile() {
    std::vector<char> buffer(4096);
    ssize_t length = readlink("/proc/self/exe", buffer.data(), buffer.size() - 1);
    if (length <= 0) return std::string();
    // readlink writes no terminating zero, so the returned length alone bounds the string.
    return std::string(buffer.data(), static_cast<size_t>(length));
}

long GetProcessId() { return static_cast<long>(getpid()); }

std::wstring GetUserDecimalSeparator() {
    std::wstring result;
    locale_t user = newlocale(LC_NUMERIC_MASK | LC_CTYPE_MASK, "", static_cast<locale_t>(0));
    if (user != static_cast<locale_t>(0)) {
        const char* radix = nl_langinfo_l(RADIXCHAR, user);
        if (radix && *radix) {
            // The text is in the locale's own encoding; read it with that locale.
            mbstate_t state{};
            wchar_t first = 0;
            // mbrtowc decodes by the calling thread's locale, so the user's is put in place for
            // this call and the previous one restored before user is freed.
            locale_t previous = uselocale(user);
            std::string bytes(radix);
            size_t taken = mbrtowc(&first, bytes.c_str(), bytes.size(), &state);
            uselocale(previous);
            // The two cast values are mbrtowc's marks for an invalid and an incomplete character;
            // either leaves the result empty, and "." is used.
            if (taken != static_cast<size_t>(-1) && taken != static_cast<size_t>(-2) && first != 0)
                result.assign(1, first);
        }
        freelocale(user);
    }
    if (result.empty()) result = L".";
    return result;
}

std::string GetUserDateFormat() {
    locale_t user = newlocale(LC_TIME_MASK, "", static_cast<locale_t>(0));
    if (user == static_cast<locale_t>(0)) user = newlocale(LC_TIME_MASK, "C.UTF-8", static_cast<locale_t>(0));
    if (user == static_cast<locale_t>(0)) return "%m/%d/%y";
    const char* pattern = nl_langinfo_l(D_FMT, user);
    // Copied into a string before freelocale, since the pattern may belong to the locale object.
    std::string result = pattern && *pattern ? pattern : "%m/%d/%y";
    freelocale(user);
    return result;
}

std::int64_t GetMonotonicMilliseconds() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

namespace {
bool IsUTF8LocaleName(const char* name) {
    if (!name) return false;
    const std::string text(name);
    for (const char* mark : {"UTF-8", "utf8", "UTF8", "utf-8"})
        if (text.find(mark) != std::string::npos) return true;
    return false;
}
}  // namespace

void SetProgramLocale() {
    // The second call, given nullptr, only asks for the name of the locale now in force.
    if (!std::setlocale(LC_ALL, "") || !IsUTF8LocaleName(std::setlocale(LC_CTYPE, nullptr))) {
        std::setlocale(LC_ALL, "C.UTF-8");
    }
    // Has to come after the LC_ALL calls, which set the number category too; with a comma locale
    // printf would write 1.5 as 1,5.
    std::setlocale(LC_NUMERIC, "C");
}

namespace {

// Spawns the program; 0 when it could not start, errno set.
pid_t Spawn(const std::vector<std::string>& arguments) {
    if (arguments.empty() || arguments[0].empty()) {
        errno = ENOENT;
        return 0;
    }
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    // The argument array must end with a null pointer; the others borrow the text of arguments,
    // which outlives the call.
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int failure = posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ);
    if (failure != 0) {
        // posix_spawnp returns its error number, so it is copied to errno for the caller.
        errno = failure;
        return 0;
    }
    return pid;
}

// The exit status of a program that waitpid reported as ended.
int ExitStatus(int status) { return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : WEXITSTATUS(status); }

// The child is not waited for: a thread collects its exit status, so that no
// zombie stays behind, and tells it. Should no thread start, the child stays
// until we end.
void CollectLater(pid_t pid, std::function<void(int status)> ended) {
    try {
        std::thread([pid, ended = std::move(ended)] {
            int status = 0;
            pid_t done = 0;
            // A signal can interrupt the wait before the child ends; only that case is retried.
            while ((done = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
            }
            if (done != pid || !ended) return;
            // An exception leaving a thread's function would end the whole program.
            try {
                ended(ExitStatus(status));
            } catch (...) {
            }
        }).detach();
    } catch (...) {
    }
}

}  // namespace

bool StartProcess(const std::vector<std::string>& arguments, std::function<void(int status)> ended) {
    const pid_t pid = Spawn(arguments);
    if (pid == 0) return false;
    CollectLater(pid, std::move(ended));
    return true;
}

}  // namespace platform
