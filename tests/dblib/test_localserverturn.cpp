// Turns on the local server shared by the test runs of a machine: shared
// turns go together; a turn alone waits for the shared ones before it, and
// the shared ones that come while it waits wait for it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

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

TEST(LocalServerTurns, AloneWaitsForTheSharedBeforeItAndTheSharedAfterItWaitForIt) {
    const testing_support::TempFolder folder;
    const std::string base = folder.File("server");
    auto first = std::make_unique<LocalServerTurn>(base, false, Soon());
    ASSERT_TRUE(first->Held()) << first->Failure();
    EXPECT_TRUE(LocalServerTurn(base, false, Soon()).Held()) << "shared beside shared";
    const LocalServerTurn notYet(base, true, Soon());
    EXPECT_FALSE(notYet.Held()) << "alone beside a shared one";
    EXPECT_TRUE(notYet.Opened());

    // One waits to have it alone; from when it is in the queue on, a shared
    // one that comes does not get in beside the shared one still there.
    auto alone = std::async(std::launch::async, [&] {
        return std::make_unique<LocalServerTurn>(base, true, Clock::now() + testing_support::kEventWait);
    });
    EXPECT_TRUE(testing_support::WaitUntil([&] { return !LocalServerTurn(base, false, Clock::now()).Held(); }))
        << "a shared turn went before the one waiting to have the server alone";
    first.reset();
    const std::unique_ptr<LocalServerTurn> had = alone.get();
    ASSERT_TRUE(had->Held()) << had->Failure();
    EXPECT_FALSE(LocalServerTurn(base, false, Soon()).Held()) << "shared beside one alone";
}

// A missing folder, and what another user may put at the lock file's name:
// a pipe is not waited on, a link is not followed (its file keeps its mode).
TEST(LocalServerTurns, ALockFileThatCannotBeOpenedIsToldAndNothingWaits) {
    const testing_support::TempFolder folder;
    const std::string target = folder.File("theirs");
    testing_support::WriteBytes(target, "their file");
    ASSERT_EQ(chmod(target.c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(folder.File("pipe.lock").c_str(), 0666), 0);
    ASSERT_EQ(symlink(target.c_str(), folder.File("link.lock").c_str()), 0);
    const std::pair<std::string, std::string> cases[] = {
        {folder.File("no such folder/server"), "no such folder/server.lock cannot be opened: "},
        {folder.File("pipe"), "pipe.lock cannot be opened: not a plain file"},
        {folder.File("link"), "link.lock cannot be opened: "},
    };
    for (const auto& [base, told] : cases) {
        SCOPED_TRACE(base);
        const LocalServerTurn turn(base, true, Clock::now() + std::chrono::hours(1));
        EXPECT_FALSE(turn.Held());
        EXPECT_FALSE(turn.Opened());
        EXPECT_NE(turn.Failure().find(told), std::string::npos) << turn.Failure();
    }
    struct stat info {};
    ASSERT_EQ(stat(target.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(testing_support::ReadBytes(target), "their file");
}

}  // namespace
