/*
 * Draws the dashed vertical and horizontal grid of a chart and, with labels on, the values of its
 * lines. Both elements take the window and the step from the shared axes, and walk the multiples
 * of the step with ForEachMultiple. The vertical lines are gathered by GetLines first, so that
 * Paint and GetLabelDepth work on the same positions and texts; the horizontal ones are drawn
 * during the walk.
 */
#include "grlib/gridlines.h"

#include <algorithm>
#include <cmath>
#include <cwchar>
#include <numbers>

#include "baselib/exceptions.h"
#include "baselib/rounding.h"
#include "grlib/color.h"
#include "grlib/fonts.h"
#include "grlib/strokes.h"

namespace {

constexpr std::uint32_t kZeroLineX = 0x00000064;
constexpr std::uint32_t kLineX = 0x00000032;
constexpr std::uint32_t kLineY = 0x00000040;

std::wstring FormatValue(const wchar_t* format, double value) {
    wchar_t text[64];
    std::swprintf(text, std::size(text), format, value);
    return text;
}

// The label format of a grid line over a window of the given world range.
const wchar_t* LineFormat(double range) { return range > 10 ? L"%0.1f" : L"%0.2f"; }

// The step of the lines: half the scale step when the window spans at most 2 cm.
double LineStep(double stepPerCm, double rangeCm) { return rangeCm > 2 ? stepPerCm : stepPerCm / 2; }

// Calls draw(k × step) for k = first, first + direction, ... while inside()
// holds for the value. The values are computed, not summed, so far from the
// origin a paint starts at the window; where the doubles no longer tell k from
// the next k the walk ends.
template <class Inside, class Draw>
void ForEachMultiple(double first, double direction, double step, Inside inside, Draw draw) {
    for (double k = first;; k += direction) {
        const double value = k * step;
        if (!inside(value)) break;
        draw(value);
        // From 2^53 on, k + 1 rounds back to k; without this exit the loop could repeat the same
        // value for ever.
        if (k + direction == k) break;
    }
}

}  // namespace

VGridLinesXElement::VGridLinesXElement(std::shared_ptr<VAxes> axes, bool showLabels)
    : axes_(std::move(axes)), showLabels_(showLabels) {
    if (!axes_) throw V_NULL_POINTER();
}

void VGridLinesXElement::PaintLabel(cairo_t* cr, const std::wstring& text, double x, double y) const {
    SetSourceColor(cr, kColorBlack);
    SetFont(cr, GetNormalFontFace(), axes_->GetBaseFontSize());
    // The start point is set before the rotation, so x and y count in the unrotated coordinates;
    // after the quarter turn the text runs downwards. Only the rotation is undone: the font and
    // the black source stay set for the caller.
    cairo_move_to(cr, x, y);
    cairo_save(cr);
    cairo_rotate(cr, std::numbers::pi / 2);
    ShowText(cr, text);
    cairo_restore(cr);
}

VGridLinesXElement::Lines VGridLinesXElement::GetLines() const {
    const VAxes& axes = *axes_;
    const double minX = axes.GetMinX();
    const double maxX = axes.GetMaxX();
    const double range = std::fabs(maxX - minX);
    // With a scale step of 10, a window 1.5 cm wide gets lines every 5 and one 8 cm wide every 10.
    const double step = LineStep(axes.GetStepX(), axes.XToCm(range));
    const std::shared_ptr<VArea> area = axes.GetArea();
    const double w = area->GetWidth();
    const double h = area->GetHeight();

    Lines lines;
    const double zero = axes.XToDevice(0);
    if (zero > 0 && zero < w) lines.zero = Line{zero, h + 2, FormatValue(L"%0.0f", 0.0)};
    const wchar_t* format = LineFormat(range);
    const double labelY = h + axes.CmToDeviceX(0.1);
    const auto collect = [&](std::vector<Line>* into) {
        // into is copied because it is a parameter of the outer lambda, gone when the inner one
        // runs; the other captures are locals of GetLines.
        return [&, into](double x) {
            const double d = axes.XToDevice(x);
            // The walk can start one multiple early: with minX = 23 and step 10 it begins at k =
            // ceil(2.3) - 1 = 2, and x = 20 is dropped here. A line exactly on an edge is dropped
            // too.
            if (d > 0 && d < w) into->push_back(Line{d, labelY, FormatValue(format, x)});
        };
    };
    // x = S, 2S, ... below the right edge, from the first inside the window.
    ForEachMultiple(std::max(1.0, std::ceil(minX / step) - 1), 1, step, [&](double x) { return maxX > x; },
                    collect(&lines.positive));
    // x = -S, -2S, ... above the left edge, from the first inside the window.
    ForEachMultiple(std::min(-1.0, std::floor(maxX / step) + 1), -1, step, [&](double x) { return minX < x; },
                    collect(&lines.negative));
    return lines;
}

