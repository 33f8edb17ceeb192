// The base rules, the level rules and the geometry they share with the plan
// rules (zerolinetraitsplan.cpp).
#include "calclib/aprinfo/zerolinetraits.h"

#include <algorithm>
#include <cmath>

#include "baselib/debugoptions.h"
#include "baselib/detectoptions.h"
#include "baselib/log.h"
#include "baselib/options.h"
#include "baselib/rounding.h"
#include "baselib/trackunits.h"
#include "calclib/aprinfo/zerolinewindows.h"

namespace {

// The area of a level transition beside a constant part on one radius, mm x m.
constexpr double kSameRadiusArea = 1300.0;
// Radii that differ by less than this, in percent, count as one radius.
constexpr double kSameRadiusPercent = 5.0;

// -1, 0 or +1.
double SideOf(double v) { return v < 0 ? -1.0 : v > 0 ? 1.0 : 0.0; }

// The small-change threshold of a level transition, mm.
double LevelChangeThreshold(bool highSpeed, bool passport) {
    if (highSpeed) return passport ? 5.0 : 10.0;
    return passport ? 10.0 : 15.0;
}

}  // namespace

namespace zeroline {

// A maximum speed equal to the limit does not count as high speed. The answer picks the smaller
// level change threshold here, and the speed-dependent angle and radius limits in the plan rules.
bool IsHighSpeed(const VSpeeds& speeds) { return speeds.GetMax() > kHighSpeed; }

bool IsOptionOn(const wchar_t* key) { return RequireInitialized(GetDetectOptions()).GetOption(key).IsYes(); }

// The checks slide a window of four neighbouring points, i to i + 3, over the element: an outer
// part, the middle pair and another outer part. The middle pair is a transition when its values
// differ at all; the comparison is exact, so a constant part needs the very same value at both
// ends, as MergeTransition writes it. The caller must keep i below WindowCount.
bool HasTransition(const VZeroLineElement& e, std::size_t i) { return e[i + 1].y != e[i + 2].y; }

// The middle part must lie between the outer values, limits included, so that joining e[i] to e[i
// + 3] directly loses no extreme: the values 0, 20, 20, 50 are a step, while 0, 50, 50, 20 are
// not.
bool IsStep(const VZeroLineElement& e, std::size_t i) {
    const double y0 = e[i].y, y1 = e[i + 1].y, y2 = e[i + 2].y, y3 = e[i + 3].y;
    return y1 == y2 && std::min(y0, y3) <= y1 && y1 <= std::max(y0, y3);
}

// The weights are the lengths of the outer parts; the length of the transition does not count. For
// 30 m at 40 mm and 10 m at 60 mm the result is (1200 + 600) / 40 = 45 mm.
double MergedValue(const VZeroLineElement& e, std::size_t i) {
    const double before = std::fabs(e[i + 1].x - e[i].x), after = std::fabs(e[i + 3].x - e[i + 2].x);
    // Two parts of no length have no weight: their mean.
    if (before + after == 0) return (e[i].y + e[i + 3].y) / 2;
    return (before * e[i].y + after * e[i + 3].y) / (before + after);
}

// The mean reads both outer values, so it is taken before either is overwritten. Without the inner
// points the two ends are neighbours of equal value: two parts and their transition have become
// one constant part.
void MergeTransition(VZeroLineElement& e, std::size_t i) {
    const double v = MergedValue(e, i);
    e[i].y = v;
    e[i + 3].y = v;
    RemoveInner(e, i);
}

// The end of the erased range is exclusive, so e[i + 1] and e[i + 2] go. Points behind them move
// down by two, which makes window positions found earlier useless.
void RemoveInner(VZeroLineElement& e, std::size_t i) {
    e.erase(e.begin() + static_cast<std::ptrdiff_t>(i) + 1, e.begin() + static_cast<std::ptrdiff_t>(i) + 3);
}

// Six points give the windows 0, 1 and 2. Below four points the unsigned subtraction would wrap
// round to a huge count, hence the explicit 0.
std::size_t WindowCount(const VZeroLineElement& e) { return e.size() >= 4 ? e.size() - 3 : 0; }

}  // namespace zeroline

using namespace zeroline;

bool VZeroLineTraits::ClearBelowThreshold(VZeroLineElement&, const VZeroLineElement&, const VSpeeds&, bool) const {
    return false;
}

bool VZeroLineTraits::CheckElements(VZeroLineElement&, const VZeroLineElement&, const VSpeeds&,
                                    const VZeroLineElement&, int) const {
    return false;
}

bool VZeroLineTraits::CheckDeviation(const VZeroLineElement&, const VZeroLineElement&) const { return false; }
double VZeroLineTraits::GetTransitionWeight() const { return 1.0; }
double VZeroLineTraits::GetConstant5() const { return 0.005; }
double VZeroLineTraits::GetConstant6() const { return 50; }
double VZeroLineTraits::GetConstant7() const { return 10; }
double VZeroLineTraits::GetConstant8() const { return 10; }

