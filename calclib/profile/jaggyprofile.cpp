/*
 * Derives short vertical unevenness of the track from its slope, then the acceleration it causes,
 * and lists the places where either goes beyond its limit. The unevenness is a privately
 * integrated height less its moving-window mean, which WindowDeviation supplies; samples near a
 * side track, or by option near a vertical curve found through ArcIndex, are zeroed and marked
 * corrupt. The acceleration reads those values and marks, so the unevenness has to be loaded
 * before it. One search then cuts the unevenness into half-waves and grades them by speed and
 * length, while the other collects long runs of acceleration.
 */
#include "calclib/profile/jaggyprofile.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <optional>
#include <vector>

#include "baselib/debugoptions.h"
#include "baselib/trackunits.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/dataset/dataset.h"
#include "calclib/plan/jaggyplan.h"
#include "calclib/oversteps/overstepconditions.h"
#include "calclib/plan/planelements.h"
#include "calclib/profile/profile.h"
#include "calclib/profile/profileslopes.h"
#include "calclib/oversteps/runoversteps.h"
#include "calclib/norms/speedbases.h"
#include "calclib/norms/speedlookup.h"
#include "calclib/kernels/windowsums.h"
#include "z7flib/excess.h"
#include "z7flib/parametercodes.h"

namespace {

constexpr std::uint32_t kJaggyProfileType = 10022;
// Whether a vertical curve of the element list meets [from, to]: the arcs
// sorted by start with the furthest end reached so far.
class ArcIndex {
public:
    explicit ArcIndex(const VSlopeList& slopes) {
        for (const VSlope& s : slopes.GetItems())
            if (s.isArc) arcs_.push_back({s.startCoord, s.endCoord});
        std::sort(arcs_.begin(), arcs_.end());
        double furthest = -HUGE_VAL;
        // The running maximum lets Meets look at one entry only. With arcs [0, 100] and [20, 30]
        // the second entry becomes (20, 100), so a query for [50, 60] still finds the long first
        // arc; its own end of 30 would hide it.
        for (auto& arc : arcs_) arc.second = furthest = std::max(furthest, arc.second);
    }
    bool Meets(double from, double to) const {
        // Finds the first arc starting beyond the interval; those before it start in time, so one
        // meets the interval exactly when their furthest end reaches from. Touching ends count as
        // meeting, and an empty list gives false.
        const auto past = std::upper_bound(arcs_.begin(), arcs_.end(), to,
                                           [](double v, const std::pair<double, double>& a) { return v < a.first; });
        return past != arcs_.begin() && (past - 1)->second >= from;
    }

private:
    // Start and the largest end of the arcs up to this one.
    std::vector<std::pair<double, double>> arcs_;
};

// The deviation of each sample from the mean of the profile over a window,
// as VParameter::GetDeviationFromWindowMean without its running-sum cache
// gives it, found with a sliding window instead of summing each window
// anew. The values are summed exactly as fixed-point numbers of 2^-32 cm, so
// that the window can slide any way without drift; a profile with values
// that do not fit is left to the parameter's own means.
class WindowDeviation {
public:
    // The range check and the non-zero bounds are taken once here, and both arguments are held by
    // reference. The profile must therefore outlive this object and keep its values while it is in
    // use.
    WindowDeviation(VParameter& profile, const VAbsCoordData& coords) : profile_(profile), coords_(coords) {
        const std::vector<float>& v = profile.GetValues();
        // One infinite, NaN or too large value switches the whole profile to the slower means,
        // because such a value could not be taken out of the running sum again.
        exact_ = std::all_of(v.begin(), v.end(), [](float f) { return std::isfinite(f) && std::fabs(f) < kLimit; });
        first_ = profile.GetFirstNonZero();
        last_ = profile.GetLastNonZero();
    }

