// The two short forms of a speed band.
#include <gtest/gtest.h>

#include "z7flib/speedinterval.h"

namespace {

// The speeds probe both ends and one step outside them: 120 and 141 fall out, 121 and 140 in. For
// the undefined form -1 is the telling case, since it equals both ends and is still refused,
// neither end being inclusive.
TEST(SpeedInterval, UndefinedHoldsNoSpeedAndTwoSpeedsIncludeBoth) {
    const VSpeedInterval undefined;
    EXPECT_EQ(undefined.from, -1);
    EXPECT_EQ(undefined.to, -1);
    EXPECT_FALSE(undefined.fromInclusive || undefined.toInclusive);
    const VSpeedInterval band(121, 140);
    EXPECT_TRUE(band.fromInclusive && band.toInclusive);
    const struct {
        std::int32_t speed;
        bool inUndefined, inBand;
    } cases[] = {{-2, false, false}, {-1, false, false}, {0, false, false}, {120, false, false},
                 {121, false, true}, {140, false, true},  {141, false, false}};
    for (const auto& c : cases) {
        EXPECT_EQ(undefined.Contains(c.speed), c.inUndefined) << c.speed;
        EXPECT_EQ(band.Contains(c.speed), c.inBand) << c.speed;
    }
}

}  // namespace
