/*
 * Wraps libxml2 trees for reading, searching, changing and writing documents. ReadXmlFile yields
 * an owning VXmlDoc, while the node functions work on plain pointers into it, which are valid only
 * as long as the document and the node live. Searches go through ForEachElement and deletions by a
 * test through RemoveNodes. Attribute reading decodes data marks on the way out, but
 * SerializeXmlDoc does not, so marks still in the tree are written as they stand.
 */
#include "replib/xmlnodes.h"

#include <libxml/parser.h>
#include <libxml/tree.h>
#include <libxml/xmlsave.h>

#include <climits>
#include <fstream>
#include <iterator>

#include "baselib/text.h"
#include "baselib/xmlmessages.h"
#include "replib/valuemarks.h"

namespace {

// The pointer borrows the string's buffer. With a temporary it lasts until the end of the full
// expression, so use it only as a call argument and do not store it.
const xmlChar* ToXml(const std::string& utf8) { return reinterpret_cast<const xmlChar*>(utf8.c_str()); }

// Null counts as white. Only the four XML white-space characters do otherwise; a no-break space is
// content.
bool IsWhiteOnly(const xmlChar* text) {
    if (!text) return true;
    for (; *text; ++text)
        if (*text != ' ' && *text != '\t' && *text != '\n' && *text != '\r') return false;
    return true;
}

// Deletes the children of the subtree for which the test holds.
template <class Test>
void RemoveNodes(xmlNodePtr node, Test test) {
    for (xmlNodePtr child = node ? node->children : nullptr; child;) {
        // The next sibling is taken before the test because DeleteNode frees the child. The
        // starting node itself is never tested.
        xmlNodePtr next = child->next;
        if (test(child))
            DeleteNode(child);
        else
            RemoveNodes(child, test);
        child = next;
    }
}

// Document order below the node, the node itself first.
template <class Visit>
void ForEachElement(xmlNodePtr node, Visit visit) {
    if (!node) return;
    // A false answer from visit skips the subtree of that element only; its siblings are still
    // visited. Nodes that are not elements, such as the document node, are passed through to their
    // children.
    if (node->type == XML_ELEMENT_NODE && !visit(node)) return;
    for (xmlNodePtr child = node->children; child; child = child->next) ForEachElement(child, visit);
}

}  // namespace

void VXmlDocDeleter::operator()(_xmlDoc* doc) const { xmlFreeDoc(doc); }

VXmlDoc ReadXmlFile(const std::wstring& path, bool keepWhiteText, std::string* fileBytes) {
    const std::string name = WStringToString(path);
    std::ifstream in(name, std::ios::binary);
    if (!in) {
        RaiseXmlMessage("cannot read the file", name);
        return nullptr;
    }
    const std::string bytes(std::istreambuf_iterator<char>(in), {});
    // xmlReadMemory takes its length as an int, so a larger size could not be passed on correctly.
    if (bytes.size() > size_t(INT_MAX)) {
        RaiseXmlMessage("the file is too large", name);
        return nullptr;
    }
    VXmlDoc doc(
        xmlReadMemory(bytes.data(), int(bytes.size()), name.c_str(), nullptr, XML_PARSE_NOENT | XML_PARSE_NONET));
    if (doc && !keepWhiteText) RemoveWhiteText(xmlDocGetRootElement(doc.get()));
    // The bytes are handed over even when parsing failed and the result is null; the two early
    // returns above leave the caller's string untouched.
    if (fileBytes) *fileBytes = bytes;
    return doc;
}

VXmlDoc CopyXmlDoc(const VXmlDoc& doc) { return VXmlDoc(doc ? xmlCopyDoc(doc.get(), 1) : nullptr); }

std::string SerializeXmlDoc(const VXmlDoc& doc) {
    if (!doc) return std::string();
    const char* encoding = doc->encoding ? reinterpret_cast<const char*>(doc->encoding) : "UTF-8";
    xmlBufferPtr buffer = xmlBufferCreate();
    xmlSaveCtxtPtr save = xmlSaveToBuffer(buffer, encoding, XML_SAVE_NO_XHTML | XML_SAVE_AS_XML);
    std::string text;
    // Without a save context the answer is an empty text. The buffer is read only after
    // xmlSaveClose, which flushes what is still pending.
    if (save) {
        xmlSaveDoc(save, doc.get());
        xmlSaveClose(save);
        text.assign(reinterpret_cast<const char*>(xmlBufferContent(buffer)), size_t(xmlBufferLength(buffer)));
    }
    xmlBufferFree(buffer);
    return text;
}

VXmlNodePtr GetRootElement(const VXmlDoc& doc) { return doc ? xmlDocGetRootElement(doc.get()) : nullptr; }

// The cast works because xmlDoc and xmlNode begin with the same fields (type, children, last,
// parent, next, prev, doc). Fields beyond these, such as properties or content, must not be read
// through this pointer.
VXmlNodePtr GetDocumentNode(const VXmlDoc& doc) { return reinterpret_cast<xmlNodePtr>(doc.get()); }

bool IsElement(VXmlNodePtr node) { return node && node->type == XML_ELEMENT_NODE; }

// The prefix is taken as written and the namespace address is not looked at, so a template element
// under another prefix does not match "xsl:template".
std::wstring QualifiedName(VXmlNodePtr node) {
    if (!IsElement(node)) return std::wstring();
    std::wstring name = FromXmlText(node->name);
    if (node->ns && node->ns->prefix) name = FromXmlText(node->ns->prefix) + L":" + name;
    return name;
}

