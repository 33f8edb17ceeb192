/*
 * Compares intervals by their ends, with Intersects built on Contains and the ordering looking at
 * the end flags for equality alone.
 */
#include "calclib/kernels/interval.h"

bool VInterval::Contains(double p) const {
    return (fromInclusive ? p >= from : p > from) && (toInclusive ? p <= to : p < to);
}

bool VInterval::Intersects(const VInterval& other) const {
    if (Contains(other.from) || Contains(other.to) || other.Contains(from) || other.Contains(to)) return true;
    // Two equal open intervals hold no end of each other, yet share every point.
    return from < to && from == other.from && to == other.to;
}

std::partial_ordering VInterval::operator<=>(const VInterval& other) const {
    if (from == other.from && fromInclusive == other.fromInclusive && to == other.to &&
        toInclusive == other.toInclusive)
        return std::partial_ordering::equivalent;
    // For [0, 1] against [1, 2] the test 1 > 1 fails, so the result is less although both hold 1.
    if (!(to > other.from)) return std::partial_ordering::less;
    if (other.to > from) return std::partial_ordering::unordered;
    return std::partial_ordering::greater;
}
