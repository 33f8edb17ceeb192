/*
 * Builds a report page from series descriptions. Build creates the layers and the areas first,
 * then turns each description into a data series and a graph that share one pair of axes. The
 * scales are fitted once the axes know all series, and finally the graph area may shrink to make
 * room for texts under it. Frames, grid lines, legend and graphs hold the same area or axes
 * object, so that late change needs no rebuilding of elements.
 */
#include "grlib/dbchart.h"

#include <boost/algorithm/string/case_conv.hpp>

#include <algorithm>

#include "baselib/exceptions.h"
#include "grlib/areaframe.h"
#include "grlib/axes.h"
#include "grlib/background.h"
#include "grlib/bargraphs.h"
#include "grlib/cairoutil.h"
#include "grlib/gridlines.h"
#include "grlib/header.h"
#include "grlib/legend.h"
#include "grlib/linegraph.h"
#include "grlib/querydata.h"
#include "grlib/stickgraph.h"
#include "grlib/textgraph.h"

namespace {

// Line width of frames and graphs, millimetres.
constexpr double kLineWidthMm = 0.2;
// The bands of the page: the header on top, the value labels left and below.
constexpr double kHeaderHeight = 50;
constexpr double kLabelBand = 50;

std::shared_ptr<VElement> MakeGraph(const VDBChartSeries& description, const std::shared_ptr<VQueryData>& series,
                                    const std::shared_ptr<VAxes>& axes) {
    // The classic locale keeps the comparison independent of the user's locale settings.
    const std::wstring type = boost::algorithm::to_upper_copy(description.type, std::locale::classic());
    const std::uint32_t color = description.color;
    const std::uint32_t fill = description.fillColor;
    if (type == L"BARCHART")
        return std::make_shared<VBarGraph>(series, axes, color, fill, kLineWidthMm, kClipAll, true);
    if (type == L"SQUARE")
        return std::make_shared<VSquareGraph>(series, axes, color, fill, kLineWidthMm, kClipAll, true);
    // A text series takes neither colour; its description's colour still goes to the legend.
    if (type == L"XTEXT") return std::make_shared<VTextGraph>(series, axes, kLabelVertical, kLabelOutsideBottom);
    if (type == L"LINE")
        return std::make_shared<VLineGraph>(series, axes, color, fill, kLineWidthMm, kClipAll, VDash{}, VDash{});
    if (type == L"STICK")
        return std::make_shared<VStickGraph>(series, axes, color, fill, kLineWidthMm, kClipAll, true);
    throw V_RUNTIME_ERROR(L"Тип графика " + description.type + L" не поддерживается");
}

// The band below the graph area grows to hold the texts along its bottom
// edge below the value labels of the x grid lines, up to half the page under
// the header; the area gives up that height and the Y scale is fitted anew.
// Texts longer than the band are cut.
void MakeRoomForBottomTexts(VArea& area, VAxes& axes, const VGridLinesXElement* grid,
                            const std::vector<std::shared_ptr<VTextGraph>>& texts, double width, double height) {
    // Without text series the area and the scales stay as Build has set them.
    if (texts.empty()) return;
    // Texts can be measured only through a cairo context, so a one-pixel surface supplies one;
    // nothing on it is kept.
    VCairoSurface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1));
    VCairoContext cr(cairo_create(surface.get()));
    const double values = grid ? grid->GetLabelDepth(cr.get()) : 0;
    double longest = 0;
    for (const auto& text : texts) longest = std::max(longest, text->GetLabelLength(cr.get()));
    const double distance = axes.CmToDeviceY(0.1);
    // The outer max keeps the upper bound of the clamp from falling below the lower one: a height
    // of 120 gives (120 - 50) / 2 = 35, which is raised to 50.
    const double most = std::max(kLabelBand, (height - kHeaderHeight) / 2);
    // With height 600, value labels 30 deep, a longest text of 100 and a distance of 4, the band
    // is 30 + 100 + 8 = 138. A longest text of 300 would ask for 338 and get the limit of 275.
    const double band = std::clamp(values + longest + 2 * distance, kLabelBand, most);
    area.SetSize(width - kLabelBand, height - kHeaderHeight - band);
    // The area has a new height, so the earlier Y fit no longer matches it; its width is unchanged
    // and X needs no new fit.
    axes.FitY();
    // The texts start below the value labels and get what is left: 138 - 30 - 8 = 100 in the first
    // case above, 275 - 30 - 8 = 237 in the limited one.
    for (const auto& text : texts) text->SetBottomRoom(values, band - values - 2 * distance);
}

}  // namespace

