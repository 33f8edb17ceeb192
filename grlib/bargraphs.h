#pragma once
// Filled rectangles of a data series: bars standing on the zero line, and
// rectangles spanning each point's sizes.
#include <memory>

#include "grlib/graph.h"

// Bars from x to x + size_x, from the zero line to y, in the outline colour
// and the fill (second) colour; labels read upwards, centred on the part of
// the bar that the clip flags let show.
class VBarGraph : public VStyledGraph {
public:
    using VStyledGraph::VStyledGraph;
    // A bar whose edges round to the same pixel is left out.
    void Paint(cairo_t* cr) override;
};

// Rectangles from (x, y) to (x + size_x, y + size_y), at least one unit wide
// and high; labels centred over the part inside the area's width.
class VSquareGraph : public VStyledGraph {
public:
    using VStyledGraph::VStyledGraph;
    void Paint(cairo_t* cr) override;
};
