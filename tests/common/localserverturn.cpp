#include "common/localserverturn.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <thread>

namespace testing_support {

namespace {

using Clock = std::chrono::steady_clock;

// The file to lock, or -1 with the reason. It is only read-opened as a plain
// file: never made, followed through a link, nor waited on as a pipe.
int OpenLockFile(const std::string& path, std::string& why) {
    const int fd = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        why = path + " cannot be opened: " + std::strerror(errno);
        return -1;
    }
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        why = path + " cannot be opened: not a plain file";
        return -1;
    }
    return fd;
}

// Tries the lock until the end; false when the end came first.
bool LockBefore(int fd, int how, Clock::time_point end) {
    for (;;) {
        if (flock(fd, how | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) return false;
        if (Clock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

}  // namespace

LocalServerTurn::LocalServerTurn(const std::string& lock, const std::string& queue, bool alone,
                                 Clock::time_point end) {
    for (auto [fd, path] : {std::pair{&lock_, lock}, std::pair{&queue_, queue}}) {
        *fd = OpenLockFile(path, failure_);
        if (*fd < 0) return;
    }
    opened_ = true;
    if (!LockBefore(queue_, LOCK_EX, end)) {
        failure_ = "the queue " + queue + " stayed held by a run that waits to have the server alone";
        return;
    }
    if (!alone) flock(queue_, LOCK_UN);
    if (!LockBefore(lock_, alone ? LOCK_EX : LOCK_SH, end)) {
        failure_ = lock + " stayed held by " + (alone ? "runs that use the server" : "a run that has it alone");
        flock(queue_, LOCK_UN);
        return;
    }
    if (alone) flock(queue_, LOCK_UN);
}

LocalServerTurn::~LocalServerTurn() {
    if (lock_ >= 0) close(lock_);
    if (queue_ >= 0) close(queue_);
}

const char* const kLocalServerVariable = "TRELVIK_LOCAL_SERVER";

void TakeLocalServerTurn() {
    const char* asked = std::getenv(kLocalServerVariable);
    if (!asked || (std::strcmp(asked, "shared") != 0 && std::strcmp(asked, "alone") != 0)) return;
    static std::unique_ptr<LocalServerTurn> turn;
    const auto end = Clock::now() + std::chrono::seconds(TRELVIK_TEST_TIMEOUT_SECONDS) / 2;
    turn = std::make_unique<LocalServerTurn>("/usr/sbin/firebird", "/usr/sbin/fbguard",
                                             std::strcmp(asked, "alone") == 0, end);
    setenv(kLocalServerVariable, "held", 1);
    if (turn->Held()) return;
    if (!turn->Opened()) {
        std::fprintf(stderr, "[          ] the local server is used without a turn: %s\n", turn->Failure().c_str());
        return;
    }
    std::fprintf(stderr, "no turn on the local server within %d s: %s\n", TRELVIK_TEST_TIMEOUT_SECONDS / 2,
                 turn->Failure().c_str());
    std::exit(1);
}

}  // namespace testing_support
