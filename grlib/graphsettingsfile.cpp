// The chart template file: root "graphics" (any name is read), its "area"
// elements, each with one "axes" holding "static_graph" and "tool" elements.
// Each element's attributes are a table: read in its order where present,
// written in its order always. Element names are read in any letter case,
// attribute names exactly.
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <climits>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "grlib/graphsettings.h"
#include "grlib/graphsettingsvalues.h"

namespace {

// ---------------------------------------------------------------------------
// The attribute tables

template <class Record>
struct Field {
    // Compared with the qualified attribute name, prefix included. The tables pass string
    // literals, so nothing here is owned.
    const char* name;
    // A conversion that fails throws out of this call, through ReadFields, up to the caller of
    // Load.
    std::function<void(Record&, const std::wstring&)> read;
    std::function<std::wstring(const Record&)> write;
};

// Binds an attribute to a text member with no conversion, so an empty attribute gives an empty
// text and no text is refused.
template <class Record>
Field<Record> Text(const char* name, std::wstring Record::*member) {
    return {name, [member](Record& r, const std::wstring& v) { r.*member = v; },
            [member](const Record& r) { return r.*member; }};
}

// Binds an attribute to a member through a pair of functions. The pair need not give back the same
// text: a bool read from "01" is written as "1".
template <class Record, class Value>
Field<Record> Converted(const char* name, Value Record::*member, Value (*parse)(const std::wstring&),
                        std::wstring (*format)(Value)) {
    // The parser returns before the assignment happens, so a text that does not convert leaves the
    // member with its former value.
    return {name, [member, parse](Record& r, const std::wstring& v) { r.*member = parse(v); },
            [member, format](const Record& r) { return format(r.*member); }};
}

template <class Record>
Field<Record> Bool(const char* name, bool Record::*member) {
    return Converted(name, member, ParseSettingsBool, FormatSettingsBool);
}
template <class Record>
Field<Record> Int(const char* name, int Record::*member) {
    return Converted(name, member, ParseSettingsInt, FormatSettingsInt);
}
template <class Record>
Field<Record> Real(const char* name, double Record::*member) {
    return Converted(name, member, ParseSettingsReal, FormatSettingsReal);
}
// An int of flags in memory, but a boolean in the file: "1" becomes kClipAll and "0" becomes
// kClipLeftRight. Flags other than kClipAll are written as "0" and therefore come back as
// kClipLeftRight.
template <class Record>
Field<Record> Clip(const char* name, int Record::*member) {
    return Converted(name, member, ParseSettingsClip, FormatSettingsClip);
}

// Margins are reals both ways: templates of whole millimetres read the same.
const std::vector<Field<VGraphSettings>> kChartFields = {
    Text("name", &VGraphSettings::name),
    Text("group", &VGraphSettings::group),
    Text("filter", &VGraphSettings::filter),
    Real("left_margin", &VGraphSettings::left_margin),
    Real("top_margin", &VGraphSettings::top_margin),
    Real("right_margin", &VGraphSettings::right_margin),
    Real("bottom_margin", &VGraphSettings::bottom_margin),
    Int("aprinfo_source", &VGraphSettings::aprinfo_source),
    Text("scale_x", &VGraphSettings::scale_x),
    Int("abscoord_margins", &VGraphSettings::abscoord_margins),
    Int("actual_date", &VGraphSettings::actual_date),
};

// The order of the rows matters twice: it is the order of the attributes in a written file, and it
// decides which members are already set when a later value fails to convert.
const std::vector<Field<VAreaSettings>> kAreaFields = {
    Text("name", &VAreaSettings::name),
    Int("rel_size", &VAreaSettings::rel_size),
    Int("rel_pos", &VAreaSettings::rel_pos),
    Bool("show_frame", &VAreaSettings::show_frame),
    Bool("show_name", &VAreaSettings::show_name),
};

// The limits and scales are kept as texts, because values such as "auto" or "0.1/100/0.1" are not
// single numbers. A wrong number in them is therefore not noticed while reading the file.
const std::vector<Field<VAxesSettings>> kAxesFields = {
    Text("name", &VAxesSettings::name),
    Bool("show_x_lines", &VAxesSettings::show_x_lines),
    Bool("show_x_coord", &VAxesSettings::show_x_coord),
    Bool("show_y_lines", &VAxesSettings::show_y_lines),
    Bool("show_y_coord", &VAxesSettings::show_y_coord),
    Bool("show_x_scale", &VAxesSettings::show_x_scale),
    Bool("show_y_scale", &VAxesSettings::show_y_scale),
    Bool("show_y_legend", &VAxesSettings::show_y_legend),
    Bool("show_locator", &VAxesSettings::show_locator),
    Text("legend_y", &VAxesSettings::legend_y),
    Text("scale_method", &VAxesSettings::scale_method),
    Text("max_y", &VAxesSettings::max_y),
    Text("min_y", &VAxesSettings::min_y),
    Text("scale_y", &VAxesSettings::scale_y),
    Text("avail_scale_y", &VAxesSettings::avail_scale_y),
    Bool("relative", &VAxesSettings::relative),
};

// The colour texts go through their setters, which parse their lists too.
const std::vector<Field<VAreaGraphSettings>> kGraphFields = {
    Text("name", &VAreaGraphSettings::name),
    Text("legend", &VAreaGraphSettings::legend),
    {"color", [](VAreaGraphSettings& g, const std::wstring& v) { g.SetColor(v); },
     [](const VAreaGraphSettings& g) { return g.GetColor(); }},
    {"fill_color", [](VAreaGraphSettings& g, const std::wstring& v) { g.SetFillColor(v); },
     [](const VAreaGraphSettings& g) { return g.GetFillColor(); }},
    Real("width", &VAreaGraphSettings::width),
    Text("type", &VAreaGraphSettings::type),
    Text("data_type", &VAreaGraphSettings::data_type),
    Clip("clip", &VAreaGraphSettings::clip),
    Bool("show_labels", &VAreaGraphSettings::show_labels),
    Bool("show_legend", &VAreaGraphSettings::show_legend),
    Bool("track_mouse", &VAreaGraphSettings::track_mouse),
};

// Unlike those of a graph, the colours of a tool are plain texts with no parsed list beside them,
// so they can be bound directly to their members.
const std::vector<Field<VAxesToolSettings>> kToolFields = {
    Text("name", &VAxesToolSettings::name),
    Text("color", &VAxesToolSettings::color),
    Text("fill_color", &VAxesToolSettings::fill_color),
    Real("width", &VAxesToolSettings::width),
    Text("data_type", &VAxesToolSettings::data_type),
    Clip("clip", &VAxesToolSettings::clip),
};

// ---------------------------------------------------------------------------
// Reading

struct DocFree {
    // Frees the whole tree, so node and attribute pointers taken from the document are valid only
    // while its owner lives.
    void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};

// The name as written, with its namespace prefix (UTF-8).
std::string QualifiedName(const xmlChar* name, const xmlNs* ns) {
    std::string qualified = reinterpret_cast<const char*>(name);
    // With prefix "x" the name "area" becomes "x:area", which equals no name looked for here, so
    // prefixed elements and attributes are passed over.
    if (ns && ns->prefix) qualified = reinterpret_cast<const char*>(ns->prefix) + (":" + qualified);
    return qualified;
}

bool IsElementNamed(const xmlNode* node, const wchar_t* name) {
    // The type is tested first, so text and comment nodes between the elements are turned away
    // before their names are looked at.
    return node->type == XML_ELEMENT_NODE &&
           EqualsIgnoringCase(UTF8ToWString(QualifiedName(node->name, node->ns)), name);
}

// Stores the attributes of the table that the element has, in the table's order.
template <class Record>
void ReadFields(const xmlNode* node, const std::vector<Field<Record>>& fields, Record& record) {
    // The table drives the outer loop, so the order of attributes in the file has no effect. If
    // "rel_size" of an area is bad, "name" has been stored by then and "rel_pos" has not.
    // Attributes that are not in the table are ignored.
    for (const Field<Record>& field : fields) {
        for (const xmlAttr* attr = node->properties; attr; attr = attr->next) {
            if (QualifiedName(attr->name, attr->ns) != field.name) continue;
            // The library returns a newly allocated copy of the value, which this function has to
            // free.
            xmlChar* content = xmlNodeGetContent(reinterpret_cast<const xmlNode*>(attr));
            const std::wstring value = content ? UTF8ToWString(reinterpret_cast<const char*>(content)) : L"";
            // Freed before the reader runs, because a conversion that throws would otherwise leak
            // the copy.
            xmlFree(content);
            field.read(record, value);
            // An element cannot carry the same attribute twice, so the first hit ends the search.
            break;
        }
    }
}

VAxesSettings ReadAxes(const xmlNode* node) {
    // Starts from the defaults, which is what options absent from the file end up with.
    VAxesSettings axes;
    ReadFields(node, kAxesFields, axes);
    // Graphs and tools go to separate lists. Each list keeps the file's order, but their mixture
    // is lost: tool, graph, tool is saved as graph, tool, tool.
    for (const xmlNode* child = node->children; child; child = child->next) {
        if (IsElementNamed(child, L"static_graph")) {
            // The constructor sets the default colours, so a graph without colour attributes still
            // has texts and lists that agree.
            VAreaGraphSettings graph(L"");
            ReadFields(child, kGraphFields, graph);
            axes.graphs.push_back(graph);
        } else if (IsElementNamed(child, L"tool")) {
            VAxesToolSettings tool;
            ReadFields(child, kToolFields, tool);
            axes.tools.push_back(tool);
        }
    }
    return axes;
}

VAreaSettings ReadArea(const xmlNode* node) {
    VAreaSettings area;
    ReadFields(node, kAreaFields, area);
    // A further "axes" element replaces the one before it as a whole, graphs and tools included;
    // nothing is merged.
    for (const xmlNode* child = node->children; child; child = child->next)
        if (IsElementNamed(child, L"axes")) area.axes = ReadAxes(child);
    return area;
}

// ---------------------------------------------------------------------------
// Writing: the layout of the toolkit's XML writer with an indentation step of
// one blank, which wrote the templates of the past.

void AppendEscaped(std::string& out, const std::wstring& text) {
    // Going byte by byte works on UTF-8, since the bytes of a multi-byte character are all above
    // the ASCII range and cannot be taken for one of the characters below.
    for (const char c : WStringToUTF8(text)) {
        switch (c) {
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '&': out += "&amp;"; break;
            case '"': out += "&quot;"; break;
            // A parser turns a raw tab or line break inside an attribute value into a blank.
            // Written as character references they survive the next reading.
            case '\t': out += "&#x9;"; break;
            case '\n': out += "&#xA;"; break;
            case '\r': out += "&#xD;"; break;
            default: out += c;
        }
    }
}

// Opens the element on a line of its own at its depth, with every attribute
// of the table; `hasChildren` leaves it open for them.
template <class Record>
void OpenElement(std::string& out, int depth, const char* name, const std::vector<Field<Record>>& fields,
                 const Record& record, bool hasChildren) {
    // The line break comes before an element, not after it. The root at depth 0 needs none,
    // because the XML declaration already ends its line.
    if (depth > 0) out += "\n" + std::string(size_t(depth), ' ');
    out += "<";
    out += name;
    for (const Field<Record>& field : fields) {
        out += " ";
        out += field.name;
        out += "=\"";
        AppendEscaped(out, field.write(record));
        out += "\"";
    }
    // An element closed here with "/>" must not get a CloseElement; one left open needs it, with
    // the same depth and name.
    out += hasChildren ? ">" : "/>";
}

void CloseElement(std::string& out, int depth, const char* name) {
    // The end tag starts a new line at the depth of its start tag, which suits only elements that
    // have children.
    out += "\n" + std::string(size_t(depth), ' ') + "</" + name + ">";
}

void WriteArea(std::string& out, const VAreaSettings& area) {
    // An area is always left open, as its "axes" child is written even when that has no content.
    OpenElement(out, 1, "area", kAreaFields, area, true);
    const VAxesSettings& axes = area.axes;
    // Without graphs and tools the axes element closes itself, so the same flag decides both how
    // it is opened and whether it is closed below.
    const bool hasChildren = !axes.graphs.empty() || !axes.tools.empty();
    OpenElement(out, 2, "axes", kAxesFields, axes, hasChildren);
    for (const auto& graph : axes.graphs) OpenElement(out, 3, "static_graph", kGraphFields, graph, false);
    for (const auto& tool : axes.tools) OpenElement(out, 3, "tool", kToolFields, tool, false);
    if (hasChildren) CloseElement(out, 2, "axes");
    CloseElement(out, 1, "area");
}

}  // namespace

