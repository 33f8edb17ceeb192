/*
 * Tests a calendar time record: its text forms, its ordering and its conversions to and from
 * seconds, time_t and std::tm. Conversions depend on the time zone of the process, so tests that
 * expect fixed local times set TZ through a scoped helper first.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "baselib/vtime.h"

namespace {
// Runs a block with the TZ variable set, restoring it afterwards.
class ZoneScope {
public:
    explicit ZoneScope(const char* zone) {
        const char* old = std::getenv("TZ");
        had_ = old != nullptr;
        // The text is copied because the setenv below may invalidate the pointer.
        if (had_) saved_ = old;
        setenv("TZ", zone, 1);
        // The C library keeps its own zone data, which tzset brings in line with the changed
        // variable.
        tzset();
    }
    ~ZoneScope() {
        if (had_)
            setenv("TZ", saved_.c_str(), 1);
        else
            unsetenv("TZ");
        tzset();
    }

private:
    // An unset TZ and an empty one are different settings, so whether it was set is kept apart
    // from its text.
    bool had_ = false;
    std::string saved_;
};
}  // namespace

TEST(VTime, TextForms) {
    VTime t(2024, 3, 5, 14, 7, 9, 42);
    EXPECT_EQ(t.DateString(), "2024-03-05");
    EXPECT_EQ(t.DateWString(), L"2024-03-05");
    // The argument picks the precision: 1 stops at minutes, 3 adds milliseconds, and the other
    // values tried here give seconds. The local form puts a colon before the milliseconds, this
    // one a point.
    EXPECT_EQ(t.DateTimeString(3), "2024-03-05 14:07:09.042");
    EXPECT_EQ(t.DateTimeString(1), "2024-03-05 14:07");
    EXPECT_EQ(t.DateTimeString(2), "2024-03-05 14:07:09");
    EXPECT_EQ(t.DateTimeString(0), "2024-03-05 14:07:09");
    EXPECT_EQ(t.DateTimeWString(3), L"2024-03-05 14:07:09.042");
    EXPECT_EQ(t.LocalDateTimeString(3), "05.03.2024 14:07:09:042");
    EXPECT_EQ(t.LocalDateTimeString(1), "05.03.2024 14:07");
    EXPECT_EQ(t.LocalDateTimeString(7), "05.03.2024 14:07:09");
    EXPECT_EQ(t.LocalDateTimeWString(3), L"05.03.2024 14:07:09:042");
    EXPECT_EQ(VTime().DateString(), "0000-00-00");
}

TEST(VTime, ComparisonIgnoresMillisecondsAndWeekday) {
    // The two differ by 800 ms, yet neither is less than the other, so they count as equal in
    // ordering.
    VTime a(2024, 3, 5, 12, 0, 0, 100), b(2024, 3, 5, 12, 0, 0, 900);
    b.dayOfWeek = 3;
    EXPECT_FALSE(a < b);
    EXPECT_FALSE(b < a);
    EXPECT_TRUE(VTime(2024, 3, 5, 12, 0, 0) < VTime(2024, 3, 5, 12, 0, 1));
    EXPECT_TRUE(VTime(2023, 12, 31, 23, 59, 59) < VTime(2024, 1, 1));
    EXPECT_TRUE(VTime::Min() < VTime(1970, 1, 1, 0, 0, 1));
    EXPECT_TRUE(VTime(9999, 12, 30, 23, 59, 59) < VTime::Max());
    EXPECT_EQ(VTime::Max().DateTimeString(3), "9999-12-31 00:00:00.000");
    EXPECT_EQ(VTime::Min().dayOfWeek, 0);
}

TEST(VTime, CalendarConversions) {
    ZoneScope zone("UTC-3");  // three hours east of UTC, no daylight saving
    VTime t = VTime::FromSeconds(1.25);
    EXPECT_EQ(t.DateTimeString(3), "1970-01-01 03:00:01.250");
    EXPECT_EQ(t.dayOfWeek, 4);  // a Thursday
    // The fraction rounds to 1000 ms, which must carry into the seconds: 2.9996 becomes 3.000.
    EXPECT_EQ(VTime::FromSeconds(2.9996).DateTimeString(3), "1970-01-01 03:00:03.000");

    // 2024 is a leap year, so 1 March steps back to 29 February. The clock time stays, but the 500
    // ms are dropped.
    VTime p = VTime(2024, 3, 1, 10, 0, 0, 500).PreviousDay();
    EXPECT_EQ(p.DateTimeString(3), "2024-02-29 10:00:00.000");

    VTime u(2024, 3, 5, 14, 7, 9, 42);
    EXPECT_EQ(u.ToTimeT(), 1709636829);  // 2024-03-05 11:07:09 UTC
    EXPECT_DOUBLE_EQ(u.ToSeconds(), 1709636829.042);
    EXPECT_EQ(VTime::FromTimeT(u.ToTimeT()).DateTimeString(), "2024-03-05 14:07:09");

    std::tm tm{};
    // std::tm counts years from 1900 and months from 0, so 124 and 2 mean March 2024.
    tm.tm_year = 124;
    tm.tm_mon = 2;
    tm.tm_mday = 5;
    tm.tm_wday = 2;
    tm.tm_hour = 14;
    VTime f = VTime::FromTm(tm);
    EXPECT_EQ(f.DateTimeString(3), "2024-03-05 14:00:00.000");
    EXPECT_EQ(f.dayOfWeek, 2);
}

TEST(VTime, PreviousDayKeepsClockAcrossDaylightSaving) {
    ZoneScope zone("CET-1CEST,M3.5.0,M10.5.0/3");
    // These days lie in summer time. Were 10:00 taken as winter time on the way, it would come
    // back as 11:00.
    EXPECT_EQ(VTime(2024, 7, 10, 10, 0, 0).PreviousDay().DateTimeString(), "2024-07-09 10:00:00");
    EXPECT_EQ(VTime(2024, 4, 1, 10, 0, 0).PreviousDay().DateTimeString(), "2024-03-31 10:00:00");
}

TEST(VTime, NowAndReset) {
    VTime before = VTime::FromTimeT(std::time(nullptr));
    VTime now = VTime::Now();
    EXPECT_FALSE(now.IsEmpty());
    // The earlier time holds whole seconds and comparison ignores milliseconds, so two readings
    // within one second still pass.
    EXPECT_FALSE(now < before);
    EXPECT_LT(now.millisecond, 1000);
    now.Reset();
    EXPECT_TRUE(now.IsEmpty());
}
