/*
 * Converts template values to text and back without consulting the locale. The parsers accept a
 * text only as a whole and throw VBadSettingsValue for the rest; the formatters write forms that
 * the parsers read again. Reals and integers take their sign off first, and the clip flags travel
 * as a boolean.
 */
#include "grlib/graphsettingsvalues.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <limits>

#include "baselib/text.h"
#include "grlib/graphsettings.h"

const char* VBadSettingsValue::what() const noexcept {
    return "bad lexical cast: source type value could not be interpreted as target";
}

namespace {

// Only the text is folded to lower case, so `word` must be given in lower case. The text has to
// end with the word: "INF" matches "inf", "infinity" does not.
bool EqualsAsciiNoCase(const std::wstring& text, size_t from, const char* word) {
    size_t i = from;
    for (; *word; ++word, ++i) {
        if (i >= text.size()) return false;
        wchar_t c = text[i];
        if (c >= L'A' && c <= L'Z') c = wchar_t(c - L'A' + L'a');
        if (c != wchar_t(*word)) return false;
    }
    return i == text.size();
}

// The length of the decimal number that starts at `from` (digits, an optional
// fraction, an optional exponent), or 0 when there is none.
size_t DecimalNumberLength(const std::wstring& text, size_t from) {
    size_t i = from;
    size_t digits = 0;
    while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    if (i < text.size() && text[i] == L'.') {
        ++i;
        while (i < text.size() && IsDigit(text[i])) ++i, ++digits;
    }
    // Digits on both sides of the point count together, so "5." and ".5" are numbers while "."
    // alone is not.
    if (digits == 0) return 0;
    if (i < text.size() && (text[i] == L'e' || text[i] == L'E')) {
        size_t e = i + 1;
        if (e < text.size() && (text[e] == L'+' || text[e] == L'-')) ++e;
        size_t exponentDigits = 0;
        while (e < text.size() && IsDigit(text[e])) ++e, ++exponentDigits;
        // An "e" without digits spoils the whole number: "1e" gives 0, not the length of "1".
        if (exponentDigits == 0) return 0;
        i = e;
    }
    return i - from;
}

}  // namespace

std::wstring FormatSettingsReal(double value) {
    if (std::isnan(value)) return std::signbit(value) ? L"-nan" : L"nan";
    if (std::isinf(value)) return value < 0 ? L"-inf" : L"inf";
    char buffer[64];
    // With 17 significant digits a double reads back to the same value. The longest result, such
    // as "-1.2345678901234567e-308", has 24 characters and fits the buffer.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 17);
    return std::wstring(buffer, result.ptr);
}

std::wstring FormatSettingsInt(int value) { return std::to_wstring(value); }

std::wstring FormatSettingsBool(bool value) { return value ? L"1" : L"0"; }

std::wstring FormatSettingsClip(int clip) { return clip == kClipAll ? L"1" : L"0"; }

double ParseSettingsReal(const std::wstring& text) {
    size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == L'+' || text[at] == L'-')) negative = text[at++] == L'-';
    double value = 0;
    if (EqualsAsciiNoCase(text, at, "inf") || EqualsAsciiNoCase(text, at, "infinity")) {
        value = std::numeric_limits<double>::infinity();
    } else if (EqualsAsciiNoCase(text, at, "nan")) {
        value = std::numeric_limits<double>::quiet_NaN();
    } else {
        const size_t length = DecimalNumberLength(text, at);
        // Nothing may follow the number: "1.5mm" has a number of length 3 in a text of 5 and
        // throws.
        if (length == 0 || at + length != text.size()) throw VBadSettingsValue();
        // Only ASCII digits, a point, "e" and signs are left: narrow them as they are.
        const std::string narrow(text.begin() + std::ptrdiff_t(at), text.end());
        // from_chars accepts no leading "+", one reason the sign was taken off before. A value out
        // of range, such as "1e999", comes back as an error and throws.
        const auto result = std::from_chars(narrow.data(), narrow.data() + narrow.size(), value);
        if (result.ec != std::errc() || result.ptr != narrow.data() + narrow.size()) throw VBadSettingsValue();
    }
    return negative ? -value : value;
}

int ParseSettingsInt(const std::wstring& text) {
    size_t at = 0;
    bool negative = false;
    if (at < text.size() && (text[at] == L'+' || text[at] == L'-')) negative = text[at++] == L'-';
    if (at == text.size()) throw VBadSettingsValue();
    std::int64_t magnitude = 0;
    for (; at < text.size(); ++at) {
        if (!IsDigit(text[at])) throw VBadSettingsValue();
        magnitude = magnitude * 10 + (text[at] - L'0');
        // Checked after each digit, so the 64-bit sum cannot overflow however long the text is.
        // The bound is 2147483648, one above the largest int, to let "-2147483648" through; the
        // same digits without the minus are refused below.
        if (magnitude > std::int64_t(std::numeric_limits<int>::max()) + 1) throw VBadSettingsValue();
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    if (value > std::numeric_limits<int>::max()) throw VBadSettingsValue();
    return int(value);
}

bool ParseSettingsBool(const std::wstring& text) {
    if (text.empty()) throw VBadSettingsValue();
    const wchar_t last = text.back();
    if (last != L'0' && last != L'1') throw VBadSettingsValue();
    size_t at = 0;
    // A minus is skipped only before a final 0. In "-1" it stays and fails the test for zeros,
    // while "+01" passes and gives true.
    if (text.size() > 1 && (text[0] == L'+' || (text[0] == L'-' && last == L'0'))) at = 1;
    for (; at + 1 < text.size(); ++at)
        if (text[at] != L'0') throw VBadSettingsValue();
    return last == L'1';
}

int ParseSettingsClip(const std::wstring& text) { return ParseSettingsBool(text) ? kClipAll : kClipLeftRight; }
