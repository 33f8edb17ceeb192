#pragma once
// The means of index windows of a parameter, bit for bit what
// VParameter::GetMean (a, b) gives, without summing most windows sample by
// sample.
//
// GetMean adds the floats of a..b in index order in a double. That sum
// rounds at no step when every value is a multiple of 2^q and the count
// times the largest magnitude stays within 2^(53 + q): then it is the exact
// sum, which the difference of two exact fixed-point prefix sums gives as
// well; those are made a block at a time as the windows reach them. Blocks
// of samples keep the smallest step and the largest magnitude that decide
// it, in a table of runs of blocks that answers a window with two of them (a
// few for a very long one); a window for which the blocks cannot prove it
// (and every window while the parameter's mean cache is on) is asked of
// GetMean itself.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "calclib/kernels/blockprefixes.h"

class VParameter;

class VExactWindowMeans {
public:
    // Reads the values as they are now; the parameter must not change while
    // this object is used.
    explicit VExactWindowMeans(VParameter& parameter);

    // parameter.GetMean (a, b).
    double Mean(std::size_t a, std::size_t b) const;
    // Whether Mean takes a..b from the prefix sums.
    bool IsExact(std::size_t a, std::size_t b) const;

private:
    VParameter& parameter_;
    // The non-zero span, as GetMean guards it.
    std::int64_t first_ = -1;
    std::int64_t last_ = -1;
    // Values are counted in units of 2^scale_ in the prefix sums.
    int scale_ = 0;
    double unit_ = 1;
    // The value in units, modulo 2^128 (0 where it cannot be held: its
    // block is never summed here).
    struct VAddUnits {
        int scale;
        unsigned __int128 operator()(unsigned __int128 prefix, float value) const;
    };
    // Prefix k: the samples below k in units, modulo 2^128; none while
    // the mean cache is on.
    std::optional<VBlockPrefixes<unsigned __int128, VAddUnits>> prefixes_;
    std::size_t count_ = 0;
    // Of a run of samples: the exponent of the lowest set bit of any value
    // (the largest int16 for zeros only, the smallest when a value is not
    // finite) and the exponent above the largest magnitude.
    struct VBlockBounds {
        std::int16_t low = INT16_MAX;
        std::int16_t top = INT16_MIN;
    };
    static VBlockBounds Merge(VBlockBounds x, VBlockBounds y);
    // Level l, entry k: the bounds of blocks k to k + 2^l - 1; levels up to
    // a fixed longest run.
    std::vector<std::vector<VBlockBounds>> levels_;
};