    double At(std::size_t i, double length) {
        if (!exact_) return profile_.GetDeviationFromWindowMean(i, length, coords_);
        const double x = coords_.At(i);
        const auto a = static_cast<std::size_t>(coords_.FindIndexNear(x - length / 2, false, startHint_));
        const auto b = static_cast<std::size_t>(coords_.FindIndexNear(x + length / 2, false, endHint_));
        const std::size_t n = profile_.GetCount();
        // The window has to hold at least two samples and lie wholly between the first and last
        // non-zero ones, otherwise the deviation is 0. A negative index would turn into a huge
        // unsigned number in the casts above and fail here too.
        if (!(a < b && b < n) || first_ < 0 || a < static_cast<std::size_t>(first_) ||
            b > static_cast<std::size_t>(last_))
            return 0;
        Slide(a, b);
        const long double sum = ProfileFixedPointSum(sum_);
        const double mean = static_cast<double>(sum / static_cast<long double>(b - a + 1));
        return mean != 0 ? profile_.At(i) - mean : 0;
    }

private:
    // A value below 2^40 stays below 2^72 after scaling by 2^32, which leaves an __int128 room to
    // add up 2^55 of them without overflow.
    static constexpr float kLimit = 1099511627776.0f;  // 2^40

    // The same sample converts to the same integer each time, so subtracting it when it leaves the
    // window removes exactly what was added when it entered.
    __int128 Fixed(std::size_t k) const { return ProfileFixedPoint(profile_.At(k)); }
    // Moves the window [start_, end_] to [a, b].
    void Slide(std::size_t a, std::size_t b) {
        // The indices are unsigned, so the smaller is taken from the larger; a plain difference
        // could wrap round.
        const auto moves = [](std::size_t p, std::size_t q) { return p > q ? p - q : q - p; };
        // Sums anew when that takes fewer steps than sliding. From [10, 20] to [11, 21] takes 2
        // moves against 11 samples, so it slides; to [17, 27] would take 14, so it starts again.
        // Both ways give the same exact sum.
        if (!inWindow_ || b < start_ || a > end_ || moves(a, start_) + moves(b, end_) > b - a + 1) {
            sum_ = 0;
            for (std::size_t k = a; k <= b; ++k) sum_ += Fixed(k);
        } else {
            while (start_ < a) sum_ -= Fixed(start_++);
            while (start_ > a) sum_ += Fixed(--start_);
            while (end_ < b) sum_ += Fixed(++end_);
            while (end_ > b) sum_ -= Fixed(end_--);
        }
        start_ = a;
        end_ = b;
        inWindow_ = true;
    }

    VParameter& profile_;
    const VAbsCoordData& coords_;
    bool exact_ = false;
    std::int64_t first_ = -1, last_ = -1;
    std::size_t startHint_ = 0, endHint_ = 0;
    bool inWindow_ = false;
    std::size_t start_ = 0, end_ = 0;
    __int128 sum_ = 0;
};

}  // namespace

__int128 ProfileFixedPoint(float v) {
    // v is m x 2^e with a 24-bit m; the product m x 2^(e + 32) is shifted
    // into place, the bits below the point dropped as the conversion drops
    // them.
    const auto bits = std::bit_cast<std::uint32_t>(v);
    const int biased = static_cast<int>((bits >> 23) & 0xFFu);
    std::uint32_t mantissa = bits & 0x7FFFFFu;
    int shift = 32 - 149;  // a subnormal: m x 2^-149
    if (biased != 0) {
        mantissa |= 0x800000u;
        shift = 32 + biased - 150;
    }
    // For 1.5 the mantissa is 12582912 and the shift 32 + 127 - 150 = 9, giving 6442450944, which
    // is 1.5 x 2^32. The lower limit on the shift matters because shifting a 32-bit number by 32
    // or more is undefined; the 24-bit mantissa would be gone by then anyway.
    const __int128 magnitude = shift >= 0 ? static_cast<__int128>(mantissa) << shift
                               : shift > -32 ? static_cast<__int128>(mantissa >> -shift)
                                             : 0;
    // The sign is put on after the shift, so negative values lose their low bits toward zero just
    // as positive ones do.
    return bits >> 31 ? -magnitude : magnitude;
}

