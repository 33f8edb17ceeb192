/*
 * Turns package texts into numbers, Firebird day numbers and database text, answering bad input
 * with an empty optional or false. Integers take one of two routes: ReadInt64 accepts a sign,
 * while AllDigits and FitsInteger admit bare digits only and so let ReadCount add them up without
 * overflow. Dates pass Digits and DaysInMonth before DaysFromCivil, which does its arithmetic
 * without checks of its own.
 */
#include "implib/common/importvalues.h"

#include <boost/lexical_cast.hpp>

#include <algorithm>
#include <cmath>

#include "baselib/text.h"
#include "dblib/dblib.h"

// Composition needs decoded characters, so it comes second: и followed by U+0306 becomes the
// single letter й.
void AssignPackageText(std::wstring& out, std::string_view utf8) {
    AssignUTF8ToWString(out, utf8);
    ComposeText(out);
}

std::optional<std::int64_t> ReadInt64(const std::wstring& text) {
    try {
        return boost::lexical_cast<std::int64_t>(text);
    } catch (const boost::bad_lexical_cast&) {
        return std::nullopt;
    }
}

// Tests against 64 bits, so "3000000000" passes here although ReadCount refuses it.
bool IsInteger(const std::wstring& text) { return ReadInt64(text).has_value(); }

namespace {

bool AllDigits(const std::wstring& text) {
    // The empty test is needed because all_of is true for an empty range.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](wchar_t c) { return c >= L'0' && c <= L'9'; });
}

// Digits whose value an INTEGER column holds.
bool FitsInteger(const std::wstring& digits) {
    // Leading zeros don't count towards the length. For "000" the search gives npos, which min
    // turns into the size, leaving an empty value that fits. Ten digits against ten compare as
    // text exactly as they would as numbers.
    const size_t first = std::min(digits.find_first_not_of(L'0'), digits.size());
    const std::wstring_view value = std::wstring_view(digits).substr(first);
    return value.size() < 10 || (value.size() == 10 && value <= L"2147483647");
}

}  // namespace

std::optional<std::int32_t> ReadCount(const std::wstring& text) {
    if (!AllDigits(text) || !FitsInteger(text)) return std::nullopt;
    std::int64_t value = 0;
    for (wchar_t c : text) value = value * 10 + (c - L'0');
    return std::int32_t(value);
}

// "-5" is thus a valid metre but no kilometre.
std::optional<std::int32_t> ReadBound(const std::wstring& text, bool kilometre) {
    return kilometre ? ReadCount(text) : ReadInteger<std::int32_t>(text);
}

bool IsCountPastRange(const std::wstring& text) { return AllDigits(text) && !FitsInteger(text); }

std::optional<double> ReadDecimal(const std::wstring& text) {
    try {
        const double value = boost::lexical_cast<double>(text);
        // lexical_cast also accepts "inf" and "nan"; this test drops them.
        if (std::isfinite(value)) return value;
    } catch (const boost::bad_lexical_cast&) {
    }
    return std::nullopt;
}

bool VUtf16Less::operator()(const std::wstring& a, const std::wstring& b) const {
    // The order differs from comparing wchar_t where that has 32 bits: U+1F600 starts with the
    // unit D83D and so sorts before U+FF21.
    return WStringToUTF16(a) < WStringToUTF16(b);
}

std::wstring FormatText(const std::wstring& format, std::initializer_list<std::wstring> values) {
    std::wstring text;
    const std::wstring* next = values.begin();
    for (size_t i = 0; i < format.size(); ++i) {
        if (format[i] == L'%' && i + 1 < format.size() && (format[i + 1] == L's' || format[i + 1] == L'd') &&
            next != values.end()) {
            // Only the format is scanned, so a "%s" inside an inserted value stays as text.
            text += *next++;
            ++i;
        } else {
            text += format[i];
        }
    }
    return text;
}

std::wstring ReplaceFirstComma(const std::wstring& text) {
    std::wstring result = text;
    const size_t comma = result.find(L',');
    if (comma != std::wstring::npos) result[comma] = L'.';
    return result;
}

namespace {

// The digits at [first, first + count) as a number; none when a character
// there is missing or not a digit.
std::optional<int> Digits(const std::wstring& text, size_t first, size_t count) {
    if (text.size() < first + count) return std::nullopt;
    int value = 0;
    for (size_t i = first; i < first + count; ++i) {
        if (text[i] < L'0' || text[i] > L'9') return std::nullopt;
        value = value * 10 + int(text[i] - L'0');
    }
    return value;
}

int DaysInMonth(int year, int month) {
    static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // The month must already be 1 to 12, since it indexes the table.
    return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// Days from 1970-01-01 in the proleptic Gregorian calendar.
std::int64_t DaysFromCivil(std::int64_t year, unsigned month, unsigned day) {
    // Years are counted from March, which puts 29 February at the end of a year; January and
    // February belong to the year before.
    year -= month <= 2;
    const std::int64_t era = (year >= 0 ? year : year - 399) / 400;
    const unsigned yearOfEra = unsigned(year - era * 400);
    // March becomes month 0 and February month 11. For 1970-01-01 the year is 1969, the month 10
    // and the day of the year 306; the day of the era is 135080, and 4 * 146097 + 135080 - 719468
    // gives 0.
    const unsigned dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + std::int64_t(dayOfEra) - 719468;
}

// Day 0 of the Firebird calendar, 1858-11-17, counted from 1970-01-01.
const std::int64_t kFirebirdEpoch = -40587;

}  // namespace

bool ParseIscDate(const std::wstring& text, std::int32_t& day) {
    const std::optional<int> d = Digits(text, 8, 2);
    if (!d) return false;
    const std::optional<int> m = Digits(text, 5, 2);
    if (!m) return false;
    const std::optional<int> y = Digits(text, 0, 4);
    if (!y) return false;
    // The month is checked before DaysInMonth is called, and the order of the tests keeps it so.
    if (*y < 1 || *m < 1 || *m > 12 || *d < 1 || *d > DaysInMonth(*y, *m)) return false;
    // Subtracting the negative epoch adds 40587: 2000-01-01 is 10957 + 40587 = 51544. Dates before
    // 1858-11-17 come out negative.
    day = std::int32_t(DaysFromCivil(*y, unsigned(*m), unsigned(*d)) - kFirebirdEpoch);
    return true;
}

std::string CutDbText(const std::wstring& text, size_t bytes) {
    std::string stored = WStringToDbText(text);
    if (stored.size() <= bytes) return stored;
    // The limit applies to the converted bytes, not to the characters of the wide text. The note
    // shows the text as read back after the cut.
    stored.resize(bytes);
    NoteDbTextChange(text, DbTextToWString(stored),
                     L"длина " + std::to_wstring(text.size()) + L" знаков, допустимо " + std::to_wstring(bytes));
    return stored;
}

std::wstring RefusedDirectionText(const std::wstring& direction, const std::wstring& reason) {
    return L"направление " + (direction.empty() ? std::wstring(L"без кода") : direction) +
           L" не загружено, а с ним его пути и всё, что на них: " + reason;
}
