// The statistics of a float parameter: means with their caches, windows
// around a sample, index ranges, filtered samples and the largest wave.
#include <boost/accumulators/accumulators.hpp>
#include <boost/accumulators/statistics/count.hpp>
#include <boost/accumulators/statistics/max.hpp>
#include <boost/accumulators/statistics/mean.hpp>
#include <boost/accumulators/statistics/median.hpp>
#include <boost/accumulators/statistics/min.hpp>
#include <boost/accumulators/statistics/stats.hpp>
#include <boost/accumulators/statistics/variance.hpp>
#include <boost/make_shared.hpp>
#include <algorithm>
#include <cmath>
#include <limits>
#include <type_traits>

#include "z7flib/abscoord.h"
#include "z7flib/extremum.h"
#include "z7flib/parameter.h"
#include "z7flib/wave.h"

namespace {

// A FindIndex result as an index: -1 becomes the largest index, which every
// guard below refuses.
std::size_t AsIndex(std::int64_t found) { return static_cast<std::size_t>(found); }

// The distance covered in t seconds at v km/h, in metres.
double SpeedDistance(double speed, double seconds) { return std::fabs(speed * seconds * 1000 / 3600); }

// Whether a..b holds no corrupt sample of the parameter, so that its loops
// need not ask sample by sample. A mask shorter than b has corrupt samples
// there.
bool NoCorruptIn(const VParameter& p, std::size_t a, std::size_t b) {
    // An empty mask answers at once. Otherwise the size test comes before CountSet, so the mask is
    // asked only about samples it covers.
    const VParameterCorrupt& mask = *p.GetCorrupt();
    return mask.IsEmpty() || (b < mask.GetSize() && mask.CountSet(a, b) == 0);
}

bool NoCorruptIn(std::span<const VParameter* const> params, std::size_t a, std::size_t b) {
    // One parameter with a corrupt sample in a..b decides for the whole group, which then has to
    // be read with a test for each sample.
    for (const VParameter* p : params)
        if (!NoCorruptIn(*p, a, b)) return false;
    return true;
}

// The most parameters read side by side: each keeps its sums in registers.
constexpr std::size_t kSideBySide = 4;

// Runs group(N, parameters, their indexes) for the parameters that pass the
// guard, at most kSideBySide of them at a time, N a compile-time count.
template <class P, class Guard, class Group>
void SideBySide(std::span<P* const> params, Guard&& guard, Group&& group) {
    P* some[kSideBySide];
    // The place of each kept parameter in the caller's span, so that a group can store its results
    // there although refused parameters were skipped. With six parameters of which number 2 is
    // refused, the groups are 0, 1, 3, 4 and then 5 alone.
    std::size_t at[kSideBySide];
    std::size_t n = 0;
    const auto flush = [&] {
        // Turns the run-time count into a type, so that the group's loops over N have a fixed
        // length. A count of 0 matches no case, which makes the last flush harmless after a full
        // group or when the guard refused every parameter.
        switch (n) {
            case 1: group(std::integral_constant<std::size_t, 1>(), some, at); break;
            case 2: group(std::integral_constant<std::size_t, 2>(), some, at); break;
            case 3: group(std::integral_constant<std::size_t, 3>(), some, at); break;
            case 4: group(std::integral_constant<std::size_t, 4>(), some, at); break;
        }
        n = 0;
    };
    // The switch has one case for each possible count; a larger kSideBySide would need more cases,
    // or full groups would be dropped without a result.
    static_assert(kSideBySide == 4);
    for (std::size_t i = 0; i < params.size(); ++i) {
        if (!guard(*params[i])) continue;
        some[n] = params[i];
        at[n] = i;
        if (++n == kSideBySide) flush();
    }
    flush();
}

// The sums of a..b of N arrays side by side, each added from 0 in index
// order in a double.
template <std::size_t N>
void SumsOf(const float* const* v, std::size_t a, std::size_t b, double* sum) {
    // Both ends are read and no index is checked, so the caller must have made sure that a <= b
    // and that b lies inside all N arrays. The sums never mix, so a parameter gets the same result
    // in whatever group it is read.
    for (std::size_t i = 0; i < N; ++i) sum[i] = 0;
    for (std::size_t k = a; k <= b; ++k)
#pragma GCC unroll 4
        for (std::size_t i = 0; i < N; ++i) sum[i] += v[i][k];
}

// Two doubles side by side; each lane rounds as a double alone does.
typedef double DoublePair __attribute__((vector_size(16)));

// The count, mean and variance of boost's accumulator set of count, mean
// and variance, by its own operations in its order: the sum, the mean as
// sum / count, and from the second sample on
// variance = variance (n - 1) / n + (x - mean)^2 / (n - 1).
// T is double, or DoublePair for two sample streams that pass together.
template <class T>
struct RunningMoments {
    std::uint64_t count = 0;
    T sum{};
    T variance{};

