/*
 * Supplies the paths of a test's package folder as wide strings and the text helpers that prepare
 * XML for it. The helpers work on UTF-8 bytes and return new strings, so they can be chained
 * before the result is written.
 */
#include "xmlfixture.h"

#include "baselib/text.h"

namespace implibtest {

std::wstring PackageFolder::WPath(const std::string& name) const { return StringToWString(folder_.File(name)); }

std::wstring PackageFolder::WFolder() const { return StringToWString(folder_.Path()); }

std::string EscapeXml(const std::string& text) {
    std::string escaped;
    for (char c : text) {
        switch (c) {
            case '&': escaped += "&amp;"; break;
            case '<': escaped += "&lt;"; break;
            case '"': escaped += "&quot;"; break;
            // A parser reads a tab or a line end in an attribute as a space.
            case '\t': escaped += "&#9;"; break;
            case '\n': escaped += "&#10;"; break;
            case '\r': escaped += "&#13;"; break;
            default: escaped += c;
        }
    }
    return escaped;
}

std::string Utf8Xml(const std::string& body) { return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" + body; }

// Bytes outside A to Z pass unchanged, so Cyrillic letters in UTF-8 stay whole and in their own
// case.
std::string LowerAscii(std::string text) {
    for (char& c : text)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return text;
}

std::string Decomposed(const std::string& text) {
    static const std::pair<const char*, const char*> letters[] = {
        {"Й", "И\xCC\x86"}, {"й", "и\xCC\x86"}, {"Ё", "Е\xCC\x88"}, {"ё", "е\xCC\x88"}};
    std::string result = text;
    // After each replacement the search goes on behind the inserted bytes, so every occurrence is
    // changed once and inserted text is not searched again.
    for (const auto& [composed, decomposed] : letters)
        for (size_t at = result.find(composed); at != std::string::npos;
             at = result.find(composed, at + std::string(decomposed).size()))
            result.replace(at, std::string(composed).size(), decomposed);
    return result;
}

}  // namespace implibtest
