/*
 * Sorts an overstep into a group by looking its code up in fixed sets. GetOverstepGroup strips the
 * flags from the type word, asks the rail set first, then the geometry and curve sets, and the
 * first hit decides. The sets are built during start-up, so a static initializer in another source
 * file must not call the lookup: it could run before they exist.
 */
#include "calclib/oversteps/overstepcodes.h"

#include "calclib/oversteps/overstepnames.h"

const VOverstepCodeSet RAIL_OVERSTEP_CODES = {21, 22, 4, 97, 90, 20101, 20100, 83};

// Each flagged word here has its plain code in the set too. The group lookup relies on the plain
// one: 0x1000005 arrives there as 5.
const VOverstepCodeSet GEOMETRY_OVERSTEP_CODES = {
    1,         2,         3,         5,         6,         7,         8,         9,         11,        12,
    13,        14,        17,        101,       102,       103,       104,       18,        37,        38,
    74,        77,        84,        85,        86,        87,        92,        93,        96,        10011,
    0x1000005, 0x1000006, 0x2000005, 0x2000006, 0x3000005, 0x3000006, 0x100000D, 0x100000E, 0x1000009, 0x100000B,
    0x400000B, 0x500000B, 53,        54,        55,        81};

const VOverstepCodeSet CURVE_OVERSTEP_CODES = {56, 57, 58, 59, 94, 76, 10083};

const VOverstepCodeSet GEOMETRY_RAIL_CURVE_OVERSTEP_CODES = {
    1,         2,         3,         5,         6,         9,         11,        12,        13,        14,
    17,        101,       102,       103,       104,       18,        4,         21,        22,        37,
    38,        56,        57,        58,        59,        74,        76,        77,        84,        85,
    86,        87,        90,        20101,     20100,     92,        93,        10011,     10012,     96,
    0x1000005, 0x1000006, 0x2000005, 0x2000006, 0x3000005, 0x3000006, 0x100000D, 0x100000E, 0x1000009, 0x100000B,
    0x400000B, 0x500000B};

const VOverstepCodeSet UNFLAGGED_GEOMETRY_OVERSTEP_CODES = {1,  2,  3,  5,  6,  9,  11, 12, 13, 14, 17,
                                                            101, 102, 103, 104, 18, 19, 20, 37, 38, 53, 54,
                                                            55, 59, 74, 77, 81, 84, 85, 87, 96};

std::int32_t GetOverstepGroup(std::uint32_t type) {
    const auto code = static_cast<std::int32_t>(GetOverstepCode(type));
    // The three sets share no code, so the order decides nothing until a code is put in two of
    // them; one added to the rail set as well would turn from 1 into 2.
    if (RAIL_OVERSTEP_CODES.count(code)) return 2;
    if (GEOMETRY_OVERSTEP_CODES.count(code) || CURVE_OVERSTEP_CODES.count(code)) return 1;
    return 0;
}
