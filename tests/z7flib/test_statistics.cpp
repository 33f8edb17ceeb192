// Statistics of a float parameter: means and their caches, windows, index
// ranges, filtered samples, the summary and the largest wave.
#include <gtest/gtest.h>

#include <boost/accumulators/accumulators.hpp>
#include <boost/accumulators/statistics/count.hpp>
#include <boost/accumulators/statistics/max.hpp>
#include <boost/accumulators/statistics/mean.hpp>
#include <boost/accumulators/statistics/median.hpp>
#include <boost/accumulators/statistics/min.hpp>
#include <boost/accumulators/statistics/stats.hpp>
#include <boost/accumulators/statistics/variance.hpp>
#include <algorithm>
#include <bit>
#include <cmath>
#include <functional>
#include <limits>
#include <optional>
#include <random>
#include <span>
#include <tuple>
#include <vector>

#include "z7flib/abscoord.h"
#include "z7flib/parameter.h"
#include "z7flib/wave.h"

namespace {

// The vector comes by value and is moved on, so a caller's own vector stays usable and can fill
// several parameters with the same samples.
void Fill(VParameter& p, std::vector<float> values) { p.SetValues(std::move(values)); }

// Samples every step metres from 0.
struct StepCoords : VAbsCoordData {
    StepCoords(std::size_t n, double step) {
        std::vector<double> values(n);
        // Each coordinate is a product, not a running sum, so with steps of 1 and 0.25 the values
        // are exact and the tests can compare results with ==.
        for (std::size_t i = 0; i < n; ++i) values[i] = i * step;
        SetValues(std::move(values));
    }
};

std::vector<float> Powers(std::size_t n, int power) {
    std::vector<float> values(n);
    for (std::size_t i = 0; i < n; ++i) values[i] = static_cast<float>(std::pow(double(i), power));
    return values;
}

TEST(ParameterStatistics, MeansKeepToTheNonZeroSpan) {
    VParameter p;
    Fill(p, {0, 0, 1, 2, 3, 4, 0, 0});
    EXPECT_EQ(p.GetFirstNonZero(), 2);
    EXPECT_EQ(p.GetLastNonZero(), 5);
    // Samples 2 to 5 are 1, 2, 3, 4: 10 / 4 = 2.5. Both ends count.
    EXPECT_EQ(p.GetMean(2, 5), 2.5);
    EXPECT_EQ(p.GetMean(), 2.5);
    EXPECT_EQ(p.GetMean(3, 3), 0.0);  // a single sample is refused
    // A window that leaves the non-zero span is not clipped to it but refused as a whole, and the
    // answer is 0.
    EXPECT_EQ(p.GetMean(1, 4), 0.0);  // starts before the first non-zero
    EXPECT_EQ(p.GetMean(2, 6), 0.0);  // ends after the last
    EXPECT_EQ(p.GetMean(4, 2), 0.0);
    EXPECT_TRUE(p.IsValidIndex(2));
    EXPECT_FALSE(p.IsValidIndex(6));

    VParameter zeros;
    Fill(zeros, {0, 0, 0, 0});
    EXPECT_EQ(zeros.GetFirstNonZero(), -1);
    EXPECT_EQ(zeros.GetLastNonZero(), -1);
    for (std::size_t a = 0; a < 4; ++a)
        for (std::size_t b = 0; b < 4; ++b) EXPECT_EQ(zeros.GetMean(a, b), 0.0);
    EXPECT_EQ(zeros.GetMean(), 0.0);
    EXPECT_FALSE(zeros.IsValidIndex(0));
    EXPECT_EQ(VParameter().GetMean(), 0.0);

    VParameter withNaN;
    Fill(withNaN, {0, std::numeric_limits<float>::quiet_NaN(), 1});
    // NaN compares unequal to 0, so it opens the non-zero span just as a number would.
    EXPECT_EQ(withNaN.GetFirstNonZero(), 1);

    // The non-zero span stays cached until the owner resets it.
    p.At(0) = 5;
    // Writing through At does not touch the cached span: sample 0 is now 5, but the first non-zero
    // index stays 2 until ResetCache.
    EXPECT_EQ(p.GetFirstNonZero(), 2);
    p.ResetCache();
    EXPECT_EQ(p.GetFirstNonZero(), 0);
}

// The cached running sum is taken as it stands: a value changed behind the
// cache shows which samples a sliding window reads.
TEST(ParameterStatistics, SlidingMeanReadsOnlyEnteringAndLeavingSamples) {
    std::vector<float> values(40);
    for (std::size_t i = 0; i < values.size(); ++i) values[i] = float(i + 1);
    VParameter cached, plain;
    Fill(cached, values);
    Fill(plain, values);
    cached.SetMeanCache(true);
    // Samples 10 to 20 hold 11 to 21, which sum to 176 over 11 samples. This first window leaves
    // behind the sum that the next one slides from.
    EXPECT_EQ(cached.GetMean(10, 20), 16.0);
    cached.At(15) = 1000;
    plain.At(15) = 1000;
    // 10 and 11 leave, 21 to 25 enter; 15 stays as it was summed.
    EXPECT_EQ(cached.GetMean(12, 25), 19.5);
    EXPECT_EQ(plain.GetMean(12, 25), (19.5 * 14 - 16 + 1000) / 14);
    // A window that does not slide forward is summed afresh and cached.
    const double fresh = (336.0 - 16 + 1000) / 21;
    EXPECT_DOUBLE_EQ(cached.GetMean(5, 25), fresh);
    cached.At(15) = 16;
    // Asking for the same window again reads nothing, so the restored 16 shows only after
    // ResetCache.
    EXPECT_DOUBLE_EQ(cached.GetMean(5, 25), fresh);
    cached.ResetCache();
    EXPECT_DOUBLE_EQ(cached.GetMean(5, 25), 16.0);
}

// Over uneven steps (window ends between samples), even ones (ends on
// samples) and repeated coordinates.
TEST(ParameterStatistics, SlidingWindowMeansMatchRecomputation) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-50, 150);
    std::uniform_real_distribution<double> uneven(0.2, 0.3);
    // One step in four is zero in the repeated case, so several samples share one coordinate.
    std::uniform_int_distribution<int> coin(0, 3);
    const std::pair<const char*, std::function<double()>> steps[] = {
        {"uneven", [&] { return uneven(random); }},
        {"even", [] { return 0.25; }},
        {"repeated", [&] { return coin(random) == 0 ? 0.0 : 0.25; }},
    };
    const std::size_t n = 5000;
    for (const auto& [name, step] : steps) {
        std::vector<float> values(n);
        std::vector<double> x(n);
        for (std::size_t i = 0; i < n; ++i) values[i] = value(random), x[i] = i ? x[i - 1] + step() : 0;
        VAbsCoordData coords;
        coords.SetValues(x);
        VParameter cached, plain;
        Fill(cached, values);
        Fill(plain, values);
        cached.SetMeanCache(true);
        for (double length : {4.0, 25.0}) {
            // The samples are taken in ascending order so that the windows slide forward, which is
            // when the running sum is reused. The second length starts again from sample 0 and so
            // makes the cache begin afresh.
            for (std::size_t i = 0; i < n; ++i) {
                const double expected = plain.GetWindowMean(i, length, coords);
                // A running sum rounds at each entering and leaving sample, so it cannot match a
                // fresh sum to the bit; the tolerance grows with the size of the mean.
                ASSERT_NEAR(cached.GetWindowMean(i, length, coords), expected, 1e-9 * (1 + std::fabs(expected)))
                    << name << " sample " << i << ", window " << length;
            }
        }
    }
}