VDBChart::VDBChart(std::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> transaction)
    : database_(std::move(database)), transaction_(std::move(transaction)) {}

VDBChart::~VDBChart() = default;

const VDBChartSeries& VDBChart::GetSeries(size_t index) const {
    if (index >= series_.size()) throw V_OUT_OF_BOUNDS();
    return series_[index];
}

void VDBChart::Build(const std::wstring& title, double width, double height) {
    SetResolution(96, 96);
    SetSize(width, height);
    // Layers are painted in this order, so graphs cover the grid lines and the legend lies on top.
    for (const wchar_t* layer : {L"Background", L"Frames", L"GridLines", L"Graph", L"Legend"}) AddLayer(layer);
    const std::shared_ptr<VDrawingDevice>& device = GetDevice();

    GetLayer(L"Background")->AddElement(std::make_shared<VBackgroundElement>(0xFFFFFFFF));

    auto headerArea = std::make_shared<VArea>();
    headerArea->SetPosition(0, 0);
    headerArea->SetSize(width, kHeaderHeight);
    auto header = std::make_shared<VHeaderElement>(headerArea, device);
    header->AddLine(title);
    GetLayer(L"Frames")->AddElement(header);

    auto graphArea = std::make_shared<VArea>();
    graphArea->SetPosition(kLabelBand, kHeaderHeight);
    // A page of 800 by 600 starts with an area of 750 by 500 at (50, 50), which reaches the right
    // edge of the page.
    graphArea->SetSize(width - kLabelBand, height - kHeaderHeight - kLabelBand);
    auto axes = std::make_shared<VAxes>(graphArea, device);
    GetLayer(L"Frames")->AddElement(std::make_shared<VAreaFrameElement>(graphArea, device, kLineWidthMm, kSideAll));

    auto legend = std::make_shared<VLegendElement>(axes, false);
    GetLayer(L"Legend")->AddElement(legend);
    if (showYLines_)
        GetLayer(L"GridLines")
            ->AddElement(std::make_shared<VGridLinesYElement>(axes, showYCoord_, VGridLinesYElement::kLabelsLeft));
    // Stays null when the x lines are off; the bottom band then reserves no depth for value
    // labels.
    std::shared_ptr<VGridLinesXElement> gridX;
    if (showXLines_) {
        gridX = std::make_shared<VGridLinesXElement>(axes, showXCoord_);
        GetLayer(L"GridLines")->AddElement(gridX);
    }

    std::vector<std::shared_ptr<VTextGraph>> bottomTexts;
    for (const VDBChartSeries& description : series_) {
        auto series = std::make_shared<VQueryData>(database_, transaction_, description.query);
        const std::shared_ptr<VElement> graph = MakeGraph(description, series, axes);
        // The cast picks out the text graphs, whose lengths are needed once all series are in.
        if (auto text = std::dynamic_pointer_cast<VTextGraph>(graph)) bottomTexts.push_back(text);
        GetLayer(L"Graph")->AddElement(graph);
        if (!description.legend.empty()) {
            series->SetName(description.legend);
            legend->AddItem(series, description.color);
        }
        axes->AddData(series);
    }
    // Fitting waits until the loop has given the axes every series.
    axes->FitX();
    axes->FitY();
    // Comes last because it needs the complete list of texts; it fits Y a second time if there are
    // any.
    MakeRoomForBottomTexts(*graphArea, *axes, gridX.get(), bottomTexts, width, height);
}
