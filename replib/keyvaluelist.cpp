/*
 * Cuts template lists at ";" and trims the pieces with the classic locale, so the result does not
 * depend on the user's settings. There is no quoting or escaping: a key or value cannot contain
 * ";" or "=".
 */
#include "replib/keyvaluelist.h"

#include <boost/algorithm/string/classification.hpp>
#include <boost/algorithm/string/split.hpp>
#include <boost/algorithm/string/trim.hpp>
#include <boost/format.hpp>
#include <locale>

#include "baselib/exceptions.h"
#include "baselib/text.h"

bool VNoCaseLess::operator()(const std::wstring& a, const std::wstring& b) const {
    return UpperCase(a) < UpperCase(b);
}

std::wstring TrimBlanks(const std::wstring& text) {
    return boost::algorithm::trim_copy(text, std::locale::classic());
}

VKeyValueList ParseKeyValueList(const std::wstring& text) {
    VKeyValueList list;
    std::vector<std::wstring> items;
    boost::algorithm::split(items, text, boost::algorithm::is_any_of(L";"));
    for (const std::wstring& item : items) {
        // Only a truly empty item is skipped. The blank item after the separator in "a=1; " has
        // one piece and throws.
        if (item.empty()) continue;
        std::vector<std::wstring> pieces;
        boost::algorithm::split(pieces, item, boost::algorithm::is_any_of(L"="));
        if (pieces.size() != 2)
            throw V_RUNTIME_ERROR((boost::wformat(L"Ошибка разбора строки: %1%") % text).str());
        // emplace keeps the entry already there, and keys compare without case: "A=1;a=2" holds
        // only A with 1.
        list.emplace(TrimBlanks(pieces[0]), TrimBlanks(pieces[1]));
    }
    return list;
}

std::vector<std::wstring> SplitChoiceList(const std::wstring& text) {
    std::vector<std::wstring> choices;
    boost::algorithm::split(choices, text, boost::algorithm::is_any_of(L";"));
    for (std::wstring& choice : choices) choice = TrimBlanks(choice);
    return choices;
}
