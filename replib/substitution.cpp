#include "replib/substitution.h"

#include <libxml/tree.h>

#include <cstdint>
#include <algorithm>
#include <cstring>
#include <cwctype>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "dblib/sqlnumber.h"
#include "dblib/sqltext.h"
#include "dblib/value.h"

namespace {

// A mark: opening sign, kind, the value's characters as eight hex digits each,
// closing sign. Private-use signs and hex digits hold no apostrophe, quote,
// "?" or percent sign, so neither the text's cutting nor a later placeholder
// reaches the value.
constexpr wchar_t kMarkOpen = L'\xE000';
constexpr wchar_t kMarkClose = L'\xE001';
constexpr wchar_t kCallerMark = L'C';
constexpr wchar_t kRowMark = L'R';

std::wstring MarkValue(const std::wstring& value, wchar_t kind) {
    static const wchar_t digits[] = L"0123456789abcdef";
    std::wstring mark{kMarkOpen, kind};
    for (const wchar_t c : value) {
        const auto code = static_cast<std::uint32_t>(c);
        for (int shift = 28; shift >= 0; shift -= 4) mark += digits[(code >> shift) & 0xF];
    }
    mark += kMarkClose;
    return mark;
}

struct MarkedValue {
    wchar_t kind = kCallerMark;
    std::wstring value;
    size_t end = 0;  // past the closing sign
};

// The mark that opens at `at`.
MarkedValue ReadMark(const std::wstring& text, size_t at) {
    const size_t close = text.find(kMarkClose, at);
    if (close == std::wstring::npos || close < at + 2 || (close - at - 2) % 8 != 0)
        throw V_OUT_OF_BOUNDS();
    MarkedValue mark{text[at + 1], {}, close + 1};
    for (size_t i = at + 2; i < close; i += 8)
        mark.value += static_cast<wchar_t>(std::stoul(text.substr(i, 8), nullptr, 16));
    return mark;
}

// The text with every mark replaced by what `write` makes of it.
template <class Write>
std::wstring ReplaceMarks(const std::wstring& text, Write write) {
    std::wstring result;
    size_t from = 0;
    for (size_t at = text.find(kMarkOpen); at != std::wstring::npos; at = text.find(kMarkOpen, from)) {
        result.append(text, from, at - from);
        const MarkedValue mark = ReadMark(text, at);
        result += write(mark);
        from = mark.end;
    }
    result.append(text, from, std::wstring::npos);
    return result;
}

std::wstring TrimSqlBlanks(const std::wstring& text) {
    size_t first = 0, last = text.size();
    while (first < last && std::iswspace(text[first])) ++first;
    while (last > first && std::iswspace(text[last - 1])) --last;
    return text.substr(first, last - first);
}

// A bare value: a number, null, or one whole literal; nothing else is read.
VSqlValue BareSqlValue(const std::wstring& text) {
    const std::wstring value = TrimSqlBlanks(text);
    if (IsSqlNumber(value)) return SqlNumberValue(value);
    if (EqualsIgnoringCase(value, L"null")) return std::monostate();
    const std::vector<VSqlPiece> pieces = SplitSqlText(value);
    if (pieces.size() == 1 && pieces[0].kind == VSqlPiece::Literal && pieces[0].raw.size() >= 2 &&
        pieces[0].raw.back() == L'\'')
        return pieces[0].value;
    throw V_RUNTIME_ERROR(L"Неправильно составлен шаблон. Значение \"" + value +
                          L"\" стоит в запросе вне кавычек и не является числом.");
}

struct Replacement {
    std::wstring pattern;  // upper case
    std::wstring text;
    std::wstring sqlText;  // for the sql attribute of a nested query
};

// The content with every occurrence replaced; false when there is none.
bool Replace(const xmlChar* content, const Replacement& r, const std::wstring& text, std::string& result) {
    if (!content || !std::strchr(reinterpret_cast<const char*>(content), '%')) return false;
    const std::wstring wide = FromXmlText(content);
    const std::wstring upper = UpperCase(wide);
    size_t at = upper.find(r.pattern);
    if (at == std::wstring::npos) return false;
    std::wstring replaced;
    size_t from = 0;
    for (; at != std::wstring::npos; at = upper.find(r.pattern, from)) {
        replaced.append(wide, from, at - from);
        replaced += text;
        from = at + r.pattern.size();
    }
    replaced.append(wide, from, std::wstring::npos);
    result = WStringToUTF8(replaced);
    return true;
}

// The attribute that SQL may take a value from: the query text of a QUERY
// or graph element, or the value of a PARAMETER, which may go into one.
const char* SqlAttributeName(xmlNodePtr node) {
    if (IsElementNamedNoCase(node, L"QUERY") || IsElementNamedNoCase(node, L"graph")) return "sql";
    if (IsElementNamedNoCase(node, L"PARAMETER")) return "value";
    return nullptr;
}

void ReplaceInAttributes(xmlNodePtr element, const Replacement& r) {
    const char* sqlAttribute = SqlAttributeName(element);
    for (xmlAttrPtr attr = element->properties; attr; attr = attr->next) {
        xmlChar* value = xmlNodeListGetString(element->doc, attr->children, 1);
        const bool sql = sqlAttribute && !attr->ns && xmlStrEqual(attr->name, BAD_CAST sqlAttribute);
        std::string replaced;
        const bool found = Replace(value, r, sql ? r.sqlText : r.text, replaced);
        xmlFree(value);
        if (found) xmlSetNsProp(element, attr->ns, attr->name, BAD_CAST replaced.c_str());
    }
}

void ReplaceInSubtree(xmlNodePtr node, const Replacement& r) {
    switch (node->type) {
        case XML_ELEMENT_NODE: ReplaceInAttributes(node, r); break;
        case XML_TEXT_NODE:
        case XML_PI_NODE: {
            std::string replaced;
            if (Replace(node->content, r, r.text, replaced)) xmlNodeSetContent(node, BAD_CAST replaced.c_str());
            return;
        }
        case XML_DOCUMENT_NODE: break;
        default: return;  // CDATA, comments, the DTD and the rest
    }
    for (xmlNodePtr child = node->children; child; child = child->next) ReplaceInSubtree(child, r);
}

}  // namespace

