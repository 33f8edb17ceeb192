/*
 * Keeps a page rectangle in whole pixels, follows the pointer over it and opens it for drawing.
 * VAreaLayout::Place works out the rectangle from percentages and stores it through SetPosition
 * and SetSize, and HandleEvent and Clip then read it. Until it is placed an area is 0 by 0, so no
 * pointer position can activate it.
 */
#include "grlib/area.h"

#include <cmath>

#include "baselib/exceptions.h"
#include "baselib/rounding.h"
#include "grlib/cairoutil.h"

bool VArea::HandleEvent(VDrawingEvent& event) {
    if (event.GetType() == VDrawingEvent::kPosition) {
        const double x = event.GetX();
        const double y = event.GetY();
        // A point on the edge shared by two adjoining areas activates neither.
        SetActive(x > x_ && x < x_ + width_ && y > y_ && y < y_ + height_);
    }
    return true;
}

void VArea::SetPosition(double x, double y) {
    x_ = Round(x);
    y_ = Round(y);
}

void VArea::SetSize(double width, double height) {
    width_ = Round(width);
    height_ = Round(height);
}

void VArea::Clip(cairo_t* cr, int flags) const {
    // Saved before the clip and the translation, so one cairo_restore undoes both.
    cairo_save(cr);
    double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    cairo_clip_extents(cr, &x1, &y1, &x2, &y2);
    // Side by side; an unnamed width or height is the far edge of the current clip.
    const double left = (flags & kClipLeft) ? x_ : x1;
    const double top = (flags & kClipTop) ? y_ : y1;
    const double width = (flags & kClipWidth) ? width_ : x2;
    const double height = (flags & kClipHeight) ? height_ : y2;
    cairo_rectangle(cr, left, top, width, height);
    cairo_clip(cr);
    // Moved after clipping, because the rectangle above is in the caller's coordinates.
    cairo_translate(cr, x_, y_);
    CHECK_CAIRO_STATUS(cairo_status(cr));
}

void VAreaLayout::Place(double top, double left, double bottom, double right, double pageWidth,
                        double pageHeight, const std::shared_ptr<VDrawingDevice>& device) const {
    if (!device || !area) throw V_NULL_POINTER();
    const double px = device->pixelsPerCmX;
    const double py = device->pixelsPerCmY;
    const double h = pageHeight / py - top - bottom;
    const double w = pageWidth / px - left - right;
    const double t = (h * relY / 100 + top) * py;
    const double l = (w * relX / 100 + left) * px;
    const double ft = std::fmod(t, 1.0);
    const double fl = std::fmod(l, 1.0);
    // Adding the start's fraction before flooring makes this area end on the pixel where the next
    // begins. With 101 usable pixels and two areas of 50 %, the first gets 0 and height 50, the
    // second starts at 50.5, is put at 50 and gets floor(50.5 + 0.5) = 51.
    const double height = std::floor(h * relHeight / 100 * py + ft);
    const double width = std::floor(w * relWidth / 100 * px + fl);
    area->SetPosition(l - fl, t - ft);
    area->SetSize(width, height);
}
