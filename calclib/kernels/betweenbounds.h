#pragma once
// A search that only compares its x with fixed bounds (bases, ends, starts)
// answers the same for every x strictly between two neighbouring bounds. The
// cursors of the passes that ask sample by sample keep that open interval
// around the x they last searched for and answer inside it without a search.
#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

class VBetweenBounds {
public:
    // A bound the search compares x with; NaN compares false with any x and
    // is left out.
    void Add(double bound) {
        if (!std::isnan(bound)) bounds_.push_back(bound);
    }
    // Puts the bounds in order; call once they are all added.
    void Sort() { std::sort(bounds_.begin(), bounds_.end()); }

    // Whether x lies inside the interval kept last (never for NaN).
    bool Holds(double x) const { return low_ < x && x < high_; }
    // Keeps the open interval between the bounds around x; none when x is
    // NaN or lies on a bound.
    void Keep(double x) {
        low_ = high_ = x;
        if (std::isnan(x)) return;
        const auto above = std::lower_bound(bounds_.begin(), bounds_.end(), x);
        if (above != bounds_.end() && *above == x) return;
        low_ = above == bounds_.begin() ? -kInfinity : *(above - 1);
        high_ = above == bounds_.end() ? kInfinity : *above;
    }

private:
    static constexpr double kInfinity = std::numeric_limits<double>::infinity();

    // The finite and infinite bounds, ascending after Sort.
    std::vector<double> bounds_;
    // The interval kept: low_ < x < high_ (empty at first).
    double low_ = 0, high_ = 0;
};
