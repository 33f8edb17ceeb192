/*
 * Converts between curvature, radius and versine and measures distances over the globe, in
 * functions that share no state.
 */
#include "baselib/trackunits.h"

#include <cmath>
#include <limits>

namespace {
// 100/(17.4 * 4.1): curvature per millimetre of versine.
constexpr double kVersineFactor = 1.4017381553125878;
}  // namespace

// The sign survives only beyond the limit: -100 gives -500, but -0.5 gives +50000.
double CurvatureToRadius(double k) { return std::fabs(k) > 1.0 ? STRAIGHT_RADIUS / k : STRAIGHT_RADIUS; }

double CurvatureToRadiusUnlimited(double k) {
    return k != 0.0 ? STRAIGHT_RADIUS / k : std::numeric_limits<double>::max();
}

bool IsRadiusInRange(double radius) { return radius >= 1.0 && radius < STRAIGHT_RADIUS; }

double CurvatureToVersine(double k) { return k / kVersineFactor; }

// Legs of 17.4 and 4.1 give 100 / 71.34, about 1.4017, the fixed factor above.
double CurvatureToVersine(double k, double l1, double l2) { return k / (100.0 / (l1 * l2)); }

double VersineToCurvature(double f) { return f * kVersineFactor; }

double VersineToCurvature(double f, double l1, double l2) { return (100.0 / (l1 * l2)) * f; }

double VersineToRadius(double f) {
    if (std::fabs(f) < 1.0) return STRAIGHT_RADIUS;
    // In metres; the test above keeps it from zero. A versine of 100 gives u = 0.1 and a radius of
    // about 356.8.
    const double u = f / 1000.0;
    const double r = 0.5 * std::sqrt(u * u + 319.57 + 5089.4 / (u * u));
    return std::copysign(r, f);
}

double GreatCircleDistance(double lat1, double lon1, double lat2, double lon2) {
    const double sLon = std::sin((lon2 - lon1) * 0.5);
    const double sLat = std::sin((lat2 - lat1) * 0.5);
    const double h = sLon * sLon * std::cos(lat1) * std::cos(lat2) + sLat * sLat;
    // Haversine formula: the arcsine is half the central angle, so the factor is a diameter, not a
    // radius.
    return std::asin(std::sqrt(h)) * 12734889.314245;
}
