#include "calclib/track/bodyacceleration.h"

#include <algorithm>
#include <array>
#include <boost/make_shared.hpp>
#include <cfloat>
#include <cmath>
#include <deque>
#include <memory>
#include <optional>
#include <vector>

#include "baselib/rounding.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/dataset/dataset.h"
#include "calclib/oversteps/overstepconditions.h"
#include "calclib/kernels/paramprocessing.h"
#include "calclib/oversteps/runoversteps.h"
#include "calclib/kernels/windowsum.h"
#include "z7flib/abscoord.h"
#include "z7flib/excess.h"
#include "z7flib/parametercodes.h"

namespace {

constexpr std::uint32_t kComfortType = 20001, kSummaryType = 20002;
// Comfort units above which a sample belongs to a comfort overstep.
constexpr double kComfortLimit = 10;
// A summary-acceleration run must be longer than this, in metres.
constexpr double kSummaryRunLength = 1;
// The distance of the comfort window, in seconds of travel.
constexpr double kComfortSeconds = 2;

// Whether the coordinates and every input are loaded.
bool AllLoaded(VDataSet& data, std::initializer_list<std::int32_t> codes) {
    if (!data.GetAbsCoord().IsLoaded()) return false;
    for (std::int32_t code : codes)
        if (!data.GetParameter(code).IsLoaded()) return false;
    return true;
}

// What the comfort and summary-acceleration oversteps share: the run, its
// middle as the place (the way coordinate there unrounded), the larger
// magnitude rounded to the digits as the value, the length and the speeds.
void FillBodyOverstep(VBasicOverstep& o, const VExcess& run, const VAprinfo& aprinfo, int digits) {
    FillFromRun(o, run);
    o.pprKadrCode = 0;
    o.time = 0;
    o.absCoord = run.GetMiddleCoord();
    o.wayCoord = aprinfo.GetWayCoord(o.absCoord);
    o.maxValue = run.GetMaxValue();
    o.minValue = run.GetMinValue();
    o.value = RoundTo(std::max(std::fabs(o.maxValue), std::fabs(o.minValue)), digits);
    o.length = std::max(1.0, std::floor(std::fabs(o.end - o.start) + 0.5));
    o.spdPrk = aprinfo.GetSpeeds(std::floor(o.absCoord + 0.5));
    o.spdRestriction = o.spdPrk;
}

// The summary acceleration's degree: the level whose band holds the value.
std::size_t SummaryDegree(double value) {
    for (std::int64_t level : {2, 3, 4}) {
        VSummmaryAccelerationCondition band;
        band.level = level;
        if (band.Check(value, 0)) return static_cast<std::size_t>(level);
    }
    return 1;
}

}  // namespace

// --- Derived parameters -------------------------------------------------------

bool VBodyParameter::Start(VDataSet& data, std::initializer_list<std::int32_t> inputs) {
    if (!AllLoaded(data, inputs)) return Missing();
    const std::size_t n = data.GetAbsCoord().GetCount();
    for (std::int32_t code : inputs) {
        if (data.GetParameter(code).GetCount() != n) {
            status_ = kCalcSizeMismatchText;
            return false;
        }
    }
    Create(n, 0, 0);
    return true;
}

bool VTilt::Load(VDataSet& data) {
    if (IsLoaded()) return true;
    if (!Start(data, {pcode::LEVEL, pcode::WIDTH})) return false;
    const VParameter& level = data.GetParameter(pcode::LEVEL);
    const VParameter& width = data.GetParameter(pcode::WIDTH);
    const std::size_t n = GetCount();
    for (std::size_t i = 0; i < n; ++i) {
        const float tilt = std::asin(level.At(i) / width.At(i));
        At(i) = tilt;
        // A gauge of 0 or a level beyond the gauge.
        if (std::isnan(tilt)) GetCorrupt()->Set(i, true);
    }
    return Done();
}

bool VSummaryAcceleration::Load(VDataSet& data) {
    if (IsLoaded()) return true;
    if (!Start(data, {pcode::USK_VERT, pcode::USK_HOR})) return false;
    CalcModule2(data.GetParameter(pcode::USK_VERT), data.GetParameter(pcode::USK_HOR), *this);
    return Done();
}

bool VIntegralAcceleration::Load(VDataSet& data) {
    if (IsLoaded()) return true;
    if (!Start(data, {pcode::USK_VERT, pcode::USK_HOR, pcode::USK_LINEAR})) return false;
    CalcModule3(data.GetParameter(pcode::USK_VERT), data.GetParameter(pcode::USK_HOR),
                data.GetParameter(pcode::USK_LINEAR), *this);
    return Done();
}

