#pragma once
// The colour lists of the chart settings dialog, without windows: ten
// picker colours and one transparency as the list text of a graph, the
// default line colours, the shift of the pickers and the reading of a list
// text entry by entry.
#include <array>
#include <cstdint>
#include <optional>
#include <string>

// The red, green and blue of the ten pickers (0xRRGGBB); their own alpha is
// never used.
using VPickerColors = std::array<std::uint32_t, 10>;

constexpr std::uint32_t kPickerWhite = 0xFFFFFF;

// "0x%02x%02x%02x%02x;" nine times and once without ";": each picker's red,
// green and blue followed by the one alpha (0 to 255).
std::wstring FormatColorListText(const VPickerColors& colors, int alpha);
// The line colours of "Цвет по умолчанию".
const VPickerColors& DefaultLineColors();
// Each picker takes the colour of the one before it; the first takes the
// tenth's.
VPickerColors ShiftPickerColors(const VPickerColors& colors);
// The first entry of the list text as 0xRRGGBBAA (an unreadable entry reads
// as 0), removed from the text with its ";"; nothing for an empty text, which
// stays as it is.
std::optional<std::uint32_t> TakeColorEntry(std::wstring& text);
