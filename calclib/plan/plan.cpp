/*
 * Integrates the course into plan points, builds an ideal plan from the plan elements, measures
 * how far the real plan lies from it, and draws a straight-line course along each element. VPlan
 * comes first; VIdealPlan pins its elements to the VPlan points, and VPlanOffset compares the two
 * point by point, while VIdealCourse needs only the course, the coordinates and the elements. All
 * arrays share the sample index of the ride. The Load methods return at once when already loaded,
 * so changed input shows only after an unload.
 */
#include "calclib/plan/plan.h"

#include <algorithm>
#include <cmath>

#include "baselib/debugoptions.h"
#include "calclib/plan/curvelist.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/loadtexts.h"
#include "calclib/plan/planelements.h"
#include "baselib/hugepages.h"
#include "z7flib/parametercodes.h"

namespace {

point_t operator+(const point_t& a, const point_t& b) { return {a.x + b.x, a.y + b.y}; }
point_t operator-(const point_t& a, const point_t& b) { return {a.x - b.x, a.y - b.y}; }
point_t operator*(const point_t& a, double k) { return {a.x * k, a.y * k}; }

// n zero points in place of the old ones; room for a longer array than the
// old one is fresh memory taken in huge pages.
void AssignZeroPoints(std::vector<point_t>& points, std::size_t n) {
    // Replacing the vector first provides the room, so that assign fills it instead of allocating
    // by itself. An array that is already large enough keeps its memory.
    if (points.capacity() < n) points = FreshInHugePages<point_t>(n);
    points.assign(n, point_t());
}

bool IsStraight(std::int32_t type) {
    return type == kPlanStraight || type == kPlanIncompleteStraight || type == kPlanComplexStraight;
}

}  // namespace

// --- Plan --------------------------------------------------------------------

bool VPlan::Load(VDataSet& data) {
    if (IsLoaded()) return true;
    if (!data.LoadInput(pcode::COURSE) || !data.LoadInput(pcode::ABS_COORD)) {
        status_ = data.GetErrorText();
        return false;
    }
    VParameter& course = data.GetParameter(pcode::COURSE);
    Build(course.GetValues(), data.GetAbsCoord().GetValues(), course.GetFirstNonZero(), course.GetLastNonZero());
    return true;
}

// The course is an angle in radians counted from the y axis towards x, hence sine for x and cosine
// for y: angle 0 moves along +y, pi/2 along +x. Points up to first stay at (0, 0), where the plan
// starts, and those after last are zero as well. If either limit is negative or outside the
// shorter input, all points stay zero, yet the plan counts as loaded.
void VPlan::Build(const std::vector<float>& course, const std::vector<double>& x, std::int64_t first,
                  std::int64_t last) {
    // The cached ends belong to the old points; FindEnds would go on returning them if they still
    // fitted the new size.
    firstPoint_ = lastPoint_ = -1;
    AssignZeroPoints(points_, x.size());
    const auto n = static_cast<std::int64_t>(std::min(course.size(), x.size()));
    if (first >= 0 && last >= 0 && first < n && last < n) {
        for (std::int64_t i = first + 1; i <= last; ++i) {
            // Each step uses the mean of the two headings: with 0.10 and 0.12 rad over 1 m the
            // point moves 1 m at 0.11 rad.
            const double theta = (static_cast<double>(course[i]) + course[i - 1]) / 2;
            const double ds = x[i] - x[i - 1];
            points_[i] = point_t(points_[i - 1].x + std::sin(theta) * ds, points_[i - 1].y + std::cos(theta) * ds);
        }
    }
    loaded_ = true;
    status_.clear();
}

void VPointArray::Unload() {
    points_.clear();
    points_.shrink_to_fit();
    loaded_ = false;
    status_ = kNotLoadedText;
}

void VPlan::Unload() {
    VPointArray::Unload();
    firstPoint_ = lastPoint_ = -1;
}

// Returns at once while both cached indices are valid. A plan without a qualifying point keeps -1
// in both and is searched again at each call.
void VPlan::FindEnds() const {
    const auto n = static_cast<std::int64_t>(points_.size());
    if (firstPoint_ >= 0 && firstPoint_ < n && lastPoint_ >= 0 && lastPoint_ < n) return;
    firstPoint_ = lastPoint_ = -1;
    // Both coordinates must differ from zero, so a point on an axis, such as (0, 5), is passed
    // over along with the unfilled ones.
    auto nonZero = [](const point_t& p) { return p.x != 0 && p.y != 0; };
    for (std::int64_t i = 0; i < n; ++i)
        if (nonZero(points_[i])) {
            firstPoint_ = i;
            break;
        }
    for (std::int64_t i = n - 1; i >= 0; --i)
        if (nonZero(points_[i])) {
            lastPoint_ = i;
            break;
        }
}

std::int64_t VPlan::GetFirstPoint() const {
    FindEnds();
    return firstPoint_;
}

std::int64_t VPlan::GetLastPoint() const {
    FindEnds();
    return lastPoint_;
}

// --- Ideal plan --------------------------------------------------------------

