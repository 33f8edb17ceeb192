#pragma once
// Reading the pixels of rendered drawings.
#include <cairo.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "grlib/drawing.h"

namespace raster {

// Pixels per centimetre at 96 dots per inch.
constexpr double kPixelsPerCm = 96.0 / 2.54;

struct Rgb {
    int r = 0;
    int g = 0;
    int b = 0;
    bool operator==(const Rgb&) const = default;
};

constexpr Rgb kWhite{255, 255, 255};
constexpr Rgb kBlack{0, 0, 0};

// The colour c (0xRRGGBBAA) laid over white.
Rgb OverWhite(std::uint32_t c);

VRGBImage Render(VDrawing& drawing);
Rgb At(const VRGBImage& image, int x, int y);
// Whether a pixel within `radius` of (x, y) has the colour, each channel
// within the tolerance.
bool Near(const VRGBImage& image, int x, int y, Rgb colour, int radius = 1, int tolerance = 1);
// Whether every pixel of the rectangle [x0, x1) × [y0, y1) is white.
bool AllWhite(const VRGBImage& image, int x0, int y0, int x1, int y1);
// Runs [first, last] of columns (rows) of the rectangle that hold a pixel
// other than white.
std::vector<std::pair<int, int>> InkColumns(const VRGBImage& image, int x0, int y0, int x1, int y1);
std::vector<std::pair<int, int>> InkRows(const VRGBImage& image, int x0, int y0, int x1, int y1);

// Extents of a text as a window rendering measures it (no anti-aliasing,
// which changes the hinting).
cairo_text_extents_t WindowTextExtents(cairo_font_face_t* face, double size, const std::wstring& text);
// The face's ascent, descent and line height measured the same way.
cairo_font_extents_t WindowFontExtents(cairo_font_face_t* face, double size);

// A page of the size with a white layer "Background" and an empty layer "Test".
std::unique_ptr<VDrawing> WhitePage(double width, double height);

}  // namespace raster
