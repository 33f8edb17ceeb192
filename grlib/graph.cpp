/*
 * Gives graphs of one series their common steps: finding the visible index range, turning points
 * into device units and preparing labels. Series and axes are shared and checked once at
 * construction, so the other methods use them unchecked.
 */
#include "grlib/graph.h"

#include "baselib/exceptions.h"
#include "grlib/color.h"
#include "grlib/fonts.h"

VGraphElement::VGraphElement(std::shared_ptr<VQueryData> series, std::shared_ptr<VAxes> axes)
    : series_(std::move(series)), axes_(std::move(axes)) {
    // The members are tested, not the parameters, which have been moved from by now.
    if (!series_ || !axes_) throw V_NULL_POINTER();
}

bool VGraphElement::GetVisiblePoints(size_t& first, size_t& last) const {
    std::vector<size_t> range;
    // The window goes in as its top left corner, then its bottom right. Only the ends of the
    // answered list are used.
    series_->GetVisibleRange(range, axes_->GetMinX(), axes_->GetMaxY(), axes_->GetMaxX(), axes_->GetMinY());
    if (range.empty()) return false;
    first = range.front();
    last = range.back();
    return true;
}

point_t VGraphElement::GetPoint(size_t i) const {
    return point_t(axes_->XToDevice(series_->GetX(i)), axes_->YToDevice(series_->GetY(i)));
}

void VGraphElement::SetLabelFont(cairo_t* cr) const {
    SetSourceColor(cr, kColorBlack);
    SetFont(cr, GetNormalFontFace(), axes_->GetBaseFontSize());
}

std::wstring VGraphElement::PrepareLabel(cairo_t* cr, size_t i, cairo_text_extents_t& extents) const {
    // The extents depend on the context's current font, so it is set before measuring.
    SetLabelFont(cr);
    std::wstring label = series_->GetLabel(i);
    GetTextExtents(cr, label, &extents);
    return label;
}

VStyledGraph::VStyledGraph(std::shared_ptr<VQueryData> series, std::shared_ptr<VAxes> axes, std::uint32_t color,
                           std::uint32_t secondColor, double width, int clip, bool showLabels)
    : VGraphElement(std::move(series), std::move(axes)),
      color_(color),
      secondColor_(secondColor),
      width_(width),
      clip_(clip),
      showLabels_(showLabels) {}
