/*
 * Encodes values as marks inside longer texts and decodes them again. MarkValue writes a mark and
 * ReadMark is its inverse; RewriteMarks walks a text from mark to mark, and the unmarking
 * functions are that walk with different writers.
 */
#include "replib/valuemarks.h"

#include <cstdint>

#include "baselib/exceptions.h"

namespace {

constexpr wchar_t kMarkOpen = L'\xE000';
constexpr wchar_t kMarkClose = L'\xE001';

// The mark that opens at `at`.
VMarkedValue ReadMark(const std::wstring& text, size_t at) {
    const size_t close = text.find(kMarkClose, at);
    // The marked letter A is the opening sign, the kind, 00000041 and the closing sign: close is
    // 10, 10 - 0 - 2 = 8 passes, and end is 11. An empty value has close at at + 2 and passes too.
    if (close == std::wstring::npos || close < at + 2 || (close - at - 2) % 8 != 0) throw V_OUT_OF_BOUNDS();
    VMarkedValue mark{static_cast<VMarkKind>(text[at + 1]), {}, close + 1};
    for (size_t i = at + 2; i < close; i += 8)
        mark.value += static_cast<wchar_t>(std::stoul(text.substr(i, 8), nullptr, 16));
    return mark;
}

}  // namespace

std::wstring MarkValue(const std::wstring& value, VMarkKind kind) {
    static const wchar_t digits[] = L"0123456789abcdef";
    std::wstring mark{kMarkOpen, static_cast<wchar_t>(kind)};
    for (const wchar_t c : value) {
        const auto code = static_cast<std::uint32_t>(c);
        // Highest digit first and always eight digits, the width by which ReadMark cuts.
        for (int shift = 28; shift >= 0; shift -= 4) mark += digits[(code >> shift) & 0xF];
    }
    mark += kMarkClose;
    return mark;
}

bool HasMarks(const std::wstring& text) { return text.find(kMarkOpen) != std::wstring::npos; }

std::wstring RewriteMarks(const std::wstring& text, const std::function<std::wstring(const VMarkedValue&)>& write) {
    std::wstring result;
    size_t from = 0;
    for (size_t at = text.find(kMarkOpen); at != std::wstring::npos; at = text.find(kMarkOpen, from)) {
        result.append(text, from, at - from);
        const VMarkedValue mark = ReadMark(text, at);
        result += write(mark);
        // Continues in the source text, so what the writer returned is not searched for marks.
        from = mark.end;
    }
    result.append(text, from, std::wstring::npos);
    return result;
}

std::wstring UnmarkedText(const std::wstring& text) {
    if (!HasMarks(text)) return text;
    return RewriteMarks(text, [](const VMarkedValue& mark) { return mark.value; });
}

std::wstring UnmarkedData(const std::wstring& text) {
    if (!HasMarks(text)) return text;
    return RewriteMarks(text, [](const VMarkedValue& mark) {
        // Query marks are written back unchanged for BindMarkedValues to find.
        return mark.kind == VMarkKind::Data ? mark.value : MarkValue(mark.value, mark.kind);
    });
}
