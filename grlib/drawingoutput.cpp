// The outputs of a drawing: the window buffer, files and streams.
#include <cairo-pdf.h>
#include <cairo-svg.h>

#include <cmath>

#include "grlib/cairoutil.h"
#include "grlib/drawing.h"

namespace {

// A context for a window's picture: no anti-aliasing of shapes or text.
VCairoContext CreateWindowContext(cairo_surface_t* surface) {
    VCairoContext cr(cairo_create(surface));
    cairo_set_antialias(cr.get(), CAIRO_ANTIALIAS_NONE);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_get_font_options(cr.get(), options);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_NONE);
    cairo_set_font_options(cr.get(), options);
    cairo_font_options_destroy(options);
    return cr;
}

}  // namespace

cairo_status_t WriteToStream(void* stream, const unsigned char* data, unsigned int length) {
    auto& out = *static_cast<std::ostream*>(stream);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(length));
    return out ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
}

// The page painted on an image surface of whole pixels.
static VCairoSurface PaintImage(VDrawing& drawing, cairo_format_t format, bool forWindow) {
    VCairoSurface surface(cairo_image_surface_create(format, static_cast<int>(std::lround(drawing.GetWidth())),
                                                     static_cast<int>(std::lround(drawing.GetHeight()))));
    VCairoContext cr = forWindow ? CreateWindowContext(surface.get()) : VCairoContext(cairo_create(surface.get()));
    drawing.Paint(cr.get());
    CHECK_CAIRO_STATUS(cairo_status(cr.get()));
    CHECK_CAIRO_STATUS(cairo_surface_status(surface.get()));
    return surface;
}

// Paints the page on a vector surface and finishes the document. A file
// that cannot be opened shows at once; write errors of the file or stream
// show only once the surface is finished.
static void PaintDocument(VDrawing& drawing, cairo_surface_t* surface) {
    CHECK_CAIRO_STATUS(cairo_surface_status(surface));
    {
        VCairoContext cr(cairo_create(surface));
        drawing.Paint(cr.get());
        CHECK_CAIRO_STATUS(cairo_status(cr.get()));
    }
    cairo_surface_finish(surface);
    CHECK_CAIRO_STATUS(cairo_surface_status(surface));
}

void VDrawing::RenderRGB(VRGBImage& image) {
    VCairoSurface surface = PaintImage(*this, GetPixelFormat(), true);
    repaint_ = false;
    cairo_surface_flush(surface.get());
    const int width = cairo_image_surface_get_width(surface.get());
    const int height = cairo_image_surface_get_height(surface.get());
    const int stride = cairo_image_surface_get_stride(surface.get());
    const unsigned char* pixels = cairo_image_surface_get_data(surface.get());
    std::unique_ptr<unsigned char[]> data(new unsigned char[size_t(width) * size_t(height) * 3]);
    unsigned char* out = data.get();
    for (int row = 0; row < height; ++row) {
        const unsigned char* in = pixels + size_t(row) * size_t(stride);
        for (int column = 0; column < width; ++column, in += 4, out += 3) {
            // Cairo's native little-endian pixel holds blue, green, red, unused.
            out[0] = in[2];
            out[1] = in[1];
            out[2] = in[0];
        }
    }
    image.width = width;
    image.height = height;
    image.data = std::move(data);
}

// An SVG page states its size in pixels, the unit of the drawing, so that it
// shows as large as the same page written as PNG (cairo writes points
// otherwise, which a browser shows 4/3 larger).
static void MeasureInPixels(cairo_surface_t* surface) {
    cairo_svg_surface_set_document_unit(surface, CAIRO_SVG_UNIT_PX);
}

void VDrawing::SaveSVG(const char* fileName) {
    VCairoSurface surface(
        cairo_svg_surface_create(fileName, double(std::lround(GetWidth())), double(std::lround(GetHeight()))));
    MeasureInPixels(surface.get());
    PaintDocument(*this, surface.get());
}

void VDrawing::SavePDF(const char* fileName) {
    VCairoSurface surface(cairo_pdf_surface_create(fileName, GetWidth(), GetHeight()));
    PaintDocument(*this, surface.get());
}

void VDrawing::SavePNG(const char* fileName) {
    VCairoSurface surface = PaintImage(*this, GetPixelFormat(), false);
    CHECK_CAIRO_STATUS(cairo_surface_write_to_png(surface.get(), fileName));
}

void VDrawing::Save(const char* fileName, int format) {
    switch (format) {
        case kFormatSVG: SaveSVG(fileName); break;
        case kFormatPDF: SavePDF(fileName); break;
        case kFormatPNG: SavePNG(fileName); break;
        default: break;
    }
}

void VDrawing::WritePNG(std::ostream& stream) {
    VCairoSurface surface = PaintImage(*this, GetPixelFormat(), false);
    CHECK_CAIRO_STATUS(cairo_surface_write_to_png_stream(surface.get(), WriteToStream, &stream));
}

void VDrawing::WriteSVG(std::ostream& stream) {
    VCairoSurface surface(cairo_svg_surface_create_for_stream(WriteToStream, &stream, GetWidth(), GetHeight()));
    MeasureInPixels(surface.get());
    PaintDocument(*this, surface.get());
}
