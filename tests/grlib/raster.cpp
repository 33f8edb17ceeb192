/*
 * Turns drawings into pixels and answers questions about them: the colour at a point, a colour
 * near a point, a blank rectangle, and the runs of columns or rows that hold ink. The pixel
 * helpers read through At, and ink means a pixel that differs from kWhite at all. A second group
 * measures text with cairo under the font options of a window rendering, so that a test can work
 * out where the ink should be.
 */
#include "raster.h"

#include <cstdlib>

#include "grlib/background.h"
#include "grlib/fonts.h"

namespace raster {

Rgb OverWhite(std::uint32_t c) {
    const double a = (c & 0xFF) / 255.0;
    // The added 0.5 makes the cast round to nearest. For 0x00FF0050 the alpha is 80/255, so red
    // and blue become 175 and green stays 255.
    const auto mix = [a](int channel) { return int(channel * a + 255 * (1 - a) + 0.5); };
    return {mix(int(c >> 24)), mix(int((c >> 16) & 0xFF)), mix(int((c >> 8) & 0xFF))};
}

VRGBImage Render(VDrawing& drawing) {
    VRGBImage image;
    drawing.RenderRGB(image);
    return image;
}

Rgb At(const VRGBImage& image, int x, int y) {
    // Rows follow each other without padding, three bytes a pixel. There is no range check: x and
    // y must lie inside the image.
    const unsigned char* p = image.data.get() + (size_t(y) * size_t(image.width) + size_t(x)) * 3;
    return {p[0], p[1], p[2]};
}

bool Near(const VRGBImage& image, int x, int y, Rgb colour, int radius, int tolerance) {
    for (int yy = y - radius; yy <= y + radius; ++yy)
        for (int xx = x - radius; xx <= x + radius; ++xx) {
            // Skips the part of the square that falls off the image, so a point on the edge can be
            // asked about and At gets valid coordinates.
            if (xx < 0 || yy < 0 || xx >= image.width || yy >= image.height) continue;
            const Rgb p = At(image, xx, yy);
            if (std::abs(p.r - colour.r) <= tolerance && std::abs(p.g - colour.g) <= tolerance &&
                std::abs(p.b - colour.b) <= tolerance)
                return true;
        }
    return false;
}

bool AllWhite(const VRGBImage& image, int x0, int y0, int x1, int y1) {
    // An empty rectangle runs no step and counts as white.
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (!(At(image, x, y) == kWhite)) return false;
    return true;
}

namespace {

std::vector<std::pair<int, int>> Runs(const std::vector<bool>& ink, int offset) {
    std::vector<std::pair<int, int>> runs;
    for (int i = 0; i < int(ink.size()); ++i) {
        if (!ink[i]) continue;
        // Extends the last run if it ended on the previous position, else a new one starts. With
        // offset 10, ink {1, 1, 0, 1} gives [10, 11] and [13, 13].
        if (!runs.empty() && runs.back().second == offset + i - 1)
            runs.back().second = offset + i;
        else
            runs.emplace_back(offset + i, offset + i);
    }
    return runs;
}

}  // namespace

std::vector<std::pair<int, int>> InkColumns(const VRGBImage& image, int x0, int y0, int x1, int y1) {
    // Needs x1 >= x0, since a negative width would wrap to a huge size.
    std::vector<bool> ink(size_t(x1 - x0), false);
    // The inner loop leaves a column at its first pixel of ink.
    for (int x = x0; x < x1; ++x)
        for (int y = y0; y < y1 && !ink[size_t(x - x0)]; ++y) ink[size_t(x - x0)] = !(At(image, x, y) == kWhite);
    return Runs(ink, x0);
}

std::vector<std::pair<int, int>> InkRows(const VRGBImage& image, int x0, int y0, int x1, int y1) {
    std::vector<bool> ink(size_t(y1 - y0), false);
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1 && !ink[size_t(y - y0)]; ++x) ink[size_t(y - y0)] = !(At(image, x, y) == kWhite);
    return Runs(ink, y0);
}

// Calls measure with a context set up as a window rendering is (no
// anti-aliasing, which changes the hinting) and the face at the size.
template <class Measure>
void MeasureAsWindow(cairo_font_face_t* face, double size, const Measure& measure) {
    // One pixel is enough, as the context is only used to measure.
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1);
    cairo_t* cr = cairo_create(surface);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
    cairo_set_font_options(cr, options);
    // The context keeps its own copy of the options, so they can be freed before measuring.
    cairo_font_options_destroy(options);
    SetFont(cr, face, size);
    measure(cr);
    cairo_destroy(cr);
    cairo_surface_destroy(surface);
}

cairo_text_extents_t WindowTextExtents(cairo_font_face_t* face, double size, const std::wstring& text) {
    cairo_text_extents_t extents;
    MeasureAsWindow(face, size, [&](cairo_t* cr) { GetTextExtents(cr, text, &extents); });
    return extents;
}

cairo_font_extents_t WindowFontExtents(cairo_font_face_t* face, double size) {
    cairo_font_extents_t extents;
    MeasureAsWindow(face, size, [&](cairo_t* cr) { cairo_font_extents(cr, &extents); });
    return extents;
}

std::unique_ptr<VDrawing> WhitePage(double width, double height) {
    auto page = std::make_unique<VDrawing>();
    page->SetSize(width, height);
    page->AddLayer(L"Background");
    page->AddLayer(L"Test");
    page->GetLayer(L"Background")->AddElement(std::make_shared<VBackgroundElement>(0xFFFFFFFF));
    return page;
}

}  // namespace raster