    void Add(T x) {
        // The count and the sum take in x before the mean is formed, because the variance step
        // uses the mean that already includes x.
        ++count;
        sum += x;
        if (count > 1) {
            const double n = static_cast<double>(count), m = static_cast<double>(count - 1);
            const T d = x - sum / n;
            // The result is the variance with divisor n. For 2, 4, 6: the second sample gives mean
            // 3, d = 1 and variance 0 * 1 / 2 + 1 / 1 = 1; the third gives mean 4, d = 2 and 1 * 2
            // / 3 + 4 / 2 = 2.67, which is 8 / 3.
            variance = variance * m / n + d * d / m;
        }
    }

    // One lane of a pair.
    RunningMoments<double> Lane(int i) const { return {count, sum[i], variance[i]}; }

    VParameterMoments Result() const {
        // Without samples the division below would be 0 / 0; the default moments are returned
        // instead.
        if (count == 0) return {};
        return {count, sum / static_cast<double>(count), variance};
    }
};

}  // namespace

// --- Means ------------------------------------------------------------------

std::int64_t VParameter::GetFirstNonZero() {
    // The cached index holds while it lies inside the values. The cast turns -1 into the largest
    // index, which fails the test, so -1 also means "not searched yet", and an array of zeros is
    // searched again at each call.
    if (static_cast<std::uint64_t>(firstNonZero_) < values_.size()) return firstNonZero_;
    firstNonZero_ = -1;
    for (std::size_t i = 0; i < values_.size(); ++i) {
        if (values_[i] != 0) {
            firstNonZero_ = static_cast<std::int64_t>(i);
            break;
        }
    }
    return firstNonZero_;
}

std::int64_t VParameter::GetLastNonZero() {
    // The same cache rule as in GetFirstNonZero, with the search running from the end.
    if (static_cast<std::uint64_t>(lastNonZero_) < values_.size()) return lastNonZero_;
    lastNonZero_ = -1;
    // The index is compared before it is lowered, so the unsigned counter stops after sample 0
    // instead of wrapping round.
    for (std::size_t i = values_.size(); i-- > 0;) {
        if (values_[i] != 0) {
            lastNonZero_ = static_cast<std::int64_t>(i);
            break;
        }
    }
    return lastNonZero_;
}

bool VParameter::IsValidIndex(std::size_t i) {
    // Only samples from the first to the last non-zero one count as valid; zeros between them do
    // too. When all values are zero the first index is -1, as unsigned the largest one, and every
    // i is refused.
    return i < values_.size() && static_cast<std::uint64_t>(GetFirstNonZero()) <= i &&
           i <= static_cast<std::uint64_t>(GetLastNonZero());
}

// Both ends must lie in the non-zero span and differ, so a window of a single sample is refused.
// The indexes a and b are both part of the window.
bool VParameter::IsMeanWindow(std::size_t a, std::size_t b) {
    // The non-zero span as cached, without a call while it is.
    const std::size_t n = values_.size();
    if (!(a < b && b < n)) return false;
    // An index that is still -1 after the search becomes the largest unsigned value below, so a
    // parameter of zeros has no window.
    const auto first = static_cast<std::uint64_t>(firstNonZero_) < n ? firstNonZero_ : GetFirstNonZero();
    const auto last = static_cast<std::uint64_t>(lastNonZero_) < n ? lastNonZero_ : GetLastNonZero();
    return a >= static_cast<std::uint64_t>(first) && b <= static_cast<std::uint64_t>(last);
}

