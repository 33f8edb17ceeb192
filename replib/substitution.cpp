#include "replib/substitution.h"

#include <libxml/tree.h>

#include <cstring>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "dblib/sqltext.h"
#include "dblib/value.h"

namespace {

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

bool IsQueryElement(xmlNodePtr node) {
    return IsElementNamedNoCase(node, L"QUERY") || IsElementNamedNoCase(node, L"graph");
}

void ReplaceInAttributes(xmlNodePtr element, const Replacement& r) {
    const bool query = IsQueryElement(element);
    for (xmlAttrPtr attr = element->properties; attr; attr = attr->next) {
        xmlChar* value = xmlNodeListGetString(element->doc, attr->children, 1);
        const bool sql = query && !attr->ns && xmlStrEqual(attr->name, BAD_CAST "sql");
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

void ReplacePlaceholder(VXmlNodePtr node, const std::wstring& placeholder, const std::wstring& text,
                        VSqlQuoting quoting) {
    if (!node) throw V_NULL_POINTER();
    const Replacement r{UpperCase(placeholder), text,
                        quoting == VSqlQuoting::RowValue ? DoubleApostrophes(text) : text};
    ReplaceInSubtree(node, r);
}

void SubstituteText(VXmlNodePtr node, const std::wstring& name, const std::wstring& text) {
    ReplacePlaceholder(node, L"%" + name + L"%", text, VSqlQuoting::AsWritten);
}

void SubstituteValue(VXmlNodePtr node, const std::wstring& name, const VIBValue& value,
                     const std::locale& valueLocale, const std::locale* userLocale) {
    ReplacePlaceholder(node, L"%" + name + L"%", value.AsString(valueLocale), VSqlQuoting::RowValue);
    if (userLocale) ReplacePlaceholder(node, L"%#" + name + L"%", value.AsString(*userLocale), VSqlQuoting::RowValue);
}
