#pragma once
// Track-quality index from four measured values and the speed it allows.
#include <cstdint>

// Weighted index in single precision; -1 when all weights are 0.
float SsspIndex(float x1, float x2, float x3, float x4, int32_t w1, int32_t w2, int32_t w3, int32_t w4);
// The same with the fourth value weighted by one half instead of one third.
float SsspIndexExperimental(float x1, float x2, float x3, float x4, int32_t w1, int32_t w2, int32_t w3,
                            int32_t w4);
// Allowed speed in km/h for an index, by linear interpolation of the speed table.
double SsspSpeed(double index);
