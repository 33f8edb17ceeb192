/*
 * One template serves wide and narrow texts alike; the literal functions add the outer apostrophes
 * after the doubling, so those stay single: it's becomes 'it''s', and an empty text ''.
 */
#include "dblib/text/sqltext.h"

namespace {

template <class Text>
Text Doubled(const Text& text) {
    Text out;
    out.reserve(text.size());
    for (auto c : text) {
        out += c;
        if (c == '\'') out += c;
    }
    return out;
}

}  // namespace

std::wstring DoubleApostrophes(const std::wstring& text) { return Doubled(text); }
std::string DoubleApostrophes(const std::string& text) { return Doubled(text); }
std::wstring SqlTextLiteral(const std::wstring& text) { return L"'" + Doubled(text) + L"'"; }
std::string SqlTextLiteral(const std::string& text) { return "'" + Doubled(text) + "'"; }