double VZeroLineTraitsLevel::GetTransitionWeight() const {
    return GetDebugOption<LEVEL_TRANSITION_SKO_WEIGHT>().GetValue();
}

// Compares the sign of each constant part with the sides found along it, zeroes the parts with too
// little support, then drops surplus zero points at both ends. Trimming stops at four points, and
// it alone can make the result count as changed.
bool VZeroLineTraitsLevel::ClearBelowThreshold(VZeroLineElement& element, const VZeroLineElement& sides,
                                               const VSpeeds&, bool) const {
    if (element.size() < 5) return false;
    VZeroLineElement copy = element;
    for (std::size_t j = 0; j + 1 < copy.size(); ++j) {
        if (copy[j].y != copy[j + 1].y) continue;
        const double lo = copy[j].x, hi = copy[j + 1].x, side = SideOf(copy[j].y);
        std::size_t count = 0, matching = 0;
        for (const point_t& p : sides) {
            if (p.x < lo || p.x > hi) continue;
            ++count;
            if (p.y == side) ++matching;
        }
        // The division is a whole-number one: with 10 side points the part is cleared at 2 matches
        // or fewer, as 10 / 3 is 3. With fewer than 3 side points the limit is 0, so the part is
        // kept for lack of evidence.
        if (matching < count / 3) copy[j].y = copy[j + 1].y = 0;
    }
    while (copy.size() > 4 && copy[1].y == 0) copy.pop_front();
    while (copy.size() > 4 && copy[copy.size() - 2].y == 0) copy.pop_back();
    // The sizes are compared first because std::equal reads as many points from the element as the
    // copy has. With equal sizes nothing was trimmed, so x cannot differ and comparing y is
    // enough.
    const bool changed = copy.size() != element.size() ||
                         !std::equal(copy.begin(), copy.end(), element.begin(),
                                     [](const point_t& a, const point_t& b) { return a.y == b.y; });
    if (changed) element = std::move(copy);
    return changed;
}

namespace {

// The level transitions that may be merged, keyed by their level change.
VCandidates FindRemovableTransitions(const VZeroLineTraitsLevel& traits, const VZeroLineElement& e,
                                     const VZeroLineElement& plan, const VSpeeds& speeds,
                                     const VZeroLineElement& passport, int flag) {
    VCandidates candidates;
    const double threshold = LevelChangeThreshold(IsHighSpeed(speeds), !passport.empty());
    for (std::size_t i = 0; i < WindowCount(e); ++i) {
        if (!HasTransition(e, i)) continue;
        const point_t &p0 = e[i], &p1 = e[i + 1], &p2 = e[i + 2], &p3 = e[i + 3];
        const double change = std::fabs(p1.y - p2.y);
        // Both levels must exceed minLevel, so a run-off to zero level is not merged away. At low
        // speed without passport points the threshold is 15 mm: 40 to 52 mm is a candidate, 5 to
        // 17 mm is not.
        if (change < threshold && std::fabs(p1.y) > traits.minLevel && std::fabs(p2.y) > traits.minLevel) {
            VLogStream(kDebugLevel) << L"Изменение возвышения меньше порога: " << change
                                    << L". Переходная может быть удалена.";
            AddCandidate(candidates, change, i);
            continue;
        }
        // The option comes last in the condition, so it is not read at all when the flag or
        // passport points already rule out the radius checks.
        if (flag != 0 || !passport.empty() || !IsOptionOn(L"ZERO_LINE_CHECK_RADIUS_FOR_LEVEL")) continue;
        // Each radius covers one outer part together with the transition, so the two ranges
        // overlap between p1 and p2. Without plan points in a range it counts as straight.
        const double r1 = MeanRadiusInRange(plan, p0.x, p2.x), r2 = MeanRadiusInRange(plan, p1.x, p3.x);
        if (RelativeDiffPercent(r1, r2) < kSameRadiusPercent) {
            const double middle = 0.5 * std::fabs(p2.x - p1.x);
            // Each outer part is lengthened by half the transition, and one small side is enough.
            // With a change of 20 mm, a 40 m part and a 40 m transition give (40 + 20) * 20 =
            // 1200, below the limit; a 60 m part gives 1600, above it.
            if ((std::fabs(p1.x - p0.x) + middle) * change < kSameRadiusArea ||
                change * (middle + std::fabs(p3.x - p2.x)) < kSameRadiusArea) {
                VLogStream(kDebugLevel) << L"Различное возвышение на одном радиусе." << L" Переходная может быть удалена.";
                AddCandidate(candidates, change, i);
            }
        } else if (SignOf(p1.y - p2.y) == SignOf(r1 - r2)) {
            // Both differences are signed, so the test works on either side: levels 60 and 40 on
            // radii 800 and 500 match, and so do -60 and -40 on -800 and -500.
            VLogStream(kDebugLevel) << L"Большее возвышение на большем радиусе." << L" Переходная может быть удалена.";
            AddCandidate(candidates, change, i);
        }
    }
    return candidates;
}

// The level steps of small area, keyed by the length of their constant part.
VCandidates FindSmallAreaSteps(const VZeroLineElement& e, const VZeroLineElement& passport) {
    VCandidates candidates;
    for (std::size_t i = 0; i < WindowCount(e); ++i) {
        if (HasTransition(e, i) || !IsOptionOn(L"ZERO_LINE_CHECK_DIFF_LEVEL") || !IsStep(e, i)) continue;
        const double area = FourPointArea(e[i], e[i + 1], e[i + 2], e[i + 3]);
        const double limit = passport.empty() ? GetDebugOption<ZERO_LINE_LEVEL_DIFF_AREA>().GetValue()
                                              : GetDebugOption<ZERO_LINE_LEVEL_DIFF_AREA_PASSPORT>().GetValue();
        if (area < limit) {
            VLogStream(kDebugLevel) << L"Элементы нулевой линии по уровню могут быть удалены. Площадь: " << area;
            // The area decides whether the step qualifies, but the key is the length of its
            // constant part.
            AddCandidate(candidates, std::fabs(e[i + 1].x - e[i + 2].x), i);
        }
    }
    return candidates;
}

}  // namespace

