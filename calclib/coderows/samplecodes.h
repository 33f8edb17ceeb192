#pragma once
// Computed codes filled sample by sample from other channels of the ride:
// the axle-box sums (198, 199) and the time stamps (179), as rows of the
// computed-code table call them.
#include <cstdint>

class VDataSet;

// 198 from the axes 192, 193, 194 of the left axle box, 199 from 195, 196,
// 197 of the right one: once, while the code is not in the loaded set, the
// length of the three-axis vector of every sample, computed in double and
// stored as float, tag 1. Samples beyond an axis channel's end stay 0.
// Always true.
bool LoadAxleBoxSum(VDataSet& data, std::int32_t code, std::uint16_t category);
// 179: the time of every sample from the speed and the coordinates.
bool LoadTimestamps(VDataSet& data, std::int32_t code, std::uint16_t category);