long double ProfileFixedPointSum(__int128 sum) {
    // A long double holds every 64-bit integer exactly; scaling by a power
    // of two is exact too, as ldexp.
    const auto low = static_cast<std::int64_t>(sum);
    // The comparison is itself the range test: the narrowed copy equals the sum only if no high
    // bits were lost.
    const long double whole = low == sum ? static_cast<long double>(low) : static_cast<long double>(sum);
    return whole * 0x1p-32L;
}

bool VJaggyProfile::Load(VDataSet& data) {
    if (loaded_) return true;
    const VAbsCoordData& coords = data.GetAbsCoord();
    VProfile profile;
    if (!profile.Integrate(data.GetParameter(pcode::GRADIENT), data.GetParameter(pcode::TANGAGE), coords,
                           data.GetProfileFactor()))
        return false;
    const std::size_t n = coords.GetCount();
    Create(n, 0, 0.0f);
    // Has to precede the loop: where WindowDeviation falls back on the profile's own means, they
    // must also come without the running-sum cache.
    profile.SetMeanCache(false);
    const VSpeedLookup speed(data.GetAprinfo());
    const bool curvesCount = GetDebugOption<JAGGY_PROFILE_CURVES>().GetValue();
    const ArcIndex arcs(data.GetSlopeList(pcode::PROFILE_SLOPE_ELEMENT));
    const VPlanElemList& elements = data.GetPlanElemList(pcode::MODEL_PLAN_ELEM_LIST);
    WindowDeviation deviation(profile, coords);
    for (std::size_t i = 0; i < n; ++i) {
        const double x = coords.At(i);
        const double base = MeanJaggyBase(speed, x);
        const double half = 0.5 * base;
        // The window tested is the one the mean is taken over: with a base of 100 at 5000 it is
        // 4950 to 5050. A structure anywhere in it would distort the mean, even if the sample
        // itself lies outside.
        const bool suppress = (!curvesCount && arcs.Meets(x - half, x + half)) ||
                              elements.HasSidewayIn(VInterval(x - half, x + half, true, true));
        if (suppress) {
            values_[i] = 0;
            // The mark tells this 0 from a truly even spot; VAccelerationVertical relies on it.
            corrupt_->Set(i, true);
        } else {
            // The profile is in centimetres and this channel in millimetres, so a deviation of 1.2
            // is stored as 12.
            values_[i] = static_cast<float>(deviation.At(i, base) * 10);
        }
    }
    ResetCache();
    status_.clear();
    return true;
}

bool VAccelerationVertical::Load(VDataSet& data) {
    if (loaded_) return true;
    VParameter& jaggy = data.GetParameter(pcode::JAGGY_PROFILE);
    const VAbsCoordData& coords = data.GetAbsCoord();
    if (!jaggy.IsLoaded() || !coords.IsLoaded()) return false;
    const std::size_t n = data.GetKadrCount();
    Create(n, 0, 0.0f);
    const VSpeedLookup speed(data.GetAprinfo());
    const double base = GetDebugOption<ACCELERATION_DERIVATE_BASE>().GetValue();
    // Compared as signed numbers, so that a negative index for "no non-zero sample" stays below
    // zero and the loop does not run.
    const std::int64_t last = std::min<std::int64_t>(jaggy.GetLastNonZero(), std::min(n, jaggy.GetCount()));
    VCorruptWindow corrupt(jaggy);
    for (std::int64_t i = jaggy.GetFirstNonZero(); i >= 0 && i < last; ++i) {
        const auto k = static_cast<std::size_t>(i);
        // Suppressed samples hold 0, and a second difference reaching across their edge would turn
        // that artificial step into acceleration.
        if (corrupt.AnyInWindow(k, base, coords)) {
            corrupt_->Set(k, true);
            continue;
        }
        const double v = KmhToMs(speed.Highest(coords.At(k)));
        // Curvature times speed squared, with the division by 1000 turning millimetres into
        // metres. A second difference of 0.2 at 180 km/h, or 50 m/s, gives 0.2 x 2500 / 1000 = 0.5
        // m/s².
        values_[k] = static_cast<float>(jaggy.GetWindowSecondDifference(k, base, coords) * v * v / 1000);
    }
    ResetCache();
    status_.clear();
    return true;
}