namespace {

// The largest (greater) or smallest value of a window [from, to) over an
// array, the window moving either way: the indices of the window whose value
// is beyond every later one, the extreme in front. A NaN is passed over; the
// extreme of a window that starts with one is that NaN, as a scan starting
// there gives it. Values equal in all but the sign of a zero may give either
// zero.
template <bool greater>
class VWindowExtreme {
public:
    explicit VWindowExtreme(const std::vector<float>& values) : v_(values) {}

    void Clear() { indices_.clear(); }
    // Index k joins at the back (after to) or at the front (before from).
    void PushBack(std::size_t k) {
        if (std::isnan(v_[k])) return;
        while (!indices_.empty() && !Beyond(v_[indices_.back()], v_[k])) indices_.pop_back();
        indices_.push_back(k);
    }
    void PushFront(std::size_t k) {
        if (std::isnan(v_[k])) return;
        if (indices_.empty() || Beyond(v_[k], v_[indices_.front()])) indices_.push_front(k);
    }
    // [from, to) becomes [from, b), from < b < to: what follows the last
    // index kept is scanned again.
    void TrimBack(std::size_t from, std::size_t b) {
        while (!indices_.empty() && indices_.back() >= b) indices_.pop_back();
        for (std::size_t k = indices_.empty() ? from : indices_.back() + 1; k < b; ++k) PushBack(k);
    }
    // The window now starts at a.
    void PopFront(std::size_t a) {
        while (!indices_.empty() && indices_.front() < a) indices_.pop_front();
    }
    // Of the window [a, to).
    float Value(std::size_t a) const { return std::isnan(v_[a]) ? v_[a] : v_[indices_.front()]; }

private:
    static bool Beyond(float x, float y) { return greater ? x > y : x < y; }

    const std::vector<float>& v_;
    std::deque<std::size_t> indices_;
};

// The sum and the extremes of the full acceleration over the comfort window
// [a, b]: the sum over a to b, the extremes over a up to, not including, b.
// While the window only moves forward, a compensated sliding sum holds it;
// from the first window that moves back (a speed that falls faster than the
// ride moves on) or with a value that is no number, the sum is the difference
// of the running totals from the ride's start. The extremes follow the window
// either way. Memory of the window's size (and two blocks of totals with a
// saved state per block) in all cases; a window that jumps far back or
// forth costs its width. An extreme's zero sign never reaches the
// indicator: x - (+-0) is x for any other x, and a range of +-0 plus
// 0.1305 |mean| is that term.
class VComfortWindow {
public:
    explicit VComfortWindow(const std::vector<float>& values) : v_(values), maxima_(values), minima_(values) {
        if (std::any_of(v_.begin(), v_.end(), [](float x) { return std::isnan(x); })) totals_.emplace(v_);
    }

    // a < b < the sample count.
    void Move(std::size_t a, std::size_t b) {
        if (!totals_ && (a < from_ || b < to_)) {
            totals_.emplace(v_);
            sum_ = VWindowSum();
        }
        if (a >= to_ || b <= from_) {
            if (!totals_) sum_ = VWindowSum();
            maxima_.Clear(), minima_.Clear();
            from_ = to_ = a;
        }
        if (b < to_) {
            maxima_.TrimBack(from_, b), minima_.TrimBack(from_, b);
            to_ = b;
        }
        while (from_ > a) {
            --from_;
            maxima_.PushFront(from_), minima_.PushFront(from_);
        }
        for (; to_ < b; ++to_) {
            if (!totals_) sum_.PushBack(v_[to_]);
            maxima_.PushBack(to_), minima_.PushBack(to_);
        }
        for (; from_ < a; ++from_)
            if (!totals_) sum_.PopFront();
        maxima_.PopFront(a), minima_.PopFront(a);
        a_ = a, b_ = b;
    }
    // Over a to b, both included.
    double Sum() {
        if (!totals_) return sum_.total + v_[b_];
        const double end = totals_->At(b_ + 1);
        return end - totals_->At(a_);
    }
    // Largest minus smallest over a up to b.
    double Range() const { return double(maxima_.Value(a_)) - double(minima_.Value(a_)); }

private:
    const std::vector<float>& v_;
    std::size_t a_ = 0, b_ = 0;
    // The window [from_, to_) as it stands.
    std::size_t from_ = 0, to_ = 0;
    VWindowSum sum_;
    std::optional<VRunningTotals> totals_;
    VWindowExtreme<true> maxima_;
    VWindowExtreme<false> minima_;
};

}  // namespace

