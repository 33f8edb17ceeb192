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
// rotated to read upwards. The distance is in centimetres.
void PlaceLabel(cairo_t* cr, const VAxes& axes, double x, double y, const std::wstring& label, int orientation,
                int position, double distance);

class VTextGraph : public VGraphElement {
public:
    VTextGraph(std::shared_ptr<VQueryData> series, std::shared_ptr<VAxes> axes, int orientation, int position);
    // Clipped left and right only. Vertical labels along an edge (positions
    // 4 to 7) are pushed right so that they never overlap.
    void Paint(cairo_t* cr) override;

private:
    int orientation_;
    int position_;
};
