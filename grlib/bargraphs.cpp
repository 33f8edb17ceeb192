/*
 * Paints each visible point of a series as a filled, outlined rectangle with an optional label.
 * Both Paint methods open the area's clip first, which moves the origin to the area's corner,
 * where the pixel values from VAxes start. They then walk the index range from GetVisiblePoints,
 * last included. VAreaClip restores the cairo state on every return.
 */
#include "grlib/bargraphs.h"

#include <algorithm>
#include <numbers>

#include "grlib/color.h"
#include "grlib/fonts.h"
#include "grlib/strokes.h"

void VBarGraph::Paint(cairo_t* cr) {
    if (series_->GetCount() == 0) return;
    const VAxes& axes = *axes_;
    const std::shared_ptr<VArea> area = axes.GetArea();
    VAreaClip clip(cr, *area, clip_);
    size_t first = 0, last = 0;
    if (!GetVisiblePoints(first, last)) return;
    // The path is not part of the state cairo saves, so leftovers from earlier drawing are dropped
    // here.
    cairo_new_path(cr);
    SetLineWidth(cr, MmToDevice(width_));
    const double base = axes.YToDevice(0);
    for (size_t i = first; i <= last; ++i) {
        const double x = series_->GetX(i);
        const double x0 = axes.XToDevice(x);
        const double x1 = axes.XToDevice(x + series_->GetSizeX(i));
        const double y = axes.YToDevice(series_->GetY(i));
        if (x0 == x1) continue;
        // A negative height is fine for cairo: with base 100, y = 40 gives 60 downwards and y =
        // 130 gives -30, back up to the base.
        cairo_rectangle(cr, x0, y, x1 - x0, base - y);
        SetSourceColor(cr, secondColor_);
        cairo_fill_preserve(cr);
        SetSourceColor(cr, color_);
        double left = 0, top = 0, right = 0, bottom = 0;
        // Must come before cairo_stroke, which clears the path. The extents are ordered, so top is
        // above bottom for negative values too.
        cairo_path_extents(cr, &left, &top, &right, &bottom);
        cairo_stroke(cr);
        if (showLabels_) {
            // Centred on the part of the bar that the clip lets show.
            if (clip_ & kClipLeft) left = std::max(left, 0.0);
            if (clip_ & kClipWidth) right = std::min(right, area->GetWidth());
            if (clip_ & kClipTop) top = std::max(top, 0.0);
            if (clip_ & kClipHeight) bottom = std::min(bottom, area->GetHeight());
            cairo_save(cr);
            cairo_text_extents_t extents;
            const std::wstring label = PrepareLabel(cr, i, extents);
            // The turned text runs upwards from its start, so it starts half its length below the
            // centre. A label 40 long and 10 high centred on (30, 50) starts at (35, 70) and ends
            // at y = 30.
            cairo_move_to(cr, (left + right) / 2 + extents.height / 2, (top + bottom) / 2 + extents.width / 2);
            cairo_rotate(cr, -std::numbers::pi / 2);
            ShowText(cr, label);
            cairo_restore(cr);
        }
    }
}

void VSquareGraph::Paint(cairo_t* cr) {
    if (series_->GetCount() == 0) return;
    const VAxes& axes = *axes_;
    const std::shared_ptr<VArea> area = axes.GetArea();
    VAreaClip clip(cr, *area, clip_);
    size_t first = 0, last = 0;
    if (!GetVisiblePoints(first, last)) return;
    cairo_new_path(cr);
    SetLineWidth(cr, MmToDevice(width_));
    for (size_t i = first; i <= last; ++i) {
        const double x = series_->GetX(i);
        const double y = series_->GetY(i);
        const double x0 = axes.XToDevice(x);
        const double y0 = axes.YToDevice(y);
        const double x1 = axes.XToDevice(x + series_->GetSizeX(i));
        const double y1 = axes.YToDevice(y + series_->GetSizeY(i));
        const double width = x1 - x0;
        const double height = y1 - y0;
        // Sizes that round to nothing are widened to one pixel so the point stays visible; a
        // positive size_y gives a negative height, as pixels grow downwards.
        cairo_rectangle(cr, x0, y0, width == 0 ? 1 : width, height == 0 ? 1 : height);
        SetSourceColor(cr, secondColor_);
        cairo_fill_preserve(cr);
        SetSourceColor(cr, color_);
        cairo_stroke(cr);
        if (showLabels_) {
            cairo_save(cr);
            cairo_text_extents_t extents;
            const std::wstring label = PrepareLabel(cr, i, extents);
            // Clamped to the area's width whatever the clip flags: x0 = -30 and x1 = 50 give 25.
            // The height is not clamped.
            const double middle = (std::max(0.0, x0) + std::min(area->GetWidth(), x1)) / 2;
            cairo_move_to(cr, middle - extents.width / 2, (y0 + y1) / 2 + extents.height / 2);
            ShowText(cr, label);
            cairo_restore(cr);
        }
    }
}
