#include "implib/common/xmlrowtable.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/SAX2.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <memory>

#include "implib/common/xmldocument.h"

// Fills a row table from the parser's events: the root and its children one
// level below it.
struct VXmlRowTableBuilder {
    VXmlRowTable& table;
    xmlParserCtxtPtr context = nullptr;
    VXmlRootChildren children = VXmlRootChildren::Elements;
    // The one attribute the rows keep; empty: every one.
    std::string_view rowAttribute;
    int depth = 0;
    bool overflow = false;
    // Stopped after the root's start tag, as asked.
    bool rootOnly = false;
    // The root's text since its last child of another kind, and whether that
    // child was a CDATA section (the tree joins adjacent ones).
    bool textPending = false;
    bool textBlank = true;
    bool afterCdata = false;

    // The texts' buffer is addressed by 32-bit offsets.
    VXmlRowTable::Text Append(std::string_view text) {
        if (table.texts_.size() + text.size() > std::numeric_limits<std::uint32_t>::max()) {
            overflow = true;
            xmlStopParser(context);
            return {};
        }
        const VXmlRowTable::Text at{std::uint32_t(table.texts_.size()), std::uint32_t(text.size())};
        table.texts_.append(text);
        return at;
    }

    VXmlRowTable::Text AppendName(const xmlChar* prefix, const xmlChar* local) {
        std::string name;
        if (prefix && *prefix) name.append(reinterpret_cast<const char*>(prefix)).append(":");
        name.append(reinterpret_cast<const char*>(local));
        return Append(name);
    }

    // The value between the pointers the parser gives: character and
    // predefined entity references come encoded when the parser does not
    // replace entities, and are decoded here as the tree builder does.
    VXmlRowTable::Text AppendValue(const xmlChar* begin, const xmlChar* end) {
        const std::string_view value(reinterpret_cast<const char*>(begin), std::size_t(end - begin));
        if (value.find('&') == std::string_view::npos) return Append(value);
        const std::unique_ptr<xmlChar, void (*)(void*)> decoded(
            xmlStringLenDecodeEntities(context, begin, int(end - begin), XML_SUBSTITUTE_REF, 0, 0, 0),
            [](void* p) { xmlFree(p); });
        return Append(decoded ? reinterpret_cast<const char*>(decoded.get()) : "");
    }

    // A child of the root of a kind AllNodes keeps; the events of an entity's
    // content come through a context of the parser's own and are not the
    // document's children.
    bool RootChild(void* parser) const {
        return children == VXmlRootChildren::AllNodes && parser == context && depth == 1 && !overflow;
    }

    void Text(const xmlChar* text, int length) {
        textPending = true;
        for (int i = 0; i < length && textBlank; ++i)
            textBlank = text[i] == ' ' || text[i] == '\t' || text[i] == '\n' || text[i] == '\r';
    }

    // The text before a child of another kind or the root's end.
    void EndText() {
        if (!textPending) return;
        if (!textBlank) AddOther();
        textPending = false;
        textBlank = true;
        afterCdata = false;
    }

    void Other(bool cdata) {
        EndText();
        if (!(cdata && afterCdata)) AddOther();
        afterCdata = cdata;
    }

    void AddOther() {
        VXmlRowTable::Element other;
        other.firstAttribute = std::uint32_t(table.attributes_.size());
        other.isElement = false;
        table.elements_.push_back(other);
    }

    // The line of the "<" of the start tag the parser has just read: its line
    // now less the line feeds within the tag.
    std::uint32_t StartLine() const {
        const xmlParserInputPtr input = context->input;
        int line = input->line;
        if (input->base && input->cur)
            for (const xmlChar* at = input->cur; at > input->base && *--at != '<';)
                if (*at == '\n') --line;
        return std::uint32_t(std::max(line, 1));
    }

    void Start(void* parser, const xmlChar* local, const xmlChar* prefix, int count, const xmlChar** attributes) {
        if (RootChild(parser)) {
            EndText();
            afterCdata = false;
        }
        const bool entityContent = children == VXmlRootChildren::AllNodes && parser != context;
        const bool row = depth == 1;
        if (depth++ > 1 || overflow || entityContent) return;
        VXmlRowTable::Element element;
        element.name = AppendName(prefix, local);
        element.line = StartLine();
        element.firstAttribute = std::uint32_t(table.attributes_.size());
        // Five pointers an attribute: local name, prefix, URI, value start, value end.
        for (int i = 0; i < count && !overflow; ++i) {
            const xmlChar** a = attributes + 5 * i;
            if (row && !rowAttribute.empty() && !(!a[1] && rowAttribute == reinterpret_cast<const char*>(a[0])))
                continue;
            VXmlRowTable::Attr attribute;
            attribute.name = AppendName(a[1], a[0]);
            attribute.value = AppendValue(a[3], a[4]);
            table.attributes_.push_back(attribute);
        }
        element.attributeCount = std::uint32_t(table.attributes_.size()) - element.firstAttribute;
        table.elements_.push_back(element);
        if (children == VXmlRootChildren::None) {
            rootOnly = true;
            xmlStopParser(context);
        }
    }
};