double VParameter::GetMean(std::size_t a, std::size_t b) {
    if (!IsMeanWindow(a, b)) return 0;
    const auto sa = static_cast<std::int64_t>(a), sb = static_cast<std::int64_t>(b);
    const double count = static_cast<double>(b - a + 1);
    // sum_ covers sumStart_..sumEnd_, both included. It can be reused only when neither end moves
    // back and the new start lies before the old end; any other window is summed afresh below.
    if (meanCache_ && sa >= sumStart_ && sa < sumEnd_ && sb >= sumEnd_) {
        // The cached window, or one that slid forward and still overlaps it.
        // The running sum moves in a local, not in the member.
        const float* v = values_.data();
        // With 10..20 cached and 12..23 asked for, samples 10 and 11 are taken off and 21, 22 and
        // 23 are added: five steps instead of twelve. The same window again takes none.
        double sum = sum_;
        for (const float *k = v + sumStart_, *end = v + sa; k < end; ++k) sum -= *k;
        for (const float *k = v + sumEnd_ + 1, *end = v + sb; k <= end; ++k) sum += *k;
        // The sum and its two ends must change together, since the next call works out from the
        // ends which samples the sum holds.
        sum_ = sum, sumStart_ = sa, sumEnd_ = sb;
        return sum / count;
    }
    const float* v = values_.data();
    double sum;
    SumsOf<1>(&v, a, b, &sum);
    // A fresh sum becomes the start of the next slide, but only with the cache switched on;
    // otherwise the members stay untouched.
    if (meanCache_) sum_ = sum, sumStart_ = sa, sumEnd_ = sb;
    return sum / count;
}

void VParameter::GetMeans(std::span<VParameter* const> params, std::size_t a, std::size_t b,
                          std::span<double> means) {
    // The running sums are GetMean's own; the others are summed together.
    for (std::size_t i = 0; i < params.size(); ++i) means[i] = params[i]->meanCache_ ? params[i]->GetMean(a, b) : 0;
    // Leaves out the cached parameters, which already have their mean from the loop above.
    const auto guard = [&](VParameter& p) { return !p.meanCache_ && p.IsMeanWindow(a, b); };
    SideBySide(params, guard, [&]<std::size_t N>(std::integral_constant<std::size_t, N>, VParameter* const* p,
                                                 const std::size_t* at) {
        const float* v[N];
        for (std::size_t i = 0; i < N; ++i) v[i] = p[i]->values_.data();
        double sum[N];
        SumsOf<N>(v, a, b, sum);
        for (std::size_t i = 0; i < N; ++i) means[at[i]] = sum[i] / static_cast<double>(b - a + 1);
    });
}

double VParameter::GetMean() {
    if (values_.empty()) return 0;
    // The mean from the first to the last non-zero sample: 0, 2, 4, 0 gives (2 + 4) / 2 = 3, not
    // 1.5. With no non-zero sample, or just one, the two ends are equal and the result is 0.
    return GetMean(AsIndex(GetFirstNonZero()), AsIndex(GetLastNonZero()));
}

// --- Windows ----------------------------------------------------------------

double VParameter::GetWindowMean(std::size_t i, double length, const VAbsCoordData& coords) {
    const std::vector<double>& c = coords.GetValues();
    // The subscript is checked against the coordinates, not this parameter's values; the ends
    // found for the window are checked later by GetMean.
    if (i >= c.size()) ThrowInvalidSubscript();
    const double x = c[i];
    if (!meanCache_)
        return GetMean(AsIndex(coords.FindIndex(x - length / 2, false)),
                       AsIndex(coords.FindIndex(x + length / 2, false)));
    // A sliding window: its ends move a sample or two from the last ones.
    return GetMean(AsIndex(coords.FindIndexNear(x - length / 2, false, windowStartHint_)),
                   AsIndex(coords.FindIndexNear(x + length / 2, false, windowEndHint_)));
}

double VParameter::GetDeviationFromWindowMean(std::size_t i, double length, const VAbsCoordData& coords) {
    const double mean = GetWindowMean(i, length, coords);
    // GetWindowMean returns 0 for a refused window as well. A mean of 0 therefore gives a
    // deviation of 0, where a plain subtraction would return the raw sample.
    return mean != 0 ? At(i) - mean : 0;
}

