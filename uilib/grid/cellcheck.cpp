#include "uilib/grid/cellcheck.h"

#include <boost/format.hpp>

#include <charconv>
#include <cmath>
#include <limits>

#include "baselib/text.h"
#include "dblib/dblib.h"

namespace {

// Character set ids of the server and the most bytes one character takes in
// them; the ones not listed take one byte a character.
struct CharsetWidth {
    std::int16_t id;
    int bytes;
};
constexpr CharsetWidth kCharsetWidths[] = {{3, 3} /* UNICODE_FSS */, {4, 4} /* UTF8 */};
// NONE and OCTETS count bytes, not characters.
constexpr std::int16_t kCharsetNone = 0;
constexpr std::int16_t kCharsetOctets = 1;

int CharsetBytes(std::int16_t charset) {
    for (const auto& width : kCharsetWidths)
        if (width.id == charset) return width.bytes;
    return 1;
}

// The limits of the integer storage of an exact number column.
struct IntegerRange {
    long double low;
    long double high;
};

std::optional<IntegerRange> IntegerStorage(std::int16_t baseType) {
    switch (baseType) {
        case VSQL_SHORT: return IntegerRange{std::numeric_limits<std::int16_t>::min(), std::numeric_limits<std::int16_t>::max()};
        case VSQL_LONG: return IntegerRange{std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()};
        case VSQL_INT64:
            return IntegerRange{static_cast<long double>(std::numeric_limits<std::int64_t>::min()),
                                static_cast<long double>(std::numeric_limits<std::int64_t>::max())};
        default: return std::nullopt;
    }
}

bool IsNumberType(std::int16_t baseType) {
    return IntegerStorage(baseType) || baseType == VSQL_FLOAT || baseType == VSQL_DOUBLE || baseType == VSQL_D_FLOAT;
}

// The text of a limit of the column, with its scale applied.
std::wstring ScaledLimit(long double limit, std::int16_t scale) {
    const long double value = limit * std::pow(10.0L, scale);
    const int decimals = scale < 0 ? -scale : 0;
    return StringToWString((boost::format("%." + std::to_string(decimals) + "Lf") % value).str());
}

// Whether the number, its scale applied and rounded, lies within the range.
// The number's syntax is already checked; from_chars reads no sign of '+'
// and no locale.
bool FitsStorage(const std::wstring& number, std::int16_t scale, const IntegerRange& range) {
    std::string digits = WStringToUTF8(number);
    if (!digits.empty() && digits[0] == '+') digits.erase(0, 1);
    long double value = 0;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value);
    if (error == std::errc::result_out_of_range) return false;
    if (error != std::errc() || end != digits.data() + digits.size()) return true;
    const long double stored = std::round(value * std::pow(10.0L, -scale));
    return stored >= range.low && stored <= range.high;
}

std::wstring Blank(const std::wstring& text) {
    const size_t first = text.find_first_not_of(L' ');
    if (first == std::wstring::npos) return std::wstring();
    return text.substr(first, text.find_last_not_of(L' ') - first + 1);
}

}  // namespace

std::optional<std::wstring> CheckCellText(const VCellType& type, const std::wstring& caption,
                                          const std::wstring& text) {
    if (text.empty()) return std::nullopt;
    const std::int16_t baseType = std::int16_t(type.sqltype & ~1);
    if (IsNumberType(baseType)) {
        // The server reads blanks around a number as nothing.
        const std::wstring number = Blank(text);
        if (!IsSqlNumber(number))
            return (boost::wformat(L"В столбце \"%1%\" должно быть число, а не \"%2%\".") % caption % text).str();
        const auto range = IntegerStorage(baseType);
        if (!range) return std::nullopt;
        if (!FitsStorage(number, type.sqlscale, *range))
            return (boost::wformat(L"Число \"%1%\" не помещается в столбец \"%2%\": допустимы числа от %3% до %4%.") %
                    number % caption % ScaledLimit(range->low, type.sqlscale) % ScaledLimit(range->high, type.sqlscale))
                .str();
        return std::nullopt;
    }
    if (baseType == VSQL_VARYING || baseType == VSQL_TEXT) {
        const std::int16_t charset = std::int16_t(type.sqlsubtype & 0xFF);
        const bool bytes = charset == kCharsetNone || charset == kCharsetOctets;
        const size_t length = bytes ? WStringToUTF8(text).size() : text.size();
        const size_t limit = size_t(type.sqllen) / size_t(bytes ? 1 : CharsetBytes(charset));
        if (length > limit)
            return (boost::wformat(L"Текст в столбце \"%1%\" длиннее допустимого (%2%: %3%, допустимо: %4%).") % caption %
                    (bytes ? L"байт" : L"знаков") % length % limit)
                .str();
    }
    return std::nullopt;
}
