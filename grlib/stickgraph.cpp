/*
 * Draws a stick from the zero line to each visible point and, when labels are on, its rotated
 * text. Each stick is stroked separately because its colour depends on the point's flags.
 */
#include "grlib/stickgraph.h"

#include <numbers>

#include "grlib/color.h"
#include "grlib/fonts.h"
#include "grlib/strokes.h"

void VStickGraph::Paint(cairo_t* cr) {
    size_t first = 0, last = 0;
    if (!GetVisiblePoints(first, last)) return;
    const VAxes& axes = *axes_;
    VAreaClip clip(cr, *axes.GetArea(), clip_);
    cairo_new_path(cr);
    const double base = axes.YToDevice(0);
    for (size_t i = first; i <= last; ++i) {
        const point_t p = GetPoint(i);
        SetLineWidth(cr, MmToDevice(width_));
        SetSourceColor(cr, series_->GetFlags(i) != 0 ? secondColor_ : color_);
        cairo_move_to(cr, p.x, base);
        cairo_line_to(cr, p.x, p.y);
        cairo_stroke(cr);
        if (showLabels_) {
            cairo_text_extents_t extents;
            const std::wstring label = PrepareLabel(cr, i, extents);
            const double offset = axes.CmToDeviceX(series_->GetY(i) >= 0 ? 0.1 : -0.25);
            // Set before the rotation, so the offsets are in page directions; half the text height
            // centres the label on the stick.
            cairo_move_to(cr, p.x + extents.height / 2, p.y - offset);
            cairo_save(cr);
            cairo_rotate(cr, -std::numbers::pi / 2);
            ShowText(cr, label);
            cairo_restore(cr);
        }
    }
}