std::uint64_t VParameter::GetWindowCorruptCount(std::size_t i, double length, const VAbsCoordData& coords) const {
    const double x = coords.At(i);
    return GetCorruptCount(AsIndex(coords.FindIndex(x - length / 2, true)),
                           AsIndex(coords.FindIndex(x + length / 2, true)));
}

double VParameter::GetWindowMax(std::size_t i, double length, const VAbsCoordData& coords) const {
    const double x = coords.At(i);
    // The second index is the exclusive end of GetMax, so the sample found there is not compared.
    return GetMax(AsIndex(coords.FindIndex(x - length / 2, true)), AsIndex(coords.FindIndex(x + length / 2, true)));
}

double VParameter::GetWindowSlope(std::size_t i, double length, const VAbsCoordData& coords) const {
    const double x = coords.At(i);
    const std::size_t s = AsIndex(coords.FindIndexNear(x - length / 2, false, edgeStartHint_));
    const std::size_t e = AsIndex(coords.FindIndexNear(x + length / 2, false, edgeEndHint_));
    if (!(s < e && e < values_.size())) return 0;
    // Divides by the distance between the two samples found, not by the length asked for, which
    // the sample spacing rarely meets exactly. Values 1 and 3 at coordinates 10 and 14 give 2 / 4
    // = 0.5.
    return (values_[e] - values_[s]) / (coords.At(e) - coords.At(s));
}

double VParameter::GetWindowSecondDifference(std::size_t i, double d, const VAbsCoordData& coords) {
    const double x = coords.At(i);
    const std::size_t s = AsIndex(coords.FindIndexNear(x - d, false, edgeStartHint_));
    const std::size_t e = AsIndex(coords.FindIndexNear(x + d, false, edgeEndHint_));
    // Both outer samples must lie in the non-zero span, so zeros before or after the data do not
    // enter as if they were measured.
    if (!(s < e && IsValidIndex(s) && IsValidIndex(e))) return 0;
    // The second derivative by central differences, with the nominal step d and not the distances
    // found. Values 1, 2, 5 with d = 2 give (1 - 4 + 5) / 4 = 0.5.
    return (values_[s] - 2.0 * At(i) + values_[e]) / (d * d);
}

double VParameter::GetSpeedWindowMean(std::size_t i, double seconds, const VAbsCoordData& coords,
                                      const VParameter& speed) {
    // The window follows the speed at sample i alone: 4 seconds at 90 km/h make 100 m, which is 50
    // m to each side.
    return GetWindowMean(i, SpeedDistance(speed.At(i), seconds), coords);
}

double VParameter::GetSpeedWindowRange(std::size_t i, double seconds, const VAbsCoordData& coords,
                                       const VParameter& speed) const {
    // Halved here because this method finds both ends itself, while GetSpeedWindowMean passes the
    // full length on.
    const double half = SpeedDistance(speed.At(i), seconds) / 2;
    const double x = coords.At(i);
    return GetRange(AsIndex(coords.FindIndex(x - half, false)), AsIndex(coords.FindIndex(x + half, false)));
}

// --- Index ranges -----------------------------------------------------------

double VParameter::GetMax(std::size_t a, std::size_t b) const {
    if (values_.empty() || !(a < b)) return 0;
    if (b > values_.size()) ThrowInvalidSubscript();
    float best = values_[a];
    for (std::size_t k = a + 1; k < b; ++k)
        if (values_[k] > best) best = values_[k];
    return best;
}

// The range rules of GetMax hold here as well: b is excluded, an empty range gives 0.
double VParameter::GetMin(std::size_t a, std::size_t b) const {
    if (values_.empty() || !(a < b)) return 0;
    if (b > values_.size()) ThrowInvalidSubscript();
    float best = values_[a];
    for (std::size_t k = a + 1; k < b; ++k)
        if (values_[k] < best) best = values_[k];
    return best;
}

