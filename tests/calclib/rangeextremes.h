#pragma once
// The largest and smallest value of any index range of a fixed array in
// constant time: the maxima and minima of blocks of samples, running within
// each block from either end, and a sparse table over the blocks. The
// reference that the comfort indicator's window extremes are compared with.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

class VRangeExtremes {
public:
    explicit VRangeExtremes(const std::vector<float>& values);

    // Over [a, b), which must be a non-empty range inside the array. As a
    // scan that starts with values[a] and takes every greater (smaller)
    // value: NaN when values[a] is NaN, later NaNs passed over.
    float Max(std::size_t a, std::size_t b) const;
    float Min(std::size_t a, std::size_t b) const;

private:
    static constexpr std::size_t kBlock = 64;

    // The extreme of one kind (max when greater is true).
    template <bool greater>
    float Extreme(std::size_t a, std::size_t b) const;

    const std::vector<float>& values_;
    // From the block's start to i, and from i to the block's end; every
    // element is written once, so none is cleared before.
    std::unique_ptr<float[]> prefixMax_, prefixMin_, suffixMax_, suffixMin_;
    // Level k holds the extremes of 2^k blocks from each block on.
    std::vector<std::vector<float>> blockMax_, blockMin_;
};
