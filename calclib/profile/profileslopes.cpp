/*
 * Cuts a ride's profile into straight and arc elements and derives from them the ideal profile and
 * the deviations from it. Control runs in that order: VSlopeList::Load builds the elements,
 * VAproxProfile::Load asks GetValue for the height at each sample and smooths the joints, and
 * VDiffProfile::Load subtracts the result from the profile. A stage whose input is not loaded
 * stops with a status. GetValue remembers the element found last, which makes a forward walk
 * cheap, and Append tracks whether the elements are still in order, which decides how FindElement
 * searches.
 */
#include "calclib/profile/profileslopes.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>
#include <vector>

#include "baselib/geometry.h"
#include "baselib/rounding.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/dataset/loadtexts.h"
#include "z7flib/abscoord.h"
#include "z7flib/parametercodes.h"

namespace {

// A joint reaches at most this far into each element, metres.
constexpr double kJointReach = 35;
// Half pickets: pieces of this length while more than kHalfPicketRest remains,
// no more of them than the longest kilometre holds.
constexpr double kHalfPicket = 50, kHalfPicketRest = 75;
constexpr int kMaxHalfPickets = static_cast<int>(kMaxKmMetres / kHalfPicket);

// A negative result becomes sample 0, so the coordinates must hold at least one sample;
// VSlopeList::Load returns before using this when there are none.
std::uint64_t IndexOf(const VAbsCoordData& absCoord, double x) {
    return static_cast<std::uint64_t>(std::max<std::int64_t>(absCoord.FindIndex(x, true), 0));
}

bool SlopeHolds(const VSlope& slope, double x) { return slope.startCoord <= x && x <= slope.endCoord; }

}  // namespace

// Elements that meet at a mark round the same coordinate, so the end of one equals the start of
// the next and rounding opens no gap between them.
VSlope::VSlope(const VProfileMark& m1, const VProfileMark& m2, const VParameter& profile)
    : startIndex(m1.index),
      endIndex(m2.index),
      startCoord(Round(m1.coord)),
      startValue(Round(m1.value)),
      endCoord(Round(m2.coord)),
      endValue(Round(m2.value)),
      isArc(m1.isArc) {
    if (isArc) MakeArc(profile);
}

VSlope::VSlope(std::uint64_t startIndex_, std::uint64_t endIndex_, const VParameter& profile,
               const VAbsCoordData& absCoord, bool isArc_)
    : startIndex(startIndex_),
      endIndex(endIndex_),
      startCoord(absCoord.At(startIndex_)),
      startValue(Round(profile.At(startIndex_))),
      endCoord(absCoord.At(endIndex_)),
      endValue(Round(profile.At(endIndex_))),
      isArc(isArc_) {
    if (isArc) MakeArc(profile);
}

// Needs the indices, coordinates and heights of both ends to be set already. Heights are divided
// by 100 so that the circle is computed with metres on both axes, and the centre's height is
// turned back into centimetres afterwards.
void VSlope::MakeArc(const VParameter& profile) {
    const point_t p1(startCoord, startValue / 100), p2(endCoord, endValue / 100);
    // The height comes from the sample halfway between the two indices, rounded down, and the
    // coordinate is the mean of the ends.
    const point_t middle((startCoord + endCoord) * 0.5, double(profile.At((startIndex + endIndex) / 2)) / 100);
    circle_t circle;
    try {
        circle = CircleBy3Points(p1, middle, p2);
    } catch (const std::runtime_error&) {
        // Three points on one line: a curve without curvature is a straight.
        isArc = false;
        return;
    }
    centreX = circle.x;
    centreY = circle.y * 100;
    const point_t centre(circle.x, circle.y);
    const double angle = AngleBetweenLines(LineBy2Points(p1, centre), LineBy2Points(centre, p2)).GetRadians();
    // GetRadius works from centreX and centreY, so they must be stored before this. For a radius
    // of 10000 m and an angle of 0.02 radians, tan(0.01) * 10000 gives a tangent of about 100 m.
    tangent = std::fabs(std::tan(angle * 0.5) * GetRadius());
}

// The distance from the element's start to the centre, with both heights brought to metres first.
double VSlope::GetRadius() const {
    if (!isArc) return 0;
    const double dy = startValue / 100 - centreY / 100, dx = startCoord - centreX;
    return std::sqrt(dy * dy + dx * dx);
}

// Once an element breaks the order, orderedCount_ stays behind the element count until Load resets
// it. After ends at 100 and 200, one ending at 150 leaves it at 2 with 3 elements, and later
// elements cannot catch it up, so FindElement scans from then on.
void VSlopeList::Append(const VSlope& slope) {
    const bool ordered = orderedCount_ == items_.size() &&
                         (items_.empty() || (items_.back().startCoord <= slope.startCoord &&
                                             items_.back().endCoord <= slope.endCoord));
    items_.push_back(slope);
    if (ordered) orderedCount_ = items_.size();
    loaded_ = true;
}

