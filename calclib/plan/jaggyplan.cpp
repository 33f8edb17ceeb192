/*
 * Derives the plan irregularity of a ride and the horizontal acceleration it causes, and turns
 * both into oversteps. The irregularity is the plan offset's deviation from its mean over a window
 * whose length follows the speed. Its sign changes cut it into half-waves, which are graded by
 * speed, length and amplitude. The acceleration is built from the second difference of the same
 * channel and the square of the speed, and its long enough runs outside curves and sideways become
 * oversteps. Samples marked corrupt in the irregularity make the acceleration around them corrupt
 * too.
 */
#include "calclib/plan/jaggyplan.h"

#include <boost/format.hpp>
#include <boost/make_shared.hpp>
#include <cmath>

#include "baselib/debugoptions.h"
#include "baselib/detectoptions.h"
#include "baselib/geometry.h"
#include "baselib/trackunits.h"
#include "calclib/dataset/dataset.h"
#include "calclib/kernels/interval.h"
#include "calclib/oversteps/overstepconditions.h"
#include "calclib/plan/planelements.h"
#include "calclib/oversteps/runoversteps.h"
#include "calclib/norms/speedbases.h"
#include "calclib/norms/speedlookup.h"
#include "calclib/kernels/windowsums.h"
#include "z7flib/excess.h"
#include "z7flib/parametercodes.h"

namespace {

constexpr std::uint32_t kJaggyPlanType = 10013;

}  // namespace

std::int32_t MaxSpeedAt(const VAprinfo& aprinfo, double x) { return aprinfo.GetSpeeds(x).GetMax(); }

// Builds a lookup for a single point; a pass over many samples makes one VSpeedLookup and calls
// the other overload with it.
double MeanJaggyBase(const VAprinfo& aprinfo, double x) { return MeanJaggyBase(VSpeedLookup(aprinfo), x); }

double MeanJaggyBase(const VSpeedLookup& speed, double x) {
    // Where the speed record of the first point reaches past the last one it
    // holds them all, and the mean of its base (a whole number of metres)
    // is that base.
    constexpr double kReach = 10;
    const JAGGY_BASE bases;
    const std::int64_t record = speed.Record(x - kReach);
    if (record >= 0 && x + kReach < speed.EndOf(record)) return bases.GetBase(speed.HighestOf(record));
    // Where a step of one metre no longer moves the point (an infinite x,
    // or one beyond 2^53) the point is taken once.
    double sum = 0;
    int count = 0;
    // Takes 21 points, one a metre from x - 10 to x + 10, so the base changes gradually where the
    // speed does: 11 points of base 40 and 10 of base 60 give 1040 / 21, about 49.5.
    for (double d = x - kReach; d <= x + kReach;) {
        sum += bases.GetBase(speed.Highest(d));
        ++count;
        const double next = d + 1;
        if (next == d) break;
        d = next;
    }
    return sum / count;
}

// --- Plan irregularities -----------------------------------------------------

bool VJaggyPlan::Load(VDataSet& data) {
    if (IsLoaded()) return true;
    VParameter& offset = data.GetParameter(pcode::PLAN_OFFSET);
    const VAbsCoordData& coords = data.GetAbsCoord();
    if (!offset.IsLoaded() || !coords.IsLoaded()) return Missing();
    const VPlanElemList& elements = data.GetPlanElemList(pcode::PLAN_ELEM_LIST);
    const VSpeedLookup speed(data.GetAprinfo());
    Create(coords.GetCount(), 0, 0);
    const std::int64_t a = offset.GetFirstNonZero(), b = offset.GetLastNonZero();
    offset.SetMeanCache(false);
    VWindowSums sums(offset);
    const bool onCurves = RequireInitialized(GetDetectOptions()).GetOption(L"JAGGY_PLAN_ON_CURVES").IsYes();
    const auto n = static_cast<std::int64_t>(std::min(values_.size(), offset.GetCount()));
    // An offset without nonzero samples gives a negative a, and the loop does not run. Otherwise
    // the samples from the first nonzero one up to, but not including, the last are computed.
    for (std::int64_t i = std::max<std::int64_t>(a, 0); a >= 0 && i < b && i < n; ++i) {
        const double x = coords.At(i);
        const double base = MeanJaggyBase(speed, x);
        // The window is centred on the sample: a base of 40 at x = 1000 covers 980 to 1020, both
        // ends included.
        const VInterval window(x - base / 2, x + base / 2, true, true);
        // A sideway in the window rules the sample out in every case, a curve only while the
        // option is off. The corrupt mark tells this 0 from a measured one and is read again by
        // VAccelerationHorizontal.
        if ((!onCurves && elements.HasCurveIn(window)) || elements.HasSidewayIn(window)) {
            values_[i] = 0;
            corrupt_->Set(i, true);
            continue;
        }
        values_[i] = static_cast<float>(10 * sums.DeviationFromWindowMean(i, base, coords));
    }
    return Done();
}

// --- Plan irregularity oversteps -----------------------------------------------

