/*
 * Makes processes on one machine take turns at the local Firebird server by flock on two existing
 * files. A turn passes the queue file first and then locks the main file, shared or exclusive,
 * retrying until a deadline and reporting long waits. TakeLocalServerTurn picks the kind from the
 * environment and keeps the turn in a static object; closing the descriptors gives the locks back.
 */
#include "common/localserverturn.h"

#include "common/lockholders.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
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
    // Checked on the open descriptor, so the file examined is the very one that gets locked.
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(fd);
        why = path + " cannot be opened: not a plain file";
        return -1;
    }
    return fd;
}

// Tries the lock until the end; false, with the reason, when the lock failed
// or the end came first. Between tries it calls `waiting`.
bool LockBefore(int fd, int how, Clock::time_point end, const std::function<void()>& waiting, std::string& why) {
    for (;;) {
        // Without blocking, so the deadline and the reports are looked at between tries. One try
        // is made even if the end has already passed.
        if (flock(fd, how | LOCK_NB) == 0) return true;
        if (errno != EWOULDBLOCK && errno != EINTR) {
            why = std::string("cannot be locked: ") + std::strerror(errno);
            return false;
        }
        if (Clock::now() >= end) {
            why = "stayed locked";
            return false;
        }
        waiting();
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

long long SecondsSince(Clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::seconds>(Clock::now() - start).count();
}

}  // namespace

LocalServerTurn::LocalServerTurn(const std::string& lock, const std::string& queue, bool alone, Clock::time_point end,
                                 const TurnWaitReports& reports) {
    for (auto [fd, path] : {std::pair{&lock_, lock}, std::pair{&queue_, queue}}) {
        *fd = OpenLockFile(path, failure_);
        if (*fd < 0) return;
    }
    opened_ = true;
    const std::string turn = alone ? "the local server's turn alone" : "the local server's shared turn";
    const Clock::time_point start = Clock::now();
    Clock::time_point nextReport = start + reports.first;
    bool told = false;
    const auto waitingFor = [&](const std::string& path) {
        return [&, path] {
            if (!reports.tell || Clock::now() < nextReport) return;
            // Both waits share this time, so passing the queue does not restart it. With the
            // defaults, lines come after about 5, 125 and 245 seconds.
            nextReport = Clock::now() + reports.every;
            told = true;
            reports.tell("waiting " + std::to_string(SecondsSince(start)) + " s for " + turn + ": " + path + " is " +
                         LockHoldersText(path));
        };
    };
    std::string why;
    if (!LockBefore(queue_, LOCK_EX, end, waitingFor(queue), why)) {
        failure_ = "the queue " + queue + " " + why + " against " + turn + "; at the last look it was " +
                   LockHoldersText(queue);
        return;
    }
    // A shared turn only passes through the queue. Letting go before the next wait keeps shared
    // turns from holding each other up.
    if (!alone) flock(queue_, LOCK_UN);
    if (!LockBefore(lock_, alone ? LOCK_EX : LOCK_SH, end, waitingFor(lock), why)) {
        failure_ = lock + " " + why + " against " + turn + "; at the last look it was " + LockHoldersText(lock);
        flock(queue_, LOCK_UN);
        return;
    }
    // A turn alone keeps the queue until it has the main lock: earlier shared holders finish while
    // newcomers wait behind it.
    if (alone) flock(queue_, LOCK_UN);
    if (told) reports.tell("had " + turn + " after " + std::to_string(SecondsSince(start)) + " s");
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
    // A limit of 600 seconds would give a wait of 300, leaving the other half for the tests.
    const auto end = Clock::now() + std::chrono::seconds(TRELVIK_TEST_TIMEOUT_SECONDS) / 2;
    TurnWaitReports reports;
    reports.tell = [](const std::string& line) { std::fprintf(stderr, "[          ] %s\n", line.c_str()); };
    turn = std::make_unique<LocalServerTurn>("/usr/sbin/firebird", "/usr/sbin/fbguard",
                                             std::strcmp(asked, "alone") == 0, end, reports);
    // Matches neither "shared" nor "alone", so a child process, or a second call here, returns at
    // the first check. It is set even when no turn was had.
    setenv(kLocalServerVariable, "held", 1);
    if (turn->Held()) return;
    if (!turn->Opened()) {
        std::fprintf(stderr, "[          ] the local server is used without a turn: %s\n", turn->Failure().c_str());
        return;
    }
    std::fprintf(stderr, "no turn on the local server within %d s: %s\n", TRELVIK_TEST_TIMEOUT_SECONDS / 2,
                 turn->Failure().c_str());
    // Reached only when the files were opened but the lock was not had.
    std::exit(1);
}

}  // namespace testing_support
