#pragma once
// A polyline through the points of a series.
#include <cstdint>
#include <memory>

#include "grlib/graph.h"

// On and off lengths of a dash in millimetres; both 0 draw solid.
struct VDash {
    double on = 0;
    double off = 0;
};

class VLineGraph : public VGraphElement {
public:
    // Points whose flags are not 0 take the flagged colour and dash; width in
    // millimetres; clip flags as VArea::Clip takes them.
    VLineGraph(std::shared_ptr<VQueryData> series, std::shared_ptr<VAxes> axes, std::uint32_t color,
               std::uint32_t flaggedColor, double width, int clip, VDash dash, VDash flaggedDash);
    // Each segment takes the style of the point it starts from; a single
    // visible point draws nothing.
    void Paint(cairo_t* cr) override;

private:
    void SetStyle(cairo_t* cr, size_t point) const;

    std::uint32_t color_;
    std::uint32_t flaggedColor_;
    double width_;
    int clip_;
    VDash dash_;
    VDash flaggedDash_;
};