VBoundSql BindMarkedValues(const std::wstring& sql) {
    if (sql.find(kMarkOpen) == std::wstring::npos) return VBoundSql(sql);
    VBoundSql bound;
    for (const VSqlPiece& piece : SplitSqlText(sql)) {
        if (piece.kind == VSqlPiece::Literal && piece.raw.find(kMarkOpen) != std::wstring::npos) {
            // Typed as the literal would be, so that a function takes it too.
            const std::wstring value = UnmarkedText(piece.value);
            bound.text += L"cast(? as varchar(" + std::to_wstring(std::max<size_t>(value.size(), 1)) + L"))";
            bound.values.push_back(value);
        } else if (piece.kind == VSqlPiece::Plain) {
            bound.text += ReplaceMarks(piece.raw, [&](const MarkedValue& mark) {
                bound.values.push_back(BareSqlValue(mark.value));
                return std::wstring(L"?");
            });
        } else {
            bound.text += piece.raw;
        }
    }
    return bound;
}

std::wstring MarkCallerValue(const std::wstring& value) { return MarkValue(value, kCallerMark); }

std::wstring UnmarkedText(const std::wstring& text) {
    if (text.find(kMarkOpen) == std::wstring::npos) return text;
    return ReplaceMarks(text, [](const MarkedValue& mark) { return mark.value; });
}

void ReplacePlaceholder(VXmlNodePtr node, const std::wstring& placeholder, const std::wstring& text,
                        VSqlQuoting quoting) {
    if (!node) throw V_NULL_POINTER();
    Replacement r{UpperCase(placeholder), UnmarkedText(text), text};
    if (quoting == VSqlQuoting::CallerValue) r.sqlText = MarkValue(r.text, kCallerMark);
    if (quoting == VSqlQuoting::RowValue) r.sqlText = MarkValue(r.text, kRowMark);
    ReplaceInSubtree(node, r);
}

void SubstituteText(VXmlNodePtr node, const std::wstring& name, const std::wstring& text) {
    ReplacePlaceholder(node, L"%" + name + L"%", text, VSqlQuoting::AsWritten);
}

void SubstituteCallerValue(VXmlNodePtr node, const std::wstring& name, const std::wstring& text) {
    ReplacePlaceholder(node, L"%" + name + L"%", text, VSqlQuoting::CallerValue);
}

void SubstituteValue(VXmlNodePtr node, const std::wstring& name, const VIBValue& value,
                     const std::locale& valueLocale, const std::locale* userLocale) {
    ReplacePlaceholder(node, L"%" + name + L"%", value.AsString(valueLocale), VSqlQuoting::RowValue);
    if (userLocale) ReplacePlaceholder(node, L"%#" + name + L"%", value.AsString(*userLocale), VSqlQuoting::RowValue);
}
