// The window queries of a whole-ride pass against the parameter's own.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <stdexcept>
#include <utility>
#include <vector>

#include "calclib/kernels/windowsums.h"
#include "z7flib/abscoord.h"
#include "z7flib/parameter.h"

namespace {

// A mask with runs, lone bits at word edges, long clear stretches and the
// last sample set.
void MarkEdgeSamplesCorrupt(VParameter& p) {
    const std::size_t n = p.GetCount();
    for (std::size_t i : {std::size_t{0}, std::size_t{31}, std::size_t{32}, std::size_t{63}, std::size_t{64},
                          std::size_t{95}, n - 1})
        p.GetCorrupt()->Set(i, true);
    for (std::size_t i = 200; i < 260; ++i) p.GetCorrupt()->Set(i, true);
    std::mt19937 random(43);
    std::uniform_int_distribution<std::size_t> index(400, n - 300);
    for (int k = 0; k < 40; ++k) p.GetCorrupt()->Set(index(random), true);
}

TEST(CorruptWindow, AnswersAsTheCorruptCountForEveryWindow) {
    VParameter p;
    p.Create(3000, 0, 1);
    MarkEdgeSamplesCorrupt(p);
    VCorruptWindow window(p);
    auto check = [&](std::size_t a, std::size_t b) {
        ASSERT_EQ(window.Any(a, b), p.GetCorruptCount(a, b) > 0) << a << ".." << b;
    };
    // Windows of 41 samples sliding forward, narrowed at the ride's ends as
    // a clamped search gives them, the start standing still or stepping back
    // a sample now and then.
    for (std::size_t i = 0; i < p.GetCount(); ++i) {
        const std::size_t a = i < 20 ? 0 : i - 20 - (i % 7 == 0 ? 1 : 0);
        const std::size_t b = std::min(i + 20, p.GetCount() - 1);
        check(a, b);
    }
    // Jumps either way, single samples, empty and out-of-range windows.
    std::mt19937 random(7);
    std::uniform_int_distribution<std::size_t> index(0, p.GetCount() + 5);
    for (int k = 0; k < 5000; ++k) check(index(random), index(random));
    for (std::size_t i : {std::size_t{0}, std::size_t{31}, std::size_t{33}, std::size_t{2999}}) check(i, i);
    check(10, 5);
    check(0, 3000);
}

TEST(CorruptWindow, CleanMasksAndMasksShorterThanTheValues) {
    VParameter clean;
    clean.Create(100, 0, 1);
    VCorruptWindow cleanWindow(clean);
    EXPECT_FALSE(cleanWindow.Any(0, 99));

    VParameter emptyMask;
    emptyMask.Create(100, 0, 1);
    emptyMask.GetCorrupt()->Resize(0);
    VCorruptWindow emptyWindow(emptyMask);
    EXPECT_FALSE(emptyWindow.Any(0, 99));

    // Beyond a shorter mask both count its missing tail as corrupt.
    VParameter shortMask;
    shortMask.Create(100, 0, 1);
    shortMask.GetCorrupt()->Resize(50);
    shortMask.GetCorrupt()->Set(49, true);
    VCorruptWindow shortWindow(shortMask);
    EXPECT_TRUE(shortWindow.Any(40, 49));
    EXPECT_EQ(shortMask.GetCorruptCount(40, 50), 2u);
    EXPECT_TRUE(shortWindow.Any(40, 50));
    EXPECT_TRUE(shortWindow.Any(60, 70));
}

TEST(CorruptWindow, WindowsOverTheCoordinatesAsTheParameterCountsThem) {
    // Irregular steps, a repeated coordinate and a stop: the clamped
    // searches of both ends, the ride's first and last samples included.
    VAbsCoordData coords;
    std::vector<double> x;
    std::mt19937 random(5);
    std::uniform_int_distribution<int> step(0, 3);
    for (double c = 1000; x.size() < 3000;) {
        x.push_back(c);
        c += x.size() % 500 < 20 ? 0 : 0.25 * step(random) + 0.05;
    }
    coords.SetValues(x);
    VParameter p;
    p.Create(x.size(), 0, 1);
    MarkEdgeSamplesCorrupt(p);
    for (double length : {0.0, 1.0, 10.0, 37.5}) {
        VCorruptWindow window(p);
        for (std::size_t i = 0; i < x.size(); ++i)
            ASSERT_EQ(window.AnyInWindow(i, length, coords), p.GetWindowCorruptCount(i, length, coords) > 0)
                << length << " m at " << i;
    }
}

}  // namespace

