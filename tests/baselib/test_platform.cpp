#include <gtest/gtest.h>

#include <locale.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "baselib/platform.h"
#include "common/test_support.h"

namespace {
// Sets or clears an environment variable for one scope.
class EnvScope {
public:
    EnvScope(const char* name, const char* value) : name_(name) {
        const char* old = std::getenv(name);
        had_ = old != nullptr;
        if (had_) saved_ = old;
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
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
        EXPECT_EQ(platform::GetHomeFolder(), "");
    }
}

TEST(Platform, ProcessAndClock) {
    EXPECT_EQ(platform::GetProcessId(), static_cast<long>(getpid()));
    EXPECT_EQ(platform::GetProgramFile().front(), '/');
    auto a = platform::GetMonotonicMilliseconds();
    usleep(20000);
    auto b = platform::GetMonotonicMilliseconds();
    EXPECT_GE(b - a, 20);
    EXPECT_LT(b - a, 5000);
}

TEST(Platform, UserDateFormatFollowsTheEnvironment) {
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
    locale_t russian = newlocale(LC_TIME_MASK, "ru_RU.UTF-8", static_cast<locale_t>(0));
    if (!russian) GTEST_SKIP() << "ru_RU.UTF-8 is not installed";
    freelocale(russian);
    EXPECT_EQ(platform::GetUserDateFormat(), "%d.%m.%Y");
}

// A watched program is told by how it stood when the watch ended: its exit
// status when it ended within it, running when it did not, not started when
// there is no such program.
TEST(Platform, AWatchedProgramTellsItsExitStatusOrThatItRuns) {
    using Kind = platform::VProcessOutcome::Kind;
    const struct {
        std::vector<std::string> arguments;
        Kind kind;
        int status;
    } cases[] = {
        {{"sh", "-c", "exit 3"}, Kind::Exited, 3},
        {{"true"}, Kind::Exited, 0},
        {{"sh", "-c", "kill -TERM $$"}, Kind::Exited, 128 + 15},
        {{"sleep", "5"}, Kind::Running, 0},
        {{"/no/such/program"}, Kind::NotStarted, 0},
        {{""}, Kind::NotStarted, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        const platform::VProcessOutcome outcome =
            platform::StartProcessAndWatch(c.arguments, std::chrono::milliseconds(1500));
        EXPECT_EQ(outcome.kind, c.kind);
        EXPECT_EQ(outcome.status, c.status);
    }
}