void VGridLinesXElement::Paint(cairo_t* cr) {
    const VAxes& axes = *axes_;
    const Lines lines = GetLines();
    const std::shared_ptr<VArea> area = axes.GetArea();
    VAreaClip clip(cr, *area, kClipLeftRight);
    const double h = area->GetHeight();
    SetLineWidth(cr, axes.CmToDeviceY(0.02));
    SetFont(cr, GetNormalFontFace(), axes.GetBaseFontSize());
    SetDash(cr, axes.CmToDeviceX(0.25), axes.CmToDeviceX(0.25));

    if (lines.zero) {
        SetSourceColor(cr, kZeroLineX);
        cairo_move_to(cr, lines.zero->position, 1);
        cairo_line_to(cr, lines.zero->position, h - 2);
        cairo_stroke(cr);
        if (showLabels_) PaintLabel(cr, lines.zero->label, lines.zero->position, lines.zero->labelTop);
    }

    SetDash(cr, axes.CmToDeviceX(0.5), axes.CmToDeviceX(0.125));
    for (const std::vector<Line>* pass : {&lines.positive, &lines.negative}) {
        for (const Line& line : *pass) {
            cairo_move_to(cr, line.position, 1);
            cairo_line_to(cr, line.position, h - 2);
            if (showLabels_) PaintLabel(cr, line.label, line.position, line.labelTop);
        }
        // PaintLabel leaves black as the source, and the stroke uses the colour set at that moment
        // for the whole pass.
        SetSourceColor(cr, kLineX);
        cairo_stroke(cr);
    }
}

// The labels are turned by 90 degrees, so the width of a text is its reach downwards. With h =
// 400, a label that starts at 404 and is 30 wide gives 404 - 400 + 30 = 34. The largest such value
// is the result.
double VGridLinesXElement::GetLabelDepth(cairo_t* cr) const {
    if (!showLabels_) return 0;
    const Lines lines = GetLines();
    const double h = axes_->GetAreaHeight();
    cairo_save(cr);
    SetFont(cr, GetNormalFontFace(), axes_->GetBaseFontSize());
    double depth = 0;
    const auto reach = [&](const Line& line) {
        cairo_text_extents_t extents;
        GetTextExtents(cr, line.label, &extents);
        depth = std::max(depth, line.labelTop - h + extents.width);
    };
    if (lines.zero) reach(*lines.zero);
    for (const Line& line : lines.positive) reach(line);
    for (const Line& line : lines.negative) reach(line);
    cairo_restore(cr);
    return depth;
}

VGridLinesYElement::VGridLinesYElement(std::shared_ptr<VAxes> axes, bool showLabels, int labelSide)
    : axes_(std::move(axes)), showLabels_(showLabels), labelSide_(labelSide) {
    if (!axes_) throw V_NULL_POINTER();
}

// The caller must have set the font, since the text is measured with it. With a gap of 4 and a
// text 30 wide, a left label starts at -34 and ends at -4; right of an area 500 wide it starts at
// 504.
void VGridLinesYElement::PaintLabel(cairo_t* cr, const std::wstring& text, double y, double areaWidth) const {
    cairo_text_extents_t extents;
    GetTextExtents(cr, text, &extents);
    const double gap = axes_->CmToDeviceX(0.1);
    const double x = labelSide_ == kLabelsLeft ? -(gap + extents.width) : areaWidth + gap;
    SetSourceColor(cr, kColorBlack);
    cairo_move_to(cr, x, y + extents.height / 2);
    ShowText(cr, text);
}

void VGridLinesYElement::Paint(cairo_t* cr) {
    const VAxes& axes = *axes_;
    const double minY = axes.GetMinY();
    const double maxY = axes.GetMaxY();
    const double range = std::fabs(maxY - minY);
    const double step = LineStep(axes.GetStepY(), axes.YToCm(range));

    const std::shared_ptr<VArea> area = axes.GetArea();
    // Translation only: the labels stand outside the area.
    VAreaClip clip(cr, *area, kClipNone);
    const double w = area->GetWidth();
    const double h = area->GetHeight();
    SetLineWidth(cr, axes.CmToDeviceX(0.02));
    SetFont(cr, GetNormalFontFace(), axes.GetBaseFontSize());
    SetDash(cr, axes.CmToDeviceY(0.5), axes.CmToDeviceY(0.15));

    const double zero = axes.YToDevice(0);
    if (zero > 0 && zero < h) {
        SetSourceColor(cr, kLineY);
        cairo_move_to(cr, 1, zero);
        cairo_line_to(cr, w - 2, zero);
        cairo_stroke(cr);
        if (showLabels_) PaintLabel(cr, FormatValue(L"%0.0f", 0.0), zero, w);
    }

    const wchar_t* format = LineFormat(range);
    const double last = RoundToStep(maxY, step);
    // From the multiple nearest the bottom edge to the one nearest the top,
    // both included; the zero line has its own pass.
    ForEachMultiple(std::floor(minY / step + 0.5), 1, step, [&](double y) { return y <= last; },
                    [&](double y) {
                        // Half a step on each side catches the multiple k = 0 without comparing
                        // doubles for equality.
                        if (y >= -step / 2 && y <= step / 2) return;
                        const double d = axes.YToDevice(y);
                        // The nearest multiple can lie outside the window: with minY = 23 and step
                        // 10 the walk starts at floor(2.8) = 2, and y = 20 is dropped. Unlike the
                        // vertical lines, a line exactly on an edge is kept.
                        if (d < 0 || d > h) return;
                        cairo_move_to(cr, 1, d);
                        cairo_line_to(cr, w - 2, d);
                        if (showLabels_) PaintLabel(cr, FormatValue(format, y), d, w);
                    });
    SetSourceColor(cr, kLineY);
    cairo_stroke(cr);
}
