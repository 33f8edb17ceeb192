// Turns on the local server shared by the test runs of a machine: shared
// turns go together; a turn alone waits for the shared ones before it, and
// the shared ones that come while it waits wait for it.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <future>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "common/localserverturn.h"
#include "common/lockholders.h"
#include "common/test_support.h"
#include "common/waits.h"

namespace {

using testing_support::LocalServerTurn;
using Clock = std::chrono::steady_clock;

// An end for a turn that is not expected to come.
Clock::time_point Soon() { return Clock::now() + std::chrono::milliseconds(100); }

// A turn on two plain files of the folder.
struct Turns {
    testing_support::TempFolder folder;
    std::string lock = folder.File("server"), queue = folder.File("guard");
    Turns() {
        testing_support::WriteBytes(lock, "");
        testing_support::WriteBytes(queue, "");
    }
    LocalServerTurn Take(bool alone, Clock::time_point end) const { return LocalServerTurn(lock, queue, alone, end); }
    std::unique_ptr<LocalServerTurn> Hold(bool alone, Clock::time_point end) const {
        return std::make_unique<LocalServerTurn>(lock, queue, alone, end);
    }
};

TEST(LocalServerTurns, AloneWaitsForTheSharedBeforeItAndTheSharedAfterItWaitForIt) {
    const Turns turns;
    auto first = turns.Hold(false, Soon());
    ASSERT_TRUE(first->Held()) << first->Failure();
    EXPECT_TRUE(turns.Take(false, Soon()).Held()) << "shared beside shared";
    const LocalServerTurn notYet = turns.Take(true, Soon());
    EXPECT_FALSE(notYet.Held()) << "alone beside a shared one";
    EXPECT_TRUE(notYet.Opened());

    // One waits to have it alone; from when it is in the queue on, a shared
    // one that comes does not get in beside the shared one still there.
    auto alone =
        std::async(std::launch::async, [&] { return turns.Hold(true, Clock::now() + testing_support::kEventWait); });
    EXPECT_TRUE(testing_support::WaitUntil([&] { return !turns.Take(false, Clock::now()).Held(); }))
        << "a shared turn went before the one waiting to have the server alone";
    first.reset();
    const std::unique_ptr<LocalServerTurn> had = alone.get();
    ASSERT_TRUE(had->Held()) << had->Failure();
    EXPECT_FALSE(turns.Take(false, Soon()).Held()) << "shared beside one alone";
}

// A missing file, and what another user may put at the name: a pipe is not
// waited on, a link is not followed (its file keeps its mode); nothing is made.
TEST(LocalServerTurns, ALockFileThatCannotBeOpenedIsToldAndNothingWaits) {
    const testing_support::TempFolder folder;
    const std::string target = folder.File("theirs");
    testing_support::WriteBytes(target, "their file");
    ASSERT_EQ(chmod(target.c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(folder.File("pipe.lock").c_str(), 0666), 0);
    ASSERT_EQ(symlink(target.c_str(), folder.File("link.lock").c_str()), 0);
    const std::string queue = folder.File("queue");
    testing_support::WriteBytes(queue, "");
    const std::pair<std::string, std::string> cases[] = {
        {folder.File("no such folder/server.lock"), "no such folder/server.lock cannot be opened: "},
        {folder.File("missing.lock"), "missing.lock cannot be opened: "},
        {folder.File("pipe.lock"), "pipe.lock cannot be opened: not a plain file"},
        {folder.File("link.lock"), "link.lock cannot be opened: "},
    };
    for (const auto& [lock, told] : cases) {
        SCOPED_TRACE(lock);
        const LocalServerTurn turn(lock, queue, true, Clock::now() + std::chrono::hours(1));
        EXPECT_FALSE(turn.Held());
        EXPECT_FALSE(turn.Opened());
        EXPECT_NE(turn.Failure().find(told), std::string::npos) << turn.Failure();
    }
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(testing_support::ReadBytes(target), "their file");
    EXPECT_FALSE(std::filesystem::exists(folder.File("missing.lock")));
}

// A file of the test's own folder, open for a lock.
struct OpenFile {
    int fd;
    explicit OpenFile(const std::string& path) : fd(open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~OpenFile() {
        if (fd >= 0) close(fd);
    }
};

// A process of its own that locks a file and holds on until it is let go.
// Given an open file of this process, it locks that one and closes its copy:
// the lock then stays with this process's file, under the child's number.
class LockingChild {
public:
    LockingChild(const std::string& path, int how, int inherited = -1) {
        int ready[2], go[2];
        if (pipe2(ready, O_CLOEXEC) != 0) throw std::runtime_error("no pipe");
        if (pipe2(go, O_CLOEXEC) != 0) {
            close(ready[0]);
            close(ready[1]);
            throw std::runtime_error("no pipe");
        }
        const char* name = path.c_str();
        pid_ = fork();
        if (pid_ < 0) {
            for (const int fd : {ready[0], ready[1], go[0], go[1]}) close(fd);
            throw std::runtime_error("no child to lock the file");
        }
        if (pid_ == 0) {
            close(ready[0]);
            close(go[1]);
            const int fd = inherited >= 0 ? inherited : open(name, O_RDONLY | O_CLOEXEC);
            if (fd < 0 || flock(fd, how | LOCK_NB) != 0) _exit(1);
            if (inherited >= 0) close(fd);
            char mark = 1;
            if (write(ready[1], &mark, 1) != 1) _exit(1);
            // Held until this process lets it go or ends.
            while (read(go[0], &mark, 1) > 0) {
            }
            _exit(0);
        }
        close(ready[1]);
        close(go[0]);
        go_ = go[1];
        char mark = 0;
        fcntl(ready[0], F_SETFL, O_NONBLOCK);
        locked_ = testing_support::WaitUntil([&] { return read(ready[0], &mark, 1) >= 0 || errno != EAGAIN; }) &&
                  mark == 1;
        close(ready[0]);
    }
    ~LockingChild() { End(); }
    pid_t Pid() const { return pid_; }
    bool Locked() const { return locked_; }
    // Lets it go and waits for its end.
    void End() {
        if (go_ < 0) return;
        close(go_);
        go_ = -1;
        int status = 0;
        if (pid_ > 0) {
            EXPECT_TRUE(testing_support::WaitForChild(pid_, status)) << "the locking child did not end";
        }
    }

private:
    pid_t pid_ = -1;
    int go_ = -1;
    bool locked_ = false;
};

std::string Pid(pid_t pid) { return "pid " + std::to_string(pid) + " "; }

// The holders are named by their numbers and command lines as the system's
// lock table shows them, with how they hold the file; a lock that stays after
// its taker let go of the file, or is gone, is told as such.
TEST(LockHolders, NameTheProcessesThatHoldAFileAndHow) {
    const testing_support::TempFolder folder;
    const std::string path = folder.File("held");
    testing_support::WriteBytes(path, "");
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0);
    const auto holders = [&] { return testing_support::LockHolders(info.st_dev, info.st_ino).value(); };
    // This test program's name, which its command line holds.
    const std::string program = std::filesystem::read_symlink("/proc/self/exe").filename().string();

    EXPECT_TRUE(holders().empty());
    EXPECT_EQ(testing_support::LockHoldersText(path), "held by nobody");
    {
        const OpenFile mine(path);
        ASSERT_EQ(flock(mine.fd, LOCK_EX), 0);
        ASSERT_EQ(holders().size(), 1u);
        EXPECT_EQ(holders()[0].pid, getpid());
        EXPECT_TRUE(holders()[0].exclusive);
        EXPECT_EQ(holders()[0].kind, "FLOCK");
        const std::string text = testing_support::LockHoldersText(path);
        EXPECT_EQ(text.rfind("held by " + Pid(getpid()) + "(", 0), 0u) << text;
        EXPECT_NE(text.find(program), std::string::npos) << text;
        EXPECT_EQ(text.substr(text.size() - 11), ") exclusive") << text;
    }
    {
        const OpenFile mine(path);
        ASSERT_EQ(flock(mine.fd, LOCK_SH), 0);
        const LockingChild child(path, LOCK_SH);
        ASSERT_TRUE(child.Locked());
        std::vector<pid_t> pids;
        for (const auto& holder : holders()) {
            EXPECT_FALSE(holder.exclusive);
            pids.push_back(holder.pid);
        }
        std::sort(pids.begin(), pids.end());
        EXPECT_EQ(pids, (std::vector<pid_t>{std::min(getpid(), child.Pid()), std::max(getpid(), child.Pid())}));
        const std::string text = testing_support::LockHoldersText(path);
        for (const pid_t pid : pids) EXPECT_NE(text.find(Pid(pid) + "("), std::string::npos) << text;
        EXPECT_NE(text.find(") shared, pid "), std::string::npos) << text;
        EXPECT_EQ(text.find("no longer"), std::string::npos) << text;
    }
    EXPECT_TRUE(holders().empty()) << "a lock outlived its files";

    // The child takes the lock on this process's file and closes its own
    // copy, then ends: the lock stays, under a number that is not its holder.
    const OpenFile mine(path);
    LockingChild child(path, LOCK_EX, mine.fd);
    ASSERT_TRUE(child.Locked());
    const pid_t taker = child.Pid();
    std::string text = testing_support::LockHoldersText(path);
    EXPECT_NE(text.find(Pid(taker) + "("), std::string::npos) << text;
    EXPECT_NE(text.find(" exclusive, which has the file open no longer"), std::string::npos) << text;
    child.End();
    const auto after = holders();
    ASSERT_EQ(after.size(), 1u) << "the lock went with its taker";
    text = testing_support::LockHoldersText(path);
    if (after[0].pid == 0) {
        // A lock table of another process-number space names no one gone.
        EXPECT_EQ(text, "held by a process of unknown pid exclusive") << text;
    } else {
        EXPECT_EQ(after[0].pid, taker);
        EXPECT_EQ(text, "held by " + Pid(taker) + "(no longer running) exclusive") << text;
    }
}

// A turn that waits tells so after the first pause and then rarely, naming
// who holds the file it waits for; at its end it tells what it saw then.
TEST(LocalServerTurns, AWaitIsToldWithTheHoldersOfTheFileAndSoIsItsEnd) {
    const Turns turns;
    const std::string me = Pid(getpid()) + "(";
    std::vector<std::string> told;
    testing_support::TurnWaitReports reports;
    reports.tell = [&](const std::string& line) { told.push_back(line); };
    reports.first = std::chrono::milliseconds(0);
    reports.every = std::chrono::hours(1);

    struct Case {
        const char* what;
        bool queueHeld;
        int how;
        bool alone;
        std::string waitedFor, heldAs, turn;
    };
    const Case cases[] = {
        {"a run in the queue", true, LOCK_EX, false, turns.queue, "exclusive", "the local server's shared turn"},
        {"a run that has it alone", false, LOCK_EX, false, turns.lock, "exclusive", "the local server's shared turn"},
        {"a shared run", false, LOCK_SH, true, turns.lock, "shared", "the local server's turn alone"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        told.clear();
        const OpenFile holder(c.queueHeld ? turns.queue : turns.lock);
        ASSERT_EQ(flock(holder.fd, c.how), 0);
        const LocalServerTurn turn(turns.lock, turns.queue, c.alone, Clock::now() + std::chrono::milliseconds(300),
                                   reports);
        ASSERT_FALSE(turn.Held());
        ASSERT_EQ(told.size(), 1u) << "told more than once within the first while";
        // The seconds it has waited so far, whatever they came to.
        const std::string waiting =
            std::regex_replace(told[0], std::regex("^waiting [0-9]+ s for "), "waiting N s for ");
        EXPECT_EQ(waiting.rfind("waiting N s for " + c.turn + ": " + c.waitedFor + " is held by " + me, 0), 0u)
            << told[0];
        EXPECT_NE(told[0].find(") " + c.heldAs), std::string::npos) << told[0];
        EXPECT_NE(turn.Failure().find(c.waitedFor + " stayed locked against " + c.turn +
                                      "; at the last look it was held by " + me),
                  std::string::npos)
            << turn.Failure();
    }

    // The holder lets go while the turn waits: the turn comes, and says so.
    told.clear();
    auto holder = std::make_unique<OpenFile>(turns.lock);
    ASSERT_EQ(flock(holder->fd, LOCK_EX), 0);
    reports.tell = [&](const std::string& line) {
        told.push_back(line);
        holder.reset();
    };
    const LocalServerTurn turn(turns.lock, turns.queue, false, Clock::now() + testing_support::kEventWait, reports);
    ASSERT_TRUE(turn.Held()) << turn.Failure();
    ASSERT_EQ(told.size(), 2u);
    EXPECT_EQ(told[1].rfind("had the local server's shared turn after ", 0), 0u) << told[1];
}

}  // namespace
