// Charts of report templates: series queries turned into a finished page.
#include <gtest/gtest.h>

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <iostream>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "chart_fixture.h"
#include "common/test_support.h"
#include "db_fixture.h"
#include "grlib/dbchart.h"
#include "grlib/fonts.h"
#include "grlib/textgraph.h"
#include "raster.h"

namespace {

using charttest::kGreen;
using charttest::kGreenFill;
using raster::Near;
using raster::OverWhite;

using raster::kPixelsPerCm;
constexpr std::uint32_t kRed = 0xFF0000FF;
constexpr std::uint32_t kBlue = 0x0000FFFF;

class DbChart : public DbFixture {
protected:
    // An 800 × 600 chart without grid lines and value labels.
    std::unique_ptr<VDBChart> Build(const std::vector<VDBChartSeries>& series) {
        auto chart = std::make_unique<VDBChart>(Database(), transaction_);
        chart->SetShowXLines(false);
        chart->SetShowXCoord(false);
        chart->SetShowYLines(false);
        chart->SetShowYCoord(false);
        for (const auto& s : series) chart->AddSeries(s);
        try {
            chart->Build(L"", 800, 600);
        } catch (const VException& e) {
            ADD_FAILURE() << WStringToUTF8(e.GetFullText());
        }
        return chart;
    }
};

// Extents of a text in the normal face at the base size.
cairo_text_extents_t TextExtents(const std::wstring& text) {
    return raster::WindowTextExtents(GetNormalFontFace(), 0.25 * kPixelsPerCm, text);
}
double TextWidth(const std::wstring& text) { return TextExtents(text).width; }

// The graph area (50, 50) 750 × 500 with its origin in the middle; the steps
// that the scales chose.
struct Scale {
    double originX, stepX, originY, stepY;
    int X(double x) const { return 50 + int(std::floor(375 + (x - originX) / stepX * kPixelsPerCm + 0.5)); }
    int Y(double y) const { return 50 + int(std::floor(250 - (y - originY) / stepY * kPixelsPerCm + 0.5)); }
};

TEST_F(DbChart, TypesAreReadInAnyLetterCaseAndOthersFail) {
    const wchar_t* query = L"select 1 as x, 2 as y, 1 as size_x, 'a' as label from rdb$database";
    for (const wchar_t* type : {L"barchart", L"Square", L"XTEXT", L"line", L"sTick"}) {
        auto chart = Build({{query, type, L"", kGreen, kGreenFill}});
        EXPECT_EQ(chart->GetLayer(L"Graph")->GetElementCount(), 1u) << WStringToUTF8(type);
        EXPECT_NO_THROW(raster::Render(*chart));
    }

    VDBChart chart(Database(), transaction_);
    chart.AddSeries({query, L"LINE", L"", kGreen, kGreenFill});
    chart.AddSeries({query, L"AREA", L"", kGreen, kGreenFill});
    try {
        chart.Build(L"", 800, 600);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("Тип графика AREA не поддерживается [dbchart.cpp:", 0), 0u) << e.what();
    }
    EXPECT_EQ(chart.GetLayer(L"Graph")->GetElementCount(), 1u) << "the series before it stays built";
    EXPECT_EQ(chart.GetSeries(1).type, L"AREA");
    EXPECT_THROW(chart.GetSeries(2), std::out_of_range);
}

