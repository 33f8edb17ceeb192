#pragma once
// A flat XML file of rows: the root element and its child elements, each with
// its attributes, read in one pass without building a document tree, so that
// a part of tens of thousands of rows costs little more memory than its text.
// Names and values are kept as UTF-8 in one buffer; anything below the rows
// is not kept, nor, unless asked for, the root's children that are not
// elements.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What a row table keeps of the root's children.
enum class VXmlRootChildren {
    // The root alone: the parser stops at its start tag, whatever follows.
    None,
    Elements,
    // Every child a document tree keeps once its text of white space only is
    // dropped: besides the elements, comments, processing instructions,
    // CDATA sections (adjacent ones as one), entity references and text that
    // is not white space only (adjacent text as one). Each is a row without
    // name or attributes.
    AllNodes,
};

class VXmlRowTable {
public:
    // Replaces the table by the parsed file. False, with an empty table, when
    // the file is missing, unreadable or not well-formed; the reason goes to
    // the calling thread's libxml2 message handler. Never throws but for
    // running out of memory.
    // With `rowAttribute` the rows keep that attribute alone (a read of one
    // column of a large table); the root keeps all of its own.
    bool Load(const std::wstring& path, VXmlRootChildren children = VXmlRootChildren::Elements,
              std::string_view rowAttribute = {});
    void Clear();
    bool IsLoaded() const { return !elements_.empty(); }

    // Element 0 is the root, 1 … RowCount() the root's children kept, in
    // document order.
    std::size_t RowCount() const { return elements_.empty() ? 0 : elements_.size() - 1; }
    // False for a kept child that is not an element.
    bool IsElement(std::size_t element) const { return elements_.at(element).isElement; }
    // The element's name as written, namespace prefix and ":" included.
    std::string_view Name(std::size_t element) const;
    // The line of the file, counted from 1, where the element's start tag
    // begins, as an editor shows it; 0 for a kept child that is not an
    // element.
    std::uint32_t Line(std::size_t element) const { return elements_.at(element).line; }
    // The attribute of exactly that name (prefix included); none when missing.
    std::optional<std::string_view> Attribute(std::size_t element, std::string_view name) const;
    // Every attribute of the element in document order, name and value.
    void ForEachAttribute(std::size_t element,
                          const std::function<void(std::string_view, std::string_view)>& visit) const;

private:
    struct Text {
        std::uint32_t offset = 0, size = 0;
    };
    struct Element {
        Text name;
        std::uint32_t firstAttribute = 0, attributeCount = 0;
        std::uint32_t line = 0;
        bool isElement = true;
    };
    struct Attr {
        Text name, value;
    };
    friend struct VXmlRowTableBuilder;

    std::string_view View(Text text) const { return std::string_view(texts_).substr(text.offset, text.size); }

    std::string texts_;
    std::vector<Element> elements_;
    std::vector<Attr> attributes_;
};
