// The report builder's CHART instruction.
#include <libxml/tree.h>

#include <sstream>

#include "baselib/exceptions.h"
#include "baselib/systemoptions.h"
#include "baselib/text.h"
#include "dblib/dblib.h"
#include "grlib/color.h"
#include "grlib/dbchart.h"
#include "replib/reportbuilder.h"
#include "replib/substitution.h"

namespace {

// The bytes run red, green, blue, alpha from the high end: 00 FF 00 is pure green, and the last FF
// makes it opaque.
const std::uint32_t kDefaultLineColor = 0x00FF00FF;  // opaque green
// The same green with alpha 0x50, which is 80 of 255 or about 31 per cent.
const std::uint32_t kDefaultFillColor = 0x00FF0050;  // translucent green

// The fallback covers only a missing attribute; one that is present, even with an empty text, goes
// to ParseColor.
std::uint32_t Color(VXmlNodePtr node, const std::wstring& name, std::uint32_t fallback) {
    const std::optional<std::wstring> text = GetAttribute(node, name);
    return text ? ParseColor(*text) : fallback;
}

}  // namespace

// Takes the series from the `graph` children, draws them as one picture, and uses the children
// that are left as a template: their copies go to the end of the parent with the picture's
// reference filled in, and the instruction itself is removed.
void VXMLReportBuilder::ProcessChart(VXmlNodePtr node) {
    if (!node) throw V_NULL_POINTER();
    VDBChart chart(database_, transaction_);
    const bool svg = RequireInitialized(GetSystemOptions()).GetOption(L"CHART_IMAGE_FORMAT").ValueIs(L"SVG");
    const std::wstring mimeType = svg ? L"image/svg+xml" : L"image/png";
    const int width = ReadWholeNumber(node, L"width", 800);
    const int height = ReadWholeNumber(node, L"height", 600);
    const std::wstring title = GetAttribute(node, L"title", L"");
    const struct {
        const wchar_t* name;
        void (VDBChart::*set)(bool);
    } switches[] = {{L"show_x_lines", &VDBChart::SetShowXLines},
                    {L"show_x_coord", &VDBChart::SetShowXCoord},
                    {L"show_y_lines", &VDBChart::SetShowYLines},
                    {L"show_y_coord", &VDBChart::SetShowYCoord}};
    // An absent attribute leaves the chart's own setting alone. A present one switches on only
    // with the text "1", so "true" switches off.
    for (const auto& item : switches)
        if (const std::optional<std::wstring> value = GetAttribute(node, item.name)) (chart.*item.set)(*value == L"1");

    for (VXmlNodePtr child = node->children; child;) {
        // Read before the child is deleted, because its `next` pointer goes with it.
        const VXmlNodePtr next = child->next;
        if (IsElementNamedNoCase(child, L"graph")) {
            if (const std::optional<std::wstring> sql = GetAttribute(child, L"sql")) {
                // The caller's and the rows' values go in through markers.
                chart.AddSeries({BindMarkedValues(*sql), GetAttribute(child, L"type", L"SQUARE"), GetAttribute(child, L"legend", L""),
                                 Color(child, L"color", kDefaultLineColor),
                                 Color(child, L"fill_color", kDefaultFillColor)});
            }
            // Deleted with or without `sql`, so that no `graph` element is copied into the report
            // below.
            DeleteNode(child);
        }
        child = next;
    }
    chart.Build(title, width, height);

    std::ostringstream stream(std::ios::binary);
    if (svg)
        chart.WriteSVG(stream);
    else
        chart.WritePNG(stream);
    const VIBBlob picture = VIBBlob::FromBytes(stream.str());
    const std::wstring reference = embedPictures_
                                       ? L"data:" + mimeType + L";base64," + UTF8ToWString(picture.ToBase64())
                                       : SavePicture(picture, L"", MimeToExtension(mimeType));
    if (picture.GetSize() > 0) {
        const VXmlNodePtr parent = node->parent;
        for (VXmlNodePtr child = node->children; child; child = child->next) {
            // The copy is filled and attached before ProcessNode, so instructions inside it see
            // the reference and have a parent for their own results. Text between the elements is
            // copied too.
            const VXmlNodePtr copy = CloneNode(child, parent);
            SubstituteData(copy, L"chart", reference);
            AppendChild(parent, copy);
            ProcessNode(copy);
        }
    }
    DeleteNode(node);
}
