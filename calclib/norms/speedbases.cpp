/*
 * Turns a speed into a base length, either by a chain of strict comparisons or by scanning a
 * constant band table whose last row is the fallback; no call leaves state behind.
 */
#include "calclib/norms/speedbases.h"

#include <span>

#include "z7flib/speedinterval.h"

namespace {

struct BandBase {
    VSpeedInterval speeds;
    double base;
};

// Bands tried in order; a speed in no band gets the last row's base, whose
// band is the undefined one.
constexpr BandBase kJaggyBases[] = {
    {VSpeedInterval(121, 140), 70}, {VSpeedInterval(141, 160), 100}, {VSpeedInterval(161, 200), 120},
    {VSpeedInterval(201, 250), 150}, {VSpeedInterval(), 60},
};

constexpr BandBase kJaggyOtvodBases[] = {
    {VSpeedInterval(141, 160), 30},
    {VSpeedInterval(161, 200), 40},
    {VSpeedInterval(201, 250), 50},
    {VSpeedInterval(), 30},
};

// The first band that holds the speed wins: 150 gives 100 from kJaggyBases, 260 falls through to
// 60. The rows must not be empty, since back() needs one.
double BandedBase(std::span<const BandBase> rows, std::int32_t speed) {
    for (const BandBase& row : rows)
        if (row.speeds.Contains(speed)) return row.base;
    return rows.back().base;
}

}  // namespace

// The higher limit has to be tested first; 140 itself still gets 50.
double ANP_BASE::GetBase(const std::int32_t& speed) const {
    if (speed > 140) return 70;
    if (speed > 60) return 50;
    return 30;
}

double PSI_BASE::GetBase(const std::int32_t& speed) const {
    if (speed > 140) return 40;
    if (speed > 60) return 30;
    return 20;
}

double PSI_BASE::GetDefaultBase() const { return 35; }

double JAGGY_BASE::GetBase(const std::int32_t& speed) const { return BandedBase(kJaggyBases, speed); }

double JAGGY_OTVOD_BASE::GetBase(const std::int32_t& speed) const { return BandedBase(kJaggyOtvodBases, speed); }
