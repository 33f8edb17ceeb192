#pragma once
// Small a-priori containers of the query tests, made the way a loader leaves
// them: sorted lists over a data section.
#include <cstdint>
#include <initializer_list>
#include <string>

#include "calclib/aprinfo/aprinfo.h"

namespace calctest {

VAprinfoKmRecord KmOver(std::int32_t km, double base, double end, float len, float start_m = 0);
VAprinfoSpeedRecord SpeedOver(double base, double end, std::initializer_list<std::pair<std::uint16_t, int>> speeds);
VAprinfoCrvLabel Mark(double coord, float value);
VAprinfoPkRecord Picket(std::int32_t km, std::int32_t pk, float len);
VAprinfoPlanRadius Radius(double radius, double width = 1520, double wear = 0);

// A way counting up from km 10 over [10000, 14000): kilometres 10 and 11 of
// 1000 m, 12 of 1030 m and 13 of 970 m, with pickets, and something in most
// lists (see the definition).
VAprinfo MakeWay();

}  // namespace calctest