// Tries transitions first and steps only when no transition qualifies. The test for small levels
// comes last and also covers elements of four points or fewer, which have skipped the other
// checks.
bool VZeroLineTraitsLevel::CheckElements(VZeroLineElement& element, const VZeroLineElement& plan,
                                         const VSpeeds& speeds, const VZeroLineElement& passport, int flag) const {
    if (element.size() > 4) {
        VZeroLineElement copy = element;
        const VCandidates transitions = FindRemovableTransitions(*this, copy, plan, speeds, passport, flag);
        if (!transitions.empty()) {
            // One candidate is applied and the rest are dropped, since the removal shifts their
            // positions; the next call searches afresh.
            MergeTransition(copy, transitions.begin()->second);
            element = std::move(copy);
            return true;
        }
        const VCandidates steps = FindSmallAreaSteps(copy, passport);
        if (!steps.empty()) {
            RemoveInner(copy, steps.begin()->second);
            element = std::move(copy);
            return true;
        }
    }
    // An element that never leaves the small levels is no curve.
    const double small = passport.empty() ? 9.0 : 5.0;
    // A single point beyond the limit on either side keeps the whole element. Without passport
    // points, values within 9 mm are cleared, while one of 10 mm prevents it.
    if (std::any_of(element.begin(), element.end(), [small](const point_t& p) { return std::fabs(p.y) > small; }))
        return false;
    element.clear();
    return true;
}

// Where the lines cross inside the range, the two sides are measured apart, because their signed
// differences would cancel: y = 0 and y = x over [-1, 1] give 0.5 + 0.5 = 1 instead of 0. The
// callers pass lo not above hi.
double AreaBetweenLines(const line_t& l1, const line_t& l2, double lo, double hi) {
    const auto trapezoid = [](const line_t& l, double a, double b) { return (b - a) * (l.GetY(b) + l.GetY(a)) / 2; };
    if (!l1.IsParallel(l2)) {
        const double c = IntersectLines(l1, l2).x;
        if (lo <= c && c <= hi)
            return std::fabs(trapezoid(l1, c, hi) - trapezoid(l2, c, hi)) +
                   std::fabs(trapezoid(l1, lo, c) - trapezoid(l2, lo, c));
    }
    return std::fabs(trapezoid(l1, lo, hi) - trapezoid(l2, lo, hi));
}

// Measures how far the polyline strays from one straight line; four points on a line give 0. The
// pieces are summed as absolute areas, so deviations above and below add up.
double FourPointArea(const point_t& p0, const point_t& p1, const point_t& p2, const point_t& p3) {
    line_fit_t fit;
    for (const point_t& p : {p0, p1, p2, p3}) fit.Add(p);
    const line_t fitted = fit.GetLine();
    const auto piece = [&fitted](const point_t& a, const point_t& b) {
        return AreaBetweenLines(fitted, LineBy2Points(a, b), std::min(a.x, b.x), std::max(a.x, b.x));
    };
    return piece(p0, p1) + piece(p1, p2) + piece(p2, p3);
}

// The curvatures are averaged and the mean is then converted, not the radii: curvatures 0 and 100
// give 50, a radius of 1000 m, whereas the mean of the radii 50000 and 500 would be far off.
double MeanRadiusInRange(const VZeroLineElement& points, double a, double b) {
    const double lo = std::min(a, b), hi = std::max(a, b);
    double sum = 0;
    std::size_t count = 0;
    for (const point_t& p : points)
        if (lo <= p.x && p.x <= hi) sum += p.y, ++count;
    return count == 0 ? STRAIGHT_RADIUS : CurvatureToRadius(sum / static_cast<double>(count));
}