double VParameter::GetRange(std::size_t a, std::size_t b) const {
    // Refuses ends outside the values with 0 before GetMax and GetMin could throw. Those two then
    // read a up to but not including b.
    if (!(a < values_.size() && b < values_.size())) return 0;
    return GetMax(a, b) - GetMin(a, b);
}

double VParameter::GetDifference(std::size_t a, std::size_t b) const {
    if (!(a < values_.size() && b < values_.size())) return 0;
    // One operand is widened first, so the subtraction is done in double and not rounded to float.
    return double(values_[b]) - values_[a];
}

std::uint64_t VParameter::GetCorruptCount(std::size_t a, std::size_t b) const {
    // Here b is included and a single sample is allowed, so a == b gives 0 or 1.
    if (!(a <= b && b < values_.size()) || corrupt_->IsEmpty()) return 0;
    return corrupt_->CountSet(a, b);
}

double VParameter::GetValidMean(std::size_t a, std::size_t b) const {
    // A group of one parameter: the single and the side-by-side mean share one implementation and
    // cannot drift apart.
    const VParameter* self = this;
    double mean = 0;
    GetValidMeans({&self, 1}, a, b, {&mean, 1});
    return mean;
}

void VParameter::GetValidMeans(std::span<const VParameter* const> params, std::size_t a, std::size_t b,
                               std::span<double> means) {
    // Refused parameters are skipped by SideBySide and keep this 0.
    std::fill(means.begin(), means.end(), 0.0);
    const auto guard = [&](const VParameter& p) { return a < b && b < p.values_.size(); };
    SideBySide(params, guard, [&]<std::size_t N>(std::integral_constant<std::size_t, N>, const VParameter* const* p,
                                                 const std::size_t* at) {
        const float* v[N];
        for (std::size_t i = 0; i < N; ++i) v[i] = p[i]->values_.data();
        double sum[N] = {};
        // Each parameter has its own count, because corrupt samples differ between them. For 2, 4,
        // a corrupt sample and 6 the mean is 12 / 3 = 4.
        std::size_t n[N] = {};
        if (NoCorruptIn({p, N}, a, b)) {
            SumsOf<N>(v, a, b, sum);
            for (std::size_t i = 0; i < N; ++i) n[i] = b - a + 1;
        } else {
            for (std::size_t k = a; k <= b; ++k)
                for (std::size_t i = 0; i < N; ++i)
                    if (!p[i]->IsCorrupt(k)) sum[i] += v[i][k], ++n[i];
        }
        for (std::size_t i = 0; i < N; ++i) means[at[i]] = n[i] ? sum[i] / static_cast<double>(n[i]) : 0;
    });
}

// Adds and divides in float, so its last digits can differ from those of GetValidMean, which uses
// double. It also accepts a single sample, a == b, where GetValidMean returns 0.
double VParameter::GetValidMeanFloat(std::size_t a, std::size_t b) const {
    if (!(a <= b)) return 0;
    float sum = 0;
    std::size_t n = 0;
    for (std::size_t k = a; k <= b; ++k)
        if (!IsCorrupt(k)) sum += At(k), ++n;
    return n ? sum / static_cast<float>(n) : 0;
}

double VParameter::GetValidMax(std::size_t a, std::size_t b) const {
    if (!(a <= b && b < values_.size())) return 0;
    float best = -std::numeric_limits<float>::max();
    // Tells a window without any valid sample, which gives 0, from one whose maximum is negative;
    // the starting value of best is never returned.
    bool any = false;
    for (std::size_t k = a; k <= b; ++k) {
        if (IsCorrupt(k)) continue;
        any = true;
        if (values_[k] > best) best = values_[k];
    }
    return any ? best : 0;
}

double VParameter::GetStdDev(std::size_t a, std::size_t b, double mean) const {
    const VParameter* self = this;
    double sd = 0;
    GetStdDevs({&self, 1}, a, b, {&mean, 1}, {&sd, 1});
    return sd;
}

