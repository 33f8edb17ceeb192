// Cell checks and conversions of the passport CSV tables.
#include <gtest/gtest.h>

#include <stdexcept>

#include "implib/passportcsv/passportcsvcells.h"

// A text passes the digit check when it is not empty and holds nothing but '0' to '9', so a sign,
// a blank or a comma fails it. The second check looks at the text and not at its number: "0"
// fails, yet "00" passes.
TEST(PassportCsvCells, DigitChecksCountOnlyTheTenAsciiDigits) {
    struct Case {
        const wchar_t* text;
        bool digits;
        bool nonZero;
    } cases[] = {
        {L"0", true, false},   {L"00", true, true},  {L"120", true, true}, {L"", false, false},
        {L"-5", false, false}, {L"+5", false, false}, {L" 5", false, false}, {L"5,0", false, false},
        {L"١٢", false, false},  // Arabic-Indic digits are no digits here
        {L"１２", false, false},  // nor are full-width ones
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsDigitsOnly(c.text), c.digits) << c.text;
        EXPECT_EQ(IsNonZeroDigits(c.text), c.nonZero) << c.text;
    }
}

TEST(PassportCsvCells, SplitKmMTextTakesDigitsPointDigits) {
    struct Case {
        const wchar_t* text;
        bool splits;
        const wchar_t* km = L"";
        const wchar_t* m = L"";
    } cases[] = {
        {L"12.345", true, L"12", L"345"},
        {L"-12.345", true, L"12", L"345"},  // the sign is accepted and dropped
        {L"120.040", true, L"120", L"040"},
        {L"12.", false},
        {L".5", false},
        {L"-.5", false},
        {L"12,5", false},
        {L"1.2.3", false},
        {L"12", false},
        {L"", false},
        {L"--1.2", false},
        {L"1 .2", false},
    };
    for (const auto& c : cases) {
        // Preset texts tell an untouched output from one emptied by a failed split: "12." must
        // leave "old" in both, although its kilometre part could be read.
        std::wstring km = L"old", m = L"old";
        EXPECT_EQ(SplitKmMText(c.text, &km, &m), c.splits) << c.text;
        EXPECT_EQ(km, c.splits ? c.km : L"old") << c.text << ": a failed split changes no output";
        EXPECT_EQ(m, c.splits ? c.m : L"old") << c.text;
        // Both outputs may be left out, which makes the call a plain check of the form.
        EXPECT_EQ(SplitKmMText(c.text), c.splits) << c.text << " without outputs";
    }
}

// The text must start with two digits, a point, two digits, a point and four digits. Day 1 to 31
// and month 1 to 12 pass, and the years 1899 and 2101 are already out of range. Whoever uses the
// result must check the day against the month, since 31.02.2020 comes back as day 31.
TEST(PassportCsvCells, ParseDottedDateReadsDayMonthYearAndIgnoresTheRest) {
    struct Case {
        const wchar_t* text;
        bool parsed;
        int year = 0, month = 0, day = 0;
    } cases[] = {
        {L"01.03.2021", true, 2021, 3, 1},
        {L"31.02.2020", true, 2020, 2, 31},  // no check of the day against the month
        {L"01.02.2020 10:00", true, 2020, 2, 1},
        {L"15.06.1965", true, 1965, 6, 15},
        {L"1.02.2020", false},
        {L"01/02/2020", false},
        {L"2021-03-01", false},
        {L"00.01.2020", false},
        {L"32.01.2020", false},
        {L"01.13.2020", false},
        {L"01.00.2020", false},
        {L"01.01.1899", false},
        {L"01.01.2101", false},
        {L"01.01.20a0", false},
    };
    for (const auto& c : cases) {
        VTime date(2000, 1, 1, 10, 20, 30);
        EXPECT_EQ(ParseDottedDate(c.text, &date), c.parsed) << c.text;
        if (c.parsed) {
            EXPECT_EQ(date.year, c.year) << c.text;
            EXPECT_EQ(date.month, c.month) << c.text;
            EXPECT_EQ(date.day, c.day) << c.text;
        } else {
            EXPECT_EQ(date.year, 2000) << c.text << ": a failed parse changes nothing";
        }
        EXPECT_EQ(date.hour, 10) << c.text << ": the time fields stay";
    }
}

