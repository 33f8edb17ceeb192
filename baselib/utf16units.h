#pragma once
// The UTF-16 code units of a wide text one at a time, for a reader that needs
// no string of them (WStringToUTF16 makes the string).
#include <cstdint>
#include <string_view>

// Hands each code unit to f: a character beyond U+FFFF as its surrogate
// pair, one beyond U+10FFFF as U+FFFD.
template <class F>
void ForEachUTF16Unit(std::wstring_view text, F&& f) {
    for (wchar_t ch : text) {
        auto c = static_cast<std::uint32_t>(ch);
        if (c > 0x10FFFF) c = 0xFFFD;
        if (c >= 0x10000) {
            c -= 0x10000;
            f(static_cast<char16_t>(0xD800 + (c >> 10)));
            f(static_cast<char16_t>(0xDC00 + (c & 0x3FF)));
        } else {
            f(static_cast<char16_t>(c));
        }
    }
}
