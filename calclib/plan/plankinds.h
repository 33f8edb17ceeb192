#pragma once
// Groups of plan element kinds (0 straight, 1 incomplete straight, 2 complex
// straight, 3 curve, 4 incomplete curve, 5 side way, 6 circular curve,
// 7 transition curve) and the side-way entry types that become elements.
// They are filled before main and only read afterwards.
#include <cstdint>
#include <set>

using VPlanKindSet = std::set<std::int32_t>;

// Straights. Nothing reads it: straights are never excluded.
extern const VPlanKindSet STRAIGHT_ELEMENT_KINDS;
// Curves: 3, 6, 7.
extern const VPlanKindSet CURVE_ELEMENT_KINDS;
// Incomplete curves and side ways, excluded from the calculations.
extern const VPlanKindSet EXCLUDED_ELEMENT_KINDS;
// Side-way entry types that become plan elements: 1 a side way (kind 5),
// 2 an incomplete curve (kind 4).
extern const VPlanKindSet SIDEWAY_PLAN_TYPES;
