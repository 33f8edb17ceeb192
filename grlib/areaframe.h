#pragma once
// Black lines along chosen sides of an area.
#include <memory>

#include "grlib/area.h"
#include "grlib/device.h"
#include "grlib/element.h"

// Side mask bits of a frame (not the clip flags).
enum VFrameSides : int {
    kSideTop = 1,
    kSideLeft = 2,
    kSideBottom = 4,
    kSideRight = 8,
    kSideAll = 15,
};

class VAreaFrameElement : public VElement {
public:
    // Width in millimetres; throws "Null pointer" for an empty area or device.
    VAreaFrameElement(std::shared_ptr<VArea> area, std::shared_ptr<VDrawingDevice> device, double width, int sides);
    // 0.04 cm wide while the area is active.
    void Paint(cairo_t* cr) override;

private:
    std::shared_ptr<VArea> area_;
    std::shared_ptr<VDrawingDevice> device_;
    double width_;
    int sides_;
};