// A sign needs a decimal comma in the number: "-5" is refused, "-5,0" is -5. "3,025" shows that
// zeros at the start of the fraction keep their place, and "-0,25" that the sign holds although
// the whole part is 0.
TEST(PassportCsvCells, ParseCommaNumberTakesADecimalCommaButNoPoint) {
    struct Case {
        const wchar_t* text;
        bool parsed;
        double value;
    } cases[] = {
        {L"-5", false, 0},      {L"-5,0", true, -5},    {L"3,25", true, 3.25},  {L"3,025", true, 3.025},
        {L"-0,25", true, -0.25}, {L"3,5", true, 3.5},    {L"42", true, 42},      {L"3.5", false, 0},
        {L"", false, 0},        {L",5", false, 0},      {L"5,", false, 0},      {L"1,2,3", false, 0},
        {L"+5,0", false, 0},    {L"2147483647", true, 2147483647.0},
    };
    for (const auto& c : cases) {
        double value = 77;
        EXPECT_EQ(ParseCommaNumber(c.text, &value), c.parsed) << c.text;
        EXPECT_DOUBLE_EQ(value, c.parsed ? c.value : 77) << c.text;
        // Refused text gives 0 here, the same as a real zero, so a caller who must tell them apart
        // needs ParseCommaNumber.
        EXPECT_DOUBLE_EQ(CommaNumberValue(c.text), c.parsed ? c.value : 0) << c.text;
    }
    // A digit run beyond 32 bits fails only when a value is asked for.
    for (const wchar_t* text : {L"2147483648", L"1,2147483648", L"-99999999999,5"}) {
        // Without an output just the form is checked, so a text can pass here and still throw once
        // its value is read. The whole part and the fraction are both held to 2147483647.
        EXPECT_TRUE(ParseCommaNumber(text)) << text;
        double value = 0;
        EXPECT_THROW(ParseCommaNumber(text, &value), std::out_of_range) << text;
        EXPECT_THROW(CommaNumberValue(text), std::out_of_range) << text;
    }
}

// Reading stops at the first character that is no digit: "12a" gives 12 and "abc" gives 0. A
// number too large ends at 2147483647 instead of throwing.
TEST(PassportCsvCells, CellToIntReadsAsWStringToIntDoes) {
    struct Case {
        const wchar_t* text;
        int value;
    } cases[] = {
        {L"0", 0},     {L"1100", 1100}, {L"007", 7},       {L"-12", -12},
        {L"", 0},      {L"abc", 0},     {L"2147483647", 2147483647}, {L"99999999999", 2147483647},
        {L"12a", 12},
    };
    for (const auto& c : cases) EXPECT_EQ(CellToInt(c.text), c.value) << c.text;
}

// 1900 is divisible by 100 but not by 400 and has no 29 February; 2000 is divisible by 400 and has
// one.
TEST(PassportCsvCells, PreviousCalendarDayCrossesMonthsYearsAndLeapDays) {
    struct Case {
        VTime date;
        const char* previous;
    } cases[] = {
        {VTime(2021, 3, 1), "2021-02-28"}, {VTime(2020, 3, 1), "2020-02-29"}, {VTime(2000, 3, 1), "2000-02-29"},
        {VTime(1900, 3, 1), "1900-02-28"}, {VTime(2021, 1, 1), "2020-12-31"}, {VTime(2021, 5, 1), "2021-04-30"},
        {VTime(2018, 11, 5), "2018-11-04"}, {VTime(2021, 3, 15), "2021-03-14"},
    };
    for (const auto& c : cases) EXPECT_EQ(PreviousCalendarDay(c.date).DateString(), c.previous) << c.previous;
}

TEST(PassportCsvCells, MessageTexts) {
    EXPECT_EQ(JoinWithSemicolons({}), L"");
    // The separator follows each item, the last and the empty one included, so cells joined this
    // way end in "; ".
    EXPECT_EQ(JoinWithSemicolons({L"a", L"", L"b"}), L"a; ; b; ");
    EXPECT_EQ(MissingPchSectionText(L"12345", L"1", L"7"), L"Отсутствует участок ПЧ-7 на направлении 12345 путь 1");
}