// The deviation is taken around the means passed in, not around means worked out here, and divided
// by n. Samples 2, 4, 6 around 4 give the root of 8 / 3, about 1.63; around 3 they give the root
// of 11 / 3, about 1.91.
void VParameter::GetStdDevs(std::span<const VParameter* const> params, std::size_t a, std::size_t b,
                            std::span<const double> means, std::span<double> sds) {
    std::fill(sds.begin(), sds.end(), 0.0);
    const auto guard = [&](const VParameter& p) { return a < b && b < p.values_.size(); };
    SideBySide(params, guard, [&]<std::size_t N>(std::integral_constant<std::size_t, N>, const VParameter* const* p,
                                                 const std::size_t* at) {
        const float* v[N];
        double mean[N];
        // The means stand in the caller's order, so they are fetched through at and not by the
        // position in the group.
        for (std::size_t i = 0; i < N; ++i) v[i] = p[i]->values_.data(), mean[i] = means[at[i]];
        double sum[N] = {};
        std::size_t n[N] = {};
        if (NoCorruptIn({p, N}, a, b)) {
            for (std::size_t k = a; k <= b; ++k)
#pragma GCC unroll 4
                for (std::size_t i = 0; i < N; ++i) {
                    const double d = v[i][k] - mean[i];
                    sum[i] += d * d;
                }
            for (std::size_t i = 0; i < N; ++i) n[i] = b - a + 1;
        } else {
            for (std::size_t k = a; k <= b; ++k)
                for (std::size_t i = 0; i < N; ++i) {
                    if (p[i]->IsCorrupt(k)) continue;
                    const double d = v[i][k] - mean[i];
                    sum[i] += d * d, ++n[i];
                }
        }
        for (std::size_t i = 0; i < N; ++i) sds[at[i]] = n[i] ? std::sqrt(sum[i] / static_cast<double>(n[i])) : 0;
    });
}

int VParameter::GetSign() const {
    if (!loaded_ || values_.empty()) return 0;
    // Looks at a spread of samples instead of all: 1000 values are read in steps of 100, ten in
    // total. Below 20 values the step is 1 and each one is read; the lower bound of 1 keeps the
    // loop moving with fewer than 10.
    const std::size_t step = std::max<std::size_t>(1, values_.size() / 10);
    double sum = 0;
    for (std::size_t k = 0; k < values_.size(); k += step) sum += values_[k];
    return sum > 0 ? 1 : sum < 0 ? -1 : 0;
}

// --- Filtered statistics ----------------------------------------------------

template <class F>
void VParameter::ForEachPassing(std::size_t a, std::size_t b, const VSampleFilter& filter, F&& visit) const {
    // The filter alone decides: corrupt samples are visited too unless it refuses them. The
    // callers check that a < b and that b is inside the values before they come here.
    for (std::size_t k = a; k <= b; ++k)
        if (filter(k)) visit(k);
}

double VParameter::CountIf(std::size_t a, std::size_t b, VSampleFilter filter) const {
    if (!(loaded_ && a < b && b < values_.size())) return 0;
    std::size_t n = 0;
    ForEachPassing(a, b, filter, [&](std::size_t) { ++n; });
    return static_cast<double>(n);
}

double VParameter::MaxIf(std::size_t a, std::size_t b, VSampleFilter filter) const {
    if (!(loaded_ && a < b && b < values_.size())) return 0;
    double best = -std::numeric_limits<double>::max();
    // Set by the first passing sample, so that a window where the filter refuses everything gives
    // 0 and not the starting value of best.
    bool any = false;
    ForEachPassing(a, b, filter, [&](std::size_t k) { any = true, best = std::max<double>(best, values_[k]); });
    return any ? best : 0;
}

double VParameter::MinIf(std::size_t a, std::size_t b, VSampleFilter filter) const {
    if (!(loaded_ && a < b && b < values_.size())) return 0;
    double best = std::numeric_limits<double>::max();
    bool any = false;
    ForEachPassing(a, b, filter, [&](std::size_t k) { any = true, best = std::min<double>(best, values_[k]); });
    return any ? best : 0;
}

double VParameter::MeanIf(std::size_t a, std::size_t b, VSampleFilter filter) const {
    if (!(loaded_ && a < b && b < values_.size())) return 0;
    double sum = 0;
    std::size_t n = 0;
    ForEachPassing(a, b, filter, [&](std::size_t k) { sum += values_[k], ++n; });
    return n ? sum / static_cast<double>(n) : 0;
}

