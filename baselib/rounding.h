#pragma once
// Rounding and comparison helpers over plain doubles.
#include <cstdint>

// floor(x + 0.5): halves go up, so -2.5 gives -2.
double Round(double x);
// 1 for zero and above, -1 below.
double SignOf(double v);
// To n decimals; n = -1 leaves x unchanged, other negative n round to tens, hundreds...
double RoundTo(double x, int32_t n);
double RoundToStep(double x, double step);
// True when b is a or one of its two neighbouring doubles.
bool IsAlmostEqual(double a, double b);
// |a - b| in whole percent of a.
double PercentDiff(double a, double b);
// |a - b| in whole percent of the mean of a and b.
double RelativeDiffPercent(double a, double b);
// v rotated left by n mod 32 bits.
uint32_t RotateLeft32(uint32_t v, int32_t n);