VJaggyProfileOverstep::VJaggyProfileOverstep(double start_, double end_, double extremumCoord, double amplitude,
                                             double slope_, std::int32_t degree_, const VAprinfo& aprinfo)
    : jaggyDegree(degree_), slope(slope_) {
    start = start_;
    end = end_;
    absCoord = extremumCoord;
    wayCoord = aprinfo.GetWayCoord(extremumCoord);
    maxValue = minValue = value = amplitude;
    length = std::fabs(end_ - start_);
    type = kJaggyProfileType;
    // Comes last because it is given only the a-priori data and has to take the start, end and
    // extreme from the fields set above.
    MarkPlaces(aprinfo);
}

std::wstring VJaggyProfileOverstep::GetDescription() const { return FormatDegree() + L" " + GetComments(); }

std::wstring VJaggyProfileOverstep::FormatDegree() const {
    return jaggyDegree == 1 ? L"В" : jaggyDegree == 2 ? L"П" : L"";
}

bool LoadJaggyProfileOversteps(VOverstepResultList& list, VDataSet& data) {
    if (list.loaded) return true;
    SearchJaggyProfileOversteps(list, data);
    list.loaded = true;
    return true;
}

void SearchJaggyProfileOversteps(VOverstepResultList& list, VDataSet& data) {
    VParameter& jaggy = data.GetParameter(pcode::JAGGY_PROFILE);
    const VAbsCoordData& coords = data.GetAbsCoord();
    const std::size_t n = std::min(jaggy.GetCount(), coords.GetCount());
    if (n == 0) return;
    const VAprinfo& aprinfo = data.GetAprinfo();
    const VSpeedLookup speed(aprinfo);
    const JAGGY_OTVOD_BASE rampBases;
    double start = coords.At(0);
    // The extremes and the steepest slope of the half-wave since start; fresh
    // while it has no sample yet.
    bool fresh = true;
    double lowest = 0, highest = 0, lowestAt = 0, highestAt = 0, steepest = 0;
    // Since suppressed samples are 0 and 0 counts as positive, a negative half-wave ends where a
    // suppressed stretch begins, while a positive one carries on through it.
    const auto signOf = [](double v) { return v >= 0 ? 1 : -1; };
    int previousSign = signOf(jaggy.At(0));
    for (std::size_t i = 0; i < n; ++i) {
        const double x = coords.At(i), v = jaggy.At(i);
        // The comma keeps value and place together under the condition; as two statements the
        // place would move at every sample.
        if (fresh || v < lowest) lowest = v, lowestAt = x;
        if (fresh || v > highest) highest = v, highestAt = x;
        const double slope = std::fabs(jaggy.GetWindowSlope(i, rampBases.GetBase(speed.Highest(x)), coords));
        steepest = fresh ? slope : std::max(steepest, slope);
        fresh = false;
        const int sign = signOf(v);
        if (sign != previousSign) {
            // Compares magnitudes but passes on the signed value: extremes of -10 and 45 give 45
            // at its own place. On a tie the highest is taken.
            const bool low = std::fabs(lowest) > std::fabs(highest);
            AddJaggyProfileOversteps(list, start, x, low ? lowestAt : highestAt, low ? lowest : highest, steepest,
                                     aprinfo);
            fresh = true;
            start = x;
        }
        previousSign = sign;
    }
}

