#pragma once
// Prefix sums over an array of values, made a block at a time when a window
// first needs them, from the prefix where the block starts: the same sums,
// in the same order, as one pass over the whole array, without arrays as
// long as it. The two blocks used last are kept, so windows that move
// forward sum each value once; a window that jumps back sums again from the
// start of its block.
#include <algorithm>
#include <cstddef>
#include <memory>
#include <utility>
#include <vector>

// Step: Prefix (Prefix, float), the prefix with one more value; Prefix{}
// is the empty sum. The values must not change while the sums are used.
template <class Prefix, class Step>
class VBlockPrefixes {
public:
    VBlockPrefixes(const std::vector<float>& values, Step step) : values_(values), step_(step) {
        starts_.push_back(Prefix{});
    }

    // The sum of the values below k, k at most their count.
    Prefix operator[](std::size_t k) const {
        // Prefix k ends block k / kBlock - 1 when k is a multiple of kBlock.
        const std::size_t block = k == 0 ? 0 : (k - 1) / kBlock;
        return Block(block)[k - block * kBlock];
    }

private:
    static constexpr std::size_t kBlock = 4096;

    const Prefix* Block(std::size_t block) const {
        if (blocks_[0].block == block) return blocks_[0].prefixes.get();
        std::swap(blocks_[0], blocks_[1]);
        if (blocks_[0].block == block) return blocks_[0].prefixes.get();
        // Into the block used less recently, after any blocks before it
        // whose starts are not known yet.
        VBlock& slot = blocks_[0];
        if (!slot.prefixes) slot.prefixes = std::make_unique_for_overwrite<Prefix[]>(kBlock + 1);
        const float* v = values_.data();
        const std::size_t n = values_.size();
        for (std::size_t b = std::min(block, starts_.size() - 1); b <= block; ++b) {
            const std::size_t from = b * kBlock, to = std::min(from + kBlock, n);
            Prefix sum = starts_[b];
            slot.prefixes[0] = sum;
            for (std::size_t k = from; k < to; ++k) slot.prefixes[k - from + 1] = sum = step_(sum, v[k]);
            if (starts_.size() == b + 1) starts_.push_back(sum);
        }
        slot.block = block;
        return slot.prefixes.get();
    }

    const std::vector<float>& values_;
    Step step_;
    // The prefix at the start of each block summed so far.
    mutable std::vector<Prefix> starts_;
    // The block used last in front.
    struct VBlock {
        std::size_t block = static_cast<std::size_t>(-1);
        std::unique_ptr<Prefix[]> prefixes;
    };
    mutable VBlock blocks_[2];
};