bool IsElementNamedExactly(VXmlNodePtr node, const std::wstring& name) { return IsElement(node) && QualifiedName(node) == name; }

bool IsElementNamedNoCase(VXmlNodePtr node, const std::wstring& name) {
    return IsElement(node) && EqualsIgnoringCase(QualifiedName(node), name);
}

std::optional<std::wstring> GetAttribute(VXmlNodePtr node, const std::wstring& name) {
    if (!IsElement(node)) return std::nullopt;
    for (xmlAttrPtr attr = node->properties; attr; attr = attr->next) {
        std::wstring attrName = FromXmlText(attr->name);
        if (attr->ns && attr->ns->prefix) attrName = FromXmlText(attr->ns->prefix) + L":" + attrName;
        if (attrName != name) continue;
        xmlChar* value = xmlNodeListGetString(node->doc, attr->children, 1);
        // An attribute with an empty value may give null here, which becomes an empty text:
        // present but empty, unlike the nullopt of an absent one. The copy is made before the
        // libxml2 string is freed.
        const std::wstring text = UnmarkedData(FromXmlText(value));
        xmlFree(value);
        return text;
    }
    return std::nullopt;
}

std::wstring GetAttribute(VXmlNodePtr node, const std::wstring& name, const std::wstring& fallback) {
    // The fallback stands in for an absent attribute only; an empty one gives an empty text.
    return GetAttribute(node, name).value_or(fallback);
}

bool HasAttribute(VXmlNodePtr node, const std::wstring& name) { return GetAttribute(node, name).has_value(); }

void SetAttribute(VXmlNodePtr node, const std::wstring& name, const std::wstring& value) {
    if (!IsElement(node)) return;
    // xmlSetProp resolves a prefix in the name against the namespaces in scope at the node.
    xmlSetProp(node, ToXml(WStringToUTF8(name)), ToXml(WStringToUTF8(value)));
}

VXmlNodePtr FindElement(VXmlNodePtr node, const std::wstring& name) {
    VXmlNodePtr found = nullptr;
    ForEachElement(node, [&](xmlNodePtr element) {
        // The walk still visits the siblings of a match, so the test on found is what keeps the
        // first one.
        if (!found && QualifiedName(element) == name) found = element;
        return !found;
    });
    return found;
}

void CollectElements(VXmlNodePtr node, const std::wstring& name, std::deque<VXmlNodePtr>& found) {
    ForEachElement(node, [&](xmlNodePtr element) {
        // Results are added to what the deque already holds, so several calls can gather into one
        // list.
        if (QualifiedName(element) == name) found.push_back(element);
        return true;
    });
}

// The copy is linked to nothing: the caller must append it or free it with DeleteNode. An
// element's namespaces may refer to declarations in scope at futureParent, so it should go under
// that same parent.
VXmlNodePtr CloneNode(VXmlNodePtr node, VXmlNodePtr futureParent) {
    if (!node) return nullptr;
    xmlNodePtr copy = nullptr;
    if (node->type != XML_ELEMENT_NODE)
        copy = xmlDocCopyNode(node, node->doc, 1);
    else if (xmlDOMWrapCloneNode(nullptr, node->doc, node, &copy, node->doc, futureParent, 1, 0) != 0)
        copy = nullptr;
    if (!copy) throw std::bad_alloc();
    return copy;
}

// The child must be unlinked already and belong to the parent's document: neither its old links
// nor its doc field are corrected here.
void AppendChild(VXmlNodePtr parent, VXmlNodePtr child) {
    // Linked by hand: libxml2 would merge appended text into a text sibling
    // and free the appended node.
    child->parent = parent;
    child->prev = parent->last;
    child->next = nullptr;
    if (parent->last)
        parent->last->next = child;
    else
        parent->children = child;
    parent->last = child;
}

void DeleteNode(VXmlNodePtr node) {
    if (!node) return;
    // xmlFreeNode does not unlink, so without this step the parent and siblings would keep
    // pointers to freed memory.
    xmlUnlinkNode(node);
    xmlFreeNode(node);
}

void DetachNode(VXmlNodePtr node) {
    if (node) xmlUnlinkNode(node);
}

void RemoveComments(VXmlNodePtr node) {
    RemoveNodes(node, [](xmlNodePtr n) { return n->type == XML_COMMENT_NODE; });
}

void RemoveWhiteText(VXmlNodePtr node) {
    RemoveNodes(node, [](xmlNodePtr n) { return n->type == XML_TEXT_NODE && IsWhiteOnly(n->content); });
}

bool IsEmptyElement(VXmlNodePtr node) {
    if (!IsElement(node)) return false;
    for (xmlNodePtr child = node->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE || !IsWhiteOnly(child->content)) return false;
    return true;
}

void AddPrologueInstruction(const VXmlDoc& doc, const std::wstring& target, const std::wstring& content) {
    // Each instruction goes directly before the root, so repeated calls keep their order. Without
    // a root it becomes the last child of the document, which then owns it.
    xmlNodePtr pi = xmlNewDocPI(doc.get(), ToXml(WStringToUTF8(target)), ToXml(WStringToUTF8(content)));
    if (xmlNodePtr root = xmlDocGetRootElement(doc.get()))
        xmlAddPrevSibling(root, pi);
    else
        xmlAddChild(GetDocumentNode(doc), pi);
}

std::wstring FromXmlText(const unsigned char* text) {
    return text ? UTF8ToWString(reinterpret_cast<const char*>(text)) : std::wstring();
}
