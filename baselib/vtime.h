#pragma once
// Local date and time as eight 16-bit fields, in the order of the Windows
// system-time record; the all-zero record is the empty time.
#include <chrono>
#include <cstdint>
#include <ctime>
#include <string>

class VTime {
public:
    std::uint16_t year = 0;
    std::uint16_t month = 0;      // 1..12
    std::uint16_t dayOfWeek = 0;  // 0 = Sunday; ignored by comparisons
    std::uint16_t day = 0;        // 1..31
    std::uint16_t hour = 0;
    std::uint16_t minute = 0;
    std::uint16_t second = 0;
    std::uint16_t millisecond = 0;

    VTime() = default;
    VTime(int year, int month, int day, int hour = 0, int minute = 0, int second = 0, int millisecond = 0);

    // The current local time; all zero when the calendar conversion fails.
    static VTime Now();
    static VTime FromTm(const std::tm& tm);
    static VTime FromTimeT(std::time_t t);
    // Whole seconds through the local calendar, the fraction as milliseconds.
    static VTime FromSeconds(double seconds);
    static VTime Min();
    static VTime Max();

    void SetFromTm(const std::tm& tm);
    void Reset();
    bool IsEmpty() const;
    // The same local time one day earlier, millisecond 0.
    VTime PreviousDay() const;

    // Seconds since 1970; the fields are taken as local standard time.
    std::time_t ToTimeT() const;
    double ToSeconds() const;

    // Compares year to second; day of week and millisecond are ignored.
    bool operator<(const VTime& other) const;

    std::string DateString() const;
    std::wstring DateWString() const;
    // kind 1: minutes; 3: milliseconds; any other: seconds.
    std::string DateTimeString(int kind = 2) const;
    std::wstring DateTimeWString(int kind = 2) const;
    // Day first; kind 3 separates the milliseconds with a colon.
    std::string LocalDateTimeString(int kind = 2) const;
    std::wstring LocalDateTimeWString(int kind = 2) const;
};

// A duration as "ЧЧ:ММ:СС" (hours not wrapped at a day).
std::wstring DurationText(std::chrono::seconds duration);
