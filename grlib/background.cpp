/*
 * Fills the current clip region, so an earlier clip limits what is coloured.
 */
#include "grlib/background.h"

#include "grlib/color.h"

void VBackgroundElement::Paint(cairo_t* cr) {
    SetSourceColor(cr, color_);
    cairo_paint(cr);
}
