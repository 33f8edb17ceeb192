#pragma once
// Line widths and dash patterns, in device units.
#include <cairo.h>

// Never thinner than one unit.
void SetLineWidth(cairo_t* cr, double width);
// The pattern {on, off}, each at least one unit; solid when both are 0.
void SetDash(cairo_t* cr, double on, double off);
