#include "implib/common/xmlrowtable.h"

#include <libxml/parser.h>
#include <libxml/parserInternals.h>
#include <libxml/SAX2.h>

#include <cstring>
#include <limits>
#include <memory>

#include "implib/common/xmldocument.h"

// Fills a row table from the parser's element events: the root and the
// elements one level below it.
struct VXmlRowTableBuilder {
    VXmlRowTable& table;
    xmlParserCtxtPtr context = nullptr;
    int depth = 0;
    bool overflow = false;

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

    void Start(const xmlChar* local, const xmlChar* prefix, int count, const xmlChar** attributes) {
        if (depth++ > 1 || overflow) return;
        VXmlRowTable::Element element;
        element.name = AppendName(prefix, local);
        element.firstAttribute = std::uint32_t(table.attributes_.size());
        // Five pointers an attribute: local name, prefix, URI, value start, value end.
        for (int i = 0; i < count && !overflow; ++i) {
            const xmlChar** a = attributes + 5 * i;
            VXmlRowTable::Attr attribute;
            attribute.name = AppendName(a[1], a[0]);
            attribute.value = AppendValue(a[3], a[4]);
            table.attributes_.push_back(attribute);
        }
        element.attributeCount = std::uint32_t(table.attributes_.size()) - element.firstAttribute;
        table.elements_.push_back(element);
    }
};

namespace {

void StartElement(void* context, const xmlChar* local, const xmlChar* prefix, const xmlChar*, int, const xmlChar**,
                  int attributeCount, int, const xmlChar** attributes) {
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    static_cast<VXmlRowTableBuilder*>(parser->_private)->Start(local, prefix, attributeCount, attributes);
}

void EndElement(void* context, const xmlChar*, const xmlChar*, const xmlChar*) {
    auto* parser = static_cast<xmlParserCtxtPtr>(context);
    --static_cast<VXmlRowTableBuilder*>(parser->_private)->depth;
}

}  // namespace

bool VXmlRowTable::Load(const std::wstring& path) {
    Clear();
    std::string bytes, foundName;
    if (!ReadXmlFile(path, bytes, foundName)) return false;
    const std::unique_ptr<xmlParserCtxt, void (*)(xmlParserCtxtPtr)> context(
        xmlCreateMemoryParserCtxt(bytes.data(), int(bytes.size())), xmlFreeParserCtxt);
    if (!context) return false;
    // The usual handler but for the elements, which come here; text between
    // them is not kept.
    xmlSAXVersion(context->sax, 2);
    context->sax->startElementNs = StartElement;
    context->sax->endElementNs = EndElement;
    context->sax->characters = nullptr;
    context->sax->ignorableWhitespace = nullptr;
    context->sax->cdataBlock = nullptr;
    context->sax->comment = nullptr;
    context->sax->processingInstruction = nullptr;
    xmlCtxtUseOptions(context.get(), XML_PARSE_NONET);
    if (!foundName.empty() && !context->input->filename)
        context->input->filename = reinterpret_cast<char*>(xmlStrdup(reinterpret_cast<const xmlChar*>(foundName.c_str())));
    VXmlRowTableBuilder builder{*this, context.get()};
    context->_private = &builder;
    const int result = xmlParseDocument(context.get());
    // The document the usual handler starts (it holds the entities' table).
    if (context->myDoc) {
        xmlFreeDoc(context->myDoc);
        context->myDoc = nullptr;
    }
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
