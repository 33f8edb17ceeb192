#pragma once
// Conversions between the track's own units: curvature in 50000/R (R in
// metres), versines in millimetres on the 17.4 m + 4.1 m chord, speeds in
// km/h, cant in millimetres.

// The radius taken for straight track, metres.
constexpr double STRAIGHT_RADIUS = 50000.0;

// 50000/k, or 50000 when |k| <= 1.
double CurvatureToRadius(double k);
// 50000/k, or the largest double when k is 0.
double CurvatureToRadiusUnlimited(double k);
// 1 <= R < 50000.
bool IsRadiusInRange(double radius);

double CurvatureToVersine(double k);
// With chord legs l1 and l2 in metres.
double CurvatureToVersine(double k, double l1, double l2);
double VersineToCurvature(double f);
double VersineToCurvature(double f, double l1, double l2);
// Exact radius of the circle through the chord ends and the measured point;
// 50000 when |f| < 1 mm. Signed as f.
double VersineToRadius(double f);

// Unbalanced lateral acceleration, m/s^2, at speed V (km/h), curvature k and cant h (mm).
// Inline: the calculations call these at every sample.
inline double CalcAnp(double V, double k, double h) { return V * V * k / 650000.0 - h * 0.0061; }
// Its rate of change between x1 and x2 (m), m/s^3; 0 when x1 equals x2.
inline double CalcPsi(double V, double anp1, double anp2, double x1, double x2) {
    if (x2 == x1) return 0.0;
    return (anp2 - anp1) * V / ((x2 - x1) * 3.6);
}
inline double KmhToMs(double v) { return v * 1000.0 / 3600.0; }

// Distance in metres between two points given by latitude and longitude in radians.
double GreatCircleDistance(double lat1, double lon1, double lat2, double lon2);