bool VIdealPlan::Load(VDataSet& data) {
    if (IsLoaded()) return true;
    // model_ picks the curves and the elements as a pair, because element.curve is used as an
    // index into that curve list.
    const VCurveList& curves = data.GetCurveList(model_ ? pcode::MODEL_CURVES : pcode::CURVE_MARKS);
    const VPlanElemList& elements = data.GetPlanElemList(model_ ? pcode::MODEL_PLAN_ELEM_LIST : pcode::PLAN_ELEM_LIST);
    return Build(data.GetParameter(pcode::COURSE), data.GetPlan(), data.GetAbsCoord(), elements, curves);
}

bool VIdealPlan::Build(const VParameter& course, const VPlan& plan, const VAbsCoordData& absCoord,
                       const VPlanElemList& elements, const VCurveList& curves) {
    if (IsLoaded()) return true;
    if (!course.IsLoaded() || !plan.IsLoaded() || !absCoord.IsLoaded() || !elements.IsLoaded()) {
        status_ = kInputNotLoaded;
        return false;
    }
    const std::vector<point_t>& real = plan.GetPoints();
    const std::vector<double>& x = absCoord.GetValues();
    // Elements ending at or beyond the shortest input are skipped below, which keeps the indexing
    // of real, x and course within range.
    const std::size_t n = std::min({real.size(), x.size(), course.GetCount()});
    AssignZeroPoints(points_, real.size());
    if (!points_.empty()) points_[0] = real[0];

    // Ties an element to the real plan at both ends. The points before end are shifted by the
    // misfit at start, then the misfit at end is taken off in proportion to the distance in
    // samples: over 10 samples a misfit of 1 m moves the fifth point by 0.5 m. Elements of one or
    // two steps skip that spreading. Setting both ends last removes any rounding remainder.
    auto endFit = [&](std::size_t start, std::size_t end) {
        const point_t s = points_[start] - real[start];
        for (std::size_t i = start; i < end; ++i) points_[i] = points_[i] - s;
        const std::size_t d = end - start;
        if (d > 2) {
            const point_t e = points_[end] - real[end];
            for (std::size_t j = start; j < end; ++j)
                points_[j] = points_[j] - e * (static_cast<double>(j - start) / static_cast<double>(d));
        }
        points_[start] = real[start];
        points_[end] = real[end];
    };

    for (std::size_t a = 0; a < elements.GetCount(); ++a) {
        const VPlanElement& element = elements.At(a);
        const std::size_t start = element.first, end = element.last;
        if (end >= n || start > end) continue;
        if (IsStraight(element.type)) {
            // The chord, whatever the heading.
            if (end > start) {
                // The chord is divided evenly by sample number, not by coordinate: for 100..200,
                // sample 150 gets the midpoint.
                const point_t from = real[start], step = real[end] - real[start];
                for (std::size_t i = start; i <= end; ++i)
                    points_[i] = from + step * (static_cast<double>(i - start) / static_cast<double>(end - start));
            }
            // On a chord this only makes the ends exact; for a straight of a single sample it is
            // what copies the real point.
            endFit(start, end);
        } else if (element.type == kPlanCurve) {
            if (element.curve >= 0 && static_cast<std::uint64_t>(element.curve) < curves.GetCount()) {
                const VCurve& curve = curves.At(static_cast<std::size_t>(element.curve));
                if (!curve.planMark.empty() && curve.CheckPlanMarks(true)) {
                    const std::uint64_t i0 = curve.planMark.front().index, i1 = curve.planMark.back().index;
                    if (i1 < n) {
                        // Only the starting heading comes from the measured course; from there on
                        // the heading follows the curve's own plan values.
                        double b = course.At(i0);
                        double previous = curve.GetPlanValue(i0, absCoord);
                        for (std::uint64_t i = i0 + 1; i <= i1; ++i) {
                            const double k = curve.GetPlanValue(i, absCoord);
                            const double dx = x[i] - x[i - 1];
                            // Adds the turn over the step, taken from the plan values at its two
                            // ends: values of 100 and 100 over 1 m turn the heading by 200 /
                            // 100000 = 0.002 rad. The point then moves by the mean heading, as in
                            // VPlan::Build.
                            const double h = b + (previous + k) * dx / 100000;
                            const double theta = (h + b) / 2;
                            points_[i] = points_[i - 1] + point_t(std::sin(theta), std::cos(theta)) * dx;
                            b = h;
                            previous = k;
                        }
                    }
                }
            }
            endFit(start, end);
        } else {
            // Other element types take the real plan as their ideal.
            for (std::size_t i = start; i <= end; ++i) points_[i] = real[i];
        }
    }

    // Joints: a quadratic Bezier curve from the middle of one element (at
    // most L samples back) to the middle of the next, the joint point its
    // control point.
    const auto reach = static_cast<std::int64_t>(GetDebugOption<BEZIER_POINTS_DISTANCE>().GetValue());
    const auto lastIndex = static_cast<std::int64_t>(points_.size()) - 1;
    // Joints come after all elements, since each reads finished points on both sides. Writing a +
    // 1 < count also keeps an empty list from wrapping the unsigned count.
    for (std::size_t a = 0; a + 1 < elements.GetCount(); ++a) {
        const VPlanElement &A = elements.At(a), &B = elements.At(a + 1);
        const std::int64_t aStart = A.first, aEnd = A.last, bStart = B.first, bEnd = B.last;
        const std::int64_t f = aEnd;
        // The joint reaches back at most to the middle of its element and forward at most to the
        // middle of the next, so two joints on one element meet in at most one sample. With
        // elements 0..100 and 100..300 and a reach of 30 it covers 70..130; with a reach of 80 it
        // covers 50..180.
        const std::int64_t h = std::max<std::int64_t>(std::max(f - reach, (aStart + aEnd) / 2), 0);
        const std::int64_t v = std::min((bStart + bEnd) / 2, bStart + reach);
        if (!(v > h) || v > lastIndex || f > lastIndex) continue;
        // Copies, because the loop overwrites all three places. Its two ends come out unchanged,
        // so a following joint that starts at v still finds the right point.
        const point_t p0 = points_[h], p1 = points_[f], p2 = points_[v];
        for (std::int64_t i = h; i <= v; ++i) {
            const double t = static_cast<double>(i - h) / static_cast<double>(v - h);
            // At t = 0.5 this gives p0/4 + p1/2 + p2/4, so the curve cuts the corner and does not
            // pass through the joint point.
            points_[i] = (p2 * t + p1 * (1 - t)) * t + (p1 * t + p0 * (1 - t)) * (1 - t);
        }
    }
    loaded_ = true;
    status_.clear();
    return true;
}

