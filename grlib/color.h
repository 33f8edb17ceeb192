#pragma once
// Colours as 32-bit values 0xRRGGBBAA (alpha lowest, 0xFF opaque), their
// text form "0x3333ffff" and the default palette.
#include <cairo.h>

#include <cstdint>
#include <string>
#include <vector>

// Texts and frames.
constexpr std::uint32_t kColorBlack = 0x000000FF;

// A colour list of the chart settings.
struct VColorList {
    std::vector<std::uint32_t> colors;
    // Carried with the list for the settings dialog; parsing sets 0 and 255.
    int shift = 0;
    int alpha = 255;
};

// One hexadecimal number, "0x" optional, leading white space skipped, read up
// to the first character that does not belong to it; 0 when there is none.
std::uint32_t ParseColor(const std::wstring& text);
// The texts between ";" (empty ones dropped), each read by ParseColor.
VColorList ParseColorList(const std::wstring& text);
// Ten opaque colours.
VColorList GetDefaultPalette();

void SetSourceColor(cairo_t* cr, std::uint32_t color);
std::uint8_t GetColorRed(std::uint32_t color);
std::uint8_t GetColorGreen(std::uint32_t color);
std::uint8_t GetColorBlue(std::uint32_t color);
std::uint8_t GetColorAlpha(std::uint32_t color);
bool ColorsDiffer(std::uint32_t a, std::uint32_t b);
