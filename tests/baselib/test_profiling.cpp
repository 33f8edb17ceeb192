#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "baselib/profiling.h"

TEST(ProfileScope, ReportsStartAndDuration) {
    std::vector<std::string> lines;
    {
        VProfileScope scope("Формирование ведомости: Тест", [&lines](const std::string& s) { lines.push_back(s); });
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0], "Profile scope: Формирование ведомости: Тест");
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    ASSERT_EQ(lines.size(), 2u);
    std::smatch m;
    ASSERT_TRUE(std::regex_match(lines[1], m, std::regex(R"(Complete in ([0-9.]+) sec\.)"))) << lines[1];
    const double seconds = std::stod(m[1]);
    EXPECT_GE(seconds, 0.25);
    EXPECT_LT(seconds, 5.0);
}

TEST(ProfileScope, ShortScopeAndTimeInSinkNotMeasured) {
    std::vector<std::string> lines;
    {
        // The sink is slow on the first line only; that time is spent before the clock starts.
        VProfileScope scope("s", [&lines](const std::string& s) {
            if (lines.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(300));
            lines.push_back(s);
        });
    }
    ASSERT_EQ(lines.size(), 2u);
    // Milliseconds only: nothing, or one tick crossed.
    EXPECT_TRUE(lines[1] == "Complete in 0 sec." || lines[1] == "Complete in 0.001 sec.") << lines[1];
}

TEST(ProfileScope, ReportsWhenLeftByException) {
    std::vector<std::string> lines;
    try {
        VProfileScope scope("x", [&lines](const std::string& s) { lines.push_back(s); });
        throw std::runtime_error("stop");
    } catch (const std::runtime_error&) {
    }
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].rfind("Complete in ", 0), 0u);
}

TEST(ProfileScope, EmptySinkThrows) {
    EXPECT_THROW(VProfileScope("x", VProfileScope::Sink()), std::bad_function_call);
}
