#pragma once
// Dashed grid lines at the multiples of the scale step, with value labels.
#include <memory>
#include <string>

#include "grlib/axes.h"
#include "grlib/element.h"

// Vertical lines; labels below the area, reading downwards.
class VGridLinesXElement : public VElement {
public:
    // Throws "Null pointer" for empty axes.
    VGridLinesXElement(std::shared_ptr<VAxes> axes, bool showLabels);
    void Paint(cairo_t* cr) override;

private:
    void PaintLabel(cairo_t* cr, const std::wstring& text, double x, double y) const;

    std::shared_ptr<VAxes> axes_;
    bool showLabels_;
};

// Horizontal lines; labels beside the area, left of it for side -1, right of
// it for any other side.
class VGridLinesYElement : public VElement {
public:
    static constexpr int kLabelsLeft = -1;

    // Throws "Null pointer" for empty axes.
    VGridLinesYElement(std::shared_ptr<VAxes> axes, bool showLabels, int labelSide);
    void Paint(cairo_t* cr) override;

private:
    void PaintLabel(cairo_t* cr, const std::wstring& text, double y, double areaWidth) const;

    std::shared_ptr<VAxes> axes_;
    bool showLabels_;
    int labelSide_;
};
