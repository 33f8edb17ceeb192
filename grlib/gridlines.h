#pragma once
// Dashed grid lines at the multiples of the scale step, with value labels.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "grlib/axes.h"
#include "grlib/element.h"

// Vertical lines; labels below the area, reading downwards.
class VGridLinesXElement : public VElement {
public:
    // Throws "Null pointer" for empty axes.
    VGridLinesXElement(std::shared_ptr<VAxes> axes, bool showLabels);
    void Paint(cairo_t* cr) override;
    // How far below the area's bottom edge the value labels reach, in
    // device units; 0 with labels off.
    double GetLabelDepth(cairo_t* cr) const;

private:
    // One line inside the area: its x, where its label starts below the
    // area's top and its label.
    struct Line {
        double position;
        double labelTop;
        std::wstring label;
    };
    // The zero line when it lies inside the area, then the lines of the
    // positive and of the negative multiples of the step, each pass stroked
    // at once.
    struct Lines {
        std::optional<Line> zero;
        std::vector<Line> positive;
        std::vector<Line> negative;
    };
    Lines GetLines() const;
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