bool VSlopeList::Load(const VParameter& profile, const VProfileMarkList& marks, const VAbsCoordData& absCoord,
                      const VAprinfo& aprinfo, std::int32_t code) {
    if (loaded_) return true;
    // A remembered position would point into the elements that are about to be replaced.
    lastFound_ = -1;
    if (!profile.IsLoaded() || !absCoord.IsLoaded()) {
        status_ = kInputNotLoaded;
        return false;
    }
    items_.clear();
    orderedCount_ = 0;
    const std::size_t n = absCoord.GetCount();
    if (n == 0) return true;
    const double x0 = absCoord.At(0), xN = absCoord.At(n - 1);
    const std::vector<VProfileMark>& m = marks.GetItems();
    // The bounds are moved to samples, so an element starts and ends at sample coordinates, and
    // pieces that share a bound also share the sample there.
    const auto straight = [&](double from, double to) {
        Append(VSlope(IndexOf(absCoord, from), IndexOf(absCoord, to), profile, absCoord, false));
    };
    switch (code) {
        case pcode::PROFILE_SLOPE_ELEMENT:
            // Testing k + 1 against the size, instead of k against size - 1, keeps an empty list
            // from wrapping round.
            for (std::size_t k = 0; k + 1 < m.size(); ++k) Append(VSlope(m[k], m[k + 1], profile));
            break;
        case pcode::PROFILE_SLOPE_KM:
            for (const VAprinfoKmRecord& km : aprinfo.GetKmList(x0, xN, true)) straight(km.base, km.end);
            break;
        case pcode::PROFILE_SLOPE_PK:
            for (const VAprinfoPkRange& pk : aprinfo.SplitByKm(x0, xN, true)) straight(pk.base, pk.end);
            break;
        case pcode::PROFILE_SLOPE_HPK:
            for (const VAprinfoPkRange& pk : aprinfo.SplitByKm(x0, xN, true)) {
                // The last element takes the rest of a piece longer than
                // that, or of one so far out that a step does not move.
                double from = pk.base;
                // A piece of 100 m gives 0 to 50 and 50 to 100. One of 120 m gives 0 to 50 and 50
                // to 120, since 120 is not above 50 + 75, and one of 130 m gives 50, 50 and 30 m.
                for (int k = 0; k < kMaxHalfPickets && pk.end > from + kHalfPicketRest; ++k) {
                    straight(from, from + kHalfPicket);
                    from += kHalfPicket;
                }
                straight(from, pk.end);
            }
            break;
        case pcode::PROFILE_SLOPE_FICTION: {
            // Keeps the first and last mark and both ends of each curve, and drops marks that only
            // divide straights. Marks A, B (curve), C, D, E leave A, B, C, E: a straight, the
            // curve from B to C, and one straight from C to E.
            std::vector<VProfileMark> points;
            for (std::size_t a = 0; a + 1 < m.size(); ++a) {
                if (m[a].isArc) {
                    // When one curve follows another, their common mark is already the last point,
                    // put there as the end of the earlier curve, and must not be added twice.
                    const VProfileMark& last = points.empty() ? m[a] : points.back();
                    if (points.empty() || !(last.index == m[a].index && last.value == m[a].value &&
                                            last.isArc == m[a].isArc))
                        points.push_back(m[a]);
                    points.push_back(m[a + 1]);
                } else if (a == 0) {
                    points.push_back(m[a]);
                }
                if (a + 2 == m.size()) points.push_back(m[a + 1]);
            }
            for (std::size_t j = 0; j + 1 < points.size(); ++j) Append(VSlope(points[j], points[j + 1], profile));
            break;
        }
        default:
            break;
    }
    return true;
}

std::int64_t VSlopeList::FindElement(double x) const {
    if (orderedCount_ == items_.size()) {
        // Both ends in order: the first element not wholly before x holds it
        // or nothing does.
        const auto it = std::partition_point(items_.begin(), items_.end(),
                                             [x](const VSlope& s) { return s.endCoord < x; });
        return it != items_.end() && SlopeHolds(*it, x) ? it - items_.begin() : -1;
    }
    for (std::size_t k = 0; k < items_.size(); ++k)
        if (SlopeHolds(items_[k], x)) return static_cast<std::int64_t>(k);
    return -1;
}

