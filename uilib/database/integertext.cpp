/*
 * Accepts only an optional sign and decimal digits up to the end, within 64 bits: "+5" gives 5,
 * while "-", " 5" and "1.5" give nothing.
 */
#include "uilib/database/integertext.h"

#include <stdexcept>

std::optional<std::int64_t> IntegerOfText(const std::wstring& text) {
    size_t i = !text.empty() && (text[0] == L'-' || text[0] == L'+') ? 1 : 0;
    if (i >= text.size()) return std::nullopt;
    for (size_t k = i; k < text.size(); ++k)
        if (text[k] < L'0' || text[k] > L'9') return std::nullopt;
    try {
        return std::stoll(text);
    } catch (const std::out_of_range&) {
        return std::nullopt;
    }
}