TEST(ParameterStatistics, Windows) {
    const StepCoords coords(21, 1);
    VParameter cubes, fourth;
    Fill(cubes, Powers(21, 3));
    Fill(fourth, Powers(21, 4));
    // L/2 on each side for the slope, d for the second difference.
    EXPECT_EQ(cubes.GetWindowSlope(10, 4, coords), (1728.0 - 512) / 4);
    // For fourth powers the second difference is 12x² + 2d² exactly: x = 10 and d = 2 give 1208.
    // The term 2d² shows that the full distance d is used on each side, not half of it.
    EXPECT_EQ(fourth.GetWindowSecondDifference(10, 2, coords), 12 * 100 + 2 * 4);
    // The window would begin before the first coordinate, so there is no slope, and 0 is returned
    // instead of a one-sided one.
    EXPECT_EQ(cubes.GetWindowSlope(0, 4, coords), 0.0);
    EXPECT_EQ(fourth.GetWindowSecondDifference(1, 2, coords), 0.0);

    VParameter p;
    Fill(p, {1, 2, 6, 4, 5});
    const StepCoords five(5, 1);
    // One metre on each side takes samples 1 to 3: (2 + 6 + 4) / 3 = 4. Sample 2 itself is 6,
    // hence the deviation of 2 below.
    EXPECT_EQ(p.GetWindowMean(2, 2, five), 4.0);
    EXPECT_EQ(p.GetDeviationFromWindowMean(2, 2, five), 2.0);
    EXPECT_EQ(p.GetWindowMax(0, 4, five), 2.0);  // samples 0 and 1: the end is left out
    p.GetCorrupt()->Set(1, true);
    p.GetCorrupt()->Set(2, true);
    // Unlike the maximum above, the corrupt count takes in the end of the window: samples 1 and 2
    // are both counted.
    EXPECT_EQ(p.GetWindowCorruptCount(0, 4, five), 2u);
    VParameter speed;
    Fill(speed, std::vector<float>(5, 36));
    // A quarter second at 36 km/h: 2.5 m, samples 0 to 3.
    EXPECT_EQ(p.GetSpeedWindowMean(2, 0.25, five, speed), 3.25);
    EXPECT_EQ(p.GetSpeedWindowRange(2, 0.25, five, speed), 5.0);
}

TEST(ParameterStatistics, IndexRanges) {
    VParameter p;
    Fill(p, {3, 1, 4, 1, 5, 9, 2, 6});
    p.GetCorrupt()->Set(4, true);
    p.GetCorrupt()->Set(5, true);
    // The end index is not treated alike everywhere. GetMax and GetMin leave it out, so 0, 8
    // covers the whole array; the corrupt and valid figures include it, so 8 is past the array and
    // gives 0. With samples 4 and 5 corrupt, 3 to 6 leaves 1 and 2: mean 1.5, deviation 0.5.
    const std::tuple<const char*, double, double> cases[] = {
        {"max of an empty half-open range", p.GetMax(2, 2), 0},
        {"min of an empty half-open range", p.GetMin(2, 2), 0},
        {"max of all", p.GetMax(0, 8), 9},
        {"max leaves its end out", p.GetMax(0, 5), 5},
        {"min of 1..3", p.GetMin(1, 4), 1},
        {"range of 0..6", p.GetRange(0, 7), 8},
        {"range ending past the array", p.GetRange(0, 8), 0},
        {"difference", p.GetDifference(1, 5), 8},
        {"difference past the array", p.GetDifference(0, 8), 0},
        {"corrupt 4..5", double(p.GetCorruptCount(4, 5)), 2},
        {"corrupt 3..4", double(p.GetCorruptCount(3, 4)), 1},
        {"corrupt 4..4", double(p.GetCorruptCount(4, 4)), 1},
        {"corrupt of a reversed range", double(p.GetCorruptCount(5, 4)), 0},
        {"corrupt past the array", double(p.GetCorruptCount(0, 8)), 0},
        {"valid mean of 3..6", p.GetValidMean(3, 6), 1.5},
        {"valid mean without valid samples", p.GetValidMean(4, 5), 0},
        {"valid mean of one sample", p.GetValidMean(3, 3), 0},
        {"float valid mean of one sample", p.GetValidMeanFloat(3, 3), 1},
        {"float valid mean without valid samples", p.GetValidMeanFloat(4, 5), 0},
        {"valid max of 3..6", p.GetValidMax(3, 6), 2},
        {"valid max without valid samples", p.GetValidMax(4, 5), 0},
        {"valid max past the array", p.GetValidMax(0, 8), 0},
        {"deviation of the valid samples", p.GetStdDev(3, 6, 1.5), 0.5},
        {"deviation without valid samples", p.GetStdDev(4, 5, 0), 0},
        {"corrupt percentage", p.GetCorruptPercent(0, 7), 25},
    };
    for (const auto& [what, value, expected] : cases) EXPECT_EQ(value, expected) << what;
}

