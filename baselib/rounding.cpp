/*
 * Small arithmetic helpers without shared state, save for a table of powers of ten that RoundTo
 * builds on its first call. The rounding functions all add one half and take the floor.
 */
#include "baselib/rounding.h"

#include <cmath>
#include <limits>

double Round(double x) { return std::floor(x + 0.5); }

double SignOf(double v) { return v >= 0 ? 1.0 : -1.0; }

namespace {

// 10 to the digit counts that callers use, each from std::pow itself, so that
// a scale from the table is the very one std::pow gives.
struct VDecimalScales {
    static constexpr int32_t kCount = 16;
    double value[kCount];
    VDecimalScales() {
        for (int32_t n = 0; n < kCount; ++n) value[n] = std::pow(10.0, n);
    }
};

}  // namespace

double RoundTo(double x, int32_t n) {
    if (n == -1) return x;
    static const VDecimalScales scales;
    // With n = 2 the scale is 100 and 1.234 becomes 123 / 100 = 1.23; with n = -2 it is 0.01 and
    // 1234 becomes 1200.
    const double scale = n >= 0 && n < VDecimalScales::kCount ? scales.value[n] : std::pow(10.0, n);
    return std::floor(scale * x + 0.5) / scale;
}

double RoundToStep(double x, double step) { return std::floor(x / step + 0.5) * step; }

bool IsAlmostEqual(double a, double b) {
    const double limit = std::numeric_limits<double>::max();
    return std::nextafter(a, -limit) <= b && b <= std::nextafter(a, limit);
}

double PercentDiff(double a, double b) { return std::floor(std::fabs(a - b) * 100.0 / a + 0.5); }

double RelativeDiffPercent(double a, double b) { return std::floor(std::fabs((a - b) * 200.0 / (a + b)) + 0.5); }

uint32_t RotateLeft32(uint32_t v, int32_t n) {
    const unsigned shift = static_cast<unsigned>(n) & 31u;
    // Shifting a 32-bit value by 32 is undefined, hence the separate case for 0. A negative n
    // turns right: -1 masks to 31.
    return shift == 0 ? v : (v << shift) | (v >> (32u - shift));
}
