// The file outputs of a parameter drawing: one page, PDF pages, and the whole
// range as one SVG picture.
#include <cairo-pdf.h>
#include <cairo-svg.h>

#include "grlib/cairoutil.h"
#include "grlib/parameterdrawing.h"

namespace {

// A layer's visibility for the time of some work, and the one it gets
// afterwards (the former one unless told), however the work ends.
class VLayerVisibility {
public:
    VLayerVisibility(std::shared_ptr<VLayer> layer, bool during)
        : VLayerVisibility(layer, during, layer->IsVisible()) {}
    VLayerVisibility(std::shared_ptr<VLayer> layer, bool during, bool after)
        : layer_(std::move(layer)), after_(after) {
        layer_->SetVisible(during);
    }
    ~VLayerVisibility() { layer_->SetVisible(after_); }
    VLayerVisibility(const VLayerVisibility&) = delete;
    VLayerVisibility& operator=(const VLayerVisibility&) = delete;

private:
    std::shared_ptr<VLayer> layer_;
    bool after_;
};

}  // namespace

void VParameterDrawing::Save(const char* fileName, int format) {
    VLayerVisibility hidden(GetLayer(kDynamicLayer), false);
    VDrawing::Save(fileName, format);
}

void VParameterDrawing::SavePages(const char* fileName, int format) {
    VLayerVisibility hidden(GetLayer(kDynamicLayer), false);
    switch (format) {
        case kFormatSVG: SaveSVGPages(fileName); break;
        case kFormatPDF: SavePDFPages(fileName); break;
        default: break;
    }
}

void VParameterDrawing::SavePDFPages(const char* fileName) {
    const auto pageNumbers = GetLayer(kPageNumbersLayer);
    const std::uint64_t pages = GetPageCount();
    if (pages == 0) return;
    const double position = GetPosition();
    // Declared first so that it runs last: the position comes back after the
    // layer is hidden again, whatever happened in between.
    struct PositionBack {
        VParameterDrawing& drawing;
        double position;
        ~PositionBack() { drawing.MoveAxes(position); }
    } positionBack{*this, position};
    VCairoSurface surface(cairo_pdf_surface_create(fileName, GetWidth(), GetHeight()));
    CHECK_CAIRO_STATUS(cairo_surface_status(surface.get()));
    {
        VCairoContext cr(cairo_create(surface.get()));
        MoveAxes(GetStart());
        VLayerVisibility shown(pageNumbers, true, false);
        for (std::uint64_t page = 0; page < pages; ++page) {
            GoToPage(static_cast<std::int64_t>(page));
            Paint(cr.get());
            cairo_show_page(cr.get());
            CHECK_CAIRO_STATUS(cairo_status(cr.get()));
        }
    }
    cairo_surface_finish(surface.get());
    CHECK_CAIRO_STATUS(cairo_surface_status(surface.get()));
}

void VParameterDrawing::SaveSVGPages(const char* fileName) {
    if (GetPageCount() == 0) return;
    const double width = GetWidth();
    const double height = GetHeight();
    const double position = GetPosition();
    struct SizeBack {
        VParameterDrawing& drawing;
        double width;
        double height;
        double position;
        ~SizeBack() {
            drawing.SetSize(width, height);
            drawing.MoveAxes(position);
        }
    } sizeBack{*this, width, height, position};
    SetSize(width * ((GetEnd() - GetStart()) / GetPageLength()), height);
    MoveAxes(GetStart());
    VCairoSurface surface(cairo_svg_surface_create(fileName, GetWidth(), GetHeight()));
    CHECK_CAIRO_STATUS(cairo_surface_status(surface.get()));
    {
        VCairoContext cr(cairo_create(surface.get()));
        Paint(cr.get());
        CHECK_CAIRO_STATUS(cairo_status(cr.get()));
    }
    cairo_surface_finish(surface.get());
    CHECK_CAIRO_STATUS(cairo_surface_status(surface.get()));
}
