#pragma once
// The parsed documents of report templates and command files (libxml2 trees)
// and the node operations the report builder and the command files use.
// Names are qualified names as written ("xsl:template"); texts are wide.
#include <deque>
#include <memory>
#include <optional>
#include <string>

struct _xmlDoc;
struct _xmlNode;
using VXmlNodePtr = _xmlNode*;

struct VXmlDocDeleter {
    void operator()(_xmlDoc* doc) const;
};
using VXmlDoc = std::unique_ptr<_xmlDoc, VXmlDocDeleter>;

// The file parsed with entities substituted; nothing is loaded from outside
// it. White-space-only text nodes stay or are dropped. Null when the file
// cannot be read or is not well-formed (the parser's messages go to the
// thread's libxml2 handler). The file's bytes go to `bytes` when it is given.
VXmlDoc ReadXmlFile(const std::wstring& path, bool keepWhiteText, std::string* bytes = nullptr);
// A deep copy of the whole document.
VXmlDoc CopyXmlDoc(const VXmlDoc& doc);
// The document without added line breaks or indentation, with its XML
// declaration (its version and encoding, UTF-8 when it names none). Carriage
// returns in text and line breaks and tabs in attribute values are written as
// character references.
std::string SerializeXmlDoc(const VXmlDoc& doc);

VXmlNodePtr GetRootElement(const VXmlDoc& doc);
// The document node itself (prologue and root below it).
VXmlNodePtr GetDocumentNode(const VXmlDoc& doc);

bool IsElement(VXmlNodePtr node);
// The qualified name of an element; empty for other nodes.
std::wstring QualifiedName(VXmlNodePtr node);
// An element of exactly this name.
bool IsElementNamedExactly(VXmlNodePtr node, const std::wstring& name);
// An element of this name in any letter case.
bool IsElementNamedNoCase(VXmlNodePtr node, const std::wstring& name);

// The attribute of exactly this name, its data values as plain text; none
// when it is absent.
std::optional<std::wstring> GetAttribute(VXmlNodePtr node, const std::wstring& name);
std::wstring GetAttribute(VXmlNodePtr node, const std::wstring& name, const std::wstring& fallback);
bool HasAttribute(VXmlNodePtr node, const std::wstring& name);
// Replaces the value (in place) or adds the attribute; the value is text,
// never parsed for entities.
void SetAttribute(VXmlNodePtr node, const std::wstring& name, const std::wstring& value);

// The first element of exactly this name, the node itself first, then its
// descendants in document order; null when there is none.
VXmlNodePtr FindElement(VXmlNodePtr node, const std::wstring& name);
// Every element of exactly this name, in document order, the node included.
void CollectElements(VXmlNodePtr node, const std::wstring& name, std::deque<VXmlNodePtr>& found);

// A deep copy of the node for the document, its namespaces taken from the
// parent it is going to be appended to.
VXmlNodePtr CloneNode(VXmlNodePtr node, VXmlNodePtr futureParent);
// Appends the node as the last child.
void AppendChild(VXmlNodePtr parent, VXmlNodePtr child);
// Unlinks the node and frees it with its subtree.
void DeleteNode(VXmlNodePtr node);
// Unlinks the node; the caller owns it.
void DetachNode(VXmlNodePtr node);
// Deletes every comment of the subtree.
void RemoveComments(VXmlNodePtr node);
// Deletes every text node of the subtree that holds only white space.
void RemoveWhiteText(VXmlNodePtr node);
// An element without child elements whose other children (text, CDATA,
// instructions) hold nothing but white space.
bool IsEmptyElement(VXmlNodePtr node);
// Appends a processing instruction to the document's prologue, right
// before its root element.
void AddPrologueInstruction(const VXmlDoc& doc, const std::wstring& target, const std::wstring& content);

// The UTF-8 texts of libxml2 as wide text; null gives an empty text.
std::wstring FromXmlText(const unsigned char* text);
