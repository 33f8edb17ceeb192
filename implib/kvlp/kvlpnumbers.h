#pragma once
// Numbers of a KVL-P package row as the package import reads them: blanks
// may come first; the rest is the whole number.
#include <cstdint>
#include <optional>
#include <string>

// An optionally signed base-10 integer that fits 32 bits; none for the empty
// text, a text of blanks and anything after the digits.
std::optional<std::int32_t> ReadKVLPInteger(const std::wstring& text);
// A finite number in the C notation (a point before the decimals); the
// caller replaces a decimal comma first where the package allows one.
std::optional<double> ReadKVLPDecimal(const std::wstring& text);
