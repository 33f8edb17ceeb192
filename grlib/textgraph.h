#pragma once
// The labels of a series as texts placed around their points or along the
// area's edges.
#include <memory>
#include <optional>
#include <string>

#include "baselib/geometry.h"
#include "grlib/axes.h"
#include "grlib/graph.h"

// Where a label stands.
enum VLabelPosition : int {
    kLabelAbove = 0,
    kLabelBelow = 1,
    kLabelLeft = 2,
    kLabelRight = 3,
    kLabelInsideBottom = 4,
    kLabelOutsideBottom = 5,
    kLabelOutsideTop = 6,
    kLabelInsideTop = 7,
};

// Orientation code of a vertical label (reading upwards); any other code is horizontal.
constexpr int kLabelVertical = 1;

// The start of the baseline of a label of width w and height h for the
// point (x, y): dx and dy are the distance in device units, areaHeight the
// height of the area. None for a position outside 0 to 7.
std::optional<point_t> GetLabelAnchor(int position, int orientation, double x, double y, double w, double h,
                                      double dx, double dy, double areaHeight);

// Measures the label, moves to its anchor and shows it; a vertical label is
// rotated to read upwards. The distance is in centimetres; a label outside
// the bottom edge stands bottomOffset device units further down.
void PlaceLabel(cairo_t* cr, const VAxes& axes, double x, double y, const std::wstring& label, int orientation,
                int position, double distance, double bottomOffset = 0);

class VTextGraph : public VGraphElement {
public:
    VTextGraph(std::shared_ptr<VQueryData> series, std::shared_ptr<VAxes> axes, int orientation, int position);
    // Clipped left and right only. Vertical labels along an edge (positions
    // 4 to 7) are pushed right so that they never overlap.
    void Paint(cairo_t* cr) override;

    // The room of the labels outside the bottom edge, in device units: they
    // start `offset` below the edge (below the axis's value labels), and a
    // vertical one longer than `length` is cut and ends with "…" (0: no cut).
    void SetBottomRoom(double offset, double length);
    // The largest extent of a label across the edge: a vertical label's
    // width, a horizontal one's height.
    double GetLabelLength(cairo_t* cr) const;

private:
    std::wstring FitToBottomRoom(cairo_t* cr, const std::wstring& label) const;

    int orientation_;
    int position_;
    double bottomOffset_ = 0;
    double bottomLength_ = 0;
};
