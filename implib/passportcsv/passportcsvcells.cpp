/*
 * Checks cell texts strictly and turns them into kilometre and metre texts, dates and numbers. The
 * parsers test each digit run, through IsDigitsOnly or character by character, before any
 * arithmetic, which is why the arithmetic can subtract L'0' without looking. They write their
 * outputs only after the whole text has passed, so a caller's preset value survives a failed call.
 */
#include "implib/passportcsv/passportcsvcells.h"

#include <cstdint>
#include <stdexcept>

#include "baselib/text.h"
#include "implib/common/importvalues.h"

bool IsDigitsOnly(const std::wstring& text) {
    if (text.empty()) return false;
    for (wchar_t c : text)
        if (!IsDigit(c)) return false;
    return true;
}

bool IsNonZeroDigits(const std::wstring& text) { return IsDigitsOnly(text) && text != L"0"; }

bool SplitKmMText(const std::wstring& text, std::wstring* km, std::wstring* m) {
    if (text.empty()) return false;
    const size_t point = text.find(L'.');
    if (point == std::wstring::npos) return false;
    const size_t start = text[0] == L'-' ? 1 : 0;
    if (point < start) return false;
    const std::wstring kmText = text.substr(start, point - start);
    const std::wstring mText = text.substr(point + 1);
    // An empty run fails as well, so "12.", ".500" and "1.2.3" are refused, while "-12.500" gives
    // "12" and "500".
    if (!IsDigitsOnly(kmText) || !IsDigitsOnly(mText)) return false;
    if (km) *km = kmText;
    if (m) *m = mText;
    return true;
}

bool ParseDottedDate(const std::wstring& text, VTime* date) {
    // The length test comes first because it makes the fixed positions used below valid.
    if (text.size() < 10 || text[2] != L'.' || text[5] != L'.') return false;
    for (size_t i : {0, 1, 3, 4, 6, 7, 8, 9})
        if (!IsDigit(text[i])) return false;
    auto number = [&](size_t from, size_t count) {
        int value = 0;
        for (size_t i = from; i < from + count; ++i) value = value * 10 + (text[i] - L'0');
        return value;
    };
    const int day = number(0, 2), month = number(3, 2), year = number(6, 4);
    if (day < 1 || day > 31 || month < 1 || month > 12 || year < 1900 || year > 2100) return false;
    if (date) {
        date->year = std::uint16_t(year);
        date->month = std::uint16_t(month);
        date->day = std::uint16_t(day);
    }
    return true;
}

namespace {

// A digit run as a 32-bit signed integer; beyond the range it throws as
// std::stoi does.
std::int64_t DigitRunValue(const std::wstring& digits) {
    std::int64_t value = 0;
    for (wchar_t c : digits) {
        value = value * 10 + (c - L'0');
        // Tested after each digit, so the value never grows past eleven digits and a run of any
        // length cannot overflow the 64 bits.
        if (value > 2147483647) throw std::out_of_range("stoi argument out of range");
    }
    return value;
}

}  // namespace

VTime PreviousCalendarDay(const VTime& date) {
    VTime result;
    // A month outside 1..12 would index outside kDays; such a date, or day 0, gives a default
    // VTime.
    if (date.month < 1 || date.month > 12 || date.day < 1) return result;
    int year = date.year, month = date.month, day = date.day - 1;
    if (day < 1) {
        if (--month < 1) {
            month = 12;
            --year;
        }
        static const int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        // 01.03.2024 becomes 29.02.2024 and 01.01.2024 becomes 31.12.2023. The year changes only
        // on the way to December, so the leap test for February sees the date's own year.
        day = kDays[month - 1] + (month == 2 && IsLeapYear(year) ? 1 : 0);
    }
    result.year = std::uint16_t(year);
    result.month = std::uint16_t(month);
    result.day = std::uint16_t(day);
    return result;
}

bool ParseCommaNumber(const std::wstring& text, double* value) {
    if (text.empty()) return false;
    const size_t comma = text.find(L',');
    if (comma == std::wstring::npos) {
        if (!IsDigitsOnly(text)) return false;
        if (value) *value = double(DigitRunValue(text));
        return true;
    }
    const bool negative = text[0] == L'-';
    const std::wstring whole = text.substr(negative ? 1 : 0, comma - (negative ? 1 : 0));
    const std::wstring fraction = text.substr(comma + 1);
    if (!IsDigitsOnly(whole) || !IsDigitsOnly(fraction)) return false;
    if (value) {
        double result = double(DigitRunValue(whole));
        double scale = 1;
        // Scaling by the digit count respects leading zeros: "-12,05" is 12 + 5 / 100, negated
        // last, so that "-0,5" keeps its sign too.
        for (size_t i = 0; i < fraction.size(); ++i) scale *= 10;
        // The fraction has the same 32-bit limit as the whole part: "0,3333333333" throws.
        result += double(DigitRunValue(fraction)) / scale;
        *value = negative ? -result : result;
    }
    return true;
}

double CommaNumberValue(const std::wstring& text) {
    double value = 0;
    // Only a malformed text gives 0; a digit run out of range still throws through here.
    return ParseCommaNumber(text, &value) ? value : 0;
}

int CellToInt(const std::wstring& text) {
    // Nine digits reach at most 999999999, so the int cannot overflow; ten digits could.
    if (!text.empty() && text.size() <= 9 && IsDigitsOnly(text)) {
        int value = 0;
        for (wchar_t c : text) value = value * 10 + (c - L'0');
        return value;
    }
    return WStringToInt(text);
}

std::wstring JoinWithSemicolons(const std::vector<std::wstring>& texts) {
    std::wstring joined;
    for (const std::wstring& text : texts) {
        joined += text;
        joined += L"; ";
    }
    return joined;
}

std::wstring MissingPchSectionText(const std::wstring& direction, const std::wstring& way, const std::wstring& pch) {
    return L"Отсутствует участок ПЧ-" + pch + L" на направлении " + direction + L" путь " + way;
}