TEST_F(DbChart, PixelsOfBarsAndALineOnTheFramedArea) {
    auto chart = Build({
        // Negative heights bring the zero line into the scale.
        {L"select 10 as x, 20 as y, 20 as size_x, -20 as size_y from rdb$database"
         L" union all select 40, 30, 20, -30 from rdb$database order by 1",
         L"BARCHART", L"Столбцы", kGreen, kGreenFill},
        {L"select 0 as x, 60 as y, 0 as flags from rdb$database union all select 20, 70, 0 from rdb$database"
         L" union all select 40, 80, 1 from rdb$database union all select 70, 90, 1 from rdb$database order by 1",
         L"LINE", L"", kRed, kBlue},
    });
    const VRGBImage image = raster::Render(*chart);
    ASSERT_EQ(image.width, 800);
    ASSERT_EQ(image.height, 600);
    // X 0..70: 35 / 4 cm fit into 375 pixels; Y 0..90: 45 / 7 cm into 250.
    const Scale scale{35, 4, 45, 7};

    // White page: corners, the bands for labels, an empty part of the area.
    for (auto [x, y] : {std::pair{2, 2}, {797, 597}, {25, 300}, {400, 575}, {700, 300}})
        EXPECT_EQ(raster::At(image, x, y), raster::kWhite) << x << "," << y;
    // Black frame on the left, top and bottom edges of the area.
    EXPECT_TRUE(Near(image, 50, 300, raster::kBlack, 1, 0)) << "left edge";
    EXPECT_TRUE(Near(image, 400, 50, raster::kBlack, 1, 0)) << "top edge";
    EXPECT_TRUE(Near(image, 700, 550, raster::kBlack, 1, 0)) << "bottom edge";
    // Inside the first bar: the fill over white.
    EXPECT_TRUE(Near(image, scale.X(20), scale.Y(10), OverWhite(kGreenFill), 0, 1));
    EXPECT_TRUE(Near(image, scale.X(50), scale.Y(25), OverWhite(kGreenFill), 0, 1));
    // The line takes the style of the point each segment starts from.
    struct Segment {
        double x, y;
        std::uint32_t colour, other;
    };
    for (const Segment& s : {Segment{10, 65, kRed, kBlue}, {30, 75, kRed, kBlue}, {55, 85, kBlue, kRed}}) {
        EXPECT_TRUE(Near(image, scale.X(s.x), scale.Y(s.y), OverWhite(s.colour), 1, 0)) << s.x;
        EXPECT_FALSE(Near(image, scale.X(s.x), scale.Y(s.y), OverWhite(s.other), 2, 0)) << s.x;
    }
}

TEST_F(DbChart, EveryGraphStaysInsideTheArea) {
    // Far too wide for the largest step: the graph runs over every edge.
    const wchar_t* query =
        L"select 0 as x, 100000 as y, 100000 as size_x, -100000 as size_y, 'метка' as label from rdb$database";
    for (const wchar_t* type : {L"SQUARE", L"BARCHART"}) {
        auto chart = Build({{query, type, L"", kGreen, kGreenFill}});
        const VRGBImage image = raster::Render(*chart);
        const std::string what = WStringToUTF8(type);
        EXPECT_TRUE(Near(image, 400, 300, OverWhite(kGreenFill), 0, 1)) << what;
        EXPECT_TRUE(raster::AllWhite(image, 0, 0, 800, 47)) << what << ": header band";
        EXPECT_TRUE(raster::AllWhite(image, 0, 53, 47, 600)) << what << ": left band";
        EXPECT_TRUE(raster::AllWhite(image, 53, 553, 800, 600)) << what << ": bottom band";
    }
}

TEST_F(DbChart, ABarLabelIsCentredOnThePartOfTheBarInsideTheArea) {
    // The scale fits 300 to 1000: the zero line, where the bars stand, lies
    // far below the area.
    auto chart = Build({{L"select 10 as x, 20 as size_x, 300 as y, 'ААА' as label from rdb$database union all "
                         L"select 40, 20, 1000, 'БББББ' from rdb$database order by 1",
                         L"BARCHART", L"", kGreen, kGreenFill}});
    const VRGBImage image = raster::Render(*chart);
    // The second bar: its columns and rows of fill.
    const auto filled = [&](int x, int y) { return raster::At(image, x, y) == OverWhite(kGreenFill); };
    int left = 0, right = 0, top = 0, bottom = 0;
    for (int x = 51; x < 799; ++x)
        if (filled(x, 100)) {
            if (!left) left = x;
            right = x;
        }
    ASSERT_GT(right, left);
    const int middle = (left + right) / 2;
    for (int y = 51; y < 600; ++y)
        if (filled(middle - 1, y) || filled(left + 1, y)) {
            if (!top) top = y;
            bottom = y;
        }
    EXPECT_LE(bottom, 550) << "the bar ends at the frame";
    std::vector<int> ink;
    for (int y = top; y <= bottom; ++y)
        for (int x = left + 1; x < right; ++x)
            if (raster::At(image, x, y) == raster::kBlack) {
                ink.push_back(y);
                break;
            }
    ASSERT_FALSE(ink.empty()) << "no label";
    EXPECT_NEAR((ink.front() + ink.back()) / 2.0, (top + bottom) / 2.0, 2);
    EXPECT_NEAR(ink.back() - ink.front() + 1, TextWidth(L"БББББ"), 2);
}

