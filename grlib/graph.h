#pragma once
// What the graphs of one data series share: the series, the axes, the
// visible points and the label text.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "baselib/geometry.h"
#include "grlib/axes.h"
#include "grlib/element.h"
#include "grlib/querydata.h"

class VGraphElement : public VElement {
protected:
    // Throws "Null pointer" for an empty series or axes.
    VGraphElement(std::shared_ptr<VQueryData> series, std::shared_ptr<VAxes> axes);

    // The first and the last index to draw in the axes' window, inclusive;
    // false when there is nothing to draw.
    bool GetVisiblePoints(size_t& first, size_t& last) const;
    // Point i in device units of the axes' area.
    point_t GetPoint(size_t i) const;
    // Black, the normal face at the base size.
    void SetLabelFont(cairo_t* cr) const;
    // Sets the label font and answers the label of point i with its extents.
    std::wstring PrepareLabel(cairo_t* cr, size_t i, cairo_text_extents_t& extents) const;
    // Millimetres to device units.
    double MmToDevice(double mm) const { return axes_->CmToDeviceX(mm / 10); }

    std::shared_ptr<VQueryData> series_;
    std::shared_ptr<VAxes> axes_;
};

// Two colours (outline and fill, or plain and flagged), a line width in
// millimetres, clip flags as VArea::Clip takes them, labels on or off.
class VStyledGraph : public VGraphElement {
public:
    VStyledGraph(std::shared_ptr<VQueryData> series, std::shared_ptr<VAxes> axes, std::uint32_t color,
                 std::uint32_t secondColor, double width, int clip, bool showLabels);

protected:
    std::uint32_t color_;
    std::uint32_t secondColor_;
    double width_;
    int clip_;
    bool showLabels_;
};
