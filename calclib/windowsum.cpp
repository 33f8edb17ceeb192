/*
 * Sums floats while carrying the rounding error separately, for a sliding window and for running
 * totals of an array. Running totals are summed in blocks held in two buffers, so a read may
 * refill a buffer.
 */
#include "calclib/windowsum.h"

#include <algorithm>
#include <cmath>
#include <utility>

void VWindowSum::Add(double y) {
    const double t = sum + y;
    // The digits lost in t belong to the smaller operand, so the larger one is subtracted from
    // first. With sum 1e16 and y 1, t stays 1e16 and compensation gains 1; adding -1e16 then
    // leaves total 1, not 0.
    if (std::fabs(sum) >= std::fabs(y))
        compensation += (sum - t) + y;
    else
        compensation += (y - t) + sum;
    sum = t;
    total = sum + compensation;
}

void VWindowSum::PushBack(double x) {
    values.push_back(x);
    Add(x);
}

void VWindowSum::PopFront() {
    if (values.empty()) return;
    const double oldest = values.front();
    values.pop_front();
    Add(-oldest);
}

// The array is held by reference and its totals are cached, so it must outlive this object and
// stay unchanged.
VRunningTotals::VRunningTotals(const std::vector<float>& values) : values_(values) { starts_.push_back({0, 0}); }

const double* VRunningTotals::Block(std::size_t block) {
    if (blocks_[0].block == block) return blocks_[0].totals.get();
    std::swap(blocks_[0], blocks_[1]);
    if (blocks_[0].block == block) return blocks_[0].totals.get();
    // Into the block read less recently, after any blocks before it whose
    // starts are not known yet.
    VBlock& slot = blocks_[0];
    if (!slot.totals) slot.totals = std::make_unique_for_overwrite<double[]>(kBlock + 1);
    const std::size_t n = values_.size();
    VWindowSum running;
    // With only start 0 known, asking for block 2 sums blocks 0, 1 and 2 through the same slot,
    // which ends up holding block 2.
    for (std::size_t b = std::min(block, starts_.size() - 1); b <= block; ++b) {
        const std::size_t from = b * kBlock, to = std::min(from + kBlock, n);
        running.sum = starts_[b].sum;
        running.compensation = starts_[b].compensation;
        // As Add leaves it.
        running.total = running.sum + running.compensation;
        slot.totals[0] = running.total;
        for (std::size_t k = from; k < to; ++k) {
            running.Accumulate(values_[k]);
            slot.totals[k - from + 1] = running.total;
        }
        if (starts_.size() == b + 1) starts_.push_back({running.sum, running.compensation});
    }
    slot.block = block;
    return slot.totals.get();
}

double VRunningTotals::At(std::size_t k) {
    // Total k ends block k / kBlock - 1 when k is a multiple of kBlock.
    const std::size_t block = k == 0 ? 0 : (k - 1) / kBlock;
    // k = 4096 reads element 4096 of block 0, k = 4097 element 1 of block 1.
    return Block(block)[k - block * kBlock];
}
