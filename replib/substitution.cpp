/*
 * Fills placeholders in an XML subtree and turns the values marked in a query text into "?"
 * markers with a list of bound values. The Substitute functions build the pattern and choose a
 * quoting; ReplacePlaceholder then prepares one replacement text for each kind of place, and
 * ReplaceInSubtree walks the tree with them. So one value lands as plain text in text nodes, as a
 * data mark in ordinary attributes, and in the form the quoting asks for in the SQL attribute.
 * BindMarkedValues needs those marks intact, so a query text must not go through UnmarkedText
 * before it.
 */
#include "replib/substitution.h"

#include <libxml/tree.h>

#include <algorithm>
#include <cstring>
#include <cwctype>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "dblib/dblib.h"

namespace {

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
    // Exactly one piece is accepted, so a literal followed by an operator is refused. The last
    // character must be an apostrophe, which refuses a literal left open; the length test refuses
    // a lone apostrophe, which would pass as its own end.
    if (pieces.size() == 1 && pieces[0].kind == VSqlPiece::Literal && pieces[0].raw.size() >= 2 &&
        pieces[0].raw.back() == L'\'')
        return pieces[0].value;
    throw V_RUNTIME_ERROR(L"Неправильно составлен шаблон. Значение \"" + value +
                          L"\" стоит в запросе вне кавычек и не является числом.");
}

struct Replacement {
    std::wstring pattern;        // upper case
    std::wstring text;           // for text and instructions
    std::wstring attributeText;  // for the other attributes
    std::wstring sqlText;        // for the sql attribute of a nested query
};

// The content with every occurrence replaced; false when there is none.
bool Replace(const xmlChar* content, const Replacement& r, const std::wstring& text, std::string& result) {
    // Leaves before any conversion when there is no percent sign. The null test matters because
    // libxml2 may give null for an empty attribute.
    if (!content || !std::strchr(reinterpret_cast<const char*>(content), '%')) return false;
    const std::wstring wide = FromXmlText(content);
    // Matches are found in the upper-case copy but cut out of the original, so the two must agree
    // position for position.
    const std::wstring upper = UpperCase(wide);
    size_t at = upper.find(r.pattern);
    if (at == std::wstring::npos) return false;
    std::wstring replaced;
    size_t from = 0;
    // The search goes on behind the match in the original, so the inserted text is never scanned.
    // With pattern %A%, text 1 and content x%a%y: at is 1, x and 1 are appended, from becomes 4,
    // and the tail gives x1y.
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
    // The element name matches in any letter case, but ReplaceInAttributes compares the attribute
    // name exactly and only without a namespace; a prefixed sql attribute gets the ordinary
    // attribute text.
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
        const bool found = Replace(value, r, sql ? r.sqlText : r.attributeText, replaced);
        xmlFree(value);
        // Setting an existing attribute changes its value and keeps its node, so the loop can
        // still go on to attr->next. The string is taken literally, with no entities parsed.
        if (found) xmlSetNsProp(element, attr->ns, attr->name, BAD_CAST replaced.c_str());
    }
}

void ReplaceInSubtree(xmlNodePtr node, const Replacement& r) {
    switch (node->type) {
        case XML_ELEMENT_NODE: ReplaceInAttributes(node, r); break;
        case XML_TEXT_NODE:
        case XML_PI_NODE: {
            std::string replaced;
            // For text and instruction nodes xmlNodeSetContent takes the string as it is, so an
            // ampersand in a value needs no escaping here.
            if (Replace(node->content, r, r.text, replaced)) xmlNodeSetContent(node, BAD_CAST replaced.c_str());
            return;
        }
        // Passing through the document node lets instructions in the prologue be filled too.
        case XML_DOCUMENT_NODE: break;
        default: return;  // CDATA, comments, the DTD and the rest
    }
    for (xmlNodePtr child = node->children; child; child = child->next) ReplaceInSubtree(child, r);
}

}  // namespace

VBoundSql BindMarkedValues(const std::wstring& sql) {
    if (!HasMarks(sql)) return VBoundSql(sql);
    VBoundSql bound;
    for (const VSqlPiece& piece : SplitSqlText(sql)) {
        if (piece.kind == VSqlPiece::Literal && HasMarks(piece.raw)) {
            // Typed as the literal would be, so that a function takes it too.
            const std::wstring value = UnmarkedText(piece.value);
            // A mark may stand beside other text in the literal: 'a' joined with a marked bc
            // inside one pair of apostrophes becomes cast(? as varchar(3)) with the value abc. An
            // empty value still gets length 1, since a varchar of length 0 is not valid SQL.
            bound.text += L"cast(? as varchar(" + std::to_wstring(std::max<size_t>(value.size(), 1)) + L"))";
            bound.values.push_back(value);
        } else if (piece.kind == VSqlPiece::Plain) {
            // Each value is pushed as its marker is written, left to right across both branches,
            // so values and added markers stay in the same order.
            bound.text += RewriteMarks(piece.raw, [&](const VMarkedValue& mark) {
                bound.values.push_back(BareSqlValue(mark.value));
                return std::wstring(L"?");
            });
        } else {
            bound.text += piece.raw;
        }
    }
    return bound;
}

std::wstring MarkCallerValue(const std::wstring& value) { return MarkValue(value, VMarkKind::Caller); }

void ReplacePlaceholder(VXmlNodePtr node, const std::wstring& placeholder, const std::wstring& text,
                        VSqlQuoting quoting) {
    if (!node) throw V_NULL_POINTER();
    // Marks are undone first because UnmarkedText removes one layer only; a mark wrapped in
    // another would come out of it still encoded.
    const std::wstring plain = UnmarkedText(text);
    // As built here the record already serves ProgramText, with the given text for SQL. The lines
    // below change only the field in which another quoting differs.
    Replacement r{UpperCase(placeholder), plain, MarkValue(plain, VMarkKind::Data), text};
    if (quoting == VSqlQuoting::CallerValue) r.sqlText = MarkValue(plain, VMarkKind::Caller);
    if (quoting == VSqlQuoting::RowValue) r.sqlText = MarkValue(plain, VMarkKind::Row);
    // Template text stays as written, but its marks become data marks whatever their kind, because
    // GetAttribute decodes only that kind.
    if (quoting == VSqlQuoting::AsWritten)
        r.attributeText =
            RewriteMarks(text, [](const VMarkedValue& mark) { return MarkValue(mark.value, VMarkKind::Data); });
    ReplaceInSubtree(node, r);
}

void SubstituteText(VXmlNodePtr node, const std::wstring& name, const std::wstring& text) {
    ReplacePlaceholder(node, L"%" + name + L"%", text, VSqlQuoting::AsWritten);
}

void SubstituteData(VXmlNodePtr node, const std::wstring& name, const std::wstring& text) {
    ReplacePlaceholder(node, L"%" + name + L"%", text, VSqlQuoting::ProgramText);
}

void SubstituteCallerValue(VXmlNodePtr node, const std::wstring& name, const std::wstring& text) {
    ReplacePlaceholder(node, L"%" + name + L"%", text, VSqlQuoting::CallerValue);
}

void SubstituteValue(VXmlNodePtr node, const std::wstring& name, const VIBValue& value,
                     const std::locale& valueLocale, const std::locale* userLocale) {
    ReplacePlaceholder(node, L"%" + name + L"%", value.AsString(valueLocale), VSqlQuoting::RowValue);
    // %A% does not occur inside %#A%, so the first pass leaves the user's form for this one.
    if (userLocale) ReplacePlaceholder(node, L"%#" + name + L"%", value.AsString(*userLocale), VSqlQuoting::RowValue);
}
