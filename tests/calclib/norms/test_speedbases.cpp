// Base lengths by speed: strict thresholds and inclusive bands, -1 an
// ordinary speed.
#include <gtest/gtest.h>

#include "calclib/norms/speedbases.h"

namespace {

// Each bound is probed at the bound and one above it, since the two sides belong to different
// bands: ANP gives 50 at 140 and 70 at 141. JAGGY and OTVOD fall back past 250 to the base of
// their lowest speeds, so JAGGY goes from 150 at 250 to 60 at 251.
TEST(SpeedBases, AtAndBesideEachBound) {
    const ANP_BASE anp;
    const PSI_BASE psi;
    const JAGGY_BASE jaggy;
    const JAGGY_OTVOD_BASE otvod;
    const struct {
        const char* name;
        // A reference to the base type, so one table drives all four rules; the rule objects above
        // must outlive it.
        const SPEED_DEPENDED_BASE& rule;
        std::int32_t speed;
        double base;
    } cases[] = {
        {"ANP", anp, -1, 30},     {"ANP", anp, 60, 30},     {"ANP", anp, 61, 50},     {"ANP", anp, 140, 50},
        {"ANP", anp, 141, 70},    {"PSI", psi, -1, 20},     {"PSI", psi, 60, 20},     {"PSI", psi, 61, 30},
        {"PSI", psi, 140, 30},    {"PSI", psi, 141, 40},    {"JAGGY", jaggy, -1, 60}, {"JAGGY", jaggy, 120, 60},
        {"JAGGY", jaggy, 121, 70}, {"JAGGY", jaggy, 140, 70}, {"JAGGY", jaggy, 141, 100}, {"JAGGY", jaggy, 160, 100},
        {"JAGGY", jaggy, 161, 120}, {"JAGGY", jaggy, 200, 120}, {"JAGGY", jaggy, 201, 150}, {"JAGGY", jaggy, 250, 150},
        {"JAGGY", jaggy, 251, 60}, {"OTVOD", otvod, -1, 30}, {"OTVOD", otvod, 140, 30}, {"OTVOD", otvod, 141, 30},
        {"OTVOD", otvod, 160, 30}, {"OTVOD", otvod, 161, 40}, {"OTVOD", otvod, 200, 40}, {"OTVOD", otvod, 201, 50},
        {"OTVOD", otvod, 250, 50}, {"OTVOD", otvod, 251, 30},
    };
    for (const auto& c : cases) EXPECT_EQ(c.rule.GetBase(c.speed), c.base) << c.name << " at " << c.speed;
    // The default is separate from the bands: the PSI cases above give 20, 30 or 40.
    EXPECT_EQ(psi.GetDefaultBase(), 35);
}

}  // namespace
