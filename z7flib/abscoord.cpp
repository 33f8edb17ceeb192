#include "z7flib/abscoord.h"

#include <cmath>

std::int64_t VAbsCoordData::FindIndex(double x, bool clamp) const {
    const std::vector<double>& c = values_;
    const auto n = static_cast<std::int64_t>(c.size());
    if (n == 0 || std::isnan(x)) return -1;
    if (clamp) {
        if (x <= c[0]) return 0;
        if (x >= c[n - 1]) return n - 1;
    }
    std::int64_t lo = 0, hi = n - 1, result = -1;
    if (x < c[lo]) return -1;
    do {
        if (c[hi] < x) return result;
        if (c[lo] == x) return lo;
        if (c[hi] == x) return hi;
        // Here c[lo] < x < c[hi], unless the coordinates hold a NaN: the
        // probe is kept inside [lo, hi] whatever they hold. Not negative,
        // it is floored by the conversion.
        double probe = lo + (hi - lo) * (x - c[lo]) / (c[hi] - c[lo]);
        if (!(probe >= lo)) probe = static_cast<double>(lo);
        if (!(probe <= hi)) probe = static_cast<double>(hi);
        const auto m = static_cast<std::int64_t>(probe);
        result = m;
        if (x > c[m])
            lo = m + 1;
        else if (c[m] > x)
            hi = m - 1;
        else
            return m;
        if (lo > hi) return result;
    } while (x >= c[lo]);
    return result;
}

std::int64_t VAbsCoordData::FindIndexBefore(double x, bool clamp) const {
    const std::int64_t i = FindIndex(x, clamp);
    if (i < 0 || static_cast<std::size_t>(i) >= values_.size()) return -1;
    if (x > values_[i]) return i;
    if (i == 0) return clamp ? 0 : -1;
    return i - 1;
}

std::int64_t VAbsCoordData::FindIndexAfter(double x, bool clamp) const {
    const std::int64_t i = FindIndex(x, clamp);
    if (i < 0 || static_cast<std::size_t>(i) >= values_.size()) return -1;
    if (values_[i] > x) return i;
    if (static_cast<std::size_t>(i) + 1 < values_.size()) return i + 1;
    return clamp ? static_cast<std::int64_t>(values_.size()) - 1 : -1;
}

std::pair<std::optional<std::int64_t>, std::optional<std::int64_t>> VAbsCoordData::GetWindow(double x, double length,
                                                                                             bool clamp) const {
    return {FindIndex(x - length / 2, clamp), FindIndex(x + length / 2, clamp)};
}

double VAbsCoordData::GetMeanStep(std::size_t a, std::size_t b) const {
    if (!(a < b && b < values_.size())) return 0;
    double sum = 0;
    for (std::size_t k = a; k < b; ++k) sum += values_[k + 1] - values_[k];
    return sum / static_cast<double>(b - a);
}

double VAbsCoordData::GetMeanStep() const {
    if (values_.size() < 2) return 0;
    return (values_.back() - values_.front()) / static_cast<double>(values_.size() - 1);
}

double VAbsCoordData::GetLast() const { return values_.empty() ? 0 : values_.back(); }