bool VComfortIndicatorDiscrete::Load(VDataSet& data) {
    if (IsLoaded()) return true;
    if (!Start(data, {pcode::SPEED, pcode::USK_INTEGRAL})) return false;
    const VAbsCoordData& coords = data.GetAbsCoord();
    const VParameter& speed = data.GetParameter(pcode::SPEED);
    VParameter& acceleration = data.GetParameter(pcode::USK_INTEGRAL);
    const std::size_t n = coords.GetCount();
    VComfortWindow window(acceleration.GetValues());
    const std::int64_t first = acceleration.GetFirstNonZero(), last = acceleration.GetLastNonZero();
    const auto count = static_cast<std::int64_t>(n);
    std::size_t startHint = 0, endHint = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double c = coords.At(i);
        const double half = std::fabs(speed.At(i) * kComfortSeconds * 1000 / 3600) / 2;
        const std::int64_t a = coords.FindIndexNear(c - half, false, startHint);
        const std::int64_t b = coords.FindIndexNear(c + half, false, endHint);
        // An index outside the ride or an empty span: 0.
        if (!(a >= 0 && b >= 0 && a < count && b < count && a < b)) continue;
        window.Move(static_cast<std::size_t>(a), static_cast<std::size_t>(b));
        // The mean is 0 where the span leaves the non-zero samples.
        const double mean =
            first >= 0 && a >= first && b <= last ? window.Sum() / static_cast<double>(b - a + 1) : 0;
        const float comfort = 100.0f * std::max<float>(0, 0.0846 * window.Range() + 0.1305 * std::fabs(mean));
        // An indicator beyond a float's range (accelerations near the largest
        // float) has no value: 0, as the sample was made, and corrupt.
        if (std::isfinite(comfort))
            At(i) = comfort;
        else
            GetCorrupt()->Set(i, true);
    }
    return Done();
}

// --- Oversteps ----------------------------------------------------------------

VComfortIndicatorDiscreteOverstep::VComfortIndicatorDiscreteOverstep(const VExcess& run, const VAprinfo& aprinfo) {
    FillBodyOverstep(*this, run, aprinfo, 0);
    degree = 0;
    type = kComfortType;
}

std::int32_t VComfortIndicatorDiscreteOverstep::GetGroup() const { return 2; }

VSummaryAccelerationOverstep::VSummaryAccelerationOverstep(const VExcess& run, const VAprinfo& aprinfo) {
    FillBodyOverstep(*this, run, aprinfo, 2);
    degree = SummaryDegree(value);
    type = kSummaryType;
}

std::int32_t VSummaryAccelerationOverstep::GetGroup() const { return 2; }

bool VComfortOverstepList::Load(VDataSet& data) {
    if (loaded) return true;
    if (!AllLoaded(data, {pcode::COMFORT_INDICATOR_DISCRETE})) return false;
    oversteps.clear();
    const VParameter& comfort = data.GetParameter(pcode::COMFORT_INDICATOR_DISCRETE);
    const VAbsCoordData& coords = data.GetAbsCoord();
    const VAprinfo& aprinfo = data.GetAprinfo();
    const VRangeCondition condition({{kComfortLimit, false}, {DBL_MAX, false}}, {{0, true}, {DBL_MAX, true}});
    VFindExcess search;
    auto drain = [&] {
        for (; search.IsReady(); search.Pop())
            oversteps.push_back(boost::make_shared<VComfortIndicatorDiscreteOverstep>(*search.Front(), aprinfo));
    };
    const std::size_t n = std::min(comfort.GetCount(), coords.GetCount());
    for (std::size_t i = 0; i < n; ++i) {
        search.Put(VPoint(coords.At(i), RoundTo(comfort.At(i), 0)), condition);
        drain();
    }
    search.Flush();
    drain();
    loaded = true;
    return true;
}

bool VSummaryAccelerationOverstepList::Load(VDataSet& data) {
    if (loaded) return true;
    if (!AllLoaded(data, {pcode::USK_SUMMARY})) return false;
    oversteps.clear();
    const VParameter& summary = data.GetParameter(pcode::USK_SUMMARY);
    const VAbsCoordData& coords = data.GetAbsCoord();
    const VAprinfo& aprinfo = data.GetAprinfo();
    // One search per degree band, 2, 3 and 4.
    std::array<VSummmaryAccelerationCondition, 3> bands;
    std::array<VFindExcess, 3> searches;
    for (std::size_t k = 0; k < bands.size(); ++k) bands[k].level = static_cast<std::int64_t>(k) + 2;
    auto drain = [&] {
        for (VFindExcess& search : searches)
            for (; search.IsReady(); search.Pop())
                if (search.Front()->GetLength() > kSummaryRunLength)
                    oversteps.push_back(boost::make_shared<VSummaryAccelerationOverstep>(*search.Front(), aprinfo));
    };
    const std::size_t n = std::min(summary.GetCount(), coords.GetCount());
    for (std::size_t i = 0; i < n; ++i) {
        const VPoint point(coords.At(i), RoundTo(summary.At(i), 2));
        for (std::size_t k = 0; k < bands.size(); ++k) searches[k].Put(point, bands[k]);
        drain();
    }
    for (VFindExcess& search : searches) search.Flush();
    drain();
    loaded = true;
    return true;
}
