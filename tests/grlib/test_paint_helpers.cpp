// Colours, line widths, dashes, fonts and text.
#include <gtest/gtest.h>

#include <cairo.h>

#include <cmath>
#include <string>
#include <vector>

#include "baselib/text.h"
#include "grlib/color.h"
#include "grlib/device.h"
#include "grlib/fonts.h"
#include "grlib/strokes.h"

namespace {

// A context on a small image surface, released with the test.
class CairoTest : public ::testing::Test {
protected:
    // Runs before each test of the fixture, so line width, dashes, font and current point set by
    // one test do not leak into another.
    void SetUp() override {
        surface_ = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 10, 10);
        cr_ = cairo_create(surface_);
    }
    void TearDown() override {
        // cairo_create takes a reference of its own on the surface, so the context and the surface
        // each need their own release.
        cairo_destroy(cr_);
        cairo_surface_destroy(surface_);
    }
    std::vector<double> Dashes() {
        std::vector<double> dashes(size_t(cairo_get_dash_count(cr_)));
        // Starts at a value the check below rejects, so the check also shows that cairo filled it
        // in. A solid line has a dash count of 0 and gives an empty vector.
        double offset = -1;
        cairo_get_dash(cr_, dashes.data(), &offset);
        EXPECT_EQ(offset, 0);
        return dashes;
    }
    double TextWidth(cairo_font_face_t* face, const std::wstring& text) {
        SetFont(cr_, face, 20);
        cairo_text_extents_t extents;
        GetTextExtents(cr_, text, &extents);
        // Catches a face that loads but yields no visible glyphs.
        EXPECT_GT(extents.height, 0) << "face " << face;
        return extents.width;
    }

    cairo_surface_t* surface_ = nullptr;
    cairo_t* cr_ = nullptr;
};

TEST(Color, ParsesOneHexadecimalNumber) {
    struct Case {
        const wchar_t* text;
        std::uint32_t color;
    };
    const Case cases[] = {
        {L"ff0000ff", 0xFF0000FF}, {L"0xff0000ff", 0xFF0000FF}, {L"  0X3333FFFF", 0x3333FFFF},
        {L"12zz", 0x12},           {L"red", 0},                 {L"", 0},
        {L"0x", 0},                {L"00000040", 0x40},
    };
    // Leading spaces and a 0x prefix are optional, and reading stops at the first character that
    // is no hexadecimal digit: 12zz gives 0x12. Text without any digit gives 0 and no error.
    for (const Case& c : cases) EXPECT_EQ(ParseColor(c.text), c.color) << WStringToUTF8(c.text);
}

TEST(Color, ListsDropEmptyPieces) {
    struct Case {
        const wchar_t* text;
        std::vector<std::uint32_t> colors;
    };
    // Only empty pieces are dropped. A piece that is no number stays in the list as 0, so
    // ;red;0x10; gives two colours, 0 and 0x10.
    const Case cases[] = {
        {L"0x000000ff;;0xffffffff", {0x000000FF, 0xFFFFFFFF}},
        {L"", {}},
        {L";red;0x10;", {0, 0x10}},
    };
    for (const Case& c : cases) {
        const VColorList list = ParseColorList(c.text);
        EXPECT_EQ(list.colors, c.colors);
        EXPECT_EQ(list.shift, 0);
        EXPECT_EQ(list.alpha, 255);
    }
    const VColorList palette = GetDefaultPalette();
    ASSERT_EQ(palette.colors.size(), 10u);
    EXPECT_EQ(palette.colors.front(), 0x3333FFFFu);
    EXPECT_EQ(palette.colors.back(), 0x000000FFu);
}

TEST_F(CairoTest, ColourBytesGoToCairoAsFractions) {
    // Red is the highest byte and alpha the lowest, and four different bytes make a swapped
    // channel visible.
    const std::uint32_t c = 0x3366CC80;
    EXPECT_EQ(GetColorRed(c), 0x33);
    EXPECT_EQ(GetColorGreen(c), 0x66);
    EXPECT_EQ(GetColorBlue(c), 0xCC);
    EXPECT_EQ(GetColorAlpha(c), 0x80);
    // Adding 1 changes nothing but alpha, from 0x80 to 0x81, and that already counts as a
    // different colour.
    EXPECT_TRUE(ColorsDiffer(c, c + 1));
    EXPECT_FALSE(ColorsDiffer(c, c));
    SetSourceColor(cr_, c);
    double r, g, b, a;
    ASSERT_EQ(cairo_pattern_get_rgba(cairo_get_source(cr_), &r, &g, &b, &a), CAIRO_STATUS_SUCCESS);
    EXPECT_DOUBLE_EQ(r, 0x33 / 255.0);
    EXPECT_DOUBLE_EQ(g, 0x66 / 255.0);
    EXPECT_DOUBLE_EQ(b, 0xCC / 255.0);
    EXPECT_DOUBLE_EQ(a, 0x80 / 255.0);
}