double VParameter::PercentIf(std::size_t a, std::size_t b, VSampleFilter filter) const {
    // CountIf makes the same check, but its 0 would not be enough: with a = b + 1 the divisor
    // below is 0.
    if (!(loaded_ && a < b && b < values_.size())) return 0;
    // The share is taken of the whole window, not of the samples the filter was meant for: 3
    // passing samples in 0..9 give 30.
    return CountIf(a, b, std::move(filter)) * 100 / static_cast<double>(b - a + 1);
}

double VParameter::GetCorruptPercent(std::size_t a, std::size_t b) const {
    return PercentIf(a, b, [this](std::size_t k) { return IsCorrupt(k); });
}

double VParameter::GetPercentInRange(std::size_t a, std::size_t b, const range_t& range, VSampleFilter filter) const {
    double percent = 0;
    PercentsInRanges(a, b, {&range, 1}, filter, {&percent, 1});
    return percent;
}

void VParameter::GetPercentsInRanges(std::size_t a, std::size_t b, std::span<const range_t> ranges,
                                     std::span<const std::uint8_t> excluded, std::span<double> percents) const {
    // The flags are indexed like the samples, from 0 and not from a, so excluded must reach at
    // least to b.
    PercentsInRanges(a, b, ranges, [&](std::size_t k) { return !excluded[k]; }, percents);
}

template <class Pass>
void VParameter::PercentsInRanges(std::size_t a, std::size_t b, std::span<const range_t> ranges, const Pass& pass,
                                  std::span<double> percents) const {
    // The counts of the samples inside each range gather in percents.
    std::fill(percents.begin(), percents.end(), 0.0);
    if (!(loaded_ && a < b && b < values_.size())) return;
    // Asked once for the window, so that a window without corrupt samples is spared the mask test
    // at each one.
    const bool clean = NoCorruptIn(*this, a, b);
    std::size_t passing = 0;
    for (std::size_t k = a; k <= b; ++k) {
        // A refused or corrupt sample leaves both the counts and the divisor. Of ten samples with
        // two left out, four inside a range give 4 * 100 / 8 = 50.
        if (!pass(k) || (!clean && IsCorrupt(k))) continue;
        ++passing;
        const double x = values_[k];
        // A sample counts in each range that contains it, so with overlapping ranges the
        // percentages can add up to more than 100.
        for (std::size_t i = 0; i < ranges.size(); ++i)
            if (ranges[i].Contains(x)) percents[i] += 1;
    }
    for (double& percent : percents)
        percent = passing ? percent * 100 / static_cast<double>(passing) : 0;
}

VParameterSummary VParameter::GetStatistics(std::size_t a, std::size_t b, VSampleFilter filter) const {
    namespace acc = boost::accumulators;
    VParameterSummary summary;
    if (!(loaded_ && a < b && b < values_.size())) return summary;
    // The median of this set is boost's running P-square estimate, which keeps no samples. It can
    // differ from the middle value of the sorted window and depends on the order of the samples.
    acc::accumulator_set<double, acc::stats<acc::tag::count, acc::tag::mean, acc::tag::median, acc::tag::max,
                                            acc::tag::min, acc::tag::variance>>
        set;
    ForEachPassing(a, b, filter, [&](std::size_t k) { set(values_[k]); });
    summary.count = acc::count(set);
    // Leaves the summary at its defaults when the filter passed nothing, as the statistics of an
    // empty set mean nothing.
    if (summary.count == 0) return summary;
    summary.mean = acc::mean(set);
    summary.median = acc::median(set);
    summary.max = acc::max(set);
    summary.min = acc::min(set);
    summary.variance = acc::variance(set);
    return summary;
}

VParameterMoments VParameter::GetMoments(std::size_t a, std::size_t b, VSampleFilter filter) const {
    if (!(loaded_ && a < b && b < values_.size())) return {};
    // The mean and the variance of GetStatistics's set: the other features
    // there neither feed nor read them.
    RunningMoments<double> moments;
    ForEachPassing(a, b, filter, [&](std::size_t k) { moments.Add(values_[k]); });
    return moments.Result();
}

