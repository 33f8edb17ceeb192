/*
 * Converts between the clock, the C calendar and the eight-field record, and prints the record as
 * text. Times counted in seconds go through LocalCalendar() and then SetFromTm(); the way back
 * goes through ToTm() and mktime, with a daylight-saving flag that the caller chooses. SetFromTm()
 * clears the millisecond, so Now() and FromSeconds() must set it afterwards. The wide texts of a
 * time are made from the narrow ones, so a format is changed in one place.
 */
#include "baselib/vtime.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cwchar>
#include <iterator>
#include <tuple>

#include "baselib/text.h"

// The day of week is not worked out from the date and stays 0: VTime(1970, 1, 1) holds 0 although
// that day was a Thursday.
VTime::VTime(int y, int mo, int d, int h, int mi, int s, int ms)
    : year(static_cast<std::uint16_t>(y)),
      month(static_cast<std::uint16_t>(mo)),
      day(static_cast<std::uint16_t>(d)),
      hour(static_cast<std::uint16_t>(h)),
      minute(static_cast<std::uint16_t>(mi)),
      second(static_cast<std::uint16_t>(s)),
      millisecond(static_cast<std::uint16_t>(ms)) {}

namespace {
bool LocalCalendar(std::time_t t, std::tm& out) { return localtime_r(&t, &out) != nullptr; }
}  // namespace

VTime VTime::Now() {
    using namespace std::chrono;
    // One reading of the clock serves both the seconds and the milliseconds, since two readings
    // could fall on either side of a new second.
    auto now = system_clock::now();
    std::time_t seconds = system_clock::to_time_t(now);
    long long since_epoch = duration_cast<milliseconds>(now.time_since_epoch()).count();
    VTime result;
    std::tm tm{};
    if (!LocalCalendar(seconds, tm)) return result;
    result.SetFromTm(tm);
    long long ms = since_epoch % 1000;
    // The remainder takes the sign of the count, so before 1970 a value of -250 becomes 750.
    if (ms < 0) ms += 1000;
    result.millisecond = static_cast<std::uint16_t>(ms);
    return result;
}

VTime VTime::FromTm(const std::tm& tm) {
    VTime result;
    result.SetFromTm(tm);
    return result;
}

VTime VTime::FromTimeT(std::time_t t) {
    VTime result;
    std::tm tm{};
    if (LocalCalendar(t, tm)) result.SetFromTm(tm);
    return result;
}

VTime VTime::FromSeconds(double seconds) {
    double whole = std::floor(seconds);
    // Rounding the fraction may reach a full second: carry it rather than
    // leaving a millisecond of 1000.
    long long ms = std::llround((seconds - whole) * 1000.0);
    // For 10.9996 the fraction rounds to 1000 ms, which becomes 11 whole seconds and 0 ms.
    if (ms >= 1000) {
        whole += 1.0;
        ms -= 1000;
    }
    auto count = static_cast<std::uint32_t>(static_cast<long long>(whole));
    VTime result = FromTimeT(static_cast<std::time_t>(count));
    result.millisecond = static_cast<std::uint16_t>(ms);
    return result;
}

VTime VTime::Min() { return VTime(1970, 1, 1); }
VTime VTime::Max() { return VTime(9999, 12, 31); }

void VTime::SetFromTm(const std::tm& tm) {
    year = static_cast<std::uint16_t>(tm.tm_year + 1900);
    month = static_cast<std::uint16_t>(tm.tm_mon + 1);
    dayOfWeek = static_cast<std::uint16_t>(tm.tm_wday);
    day = static_cast<std::uint16_t>(tm.tm_mday);
    hour = static_cast<std::uint16_t>(tm.tm_hour);
    minute = static_cast<std::uint16_t>(tm.tm_min);
    second = static_cast<std::uint16_t>(tm.tm_sec);
    millisecond = 0;
}

void VTime::Reset() { *this = VTime(); }

bool VTime::IsEmpty() const {
    return year == 0 && month == 0 && dayOfWeek == 0 && day == 0 && hour == 0 && minute == 0 && second == 0 &&
           millisecond == 0;
}