void AddJaggyProfileOversteps(VOverstepResultList& list, double start, double end, double extremumCoord,
                              double amplitude, double slope, const VAprinfo& aprinfo) {
    // One speed, that at the middle, stands for the whole half-wave even if the limit changes
    // within it. It is a whole number, so the bands below leave no gap between 160 and 161 or 200
    // and 201.
    const std::int32_t speed = aprinfo.GetSpeeds((start + end) / 2).GetMax();
    const double length = std::fabs(end - start), a = std::fabs(amplitude);
    if (!std::isfinite(length)) return;
    // The norms of the band: degree 1 from the first bound, 2 from the second.
    double first = 0, second = 0;
    if (speed >= 141 && speed <= 160) {
        first = 40, second = 70;
    } else if (speed >= 161 && speed <= 200) {
        // Short half-waves have tighter bounds: at 180 km/h an amplitude of 35 is degree 1 over a
        // length of 80 but passes over 120.
        if (length < 100) first = 30, second = 60;
        else first = 40, second = 90;
    } else if (speed >= 201 && speed <= 250) {
        if (length < 150) first = 35, second = 70;
        else first = 50, second = 100;
    } else {
        return;
    }
    // The higher bound is tested first, as an amplitude reaching it reaches the lower one too: 75
    // at 150 km/h passes both 40 and 70 and must become degree 2. A value equal to a bound counts
    // as reaching it.
    const std::int32_t degree = a >= second ? 2 : a >= first ? 1 : 0;
    if (degree == 0) return;
    list.oversteps.push_back(boost::shared_ptr<VBasicOverstep>(
        new VJaggyProfileOverstep(start, end, extremumCoord, amplitude, slope, degree, aprinfo)));
}

bool LoadAccelerationVerticalOversteps(VOverstepResultList& list, VDataSet& data) {
    if (list.loaded) return true;
    if (!data.LoadInput(pcode::MODEL_PLAN_ELEM_LIST)) data.LoadInput(pcode::PLAN_ELEM_LIST);
    // The choice rests on what is loaded now, not on the result of the call above, so the plain
    // plan elements serve only when the model ones are absent.
    const VPlanElemList& elements = data.GetPlanElemList(data.GetPlanElemList(pcode::MODEL_PLAN_ELEM_LIST).IsLoaded()
                                                             ? pcode::MODEL_PLAN_ELEM_LIST
                                                             : pcode::PLAN_ELEM_LIST);
    const VParameter& acceleration = data.GetParameter(pcode::JAGGY_ACCELERATION_VERTICAL);
    const VAbsCoordData& coords = data.GetAbsCoord();
    const VAprinfo& aprinfo = data.GetAprinfo();
    const double shortest = GetDebugOption<ACCELERATION_LENGTH>().GetValue();
    VFindExcess runs;
    // Empties the queue of finished runs, keeping those strictly longer than the limit. It is
    // called after each sample, so the queue stays short and the oversteps come out in order of
    // travel.
    const auto judge = [&] {
        for (; runs.IsReady(); runs.Pop())
            if (runs.Front()->GetLength() > shortest)
                list.oversteps.push_back(
                    boost::shared_ptr<VBasicOverstep>(new VAccelerationVerticalOverstep(*runs.Front(), aprinfo)));
    };
    // The condition of the speed record at hand, made anew where the record changes.
    std::optional<VAccelerationVerticalCondition> condition;
    // Must be a number that Record does not return; otherwise the first sample would find no
    // change and use a condition not yet made.
    std::int64_t conditionRecord = -2;
    const VSpeedLookup speeds(aprinfo);
    VPlanElemCursor plan(elements);
    const std::size_t n = std::min(acceleration.GetCount(), coords.GetCount());
    for (std::size_t i = 0; i < n; ++i) {
        const double x = coords.At(i);
        // Closing the run here keeps one from reaching across a side track; the part before it is
        // still judged by its own length.
        if (plan.IsSidewayAt(x)) {
            runs.Flush();
        } else {
            const std::int64_t record = speeds.Record(x);
            if (record != conditionRecord) {
                condition.emplace(speeds.SpeedsOf(record));
                conditionRecord = record;
            }
            runs.Put(VPoint(x, acceleration.At(i)), *condition);
        }
        judge();
    }
    // A run still open at the end of the ride is judged like any other.
    runs.Flush();
    judge();
    list.loaded = true;
    return true;
}