// Window means from prefixes summed a block at a time equal, to the bit,
// those of one whole pass of prefix sums, whatever order the windows come
// in and wherever they meet the blocks.
TEST(WindowSums, BlockPrefixesEqualOneWholePass) {
    // The whole pass: prefix k the samples below k, high and low parts.
    auto wholePass = [](const std::vector<float>& v) {
        std::vector<std::pair<double, double>> prefix(v.size() + 1, {0.0, 0.0});
        double high = 0, low = 0;
        auto twoSum = [](double a, double b, double& sum, double& error) {
            sum = a + b;
            const double bb = sum - a;
            error = (a - (sum - bb)) + (b - bb);
        };
        for (std::size_t k = 0; k < v.size(); ++k) {
            double sum, error;
            twoSum(high, v[k], sum, error);
            low += error;
            twoSum(sum, low, high, low);
            prefix[k + 1] = {high, low};
        }
        return prefix;
    };
    std::mt19937 random(101);
    std::normal_distribution<float> noise(0, 3);
    std::uniform_int_distribution<int> scale(-60, 60);
    for (const std::size_t n : {std::size_t{1}, std::size_t{2}, std::size_t{4095}, std::size_t{4096},
                                std::size_t{4097}, std::size_t{3 * 4096 + 1}, std::size_t{20000}}) {
        SCOPED_TRACE(n);
        std::vector<float> v(n);
        for (float& f : v) f = std::ldexp(1 + noise(random), scale(random));
        for (std::size_t k = 0; k < std::min<std::size_t>(n / 3, 17); ++k) v[k] = 0;  // a non-zero span
        if (n > 5000) v[4100] = -0.0f, v[4200] = 1e-42f, v[4300] = 3e38f, v[4301] = 3e38f, v[9000] = std::nanf("");
        if (n > 2) v.back() = 0;
        VParameter p;
        p.SetValues(v);
        const std::int64_t first = p.GetFirstNonZero(), last = p.GetLastNonZero();
        const auto prefix = wholePass(v);
        auto expected = [&](std::size_t a, std::size_t b) {
            if (!(a < b && b < n) || !(a >= static_cast<std::uint64_t>(first) && b <= static_cast<std::uint64_t>(last)))
                return 0.0;
            return ((prefix[b + 1].first - prefix[a].first) + (prefix[b + 1].second - prefix[a].second)) /
                   static_cast<double>(b - a + 1);
        };
        VWindowSums sums(p);
        auto check = [&](std::size_t a, std::size_t b) {
            const double got = sums.Mean(a, b), want = expected(a, b);
            ASSERT_EQ(std::memcmp(&got, &want, sizeof got), 0) << a << ".." << b << ": " << got << " " << want;
        };
        // Random jumps first (blocks summed out of order), then windows
        // sliding forward and back over the block edges.
        std::uniform_int_distribution<std::size_t> index(0, n + 2);
        for (int k = 0; k < 3000; ++k) check(index(random), index(random));
        for (std::size_t i = 0; i + 1 < n; ++i) check(i < 20 ? 0 : i - 20, std::min(i + 20, n - 1));
        for (std::size_t i = n; i-- > 1;) check(i < 60 ? 0 : i - 60, i);
        check(0, n - 1);
        check(n - 1, n - 1);
        check(0, n);
    }
}
