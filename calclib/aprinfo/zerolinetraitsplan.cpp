// The rules of the curvature line.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "baselib/debugoptions.h"
#include "baselib/log.h"
#include "baselib/piecewise.h"
#include "baselib/rounding.h"
#include "baselib/trackunits.h"
#include "calclib/aprinfo/zerolinetraits.h"
#include "calclib/aprinfo/zerolinewindows.h"

using namespace zeroline;

namespace {

constexpr int kWarningLevel = 2;
// Area under curvature (50000/R x m) per radian of turn.
constexpr double kAreaPerRadian = 50000.0;
// The measured curvature may turn this far from the element, degrees.
constexpr double kMaxDeviationDegrees = 0.5;
// The deviation check extends an element this far, m.
constexpr double kDeviationExtension = 1000.0;

// The turning angle of an area under the element's values, radians.
double TurnOf(double area, bool versine) { return (versine ? VersineToCurvature(area) : area) / kAreaPerRadian; }

// |radius| of a versine.
double RadiusOfVersine(double f) { return std::fabs(CurvatureToRadius(VersineToCurvature(f))); }

// The radius difference, in percent, under which the length checks merge a
// transition into its neighbours.
double AllowedRadiusDifference(double radius, double shorterPart) {
    // The length limits are strict, and a shorter part falls through to the final 20: at a radius
    // of 500 m, 50 m of length allows 10 percent but 30 m allows 20. At 3000 m, 120 m allows 30
    // percent and 80 m again 20.
    if (radius >= 0 && radius <= 650 && shorterPart > 40) return 10;
    if (radius > 650 && radius <= 2000 && shorterPart > 60) return 20;
    if (radius > 2000 && shorterPart > 100) return 30;
    return 20;
}

}  // namespace

// The cut can only lower the limit for positive minutes: 15 with passport points is 10.5 and
// becomes 10.
int MinTurnMinutes(double minutes, bool passport) { return static_cast<int>(minutes * (passport ? 0.7 : 1.0)); }

int VZeroLineTraitsPlan::GetMinTurnMinutes(const VSpeeds& speeds, bool passport) {
    const double minutes = IsHighSpeed(speeds) ? GetDebugOption<ZERO_LINE_MIN_ANGLE_HIGH_SPEEDS>().GetValue()
                                               : GetDebugOption<ZERO_LINE_MIN_ANGLE_LOW_SPEEDS>().GetValue();
    return MinTurnMinutes(minutes, passport);
}

// Works point by point and, unlike the level rule, removes no points, so the element keeps its
// size and its x values.
bool VZeroLineTraitsPlan::ClearBelowThreshold(VZeroLineElement& element, const VZeroLineElement&,
                                              const VSpeeds& speeds, bool flag) const {
    if (element.size() < 5) return false;
    // Curvature of the radius that still counts; negative up to 140 km/h, so
    // that curvature values are kept there.
    double threshold = IsHighSpeed(speeds) ? STRAIGHT_RADIUS / (flag ? 15000.0 : 13000.0)
                                           : -STRAIGHT_RADIUS / (flag ? 10000.0 : 5000.0);
    // The absolute value makes the threshold positive again, so small versines are cleared at low
    // speeds too, while for curvature a negative threshold matches nothing.
    if (versine_) threshold = std::fabs(CurvatureToVersine(threshold));
    bool changed = false;
    // Values that are already 0 are passed over; otherwise they would be reported as a change on
    // every call and a caller repeating until nothing changes would not stop.
    for (point_t& p : element)
        if (std::fabs(p.y) < threshold && p.y != 0) p.y = 0, changed = true;
    return changed;
}

namespace {

// Transitions across which the plan turns by less than the threshold,
// keyed by that turn.
VCandidates FindSmallAngleTransitions(const VZeroLineElement& e, double threshold, bool versine) {
    VCandidates candidates;
    for (std::size_t i = 0; i < WindowCount(e); ++i) {
        if (!HasTransition(e, i)) continue;
        const point_t &p0 = e[i], &p1 = e[i + 1], &p2 = e[i + 2], &p3 = e[i + 3];
        const double before = std::fabs(p1.x - p0.x), after = std::fabs(p3.x - p2.x);
        // This is the constant value that a merge would leave when both outer parts are constant,
        // so the area measured against it shows what the merge would alter.
        const line_t mean = line_t::Horizontal((before * p1.y + after * p2.y) / (after + before));
        double area = 0;
        for (std::size_t j = i; j < i + 3; ++j)
            area += AreaBetweenLines(mean, LineBy2Points(e[j], e[j + 1]), std::min(e[j].x, e[j + 1].x),
                                     std::max(e[j].x, e[j + 1].x));
        // With 30 m at curvature 40, a 20 m transition and 10 m at 60, the mean is 45. The pieces
        // give 150, 12.5 + 112.5 and 150, in total 425, which is 0.0085 rad or about 29 minutes.
        const double turn = TurnOf(area, versine);
        if (turn < threshold) {
            VLogStream(kDebugLevel) << L"Изменение угла поворота меньше порога. " << AngleToDMSText(angle_t(turn))
                                    << L". Переходная может быть удалена.";
            AddCandidate(candidates, turn, i);
        }
    }
    return candidates;
}

// Circular parts between two transitions of one way whose turn is below the
// threshold, keyed by it.
VCandidates FindSmallAngleArcs(const VZeroLineElement& e, double threshold, bool versine) {
    VCandidates candidates;
    for (std::size_t i = 0; i < WindowCount(e); ++i) {
        // A part above or below both neighbours is not a step and is kept however little it turns,
        // since joining its neighbours would wipe out a separate curve.
        if (HasTransition(e, i) || !IsStep(e, i)) continue;
        // No merged value exists here, so the reference is the straight line fitted through the
        // four points, close to the single transition that would replace the part.
        const double turn = TurnOf(FourPointArea(e[i], e[i + 1], e[i + 2], e[i + 3]), versine);
        if (turn < threshold) {
            VLogStream(kDebugLevel) << L"Изменение угла поворота меньше порога. " << AngleToDMSText(angle_t(turn))
                                    << L". Круговая может быть удалена.";
            AddCandidate(candidates, turn, i);
        }
    }
    return candidates;
}

// The first window that the length checks simplify, applied; false when none.
bool ApplyLengthCheck(VZeroLineElement& e, bool passport) {
    const double shortest = passport ? 5.0 : 15.0;
    for (std::size_t i = 0; i < WindowCount(e); ++i) {
        if (HasTransition(e, i)) {
            const double shorterPart = std::min(std::fabs(e[i + 1].x - e[i].x), std::fabs(e[i + 3].x - e[i + 2].x));
            // The tolerance depends on the radius that the merged part would have, not on either
            // present radius, and on the shorter outer part.
            const double allowed = AllowedRadiusDifference(RadiusOfVersine(MergedValue(e, i)), shorterPart);
            if (RelativeDiffPercent(RadiusOfVersine(e[i + 2].y), RadiusOfVersine(e[i + 1].y)) < allowed) {
                MergeTransition(e, i);
                return true;
            }
        } else if (IsStep(e, i) && std::fabs(e[i + 1].x - e[i + 2].x) < shortest) {
            // The short constant part disappears and one transition runs straight from e[i] to e[i
            // + 3]. The limit is 15 m, or 5 m with passport points, so fewer parts go when
            // passport data exist.
            RemoveInner(e, i);
            return true;
        }
    }
    return false;
}

}  // namespace

