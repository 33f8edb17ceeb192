#pragma once
// Vertical sticks from the zero line to each point.
#include <memory>

#include "grlib/graph.h"

// Points whose flags are not 0 take the second colour.
class VStickGraph : public VStyledGraph {
public:
    using VStyledGraph::VStyledGraph;
    // Labels read upwards from 0.1 cm above a positive tip, or from 0.25 cm
    // below a negative one.
    void Paint(cairo_t* cr) override;
};
