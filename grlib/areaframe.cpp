/*
 * Strokes the chosen sides of an area as one path, thicker or thinner as the area's active state
 * changes between paints.
 */
#include "grlib/areaframe.h"

#include "baselib/exceptions.h"
#include "grlib/color.h"
#include "grlib/strokes.h"

VAreaFrameElement::VAreaFrameElement(std::shared_ptr<VArea> area, std::shared_ptr<VDrawingDevice> device,
                                     double width, int sides)
    : area_(std::move(area)), device_(std::move(device)), width_(width), sides_(sides) {
    // Tests the members, since the parameters were emptied by the moves.
    if (!area_ || !device_) throw V_NULL_POINTER();
}

void VAreaFrameElement::Paint(cairo_t* cr) {
    // Millimetres to centimetres: a width of 0.2 gives 0.02 cm, against 0.04 cm for an active
    // area.
    const double widthCm = area_->IsActive() ? 0.04 : width_ / 10;
    SetLineWidth(cr, device_->CmToPixelsX(widthCm));
    SetSourceColor(cr, kColorBlack);
    // Translation only: the line may reach outside the area.
    VAreaClip clip(cr, *area_, kClipNone);
    const double w = area_->GetWidth();
    const double h = area_->GetHeight();
    // Each side is a separate subpath in coordinates from the area's corner, so sides combine
    // freely: a mask of 5 draws top and bottom.
    if (sides_ & kSideTop) {
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, w, 0);
    }
    if (sides_ & kSideLeft) {
        cairo_move_to(cr, 0, 0);
        cairo_line_to(cr, 0, h);
    }
    if (sides_ & kSideBottom) {
        cairo_move_to(cr, 0, h);
        cairo_line_to(cr, w, h);
    }
    if (sides_ & kSideRight) {
        cairo_move_to(cr, w, 0);
        cairo_line_to(cr, w, h);
    }
    cairo_stroke(cr);
}