TEST_F(CairoTest, LinesAreNeverThinnerThanOneUnit) {
    // Pairs of the width asked for and the width cairo must then hold. Zero and negative widths
    // are raised to 1 as well.
    const double cases[][2] = {{0.2, 1}, {0, 1}, {-3, 1}, {1, 1}, {1.01, 1.01}, {2.5, 2.5}};
    for (const auto& c : cases) {
        SetLineWidth(cr_, c[0]);
        EXPECT_EQ(cairo_get_line_width(cr_), c[1]) << c[0];
    }
}

TEST_F(CairoTest, DashesAreAtLeastOneUnitOrSolid) {
    struct Case {
        double on, off;
        std::vector<double> pattern;
    };
    // Only 0 and 0 together mean a solid line. Otherwise both parts are raised to at least 1, so 2
    // and 0 become 2 and 1.
    const Case cases[] = {
        {0, 0, {}}, {0.5, 3, {1, 3}}, {2, 0, {2, 1}}, {0, 5, {1, 5}}, {7.5, 1.9, {7.5, 1.9}},
    };
    for (const Case& c : cases) {
        SetDash(cr_, c.on, c.off);
        EXPECT_EQ(Dashes(), c.pattern) << c.on << "/" << c.off;
    }
}

TEST_F(CairoTest, FacesComeFromFontconfigAndMeasureByWeight) {
    cairo_font_face_t* normal = GetNormalFontFace();
    cairo_font_face_t* bold = GetBoldFontFace();
    EXPECT_EQ(GetNormalFontFace(), normal) << "one face for the whole run";
    EXPECT_EQ(cairo_font_face_get_type(normal), CAIRO_FONT_TYPE_FT);
    EXPECT_EQ(cairo_font_face_get_type(bold), CAIRO_FONT_TYPE_FT);
    const std::wstring text = L"Типы поездов 2024";
    const double normalWidth = TextWidth(normal, text);
    const double boldWidth = TextWidth(bold, text);
    EXPECT_GT(normalWidth, 0);
    EXPECT_GT(boldWidth, normalWidth);

    cairo_font_face_t* italic = CreateFontFace(L"Arial", CAIRO_FONT_SLANT_ITALIC, 0);
    EXPECT_EQ(cairo_font_face_status(italic), CAIRO_STATUS_SUCCESS);
    EXPECT_GT(TextWidth(italic, text), 0);
    // The created face belongs to the caller and is released here; the normal and bold faces are
    // shared for the run and are not.
    cairo_font_face_destroy(italic);
    // An error stays in a cairo context once it has occurred, so this one check covers all the
    // calls above.
    EXPECT_EQ(cairo_status(cr_), CAIRO_STATUS_SUCCESS);
}

TEST_F(CairoTest, TextAdvancesTheCurrentPoint) {
    SetFont(cr_, GetNormalFontFace(), 12);
    cairo_move_to(cr_, 1, 5);
    cairo_text_extents_t extents;
    // Measured before drawing and with the same font, since the point must move by the advance,
    // not by the width of the ink.
    GetTextExtents(cr_, L"Путь", &extents);
    ShowText(cr_, L"Путь");
    double x = 0, y = 0;
    cairo_get_current_point(cr_, &x, &y);
    EXPECT_DOUBLE_EQ(x, 1 + extents.x_advance);
    EXPECT_DOUBLE_EQ(y, 5);
}

TEST(DrawingDevice, BaseFontSizeIsAQuarterCentimetreByDefault) {
    VDrawingDevice device;
    // A quarter centimetre at 96 pixels an inch is about 9.45 pixels. Below, 100 pixels a
    // centimetre give 25.
    EXPECT_DOUBLE_EQ(device.GetBaseFontSize(), 0.25 * 96 / 2.54);
    device.pixelsPerCmY = 100;
    EXPECT_DOUBLE_EQ(device.GetBaseFontSize(), 25);
}

}  // namespace