namespace {
// Undoes the offsets of SetFromTm(): 2026 becomes 126 and April becomes 3. The milliseconds are
// dropped because std::tm has no field for them.
std::tm ToTm(const VTime& t, int isdst) {
    std::tm tm{};
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    tm.tm_isdst = isdst;
    return tm;
}
}  // namespace

std::time_t VTime::ToTimeT() const {
    // The flag 0 makes mktime read the fields as standard time. A clock time shown during summer
    // time therefore gives a moment later than the real one by the daylight shift, usually an
    // hour.
    std::tm tm = ToTm(*this, 0);
    return std::mktime(&tm);
}

double VTime::ToSeconds() const { return static_cast<double>(ToTimeT()) + millisecond / 1000.0; }

VTime VTime::PreviousDay() const {
    // The calendar decides on daylight saving itself, so that the clock time
    // stays the same across a change of offset.
    std::tm tm = ToTm(*this, -1);
    // The day may become 0 here; mktime normalises it, so 2024-03-01 turns into 2024-02-29.
    tm.tm_mday -= 1;
    std::time_t t = std::mktime(&tm);
    // mktime reports failure as -1, and the caller then gets the empty time.
    if (t == static_cast<std::time_t>(-1)) return VTime();
    return FromTimeT(t);
}

bool VTime::operator<(const VTime& other) const {
    // The first field that differs decides. Two times within the same second are equivalent, so a
    // sorted set keeps just one of them.
    return std::tie(year, month, day, hour, minute, second) <
           std::tie(other.year, other.month, other.day, other.hour, other.minute, other.second);
}

namespace {
template <class... Args>
std::string Print(const char* format, Args... args) {
    char buffer[128];
    // snprintf returns the length the whole text needs, not what it stored. A text of 200
    // characters is therefore cut to the 127 that fit before the terminating null.
    int length = std::snprintf(buffer, sizeof(buffer), format, args...);
    if (length < 0) return std::string();
    return std::string(buffer, static_cast<size_t>(length) < sizeof(buffer) ? length : sizeof(buffer) - 1);
}

std::wstring Widen(const std::string& ascii) { return std::wstring(ascii.begin(), ascii.end()); }
}  // namespace

std::string VTime::DateString() const { return Print("%04i-%02i-%02i", int(year), int(month), int(day)); }

std::wstring VTime::DateWString() const { return Widen(DateString()); }

std::string VTime::DateTimeString(int kind) const {
    if (kind == 1)
        return Print("%04i-%02i-%02i %02i:%02i", int(year), int(month), int(day), int(hour), int(minute));
    if (kind == 3)
        return Print("%04i-%02i-%02i %02i:%02i:%02i.%03i", int(year), int(month), int(day), int(hour), int(minute),
                     int(second), int(millisecond));
    return Print("%04i-%02i-%02i %02i:%02i:%02i", int(year), int(month), int(day), int(hour), int(minute),
                 int(second));
}

std::wstring VTime::DateTimeWString(int kind) const { return Widen(DateTimeString(kind)); }

std::string VTime::LocalDateTimeString(int kind) const {
    if (kind == 1)
        return Print("%02i.%02i.%04i %02i:%02i", int(day), int(month), int(year), int(hour), int(minute));
    if (kind == 3)
        return Print("%02i.%02i.%04i %02i:%02i:%02i:%03i", int(day), int(month), int(year), int(hour), int(minute),
                     int(second), int(millisecond));
    return Print("%02i.%02i.%04i %02i:%02i:%02i", int(day), int(month), int(year), int(hour), int(minute),
                 int(second));
}

std::wstring VTime::LocalDateTimeWString(int kind) const { return StringToWString(LocalDateTimeString(kind)); }

std::wstring DurationText(std::chrono::seconds duration) {
    const long long total = duration.count();
    wchar_t text[32];
    // 90061 seconds print as 25:01:01.
    std::swprintf(text, std::size(text), L"%02lld:%02lld:%02lld", total / 3600, total / 60 % 60, total % 60);
    return text;
}
