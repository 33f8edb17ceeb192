#pragma once
// One parsed XML package file and the node questions the readers ask.
//
// Reading rules (as the package files were read on Windows): the file is
// found through FindPackageFile, its encoding is the one its declaration (or
// byte-order mark) names, text nodes of white space only are dropped,
// comments and every other node stay. Nothing outside the file is loaded.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

struct _xmlDoc;
struct _xmlNode;
using VXmlNode = _xmlNode;

// The bytes of an XML file, found as FindPackageFile finds it (the name in
// any letter case), and the name found. False, with the reason raised to the
// thread's libxml2 message handler, when libxml2 is not set up or the file
// is missing, unreadable or larger than libxml2 reads.
bool ReadXmlFile(const std::wstring& path, std::string& bytes, std::string& foundName);

class VXmlDocument {
public:
    VXmlDocument() = default;
    ~VXmlDocument();
    VXmlDocument(const VXmlDocument&) = delete;
    VXmlDocument& operator=(const VXmlDocument&) = delete;

    // Replaces the document by the parsed file. False, with no document, when
    // the file is missing, unreadable or not well-formed; the reason goes to
    // the calling thread's libxml2 message handler. Never throws.
    bool Load(const std::wstring& path);
    void Clear();
    bool IsLoaded() const { return doc_ != nullptr; }
    // The root element; null without a document.
    VXmlNode* Root() const;

private:
    _xmlDoc* doc_ = nullptr;
};

// Node helpers; each accepts a null node.
VXmlNode* FirstChild(const VXmlNode* node);
VXmlNode* NextSibling(const VXmlNode* node);
// The element's name as written, namespace prefix and ":" included; empty
// for other nodes.
std::wstring ElementName(const VXmlNode* node);
// True for an element whose name equals `name` in any letter case.
bool IsElementNamed(const VXmlNode* node, const std::wstring& name);
// The attribute of exactly that name (prefix included); none for a missing
// attribute and for nodes that are not elements.
std::optional<std::wstring> Attribute(const VXmlNode* node, const std::wstring& name);
// Every child element in document order.
void ForEachChildElement(const VXmlNode* node, const std::function<void(const VXmlNode*)>& visit);
// The text of the node and its descendants.
std::wstring TextContent(const VXmlNode* node);