// Each successful call removes exactly two points, so repeated calls come to an end, and from the
// minimum of five points at least three remain.
bool VZeroLineTraitsPlan::CheckElements(VZeroLineElement& element, const VZeroLineElement&, const VSpeeds& speeds,
                                        const VZeroLineElement& passport, int) const {
    if (element.size() < 5) return false;
    VZeroLineElement copy = element;
    if (IsOptionOn(L"ZERO_LINE_CHECK_ANGLE")) {
        // Whole minutes become radians here, the unit in which TurnOf gives the turns.
        const double threshold = angle_t::FromDMS(0, GetMinTurnMinutes(speeds, !passport.empty()), 0).GetRadians();
        const VCandidates transitions = FindSmallAngleTransitions(copy, threshold, versine_);
        if (!transitions.empty()) {
            MergeTransition(copy, transitions.begin()->second);
        } else {
            // Arcs are searched only when no transition qualifies; a merge in the same call would
            // make their positions invalid.
            const VCandidates arcs = FindSmallAngleArcs(copy, threshold, versine_);
            if (arcs.empty()) return false;
            RemoveInner(copy, arcs.begin()->second);
        }
    } else if (!ApplyLengthCheck(copy, !passport.empty())) {
        return false;
    }
    // The element is replaced only after the change is complete, so an exception from reading an
    // option leaves it as it was.
    element = std::move(copy);
    return true;
}

bool VZeroLineTraitsPlan::CheckDeviation(const VZeroLineElement& element, const VZeroLineElement& measured) const {
    const double degrees = MaxCurvatureDeviation(measured, element) / kAreaPerRadian * 180.0 / std::numbers::pi;
    // Half a degree corresponds to an area of about 436 (50000 * 0.5 * pi / 180). The negated
    // comparison also treats NaN as no deviation.
    if (!(degrees > kMaxDeviationDegrees)) return false;
    VLogStream(kWarningLevel) << L"Отклонение кривизны от нулевой линии на " << degrees
                              << L". Возможно пропущен радиус.";
    return true;
}

// The new points repeat the end values, so the element continues level on both sides. An element
// from 100 to 200 extended by 1000 gets points at 1201 and -899.
void ExtendElementEnds(VZeroLineElement& points, double distance) {
    if (points.empty()) return;
    double s = SignOf(points.back().x - points.front().x);
    points.push_back(point_t(points.back().x + distance + s, points.back().y));
    s = SignOf(points.back().x - points.front().x);
    points.push_front(point_t(points.front().x - distance + s, points.front().y));
}

double MaxCurvatureDeviation(const VZeroLineElement& measured, const VZeroLineElement& element) {
    if (measured.empty() || element.size() < 2) return 0;
    // The extension works on a copy and gives measured points somewhat outside the element a value
    // to be compared with.
    VZeroLineElement extended = element;
    ExtendElementEnds(extended, kDeviationExtension);
    VPiecewise line(extended, true);
    // (x, difference) from the first measured point on.
    std::vector<point_t> differences;
    double sum = 0, largest = 0;
    const auto area = [&differences, &sum] {
        // This is the absolute mean difference times the distance covered: differences 2, 4 and 3
        // over 20 m give 3 * 20 = 60. A single point covers no distance and gives 0.
        return std::fabs(sum) * std::fabs(differences.front().x - differences.back().x) /
               static_cast<double>(differences.size());
    };
    for (const point_t& p : measured) {
        const double d = p.y - line.GetValue(p.x);
        if (!differences.empty() && SignOf(d) != SignOf(differences.back().y)) largest = std::max(largest, area());
        differences.push_back(point_t(p.x, d));
        sum += d;
    }
    // The loop takes the area only at a change of sign, so the area up to the last point is taken
    // here. As measured is not empty, the list has a point and the count is not 0.
    return std::max(area(), largest);
}
