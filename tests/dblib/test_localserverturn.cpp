// Turns on the local server shared by the test runs of a machine: shared
// turns go together; a turn alone waits for the shared ones before it, and
// the shared ones that come while it waits wait for it.
#include <gtest/gtest.h>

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

TEST(LocalServerTurns, ALockFileThatCannotBeOpenedIsToldAndNothingWaits) {
    const testing_support::TempFolder folder;
    const LocalServerTurn turn(folder.File("no such folder/server"), true, Clock::now() + std::chrono::hours(1));
    EXPECT_FALSE(turn.Held());
    EXPECT_FALSE(turn.Opened());
    EXPECT_NE(turn.Failure().find("no such folder/server.lock cannot be opened"), std::string::npos) << turn.Failure();
}

}  // namespace
