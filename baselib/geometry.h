#pragma once
// Plane geometry: points, straight lines, circles, angles, intervals and the
// line-fitting and mean accumulators used by the track calculations.
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

struct point_t {
    double x = 0.0;
    double y = 0.0;

    point_t() = default;
    point_t(double x_, double y_) : x(x_), y(y_) {}
};

// The line a*x + b*y + c = 0.
class line_t {
public:
    line_t() = default;
    line_t(double a, double b, double c) : a_(a), b_(b), c_(c) {}

    // The line y = v.
    static line_t Horizontal(double v) { return line_t(0.0, -1.0, v); }

    double GetA() const { return a_; }
    double GetB() const { return b_; }
    double GetC() const { return c_; }

    // -(a*x + c)/b; b is not checked.
    double GetY(double x) const { return -(a_ * x + c_) / b_; }
    // -a/b, or 0 for a vertical line.
    double GetSlope() const;
    bool IsParallel(const line_t& other) const;

private:
    double a_ = 0.0;
    double b_ = 0.0;
    double c_ = 0.0;
};

struct circle_t {
    double x = 0.0;  // centre
    double y = 0.0;
    double r = 0.0;  // radius

    circle_t() = default;
    circle_t(double x_, double y_, double r_) : x(x_), y(y_), r(r_) {}
};

// An angle in radians.
class angle_t {
public:
    angle_t() = default;
    explicit angle_t(double radians) : value_(radians) {}

    // The sign of the degrees does not carry to the minutes and seconds.
    static angle_t FromDMS(int32_t degrees, int32_t minutes, int32_t seconds);

    double GetRadians() const { return value_; }
    // Whole degrees, whole minutes and the seconds (not rounded) of |value|.
    double GetDegrees() const;
    double GetMinutes() const;
    double GetSeconds() const;

private:
    double value_ = 0.0;
};

// An interval whose ends are each open or closed.
struct range_t {
    double min = 0.0;
    bool min_included = true;
    double max = 0.0;
    bool max_included = true;

    range_t() = default;
    range_t(double min_, bool min_included_, double max_, bool max_included_)
        : min(min_), min_included(min_included_), max(max_), max_included(max_included_) {}

    bool Contains(double x) const {
        return (x > min || (min_included && x == min)) && (x < max || (max_included && x == max));
    }
    bool operator==(const range_t& other) const = default;
};

// Least-squares accumulator.
struct line_fit_t {
    double Sy = 0.0;
    double Sx = 0.0;
    double Sxx = 0.0;
    double Sxy = 0.0;
    uint64_t n = 0;

    void Add(const point_t& p);
    // The regression line of y on x.
    line_t GetLine() const;
};

// Arithmetic-mean accumulator.
struct mean_t {
    std::vector<double> values;
    double sum = 0.0;

    void Add(double v);
    // 0 when nothing was added.
    double GetMean() const;
};

line_t LineBy2Points(const point_t& p1, const point_t& p2);
// The line through p whose slope is tan(pi/2 - phi).
line_t LineByPointAndAngle(const point_t& p, double phi);
// (0, 0) for parallel lines.
point_t IntersectLines(const line_t& l1, const line_t& l2);
angle_t AngleBetweenLines(const line_t& l1, const line_t& l2);
// Throws std::runtime_error when the points lie on one line.
circle_t CircleBy3Points(const point_t& p1, const point_t& p2, const point_t& p3);

// Resistant line through the medians of three groups of points.
// Throws std::runtime_error when a group is empty (0, 1, 2 or 4 points).
line_t FitLine(const std::deque<point_t>& points);
// True when there are enough points for FitLine to be used.
bool CanFitLine(const std::deque<point_t>& points);

// Area under the segment p1-p2 down to y = 0.
double TrapezoidArea(const point_t& p1, const point_t& p2);

// "0" for a flat slope, otherwise "1/n" or "-1/n".
std::wstring SlopeToText(double x);
// Degrees, minutes and seconds, e.g. 28°38'52".
std::wstring AngleToDMSText(const angle_t& angle);
