// The search of a sample by its coordinate.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "z7flib/abscoord.h"

namespace {

struct Coords : VAbsCoordData {
    explicit Coords(std::vector<double> values) { SetValues(std::move(values)); }
};

struct SearchCase {
    std::vector<double> coords;
    double x;
    bool clamp;
    std::int64_t index, before, after;
};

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
    for (int i = 0; i < 200; ++i) values.push_back(x += 0.1 + (i * 37 % 11) * 0.05);
    const Coords coords(values);
    for (double at = values.front() + 0.0123; at < values.back(); at += 0.0711) {
        const std::int64_t before = coords.FindIndexBefore(at, false), after = coords.FindIndexAfter(at, false);
        ASSERT_GE(before, 0) << at;
        ASSERT_GE(after, 0) << at;
        EXPECT_LT(values[before], at);
        EXPECT_GT(values[after], at);
        EXPECT_EQ(after, before + 1) << at;
    }
}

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
