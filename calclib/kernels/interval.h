#pragma once
// An interval of real numbers whose ends may or may not belong to it:
// coordinate ranges of a-priori objects and oversteps, value ranges of norms.
// An interval open to the top ends at the largest finite double.
#include <compare>

class VInterval {
public:
    double from = 0;
    bool fromInclusive = true;
    double to = 0;
    bool toInclusive = true;

    constexpr VInterval() = default;
    // Both ends first, then both flags; the ends are stored as given.
    constexpr VInterval(double from_, double to_, bool fromInclusive_, bool toInclusive_)
        : from(from_), fromInclusive(fromInclusive_), to(to_), toInclusive(toInclusive_) {}

    // Whether p belongs to the interval, its end flags respected.
    bool Contains(double p) const;
    // Whether the two intervals share a point: an end of one lies in the
    // other, or both are the same non-empty interval with open ends.
    bool Intersects(const VInterval& other) const;

    // Orders intervals that lie one after the other; overlapping ones are
    // unordered. Equivalent only when all four members are equal; less when
    // this one ends where the other begins or before (or either of those
    // ends is not a number), whatever the end flags. So a binary search over
    // sorted disjoint intervals stops at the first one not wholly before.
    std::partial_ordering operator<=>(const VInterval& other) const;
};
