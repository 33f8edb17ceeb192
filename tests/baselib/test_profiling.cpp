#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <regex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "baselib/profiling.h"

namespace {

// A sink that keeps the lines and reads the monotonic clock as its first call
// returns and as its second begins: the scope's clock runs between the two.
struct ClockedSink {
    using Clock = std::chrono::steady_clock;
    std::vector<std::string> lines;
    // How long the first call takes.
    std::chrono::milliseconds firstCall{0};
    Clock::time_point firstReturned, secondCalled;

    VProfileScope::Sink Sink() {
        return [this](const std::string& s) {
            if (lines.empty()) {
                std::this_thread::sleep_for(firstCall);
                lines.push_back(s);
                firstReturned = Clock::now();
            } else {
                secondCalled = Clock::now();
                lines.push_back(s);
            }
        };
    }
    // The seconds between the two calls and the millisecond the scope's
    // clock may gain by counting whole ones: the most the scope can report.
    double Most() const { return std::chrono::duration<double>(secondCalled - firstReturned).count() + 0.001; }
};

// The reported seconds, as the classic stream writes them.
double ReportedSeconds(const std::string& line) {
    std::smatch m;
    if (!std::regex_match(line, m, std::regex(R"(Complete in ([0-9]+(\.[0-9]*[1-9])?) sec\.)")))
        throw std::runtime_error("not a duration line: " + line);
    return std::stod(m[1]);
}

}  // namespace

TEST(ProfileScope, ReportsStartAndDuration) {
    ClockedSink sink;
    {
        VProfileScope scope("Формирование ведомости: Тест", sink.Sink());
        ASSERT_EQ(sink.lines.size(), 1u);
        EXPECT_EQ(sink.lines[0], "Profile scope: Формирование ведомости: Тест");
        std::this_thread::sleep_for(std::chrono::milliseconds(250));
    }
    ASSERT_EQ(sink.lines.size(), 2u);
    const double seconds = ReportedSeconds(sink.lines[1]);
    EXPECT_GE(seconds, 0.25);
    EXPECT_LE(seconds, sink.Most());
}

TEST(ProfileScope, ShortScopeAndTimeInSinkNotMeasured) {
    ClockedSink sink;
    // The sink is slow on the first line only; that time is spent before the
    // clock starts.
    sink.firstCall = std::chrono::milliseconds(300);
    { VProfileScope scope("s", sink.Sink()); }
    ASSERT_EQ(sink.lines.size(), 2u);
    EXPECT_LE(ReportedSeconds(sink.lines[1]), sink.Most()) << sink.lines[1];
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
