/*
 * Turns an XML package file into a libxml2 tree and answers questions about its nodes in wide
 * strings. Load gets the bytes from ReadXmlFile, parses them in memory and strips the blank text
 * nodes. The class owns that tree until Clear, the next Load or the destructor frees it, so a node
 * pointer taken from Root or a helper must not outlive it. ReadXmlFile needs no document of its
 * own and also serves the row table, which parses the same bytes without a tree.
 */
#include "implib/common/xmldocument.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "baselib/text.h"
#include "baselib/xmllibrary.h"
#include "baselib/xmlmessages.h"
#include "implib/common/importvalues.h"
#include "implib/common/packagefile.h"

namespace {

std::wstring FromXml(const xmlChar* text) {
    return text ? PackageText(reinterpret_cast<const char*>(text)) : std::wstring();
}

bool IsWhiteOnly(const xmlChar* text) {
    if (!text) return true;
    for (; *text; ++text)
        if (*text != ' ' && *text != '\t' && *text != '\n' && *text != '\r') return false;
    return true;
}

// Works through the whole subtree, one recursion for each level of nesting. A CDATA section has a
// node type of its own and stays even when it is blank.
void DropWhiteText(xmlNodePtr node) {
    for (xmlNodePtr child = node->children; child;) {
        // Taken before the child may be freed, since its own link is gone afterwards.
        xmlNodePtr next = child->next;
        if (child->type == XML_TEXT_NODE && IsWhiteOnly(child->content)) {
            xmlUnlinkNode(child);
            xmlFreeNode(child);
        } else if (child->type == XML_ELEMENT_NODE) {
            DropWhiteText(child);
        }
        child = next;
    }
}

std::wstring QualifiedName(const xmlChar* prefix, const xmlChar* name) {
    std::wstring text = FromXml(name);
    if (prefix && *prefix) text = FromXml(prefix) + L":" + text;
    return text;
}

}  // namespace

VXmlDocument::~VXmlDocument() { Clear(); }

void VXmlDocument::Clear() {
    if (doc_) xmlFreeDoc(doc_);
    doc_ = nullptr;
}

bool ReadXmlFile(const std::wstring& path, std::string& bytes, std::string& foundName) {
    bytes.clear();
    const std::string name = WStringToString(path);
    if (!VXmlLibrary::IsReady()) {
        RaiseXmlMessage("libxml2 is not set up; the file is not read", name);
        return false;
    }
    const std::wstring found = FindPackageFile(path);
    if (found.empty()) {
        RaiseXmlMessage("cannot find the file", name);
        return false;
    }
    foundName = WStringToString(found);
    std::ifstream in(foundName, std::ios::binary);
    if (in) {
        // The file's size in one read, then whatever the stream still gives
        // (a file that grew meanwhile).
        in.seekg(0, std::ios::end);
        const std::streamoff size = in.tellg();
        in.seekg(0, std::ios::beg);
        // A failed tellg gives -1, which as a size_t would ask for an enormous buffer.
        if (size > 0) {
            bytes.resize(size_t(size));
            in.read(bytes.data(), size);
            bytes.resize(size_t(in.gcount()));
        }
        if (in) {
            std::ostringstream rest;
            rest << in.rdbuf();
            bytes += rest.str();
        }
    }
    // A file that shrank after its size was taken leaves both the fail and the end bit set, and
    // the shorter content is kept. A stream that never opened has the fail bit without the end bit
    // and is refused here.
    if (!in && !in.eof()) {
        RaiseXmlMessage("cannot read the file", foundName);
        return false;
    }
    // The parser takes the length as an int, and the callers cast it without a check of their own.
    if (bytes.size() > size_t(INT_MAX)) {
        RaiseXmlMessage("the file is too large", foundName);
        return false;
    }
    return true;
}

bool VXmlDocument::Load(const std::wstring& path) {
    Clear();
    std::string bytes, foundName;
    if (!ReadXmlFile(path, bytes, foundName)) return false;
    doc_ = xmlReadMemory(bytes.data(), int(bytes.size()), foundName.c_str(), nullptr, XML_PARSE_NONET);
    if (!doc_) return false;
    if (xmlNodePtr root = xmlDocGetRootElement(doc_)) DropWhiteText(root);
    return true;
}

VXmlNode* VXmlDocument::Root() const { return doc_ ? xmlDocGetRootElement(doc_) : nullptr; }

VXmlNode* FirstChild(const VXmlNode* node) { return node ? node->children : nullptr; }

VXmlNode* NextSibling(const VXmlNode* node) { return node ? node->next : nullptr; }

std::wstring ElementName(const VXmlNode* node) {
    if (!node || node->type != XML_ELEMENT_NODE) return L"";
    return QualifiedName(node->ns ? node->ns->prefix : nullptr, node->name);
}

bool IsElementNamed(const VXmlNode* node, const std::wstring& name) {
    return node && node->type == XML_ELEMENT_NODE && EqualsNoCase(ElementName(node), name);
}

std::optional<std::wstring> Attribute(const VXmlNode* node, const std::wstring& name) {
    if (!node || node->type != XML_ELEMENT_NODE) return std::nullopt;
    // Names are compared as the document holds them (UTF-8); only the value
    // found is converted.
    const std::string wanted = WStringToUTF8(name);
    for (xmlAttrPtr attr = node->properties; attr; attr = attr->next) {
        const char* local = reinterpret_cast<const char*>(attr->name);
        const xmlChar* prefix = attr->ns ? attr->ns->prefix : nullptr;
        // An attribute with a prefix matches by its full name alone: "a:id" is found as "a:id",
        // never as "id".
        if (prefix && *prefix) {
            const std::string qualified = reinterpret_cast<const char*>(prefix) + std::string(":") + local;
            if (qualified != wanted) continue;
        } else if (wanted != local) {
            continue;
        }
        // The last argument has entity references replaced by their text. The returned string
        // belongs to the caller, and a null one gives an empty value, which still differs from a
        // missing attribute.
        xmlChar* text = xmlNodeListGetString(node->doc, attr->children, 1);
        std::wstring value = FromXml(text);
        xmlFree(text);
        return value;
    }
    return std::nullopt;
}

// The next sibling is read after the visitor returns, so the visitor must not unlink or free the
// child it is given.
void ForEachChildElement(const VXmlNode* node, const std::function<void(const VXmlNode*)>& visit) {
    for (const VXmlNode* child = FirstChild(node); child; child = child->next)
        if (child->type == XML_ELEMENT_NODE) visit(child);
}

std::wstring TextContent(const VXmlNode* node) {
    if (!node) return L"";
    xmlChar* text = xmlNodeGetContent(node);
    const std::wstring value = FromXml(text);
    xmlFree(text);
    return value;
}