// The stride depends on the number of samples. With 25, a sum over everything would be 13 - 36 and
// negative, so the result 1 shows that the -3s were stepped over. With 15, the eight 1s outnumber
// the seven -3s and the sign is still -1, so magnitudes decide, not counts.
TEST(ParameterStatistics, SignOfEveryKthValue) {
    auto alternating = [](std::size_t n) {
        std::vector<float> values(n);
        for (std::size_t i = 0; i < n; ++i) values[i] = i % 2 ? -3.0f : 1.0f;
        return values;
    };
    VParameter p;
    Fill(p, alternating(25));  // every second value: only the 1s
    EXPECT_EQ(p.GetSign(), 1);
    Fill(p, alternating(15));  // every value
    EXPECT_EQ(p.GetSign(), -1);
    Fill(p, {0, 0});
    EXPECT_EQ(p.GetSign(), 0);
    EXPECT_EQ(VParameter().GetSign(), 0);
}

TEST(ParameterStatistics, FilteredSamples) {
    VParameter p;
    std::vector<float> values(10);
    for (std::size_t i = 0; i < 10; ++i) values[i] = float(i + 1);
    Fill(p, values);
    // The filter is given the index of a sample, not its value: the even indices from 0 to 9
    // select 1, 3, 5, 7 and 9.
    auto even = [](std::size_t i) { return i % 2 == 0; };
    auto none = [](std::size_t) { return false; };
    EXPECT_EQ(p.CountIf(0, 9, even), 5.0);
    EXPECT_EQ(p.MaxIf(0, 9, even), 9.0);
    EXPECT_EQ(p.MinIf(0, 9, even), 1.0);
    EXPECT_EQ(p.MeanIf(0, 9, even), 5.0);
    EXPECT_EQ(p.PercentIf(0, 9, [](std::size_t i) { return i < 4; }), 40.0);
    // A range of one sample is refused here as well, and so is one whose inclusive end is past the
    // last sample, as 0 to 10 below.
    EXPECT_EQ(p.PercentIf(5, 5, even), 0.0);
    EXPECT_EQ(p.CountIf(0, 10, even), 0.0);
    EXPECT_EQ(p.MaxIf(0, 9, none), 0.0);
    EXPECT_EQ(p.MinIf(0, 9, none), 0.0);
    EXPECT_EQ(p.MeanIf(0, 9, none), 0.0);
    EXPECT_EQ(VParameter().CountIf(0, 9, even), 0.0);

    VParameter q;
    Fill(q, {10, 15, 20, 5});
    // The range holds 10 but not 20, so 10 and 15 are inside: two of four samples.
    const range_t range(10, true, 20, false);
    auto all = [](std::size_t) { return true; };
    EXPECT_EQ(q.GetPercentInRange(0, 3, range, all), 50.0);
    q.GetCorrupt()->Set(1, true);
    // A corrupt sample leaves both the inside count and the total: with 15 gone, only 10 is inside
    // among 10, 20 and 5.
    EXPECT_DOUBLE_EQ(q.GetPercentInRange(0, 3, range, all), 100.0 / 3);
    EXPECT_EQ(q.GetPercentInRange(0, 3, range, none), 0.0);
}

TEST(ParameterStatistics, SummaryAgreesWithTheAccumulators) {
    namespace acc = boost::accumulators;
    VParameter known;
    Fill(known, {1, 2, 3, 4, 100});
    const VParameterSummary small = known.GetStatistics(0, 4, [](std::size_t i) { return i < 4; });
    EXPECT_EQ(small.count, 4u);
    EXPECT_EQ(small.mean, 2.5);
    EXPECT_EQ(small.min, 1.0);
    EXPECT_EQ(small.max, 4.0);
    // The squared deviations of 1, 2, 3, 4 add up to 5; dividing by the count gives 1.25, while a
    // sample variance would divide by 3.
    EXPECT_DOUBLE_EQ(small.variance, 1.25);  // population variance

    std::mt19937 random(11);
    std::normal_distribution<float> value(20, 4);
    std::vector<float> values(2000);
    for (float& v : values) v = value(random);
    VParameter p;
    Fill(p, values);
    p.GetCorrupt()->Set(3, true);  // corrupt samples count too
    auto filter = [](std::size_t i) { return i % 3 != 0 || i == 3; };
    acc::accumulator_set<double, acc::stats<acc::tag::count, acc::tag::mean, acc::tag::median, acc::tag::max,
                                            acc::tag::min, acc::tag::variance>>
        expected;
    for (std::size_t i = 100; i <= 1800; ++i)
        if (filter(i)) expected(values[i]);
    const VParameterSummary s = p.GetStatistics(100, 1800, filter);
    EXPECT_EQ(s.count, acc::count(expected));
    EXPECT_DOUBLE_EQ(s.mean, acc::mean(expected));
    // The accumulators' median is a running estimate that depends on the order of the samples, not
    // the middle of a sorted list. Replacing it with an exact median would break this match,
    // although the looser check against 20 would still hold.
    EXPECT_DOUBLE_EQ(s.median, acc::median(expected));
    EXPECT_DOUBLE_EQ(s.max, acc::max(expected));
    EXPECT_DOUBLE_EQ(s.min, acc::min(expected));
    EXPECT_DOUBLE_EQ(s.variance, acc::variance(expected));
    EXPECT_NEAR(s.median, 20, 0.5);

    const VParameterSummary nothing = p.GetStatistics(0, 10, [](std::size_t) { return false; });
    // With nothing selected all figures are 0, never the NaN that a division by a zero count would
    // give.
    for (double field : {nothing.mean, nothing.median, nothing.max, nothing.min, nothing.variance})
        EXPECT_EQ(field, 0.0);
    EXPECT_EQ(nothing.count, 0u);
    EXPECT_EQ(p.GetStatistics(10, 10, filter).count, 0u);
}