VJaggyPlanOverstep::VJaggyPlanOverstep(double start_, double end_, double coord, double value_, double slope,
                                       std::int32_t degree_, const VAprinfo& aprinfo) {
    start = start_;
    end = end_;
    absCoord = coord;
    wayCoord = aprinfo.GetWayCoord(coord);
    // One signed peak stands for the whole half-wave, so value, maximum and minimum are the same
    // number.
    maxValue = minValue = value = value_;
    length = std::fabs(end_ - start_);
    type = kJaggyPlanType;
    jaggyDegree = degree_;
    rampSlope = slope;
    MarkPlaces(aprinfo);
}

std::wstring VJaggyPlanOverstep::GetDescription() const {
    return (boost::wformat(L"%s %s") % FormatDegree() % GetComments()).str();
}

// Degrees other than 1 and 2 give an empty text.
std::wstring VJaggyPlanOverstep::FormatDegree() const {
    if (jaggyDegree == 1) return L"В";
    if (jaggyDegree == 2) return L"П";
    return L"";
}

// The speed picks a band, the length a row in the two faster bands, and the amplitude is held
// against that row. At speed 180 an amplitude of 50 is degree 2 for length 80 (bounds 25 and 50)
// but degree 1 for length 120 (bounds 30 and 80). Speeds outside 141 to 250 have no degree.
std::int32_t JaggyPlanDegree(std::int32_t speed, double length, double amplitude) {
    // The lower bounds of degrees 1 and 2 of the speed band and length.
    double first = 0, second = 0;
    if (speed >= 141 && speed <= 160) {
        first = 35, second = 60;
    } else if (speed >= 161 && speed <= 200) {
        if (length < 100)
            first = 25, second = 50;
        else
            first = 30, second = 80;
    } else if (speed >= 201 && speed <= 250) {
        if (length < 150)
            first = 30, second = 60;
        else
            first = 45, second = 90;
    } else {
        return 0;
    }
    // The higher bound is tested first, because an amplitude that reaches it also passes the lower
    // one. Both bounds belong to their degree.
    if (amplitude >= second) return 2;
    if (amplitude >= first) return 1;
    return 0;
}

void AddJaggyPlanOversteps(VOverstepResultList& list, double start, double end, double coord, double value,
                           double slope, const VAprinfo& aprinfo) {
    // The speed is that at the middle of the half-wave, and the amplitude is graded without its
    // sign, while the overstep keeps the signed value. Degree 0 adds nothing.
    const std::int32_t degree =
        JaggyPlanDegree(MaxSpeedAt(aprinfo, (start + end) / 2), std::fabs(end - start), std::fabs(value));
    if (degree != 0)
        list.oversteps.push_back(
            boost::make_shared<VJaggyPlanOverstep>(start, end, coord, value, slope, degree, aprinfo));
}

// Walks the samples once, keeping the extremes and steepest slope of the current half-wave, and
// judges it at the sample where the sign changes. That sample still counts in the finished
// half-wave; its coordinate starts the next one, whose extremes begin with the sample after. For
// 5, 8, 3, -2, -6 the first half-wave closes at -2 with peak 8.
void SearchJaggyPlanOversteps(VOverstepResultList& list, VDataSet& data) {
    const VParameter& jaggy = data.GetParameter(pcode::JAGGY_PLAN);
    const VAbsCoordData& coords = data.GetAbsCoord();
    const VAprinfo& aprinfo = data.GetAprinfo();
    const VParameter& course = data.GetParameter(pcode::COURSE);
    const std::size_t n = std::min(jaggy.GetCount(), coords.GetCount());
    if (n == 0) return;
    // 20 minutes of arc, about 0.0058 radians.
    const double maxTurn = angle_t::FromDMS(0, 20, 0).GetRadians();
    const JAGGY_OTVOD_BASE rampBase;
    const VSpeedLookup speeds(aprinfo);
    double runStart = coords.At(0);
    double low = 0, lowCoord = runStart, high = 0, highCoord = runStart, slope = 0;
    bool firstOfRun = true;
    int lastSign = 0;
    auto courseAt = [&](double x, bool& inside) {
        const std::int64_t k = coords.FindIndex(x, false);
        inside = k >= 0 && static_cast<std::size_t>(k) < course.GetCount();
        return inside ? static_cast<double>(course.At(static_cast<std::size_t>(k))) : 0.0;
    };
    for (std::size_t i = 0; i < n; ++i) {
        const double y = jaggy.At(i), x = coords.At(i);
        const std::int32_t speed = speeds.Highest(x);
        const double oldLow = low, oldHigh = high;
        low = firstOfRun ? y : std::min(low, y);
        high = firstOfRun ? y : std::max(high, y);
        if (low != oldLow) lowCoord = x;
        if (high != oldHigh) highCoord = x;
        const double g = std::fabs(jaggy.GetWindowSlope(i, rampBase.GetBase(speed), coords));
        slope = firstOfRun ? g : std::max(slope, g);
        // Zero counts as positive, so a drop from 5 to 0 does not close a half-wave.
        const int sign = y >= 0 ? 1 : -1;
        // The first sample has no predecessor: lastSign is still 0 there and would look like a
        // change.
        const bool crossed = i > 0 && sign != lastSign;
        lastSign = sign;
        if (!crossed) {
            firstOfRun = false;
            continue;
        }
        bool startInside = false, endInside = false;
        const double a = courseAt(runStart, startInside), b = courseAt(x, endInside);
        // When either end lies outside the course data the turn is taken as 0, so the half-wave is
        // judged all the same.
        const double turn = startInside && endInside ? std::fabs(b - a) : 0.0;
        // A half-wave over which the course turns by 20 minutes or more is left out.
        if (turn < maxTurn) {
            // On equal magnitudes the high side is reported.
            const bool lowWins = std::fabs(low) > std::fabs(high);
            AddJaggyPlanOversteps(list, runStart, x, lowWins ? lowCoord : highCoord, lowWins ? low : high, slope,
                                  aprinfo);
        }
        firstOfRun = true;
        runStart = x;
    }
}

