// The window means from exact prefix sums: every window's mean has the bits
// of VParameter::GetMean, on values whose direct sum is exact and on values
// where it rounds, with zeros, corrupt samples, non-finite values and
// windows at and beyond the array's ends.
#include <gtest/gtest.h>

#include <bit>
#include <cfloat>
#include <cmath>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "calclib/kernels/exactwindowmeans.h"
#include "z7flib/parameter.h"

namespace {

constexpr std::size_t kCount = 3000;

using Generator = std::function<float(std::size_t, std::mt19937&)>;

float Uniform(std::mt19937& random, double low, double high) {
    return static_cast<float>(std::uniform_real_distribution<double>(low, high)(random));
}

bool OneIn(std::mt19937& random, int n) { return std::uniform_int_distribution<int>(0, n - 1)(random) == 0; }

// Any float with a random sign, exponent and significand, subnormals and
// the extremes among them.
float AnyFinite(std::mt19937& random) {
    const std::uint32_t sign = OneIn(random, 2) ? 0x80000000u : 0;
    const std::uint32_t field = std::uniform_int_distribution<std::uint32_t>(0, 254)(random);
    const std::uint32_t fraction = std::uniform_int_distribution<std::uint32_t>(0, 0x7fffff)(random);
    return std::bit_cast<float>(sign | field << 23 | fraction);
}

struct Fixture {
    std::string name;
    Generator value;
    // The share of in-span windows that the prefix sums must carry.
    double exactShare;
};

const std::vector<Fixture>& Fixtures() {
    static const std::vector<Fixture> fixtures = {
        {"quarter millimetres with zeros",
         [](std::size_t, std::mt19937& r) {
             return OneIn(r, 10) ? 0.0f : 0.25f * static_cast<float>(std::uniform_int_distribution<int>(-800, 800)(r));
         },
         0.99},
        {"measured values",
         [](std::size_t, std::mt19937& r) { return OneIn(r, 20) ? 0.0f : Uniform(r, -150, 150); }, 0.95},
        {"a noisy wave through zero",
         [](std::size_t i, std::mt19937& r) {
             return static_cast<float>(100 * std::sin(static_cast<double>(i) / 300) + Uniform(r, -0.01, 0.01));
         },
         0.5},
        {"negative zeros and small integers",
         [](std::size_t, std::mt19937& r) {
             return OneIn(r, 3) ? -0.0f : static_cast<float>(std::uniform_int_distribution<int>(-3, 3)(r));
         },
         0.99},
        // A sum that rounds at most steps: 2^24 + 1 needs 25 bits.
        {"large and small together",
         [](std::size_t i, std::mt19937& r) { return i % 2 ? 16777216.0f : Uniform(r, 0.001, 0.002); }, 0},
        // Windows of some 520 samples and more pass 2^53 with values just
        // below 2^44; an odd one there rounds.
        {"sums just past 2^53",
         [](std::size_t i, std::mt19937& r) {
             if (i % 37) return Uniform(r, 0x1.ep43, 0x1p44);
             return static_cast<float>(2 * std::uniform_int_distribution<int>(0, 3)(r) + 1);
         },
         0},
        {"tiny and huge magnitudes", [](std::size_t, std::mt19937& r) { return AnyFinite(r); }, 0},
        {"extremes between measured values",
         [](std::size_t, std::mt19937& r) {
             if (OneIn(r, 400)) return FLT_MAX;
             if (OneIn(r, 400)) return -FLT_TRUE_MIN;
             if (OneIn(r, 400)) return FLT_MIN;
             return Uniform(r, -50, 50);
         },
         0},
        {"not finite values",
         [](std::size_t, std::mt19937& r) {
             if (OneIn(r, 500)) return std::numeric_limits<float>::quiet_NaN();
             if (OneIn(r, 500)) return std::numeric_limits<float>::infinity();
             if (OneIn(r, 500)) return -std::numeric_limits<float>::infinity();
             return Uniform(r, -10, 10);
         },
         0},
        // Zeros before and after the non-zero span and a stretch of zeros
        // inside it.
        {"zeros at the ends and inside",
         [](std::size_t i, std::mt19937& r) {
             if (i < 150 || i >= kCount - 150 || (i >= 1000 && i < 1400)) return 0.0f;
             return Uniform(r, 1, 2);
         },
         0.95},
        {"all zeros", [](std::size_t, std::mt19937&) { return 0.0f; }, 0},
    };
    return fixtures;
}

void MakeParameter(VParameter& p, const Fixture& fixture, std::mt19937& random) {
    std::vector<float> values(kCount);
    for (std::size_t i = 0; i < kCount; ++i) values[i] = fixture.value(i, random);
    p.SetValues(values);
    // Corrupt samples keep their values in the means.
    for (std::size_t i = 0; i < kCount; i += 7) p.GetCorrupt()->Set(i, true);
}

// The windows asked: every length up to 600 from random starts, those that
// touch or pass either end, and the reversed and single-sample ones.
std::vector<std::pair<std::size_t, std::size_t>> Windows(std::mt19937& random) {
    std::vector<std::pair<std::size_t, std::size_t>> windows;
    for (std::size_t length = 0; length <= 600; ++length) {
        const std::size_t a = std::uniform_int_distribution<std::size_t>(0, kCount - 1 - length)(random);
        windows.emplace_back(a, a + length);
        windows.emplace_back(0, length);
        windows.emplace_back(kCount - 1 - length, kCount - 1);
    }
    for (const auto& w : std::vector<std::pair<std::size_t, std::size_t>>{
             {0, kCount - 1}, {5, 4}, {10, 10}, {kCount - 2, kCount}, {0, kCount}, {kCount, kCount + 5}})
        windows.push_back(w);
    return windows;
}

std::uint64_t Bits(double x) { return std::bit_cast<std::uint64_t>(x); }

TEST(ExactWindowMeans, EveryWindowHasTheBitsOfTheDirectSum) {
    std::mt19937 random(20261213);
    for (const Fixture& fixture : Fixtures()) {
        VParameter p;
        MakeParameter(p, fixture, random);
        const VExactWindowMeans means(p);
        std::size_t inSpan = 0, exact = 0;
        for (const auto& [a, b] : Windows(random)) {
            const double direct = p.GetMean(a, b);
            ASSERT_EQ(Bits(means.Mean(a, b)), Bits(direct))
                << fixture.name << ": " << a << ".." << b << " direct " << direct;
            if (a < b && b < kCount && p.IsValidIndex(a) && p.IsValidIndex(b)) ++inSpan;
            if (means.IsExact(a, b)) ++exact;
        }
        if (fixture.exactShare > 0) {
            EXPECT_GE(static_cast<double>(exact), fixture.exactShare * static_cast<double>(inSpan)) << fixture.name;
        }
    }
}

// Where the order of the additions changes the sum, the prefix sums are not
// taken.
TEST(ExactWindowMeans, SumsThatRoundAreLeftToTheDirectSum) {
    VParameter p;
    // 2^53 + 1 + 1 adds up to 2^53 in this order, 2^53 + 2 exactly; ones
    // away from 2^53 are exact in any order.
    const float big = 9007199254740992.0f;
    std::vector<float> values(200, 1.0f);
    values[1] = values[198] = big;
    p.SetValues(values);
    ASSERT_EQ(p.GetMean(1, 3) * 3, 9007199254740992.0);
    const VExactWindowMeans means(p);
    for (std::size_t a = 0; a < 200; ++a)
        for (std::size_t b = a + 1; b < 200; ++b)
            ASSERT_EQ(Bits(means.Mean(a, b)), Bits(p.GetMean(a, b))) << a << ".." << b;
    EXPECT_FALSE(means.IsExact(1, 3));
    EXPECT_FALSE(means.IsExact(195, 198));
    EXPECT_TRUE(means.IsExact(80, 120));
}

// A window of 2^21 samples of 2^40 beside one tiny value: its sum is
// exact, but too large for the prefix sums' units.
TEST(ExactWindowMeans, LongWindowsStayWithinThePrefixSums) {
    const std::size_t window = std::size_t{1} << 21, n = window + 200;
    std::vector<float> values(n, 0x1p40f);
    values[0] = 0x1p-100f;
    VParameter p;
    p.SetValues(values);
    const VExactWindowMeans means(p);
    for (const auto& [a, b] : {std::pair{std::size_t{100}, 99 + window}, std::pair{std::size_t{100}, n - 1},
                               std::pair{std::size_t{100}, std::size_t{700}}})
        EXPECT_EQ(Bits(means.Mean(a, b)), Bits(p.GetMean(a, b))) << a << ".." << b;
    EXPECT_TRUE(means.IsExact(100, 700));
}

// In a window of thousands of samples one value in the middle decides: a
// sum that rounds after it, a value that is not finite, one finer than the
// unit.
TEST(ExactWindowMeans, OneValueInTheMiddleOfALongWindowCounts) {
    for (const float middle : {0x1p60f, std::numeric_limits<float>::quiet_NaN(), 0x1p-100f, 0.5f}) {
        std::vector<float> values(10000, 1.0f);
        values[5000] = middle;
        values[9000] = 0x1p-120f;
        VParameter p;
        p.SetValues(values);
        const VExactWindowMeans means(p);
        for (const auto& [a, b] : {std::pair<std::size_t, std::size_t>{0, 8999}, {100, 8900}, {2000, 7000}})
            EXPECT_EQ(Bits(means.Mean(a, b)), Bits(p.GetMean(a, b))) << middle << " in " << a << ".." << b;
        EXPECT_EQ(means.IsExact(100, 8900), middle == 0.5f) << middle;
    }
}

// With the parameter's mean cache on, each window is GetMean's own answer
// under the cache, a running sum included.
TEST(ExactWindowMeans, TheMeanCacheKeepsItsOwnSums) {
    std::mt19937 random(7);
    std::vector<float> values(kCount);
    for (float& v : values) v = Uniform(random, -1e6, 1e6);
    VParameter cached, reference;
    cached.SetValues(values);
    reference.SetValues(values);
    cached.SetMeanCache(true);
    reference.SetMeanCache(true);
    const VExactWindowMeans means(cached);
    for (std::size_t a = 1; a + 300 < kCount; a += 3) {
        EXPECT_FALSE(means.IsExact(a, a + 299));
        ASSERT_EQ(Bits(means.Mean(a, a + 299)), Bits(reference.GetMean(a, a + 299))) << a;
    }
}

// The prefix sums are made a block of samples at a time as the windows reach
// them: windows that slide over the block edges, jump ahead past whole
// blocks, go back to blocks made before and span several of them.
TEST(ExactWindowMeans, WindowsOverTheBlocksOfPrefixSums) {
    constexpr std::size_t n = 5 * 4096 + 100;
    std::mt19937 random(4096);
    std::vector<float> values(n);
    for (float& v : values) v = 0.25f * static_cast<float>(std::uniform_int_distribution<int>(-4000, 4000)(random));
    values[0] = values[n - 1] = 1;
    VParameter p;
    p.SetValues(values);
    const VExactWindowMeans means(p);
    std::vector<std::pair<std::size_t, std::size_t>> windows;
    for (std::size_t a = 4000; a < 4200; ++a) windows.emplace_back(a, a + 40);
    for (std::size_t a = 3 * 4096 - 50; a < 3 * 4096 + 10; ++a) windows.emplace_back(a, a + 40);
    for (std::size_t a = 100; a < 200; ++a) windows.emplace_back(a, a + 4096 * 4 + a);
    for (int k = 0; k < 3000; ++k) {
        const std::size_t a = std::uniform_int_distribution<std::size_t>(0, n - 2)(random);
        const std::size_t length = std::uniform_int_distribution<std::size_t>(1, OneIn(random, 4) ? 9000 : 60)(random);
        windows.emplace_back(a, std::min(n - 1, a + length));
    }
    windows.emplace_back(0, n - 1);
    windows.emplace_back(4096, 4096 * 2);
    for (const auto& [a, b] : windows) {
        ASSERT_TRUE(means.IsExact(a, b)) << a << ".." << b;
        ASSERT_EQ(Bits(means.Mean(a, b)), Bits(p.GetMean(a, b))) << a << ".." << b;
    }
}

}  // namespace
