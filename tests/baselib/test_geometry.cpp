/*
 * Checks the plane geometry, track unit, track quality and rounding functions, mostly through
 * tables of inputs and expected numbers. Lines are held as a, b and c with ax + by + c = 0, and
 * many tests compare these raw coefficients, so a change of scale or sign breaks them even if the
 * line is the same. The edge rules matter as much as the formulas: vertical or parallel lines, too
 * few points, values at a limit, NaN and negative halves. The last test compares RoundTo with a
 * plain reference bit by bit.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>
#include <random>
#include <cstring>
#include <deque>
#include <limits>
#include <stdexcept>
#include <string>

#include "baselib/geometry.h"
#include "baselib/rounding.h"
#include "baselib/trackquality.h"
#include "baselib/trackunits.h"
#include "common/test_support.h"

namespace {

constexpr double kPi = 3.141592653589793;
using testing_support::kMax;
using testing_support::kNaN;

// The coefficients are not normalised first, so 0, -1, 2 and 0, 1, -2 count as different. A
// tolerance of 0 asks for exact equality.
void ExpectLine(const line_t& l, double a, double b, double c, double tolerance = 1e-9) {
    EXPECT_NEAR(l.GetA(), a, tolerance);
    EXPECT_NEAR(l.GetB(), b, tolerance);
    EXPECT_NEAR(l.GetC(), c, tolerance);
}

// Expects a std::runtime_error whose text names this library's source and a line.
template <class F>
void ExpectRaisedAt(F f) {
    try {
        f();
        ADD_FAILURE() << "no exception";
    } catch (const std::runtime_error& e) {
        const std::string text = e.what();
        EXPECT_EQ(text.rfind("Exception raised at ", 0), 0u) << text;
        EXPECT_NE(text.find("geometry.cpp:"), std::string::npos) << text;
        // The cast is needed because isdigit is undefined for negative character values. A digit
        // at the end shows that the line number closes the text.
        EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(text.back()))) << text;
    }
}

}  // namespace

TEST(Geometry, LinesThroughPoints) {
    // Points at equal height give the fixed form 0, -1, y, whatever their distance, and two equal
    // points are treated the same way. Otherwise a is y1 - y2 and b is x2 - x1, so (0, 0) and (2,
    // 2) give -2 and 2.
    ExpectLine(LineBy2Points({3, 2}, {7, 2}), 0, -1, 2);
    ExpectLine(LineBy2Points({0, 0}, {2, 2}), -2, 2, 0);
    ExpectLine(LineBy2Points({5, 5}, {5, 5}), 0, -1, 5);
    // Vertical line: b is 0, GetY is not finite, the slope counts as 0.
    const line_t vertical = LineBy2Points({4, 0}, {4, 10});
    EXPECT_EQ(vertical.GetB(), 0.0);
    EXPECT_FALSE(std::isfinite(vertical.GetY(4)));
    EXPECT_EQ(vertical.GetSlope(), 0.0);

    const line_t l = LineBy2Points({0, 1}, {2, 5});
    EXPECT_DOUBLE_EQ(l.GetY(3), 7.0);
    EXPECT_DOUBLE_EQ(l.GetSlope(), 2.0);
    EXPECT_TRUE(l.IsParallel(LineBy2Points({0, 0}, {1, 2})));
    EXPECT_FALSE(l.IsParallel(line_t::Horizontal(3)));
    ExpectLine(line_t::Horizontal(3), 0, -1, 3);
    EXPECT_DOUBLE_EQ(line_t::Horizontal(3).GetY(-100), 3.0);

    // The angle is counted from the y axis towards the x axis: a quarter turn gives a horizontal
    // line, and an eighth gives slope 1.
    ExpectLine(LineByPointAndAngle({2, 3}, kPi / 2), 0, -1, 3);
    const line_t diagonal = LineByPointAndAngle({1, 1}, kPi / 4);
    EXPECT_NEAR(diagonal.GetY(5), 5.0, 1e-12);
}

TEST(Geometry, IntersectionsAndAngles) {
    const point_t p = IntersectLines(line_t(1, -1, 0), line_t(1, 1, -2));
    EXPECT_DOUBLE_EQ(p.x, 1.0);
    EXPECT_DOUBLE_EQ(p.y, 1.0);
    // Parallel lines give the point (0, 0) and no error, the same value as a true crossing at the
    // origin.
    const point_t none = IntersectLines(line_t(1, -1, 0), line_t(2, -2, 5));
    EXPECT_EQ(none.x, 0.0);
    EXPECT_EQ(none.y, 0.0);

    // The angle is signed, and swapping the two lines turns its sign.
    EXPECT_NEAR(AngleBetweenLines(line_t(1, -1, 0), line_t::Horizontal(2)).GetRadians(), kPi / 4, 1e-15);
    EXPECT_NEAR(AngleBetweenLines(line_t::Horizontal(2), line_t(1, -1, 0)).GetRadians(), -kPi / 4, 1e-15);
    // A vertical line counts as slope 0.
    EXPECT_EQ(AngleBetweenLines(line_t(1, 0, -3), line_t::Horizontal(1)).GetRadians(), 0.0);
}

TEST(Geometry, CircleByThreePoints) {
    const circle_t c = CircleBy3Points({0, 0}, {1, 1}, {2, 0});
    EXPECT_NEAR(c.x, 1.0, 1e-12);
    EXPECT_NEAR(c.y, 0.0, 1e-12);
    EXPECT_NEAR(c.r, 1.0, 1e-12);
    // All three points lie 5 from the origin, two of them through the 3-4-5 triangle, so centre
    // and radius are known without calculation.
    const circle_t big = CircleBy3Points({-3, 4}, {5, 0}, {0, -5});
    EXPECT_NEAR(big.x, 0.0, 1e-12);
    EXPECT_NEAR(big.y, 0.0, 1e-12);
    EXPECT_NEAR(big.r, 5.0, 1e-12);

    // Points on one line and points that coincide have no circle through them, and both raise an
    // error.
    ExpectRaisedAt([] { CircleBy3Points({0, 0}, {1, 1}, {2, 2}); });
    ExpectRaisedAt([] { CircleBy3Points({0, 0}, {0, 0}, {2, 1}); });
}

TEST(Geometry, LineFitAccumulator) {
    line_fit_t fit;
    // An empty fit has a zero determinant, and b becomes the machine epsilon in its place, so that
    // GetY can still divide by it.
    ExpectLine(fit.GetLine(), 0, 2.220446049250313e-16, 0, 0);
    for (double x : {0.0, 1.0, 2.0, 3.0}) fit.Add({x, 3 * x - 1});
    EXPECT_EQ(fit.n, 4u);
    EXPECT_DOUBLE_EQ(fit.GetLine().GetY(10), 29.0);

    line_fit_t sameX;
    sameX.Add({2, 1});
    sameX.Add({2, 5});
    // With both x equal to 2 the determinant is 2 * 8 - 4 * 4 = 0, so the same epsilon stands in
    // for b.
    EXPECT_EQ(sameX.GetLine().GetB(), 2.220446049250313e-16);

    mean_t mean;
    EXPECT_EQ(mean.GetMean(), 0.0);
    for (double v : {1.0, 2.0, 3.0, 4.0}) mean.Add(v);
    EXPECT_DOUBLE_EQ(mean.GetMean(), 2.5);
    EXPECT_EQ(mean.values, (std::vector<double>{1, 2, 3, 4}));
}

TEST(Geometry, FitLineThroughGroupMedians) {
    std::deque<point_t> diagonal;
    for (int i = 8; i >= 0; --i) diagonal.push_back({double(i), double(i)});  // order does not matter
    // The nine points form three groups by x with medians (1, 1), (4, 4) and (7, 7). The
    // determinant is 3 * 66 - 12 * 12 = 54, which gives a = 54 and b = -54.
    ExpectLine(FitLine(diagonal), 54, -54, 0);
    // The caller's points must keep their order, so any sorting has to happen on a copy.
    EXPECT_EQ(diagonal.front().x, 8.0);

    // Outliers in the outer groups do not pull the line: y = 2x + 1.
    std::deque<point_t> noisy;
    for (int i = 0; i < 9; ++i) noisy.push_back({double(i), 2.0 * i + 1});
    noisy[1].y = 100;
    noisy[7].y = -100;
    // In the first group the y values 1, 100 and 5 have the median 5, which belongs to (2, 5).
    // With (4, 9) and (6, 13) that lies on y = 2x + 1 and gives 21. Medians of x and y taken
    // separately would give (1, 5), (4, 9), (7, 13) and only 17.
    EXPECT_DOUBLE_EQ(FitLine(noisy).GetY(10), 21.0);

    // Three points: one per group, the least-squares line through all three.
    const std::deque<point_t> three = {{2, 1}, {0, 0}, {1, 2}};
    line_fit_t fit3;
    for (const point_t& p : three) fit3.Add(p);
    ExpectLine(FitLine(three), fit3.GetLine().GetA(), fit3.GetLine().GetB(), fit3.GetLine().GetC());

    // Five points: groups of 2, 1 and 2, each represented by the mean of its two points.
    const std::deque<point_t> five = {{0, 0}, {1, 10}, {2, 2}, {3, 3}, {4, -20}};
    line_fit_t fit5;
    fit5.Add({0.5, 5});
    fit5.Add({2, 2});
    fit5.Add({3.5, -8.5});
    ExpectLine(FitLine(five), fit5.GetLine().GetA(), fit5.GetLine().GetB(), fit5.GetLine().GetC());

    // Four points raise an error although three and five are accepted, so the rule is not a plain
    // minimum.
    for (size_t n : {0u, 1u, 2u, 4u}) {
        std::deque<point_t> few;
        for (size_t i = 0; i < n; ++i) few.push_back({double(i), double(i)});
        SCOPED_TRACE(n);
        ExpectRaisedAt([&] { FitLine(few); });
    }

    // This limit of nine looks at the count alone and is stricter than FitLine, which also accepts
    // three or five points.
    EXPECT_FALSE(CanFitLine(std::deque<point_t>(8)));
    EXPECT_TRUE(CanFitLine(std::deque<point_t>(9)));
}

TEST(Geometry, RangeContains) {
    const struct {
        range_t range;
        double x;
        bool contains;
    } cases[] = {
        {{0, true, 10, true}, 0, true},     {{0, true, 10, true}, 10, true},   {{0, false, 10, true}, 0, false},
        {{0, true, 10, false}, 10, false},  {{0, false, 10, false}, 5, true},  {{0, true, 10, true}, -1e-300, false},
        {{3, true, 3, true}, 3, true},      {{3, true, 3, true}, 3.0000001, false}, {{3, false, 3, true}, 3, false},
        {{0, true, 10, true}, kNaN, false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.range.Contains(c.x), c.contains)
            << c.range.min << (c.range.min_included ? "[" : "(") << c.range.max << " x=" << c.x;
    }
}

TEST(Geometry, AnglesAndTexts) {
    const angle_t a(0.5);
    EXPECT_EQ(a.GetDegrees(), 28.0);
    EXPECT_EQ(a.GetMinutes(), 38.0);
    EXPECT_NEAR(a.GetSeconds(), 52.4, 0.05);
    // 0.5 radians is 28 degrees, 38 minutes and 52.4 seconds; the text cuts the seconds down and
    // does not round them, as 30.5 below becomes 30. A minus sign stands once in front, and zero
    // gives an empty text.
    EXPECT_EQ(AngleToDMSText(angle_t(0.5)), L"28\u00B038'52\"");
    EXPECT_EQ(AngleToDMSText(angle_t(-0.5)), L"-28\u00B038'52\"");
    EXPECT_EQ(AngleToDMSText(angle_t(0.0)), L"");
    // Under one second: a 0 before the double quote.
    EXPECT_EQ(AngleToDMSText(angle_t(0.5 / 3600 * kPi / 180)), L"0\"");
    // No degrees: minutes and seconds only.
    EXPECT_EQ(AngleToDMSText(angle_t((12.0 / 60 + 30.5 / 3600) * kPi / 180)), L"12'30\"");

    EXPECT_DOUBLE_EQ(angle_t::FromDMS(1, 30, 0).GetRadians(), 1.5 * kPi / 180);
    // The three parts are simply added with their own signs, so -1 degree and 30 minutes make -0.5
    // degrees, not -1.5.
    EXPECT_DOUBLE_EQ(angle_t::FromDMS(-1, 30, 0).GetRadians(), -0.5 * kPi / 180);
    EXPECT_DOUBLE_EQ(angle_t::FromDMS(0, 0, 36).GetRadians(), 0.01 * kPi / 180);

    const struct {
        double slope;
        const wchar_t* text;
    } slopes[] = {
        {0.002, L"0"}, {-0.004, L"0"}, {0.02, L"1/50"}, {-0.04, L"-1/25"}, {0.01, L"0"}, {-0.01, L"0"}, {0.0, L"0"},
        {0.25, L"1/4"},    {0.4, L"1/3"},       {-0.4, L"-1/3"}, {0.0101, L"1/99"},
    };
    for (const auto& c : slopes) EXPECT_EQ(SlopeToText(c.slope), c.text) << c.slope;

    EXPECT_DOUBLE_EQ(TrapezoidArea({0, 2}, {4, 6}), 16.0);
    // The area carries the sign of the x direction: (0 - 4) * (2 + 6) / 2 = -16.
    EXPECT_DOUBLE_EQ(TrapezoidArea({4, 2}, {0, 6}), -16.0);
}

TEST(TrackUnits, CurvatureRadiusVersine) {
    const struct {
        double k, radius;
    } radii[] = {{0.5, 50000}, {-0.5, 50000}, {1, 50000}, {-1, 50000}, {-100, -500}, {2, 25000}, {0, 50000}};
    for (const auto& c : radii) EXPECT_DOUBLE_EQ(CurvatureToRadius(c.k), c.radius) << c.k;
    EXPECT_EQ(CurvatureToRadiusUnlimited(0), kMax);
    EXPECT_DOUBLE_EQ(CurvatureToRadiusUnlimited(0.5), 100000);
    EXPECT_DOUBLE_EQ(CurvatureToRadiusUnlimited(-2), -25000);

    EXPECT_TRUE(IsRadiusInRange(1));
    EXPECT_TRUE(IsRadiusInRange(49999.9));
    EXPECT_FALSE(IsRadiusInRange(0.999));
    // The lower limit 1 is included and the upper limit 50000 is not, so a radius held at the
    // limit counts as out of range.
    EXPECT_FALSE(IsRadiusInRange(50000));
    EXPECT_FALSE(IsRadiusInRange(-500));

    // The result agrees with 100 * f / (a * b), where 17.4 and 4.1 give the same as leaving both
    // arguments out: 1000 / 71.34 = 14.017. With 10 and 10 a versine of 5 gives 5.
    EXPECT_NEAR(VersineToCurvature(10), 14.017381553125878, 1e-12);
    EXPECT_NEAR(CurvatureToVersine(14.017381553125878), 10.0, 1e-12);
    EXPECT_NEAR(VersineToCurvature(10, 17.4, 4.1), VersineToCurvature(10), 1e-12);
    EXPECT_NEAR(CurvatureToVersine(7, 17.4, 4.1), CurvatureToVersine(7), 1e-12);
    EXPECT_NEAR(VersineToCurvature(5, 10, 10), 5.0, 1e-12);

    // The direct way gives 3567.0127 and the way through the curvature 3567.0, so the two are not
    // interchangeable at this tolerance.
    EXPECT_NEAR(VersineToRadius(10), 3567.0127, 1e-4);
    EXPECT_NEAR(VersineToRadius(-10), -3567.0127, 1e-4);
    EXPECT_NEAR(CurvatureToRadius(VersineToCurvature(10)), 3567.0, 1e-6);
    // Versines below 1 in size give the limit of 50000, positive even for -0.99; from 1 on the
    // formula applies.
    for (double f : {0.0, 0.5, -0.99}) EXPECT_EQ(VersineToRadius(f), 50000.0) << f;
    EXPECT_NEAR(VersineToRadius(1), 35670.0165, 1e-4);
}

TEST(TrackUnits, AccelerationSpeedDistance) {
    EXPECT_NEAR(CalcAnp(100, 50, 50), 0.4642, 1e-4);
    EXPECT_NEAR(CalcAnp(0, 50, 100), -0.61, 1e-12);
    // 72 km/h is 20 m/s, and a change of 0.3 over 30 gives 0.3 / 30 * 20 = 0.2. Two equal
    // positions give 0 and no division by zero.
    EXPECT_NEAR(CalcPsi(72, 0.1, 0.4, 100, 130), 0.2, 1e-12);
    EXPECT_EQ(CalcPsi(72, 0.1, 0.4, 100, 100), 0.0);
    EXPECT_DOUBLE_EQ(KmhToMs(36), 10.0);

    EXPECT_EQ(GreatCircleDistance(0.9, 0.5, 0.9, 0.5), 0.0);
    EXPECT_NEAR(GreatCircleDistance(0, 0, kPi / 180, 0), 111132.874, 1e-3);
    // A quarter circle is 90 times the one-degree distance above, and a degree along the equator
    // equals one along a meridian, so the model is a sphere.
    EXPECT_NEAR(GreatCircleDistance(0, 0, kPi / 2, 0), 10001958.678, 1e-3);
    EXPECT_NEAR(GreatCircleDistance(0, 0, 0, kPi / 180), GreatCircleDistance(0, 0, kPi / 180, 0), 1e-6);
}

TEST(TrackQuality, Index) {
    // Four weights of zero leave nothing to average, and -1 marks that case.
    EXPECT_EQ(SsspIndex(1, 2, 3, 4, 0, 0, 0, 0), -1.0f);
    EXPECT_EQ(SsspIndexExperimental(1, 2, 3, 4, 0, 0, 0, 0), -1.0f);
    // The results agree with a weighted mean of the values divided by 2.1, 2.1, 2 and 3. In the
    // experimental index the last divisor is 2, so the fourth share is 1.5 and the mean 4.5 / 4 =
    // 1.125.
    EXPECT_FLOAT_EQ(SsspIndex(2.1f, 2.1f, 2, 3, 1, 1, 1, 1), 1.0f);
    EXPECT_FLOAT_EQ(SsspIndexExperimental(2.1f, 2.1f, 2, 3, 1, 1, 1, 1), 1.125f);
    EXPECT_FLOAT_EQ(SsspIndex(4.2f, 9, 9, 9, 2, 0, 0, 0), 2.0f);
    EXPECT_FLOAT_EQ(SsspIndex(0, 0, 0, 6, 0, 0, 0, 3), 2.0f);
    EXPECT_FLOAT_EQ(SsspIndexExperimental(0, 0, 0, 6, 0, 0, 0, 3), 3.0f);
}

TEST(TrackQuality, Speed) {
    const struct {
        double index, speed;
    } cases[] = {
        {0.1, 250},  {0.4, 250},  {-1e300, 250}, {0.42, 235}, {0.44, 220}, {2.0, 52.5},
        {1.0, 120},  {2.75, 15},  {3.0, 15},     {1e300, 15}, {-1.0, 250}, {0.7, 156.6666666666667},
    };
    for (const auto& c : cases) EXPECT_NEAR(SsspSpeed(c.index), c.speed, 1e-9) << c.index;
    EXPECT_TRUE(std::isnan(SsspSpeed(kNaN)));
}

TEST(Rounding, Functions) {
    const struct {
        double x, rounded;
    } rounds[] = {{2.5, 3}, {-2.5, -2}, {1.49, 1}, {-1.5, -1}, {-1.51, -2}};
    for (const auto& c : rounds) EXPECT_EQ(Round(c.x), c.rounded) << c.x;
    // Zero, negative zero included, counts as positive.
    const struct { double v, sign; } signs[] = {{0.0, 1}, {-0.0, 1}, {1e-300, 1}, {-1e-300, -1}, {-7.5, -1}, {3, 1}};
    for (const auto& c : signs) EXPECT_EQ(SignOf(c.v), c.sign) << c.v;

    const struct {
        double x;
        int n;
        double rounded;
    } roundTo[] = {{1.25, 1, 1.3}, {1.25, -1, 1.25}, {1234.5, -2, 1200}, {1250, -2, 1300},
                   {2.5, 0, 3},    {1.2345, 3, 1.235}, {1.5, -3, 0},     {-1.25, 1, -1.2}};
    for (const auto& c : roundTo) EXPECT_DOUBLE_EQ(RoundTo(c.x, c.n), c.rounded) << c.x << " " << c.n;

    EXPECT_DOUBLE_EQ(RoundToStep(7.3, 0.5), 7.5);
    EXPECT_DOUBLE_EQ(RoundToStep(7.2, 0.5), 7.0);
    // The quotient is rounded with halves upwards: -7.25 / 0.5 = -14.5 becomes -14, and times 0.5
    // that is -7.
    EXPECT_DOUBLE_EQ(RoundToStep(-7.25, 0.5), -7.0);
    EXPECT_DOUBLE_EQ(RoundToStep(26, 25), 25.0);

    EXPECT_TRUE(IsAlmostEqual(1.0, 1.0));
    // Only the value itself and its direct neighbours among the doubles count as equal; two steps
    // away is already different. Zero and the smallest negative number pass as neighbours across
    // the sign.
    EXPECT_TRUE(IsAlmostEqual(1.0, std::nextafter(1.0, 2.0)));
    EXPECT_TRUE(IsAlmostEqual(1.0, std::nextafter(1.0, 0.0)));
    EXPECT_FALSE(IsAlmostEqual(1.0, std::nextafter(std::nextafter(1.0, 2.0), 2.0)));
    EXPECT_FALSE(IsAlmostEqual(1.0, 1.000001));
    EXPECT_TRUE(IsAlmostEqual(0.0, -std::numeric_limits<double>::denorm_min()));
    EXPECT_FALSE(IsAlmostEqual(kNaN, kNaN));

    EXPECT_EQ(PercentDiff(100, 90), 10.0);
    EXPECT_EQ(PercentDiff(100, 110), 10.0);
    // The size of the difference is divided by the signed first value, so a negative base gives a
    // negative percentage and a base of 0 gives infinity. RelativeDiffPercent gives the same in
    // either order: 10 / 90 is 11.1, rounded to 11.
    EXPECT_EQ(PercentDiff(-100, -90), -10.0);
    EXPECT_TRUE(std::isinf(PercentDiff(0, 1)));
    EXPECT_EQ(RelativeDiffPercent(100, 90), 11.0);
    EXPECT_EQ(RelativeDiffPercent(90, 100), 11.0);

    const struct {
        uint32_t v;
        int n;
        // The count is taken modulo 32, so 36 acts as 4 and -4 as 28, which is four to the right.
        // Shifting a 32-bit value by 32 is undefined in C++, which makes the counts 0 and 32 worth
        // testing.
        uint32_t r;
    } rotations[] = {{0x80000001u, 1, 0x00000003u}, {0x12345678u, 0, 0x12345678u}, {0x12345678u, 32, 0x12345678u},
                     {0x12345678u, 4, 0x23456781u}, {0x12345678u, 36, 0x23456781u}, {0x12345678u, -4, 0x81234567u}};
    for (const auto& c : rotations) EXPECT_EQ(RotateLeft32(c.v, c.n), c.r) << c.n;
}

// RoundTo against its definition with std::pow, bit for bit, over every
// digit count from -4 to 24 and random, halfway and awkward values.
TEST(Rounding, RoundToAsWithPow) {
    auto reference = [](double x, int32_t n) {
        if (n == -1) return x;
        const double scale = std::pow(10.0, n);
        return std::floor(scale * x + 0.5) / scale;
    };
    // Comparing the bits tells 0.0 from -0.0 and lets a NaN match itself, neither of which ==
    // would do.
    auto bits = [](double x) {
        std::uint64_t b;
        std::memcpy(&b, &x, sizeof b);
        return b;
    };
    std::vector<double> values = {0.0, -0.0, kNaN, INFINITY, -INFINITY, kMax, -kMax, 1e-310, -1e-310,
                                  0.5, -0.5, 2.5, 1.005, 0.045, 123456.785, 1e15 + 0.5, 4503599627370497.0};
    // The fixed seed keeps the values the same from run to run, so a mismatch can be repeated.
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> uniform(-1000, 1000);
    std::uniform_int_distribution<int> exponent(-300, 300);
    for (int i = 0; i < 2000; ++i) values.push_back(uniform(random));
    for (int i = 0; i < 500; ++i) values.push_back(std::ldexp(uniform(random), exponent(random)));
    // Whole hundredths plus 0.005 fall at or just beside a halfway point for two digits, where the
    // slightest difference in scaling changes the result.
    for (int i = 0; i < 500; ++i) values.push_back(std::floor(uniform(random) * 100) / 100 + 0.005);
    for (int32_t k = -4; k <= 24; ++k) {
        // Read back so that the compiler cannot fold the reference's powers.
        volatile int32_t opaque = k;
        const int32_t n = opaque;
        for (double x : values) ASSERT_EQ(bits(RoundTo(x, n)), bits(reference(x, n))) << x << " " << n;
    }
}
