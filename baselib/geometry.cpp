/*
 * Computes with lines in the form a*x + b*y + c = 0, which can hold vertical lines too, and with
 * circles, angles and fits. FitLine splits its points into three groups, takes a median point of
 * each and passes these to line_fit_t, whose sums give the regression line. The tests for parallel
 * lines and for points on one line compare exactly, without a tolerance.
 */
#include "baselib/geometry.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>
#include <stdexcept>
#include <string>

namespace {

constexpr double kPi = 3.141592653589793;

// "Exception raised at <source path>:<line>".
[[noreturn]] void ThrowRaisedAt(const char* source, int line) {
    // Callers pass their own __FILE__ and __LINE__, so the text names the check that failed, not
    // this helper.
    throw std::runtime_error(std::string("Exception raised at ") + source + ":" + std::to_string(line));
}

double Frac(double v) { return v - std::floor(v); }

// The sign is dropped here, so the degree, minute and second getters are never negative;
// AngleToDMSText writes the minus itself.
double AbsDegrees(double radians) { return std::fabs(radians * 180.0 / kPi); }

}  // namespace

double line_t::GetSlope() const { return b_ == 0.0 ? 0.0 : -a_ / b_; }

bool line_t::IsParallel(const line_t& other) const { return a_ * other.b_ == b_ * other.a_; }

angle_t angle_t::FromDMS(int32_t degrees, int32_t minutes, int32_t seconds) {
    return angle_t(((seconds / 60.0 + minutes) / 60.0 + degrees) * kPi / 180.0);
}

double angle_t::GetDegrees() const { return std::floor(AbsDegrees(value_)); }

double angle_t::GetMinutes() const { return std::floor(Frac(AbsDegrees(value_)) * 60.0); }

// For 0.5 radians, 28.6479 degrees, the fraction gives 38.873 minutes, and the fraction of that
// gives 52.4 seconds.
double angle_t::GetSeconds() const { return Frac(Frac(AbsDegrees(value_)) * 60.0) * 60.0; }

void line_fit_t::Add(const point_t& p) {
    ++n;
    Sx += p.x;
    Sy += p.y;
    Sxx += p.x * p.x;
    Sxy += p.x * p.y;
}

line_t line_fit_t::GetLine() const {
    const double count = static_cast<double>(n);
    double b = -(count * Sxx - Sx * Sx);
    // b is 0 when nothing was added or the points share one x; the tiny value keeps GetY from
    // dividing by zero.
    if (b == 0.0) b = 2.220446049250313e-16;
    // The points (0,1), (1,3) and (2,5) give a = 12, b = -6 and c = 6, which is y = 2x + 1.
    return line_t(count * Sxy - Sx * Sy, b, Sxx * Sy - Sxy * Sx);
}

void mean_t::Add(double v) {
    values.push_back(v);
    sum += v;
}

double mean_t::GetMean() const { return values.empty() ? 0.0 : sum / static_cast<double>(values.size()); }

line_t LineBy2Points(const point_t& p1, const point_t& p2) {
    const double a = p1.y - p2.y;
    // Two equal points end here too and give a horizontal line; the general formula would make all
    // three coefficients 0.
    if (a == 0.0) return line_t(0.0, -1.0, p1.y);
    return line_t(a, p2.x - p1.x, p1.x * p2.y - p1.y * p2.x);
}

line_t LineByPointAndAngle(const point_t& p, double phi) {
    const double k = std::tan(kPi / 2.0 - phi);
    return line_t(k, -1.0, p.y - k * p.x);
}

point_t IntersectLines(const line_t& l1, const line_t& l2) {
    const double a1 = l1.GetA(), b1 = l1.GetB(), c1 = l1.GetC();
    const double a2 = l2.GetA(), b2 = l2.GetB(), c2 = l2.GetC();
    // A crossing at the origin gives the same result, so a caller that must tell them apart asks
    // IsParallel first.
    if (a1 * b2 == b1 * a2) return point_t(0.0, 0.0);
    const double d = a1 * b2 - b1 * a2;
    return point_t(-(c1 * b2 - c2 * b1) / d, -(a1 * c2 - a2 * c1) / d);
}

angle_t AngleBetweenLines(const line_t& l1, const line_t& l2) {
    const double k1 = l1.GetSlope();
    const double k2 = l2.GetSlope();
    // The result is signed and depends on the order: slopes 1 and 0 give pi/4, slopes 0 and 1 give
    // -pi/4.
    return angle_t(std::atan((k1 - k2) / (k1 * k2 + 1.0)));
}

