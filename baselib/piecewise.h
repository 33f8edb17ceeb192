#pragma once
// Piecewise-linear function of one variable built from a list of points.
#include <cstddef>
#include <deque>
#include <optional>
#include <vector>

#include "baselib/geometry.h"

// One piece of the function: where it holds and its line.
struct section_t {
    range_t range;
    line_t line;

    section_t() = default;
    section_t(const range_t& range_, const line_t& line_) : range(range_), line(line_) {}
};

class VPiecewise {
public:
    // Points in ascending order of x. Unbounded: the first and last lines
    // extend over every finite x. Throws std::runtime_error without points.
    VPiecewise(const std::deque<point_t>& points, bool bounded);
    VPiecewise(const std::vector<point_t>& points, bool bounded);

    // Appends a section and keeps the list in section order.
    void AddSection(const section_t& section);
    // The section for x, or nullptr; remembered for the next lookup.
    const section_t* FindSection(double x);
    // Throws std::runtime_error when no section is found for x; 0 when the
    // section found does not hold x.
    double GetValue(double x);

private:
    template <class Points>
    void Build(const Points& points, bool bounded);

    std::vector<section_t> sections_;
    std::optional<size_t> last_;
};