// The moments must be the summary's to the bit: the statistics of a ride
// take one or the other.
TEST(ParameterStatistics, MomentsAreTheSummarysToTheBit) {
    std::mt19937 random(5);
    std::uniform_real_distribution<float> mantissa(-1, 1);
    std::uniform_int_distribution<int> exponent(-30, 30);
    std::vector<float> values(3000);
    // The magnitudes spread over some 60 powers of two, so adding the same samples in another
    // order or precision would show in the last bits.
    for (float& v : values) v = std::ldexp(mantissa(random), exponent(random));
    for (std::size_t i = 0; i < values.size(); i += 7) values[i] = 0;
    VParameter p;
    Fill(p, values);
    for (std::size_t i = 0; i < values.size(); i += 13) p.GetCorrupt()->Set(i, true);
    // The filters in turn take everything, corrupt samples included, then only some valid ones,
    // then the single sample 40, then none. Together with the range 40 to 41 the third leaves
    // exactly one sample, whose variance must agree too.
    const VSampleFilter filters[] = {[](std::size_t) { return true; },
                                     [&p](std::size_t k) { return !p.IsCorrupt(k) && k % 5 != 0; },
                                     [](std::size_t k) { return k == 40; },
                                     [](std::size_t) { return false; }};
    const std::pair<std::size_t, std::size_t> ranges[] = {{0, 2999}, {0, 1}, {17, 420}, {2500, 2999}, {40, 41},
                                                          {9, 9},    {5, 3}, {0, 3000}};
    for (const VSampleFilter& filter : filters)
        for (const auto& [a, b] : ranges) {
            const VParameterSummary s = p.GetStatistics(a, b, filter);
            const VParameterMoments m = p.GetMoments(a, b, filter);
            EXPECT_EQ(m.count, s.count) << a << ".." << b;
            // Bits are compared because == would let -0 pass for 0 and would fail on two equal
            // NaNs.
            EXPECT_EQ(std::bit_cast<std::uint64_t>(m.mean), std::bit_cast<std::uint64_t>(s.mean)) << a << ".." << b;
            EXPECT_EQ(std::bit_cast<std::uint64_t>(m.variance), std::bit_cast<std::uint64_t>(s.variance))
                << a << ".." << b;
        }
    EXPECT_EQ(VParameter().GetMoments(0, 1, filters[0]).count, 0u);
}

// The statistics of several parameters read side by side are each one's
// own, to the bit, as defined by the plain loops below: random values of
// every magnitude with zeros, -0, NaN, infinities, huge and subnormal ones,
// corrupt samples scattered, in runs and everywhere, an empty mask, ranges
// of every kind and exclusion flags that keep all, some or none.
namespace {

// The bits of a value, every NaN alike: which NaN an operation on two NaNs
// gives depends on the operand order the compiler chose, which no source
// fixes.
std::uint64_t CanonicalBits(double v) {
    // Only NaNs are merged; 0 and -0 keep different bits, so a lost sign of zero still fails a
    // test.
    return std::isnan(v) ? std::bit_cast<std::uint64_t>(std::numeric_limits<double>::quiet_NaN())
                         : std::bit_cast<std::uint64_t>(v);
}

// The reference for GetValidMean: a double sum in index order, divided by the number of valid
// samples and not by the width of the range. A range that is reversed, has one sample or ends past
// the data gives 0, as does one without a valid sample.
double PlainValidMean(const VParameter& p, std::size_t a, std::size_t b) {
    if (!(a < b && b < p.GetCount())) return 0;
    double sum = 0;
    std::size_t n = 0;
    for (std::size_t k = a; k <= b; ++k)
        if (!p.IsCorrupt(k)) sum += p.GetValues()[k], ++n;
    return n ? sum / static_cast<double>(n) : 0;
}

// The deviation is taken around the mean passed in, which need not be the mean of these samples,
// and is divided by the number of valid samples.
double PlainStdDev(const VParameter& p, std::size_t a, std::size_t b, double mean) {
    if (!(a < b && b < p.GetCount())) return 0;
    double sum = 0;
    std::size_t n = 0;
    for (std::size_t k = a; k <= b; ++k) {
        if (p.IsCorrupt(k)) continue;
        // Since mean is a double, the difference and its square are too: a sample of 3e38 squared
        // would overflow a float to infinity but fits here.
        const double d = p.GetValues()[k] - mean;
        sum += d * d, ++n;
    }
    return n ? std::sqrt(sum / static_cast<double>(n)) : 0;
}

// Here the library's own accumulators are the reference, because the moments promise their exact
// bits and another formula for the same variance could round differently.
VParameterMoments AccumulatedMoments(const VParameter& p, std::size_t a, std::size_t b,
                                     const std::function<bool(std::size_t)>& pass) {
    namespace acc = boost::accumulators;
    if (!(p.IsLoaded() && a < b && b < p.GetCount())) return {};
    acc::accumulator_set<double, acc::stats<acc::tag::count, acc::tag::mean, acc::tag::variance>> set;
    for (std::size_t k = a; k <= b; ++k)
        if (pass(k)) set(p.GetValues()[k]);
    // An accumulator set that received nothing would divide by a zero count, so this case returns
    // zeros first.
    if (acc::count(set) == 0) return {};
    return {acc::count(set), acc::mean(set), acc::variance(set)};
}

double PlainPercentInRange(const VParameter& p, std::size_t a, std::size_t b, const range_t& range,
                           const std::vector<std::uint8_t>& excluded) {
    if (!(p.IsLoaded() && a < b && b < p.GetCount())) return 0;
    std::size_t passing = 0, inside = 0;
    for (std::size_t k = a; k <= b; ++k) {
        if (excluded[k] || p.IsCorrupt(k)) continue;
        // The percentage is of the samples that are neither excluded nor corrupt, not of the
        // range's width; with none of them the result is 0.
        ++passing;
        if (range.Contains(p.GetValues()[k])) ++inside;
    }
    return passing ? static_cast<double>(inside) * 100 / static_cast<double>(passing) : 0;
}

// Channels of n samples: wild values, and the corrupt samples of each.
struct Channels {
    static constexpr std::size_t n = 1500;
    VParameter p[6];
    // The pointers lead into p of this same object, so it has to stay in place while they are
    // used; a copy would still point at the original's channels.
    std::vector<const VParameter*> all;

