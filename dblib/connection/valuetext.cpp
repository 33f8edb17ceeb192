/*
 * Writes column values as text for a given locale. VIBValueToString picks the form by the value's
 * base type: floating-point numbers go through FixedText and lose their trailing zeros, scaled
 * integers go through ScaledText and keep them, and dates and times are decoded by AsTm and
 * written by the locale's own time facet. A null value gives an empty string, the same result as
 * an empty text.
 */
#include "dblib/connection/valuetext.h"

#include <boost/format.hpp>
#include <cmath>
#include <cstring>
#include <iomanip>
#include <sstream>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "dblib/client/ibapi.h"
#include "dblib/connection/value.h"
#include "dblib/text/dbtext.h"

namespace {

// The stream's default precision gives six decimals, which are then trimmed: in the classic locale
// 2.5 is written as 2.500000 and returned as 2.5, and 3.0 ends as 3.
template <typename Number>
std::wstring FixedText(Number number, const std::locale& locale) {
    std::wostringstream out;
    out.imbue(locale);
    out << std::fixed << number;
    return TrimTrailingZeros(out.str(), locale);
}

std::wstring TimeText(const std::tm& time, const wchar_t* pattern, const std::locale& locale) {
    std::wostringstream out;
    out.imbue(locale);
    const auto& facet = std::use_facet<std::time_put<wchar_t>>(locale);
    const wchar_t* end = pattern + std::wcslen(pattern);
    // The facet expands the % codes in the pattern itself; the blank argument is only its fill
    // character.
    facet.put(std::ostreambuf_iterator<wchar_t>(out), out, L' ', &time, pattern, end);
    return out.str();
}

// An exact number with a scale: scale 0 is written as an integer in the
// locale; a negative scale keeps exactly that many decimals, computed on the
// integer so that no digit is lost.
std::wstring ScaledText(std::int64_t number, int scale, const std::locale& locale) {
    std::wostringstream out;
    out.imbue(locale);
    if (scale == 0) {
        out << number;
        return out.str();
    }
    if (scale > 0) {
        out << std::fixed << std::setprecision(scale) << double(number) * std::pow(10.0, scale);
        return out.str();
    }
    const int decimals = -scale;
    // The magnitude as unsigned, so that the smallest 64-bit number works too.
    std::uint64_t magnitude = number < 0 ? std::uint64_t(0) - std::uint64_t(number) : std::uint64_t(number);
    std::uint64_t divisor = 1;
    bool wide = false;  // more decimals than a 64-bit magnitude has digits
    for (int i = 0; i < decimals; ++i) {
        // The test comes before the multiplication, so the divisor never overflows. 10^19 is the
        // largest power of ten that fits, so 20 or more decimals set wide.
        if (divisor > UINT64_MAX / 10) {
            wide = true;
            break;
        }
        divisor *= 10;
    }
    // With wide set the divisor exceeds the magnitude, so the whole part is 0 and the digits all
    // belong to the fraction.
    std::uint64_t whole = wide ? 0 : magnitude / divisor;
    std::uint64_t fraction = wide ? magnitude : magnitude % divisor;
    std::wstring digits = std::to_wstring(fraction);
    // The division drops leading zeros of the fraction. 105 at scale -2 splits into 1 and 5, and
    // the padding turns 5 into 05, giving 1.05 and not 1.5.
    if (digits.size() < size_t(decimals)) digits.insert(0, size_t(decimals) - digits.size(), L'0');
    // The sign is written apart because a whole part of 0 cannot carry it: -5 at scale -2 gives
    // -0.05.
    if (number < 0) out << L'-';
    // The whole part goes through the stream and gets the locale's digit grouping; the fraction is
    // a ready string, so it is not grouped.
    out << whole << std::use_facet<std::numpunct<wchar_t>>(locale).decimal_point() << digits;
    return out.str();
}

}  // namespace

std::wstring TrimTrailingZeros(const std::wstring& text, const std::locale& locale) {
    const wchar_t point = std::use_facet<std::numpunct<wchar_t>>(locale).decimal_point();
    // Without this test the zeros of a whole number would be cut, and 100 would become 1.
    if (text.find(point) == std::wstring::npos) return text;
    size_t end = text.size();
    while (end > 0 && text[end - 1] == L'0') --end;
    while (end > 0 && text[end - 1] == point) --end;
    return text.substr(0, end);
}

std::wstring FormatFixed(float number, const std::locale& locale) { return FixedText(number, locale); }
std::wstring FormatFixed(double number, const std::locale& locale) { return FixedText(number, locale); }
std::wstring FormatFixed(long double number, const std::locale& locale) { return FixedText(number, locale); }

std::wstring VIBValueToString(const VIBValue& value, const std::locale& locale) {
    if (value.IsNull()) return std::wstring();
    switch (value.GetBaseType()) {
        case SQL_VARYING:
            throw V_SIMPLE_EXCEPTION(L"Все поля SQL_VARYING должны быть преобразованы в SQL_TEXT.", L"");
        case SQL_TEXT: {
            if (!value.HasData()) return std::wstring();
            return DbTextToWString(value.TextValue());
        }
        case SQL_DOUBLE: return FormatFixed(ibapi::ReadAs<double>(value.data), locale);
        case SQL_FLOAT: return FormatFixed(ibapi::ReadAs<float>(value.data), locale);
        case SQL_D_FLOAT: return FormatFixed(static_cast<long double>(ibapi::ReadAs<double>(value.data)), locale);
        case SQL_LONG: return ScaledText(ibapi::ReadAs<std::int32_t>(value.data), value.sqlscale, locale);
        case SQL_SHORT: return ScaledText(ibapi::ReadAs<std::int16_t>(value.data), value.sqlscale, locale);
        case SQL_INT64: return ScaledText(ibapi::ReadAs<std::int64_t>(value.data), value.sqlscale, locale);
        case SQL_TIMESTAMP:
        case SQL_TYPE_TIME:
        case SQL_TYPE_DATE: {
            const int type = value.GetBaseType();
            // %x is the locale's date form and %X its time form, so the layout follows the locale
            // passed in.
            return TimeText(value.AsTm(), type == SQL_TIMESTAMP ? L"%x %X" : type == SQL_TYPE_TIME ? L"%X" : L"%x",
                            locale);
        }
        case SQL_BLOB:
            // Only the blob's identifier is shown; its contents are not read here.
            return (boost::wformat(L"BLOB(id=%1%)") % ibapi::ReadAs<std::int64_t>(value.data)).str();
        case SQL_ARRAY: return L"SQL_ARRAY";
        case SQL_QUAD: return L"SQL_QUAD";
        default: throw V_SIMPLE_EXCEPTION(L"Тип данных не поддерживается.", L"");
    }
}