// The extents of the normal face at the base size, which set a legend row's height.
cairo_font_extents_t FontExtents() { return raster::WindowFontExtents(GetNormalFontFace(), 0.25 * kPixelsPerCm); }

// The rows (y) of the page's band 50..150 × 50..350 that hold the colour.
std::vector<int> ColourRows(const VRGBImage& image, std::uint32_t colour) {
    std::vector<int> rows;
    for (int y = 50; y < 150; ++y)
        for (int x = 50; x < 350; ++x)
            if (raster::At(image, x, y) == OverWhite(colour)) {
                rows.push_back(y);
                break;
            }
    return rows;
}

TEST_F(DbChart, LegendRowsSkipSeriesWithoutPoints) {
    auto chart = Build({
        {L"select 1 as x, 1 as y from rdb$database where 1 = 0", L"LINE", L"Пусто", kRed, kRed},
        {L"select 1 as x, 1 as y, 'a' as label from rdb$database", L"XTEXT", L"Синий", kBlue, kBlue},
    });
    const VRGBImage image = raster::Render(*chart);
    EXPECT_TRUE(ColourRows(image, kRed).empty()) << "the empty series has no row";
    const std::vector<int> blueRows = ColourRows(image, kBlue);
    ASSERT_FALSE(blueRows.empty());
    // Row 1: the baseline the font's ascent and a gap below the area's top.
    EXPECT_NEAR(blueRows.back() + 1, 50 + FontExtents().ascent + 0.01 * kPixelsPerCm, 1);
}

TEST_F(DbChart, LegendRowsAreAFontHeightApartAndDoNotOverlap) {
    // Rows spaced by the ink of each text would put the second, whose ink is
    // short, over the first, whose "ц" reaches below the baseline.
    const wchar_t* point = L"select 1 as x, 1 as y, 'a' as label from rdb$database";
    auto chart = Build({
        {point, L"XTEXT", L"Станции", kRed, kRed},
        {point, L"XTEXT", L"Возвышение", kBlue, kBlue},
    });
    const VRGBImage image = raster::Render(*chart);
    const std::vector<int> first = ColourRows(image, kRed);
    const std::vector<int> second = ColourRows(image, kBlue);
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(second.empty());
    EXPECT_LT(first.back(), second.front()) << "the rows overlap";
    // Both begin with a capital: their tops are a row apart.
    const cairo_font_extents_t font = FontExtents();
    EXPECT_NEAR(second.front() - first.front(), font.ascent + font.descent + 0.01 * kPixelsPerCm, 1.5);
}

TEST_F(DbChart, TextsAlongTheBottomStayOnThePageBelowTheValueLabels) {
    // The text stands at x = 0, where the zero line has its value label "0".
    const std::wstring line = L"select -10 as x, 0 as y from rdb$database union all select 10, 5 from rdb$database";
    struct Case {
        std::wstring label;
        bool whole;  // shown whole, else cut to the room
    };
    for (const Case& c : {Case{L"Москва-Пассажирская", true}, Case{std::wstring(120, L'Ж'), false}}) {
        SCOPED_TRACE(c.whole ? "short" : "long");
        VDBChart chart(Database(), transaction_);
        chart.AddSeries({line, L"LINE", L"", kGreen, kGreenFill});
        chart.AddSeries({L"select 0 as x, 2 as y, '" + c.label + L"' as label from rdb$database", L"XTEXT", L"",
                         kGreen, kGreenFill});
        ASSERT_NO_VEXCEPTION(chart.Build(L"", 800, 600));
        const VRGBImage image = raster::Render(chart);
        // The frame's bottom edge: the lowest black pixel of a column free of labels.
        int frame = 0;
        for (int y = 51; y < 600; ++y)
            if (raster::At(image, 60, y) == raster::kBlack) frame = y;
        EXPECT_LT(frame, 550) << "the band below the area grows";
        EXPECT_GE(frame, 324) << "at most half the page under the header";
        // Below the frame at x = 425: the value label "0", a gap, the text
        // (its letters, stacked, leave gaps of their own).
        const auto runs = raster::InkRows(image, 419, frame + 2, 432, 600);
        ASSERT_GE(runs.size(), 2u);
        EXPECT_LT(runs.back().second, 599) << "the text ends on the page";
        EXPECT_GT(runs[1].first, runs[0].second + 1) << "the text starts below the value label";
        EXPECT_NEAR(runs[0].second - runs[0].first + 1, TextWidth(L"0"), 1) << "the value label is whole";
        const int length = runs.back().second - runs[1].first + 1;
        if (c.whole) {
            EXPECT_NEAR(length, TextWidth(c.label), 2);
        }
    }
}