void VGraphSettings::Load(const std::wstring& path) { LoadDocument(path); }

bool VGraphSettings::LoadDocument(const std::wstring& path) {
    // A file that cannot be read (missing, a folder) changes nothing.
    std::string bytes;
    // The bytes are taken straight from the stream buffer, so a failing read may surface as an
    // exception; it is answered like a file that does not open.
    try {
        std::ifstream in(WStringToString(path), std::ios::binary);
        if (!in) return false;
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    } catch (const std::exception&) {
        return false;
    }
    // The parser takes the size as an int, so a larger file is refused before the cast below could
    // change its length.
    if (bytes.size() > size_t(INT_MAX)) return false;
    // White-space text stays, as the toolkit's reader kept it; it matches no name.
    const std::unique_ptr<xmlDoc, DocFree> doc(xmlReadMemory(bytes.data(), int(bytes.size()),
                                                             WStringToString(path).c_str(), nullptr,
                                                             XML_PARSE_NOENT | XML_PARSE_NONET));
    // An unparsable text gives a null document. The root belongs to the document and is not freed
    // separately.
    const xmlNode* root = doc ? xmlDocGetRootElement(doc.get()) : nullptr;
    if (!root) return false;

    // The chart's attributes go directly into this object, whereas each area below is built aside
    // and appended only once ReadArea has returned it whole.
    ReadFields(root, kChartFields, *this);
    for (const xmlNode* child = root->children; child; child = child->next)
        if (IsElementNamed(child, L"area")) AddArea(ReadArea(child));
    return true;
}

void VGraphSettings::Save(const std::wstring& path) const {
    // The whole text is put together in memory before the file is opened, so an exception while
    // formatting leaves the existing file as it was.
    std::string out = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n";
    // A chart without areas is a single self-closing element, hence the same test before
    // CloseElement.
    OpenElement(out, 0, "graphics", kChartFields, *this, !areas.empty());
    for (const auto& area : areas) WriteArea(out, area);
    if (!areas.empty()) CloseElement(out, 0, "graphics");
    out += "\n";

    // Opening truncates the file, so from here on its former content is gone even if the writing
    // fails.
    std::ofstream file(WStringToString(path), std::ios::binary | std::ios::trunc);
    if (file) file.write(out.data(), std::streamsize(out.size()));
    // Buffered bytes may reach the disk only on closing, so an error such as a full disk can show
    // up here first. The stream's state is therefore tested once more afterwards, which also
    // covers a failed opening or write.
    if (file) file.close();
    if (!file) throw V_RUNTIME_ERROR(L"Не удалось записать файл " + path);
}
