#pragma once
// Package values: field texts as numbers and dates, the decimal-comma rule,
// and texts put into SQL.
#include <cstdint>
#include <cwctype>
#include <initializer_list>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "baselib/waycoord.h"
#include "dblib/dblib.h"

// A package file's text as every reader holds it: UTF-8 decoded (a
// malformed sequence becomes U+FFFD) and composed (NFC), so that the words
// a reader looks for match however the package wrote their letters.
void AssignPackageText(std::wstring& out, std::string_view utf8);
inline std::wstring PackageText(std::string_view utf8) {
    std::wstring text;
    AssignPackageText(text, utf8);
    return text;
}

// The integer a whole text spells in base 10 (an optional sign, then digits
// only), when it fits T.
std::optional<std::int64_t> ReadInt64(const std::wstring& text);
template <class T>
std::optional<T> ReadInteger(const std::wstring& text) {
    const std::optional<std::int64_t> value = ReadInt64(text);
    if (!value || *value < std::numeric_limits<T>::min() || *value > std::numeric_limits<T>::max())
        return std::nullopt;
    return T(*value);
}
bool IsInteger(const std::wstring& text);
// A count as the passport tables write one (a kilometre, a metre, a length,
// a speed): decimal digits alone, without a sign or a blank, of a value an
// INTEGER column holds (up to 2147483647); none for anything else ("-5",
// "1O0", "2147483648").
std::optional<std::int32_t> ReadCount(const std::wstring& text);
// A bound of a row's place as a package writes it: a kilometre is a count
// (ReadCount), a metre any whole 32-bit number (one before its kilometre's
// post is below zero).
std::optional<std::int32_t> ReadBound(const std::wstring& text, bool kilometre);
// Whether the text is digits alone that are past what ReadCount reads.
bool IsCountPastRange(const std::wstring& text);
// The finite number a whole text spells in the C locale's form (a point
// before the decimals, an optional exponent); none for anything else, an
// infinity or a NaN included.
std::optional<double> ReadDecimal(const std::wstring& text);

// Orders texts by their UTF-16 code units, as the package imports order
// their codes.
struct VUtf16Less {
    bool operator()(const std::wstring& a, const std::wstring& b) const;
};

// The text with each character folded by the C library's towlower.
inline std::wstring Lower(std::wstring text) {
    for (wchar_t& c : text) c = wchar_t(std::towlower(wint_t(c)));
    return text;
}

// The length of a kilometre, in metres, where the package names none.
const wchar_t* const kDefaultKmLength = L"1000";

// The same kilometre and metre.
inline bool SameCoord(const VWayCoord& a, const VWayCoord& b) { return a.km == b.km && a.m == b.m; }

// Database text of at most `bytes` bytes: a longer text is cut there, and the
// cut is told as a changed value (NoteDbTextChange).
std::string CutDbText(const std::wstring& text, size_t bytes);
// The most bytes of a unit chief's name, in both imports.
constexpr size_t kChiefNameBytes = 256;

// "направление X не загружено, а с ним его пути и всё, что на них: reason",
// the results line of a direction the database refused ("без кода" for X
// when it has none).
std::wstring RefusedDirectionText(const std::wstring& direction, const std::wstring& reason);

// The first "," (only the first) replaced by ".".
std::wstring ReplaceFirstComma(const std::wstring& text);

// The format with its "%s" and "%d" marks replaced, in order, by the values;
// marks beyond the values stay as they are.
std::wstring FormatText(const std::wstring& format, std::initializer_list<std::wstring> values);


// A year of the Gregorian calendar with a 29 February.
inline bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// A package date: characters 0-3 the year, 5-6 the month, 8-9 the day, each
// in decimal digits; the characters between them and after them are not
// read. True with the Firebird day number (days since 1858-11-17, what DATE
// parameters take) for a date of the calendar from 0001-01-01 to 9999-12-31;
// false, with `day` untouched, for a short text, a part that is not digits
// or an impossible date ("2023-02-30").
bool ParseIscDate(const std::wstring& text, std::int32_t& day);
