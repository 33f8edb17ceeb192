#pragma once
// The broad sets of overstep type words and the group of an overstep code:
// 2 the rail oversteps, 1 the geometry and curve oversteps, 0 the others.
// The sets are filled before main and only read afterwards.
#include <cstdint>
#include <unordered_set>

using VOverstepCodeSet = std::unordered_set<std::int32_t>;

// Gaps, wear, rail profile, rail-head irregularities: group 2.
extern const VOverstepCodeSet RAIL_OVERSTEP_CODES;
// Gauge, levels, alignment, twists and their flagged words: group 1.
extern const VOverstepCodeSet GEOMETRY_OVERSTEP_CODES;
// Unbalanced acceleration, its rate, slope, curve: group 1.
extern const VOverstepCodeSet CURVE_OVERSTEP_CODES;
// The three above, less a few geometry codes, plus 10012. Nothing reads it.
extern const VOverstepCodeSet GEOMETRY_RAIL_CURVE_OVERSTEP_CODES;
// Geometry codes without flagged words, with accelerations and slope.
// Nothing reads it.
extern const VOverstepCodeSet UNFLAGGED_GEOMETRY_OVERSTEP_CODES;

// The group of the type word's code (flags stripped): the rail set first,
// then geometry, then curves; 0 when none holds it.
std::int32_t GetOverstepGroup(std::uint32_t type);