circle_t CircleBy3Points(const point_t& p1, const point_t& p2, const point_t& p3) {
    const double x1 = p1.x, y1 = p1.y, x2 = p2.x, y2 = p2.y, x3 = p3.x, y3 = p3.y;
    // Four times the signed area of the triangle, so 0 means the points lie on one line. For
    // (0,0), (2,0) and (0,2) it is 8, b and h are 4, and the centre is (1,1).
    const double g = 2.0 * ((y3 - y2) * (x2 - x1) - (x3 - x2) * (y2 - y1));
    if (g == 0.0) ThrowRaisedAt(__FILE__, __LINE__);
    const double b = (y2 + y1) * (y2 - y1) + (x2 + x1) * (x2 - x1);
    const double h = (y3 + y1) * (y3 - y1) + (x3 + x1) * (x3 - x1);
    const double cx = (b * (y3 - y1) - h * (y2 - y1)) / g;
    const double cy = (h * (x2 - x1) - b * (x3 - x1)) / g;
    return circle_t(cx, cy, std::sqrt((y1 - cy) * (y1 - cy) + (x1 - cx) * (x1 - cx)));
}

namespace {

// The point with the median y of a group: the mean of the one or two central points.
point_t MedianPoint(std::deque<point_t>& group) {
    // Sorts and trims the caller's group in place, which must not be empty. With one point left,
    // front and back are the same and the mean is that point.
    std::sort(group.begin(), group.end(), [](const point_t& l, const point_t& r) { return l.y < r.y; });
    while (group.size() > 2) {
        group.pop_front();
        group.pop_back();
    }
    const point_t& first = group.front();
    const point_t& last = group.back();
    return point_t((first.x + last.x) * 0.5, (first.y + last.y) * 0.5);
}

}  // namespace

line_t FitLine(const std::deque<point_t>& points) {
    std::deque<point_t> rest(points);
    std::sort(rest.begin(), rest.end(), [](const point_t& l, const point_t& r) { return l.x < r.x; });
    std::deque<point_t> left, right;
    // Takes points from both ends until the middle is no larger than the left group: 9 points
    // split 3, 3, 3 and 10 split 4, 2, 4.
    while (left.size() < rest.size()) {
        left.push_back(rest.front());
        rest.pop_front();
        if (!rest.empty()) {
            right.push_front(rest.back());
            rest.pop_back();
        }
    }
    if (left.empty() || rest.empty() || right.empty()) ThrowRaisedAt(__FILE__, __LINE__);
    line_fit_t fit;
    fit.Add(MedianPoint(left));
    fit.Add(MedianPoint(rest));
    fit.Add(MedianPoint(right));
    return fit.GetLine();
}

bool CanFitLine(const std::deque<point_t>& points) { return points.size() > 8; }

// The area is signed: it turns negative when p2 lies left of p1 and both points are above y = 0.
double TrapezoidArea(const point_t& p1, const point_t& p2) { return (p1.y + p2.y) * (p2.x - p1.x) * 0.5; }

namespace {

std::wostringstream ClassicStream() {
    std::wostringstream out;
    // The classic locale keeps a global one from grouping digits or changing the decimal point.
    out.imbue(std::locale::classic());
    return out;
}

}  // namespace

std::wstring SlopeToText(double x) {
    // Also keeps 0 away from the division below and the number after the slash at 100 or less;
    // 0.02 gives "1/50".
    if (x >= -0.01 && x <= 0.01) return L"0";
    std::wostringstream out = ClassicStream();
    out << (x >= 0.0 ? 1 : -1) << L'/' << std::round(std::fabs(1.0 / x));
    return out.str();
}

std::wstring AngleToDMSText(const angle_t& angle) {
    std::wostringstream out = ClassicStream();
    if (!(angle.GetRadians() >= 0.0)) out << L'-';
    const double degrees = angle.GetDegrees();
    // Parts that are 0 are left out, so an angle of 0 gives an empty text.
    if (degrees != 0.0) out << degrees << L'\u00B0';
    const double minutes = angle.GetMinutes();
    if (minutes != 0.0) out << minutes << L'\'';
    const double seconds = angle.GetSeconds();
    if (seconds != 0.0) out << std::floor(seconds) << L'"';
    return out.str();
}
