#include "dblib/services/backupcopy.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fstream>
#include <future>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "dblib/services/backup.h"
#include "dblib/services/serverworkfolder.h"

namespace {

// How long the server's end of the pipe may stay open after its action ended.
constexpr std::chrono::seconds kServerEndWait{60};
// The pieces the copy reads from the pipe.
constexpr size_t kCopyPiece = size_t(1) << 20;

[[noreturn]] void ThrowNotWritten(const std::string& target, int error) {
    throw std::runtime_error(
        WStringToString(L"Не удалось записать файл " + StringToWString(target) + L": " +
                        StringToWString(std::strerror(error))));
}

// Whether the system's list of processes this process sees is the local
// server's: it shows a process of the server's system user with one number
// only (its "NSpid:" line), that of the list's own PID namespace.
bool ServerInThisProcessList() {
    passwd entry {}, *found = nullptr;
    std::vector<char> buffer(16384);
    if (getpwnam_r(SERVER_SYSTEM_USER, &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return false;
    const std::string uid = std::to_string(found->pw_uid);
    DIR* processes = opendir("/proc");
    if (!processes) return false;
    bool seen = false;
    while (const dirent* process = readdir(processes)) {
        if (!std::isdigit(static_cast<unsigned char>(process->d_name[0]))) continue;
        std::ifstream status(std::string("/proc/") + process->d_name + "/status");
        std::string line, owner, numbers;
        while (std::getline(status, line)) {
            if (line.rfind("Uid:", 0) == 0) std::istringstream(line.substr(4)) >> owner;
            if (line.rfind("NSpid:", 0) == 0) numbers = line.substr(6);
        }
        std::istringstream each(numbers);
        std::string number;
        int count = 0;
        while (each >> number) ++count;
        if (owner == uid && count == 1) {
            seen = true;
            break;
        }
    }
    closedir(processes);
    return seen;
}

}  // namespace

VBackupPart::VBackupPart(const std::string& target, mode_t mode) : target_(target) {
    file_ = CreatePartFile(target, mode, path_);
    record_.Add(path_);
}

VBackupPart::~VBackupPart() {
    if (file_ >= 0) close(file_);
    if (!kept_) unlink(path_.c_str());
}

void VBackupPart::Write(const char* bytes, size_t size) {
    for (size_t done = 0; done < size && error_ == 0;) {
        const ssize_t n = write(file_, bytes + done, size - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            error_ = n < 0 ? errno : EIO;
            return;
        }
        done += size_t(n);
    }
}

void VBackupPart::ThrowWriteFailure() const {
    if (error_ != 0) ThrowNotWritten(target_, error_);
}

void VBackupPart::Restart() {
    if (ftruncate(file_, 0) != 0 || lseek(file_, 0, SEEK_SET) != 0) ThrowNotWritten(target_, errno);
    error_ = 0;
}

void VBackupPart::Keep() {
    ThrowWriteFailure();
    const int closing = close(file_);
    file_ = -1;
    if (closing != 0) ThrowNotWritten(target_, errno);
    if (GetBackupVersionClass(path_.c_str()) == SV_NULL)
        throw V_RUNTIME_ERROR(L"Файл резервной копии не записан: " + StringToWString(target_) +
                              L": полученные байты не начинаются как резервная копия БД");
    if (std::rename(path_.c_str(), target_.c_str()) != 0) ThrowNotWritten(target_, errno);
    kept_ = true;
    record_.Keep(path_, target_);
}

VPipeWatch::VPipeWatch(const std::string& pipe) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        throw std::runtime_error("Не удалось запустить наблюдение за каналом " + pipe + ": " + std::strerror(errno));
    }
    const char* path = pipe.c_str();
    const std::string folderPath = pipe.substr(0, pipe.rfind('/'));
    const char* folder = folderPath.c_str();
    watch_ = fork();
    if (watch_ == 0) {
        // Only calls a child of a threaded process may make, and no file of
        // this process's kept open: its attachments end with it.
        setsid();
        const int alive = ends[0];
        if (alive > 0) close_range(0, unsigned(alive) - 1, 0);
        close_range(unsigned(alive) + 1, ~0u, 0);
        // A byte: this process ended the backup itself, alive.
        char byte = 0;
        ssize_t got = 0;
        while ((got = read(alive, &byte, 1)) < 0 && errno == EINTR) {
        }
        if (got == 1) _exit(0);
        // The folder closed to the server (its access list's mask emptied):
        // it opens nothing there any more, nor makes a file in place of the
        // pipe. A server already waiting to open the pipe goes on once it
        // has a reader, and meets a pipe without one at its first write; the
        // reader stays a moment for a server between its look at the
        // folder's rights and its wait.
        chmod(folder, 0700);
        const int reader = open(path, O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        if (reader >= 0) {
            const timespec moment{1, 0};
            nanosleep(&moment, nullptr);
            close(reader);
        }
        _exit(0);
    }
    const int error = errno;
    close(ends[0]);
    if (watch_ < 0) {
        close(ends[1]);
        throw std::runtime_error("Не удалось запустить наблюдение за каналом " + pipe + ": " + std::strerror(error));
    }
    alive_ = ends[1];
}

VPipeWatch::~VPipeWatch() {
    const char done = 1;
    if (write(alive_, &done, 1) != 1) {
        // The watch then does what it does at this process's end.
    }
    close(alive_);
    while (waitpid(watch_, nullptr, 0) < 0 && errno == EINTR) {
    }
}

VPipeCopy::VPipeCopy(const std::string& pipe, VBackupPart& part) : part_(part) {
    // Without waiting for a writer; a link or anything but a pipe is refused.
    pipe_ = open(pipe.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    struct stat info {};
    if (pipe_ < 0 || fstat(pipe_, &info) != 0 || !S_ISFIFO(info.st_mode)) {
        const int error = pipe_ < 0 ? errno : EINVAL;
        if (pipe_ >= 0) close(pipe_);
        throw std::runtime_error("Не удалось открыть канал " + pipe + ": " + std::strerror(error));
    }
    // A larger pipe takes the server's writes in fewer turns; where the
    // system refuses, the usual size serves.
    fcntl(pipe_, F_SETPIPE_SZ, int(kCopyPiece));
    // The copy's thread as the system's list names it: "<process>/task/<thread>".
    std::promise<std::string> started;
    std::future<std::string> thread = started.get_future();
    thread_ = std::thread([this, &started] {
        char entry[64];
        const ssize_t n = readlink("/proc/thread-self", entry, sizeof(entry));
        started.set_value(n > 0 && size_t(n) < sizeof(entry) ? std::string(entry, size_t(n)) : std::string());
        Run();
    });
    const std::string copying = thread.get();
    if (!copying.empty() && !pipe.empty() && pipe.front() == '/' && ServerInThisProcessList())
        serverPath_ = "/proc/" + copying + "/../../../.." + pipe;
}

VPipeCopy::~VPipeCopy() {
    stopping_ = true;
    if (thread_.joinable()) thread_.join();
    if (pipe_ >= 0) close(pipe_);
}

bool VPipeCopy::Finish() {
    ending_ = true;
    if (thread_.joinable()) thread_.join();
    return whole_;
}

void VPipeCopy::Run() {
    std::vector<char> buffer(kCopyPiece);
    std::chrono::steady_clock::time_point endedAt{};
    while (!stopping_) {
        const bool ending = ending_;
        // A read gives bytes, 0 where no writer has the pipe (the server
        // closed its end, or never opened it), or EAGAIN while it has the
        // pipe open and wrote nothing more.
        const ssize_t n = read(pipe_, buffer.data(), buffer.size());
        if (n > 0) {
            part_.Write(buffer.data(), size_t(n));
            if (part_.Failed()) break;
            copied_ += std::uint64_t(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN) {
            whole_ = false;
            break;
        }
        if (n == 0) {
            // No writer has the pipe: the server has not opened its end yet,
            // or closed it after its last write. Only the end of its action
            // tells which.
            if (ending) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            continue;
        }
        if (ending) {
            // The action ended with the server's end still open.
            const auto now = std::chrono::steady_clock::now();
            if (endedAt == std::chrono::steady_clock::time_point{}) endedAt = now;
            if (now - endedAt > kServerEndWait) {
                whole_ = false;
                break;
            }
        }
        pollfd ready{pipe_, POLLIN, 0};
        poll(&ready, 1, 100);
    }
    // Closing the pipe makes the server's next write fail: a copy that ended
    // on a failure stops the server's backup too.
    close(pipe_);
    pipe_ = -1;
}
