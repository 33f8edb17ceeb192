// The compensated window sum with its running totals, and the range
// extremes that the comfort window is compared with.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "calclib/kernels/windowsum.h"
#include "calclib/rangeextremes.h"

namespace {

// Checks incremental sums and range extremes against simple reference computations. PassTotals
// sends a whole array through the window sum and yields the expected running totals, which are
// then read back in several orders; ScanExtreme does the same job for maxima and minima over
// half-open ranges. The random generators have fixed seeds, so a failure repeats with the same
// data.
TEST(WindowSum, CompensatedAcrossAdditionsAndRemovals) {
    VWindowSum sum;
    // Neighbouring doubles at 1e16 are 2 apart, so a plain sum would drop both ones and leave 0
    // once 1e16 is removed.
    for (double x : {1e16, 1.0, 1.0}) sum.PushBack(x);
    sum.PopFront();
    EXPECT_EQ(sum.total, 2.0);
    EXPECT_EQ(sum.values.size(), 2u);

    VWindowSum tenths;
    for (int i = 0; i < 10; ++i) tenths.PushBack(0.1);
    for (int i = 0; i < 10; ++i) tenths.PopFront();
    EXPECT_EQ(tenths.total, 0.0);
    EXPECT_TRUE(tenths.values.empty());
}

TEST(WindowSum, PopOnAnEmptyWindowDoesNothing) {
    VWindowSum sum;
    sum.PopFront();
    EXPECT_EQ(sum.total, 0.0);
    sum.PushBack(3);
    sum.PopFront();
    sum.PopFront();
    EXPECT_EQ(sum.total, 0.0);
    EXPECT_EQ(sum.sum, 0.0);
    EXPECT_EQ(sum.compensation, 0.0);
}

// The running totals of one pass of PushBack over the whole array.
std::vector<double> PassTotals(const std::vector<float>& values) {
    // Entry k is the total of the first k values, so there is one entry more than values: 2.5
    // alone gives 0 and 2.5.
    std::vector<double> totals(1, 0.0);
    VWindowSum running;
    for (float x : values) {
        running.PushBack(x);
        // Drops only the stored samples; the sum carries on, and the queue doesn't grow with the
        // array.
        running.values.clear();
        totals.push_back(running.total);
    }
    return totals;
}

TEST(RunningTotals, KeepTheBitsOfOnePassWhereverTheyAreRead) {
    const float nan = std::numeric_limits<float>::quiet_NaN(), inf = std::numeric_limits<float>::infinity();
    std::mt19937 random(11);
    std::uniform_real_distribution<float> value(-5, 5);
    std::vector<float> plain(20000);
    for (float& v : plain) v = value(random);
    // Large and tiny values that a plain sum loses.
    std::vector<float> mixed = plain;
    // Multiples of 97 alternate between even and odd, so the signs alternate too: -1e30 at 0 is
    // cancelled by 1e30 at 97, and the small values between them must survive.
    for (std::size_t i = 0; i < mixed.size(); i += 97) mixed[i] = i % 2 ? 1e30f : -1e30f;
    mixed[5000] = -0.0f, mixed[5001] = 1e-40f;
    std::vector<float> withNaN = plain;
    withNaN[9000] = nan;
    std::vector<float> withInf = plain;
    withInf[4100] = inf;
    const std::vector<std::vector<float>> arrays = {plain, mixed, withNaN, withInf, {}, {2.5f}, {-0.0f, 0.0f}};
    for (const std::vector<float>& values : arrays) {
        const std::vector<double> expected = PassTotals(values);
        const std::size_t n = values.size();
        // Forward, backward across blocks, and anywhere.
        std::vector<std::size_t> reads;
        for (std::size_t k = 0; k <= n; k += 3) reads.push_back(k);
        // Testing before the decrement lets the unsigned index run from n down to 0 inclusive,
        // even when n is 0.
        for (std::size_t k = n + 1; k-- > 0;) reads.push_back(k);
        std::uniform_int_distribution<std::size_t> index(0, n);
        for (int r = 0; r < 500; ++r) reads.push_back(index(random));
        reads.push_back(n);
        // One object serves all the reads, so a result that depended on the previous position
        // would show up.
        VRunningTotals totals(values);
        for (std::size_t k : reads) {
            const double found = totals.At(k);
            // Bits are compared because NaN is unequal to itself and 0.0 equals -0.0; in the NaN
            // array, totals from 9001 on contain the NaN.
            ASSERT_EQ(std::bit_cast<std::uint64_t>(found), std::bit_cast<std::uint64_t>(expected[k]))
                << "size " << n << ", total " << k << ": " << found << ", expected " << expected[k];
        }
    }
}

// The scan VParameter::GetMax and GetMin make over [a, b).
float ScanExtreme(const std::vector<float>& v, std::size_t a, std::size_t b, bool greater) {
    // The range must not be empty, as the first element is read unconditionally. A NaN there stays
    // the answer because comparisons with it are false; a later NaN is passed over for the same
    // reason.
    float best = v[a];
    for (std::size_t k = a + 1; k < b; ++k)
        if (greater ? v[k] > best : v[k] < best) best = v[k];
    return best;
}

TEST(RangeExtremes, EqualTheScanOverEveryKindOfRange) {
    std::mt19937 random(7);
    std::uniform_real_distribution<float> value(-5, 5);
    std::vector<float> values(1000);
    for (float& v : values) v = value(random);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    values[130] = values[500] = values[777] = nan;
    const VRangeExtremes extremes(values);
    // Inside one block, across two, across many, from a NaN, to the end.
    const std::pair<std::size_t, std::size_t> ranges[] = {{0, 1},    {3, 60},   {60, 70},  {10, 700},
                                                          {129, 140}, {130, 200}, {0, 1000}, {999, 1000}};
    for (const auto& [a, b] : ranges) {
        for (bool greater : {true, false}) {
            const float expected = ScanExtreme(values, a, b, greater);
            const float found = greater ? extremes.Max(a, b) : extremes.Min(a, b);
            if (std::isnan(expected))
                EXPECT_TRUE(std::isnan(found)) << a << ".." << b;
            else
                EXPECT_EQ(found, expected) << a << ".." << b << (greater ? " max" : " min");
        }
    }
    std::uniform_int_distribution<std::size_t> index(0, values.size() - 1);
    for (int k = 0; k < 2000; ++k) {
        std::size_t a = index(random), b = index(random);
        if (a > b) std::swap(a, b);
        // Empty ranges have no extreme, and a NaN result would fail the equality checks below; the
        // fixed ranges cover a NaN start with 130 .. 200.
        if (a == b || std::isnan(values[a])) continue;
        ASSERT_EQ(extremes.Max(a, b), ScanExtreme(values, a, b, true)) << a << ".." << b;
        ASSERT_EQ(extremes.Min(a, b), ScanExtreme(values, a, b, false)) << a << ".." << b;
    }
}

}  // namespace
