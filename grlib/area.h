#pragma once
// Pixel rectangles of a page into which elements draw, and their placement
// by percentages of the page.
#include <cairo.h>

#include <memory>

#include "grlib/device.h"
#include "grlib/events.h"

// Bits of the clip flags: which sides of the area limit the drawing.
enum VClipFlags : int {
    kClipTop = 1,
    kClipHeight = 2,
    kClipLeft = 4,
    kClipWidth = 8,
    // Translation only.
    kClipNone = 0,
    kClipLeftRight = kClipLeft | kClipWidth,
    kClipAll = kClipTop | kClipHeight | kClipLeft | kClipWidth,
};

class VArea : public VEventHandler, public VActiveObject {
public:
    // Inactive until the pointer moves over it.
    VArea() : VActiveObject(false) {}

    // A position event makes the area active when the point lies strictly
    // inside it; always true.
    bool HandleEvent(VDrawingEvent& event) override;

    // Both store whole pixels (Round).
    void SetPosition(double x, double y);
    void SetSize(double width, double height);
    double GetX() const { return x_; }
    double GetY() const { return y_; }
    double GetWidth() const { return width_; }
    double GetHeight() const { return height_; }

    // Saves the cairo state, clips to the sides the flags name (the current
    // clip elsewhere) and moves the origin to the area's corner whatever the
    // flags. The caller restores the state when it has finished drawing.
    // Throws with cairo's status text.
    void Clip(cairo_t* cr, int flags) const;

private:
    double x_ = 0;
    double y_ = 0;
    double width_ = 0;
    double height_ = 0;
};

// An area's clip for the time of one paint: opened on construction, the
// saved state restored on destruction.
class VAreaClip {
public:
    VAreaClip(cairo_t* cr, const VArea& area, int flags) : cr_(cr) { area.Clip(cr, flags); }
    ~VAreaClip() { cairo_restore(cr_); }
    VAreaClip(const VAreaClip&) = delete;
    VAreaClip& operator=(const VAreaClip&) = delete;

private:
    cairo_t* cr_;
};

// An area of a parameter drawing placed in percent of the usable page.
struct VAreaLayout {
    std::shared_ptr<VArea> area;
    double relX = 0;
    double relY = 0;
    double relWidth = 0;
    double relHeight = 0;

    // Margins in centimetres, page size in pixels. Areas that adjoin in
    // percent adjoin in whole pixels. Throws "Null pointer" without a device
    // or an area.
    void Place(double top, double left, double bottom, double right, double pageWidth, double pageHeight,
               const std::shared_ptr<VDrawingDevice>& device) const;
};
