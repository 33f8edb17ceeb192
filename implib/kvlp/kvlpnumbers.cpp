/*
 * Reads the numbers of package rows by dropping the blanks in front and leaving the rest, blanks
 * at the end included, to the shared readers.
 */
#include "implib/kvlp/kvlpnumbers.h"

#include <cwctype>

#include "implib/common/importvalues.h"

namespace {

std::wstring WithoutLeadingBlanks(const std::wstring& text) {
    // For a text of blanks alone this ends at the size, where substr gives the empty text.
    size_t first = 0;
    while (first < text.size() && std::iswspace(wint_t(text[first]))) ++first;
    return text.substr(first);
}

}  // namespace

std::optional<std::int32_t> ReadKVLPInteger(const std::wstring& text) {
    return ReadInteger<std::int32_t>(WithoutLeadingBlanks(text));
}

std::optional<double> ReadKVLPDecimal(const std::wstring& text) { return ReadDecimal(WithoutLeadingBlanks(text)); }