// Outside the span from the first start to the last end the answer is 0 and the remembered element
// stays as it was.
double VSlopeList::GetValue(double x) {
    if (items_.empty() || x < items_.front().startCoord || x > items_.back().endCoord) return 0;
    const auto valid = [this](std::int64_t c) { return c >= 0 && static_cast<std::uint64_t>(c) < items_.size(); };
    if (valid(lastFound_) && SlopeHolds(items_[lastFound_], x)) {
        // With elements 0 to 100 and 100 to 200, a walk that was in the first one moves to the
        // second at x = 100. A fresh search at 100 gives the first, as FindElement returns the
        // earliest match.
        if (valid(lastFound_ + 1) && SlopeHolds(items_[lastFound_ + 1], x)) ++lastFound_;
    } else {
        lastFound_ = FindElement(x);
    }
    if (!valid(lastFound_)) return 0;
    const VSlope& slope = items_[lastFound_];
    if (slope.isArc) {
        const double r = slope.GetRadius(), dx = x - slope.centreX;
        // Beyond the circle's reach the arc ends at the centre's height.
        const double h = std::sqrt(std::max(0.0, r * r - dx * dx));
        // A start above the centre means that the arc is the upper half of the circle, otherwise
        // the lower half. With the centre at -9990 m and a radius of 10000 m, the height over the
        // centre is (10000 - 9990) * 100 = 1000 cm.
        const double s = slope.startValue > slope.centreY ? 1 : -1;
        return (s * h + slope.centreY / 100) * 100;
    }
    // An element of no length has no line to evaluate, so its start height stands for it.
    if (slope.startCoord != slope.endCoord)
        return LineBy2Points(point_t(slope.startCoord, slope.startValue), point_t(slope.endCoord, slope.endValue))
            .GetY(x);
    return slope.startValue;
}

// Works in two passes: the plain element heights first, then the samples around each joint
// overwritten. The curves take their heights from the slopes and not from values_, so one joint's
// smoothing does not feed into the next.
bool VAproxProfile::Load(const VParameter& profile, const VAbsCoordData& absCoord, VSlopeList& slopes) {
    if (loaded_) return true;
    ResetCache();
    if (!profile.IsLoaded() || !absCoord.IsLoaded() || !slopes.IsLoaded()) {
        status_ = kInputNotLoaded;
        return false;
    }
    const std::size_t n = absCoord.GetCount();
    Create(n, 0, 0.0f);
    const std::vector<double>& x = absCoord.GetValues();
    for (std::size_t i = 0; i < n; ++i) values_[i] = static_cast<float>(slopes.GetValue(x[i]));
    for (std::size_t k = 0; n > 0 && k + 1 < slopes.GetCount(); ++k) {
        const VSlope& a = slopes.At(k);
        const VSlope& b = slopes.At(k + 1);
        // For an element from 0 to 100 the curve starts at max(50, 65) = 65; for one from 0 to 40
        // it starts at max(20, 5) = 20, the middle.
        const double g = std::max(a.startCoord + Round(a.endCoord - a.startCoord) * 0.5, a.endCoord - kJointReach);
        const double h = std::min(b.startCoord + Round(b.endCoord - b.startCoord) * 0.5, b.startCoord + kJointReach);
        // Elements of no length leave nothing to smooth (and t no scale).
        if (!(h > g)) continue;
        const double l = slopes.GetValue(g), m = slopes.GetValue(a.endCoord), o = slopes.GetValue(h);
        const std::int64_t first = absCoord.FindIndex(g, true), last = absCoord.FindIndex(h, true);
        for (std::int64_t i = first; i >= 0 && i <= last; ++i) {
            // t goes from 0 at g to 1 at h, where the curve meets the heights l and o. The joint's
            // height m only pulls it: l = 0, m = 100, o = 0 give 50 at t = 0.5.
            const double t = (x[i] - g) / (h - g);
            values_[i] = static_cast<float>(((1 - t) * m + t * o) * t + ((1 - t) * l + t * m) * (1 - t));
        }
    }
    ResetCache();
    status_.clear();
    return true;
}

bool VDiffProfile::Load(const VParameter& profile, VParameter& ideal) {
    if (loaded_) return true;
    ResetCache();
    if (!profile.IsLoaded() || !ideal.IsLoaded()) {
        status_ = kInputNotLoaded;
        return false;
    }
    const std::size_t n = profile.GetCount();
    Create(n, 0, 0.0f);
    const std::int64_t first = ideal.GetFirstNonZero(), last = ideal.GetLastNonZero();
    // A negative first skips the loop, and the deviations stay zero.
    for (std::int64_t i = std::max<std::int64_t>(first, 0); first >= 0 && i <= last; ++i) {
        if (static_cast<std::uint64_t>(i) >= n) break;
        // The factor 10 turns centimetres into millimetres: 152.5 against an ideal 150 gives 25.
        values_[i] = static_cast<float>((double(profile.At(i)) - double(ideal.At(i))) * 10);
    }
    ResetCache();
    status_.clear();
    return true;
}
