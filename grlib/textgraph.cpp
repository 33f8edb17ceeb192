/*
 * Draws the text labels of a series, placed beside their points or along the top or bottom edge of
 * the area. Paint takes the visible points, shortens a label where the room below the area is
 * limited, and moves crowded labels apart. PlaceLabel then measures the text, gets its start from
 * GetLabelAnchor and draws it. Measuring depends on the font set in cr, so the label font must be
 * selected first.
 */
#include "grlib/textgraph.h"

#include <algorithm>
#include <limits>
#include <numbers>

#include "grlib/fonts.h"

std::optional<point_t> GetLabelAnchor(int position, int orientation, double x, double y, double w, double h,
                                      double dx, double dy, double areaHeight) {
    const double a = areaHeight;
    if (orientation == kLabelVertical) {
        // Rotated: the text runs upwards, its height lies along x.
        switch (position) {
            case kLabelAbove: return point_t(x + h / 2, y - dy);
            // The anchor is the text's lower end, so its whole length is added: y 100, w 40 and dy
            // 4 give 144, and the text runs up to 104.
            case kLabelBelow: return point_t(x + h / 2, y + w + dy);
            case kLabelLeft: return point_t(x - dx, y + w / 2);
            // The rotated letters extend to the left of the baseline, hence the extra h; on the
            // left side none is needed.
            case kLabelRight: return point_t(x + dx + h, y + w / 2);
            case kLabelInsideBottom: return point_t(x + h / 2, a - dy);
            case kLabelOutsideBottom: return point_t(x + h / 2, a + w + dy);
            case kLabelOutsideTop: return point_t(x + h / 2, -dy);
            case kLabelInsideTop: return point_t(x + h / 2, dy + w);
            default: return std::nullopt;
        }
    }
    switch (position) {
        case kLabelAbove: return point_t(x - w / 2, y - dy);
        // The anchor lies on the baseline, so the text height is added to keep the letters under
        // the point: y 100, h 12 and dy 4 give 116.
        case kLabelBelow: return point_t(x - w / 2, y + h + dy);
        case kLabelLeft: return point_t(x - w - dx, y + h / 2);
        case kLabelRight: return point_t(x + dx, y + h / 2);
        case kLabelInsideBottom: return point_t(x - w / 2, a - dy);
        case kLabelOutsideBottom: return point_t(x - w / 2, a + h + dy);
        case kLabelOutsideTop: return point_t(x - w / 2, -dy);
        case kLabelInsideTop: return point_t(x - w / 2, dy + h);
        default: return std::nullopt;
    }
}

void PlaceLabel(cairo_t* cr, const VAxes& axes, double x, double y, const std::wstring& label, int orientation,
                int position, double distance, double bottomOffset) {
    cairo_text_extents_t extents;
    GetTextExtents(cr, label, &extents);
    const double edge = axes.GetAreaHeight() + (position == kLabelOutsideBottom ? bottomOffset : 0);
    const auto anchor = GetLabelAnchor(position, orientation, x, y, extents.width, extents.height,
                                       axes.CmToDeviceX(distance), axes.CmToDeviceY(distance), edge);
    if (anchor) cairo_move_to(cr, anchor->x, anchor->y);
    // The rotation stays in cr after the return, so the caller must save and restore the context
    // around each label.
    if (orientation == kLabelVertical) cairo_rotate(cr, -std::numbers::pi / 2);
    ShowText(cr, label);
}

VTextGraph::VTextGraph(std::shared_ptr<VQueryData> series, std::shared_ptr<VAxes> axes, int orientation,
                       int position)
    : VGraphElement(std::move(series), std::move(axes)), orientation_(orientation), position_(position) {}

void VTextGraph::SetBottomRoom(double offset, double length) {
    bottomOffset_ = offset;
    bottomLength_ = length;
}

double VTextGraph::GetLabelLength(cairo_t* cr) const {
    cairo_save(cr);
    SetLabelFont(cr);
    // Measures the extent along the page's height, which is the text's width once rotated. All
    // points count, not just the visible ones.
    double longest = 0;
    for (size_t i = 0; i < series_->GetCount(); ++i) {
        cairo_text_extents_t extents;
        GetTextExtents(cr, series_->GetLabel(i), &extents);
        longest = std::max(longest, orientation_ == kLabelVertical ? extents.width : extents.height);
    }
    cairo_restore(cr);
    return longest;
}

std::wstring VTextGraph::FitToBottomRoom(cairo_t* cr, const std::wstring& label) const {
    // Only vertical labels below the area are cut; a room of 0 or less means no limit.
    if (position_ != kLabelOutsideBottom || orientation_ != kLabelVertical || bottomLength_ <= 0) return label;
    const auto length = [&](const std::wstring& text) {
        cairo_text_extents_t extents;
        GetTextExtents(cr, text, &extents);
        return extents.width;
    };
    if (length(label) <= bottomLength_) return label;
    // Characters are dropped from the end until the text fits together with its ellipsis. If
    // nothing fits, the ellipsis alone remains.
    std::wstring cut = label;
    while (!cut.empty() && length(cut + L"…") > bottomLength_) cut.pop_back();
    return cut + L"…";
}

void VTextGraph::Paint(cairo_t* cr) {
    size_t first = 0, last = 0;
    if (!GetVisiblePoints(first, last)) return;
    const VAxes& axes = *axes_;
    VAreaClip clip(cr, *axes.GetArea(), kClipLeftRight);
    SetLabelFont(cr);
    // The range test relies on the edge positions having consecutive values between these two
    // constants.
    const bool alongEdge = orientation_ == kLabelVertical && position_ >= kLabelInsideBottom &&
                           position_ <= kLabelInsideTop;
    // The lowest double leaves the first label at its own place.
    double previous = std::numeric_limits<double>::lowest();
    for (size_t i = first; i <= last; ++i) {
        cairo_save(cr);
        const std::wstring label = FitToBottomRoom(cr, series_->GetLabel(i));
        cairo_text_extents_t extents;
        GetTextExtents(cr, label, &extents);
        // The label is centred on the point's extent: x 10 with size 4 gives 12.
        double x = axes.XToDevice(series_->GetX(i) + series_->GetSizeX(i) / 2);
        const double y = axes.YToDevice(series_->GetY(i));
        if (alongEdge) {
            // Keeps neighbouring labels from overlapping by pushing them right. With the previous
            // label at 100, a height of 12 and a gap of 4, a label due at 105 moves to 116, and
            // later ones are measured from there.
            x = std::max(x, previous + extents.height + axes.CmToDeviceX(0.1));
            previous = x;
        }
        PlaceLabel(cr, axes, x, y, label, orientation_, position_, 0.1, bottomOffset_);
        cairo_restore(cr);
    }
}
