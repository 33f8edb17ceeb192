// Decorations of a chart: frames, grid lines, header; and where labels stand.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "grlib/areaframe.h"
#include "grlib/bargraphs.h"
#include "grlib/fonts.h"
#include "grlib/gridlines.h"
#include "grlib/header.h"
#include "grlib/legend.h"
#include "grlib/linegraph.h"
#include "grlib/textgraph.h"
#include "raster.h"

namespace {

using raster::InkColumns;
using raster::InkRows;
using Runs = std::vector<std::pair<int, int>>;

// Draws chart decorations on small in-memory pages and checks the pixels that come out. The
// drawing tests share one path: an area is placed on a white page, an element is added to the
// page's "Test" layer, the page is rendered, and ink is looked for at computed rows or columns.
// Lengths in centimetres become pixels at 96 per 2.54 cm, so the expected positions follow from
// the area's size and the axis step. The last two tests draw nothing: they check label anchor
// arithmetic and the constructors' refusal of null pointers.
std::shared_ptr<VArea> MakeArea(double x, double y, double width, double height) {
    auto area = std::make_shared<VArea>();
    area->SetPosition(x, y);
    area->SetSize(width, height);
    return area;
}

// The run positions, each allowed to lie one pixel either way of the expected one.
void ExpectLinesAt(const Runs& runs, const std::vector<int>& expected, const std::string& what) {
    // The fatal check guards the indexing of expected below, but it returns only from this helper;
    // a caller that goes on to index the runs must check their number itself.
    ASSERT_EQ(runs.size(), expected.size()) << what;
    for (size_t i = 0; i < runs.size(); ++i) {
        // The second member of a run is its last inked pixel, inclusive, so a difference of 1
        // allows a line whose ink is spread over two neighbouring pixels.
        EXPECT_LE(runs[i].second - runs[i].first, 1) << what << ": a line one pixel wide";
        EXPECT_LE(std::abs(runs[i].first - expected[i]), 1) << what << ": line " << i;
    }
}

TEST(AreaFrame, DrawsTheSidesOfItsMask) {
    struct Case {
        int sides;
        bool top, left, bottom, right;
    };
    // Each side alone, then a combination, then all four. Mask 5 joins top and bottom, which shows
    // that the sides are independent bits.
    const Case cases[] = {
        {kSideTop, true, false, false, false},    {kSideLeft, false, true, false, false},
        {kSideBottom, false, false, true, false}, {kSideRight, false, false, false, true},
        {5, true, false, true, false},            {kSideAll, true, true, true, true},
    };
    for (const Case& c : cases) {
        auto page = raster::WhitePage(100, 100);
        // The sides fall at x 20 and 80 and at y 20 and 60; the probes below sit halfway along
        // each of them.
        auto area = MakeArea(20, 20, 60, 40);
        page->GetLayer(L"Test")->AddElement(
            std::make_shared<VAreaFrameElement>(area, page->GetDevice(), 0.2, c.sides));
        const VRGBImage image = raster::Render(*page);
        const std::string what = "mask " + std::to_string(c.sides);
        // Comparing with the flag checks both ways: a side in the mask must be black, and a side
        // outside it must not be.
        EXPECT_EQ(raster::Near(image, 50, 20, raster::kBlack, 1, 0), c.top) << what;
        EXPECT_EQ(raster::Near(image, 20, 40, raster::kBlack, 1, 0), c.left) << what;
        EXPECT_EQ(raster::Near(image, 50, 60, raster::kBlack, 1, 0), c.bottom) << what;
        EXPECT_EQ(raster::Near(image, 80, 40, raster::kBlack, 1, 0), c.right) << what;
        // The interior is taken two pixels inside the frame, so that the ink of the lines
        // themselves does not count.
        EXPECT_TRUE(raster::AllWhite(image, 22, 22, 78, 58)) << what;
    }
}

TEST(GridLines, VerticalLinesComeEveryStepOrEveryHalfStepOnANarrowWindow) {
    struct Case {
        double width, max;
        std::vector<int> columns;  // within the area; the first is the zero line
    };
    const Case cases[] = {
        // 0.7 per cm over 1.59 cm: every 0.35.
        {60, 1, {3, 22, 41}},
        // 0.7 per cm over 3.18 cm: every 0.7.
        {120, 2, {6, 44, 82, 119}},
    };
    for (const Case& c : cases) {
        auto page = raster::WhitePage(c.width + 20, 60);
        auto axes = std::make_shared<VAxes>(MakeArea(10, 10, c.width, 40), page->GetDevice());
        axes->FitXRange(0, c.max);
        // The expected columns hold only for this step, so the test stops here if the axis chose
        // another.
        ASSERT_EQ(axes->GetStepX(), 0.7);
        page->GetLayer(L"Test")->AddElement(std::make_shared<VGridLinesXElement>(axes, false));
        const VRGBImage image = raster::Render(*page);
        const Runs runs = InkColumns(image, 0, 10, image.width, 50);
        std::vector<int> expected;
        // The area starts 10 pixels into the page, and the runs are counted in page columns.
        for (int column : c.columns) expected.push_back(10 + column);
        ExpectLinesAt(runs, expected, "width " + std::to_string(int(c.width)));
        // A failed count inside ExpectLinesAt does not end this test, and runs[0] and runs[1]
        // below need not exist then.
        if (runs.size() != expected.size()) continue;
        // The zero line is darker than the others; both are dashed from the top.
        EXPECT_TRUE(raster::Near(image, runs[0].first, 11, raster::OverWhite(0x00000064), 1, 1));
        EXPECT_TRUE(raster::Near(image, runs[1].first, 11, raster::OverWhite(0x00000032), 1, 1));
    }
}

TEST(GridLines, ZeroLinesAndVerticalLinesStayOffTheEdgesOtherHorizontalLinesNot) {
    // A 76-pixel area is 2.01 cm: at the step 0.9999999999999999 per cm the
    // lines fall on both edges and in the middle.
    struct Case {
        bool vertical;
        double min, max;
        std::vector<int> lines;  // page rows (columns) with a line
        std::vector<int> empty;  // and without one
    };
    // The range of 2 takes 75.6 of the 76 pixels, so its ends fall 0.2 pixels inside the edges: at
    // 10, 48 and 86 on the page. Rows grow downwards, so for horizontal lines the smallest value
    // is at 86 and the largest at 10.
    const Case cases[] = {
        // Zero on the bottom edge: left out; the top edge line is drawn.
        {false, 0, 2, {10, 48}, {86}},
        // Zero on the top edge: left out; the bottom edge line is drawn.
        {false, -2, 0, {48, 86}, {10}},
        // Zero on the left edge and 2 on the right edge: both left out.
        {true, 0, 2, {48}, {10, 86}},
    };
    for (const Case& c : cases) {
        // The page is higher than it is wide to leave room below the area, which ends at row 86,
        // for the labels of the vertical lines.
        auto page = raster::WhitePage(100, 130);
        auto axes = std::make_shared<VAxes>(MakeArea(10, 10, 76, 76), page->GetDevice());
        std::shared_ptr<VElement> lines;
        if (c.vertical) {
            axes->FitXRange(c.min, c.max);
            lines = std::make_shared<VGridLinesXElement>(axes, true);
        } else {
            axes->FitYRange(c.min, c.max);
            lines = std::make_shared<VGridLinesYElement>(axes, false, VGridLinesYElement::kLabelsLeft);
        }
        page->GetLayer(L"Test")->AddElement(lines);
        const VRGBImage image = raster::Render(*page);
        // The axis letter is needed to tell the cases apart, since two of them start at 0.
        const std::string what = std::string(c.vertical ? "x " : "y ") + std::to_string(c.min);
        // The scan keeps inside the area along the lines but crosses the whole page in the other
        // direction. Labels below row 86 therefore do not count as vertical lines, while a stray
        // line outside the area would be found.
        const Runs runs = c.vertical ? InkColumns(image, 0, 11, 100, 85) : InkRows(image, 11, 0, 85, 130);
        ExpectLinesAt(runs, c.lines, what);
        // The pixel on either side is checked too, because ExpectLinesAt would accept a line there
        // as being at this position.
        for (int position : c.empty)
            for (int p = position - 1; p <= position + 1; ++p)
                EXPECT_TRUE(c.vertical ? raster::AllWhite(image, p, 11, p + 1, 85)
                                       : raster::AllWhite(image, 11, p, 85, p + 1))
                    << what << ": nothing at " << p;
        // The middle line, dashed from its start.
        const std::uint32_t colour = c.vertical ? 0x00000032 : 0x00000040;
        // This probes fixed page positions instead of the runs, so it needs no guard against a
        // wrong number of lines.
        EXPECT_TRUE(c.vertical ? raster::Near(image, 48, 11, raster::OverWhite(colour), 1, 1)
                               : raster::Near(image, 11, 48, raster::OverWhite(colour), 1, 1))
            << what;
        if (c.vertical) {
            // Only the middle line has its label below the area, reading downwards.
            EXPECT_TRUE(raster::AllWhite(image, 0, 88, 40, 130)) << "no label for the zero line";
            EXPECT_FALSE(raster::AllWhite(image, 46, 88, 70, 130)) << "the label 1.00";
        }
    }
}

TEST(GridLines, HorizontalLabelsStandOnTheChosenSide) {
    for (int side : {VGridLinesYElement::kLabelsLeft, 1}) {
        auto page = raster::WhitePage(240, 100);
        // The area covers columns 80 to 160, which leaves 80 columns on each side for labels. The
        // two scans below stop at its edges, so they see labels and not grid lines.
        auto axes = std::make_shared<VAxes>(MakeArea(80, 10, 80, 76), page->GetDevice());
        axes->FitYRange(0, 2);
        page->GetLayer(L"Test")->AddElement(std::make_shared<VGridLinesYElement>(axes, true, side));
        const VRGBImage image = raster::Render(*page);
        const Runs left = InkColumns(image, 0, 0, 80, 100);
        const Runs right = InkColumns(image, 160, 0, 240, 100);
        // 0.1 cm in pixels, about 3.8: left labels should end near 76.2 and right labels begin
        // near 163.8.
        const double gap = 0.1 * 96 / 2.54;
        if (side == VGridLinesYElement::kLabelsLeft) {
            // Fatal, because back() on an empty vector is undefined; the same goes for front() in
            // the other branch.
            ASSERT_FALSE(left.empty());
            EXPECT_TRUE(right.empty());
            // The labels end 0.1 cm left of the area (glyphs keep a pixel of bearing).
            EXPECT_NEAR(left.back().second + 1, 80 - gap, 2);
        } else {
            ASSERT_FALSE(right.empty());
            EXPECT_TRUE(left.empty());
            EXPECT_NEAR(right.front().first, 160 + gap, 2);
        }
    }
}

TEST(GridLines, FarFromTheOriginTheSameLinesAreDrawnAndThePaintEnds) {
    // 6e11 is a multiple of both steps, so the lines fall on the same pixels.
    const double offset = 6e11;
    // The area fills the page and labels are off, so all ink comes from lines. The runs record
    // positions and not colours, so the darker zero line near the origin does not spoil the
    // comparison with the far range.
    const auto xLines = [](double from) {
        auto page = raster::WhitePage(600, 100);
        auto axes = std::make_shared<VAxes>(MakeArea(0, 0, 600, 100), page->GetDevice());
        axes->FitXRange(from, from + 70);
        page->GetLayer(L"Test")->AddElement(std::make_shared<VGridLinesXElement>(axes, false));
        const VRGBImage image = raster::Render(*page);
        return InkColumns(image, 0, 0, 600, 100);
    };
    // The range starts 100 above the given value, which keeps zero out of view at both offsets
    // used for the exact comparison.
    const auto yLines = [](double from) {
        auto page = raster::WhitePage(100, 500);
        auto axes = std::make_shared<VAxes>(MakeArea(0, 0, 100, 500), page->GetDevice());
        axes->FitYRange(from + 100, from + 170);
        page->GetLayer(L"Test")->AddElement(
            std::make_shared<VGridLinesYElement>(axes, false, VGridLinesYElement::kLabelsLeft));
        const VRGBImage image = raster::Render(*page);
        return InkRows(image, 0, 0, 100, 500);
    };
    // Every 5 from 0 to 70 and every 6 from 96 to 174.
    const Runs nearX = xLines(0);
    // 600 pixels are 15.875 cm; at 5 per cm they span 79.4 units centred on 35, from -4.7 to 74.7,
    // which holds the 15 multiples of 5 from 0 to 70.
    EXPECT_EQ(nearX.size(), 15u);
    EXPECT_EQ(xLines(offset), nearX);
    const Runs nearY = yLines(0);
    EXPECT_EQ(nearY.size(), 14u);
    EXPECT_EQ(yLines(offset), nearY);
    // Where the doubles no longer tell one step from the next the paint still ends.
    EXPECT_LE(xLines(1e17).size(), 15u);
    // Near 1e17 neighbouring doubles are 16 apart, so adding 5 or 6 gives the same number back,
    // and a loop that advances by adding the step would never end. Only an upper bound is checked,
    // as the positions have no precision left.
    EXPECT_LE(yLines(1e17).size(), 14u);
}

TEST(Header, LinesAreCentredOneAndAHalfOwnHeightsApart) {
    auto page = raster::WhitePage(400, 200);
    auto area = MakeArea(0, 0, 400, 200);
    auto header = std::make_shared<VHeaderElement>(area, page->GetDevice());
    const std::vector<std::wstring> lines = {L"НЕТ", L"ТЕМА НИЖЕ", L"ЕНТ"};
    for (const auto& line : lines) header->AddLine(line);
    page->GetLayer(L"Test")->AddElement(header);
    const VRGBImage image = raster::Render(*page);

    // Capitals without descenders: the ink ends on the baseline.
    const Runs rows = InkRows(image, 0, 0, 400, 200);
    // One run of rows per line of text: the lines must be separated by blank rows, and the index
    // of a run is then the index of its text.
    ASSERT_EQ(rows.size(), lines.size());
    for (size_t i = 0; i < lines.size(); ++i) {
        const cairo_text_extents_t extents =
            raster::WindowTextExtents(GetBoldFontFace(), page->GetDevice()->GetBaseFontSize(), lines[i]);
        // Each baseline is computed from that line's own height: a height of 10 gives 15 for the
        // first line, 30 for the second and 45 for the third.
        const double baseline = (extents.height / 2 + extents.height) * double(i + 1);
        EXPECT_NEAR(rows[i].second + 1, baseline, 1) << "line " << i;
        const Runs columns = InkColumns(image, 0, rows[i].first, 400, rows[i].second + 1);
        ASSERT_FALSE(columns.empty());
        // The end column is inclusive, hence the + 1 before halving; 200 is the middle of the
        // 400-pixel area.
        EXPECT_NEAR((columns.front().first + columns.back().second + 1) / 2.0, 200, 2) << "line " << i;
    }
}

TEST(PlaceLabel, EightPositionsInBothOrientations) {
    // Point (100, 50), label 20 wide and 8 high, distance 3 along x and 2
    // along y, area 200 high.
    struct Case {
        int position;
        double hx, hy;  // horizontal label
        double vx, vy;  // vertical label
    };
    // The anchor is where the text's baseline starts: the bottom left corner of a horizontal
    // label, the bottom right corner of a vertical one, which runs upwards. Below the point, the
    // horizontal label gets y = 50 + 2 + 8 = 60 and the vertical one 50 + 2 + 20 = 72, since its
    // width now counts as height. The inside and outside positions ignore the point's y and
    // measure from 0 or 200.
    const Case cases[] = {
        {kLabelAbove, 90, 48, 104, 48},          {kLabelBelow, 90, 60, 104, 72},
        {kLabelLeft, 77, 54, 97, 60},            {kLabelRight, 103, 54, 111, 60},
        {kLabelInsideBottom, 90, 198, 104, 198}, {kLabelOutsideBottom, 90, 210, 104, 222},
        {kLabelOutsideTop, 90, -2, 104, -2},     {kLabelInsideTop, 90, 10, 104, 22},
    };
    for (const Case& c : cases) {
        const auto horizontal = GetLabelAnchor(c.position, 0, 100, 50, 20, 8, 3, 2, 200);
        const auto vertical = GetLabelAnchor(c.position, kLabelVertical, 100, 50, 20, 8, 3, 2, 200);
        // An unknown position yields an empty result, so both are checked before they are
        // dereferenced.
        ASSERT_TRUE(horizontal && vertical) << c.position;
        EXPECT_EQ(horizontal->x, c.hx) << c.position;
        EXPECT_EQ(horizontal->y, c.hy) << c.position;
        EXPECT_EQ(vertical->x, c.vx) << c.position;
        EXPECT_EQ(vertical->y, c.vy) << c.position;
    }
    // Values just past either end of the eight positions give no anchor.
    EXPECT_FALSE(GetLabelAnchor(8, 0, 100, 50, 20, 8, 3, 2, 200));
    EXPECT_FALSE(GetLabelAnchor(-1, kLabelVertical, 100, 50, 20, 8, 3, 2, 200));
    // Orientations other than 1 are horizontal.
    EXPECT_EQ(GetLabelAnchor(kLabelBelow, 2, 100, 50, 20, 8, 3, 2, 200)->y, 60);
}

TEST(ChartElements, RefuseEmptyPointers) {
    auto area = std::make_shared<VArea>();
    auto device = std::make_shared<VDrawingDevice>();
    auto axes = std::make_shared<VAxes>(area, device);
    // Each entry pairs a constructor call with the source file its error must name. The three
    // graph types all report graph.cpp, not a file of their own.
    const std::vector<std::pair<std::string, std::function<void()>>> cases = {
        {"areaframe.cpp", [&] { VAreaFrameElement(nullptr, device, 0.2, 15); }},
        {"areaframe.cpp", [&] { VAreaFrameElement(area, nullptr, 0.2, 15); }},
        {"gridlines.cpp", [&] { VGridLinesXElement(nullptr, true); }},
        {"gridlines.cpp", [&] { VGridLinesYElement(nullptr, true, -1); }},
        {"header.cpp", [&] { VHeaderElement(nullptr, device); }},
        {"legend.cpp", [&] { VLegendElement(nullptr, false); }},
        {"graph.cpp", [&] { VBarGraph(nullptr, axes, 0, 0, 0.2, 0, true); }},
        {"graph.cpp", [&] { VLineGraph(nullptr, axes, 0, 0, 0.2, 15, VDash{}, VDash{}); }},
        {"graph.cpp", [&] { VTextGraph(nullptr, axes, 1, 5); }},
    };
    for (const auto& [file, make] : cases) {
        try {
            make();
            // Reached only if the constructor did not throw; the failure is not fatal, so the
            // remaining cases still run.
            ADD_FAILURE() << file << ": no error";
        } catch (const std::runtime_error& e) {
            // rfind with position 0 tests for a prefix; whatever follows the colon after the file
            // name is left unchecked.
            EXPECT_EQ(std::string(e.what()).rfind("Null pointer [" + file + ":", 0), 0u) << e.what();
        }
    }
    // Unlike the frame, the header accepts a null device at construction; nothing is drawn with it
    // here.
    EXPECT_NO_THROW(VHeaderElement(area, nullptr));
}

}  // namespace