    // The seed alone fixes the data, so a failure reported with its seed can be repeated.
    explicit Channels(unsigned seed) {
        std::mt19937 random(seed);
        std::uniform_real_distribution<float> mantissa(-1, 1);
        std::uniform_int_distribution<int> exponent(-30, 30), pick(0, 99);
        const float specials[] = {0.0f, -0.0f, std::numeric_limits<float>::quiet_NaN(),
                                  std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity(),
                                  3e38f, -3e38f, 1e-42f, std::numeric_limits<float>::min()};
        for (int c = 0; c < 6; ++c) {
            std::vector<float> values(n);
            for (std::size_t k = 0; k < n; ++k) {
                // Channel 0 is tame; the others take a special value now and then.
                values[k] = std::ldexp(mantissa(random), exponent(random));
                // About three samples in a hundred become special. For channel 0 the test stops at
                // c > 0, so it draws no extra random number and holds only finite values of
                // moderate size.
                if (c > 0 && pick(random) < 3) values[k] = specials[pick(random) % std::size(specials)];
            }
            p[c].SetValues(std::move(values));
            all.push_back(&p[c]);
        }
        // 1: scattered corrupt samples; 2: a run of 600; 3: all corrupt;
        // 4: an empty mask; 5 and 0: none.
        for (std::size_t k = 0; k < n; k += 17) p[1].GetCorrupt()->Set(k, true);
        for (std::size_t k = 400; k < 1000; ++k) p[2].GetCorrupt()->Set(k, true);
        for (std::size_t k = 0; k < n; ++k) p[3].GetCorrupt()->Set(k, true);
        p[4].GetCorrupt()->Resize(0);
    }
};

// The ranges are set against the corrupt run 400 to 999 of channel 2: 450 to 900 lies wholly
// inside it, 399 to 401 crosses its start, and 1000 to 1399 begins just behind it. The last three
// are refused: one sample, reversed, and an end one past the data.
const std::pair<std::size_t, std::size_t> kRanges[] = {
    {0, Channels::n - 1}, {0, 1}, {17, 420}, {450, 900}, {399, 401}, {1000, 1399}, {9, 9}, {5, 3}, {0, Channels::n},
};

}  // namespace

TEST(ParameterStatistics, SideBySideMeansAndDeviationsAreThePlainLoopsToTheBit) {
    for (unsigned seed : {1u, 2u, 3u}) {
        Channels ch(seed);
        // A parameter shorter than the others, and an empty one.
        VParameter shorter, empty;
        // With 1000 samples this parameter refuses the ranges ending at 1399 and 1499, which the
        // full channels accept, so one member's 0 must not disturb its neighbours' results.
        shorter.SetValues(std::vector<float>(1000, 2.5f));
        std::vector<const VParameter*> params = ch.all;
        params.push_back(&shorter);
        params.push_back(&empty);
        for (const auto& [a, b] : kRanges) {
            // The slots start at -1 because a refused range has to write its 0; a slot left alone
            // would show up.
            std::vector<double> means(params.size(), -1), sds(params.size(), -1);
            VParameter::GetValidMeans(params, a, b, means);
            // The deviations are taken around the means just computed, so GetValidMeans has to run
            // first.
            VParameter::GetStdDevs(params, a, b, means, sds);
            for (std::size_t i = 0; i < params.size(); ++i) {
                const double mean = PlainValidMean(*params[i], a, b);
                EXPECT_EQ(CanonicalBits(means[i]), CanonicalBits(mean)) << "seed " << seed << " channel " << i << " " << a << ".." << b;
                EXPECT_EQ(CanonicalBits(params[i]->GetValidMean(a, b)), CanonicalBits(mean)) << i << " " << a << ".." << b;
                const double sd = PlainStdDev(*params[i], a, b, mean);
                EXPECT_EQ(CanonicalBits(sds[i]), CanonicalBits(sd)) << "seed " << seed << " channel " << i << " " << a << ".." << b;
                // Around a centre of zero the deviation is the root mean square of the valid
                // samples; the negative zero also checks the sign handling.
                EXPECT_EQ(CanonicalBits(params[i]->GetStdDev(a, b, -0.0)), CanonicalBits(PlainStdDev(*params[i], a, b, -0.0)));
            }
        }
    }
}

// GetMean as a sum of its own, the running-sum cache off: the index order
// in a double, 0 outside a < b < count and the non-zero span.
double LiteralMean(const std::vector<float>& v, std::size_t a, std::size_t b) {
    if (!(a < b && b < v.size())) return 0;
    const auto nonZero = [&](std::size_t k) { return v[k] != 0; };
    std::size_t first = 0, last = v.size() - 1;
    while (first < v.size() && !nonZero(first)) ++first;
    while (last > 0 && !nonZero(last)) --last;
    // The first test catches values that are all zero. The others refuse a window that reaches out
    // of the non-zero span at either end, even by one sample.
    if (first == v.size() || a < first || b > last) return 0;
    double sum = 0;
    for (std::size_t k = a; k <= b; ++k) sum += v[k];
    // Zeros inside the span count in the divisor, and corrupt marks play no part in this mean.
    return sum / static_cast<double>(b - a + 1);
}

