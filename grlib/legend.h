#pragma once
// The names of data series in their own colours, one row each, at the top
// left of the axes' area.
#include <cstdint>
#include <memory>
#include <vector>

#include "grlib/axes.h"
#include "grlib/element.h"
#include "grlib/querydata.h"

class VLegendElement : public VElement {
public:
    // Throws "Null pointer" for empty axes. With the title on, the axes'
    // title takes the first row.
    VLegendElement(std::shared_ptr<VAxes> axes, bool showTitle);
    // Throws "Null pointer" for an empty series.
    void AddItem(std::shared_ptr<VQueryData> series, std::uint32_t color);
    // One row a font height and 0.01 cm apart; a series without points
    // takes no row.
    void Paint(cairo_t* cr) override;

private:
    std::shared_ptr<VAxes> axes_;
    bool showTitle_;
    std::vector<std::shared_ptr<VQueryData>> series_;
    std::vector<std::uint32_t> colors_;
};
