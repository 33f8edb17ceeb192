// The grid's cell locale and its date texts.
#include <gtest/gtest.h>

#include <ctime>
#include <sstream>

#include "baselib/platform.h"
#include "uilib/grid/celltext.h"

namespace {

// Formats through the locale's own time facet, the one a stream with that locale would use. The
// stream is given the locale as well, because the facet takes its character handling from the
// stream.
std::wstring Put(const std::locale& locale, const std::tm& time, const wchar_t* pattern) {
    std::wostringstream out;
    out.imbue(locale);
    const auto& facet = std::use_facet<std::time_put<wchar_t>>(locale);
    facet.put(std::ostreambuf_iterator<wchar_t>(out), out, L' ', &time, pattern, pattern + wcslen(pattern));
    return out.str();
}

TEST(CellDates, FourDigitYearWhereTheUserPatternHasTwo) {
    struct Case {
        const char* user;
        const char* cell;
    };
    // A two-digit %y becomes %Y, and %D is spelled out because it stands for %m/%d/%y. In %%y the
    // first two characters are a literal percent sign, so the y after them must stay: "%%y %y"
    // turns into "%%y %Y".
    const Case cases[] = {
        {"%m/%d/%y", "%m/%d/%Y"}, {"%d.%m.%Y", "%d.%m.%Y"}, {"%D", "%m/%d/%Y"},
        {"%Y-%m-%d", "%Y-%m-%d"}, {"%e %b %y", "%e %b %Y"}, {"%%y %y", "%%y %Y"},
    };
    for (const auto& c : cases) EXPECT_EQ(MakeCellDatePattern(c.user), c.cell) << c.user;
}

// The year 2099 must reach the server whole, whatever the user's locale
// (under C.UTF-8, "%x" alone gives 12/31/99, which the server reads as 1999).
TEST(CellDates, CellLocaleWritesDatesWithTheirCentury) {
    std::tm time{};
    // The year counts from 1900 and the month from 0, so these lines give 31 December 2099.
    time.tm_year = 2099 - 1900;
    time.tm_mon = 11;
    time.tm_mday = 31;
    time.tm_hour = 23;
    time.tm_min = 59;
    time.tm_sec = 58;
    const std::locale cell = MakeCellLocale();
    const std::wstring date = Put(cell, time, L"%x");
    // This holds for any user format; the exact texts further down are compared only under the two
    // formats they belong to.
    EXPECT_NE(date.find(L"2099"), std::wstring::npos) << wxString(date).utf8_string();
    const std::wstring stamp = Put(cell, time, L"%x %X");
    // Position 0 means the stamp begins with the very same date, so adding a time does not lose
    // the century.
    EXPECT_EQ(stamp.find(date + L" "), 0u);
    EXPECT_NE(stamp.find(L"23:59:58"), std::wstring::npos);
    if (platform::GetUserDateFormat() == "%d.%m.%Y") {
        EXPECT_EQ(date, L"31.12.2099");
    }
    if (platform::GetUserDateFormat() == "%m/%d/%y") {
        EXPECT_EQ(date, L"12/31/2099");
    }
}

TEST(CellDates, NumbersUseClassicPunctuation) {
    const std::locale cell = MakeCellLocale();
    std::wostringstream wide;
    wide.imbue(cell);
    wide << 1234567.5;
    // Six significant digits are the stream's default, hence the exponent form; the point is a
    // dot.
    EXPECT_EQ(wide.str(), L"1.23457e+06");
    wide.str(L"");
    // Fixed notation writes the thousands out, so a group separator would show up here.
    wide << std::fixed << 1234.5;
    EXPECT_EQ(wide.str(), L"1234.500000");
    EXPECT_EQ(std::use_facet<std::numpunct<char>>(cell).decimal_point(), '.');
    // An empty grouping means that digits are not split into groups; the narrow facet is checked
    // apart from the wide one.
    EXPECT_EQ(std::use_facet<std::numpunct<char>>(cell).grouping(), "");
}

TEST(CellDates, EditorIsoDatesBecomeDayFirstTexts) {
    struct Case {
        const wchar_t* editor;
        const wchar_t* cell;
    };
    // 29 February exists in 2024 but not in 2023, so only the first is turned round. The shape
    // must match exactly too: single-digit parts or a time after the date leave the text as it
    // was.
    const Case cases[] = {
        {L"2024-03-05", L"05.03.2024"}, {L"2099-12-31", L"31.12.2099"}, {L"2024-02-29", L"29.02.2024"},
        // Not an ISO date: written back unchanged, for the server to judge.
        {L"2023-02-29", L"2023-02-29"}, {L"2024-13-01", L"2024-13-01"}, {L"05.03.2024", L"05.03.2024"},
        {L"2024-3-5", L"2024-3-5"},     {L"", L""},                     {L"2024-03-05 10:00", L"2024-03-05 10:00"},
    };
    for (const auto& c : cases) EXPECT_EQ(EditorDateToCellText(c.editor), c.cell);
}

}  // namespace
