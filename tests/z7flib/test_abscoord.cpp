// The search of a sample by its coordinate.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "z7flib/abscoord.h"

namespace {

struct Coords : VAbsCoordData {
    explicit Coords(std::vector<double> values) { SetValues(std::move(values)); }
};

// One question and its expected answers: index, before and after belong to FindIndex,
// FindIndexBefore and FindIndexAfter, and -1 stands for no such sample.
struct SearchCase {
    std::vector<double> coords;
    double x;
    bool clamp;
    std::int64_t index, before, after;
};

// Clamp changes the answers at and beyond the ends. On {0, 1, 2, 3}, x = 3.5 finds nothing without
// it and the last index 3 three times with it; the sample before x = 0 is -1 without it and 0 with
// it. On {5, 5, 5} the sample after x = 5 is index 1, the neighbour of the one found, although its
// coordinate is no larger.
TEST(AbsCoord, FindIndexBeforeAndAfter) {
    const std::vector<double> even = {0, 1, 2, 3};
    const std::vector<double> uneven = {0, 10, 11, 12, 100};
    const std::vector<SearchCase> cases = {
        {even, 2, false, 2, 1, 3},
        {even, 0, false, 0, -1, 1},
        {even, 0, true, 0, 0, 1},
        {even, 3, false, 3, 2, -1},
        {even, 3, true, 3, 2, 3},
        {even, 3.5, false, -1, -1, -1},
        {even, 3.5, true, 3, 3, 3},
        {even, -1, false, -1, -1, -1},
        {even, -1, true, 0, 0, 0},
        // Between samples the last probe: here the sample before.
        {even, 1.5, false, 1, 1, 2},
        {uneven, 11.5, false, 2, 2, 3},
        {uneven, 50, false, 3, 3, 4},
        {{}, 1, true, -1, -1, -1},
        {{5, 5, 5}, 5, false, 0, -1, 1},
    };
    for (const SearchCase& c : cases) {
        const Coords coords(c.coords);
        SCOPED_TRACE(testing::Message() << "x " << c.x << " clamp " << c.clamp << " of " << c.coords.size());
        EXPECT_EQ(coords.FindIndex(c.x, c.clamp), c.index);
        EXPECT_EQ(coords.FindIndexBefore(c.x, c.clamp), c.before);
        EXPECT_EQ(coords.FindIndexAfter(c.x, c.clamp), c.after);
    }
}

// Whatever sample the probe stops at, before and after bracket x.
TEST(AbsCoord, BeforeAndAfterBracketEveryPoint) {
    std::vector<double> values;
    double x = 0;
    // Steps run from 0.1 to 0.6, so the coordinates rise strictly but unevenly: i = 0 adds 0.1 and
    // i = 1, with 37 % 11 = 4, adds 0.3, which makes the first two samples 0.1 and 0.4.
    for (int i = 0; i < 200; ++i) values.push_back(x += 0.1 + (i * 37 % 11) * 0.05);
    const Coords coords(values);
    // Starting past the first sample and ending below the last gives each point a neighbour on
    // both sides. The stride 0.0711 is shorter than the smallest step, so no gap is skipped.
    for (double at = values.front() + 0.0123; at < values.back(); at += 0.0711) {
        const std::int64_t before = coords.FindIndexBefore(at, false), after = coords.FindIndexAfter(at, false);
        // These two are ASSERTs because a -1 must end the test before it serves as an index into
        // values.
        ASSERT_GE(before, 0) << at;
        ASSERT_GE(after, 0) << at;
        EXPECT_LT(values[before], at);
        EXPECT_GT(values[after], at);
        EXPECT_EQ(after, before + 1) << at;
    }
}

// FindIndexNear answers what FindIndex answers, and its before and after
// what theirs do, from any hint: at samples,
// between them (where the search's last probe decides), on repeated
// coordinates, on coordinates that jump back or hold a NaN or an infinity,
// outside the coordinates, for a NaN or infinite x, with and without clamp.
TEST(AbsCoord, FindIndexNearIsTheSearchFromAnyHint) {
    const double nan = std::nan(""), inf = INFINITY;
    // No expected indices are listed: FindIndex on the same coordinates is the reference, which
    // gives even the unordered sets a defined answer.
    const std::vector<std::vector<double>> sets = {
        {},
        {4},
        {0, 1},
        {0, 1, 2, 3, 4, 5, 6, 7, 8, 9},
        {0, 10, 11, 12, 100, 101, 250, 251.5, 252, 1000},
        {0, 1, 1, 1, 2, 3, 3, 4, 4, 4, 4, 9},
        {5, 5, 5, 5},
        {-3, -3, 0.5, 0.5, 0.75, 20, 20},
        // Jumps back: the search's probes see the coordinates out of order.
        {0.8, 1.25, 1.25, 1.6, 1.95, 2.2, 2.55, 3, 3.35, 3.6, 4.05, 2.05, 2.5, 2.95, 3.3, 33.3, 33.55, 34, 34.25},
        {0, 1, 2, 3, 4, 5, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11},
        {0, 0.25, 0.5, 0.75, 1, 1.25, 1.5, 1.75, 2, 0.5, 2.5, 2.75, 3},
        // NaN and infinities among the coordinates.
        {0.35, 0.8, 1.15, 1.4, 1.75, 2.1, 2.45, 2.7, 3.05, nan, 3.3, 3.55, 4, 4.45, 4.9, 5.15},
        {0, 1, 2, nan, nan, 5, 6, 7, 8},
        {-inf, 0, 0.25, 0.5, 0.75, 1, 1.25, inf},
        {-0.0, 0.0, 0.25, 0.5, 0.75, 1},
    };
    for (const std::vector<double>& values : sets) {
        const Coords coords(values);
        std::vector<double> xs = {-1e9, 1e9, nan, inf, -inf, 0.0, -0.0, 1e300};
        // Each sample contributes itself, a point 0.3 to either side and the middle to its
        // successor: {0, 1} adds 0, -0.3, 0.3, 0.5, 1, 0.7 and 1.3.
        for (std::size_t i = 0; i < values.size(); ++i) {
            xs.push_back(values[i]);
            xs.push_back(values[i] - 0.3);
            xs.push_back(values[i] + 0.3);
            if (i + 1 < values.size()) xs.push_back((values[i] + values[i + 1]) / 2);
        }
        for (double x : xs) {
            for (bool clamp : {false, true}) {
                const std::int64_t expected = coords.FindIndex(x, clamp);
                for (std::size_t start : {std::size_t(0), values.size() / 2, values.size(), values.size() + 7}) {
                    // A call may move the hint, so it is set back to start before each of the
                    // three; otherwise the later ones would begin elsewhere than their message
                    // says.
                    std::size_t hint = start;
                    EXPECT_EQ(coords.FindIndexNear(x, clamp, hint), expected)
                        << "x " << x << " clamp " << clamp << " hint " << start << " of " << values.size();
                    hint = start;
                    EXPECT_EQ(coords.FindIndexBeforeNear(x, clamp, hint), coords.FindIndexBefore(x, clamp))
                        << "before x " << x << " clamp " << clamp << " hint " << start << " of " << values.size();
                    hint = start;
                    EXPECT_EQ(coords.FindIndexAfterNear(x, clamp, hint), coords.FindIndexAfter(x, clamp))
                        << "after x " << x << " clamp " << clamp << " hint " << start << " of " << values.size();
                }
            }
        }
    }
}

// The same over random short rides of steps, repeats, jumps back, gaps, a
// NaN now and then and infinite ends, from every hint.
TEST(AbsCoord, FindIndexNearIsTheSearchOnRandomRides) {
    std::mt19937 random(17);
    std::size_t mismatches = 0, queries = 0;
    for (int ride = 0; ride < 1500; ++ride) {
        std::vector<double> values(2 + random() % 40);
        double x = 0;
        for (double& v : values) {
            const int kind = static_cast<int>(random() % 20);
            // Of 20 kinds, 0 and 1 go back by 0 to 4, 2 and 3 repeat the coordinate, 4 leaves a
            // gap of 30, and the other 15 step on by 0.25, 0.35 or 0.45.
            x += kind < 2 ? -double(random() % 5) : kind < 4 ? 0 : kind < 5 ? 30 : 0.25 + 0.1 * (random() % 3);
            v = x;
        }
        // The remainders exclude each other, so a ride gets a NaN, an infinite last sample, an
        // infinite first sample, or none of these.
        if (ride % 10 == 0) values[random() % values.size()] = std::nan("");
        if (ride % 20 == 1) values.back() = INFINITY;
        if (ride % 20 == 2) values.front() = -INFINITY;
        const Coords coords(values);
        std::vector<double> xs = {std::nan(""), INFINITY, -INFINITY, 0.0, -0.0};
        for (double v : values) xs.insert(xs.end(), {v, v + 0.1, v - 0.1});
        for (double at : xs)
            for (bool clamp : {false, true})
                for (std::size_t start = 0; start < values.size() + 3; ++start) {
                    std::size_t hint = start;
                    mismatches += coords.FindIndexNear(at, clamp, hint) != coords.FindIndex(at, clamp);
                    ++queries;
                }
    }
    EXPECT_EQ(mismatches, 0u) << "of " << queries;
}

// Sliding pairs of window ends, as a sliding mean asks for them, over even,
// uneven and repeating coordinates, against the search at every step; the
// windows jump back now and then.
TEST(AbsCoord, FindIndexNearFollowsSlidingWindows) {
    std::mt19937 random(5);
    struct Walk {
        const char* name;
        std::function<double()> step;
    };
    std::uniform_real_distribution<double> jitter(0.2, 0.3);
    std::uniform_int_distribution<int> coin(0, 9);
    // In the last walk 3 draws in 10 repeat the coordinate. Otherwise a second draw makes a gap of
    // 40 once in 10, about 7 % of the steps, and the remaining 63 % are 0.25.
    const Walk walks[] = {
        {"even quarters", [] { return 0.25; }},
        {"uneven", [&] { return jitter(random); }},
        {"repeats and gaps", [&] { return coin(random) < 3 ? 0.0 : coin(random) == 0 ? 40.0 : 0.25; }},
    };
    for (const Walk& walk : walks) {
        std::vector<double> values(20000);
        for (std::size_t i = 1; i < values.size(); ++i) values[i] = values[i - 1] + walk.step();
        const Coords coords(values);
        // On even quarters these reach the next sample, 50 samples away, a point between samples
        // (3.1 / 0.25 = 12.4) and the sample itself.
        for (double half : {0.25, 12.5, 3.1, 0.0}) {
            // One hint for each window end, carried through the whole walk and shared by the calls
            // for that end. Setting them back at each step would leave unchecked how a hint
            // follows a moving window.
            std::size_t low = 0, high = 0;
            std::size_t mismatches = 0;
            for (std::size_t i = 0; i < values.size(); ++i) {
                // Past sample 500 about one step in ten looks 400 samples back, which leaves both
                // hints far ahead of the window.
                const std::size_t at = coin(random) == 0 && i > 500 ? i - 400 : i;
                for (bool clamp : {false, true}) {
                    mismatches += coords.FindIndexNear(values[at] - half, clamp, low) !=
                                  coords.FindIndex(values[at] - half, clamp);
                    mismatches += coords.FindIndexNear(values[at] + half, clamp, high) !=
                                  coords.FindIndex(values[at] + half, clamp);
                    // The window ends of a spread: after its start, before its end.
                    mismatches += coords.FindIndexAfterNear(values[at] - half, clamp, low) !=
                                  coords.FindIndexAfter(values[at] - half, clamp);
                    mismatches += coords.FindIndexBeforeNear(values[at] + half, clamp, high) !=
                                  coords.FindIndexBefore(values[at] + half, clamp);
                }
            }
            EXPECT_EQ(mismatches, 0u) << walk.name << ", half window " << half;
        }
    }
}

// Around 0 with 10, both ends lie outside 0 to 3. Without clamp the pair still holds values, and
// they are -1, so presence alone does not mean a usable index; clamp gives 0 and 3.
TEST(AbsCoord, Windows) {
    const Coords coords({0, 1, 2, 3});
    const auto [first, second] = coords.GetWindow(1.5, 1, false);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(*first, 1);
    EXPECT_EQ(*second, 2);
    const auto [low, high] = coords.GetWindow(0, 10, false);
    ASSERT_TRUE(low && high);
    EXPECT_EQ(*low, -1);
    EXPECT_EQ(*high, -1);
    const auto [clampedLow, clampedHigh] = coords.GetWindow(0, 10, true);
    EXPECT_EQ(clampedLow, 0);
    EXPECT_EQ(clampedHigh, 3);
}

// The mean step is the difference of the coordinates over that of the indices: (6 - 0) / 3 and (3
// - 1) / 1 are both 2. An empty range, an end past the last index 3 and fewer than two samples
// give 0.
TEST(AbsCoord, MeanStepAndLast) {
    const Coords coords({0, 1, 3, 6});
    EXPECT_EQ(coords.GetMeanStep(0, 3), 2.0);
    EXPECT_EQ(coords.GetMeanStep(1, 2), 2.0);
    EXPECT_EQ(coords.GetMeanStep(2, 2), 0.0);
    EXPECT_EQ(coords.GetMeanStep(1, 4), 0.0);
    EXPECT_EQ(coords.GetMeanStep(), 2.0);
    EXPECT_EQ(coords.GetLast(), 6.0);
    EXPECT_EQ(Coords({7}).GetMeanStep(), 0.0);
    EXPECT_EQ(Coords({}).GetMeanStep(), 0.0);
    EXPECT_EQ(Coords({}).GetLast(), 0.0);
}

}  // namespace