TEST_F(DbChart, VerticalLabelsAlongAnEdgeArePushedApart) {
    auto series = Series(L"select 10 as x, 5 as y, 'ААА' as label from rdb$database"
                         L" union all select 10.05, 5, 'БББ' from rdb$database order by 1");
    const double widest = std::max(TextWidth(L"ААА"), TextWidth(L"БББ"));
    struct Case {
        int orientation, position;
        bool pushed;
    };
    for (const Case& c : {Case{kLabelVertical, kLabelOutsideBottom, true}, Case{kLabelVertical, kLabelAbove, false},
                          Case{0, kLabelOutsideBottom, false}}) {
        auto page = raster::WhitePage(400, 200);
        auto area = std::make_shared<VArea>();
        area->SetPosition(50, 20);
        area->SetSize(300, 100);
        auto axes = std::make_shared<VAxes>(area, page->GetDevice());
        axes->FitXRange(0, 20);
        axes->FitYRange(0, 10);
        page->GetLayer(L"Test")->AddElement(std::make_shared<VTextGraph>(series, axes, c.orientation, c.position));
        const VRGBImage image = raster::Render(*page);
        const auto columns = raster::InkColumns(image, 0, 0, 400, 200);
        const std::string what = std::to_string(c.orientation) + "/" + std::to_string(c.position);
        ASSERT_FALSE(columns.empty()) << what;
        const int span = columns.back().second + 1 - columns.front().first;
        if (c.orientation == kLabelVertical) {
            // A vertical label is a text height wide.
            EXPECT_EQ(columns.size(), c.pushed ? 2u : 1u) << what;
            if (columns.size() == 2) {
                EXPECT_GE(columns[1].first - columns[0].first, 0.1 * kPixelsPerCm) << what;
            }
        } else {
            EXPECT_LE(span, widest + 2) << what << ": horizontal labels stay on their points";
        }
    }
}

TEST_F(DbChart, TwoSeriesWithLabelsWrittenAsPNGReadBack) {
    std::unique_ptr<VDBChart> chart;
    ASSERT_NO_VEXCEPTION(chart = charttest::MakeTrainTypesChart(Database(), transaction_));
    std::ostringstream png;
    chart->WritePNG(png);
    const std::string path = testing_support::ArtifactFolder() + "/train_types_chart.png";
    testing_support::WriteBytes(path, png.str());

    cairo_surface_t* read = cairo_image_surface_create_from_png(path.c_str());
    ASSERT_EQ(cairo_surface_status(read), CAIRO_STATUS_SUCCESS);
    ASSERT_EQ(cairo_image_surface_get_width(read), 800);
    ASSERT_EQ(cairo_image_surface_get_height(read), 600);
    // The same page painted again gives the same pixels.
    cairo_surface_t* painted = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 800, 600);
    cairo_t* cr = cairo_create(painted);
    chart->Paint(cr);
    cairo_destroy(cr);
    cairo_surface_flush(painted);
    size_t differing = 0, fill = 0, line = 0;
    for (int y = 0; y < 600; ++y) {
        const auto* a = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(read) +
                                                                y * cairo_image_surface_get_stride(read));
        const auto* b = reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(painted) +
                                                                y * cairo_image_surface_get_stride(painted));
        for (int x = 0; x < 800; ++x) {
            if ((a[x] & 0xFFFFFF) != (b[x] & 0xFFFFFF)) ++differing;
            if ((a[x] & 0xFFFFFF) == 0xAFFFAF) ++fill;
            // The line is anti-aliased here: reddish or bluish pixels.
            const int r = int(a[x] >> 16 & 0xFF), g = int(a[x] >> 8 & 0xFF), b = int(a[x] & 0xFF);
            if ((r > g + 60 && r > b + 60) || (b > r + 60 && b > g + 60)) ++line;
        }
    }
    cairo_surface_destroy(painted);
    cairo_surface_destroy(read);
    EXPECT_EQ(differing, 0u);
    EXPECT_GT(fill, 1000u) << "bars";
    EXPECT_GT(line, 50u) << "the line in both styles";
    std::cout << "written: " << path << "\n";
}

}  // namespace
