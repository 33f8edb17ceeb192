// The rails of a rail thread: the rail's ends by the direction of the ride,
// its joints, its way coordinates and wear, rails outside the ride and
// elements past its samples left out.
#include <gtest/gtest.h>

#include "calclib/aprinfofixture.h"
#include "calclib/track/rails.h"
#include "z7flib/abscoord.h"
#include "z7flib/parameter.h"

namespace {

// 100 m from 10000 m in samples 0.5 m apart; gaps at samples 20, 45 and 70
// (10, 22.5 and 35 m into the ride), the middle one corrupt.
struct Thread {
    Thread() {
        std::vector<double> x(201);
        std::vector<std::uint32_t> counter(201);
        std::vector<float> w(201);
        for (std::size_t i = 0; i < 201; ++i) {
            x[i] = 10000 + 0.5 * static_cast<double>(i);
            counter[i] = static_cast<std::uint32_t>(i + 7);
            w[i] = static_cast<float>(i % 5);
        }
        coords.SetValues(x);
        dpp.SetValues(counter);
        wear.SetValues(w);
        wear.GetCorrupt()->Set(44, true);
        for (std::uint64_t i : {20u, 45u, 70u}) gaps.Add(VZazor{i, 10, i == 45});
    }
    std::deque<VRail> Rails(std::initializer_list<VZazor> elements, int direction) {
        VZazorList lengths;
        for (const VZazor& e : elements) lengths.Add(e);
        VRailList list;
        EXPECT_TRUE(list.Calculate(gaps, lengths, dpp, coords, way, temperature, wear, direction));
        return list.GetRails();
    }
    VAprinfo way = calctest::MakeWay();
    VAbsCoordData coords;
    VTemplateParameter<std::uint32_t> dpp;
    VParameter temperature, wear;
    VZazorList gaps;
};

TEST(Rails, EndsByDirection) {
    Thread thread;
    const struct {
        int direction;
        std::uint64_t element;
        double startCoord;
    } cases[] = {
        // Positive: the element marks the higher end; the rail ends at 22.5 m.
        {1, 45, 10010},
        // Negative: the lower end; the rail starts at 10 m.
        {-1, 20, 10010},
        // Zero: the ends as for a negative ride, the start as for a positive one.
        {0, 45, 10010},
    };
    for (const auto& c : cases) {
        const std::deque<VRail> rails = thread.Rails({VZazor{c.element, 12.5f, false}}, c.direction);
        ASSERT_EQ(rails.size(), 1u) << c.direction;
        const VRail& rail = rails.front();
        EXPECT_DOUBLE_EQ(rail.startCoord, c.startCoord) << c.direction;
        EXPECT_EQ(rail.scale, 1);
        EXPECT_EQ(rail.startWayCoord.km, 10);
        EXPECT_FLOAT_EQ(rail.startWayCoord.m, 10);
        if (c.direction != 0) {
            EXPECT_EQ(rail.startSide.gap.index, 20u) << c.direction;
            EXPECT_EQ(rail.endSide.gap.index, 45u) << c.direction;
            // The end's flag is the corrupt flag of the gap exactly at its sample.
            EXPECT_TRUE(rail.endSide.flag);
            EXPECT_FALSE(rail.startSide.flag);
            EXPECT_EQ(rail.endSide.dpp, 52u);
            EXPECT_EQ(rail.startSide.jointType, -1);
            // Wear over samples 20 .. 45 without the corrupt sample 44.
            EXPECT_EQ(rail.maxWear, 4);
        }
    }
    // Direction 0 takes the ends from sample 45 up to 22.5 + 12.5 = 35 m.
    const VRail zero = thread.Rails({VZazor{45, 12.5f, false}}, 0).front();
    EXPECT_EQ(zero.startSide.gap.index, 45u);
    EXPECT_EQ(zero.endSide.gap.index, 70u);
}

TEST(Rails, OutsideTheRideAndPastItsSamplesLeftOut) {
    Thread thread;
    // At sample 10 (5 m) a 12 m rail would start before the ride; sample 500
    // is past it; the rail at sample 70 stays, in its order.
    const std::deque<VRail> rails =
        thread.Rails({VZazor{10, 12, false}, VZazor{500, 10, false}, VZazor{70, 12.3449f, false}}, 1);
    ASSERT_EQ(rails.size(), 1u);
    EXPECT_EQ(rails[0].length.index, 70u);
    // The end way coordinate: the length to two decimals, 12.34 m.
    EXPECT_NEAR(rails[0].endWayCoord.m - rails[0].startWayCoord.m, 12.34, 1e-3);
    EXPECT_NEAR(rails[0].startCoord, 10035 - 12.3449, 1e-4);

    // Without gaps there are no rails.
    thread.gaps = VZazorList();
    EXPECT_TRUE(thread.Rails({VZazor{45, 12.5f, false}}, 1).empty());
}

}  // namespace
