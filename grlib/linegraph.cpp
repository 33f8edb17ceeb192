/*
 * Draws a series as a polyline cut into runs of equal flags, since one cairo stroke has one colour
 * and one dash. Paint gathers a run in the path, and SetStyle sets its look just before the
 * stroke.
 */
#include "grlib/linegraph.h"

#include "grlib/color.h"
#include "grlib/strokes.h"

VLineGraph::VLineGraph(std::shared_ptr<VQueryData> series, std::shared_ptr<VAxes> axes, std::uint32_t color,
                       std::uint32_t flaggedColor, double width, int clip, VDash dash, VDash flaggedDash)
    : VGraphElement(std::move(series), std::move(axes)),
      color_(color),
      flaggedColor_(flaggedColor),
      width_(width),
      clip_(clip),
      dash_(dash),
      flaggedDash_(flaggedDash) {}

void VLineGraph::SetStyle(cairo_t* cr, size_t point) const {
    const bool flagged = series_->GetFlags(point) != 0;
    const VDash& dash = flagged ? flaggedDash_ : dash_;
    SetSourceColor(cr, flagged ? flaggedColor_ : color_);
    SetDash(cr, MmToDevice(dash.on), MmToDevice(dash.off));
}

void VLineGraph::Paint(cairo_t* cr) {
    size_t first = 0, last = 0;
    if (!GetVisiblePoints(first, last) || last < first) return;
    VAreaClip clip(cr, *axes_->GetArea(), clip_);
    SetLineWidth(cr, MmToDevice(width_));
    cairo_new_path(cr);
    point_t p = GetPoint(first);
    cairo_move_to(cr, p.x, p.y);
    for (size_t i = first + 1; i <= last; ++i) {
        p = GetPoint(i);
        cairo_line_to(cr, p.x, p.y);
        // With flags 0, 0, 1, 1 the stroke at i = 2 draws the first two segments in the style of
        // point 1, and the one at i = 3 draws the last segment in that of point 2.
        if (series_->GetFlags(i - 1) != series_->GetFlags(i) || i == last) {
            SetStyle(cr, i - 1);
            cairo_stroke(cr);
            cairo_move_to(cr, p.x, p.y);
        }
    }
    // The path holds only the last move: this stroke draws nothing and clears it.
    SetStyle(cr, last);
    cairo_stroke(cr);
}