namespace {

VXmlRowTableBuilder& BuilderOf(void* context) {
    return *static_cast<VXmlRowTableBuilder*>(static_cast<xmlParserCtxtPtr>(context)->_private);
}

void StartElement(void* context, const xmlChar* local, const xmlChar* prefix, const xmlChar*, int, const xmlChar**,
                  int attributeCount, int, const xmlChar** attributes) {
    BuilderOf(context).Start(context, local, prefix, attributeCount, attributes);
}

void EndElement(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
    VXmlRowTableBuilder& builder = BuilderOf(context);
    if (builder.RootChild(context)) builder.EndText();  // the root's end
    --builder.depth;
}

void RootText(void* context, const xmlChar* text, int length) {
    VXmlRowTableBuilder& builder = BuilderOf(context);
    if (builder.RootChild(context)) builder.Text(text, length);
}

// A comment, a processing instruction, an entity reference or (`cdata`) a
// CDATA section; the rest of the event is not kept.
template <bool cdata, class... Unkept>
void RootOther(void* context, Unkept...) {
    VXmlRowTableBuilder& builder = BuilderOf(context);
    if (builder.RootChild(context)) builder.Other(cdata);
}

}  // namespace

bool VXmlRowTable::Load(const std::wstring& path, VXmlRootChildren children, std::string_view rowAttribute) {
    Clear();
    std::string bytes, foundName;
    if (!ReadXmlFile(path, bytes, foundName)) return false;
    // Room for the whole table at once: the names and values take at most
    // about the file's bytes, an element a "<" of it and an attribute an "=".
    if (children != VXmlRootChildren::None && rowAttribute.empty()) {
        texts_.reserve(bytes.size());
        elements_.reserve(std::size_t(std::count(bytes.begin(), bytes.end(), '<')));
        attributes_.reserve(std::size_t(std::count(bytes.begin(), bytes.end(), '=')));
    }
    const std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)> context(
        xmlCreateMemoryParserCtxt(bytes.data(), int(bytes.size())), xmlFreeParserCtxt);
    if (!context) return false;
    // The usual handler but for the elements and the root's other children,
    // which come here.
    xmlSAXVersion(context->sax, 2);
    context->sax->startElementNs = StartElement;
    context->sax->endElementNs = EndElement;
    const bool all = children == VXmlRootChildren::AllNodes;
    context->sax->characters = all ? RootText : nullptr;
    context->sax->ignorableWhitespace = all ? RootText : nullptr;
    context->sax->cdataBlock = all ? RootOther<true, const xmlChar*, int> : nullptr;
    context->sax->comment = all ? RootOther<false, const xmlChar*> : nullptr;
    context->sax->processingInstruction = all ? RootOther<false, const xmlChar*, const xmlChar*> : nullptr;
    if (all) context->sax->reference = RootOther<false, const xmlChar*>;
    xmlCtxtUseOptions(context.get(), XML_PARSE_NONET);
    if (!foundName.empty() && !context->input->filename)
        context->input->filename = reinterpret_cast<char*>(xmlStrdup(reinterpret_cast<const xmlChar*>(foundName.c_str())));
    VXmlRowTableBuilder builder{*this, context.get(), children, rowAttribute};
    context->_private = &builder;
    const int result = xmlParseDocument(context.get());
    // The document the usual handler starts (it holds the entities' table).
    if (context->myDoc) {
        xmlFreeDoc(context->myDoc);
        context->myDoc = nullptr;
    }
    if (builder.rootOnly && !builder.overflow) return true;
    if (result != 0 || !context->wellFormed || builder.overflow || elements_.empty()) {
        Clear();
        return false;
    }
    return true;
}

void VXmlRowTable::Clear() {
    texts_.clear();
    elements_.clear();
    attributes_.clear();
}

std::string_view VXmlRowTable::Name(std::size_t element) const { return View(elements_.at(element).name); }

std::optional<std::string_view> VXmlRowTable::Attribute(std::size_t element, std::string_view name) const {
    const Element& e = elements_.at(element);
    for (std::uint32_t i = 0; i < e.attributeCount; ++i) {
        const Attr& a = attributes_[e.firstAttribute + i];
        if (View(a.name) == name) return View(a.value);
    }
    return std::nullopt;
}

void VXmlRowTable::ForEachAttribute(std::size_t element,
                                    const std::function<void(std::string_view, std::string_view)>& visit) const {
    const Element& e = elements_.at(element);
    for (std::uint32_t i = 0; i < e.attributeCount; ++i) {
        const Attr& a = attributes_[e.firstAttribute + i];
        visit(View(a.name), View(a.value));
    }
}