TEST(ParameterStatistics, MeansSideBySideAreEachGetMeanToTheBit) {
    Channels ch(11);
    // Zeros at both ends and inside, so that the non-zero span refuses
    // windows; all zeros; NaNs of other payloads; shorter; empty; and one
    // with the running-sum cache beside a twin asked one window at a time.
    std::vector<float> ends(Channels::n, 0);
    // Samples 100 to 109 are zero as well, through k % 50 < 10, so the non-zero span runs from 110
    // to 1399. Zeros inside it recur every 50 samples and must not end it.
    for (std::size_t k = 100; k < Channels::n - 100; ++k)
        ends[k] = k % 50 < 10 ? 0.0f : 0.25f * static_cast<float>(k % 13);
    std::vector<float> payloads = ch.p[0].GetValues();
    // The index goes into the low bits of a quiet NaN, so that different NaNs meet in one sum; the
    // second loop does the same with the sign bit set.
    for (std::size_t k = 30; k < Channels::n; k += 97)
        payloads[k] = std::bit_cast<float>(0x7fc00000u + static_cast<std::uint32_t>(k));
    for (std::size_t k = 31; k < Channels::n; k += 89)
        payloads[k] = std::bit_cast<float>(0xffc00000u + static_cast<std::uint32_t>(k));
    VParameter extra[6], twin;
    extra[0].SetValues(ends);
    extra[1].SetValues(std::vector<float>(Channels::n, 0));
    extra[2].SetValues(payloads);
    extra[3].SetValues(std::vector<float>(900, -1.5f));
    extra[5].SetValues(ch.p[4].GetValues());
    // The twin gets the same values and the same cache setting as extra[5]. A running sum carries
    // the rounding of the windows before it, so only a parameter with the same history of calls
    // can be its reference.
    twin.SetValues(ch.p[4].GetValues());
    extra[5].SetMeanCache(true);
    twin.SetMeanCache(true);
    std::vector<VParameter*> params;
    for (VParameter& p : ch.p) params.push_back(&p);
    for (VParameter& p : extra) params.push_back(&p);
    std::vector<std::pair<std::size_t, std::size_t>> windows(std::begin(kRanges), std::end(kRanges));
    // Windows sliding forward (the cache's own case), and at the ends.
    for (std::size_t a = 0; a + 40 < Channels::n; a += 3) windows.emplace_back(a, a + 40 + a % 5);
    // These windows of two samples straddle the edges: 99 to 100 lies in the leading zeros of
    // ends, 1399 to 1400 steps over its last non-zero sample, and 1498 to 1499 closes the data.
    for (std::size_t a : {std::size_t{0}, std::size_t{99}, std::size_t{100}, Channels::n - 101, Channels::n - 2})
        windows.emplace_back(a, std::min(a + 1, Channels::n - 1));
    windows.emplace_back(100, Channels::n - 101);
    // Every group size of the parameters taken together, one to all.
    for (std::size_t count = 1; count <= params.size(); ++count) {
        // Groups are taken from the end of the list, so extra[5] is in all of them and gets each
        // window exactly once per group size, in step with its twin.
        const std::span<VParameter* const> group(params.data() + params.size() - count, count);
        for (const auto& [a, b] : windows) {
            std::vector<double> means(count, -1);
            VParameter::GetMeans(group, a, b, means);
            for (std::size_t i = 0; i < count; ++i) {
                const VParameter& p = *group[i];
                const double expected = &p == &extra[5] ? twin.GetMean(a, b) : LiteralMean(p.GetValues(), a, b);
                ASSERT_EQ(CanonicalBits(means[i]), CanonicalBits(expected)) << count << " together, " << i << " at " << a << ".." << b;
                // Asking extra[5] again would give its cache a call that the twin does not get, so
                // it is left out of the single check.
                if (&p != &extra[5]) {
                    ASSERT_EQ(CanonicalBits(group[i]->GetMean(a, b)), CanonicalBits(expected)) << i << " at " << a << ".." << b;
                }
            }
        }
    }
}

TEST(ParameterStatistics, SideBySideMomentsAreTheAccumulatorsToTheBit) {
    Channels ch(4);
    VParameter unloaded;
    std::vector<const VParameter*> mixed = ch.all;
    mixed.push_back(&unloaded);
    // Four without corrupt samples, read together.
    std::vector<const VParameter*> clean = {&ch.p[5], &ch.p[0], &ch.p[4], &ch.p[5]};
    std::mt19937 random(9);
    std::vector<std::uint8_t> none(Channels::n, 0), all(Channels::n, 1), some(Channels::n, 0);
    // About a quarter of the samples are excluded at random, and 100 to 299 without a gap, so the
    // range 17 to 420 meets scattered exclusions and a long excluded run.
    for (std::size_t k = 0; k < Channels::n; ++k) some[k] = random() % 4 == 0 || (k >= 100 && k < 300);
    for (const auto* params : {&mixed, &clean})
    for (const auto* excluded : {&none, &some, &all})
        for (const auto& [a, b] : kRanges) {
            std::vector<VParameterMoments> moments(params->size());
            VParameter::GetValidMoments(*params, a, b, *excluded, moments);
            for (std::size_t i = 0; i < params->size(); ++i) {
                const VParameter& p = *(*params)[i];
                // The flags mean excluded where a filter means taken, and GetValidMoments drops
                // corrupt samples itself, so the filter has to spell out both conditions.
                const auto pass = [&](std::size_t k) { return !p.IsCorrupt(k) && !(*excluded)[k]; };
                const VParameterMoments expected = AccumulatedMoments(p, a, b, pass);
                const VParameterMoments single = p.GetMoments(a, b, pass);
                EXPECT_EQ(moments[i].count, expected.count) << i << " " << a << ".." << b;
                EXPECT_EQ(single.count, expected.count);
                // The grouped and the single result are each held against the reference, which
                // shows which of them is off when they disagree.
                for (const VParameterMoments& m : {moments[i], single}) {
                    EXPECT_EQ(CanonicalBits(m.mean), CanonicalBits(expected.mean)) << i << " " << a << ".." << b;
                    EXPECT_EQ(CanonicalBits(m.variance), CanonicalBits(expected.variance)) << i << " " << a << ".." << b;
                }
            }
        }
}

