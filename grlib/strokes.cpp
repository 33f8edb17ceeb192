/*
 * Sets cairo's line width and dash pattern, raising smaller values to one unit.
 */
#include "grlib/strokes.h"

#include <algorithm>

void SetLineWidth(cairo_t* cr, double width) { cairo_set_line_width(cr, width > 1 ? width : 1); }

void SetDash(cairo_t* cr, double on, double off) {
    if (on == 0 && off == 0) {
        cairo_set_dash(cr, nullptr, 0, 0);
        return;
    }
    // On 0 with off 3 gives {1, 3}.
    const double pattern[] = {std::max(on, 1.0), std::max(off, 1.0)};
    cairo_set_dash(cr, pattern, 2, 0);
}