void VParameter::GetValidMoments(std::span<const VParameter* const> params, std::size_t a, std::size_t b,
                                 std::span<const std::uint8_t> excluded, std::span<VParameterMoments> moments) {
    std::fill(moments.begin(), moments.end(), VParameterMoments());
    const auto guard = [&](const VParameter& p) { return p.loaded_ && a < b && b < p.values_.size(); };
    SideBySide(params, guard, [&]<std::size_t N>(std::integral_constant<std::size_t, N>, const VParameter* const* p,
                                                 const std::size_t* at) {
        const float* v[N];
        for (std::size_t i = 0; i < N; ++i) v[i] = p[i]->values_.data();
        RunningMoments<double> m[N];
        // Pairing needs an even group in which both lanes take exactly the same samples. The
        // excluded flags are common to all parameters, so it is enough that none has a corrupt
        // sample in the window.
        if (N % 2 == 0 && NoCorruptIn({p, N}, a, b)) {
            // The parameters pass together: two at a time in the lanes of a pair.
            RunningMoments<DoublePair> pairs[N / 2];
            for (std::size_t k = a; k <= b; ++k)
                if (!excluded[k])
#pragma GCC unroll 4
                    for (std::size_t j = 0; j < N / 2; ++j) pairs[j].Add(DoublePair{v[2 * j][k], v[2 * j + 1][k]});
            // Undoes the pairing: parameter 2 comes from lane 0 of pair 1, parameter 3 from lane 1
            // of the same pair.
            for (std::size_t i = 0; i < N; ++i) m[i] = pairs[i / 2].Lane(static_cast<int>(i % 2));
        } else if (NoCorruptIn({p, N}, a, b)) {
            for (std::size_t k = a; k <= b; ++k)
                if (!excluded[k])
#pragma GCC unroll 4
                    for (std::size_t i = 0; i < N; ++i) m[i].Add(v[i][k]);
        } else {
            // With corrupt samples the parameters may skip different ones, so each gathers its own
            // count and moments.
            for (std::size_t k = a; k <= b; ++k)
                for (std::size_t i = 0; i < N; ++i)
                    if (!p[i]->IsCorrupt(k) && !excluded[k]) m[i].Add(v[i][k]);
        }
        for (std::size_t i = 0; i < N; ++i) moments[at[i]] = m[i].Result();
    });
}

// --- Waves ------------------------------------------------------------------

boost::shared_ptr<VWave> VParameter::GetWave(std::size_t i, double length, const VAbsCoordData& coords, double radius,
                                             double maxWaveLength) const {
    const double x = coords.At(i);
    const std::int64_t s = coords.FindIndex(x - length / 2, true);
    // The window ends at the last sample of this parameter when it is
    // shorter than the coordinates.
    const std::int64_t e = std::min(coords.FindIndex(x + length / 2, true), static_cast<std::int64_t>(GetCount()) - 1);
    // The window block of the last call, taken again once the wave it gave
    // is gone: a fresh block costs more than the search itself.
    static thread_local boost::shared_ptr<std::vector<VPoint>> spare;
    // A use count above 1 means that a result of an earlier call still shares the block, which
    // must then be left alone. Being thread_local, the block is not reused by calls on other
    // threads.
    if (!spare || spare.use_count() != 1) spare = boost::make_shared<std::vector<VPoint>>();
    if (s <= e) spare->reserve(static_cast<std::size_t>(e - s + 1));
    VFindExtremum extrema(radius, length / 2, spare);
    VFindWave waves(maxWaveLength, 0, 1);
    // Corrupt samples are handed over with their flag instead of being dropped, which leaves the
    // choice to the search. The whole window goes in and both flushes run before the first
    // extremum is taken out.
    for (std::int64_t j = s; j <= e; ++j) extrema.Put(VPoint(coords.At(j), At(j), IsCorrupt(j)));
    extrema.FlushInput();
    extrema.Flush();
    for (; !extrema.IsEmpty(); extrema.Pop()) waves.Put(extrema.Front());
    waves.FlushInput();
    boost::shared_ptr<VWave> best;
    for (; !waves.IsEmpty(); waves.Pop())
        if (!best || waves.Front()->GetAmplitude() > best->GetAmplitude()) best = waves.Front();
    return best;
}
