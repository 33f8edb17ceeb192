// Turns on the local server shared by the test runs of a machine: shared
// turns go together; a turn alone waits for the shared ones before it, and
// the shared ones that come while it waits wait for it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <future>
#include <memory>

#include "common/localserverturn.h"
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
    auto alone = std::async(std::launch::async, [&] {
        return turns.Hold(true, Clock::now() + testing_support::kEventWait);
    });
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

}  // namespace
