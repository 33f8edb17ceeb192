// The compensated window sum and the range extremes the comfort window uses.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <vector>

#include "calclib/rangeextremes.h"
#include "calclib/windowsum.h"

namespace {

TEST(WindowSum, CompensatedAcrossAdditionsAndRemovals) {
    VWindowSum sum;
    // Doubles near 1e16 lie 2 apart, so a plain sum loses each 1.0 and would stand at 0 once 1e16
    // is removed; the compensation has to keep both ones.
    for (double x : {1e16, 1.0, 1.0}) sum.PushBack(x);
    sum.PopFront();
    EXPECT_EQ(sum.total, 2.0);
    EXPECT_EQ(sum.values.size(), 2u);

    VWindowSum tenths;
    // Ten plain additions of 0.1 give 0.9999999999999999, so rounding is at work here, and the
    // emptied window must still total exactly 0.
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
    // This second pop meets an empty window. Both the sum and its compensation must stay 0, or a
    // remainder would enter the totals of later values.
    sum.PopFront();
    EXPECT_EQ(sum.total, 0.0);
    EXPECT_EQ(sum.sum, 0.0);
    EXPECT_EQ(sum.compensation, 0.0);
}

// The scan VParameter::GetMax and GetMin make over [a, b).
float ScanExtreme(const std::vector<float>& v, std::size_t a, std::size_t b, bool greater) {
    // The range must not be empty, since v[a] is read at once. Comparisons with NaN are false, so
    // a NaN at a stays the result, while a NaN further on is passed over.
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
            // NaN does not equal itself, so an expected NaN needs its own check below.
            const float expected = ScanExtreme(values, a, b, greater);
            const float found = greater ? extremes.Max(a, b) : extremes.Min(a, b);
            if (std::isnan(expected))
                EXPECT_TRUE(std::isnan(found)) << a << ".." << b;
            else
                EXPECT_EQ(found, expected) << a << ".." << b << (greater ? " max" : " min");
        }
    }
    // The index ends at 999 and b is exclusive, so these ranges never take in the last value; the
    // table above does that.
    std::uniform_int_distribution<std::size_t> index(0, values.size() - 1);
    for (int k = 0; k < 2000; ++k) {
        std::size_t a = index(random), b = index(random);
        if (a > b) std::swap(a, b);
        // An empty range has no extreme to compare, and a range starting at a NaN would fail the
        // equality even with the right answer.
        if (a == b || std::isnan(values[a])) continue;
        ASSERT_EQ(extremes.Max(a, b), ScanExtreme(values, a, b, true)) << a << ".." << b;
        ASSERT_EQ(extremes.Min(a, b), ScanExtreme(values, a, b, false)) << a << ".." << b;
    }
}

}  // namespace
