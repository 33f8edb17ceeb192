#pragma once
// The text a user typed for a marker of an integer column.
#include <cstdint>
#include <optional>
#include <string>

// The whole text as an integer for a marker of an integer column: an
// optional sign and digits that fit 64 bits; anything else is no number.
std::optional<std::int64_t> IntegerOfText(const std::wstring& text);