// --- Offsets -----------------------------------------------------------------

bool VPlanOffset::Load(VDataSet& data) {
    if (IsLoaded()) return true;
    return Build(data.GetPlan(), data.GetIdealPlan(model_ ? pcode::MODEL_IDEAL_PLAN : pcode::IDEAL_PLAN));
}

bool VPlanOffset::Build(const VPlan& plan, const VIdealPlan& ideal) {
    if (IsLoaded()) return true;
    if (!plan.IsLoaded() || !ideal.IsLoaded()) return Missing();
    Create(plan.GetCount(), 0, 0);
    const std::vector<point_t>& real = plan.GetPoints();
    const std::vector<point_t>& model = ideal.GetPoints();
    const std::int64_t b = plan.GetFirstPoint(), e = plan.GetLastPoint();
    const auto n = static_cast<std::int64_t>(std::min(real.size(), model.size()));
    // Both neighbours are needed for the chord, so the first and last samples are left out; with b
    // = -1 nothing is computed and the values stay as Create made them.
    for (std::int64_t i = std::max<std::int64_t>(b, 1); b >= 0 && i < e && i + 1 < n; ++i) {
        // The signed distance from the local chord of the ideal plan, written
        // out so that a chord due east or west keeps the sign convention.
        const point_t &p1 = model[i - 1], &p2 = model[i + 1];
        // For a chord from (0, 0) to (0, 2) and a real point (-0.05, 1), la is -2, lb and lc are 0
        // and the norm is 2, which gives +5: 5 cm to the left.
        const double la = p1.y - p2.y, lb = p2.x - p1.x, lc = p1.x * p2.y - p1.y * p2.x;
        const double norm = std::sqrt(la * la + lb * lb);
        // Coinciding neighbours give no direction and would divide by zero.
        if (norm == 0) continue;
        values_[i] = static_cast<float>(100 * (la * real[i].x + lb * real[i].y + lc) / norm);
    }
    return Done();
}

// --- Ideal course ------------------------------------------------------------

bool VIdealCourse::Load(VDataSet& data) {
    if (IsLoaded()) return true;
    VPlanElemList elements;
    elements.Load(data, model_ != 0, true, true);
    VParameter& course = data.GetParameter(pcode::COURSE);
    if (!course.IsLoaded() || !data.GetAbsCoord().IsLoaded() || !elements.IsLoaded()) return Missing();
    Build(course, data.GetAbsCoord(), elements);
    return Done();
}

void VIdealCourse::Build(const VParameter& course, const VAbsCoordData& absCoord, const VPlanElemList& elements) {
    Create(absCoord.GetCount(), 0, 0);
    const std::vector<double>& x = absCoord.GetValues();
    const std::size_t n = std::min(x.size(), course.GetCount());
    for (std::size_t a = 0; a < elements.GetCount(); ++a) {
        const VPlanElement& element = elements.At(a);
        const std::size_t first = element.first, last = element.last;
        if (last >= n || first > last) continue;
        // Without a length along the coordinate no line can be drawn, so only the first sample
        // gets its measured course.
        if (first == last || element.absStart == element.absEnd) {
            values_[first] = course.At(first);
            continue;
        }
        // The measured course at the two ends fixes the line: 0.10 at 1000 m and 0.30 at 1200 m
        // give 0.15 at 1050 m.
        const line_t line = LineBy2Points(point_t(element.absStart, course.At(first)),
                                          point_t(element.absEnd, course.At(last)));
        for (std::size_t j = first; j <= last; ++j) values_[j] = static_cast<float>(line.GetY(x[j]));
    }
    loaded_ = true;
}