TEST(ParameterStatistics, PercentsInRangesAreEachRangesPercentToTheBit) {
    Channels ch(5);
    // The inclination classes, an empty range and one holding everything.
    const range_t ranges[] = {{-std::numeric_limits<double>::max(), true, 100.0 / 61, false},
                              {100.0 / 61, true, 100.0 / 31, false},
                              {100.0 / 31, true, 100.0 / 15, true},
                              {0, false, 0, false},
                              {-std::numeric_limits<double>::infinity(), true,
                               std::numeric_limits<double>::infinity(), true}};
    std::vector<std::uint8_t> none(Channels::n, 0), all(Channels::n, 1), some(Channels::n, 0);
    // Each third sample is excluded, starting with sample 0; with the flags all set, the expected
    // percentage is 0 for every range, even the one that holds everything.
    for (std::size_t k = 0; k < Channels::n; k += 3) some[k] = 1;
    for (const VParameter* p : ch.all)
        for (const auto* excluded : {&none, &some, &all})
            for (const auto& [a, b] : kRanges) {
                double percents[std::size(ranges)];
                p->GetPercentsInRanges(a, b, ranges, *excluded, percents);
                // Neighbouring classes share a border that is closed on one side only, so a value
                // of exactly 100 / 61 belongs to the second class and is not counted twice.
                for (std::size_t i = 0; i < std::size(ranges); ++i) {
                    const double expected = PlainPercentInRange(*p, a, b, ranges[i], *excluded);
                    EXPECT_EQ(CanonicalBits(percents[i]), CanonicalBits(expected)) << i << " " << a << ".." << b;
                    // The filter names only the exclusion; corrupt samples are dropped by
                    // GetPercentInRange itself.
                    const double single =
                        p->GetPercentInRange(a, b, ranges[i], [&](std::size_t k) { return !(*excluded)[k]; });
                    EXPECT_EQ(CanonicalBits(single), CanonicalBits(expected)) << i << " " << a << ".." << b;
                }
            }
}

// A mask shorter than the samples throws as the plain loops do when they
// read past it; on a clean range the reading is skipped only where the mask
// covers it.
TEST(ParameterStatistics, SideBySideReadingSkipsTheTailPastAShortMask) {
    Channels ch(6);
    // The mask now covers samples 0 to 999 of 1500.
    ch.p[5].GetCorrupt()->Resize(1000);
    const std::vector<const VParameter*> params = {&ch.p[0], &ch.p[5]};
    double out[2], means[2] = {0, 0};
    VParameterMoments moments[2];
    const std::vector<std::uint8_t> none(Channels::n, 0);
    // The samples past the mask count as corrupt, side by side as alone.
    VParameter::GetValidMeans(params, 900, 1100, out);
    EXPECT_EQ(CanonicalBits(out[1]), CanonicalBits(PlainValidMean(ch.p[5], 900, 1100)));
    // The mean over 900 to 1100 equals that over 900 to 999: the 101 samples without a mask entry
    // add neither to the sum nor to the count.
    EXPECT_EQ(CanonicalBits(out[1]), CanonicalBits(PlainValidMean(ch.p[5], 900, 999)));
    EXPECT_NO_THROW(VParameter::GetStdDevs(params, 900, 1100, means, out));
    EXPECT_NO_THROW(VParameter::GetValidMoments(params, 900, 1100, none, moments));
    // This range ends on the last sample that the mask covers, the furthest a range can go without
    // reaching the uncovered tail.
    VParameter::GetValidMeans(params, 100, 999, out);
    EXPECT_EQ(CanonicalBits(out[1]), CanonicalBits(PlainValidMean(ch.p[5], 100, 999)));
}

// The slope and the second difference as they searched both window ends
// from scratch for every sample.
double SearchedSlope(const VParameter& p, std::size_t i, double length, const VAbsCoordData& coords) {
    const std::vector<float>& v = p.GetValues();
    const double x = coords.At(i);
    // A negative index would become a huge one in the cast, and the test below then refuses the
    // window, so no separate check for a missing end is needed.
    const auto s = static_cast<std::size_t>(coords.FindIndex(x - length / 2, false));
    const auto e = static_cast<std::size_t>(coords.FindIndex(x + length / 2, false));
    if (!(s < e && e < v.size())) return 0;
    // The two samples are subtracted as floats and only the quotient is a double. Subtracting in
    // double would change the bits that the test compares. The divisor is the real distance
    // between the samples found, not the length asked for.
    return (v[e] - v[s]) / (coords.At(e) - coords.At(s));
}

double SearchedSecondDifference(VParameter& p, std::size_t i, double d, const VAbsCoordData& coords) {
    const std::vector<float>& v = p.GetValues();
    const double x = coords.At(i);
    const auto s = static_cast<std::size_t>(coords.FindIndex(x - d, false));
    const auto e = static_cast<std::size_t>(coords.FindIndex(x + d, false));
    // Both ends must lie in the non-zero span, which is stricter than the slope's test against the
    // array size.
    if (!(s < e && p.IsValidIndex(s) && p.IsValidIndex(e))) return 0;
    // Unlike the slope, this divides by the nominal d * d, even where the samples found lie nearer
    // or further than d.
    return (v[s] - 2.0 * p.At(i) + v[e]) / (d * d);
}

struct CoordTable : VAbsCoordData {
    explicit CoordTable(std::vector<double> values) { SetValues(std::move(values)); }
};

