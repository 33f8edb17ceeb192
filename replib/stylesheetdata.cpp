/*
 * Prepares a built report for use as an XSLT stylesheet when data values stand marked in its
 * attributes. PrepareStylesheetValues walks the tree and removes the marks in place, treating a
 * value by where it stands: braces are doubled in attribute value templates, and values in the
 * other attributes of XSLT instructions are collected for the caller. UnmarkAttributes is the
 * plain counterpart that only removes marks. Both change the document they are given, and the
 * values can no longer be told apart afterwards.
 */
#include "replib/stylesheetdata.h"

#include <libxml/tree.h>

#include <algorithm>
#include <cstring>

#include "baselib/text.h"
#include "replib/valuemarks.h"

namespace {

// The namespace address decides, not the prefix, so a template may bind any prefix to XSLT.
bool IsXsltNamespace(const xmlNs* ns) {
    return ns && xmlStrEqual(ns->href, BAD_CAST "http://www.w3.org/1999/XSL/Transform");
}

bool IsXsltElement(xmlNodePtr node) { return node->type == XML_ELEMENT_NODE && IsXsltNamespace(node->ns); }

// The attributes of XSLT instructions that are attribute value templates.
bool IsTemplateAttribute(xmlNodePtr instruction, xmlAttrPtr attr) {
    // The unused places of the shorter rows are null, which is why the loop below tests each name
    // first. On `sort`, for instance, `order` is a template but `select` is an expression and is
    // not listed.
    static const struct {
        const char* element;
        const char* attributes[5];
    } kTemplates[] = {
        {"element", {"name", "namespace"}},
        {"attribute", {"name", "namespace"}},
        {"processing-instruction", {"name"}},
        {"number", {"format", "lang", "letter-value", "grouping-separator", "grouping-size"}},
        {"sort", {"lang", "data-type", "order", "case-order"}},
    };
    // The listed attributes belong to no namespace, so a prefixed one of the same name is not a
    // template.
    if (attr->ns) return false;
    for (const auto& entry : kTemplates) {
        if (!xmlStrEqual(instruction->name, BAD_CAST entry.element)) continue;
        for (const char* name : entry.attributes)
            if (name && xmlStrEqual(attr->name, BAD_CAST name)) return true;
    }
    return false;
}

std::wstring AttributeText(xmlNodePtr element, xmlAttrPtr attr) {
    // The text is the library's allocation and must be freed here once it is converted.
    xmlChar* value = xmlNodeListGetString(element->doc, attr->children, 1);
    std::wstring text = FromXmlText(value);
    xmlFree(value);
    return text;
}

void SetAttributeText(xmlNodePtr element, xmlAttrPtr attr, const std::wstring& text) {
    // Replaces the value of the existing attribute and keeps its node, so callers can go on to
    // `attr->next`. The text is passed unescaped; escaping happens when the document is written.
    xmlSetNsProp(element, attr->ns, attr->name, BAD_CAST WStringToUTF8(text).c_str());
}

// In an attribute value template a single brace opens an expression and a doubled one stands for
// itself: the value "a{b}" becomes "a{{b}}" and comes out of the transformation as "a{b}".
std::wstring DoubledBraces(const std::wstring& text) {
    std::wstring doubled;
    for (const wchar_t c : text) {
        doubled += c;
        if (c == L'{' || c == L'}') doubled += c;
    }
    return doubled;
}

// One walk over a stylesheet. Visit rewrites the attributes and gathers into `inExpressions` the
// data values that stood in expressions.
class StylesheetValues {
public:
    // `inTemplate`: the element stands in the content of a template (or of
    // a variable, a parameter and the like), where an element of another
    // namespace is a literal result element.
    void Visit(xmlNodePtr element, bool inTemplate) {
        const bool instruction = IsXsltElement(element);
        for (xmlAttrPtr attr = element->properties; attr; attr = attr->next) {
            const std::wstring text = AttributeText(element, attr);
            if (!HasMarks(text)) continue;
            // On an instruction only the listed attributes are templates. On a literal result
            // element all are, except those in the XSLT namespace, such as
            // `xsl:use-attribute-sets`.
            const bool avt = instruction ? IsTemplateAttribute(element, attr)
                                         : inTemplate && !IsXsltNamespace(attr->ns);
            if (avt) {
                SetAttributeText(element, attr, RewriteMarks(text, [](const VMarkedValue& mark) {
                                     return DoubledBraces(mark.value);
                                 }));
                continue;
            }
            // Attributes of elements that are not instructions lose their marks here without being
            // collected, since XSLT does not evaluate them.
            if (instruction) KeepValues(text);
            SetAttributeText(element, attr, UnmarkedText(text));
        }
        for (xmlNodePtr child = element->children; child; child = child->next)
            if (child->type == XML_ELEMENT_NODE) Visit(child, inTemplate || (instruction && !IsTop(element)));
    }

    // Distinct values in the order they were first met.
    std::vector<std::wstring> inExpressions;

private:
    // The parent of the root element is the document node, not an element.
    static bool IsTop(xmlNodePtr element) { return !element->parent || element->parent->type != XML_ELEMENT_NODE; }

    void KeepValues(const std::wstring& text) {
        // RewriteMarks serves only to visit the marks; its result is dropped, and the attribute is
        // rewritten by the caller.
        RewriteMarks(text, [this](const VMarkedValue& mark) {
            if (std::find(inExpressions.begin(), inExpressions.end(), mark.value) == inExpressions.end())
                inExpressions.push_back(mark.value);
            return mark.value;
        });
    }
};

void UnmarkSubtree(xmlNodePtr element) {
    for (xmlAttrPtr attr = element->properties; attr; attr = attr->next) {
        const std::wstring text = AttributeText(element, attr);
        if (HasMarks(text)) SetAttributeText(element, attr, UnmarkedText(text));
    }
    for (xmlNodePtr child = element->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE) UnmarkSubtree(child);
}

}  // namespace

void UnmarkAttributes(const VXmlDoc& doc) {
    if (const xmlNodePtr root = GetRootElement(doc)) UnmarkSubtree(root);
}

// Accepts both forms of stylesheet: a root `stylesheet` or `transform` in the XSLT namespace, or a
// literal root element that carries `xsl:version`. An empty document is neither.
bool IsXsltStylesheet(const VXmlDoc& doc) {
    const xmlNodePtr root = GetRootElement(doc);
    if (!root) return false;
    if (IsXsltElement(root))
        return xmlStrEqual(root->name, BAD_CAST "stylesheet") || xmlStrEqual(root->name, BAD_CAST "transform");
    for (xmlAttrPtr attr = root->properties; attr; attr = attr->next)
        if (IsXsltNamespace(attr->ns) && xmlStrEqual(attr->name, BAD_CAST "version")) return true;
    return false;
}

std::vector<std::wstring> PrepareStylesheetValues(const VXmlDoc& doc) {
    StylesheetValues values;
    const xmlNodePtr root = GetRootElement(doc);
    // A literal result element as the stylesheet is a template itself.
    if (root) values.Visit(root, !IsXsltElement(root));
    // A member is not moved on return by itself; without std::move the list would be copied.
    return std::move(values.inExpressions);
}
