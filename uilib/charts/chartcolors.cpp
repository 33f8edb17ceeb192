/*
 * Converts between picker colours and the list text of a graph, and holds the default and shifted
 * picker sets. The text carries alpha as its last byte, while the pickers have none.
 */
#include "uilib/charts/chartcolors.h"

#include <boost/format.hpp>

#include "grlib/color.h"

std::wstring FormatColorListText(const VPickerColors& colors, int alpha) {
    std::wstring text;
    for (size_t i = 0; i < colors.size(); ++i) {
        const std::uint32_t rgb = colors[i];
        // With alpha 128, 0x3333FF becomes "0x3333ff80".
        const wchar_t* format = i + 1 < colors.size() ? L"0x%02x%02x%02x%02x;" : L"0x%02x%02x%02x%02x";
        text += (boost::wformat(format) % ((rgb >> 16) & 0xFF) % ((rgb >> 8) & 0xFF) % (rgb & 0xFF) %
                 (alpha & 0xFF)).str();
    }
    return text;
}

const VPickerColors& DefaultLineColors() {
    static const VPickerColors colors = {0x3333FF, 0x33FF33, 0xFF00FF, 0x999900, 0x3399CC,
                                         0x993366, 0xFFCC33, 0x339933, 0x33FFFF, 0x000000};
    return colors;
}

VPickerColors ShiftPickerColors(const VPickerColors& colors) {
    VPickerColors shifted;
    shifted[0] = colors.back();
    // Reads from the untouched input, so no colour is overwritten before it moves.
    for (size_t i = 1; i < colors.size(); ++i) shifted[i] = colors[i - 1];
    return shifted;
}

std::optional<std::uint32_t> TakeColorEntry(std::wstring& text) {
    if (text.empty()) return std::nullopt;
    const size_t end = text.find(L';');
    const std::uint32_t color = ParseColor(text.substr(0, end));
    // Every call shortens the text, so repeated calls end with nothing; a trailing ";" adds no
    // extra entry.
    text.erase(0, end == std::wstring::npos ? text.size() : end + 1);
    return color;
}