// The slope and the second difference, whose ends now come from hinted
// searches, give the bits of the searches from scratch: over coordinates in
// even and uneven steps, with repeats, jumps back, a NaN and infinite ends;
// over values with zeros at the ends, NaN, signed zeros, infinities and huge
// values; for windows of every size, samples in order, jumping back and at
// random, and a parameter shorter than the coordinates.
TEST(ParameterStatistics, WindowEndsAreThoseOfTheSearch) {
    std::mt19937 random(29);
    const double nan = std::nan("");
    const float specials[] = {std::nanf(""), 0.0f, -0.0f, INFINITY, -INFINITY, 3e38f, -3e38f, 1e-42f};
    std::size_t compared = 0;
    for (int ride = 0; ride < 60; ++ride) {
        const std::size_t n = 3 + static_cast<std::size_t>(ride) * 13 % 300;
        std::vector<double> c(n);
        double x = ride % 7 == 0 ? -50 : 1000;
        for (double& v : c) {
            const int kind = static_cast<int>(random() % 16);
            // Each fifth ride has even steps of 0.25. In the others, one step in sixteen on
            // average repeats the coordinate and one is a gap of 20 m; where ride % 3 is 1,
            // another goes back 1.5 m. The rest are 0.20 to 0.30 m.
            x += ride % 5 == 0 ? 0.25 : kind == 0 ? 0.0 : kind == 1 && ride % 3 == 1 ? -1.5 : kind == 2 ? 20 : 0.2 + 0.01 * (random() % 11);
            v = x;
        }
        if (ride % 9 == 4) c[n / 3] = nan;
        if (ride % 11 == 6) c.back() = INFINITY;
        if (ride % 11 == 7) c.front() = -INFINITY;
        const CoordTable coords(c);
        std::vector<float> values(ride % 4 == 3 ? n - n / 4 : n);
        // The values are multiples of 1/8 from -125 to 125, which a float holds exactly.
        for (float& v : values) v = static_cast<float>(static_cast<int>(random() % 2001) - 1000) / 8;
        if (ride % 3 == 0)
            for (int k = 0; k < 5; ++k) values[random() % values.size()] = specials[random() % 8];
        // Zeroing a fifth at each end narrows the non-zero span, so windows near the ends are
        // refused for the second difference but not by that span for the slope.
        if (ride % 2 == 1)
            for (std::size_t k = 0; k < values.size() / 5; ++k) values[k] = values[values.size() - 1 - k] = 0;
        VParameter p;
        Fill(p, values);
        std::vector<std::size_t> order;
        // Where ride % 4 is 2, each seventeenth place steps back by 12, as 15, 4, 17, so that a
        // hint left by the previous sample points too far ahead. The random samples appended below
        // break the order altogether.
        for (std::size_t i = 0; i < n; ++i) order.push_back(ride % 4 == 2 && i % 17 == 16 ? i - 12 : i);
        for (std::size_t k = 0; k < n / 4; ++k) order.push_back(random() % n);
        // A length of 0 puts both ends at the sample itself, 1e300 reaches past all finite
        // coordinates, -3 turns the window round, and NaN compares false with everything.
        for (double length : {0.0, 0.25, 0.5, 1.3, 4.0, 20.0, 1e300, -3.0, nan}) {
            for (std::size_t i : order) {
                SCOPED_TRACE(testing::Message() << "ride " << ride << " sample " << i << " length " << length);
                // An exception becomes an empty optional, so the two ways agree only if both throw
                // or both give the same bits.
                const auto bitsOf = [](auto&& f) {
                    try {
                        return std::optional<std::uint64_t>(CanonicalBits(f()));
                    } catch (const std::exception&) {
                        return std::optional<std::uint64_t>();
                    }
                };
                ASSERT_EQ(bitsOf([&] { return p.GetWindowSlope(i, length, coords); }),
                          bitsOf([&] { return SearchedSlope(p, i, length, coords); }));
                ASSERT_EQ(bitsOf([&] { return p.GetWindowSecondDifference(i, length, coords); }),
                          bitsOf([&] { return SearchedSecondDifference(p, i, length, coords); }));
                ++compared;
            }
        }
    }
    // Guards against a change to the rides or orders above that would leave the loops with little
    // to compare and the test passing for nothing.
    EXPECT_GT(compared, 50000u);
}

TEST(ParameterStatistics, LargestWaveInAWindow) {
    // A sine of amplitude 5 and wavelength 20 m, sampled every 0.25 m: its
    // waves run from a crest to a trough, 10 m apart.
    const std::size_t n = 401;
    const StepCoords coords(n, 0.25);
    std::vector<float> values(n);
    for (std::size_t i = 0; i < n; ++i) {
        const double x = i * 0.25;
        values[i] = static_cast<float>(5 * std::sin(2 * M_PI * x / 20));
    }
    VParameter p;
    Fill(p, values);
    // Sample 200 lies at 50 m, so the window of 40 m spans 30 to 70 m, two full periods with
    // several crests and troughs.
    const boost::shared_ptr<VWave> wave = p.GetWave(200, 40, coords, 2, 12);
    ASSERT_TRUE(wave);
    // The amplitude of a wave is the height from crest to trough, twice the 5 of the sine, and its
    // length is half the wavelength.
    EXPECT_NEAR(wave->GetAmplitude(), 10, 1e-5);
    EXPECT_NEAR(wave->GetLength(), 10, 1e-9);
    // The wave may start on a crest or on a trough, so only the size of the start value is fixed.
    EXPECT_NEAR(std::fabs(wave->GetStart().GetValue()), 5, 1e-5);

    // A wave longer than the allowed length is none; so is a window without
    // extrema.
    EXPECT_FALSE(p.GetWave(200, 40, coords, 2, 8));
    VParameter ramp;
    // The first power of the index rises steadily and so has neither a crest nor a trough.
    Fill(ramp, Powers(n, 1));
    EXPECT_FALSE(ramp.GetWave(200, 40, coords, 2, 12));
}

}  // namespace
