/*
 * Checks the platform functions against the real system: environment, clock, locales and child
 * processes. Tests that depend on environment variables change them through a scope object that
 * puts the old state back, so later tests see the environment they started with. The process test
 * passes a callback that fulfils a promise, then watches the matching future to see whether and
 * when an exit status arrives. Waits for something expected have a generous bound, while waits
 * that must run out are short.
 */
#include <gtest/gtest.h>

#include <locale.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "baselib/platform.h"
#include "common/test_support.h"
#include "common/waits.h"

namespace {
// Sets or clears an environment variable for one scope.
class EnvScope {
public:
    // A null value clears the variable. Whether it existed is kept apart from its text, since a
    // variable set to empty is not the same as one that is missing. The old text is copied because
    // the pointer from getenv need not survive the setenv that follows.
    EnvScope(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) saved_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    // Scopes on the same variable have to end in reverse order of their start, as locals do;
    // otherwise an outer value would be restored too early.
    ~EnvScope() {
        if (had_)
            setenv(name_.c_str(), saved_.c_str(), 1);
        else
            unsetenv(name_.c_str());
    }

private:
    std::string name_;
    bool had_ = false;
    std::string saved_;
};
}  // namespace

TEST(Platform, HomeFolderPrefersUserProfile) {
    EXPECT_EQ(platform::GetHomeFolder(), testing_support::HomeFolder());
    {
        EnvScope profile("USERPROFILE", "/p");
        EnvScope home("HOME", "/h");
        EXPECT_EQ(platform::GetHomeFolder(), "/p");
    }
    {
        EnvScope profile("USERPROFILE", nullptr);
        EnvScope home("HOME", "/h");
        EXPECT_EQ(platform::GetHomeFolder(), "/h");
    }
    {
        EnvScope profile("USERPROFILE", nullptr);
        EnvScope home("HOME", nullptr);
        // With neither variable set the answer is empty text, not an error.
        EXPECT_EQ(platform::GetHomeFolder(), "");
    }
}

TEST(Platform, ProcessAndClock) {
    EXPECT_EQ(platform::GetProcessId(), static_cast<long>(getpid()));
    EXPECT_EQ(platform::GetProgramFile().front(), '/');
    // Milliseconds of the clock steady_clock reads, however long the sleep took.
    const auto steady = [] {
        using namespace std::chrono;
        return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    };
    const auto before = steady();
    const auto a = platform::GetMonotonicMilliseconds();
    usleep(20000);
    const auto b = platform::GetMonotonicMilliseconds();
    const auto after = steady();
    EXPECT_LE(before, a);
    // Cutting to whole milliseconds cannot lose the bound: 5.9 and 25.9 become 5 and 25, still 20
    // apart.
    EXPECT_GE(b - a, 20);
    EXPECT_LE(b, after);
}

TEST(Platform, UserDateFormatFollowsTheEnvironment) {
    // LC_ALL outranks LC_TIME, which outranks LANG. Both are cleared here so that LANG alone
    // decides below.
    EnvScope all("LC_ALL", nullptr);
    EnvScope time("LC_TIME", nullptr);
    {
        EnvScope lang("LANG", "C.UTF-8");
        EXPECT_EQ(platform::GetUserDateFormat(), "%m/%d/%y");
    }
    {
        // A locale that is not installed falls back to C.UTF-8.
        EnvScope lang("LANG", "xx_YY.UTF-8");
        EXPECT_EQ(platform::GetUserDateFormat(), "%m/%d/%y");
    }
    EnvScope lang("LANG", "ru_RU.UTF-8");
    // Tried only to learn whether the locale is installed; without it the expected format could
    // not appear, so the test is skipped.
    locale_t russian = newlocale(LC_TIME_MASK, "ru_RU.UTF-8", static_cast<locale_t>(0));
    if (!russian) GTEST_SKIP() << "ru_RU.UTF-8 is not installed";
    freelocale(russian);
    EXPECT_EQ(platform::GetUserDateFormat(), "%d.%m.%Y");
}

// A watched program tells its exit status when it ends, however long that
// takes; one that cannot start is refused at once and tells nothing.
TEST(Platform, AWatchedProgramTellsItsExitStatusWhenItEnds) {
    const testing_support::TempFolder folder;
    const std::string started = folder.File("started"), release = folder.File("release");
    const struct {
        std::vector<std::string> arguments;
        bool starts;
        // A program killed by a signal reports 128 plus the signal's number: TERM is 15, which
        // makes 143.
        int status;
    } cases[] = {
        {{"sh", "-c", "exit 3"}, true, 3},
        {{"true"}, true, 0},
        {{"sh", "-c", "kill -TERM $$"}, true, 128 + 15},
        // Runs until the test lets it end.
        {{"sh", "-c", "touch '" + started + "'; while [ ! -e '" + release + "' ]; do sleep 0.05; done; exit 4"},
         true,
         4},
        {{"/no/such/program"}, false, 0},
        {{""}, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.back());
        // Shared with the callback, which may still run after a failed assertion has left this
        // test.
        auto told = std::make_shared<std::promise<int>>();
        std::future<int> status = told->get_future();
        ASSERT_EQ(platform::StartProcess(c.arguments, [told](int s) { told->set_value(s); }), c.starts);
        if (!c.starts) {
            // The local pointer keeps the promise alive, so the future really times out; a
            // destroyed promise would make it ready with an error.
            EXPECT_EQ(status.wait_for(std::chrono::milliseconds(100)), std::future_status::timeout);
            continue;
        }
        // Status 4 marks the one program that waits for the release file.
        if (c.status == 4) {
            // The release is written on every path: the program must not outlive the test.
            const bool running = testing_support::WaitUntil([&] { return std::filesystem::exists(started); });
            // Running is not ending.
            EXPECT_EQ(status.wait_for(std::chrono::milliseconds(300)), std::future_status::timeout);
            testing_support::WriteBytes(release, "");
            ASSERT_TRUE(running) << "the program never started";
        }
        ASSERT_EQ(status.wait_for(testing_support::EventWaitBound()), std::future_status::ready)
            << "no exit status was told";
        EXPECT_EQ(status.get(), c.status);
    }
}