bool LoadJaggyPlanOversteps(VOverstepResultList& list, VDataSet& data) {
    if (list.loaded) return true;
    // The search only appends, so anything left in the list would otherwise stay beside the new
    // results.
    list.oversteps.clear();
    SearchJaggyPlanOversteps(list, data);
    list.loaded = true;
    return true;
}

// --- Horizontal accelerations ------------------------------------------------------

bool VAccelerationHorizontal::Load(VDataSet& data) {
    if (IsLoaded()) return true;
    VParameter& jaggy = data.GetParameter(pcode::JAGGY_PLAN);
    const VAbsCoordData& coords = data.GetAbsCoord();
    if (!jaggy.IsLoaded() || !coords.IsLoaded()) return Missing();
    const VSpeedLookup speed(data.GetAprinfo());
    Create(coords.GetCount(), 0, 0);
    const double base = GetDebugOption<ACCELERATION_DERIVATE_BASE>().GetValue();
    VCorruptWindow corrupt(jaggy);
    const std::int64_t first = jaggy.GetFirstNonZero(), last = jaggy.GetLastNonZero();
    const auto n = static_cast<std::int64_t>(std::min(values_.size(), jaggy.GetCount()));
    for (std::int64_t i = std::max<std::int64_t>(first, 0); first >= 0 && i < last && i < n; ++i) {
        // The second difference draws on the samples around i, so one corrupt sample within the
        // base spoils the result; it becomes a marked 0.
        if (corrupt.AnyInWindow(i, base, coords)) {
            values_[i] = 0;
            corrupt_->Set(i, true);
            continue;
        }
        const double v = KmhToMs(speed.Highest(coords.At(i)));
        // At 180 km/h v is 50 m/s, so a second difference of 0.2 gives 0.2 * 2500 / 1000 = 0.5.
        values_[i] = static_cast<float>(jaggy.GetWindowSecondDifference(i, base, coords) * v * v / 1000);
    }
    return Done();
}

bool LoadAccelerationHorizontalOversteps(VOverstepResultList& list, VDataSet& data) {
    if (list.loaded) return true;
    list.oversteps.clear();
    // The model elements are preferred; the plain list is asked for only when they do not load,
    // and the choice below follows the same order.
    if (!data.LoadInput(pcode::MODEL_PLAN_ELEM_LIST)) data.LoadInput(pcode::PLAN_ELEM_LIST);
    const VPlanElemList& elements = data.GetPlanElemList(data.GetPlanElemList(pcode::MODEL_PLAN_ELEM_LIST).IsLoaded()
                                                             ? pcode::MODEL_PLAN_ELEM_LIST
                                                             : pcode::PLAN_ELEM_LIST);
    const VParameter& acceleration = data.GetParameter(pcode::JAGGY_ACCELERATION_HORIZONTAL);
    const VAbsCoordData& coords = data.GetAbsCoord();
    const VAprinfo& aprinfo = data.GetAprinfo();
    const double minLength = GetDebugOption<ACCELERATION_LENGTH>().GetValue();
    VFindExcess finder;
    const VSpeedLookup speeds(aprinfo);
    auto take = [&] {
        for (; finder.IsReady(); finder.Pop()) {
            const VExcess& run = *finder.Front();
            // A run must be longer than the minimum; one of exactly that length is dropped.
            if (minLength < run.GetLength())
                list.oversteps.push_back(boost::make_shared<VAccelerationHorizontalOverstep>(run, aprinfo));
        }
    };
    VPlanElemCursor plan(elements);
    const std::size_t n = std::min(acceleration.GetCount(), coords.GetCount());
    for (std::size_t i = 0; i < n; ++i) {
        const double x = coords.At(i);
        // Flushing at a curve or sideway ends the open run, so no run spans one: with a minimum of
        // 40 m, 30 m before a curve and 30 m after it stay two short runs, and neither is
        // reported.
        if (plan.IsCurveAt(x) || plan.IsSidewayAt(x))
            finder.Flush();
        else
            finder.Put(VPoint(x, acceleration.At(i)), VAccelerationHorizontalCondition(speeds.Speeds(x)));
        take();
    }
    // A run that reaches the end of the ride is judged like any other.
    finder.Flush();
    take();
    list.loaded = true;
    return true;
}
