/*
 * Turns hexadecimal text into packed colours and hands their channels to cairo. ParseColorList
 * cuts a list into pieces for ParseColor, and the default palette goes through the same path.
 */
#include "grlib/color.h"

#include <cwchar>

std::uint32_t ParseColor(const std::wstring& text) {
    // wcstoul in base 16 skips white space and takes an optional "0x".
    wchar_t* end = nullptr;
    const unsigned long value = std::wcstoul(text.c_str(), &end, 16);
    // An unmoved end means that no digit was read.
    if (end == text.c_str()) return 0;
    return static_cast<std::uint32_t>(value);
}

VColorList ParseColorList(const std::wstring& text) {
    VColorList list;
    size_t start = 0;
    // With "1;;2" the pieces are [0,1), the empty [2,2), which is dropped, and [3,4); start then
    // becomes 5 and the loop ends.
    while (start <= text.size()) {
        size_t end = text.find(L';', start);
        if (end == std::wstring::npos) end = text.size();
        if (end > start) list.colors.push_back(ParseColor(text.substr(start, end - start)));
        start = end + 1;
    }
    return list;
}

VColorList GetDefaultPalette() {
    return ParseColorList(
        L"0x3333ffff;0x008000ff;0x993366ff;0xffcc33ff;0x999900ff;0x3399ccff;0xff00ffff;0x339933ff;0x33ffffff;"
        L"0x000000ff");
}

// The narrowing cast drops the higher channels: 0x3399CCFF >> 16 is 0x3399, which leaves green
// 0x99.
std::uint8_t GetColorRed(std::uint32_t color) { return std::uint8_t(color >> 24); }
std::uint8_t GetColorGreen(std::uint32_t color) { return std::uint8_t(color >> 16); }
std::uint8_t GetColorBlue(std::uint32_t color) { return std::uint8_t(color >> 8); }
std::uint8_t GetColorAlpha(std::uint32_t color) { return std::uint8_t(color); }

bool ColorsDiffer(std::uint32_t a, std::uint32_t b) { return a != b; }

void SetSourceColor(cairo_t* cr, std::uint32_t color) {
    cairo_set_source_rgba(cr, GetColorRed(color) / 255.0, GetColorGreen(color) / 255.0,
                          GetColorBlue(color) / 255.0, GetColorAlpha(color) / 255.0);
}
