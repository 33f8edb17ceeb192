/*
 * Answers window means and corrupt-sample questions for one parameter. Means are differences of
 * two double-double prefix sums, built in blocks on demand with two blocks kept; corrupt queries
 * reuse the last clean run found. Both kinds of window query turn a length along the coordinate
 * into sample indices first, with separate hints for the start and the end.
 */
#include "calclib/windowsums.h"

#include <algorithm>

#include "z7flib/abscoord.h"
#include "z7flib/parameter.h"

namespace {

// The exact sum of a and b as a rounded sum and its error.
void TwoSum(double a, double b, double& sum, double& error) {
    sum = a + b;
    // bb is the part of b that reached the sum, so the error comes out exact whichever operand is
    // larger. The order of these operations matters: algebraically the error is 0.
    const double bb = sum - a;
    error = (a - (sum - bb)) + (b - bb);
}

}  // namespace

// The non-zero span is read once here and the prefixes are cached, so the parameter's values must
// not change afterwards.
VWindowSums::VWindowSums(VParameter& parameter)
    : parameter_(parameter), first_(parameter.GetFirstNonZero()), last_(parameter.GetLastNonZero()) {
    starts_.push_back({0, 0});
}

const VWindowSums::VPrefix* VWindowSums::Block(std::size_t block) const {
    if (blocks_[0].block == block) return blocks_[0].prefixes.get();
    std::swap(blocks_[0], blocks_[1]);
    if (blocks_[0].block == block) return blocks_[0].prefixes.get();
    // Into the block used less recently, after any blocks before it whose
    // starts are not known yet.
    VBlockPrefixes& slot = blocks_[0];
    if (!slot.prefixes) slot.prefixes = std::make_unique_for_overwrite<VPrefix[]>(kBlock + 1);
    const float* v = parameter_.GetValues().data();
    const std::size_t n = parameter_.GetCount();
    // Summing resumes at the last known start when the block lies beyond it; a block summed before
    // is redone from its own saved start.
    for (std::size_t b = std::min(block, starts_.size() - 1); b <= block; ++b) {
        const std::size_t from = b * kBlock, to = std::min(from + kBlock, n);
        double high = starts_[b].high, low = starts_[b].low;
        slot.prefixes[0] = starts_[b];
        for (std::size_t k = from; k < to; ++k) {
            double sum, error;
            TwoSum(high, v[k], sum, error);
            low += error;
            // Folds the gathered error back into high, so that low stays small beside it. low is
            // passed by value as well as by reference, so overwriting it is harmless.
            TwoSum(sum, low, high, low);
            slot.prefixes[k - from + 1] = {high, low};
        }
        // Only the newest block adds a start; summing an older block again must not append a
        // duplicate.
        if (starts_.size() == b + 1) starts_.push_back({high, low});
    }
    slot.block = block;
    return slot.prefixes.get();
}

VWindowSums::VPrefix VWindowSums::Prefix(std::size_t k) const {
    // Prefix k ends block k / kBlock - 1 when k is a multiple of kBlock.
    const std::size_t block = k == 0 ? 0 : (k - 1) / kBlock;
    return Block(block)[k - block * kBlock];
}

double VWindowSums::Mean(std::size_t a, std::size_t b) const {
    const std::size_t n = parameter_.GetCount();
    if (!(a < b && b < n)) return 0;
    // A negative first_ becomes a huge unsigned number here, so such a span refuses every window.
    if (!(a >= static_cast<std::uint64_t>(first_) && b <= static_cast<std::uint64_t>(last_))) return 0;
    // Both prefixes are copies, since the second call may refill the buffer the first was read
    // from. For 2..5 this is prefix 6 minus prefix 2, divided by 4.
    const VPrefix start = Prefix(a), end = Prefix(b + 1);
    const double sum = (end.high - start.high) + (end.low - start.low);
    return sum / static_cast<double>(b - a + 1);
}

double VWindowSums::DeviationFromWindowMean(std::size_t i, double length, const VAbsCoordData& coords) {
    const double x = coords.At(i);
    const auto a = static_cast<std::size_t>(coords.FindIndexNear(x - length / 2, false, startHint_));
    const auto b = static_cast<std::size_t>(coords.FindIndexNear(x + length / 2, false, endHint_));
    const double mean = Mean(a, b);
    // A mean of 0 also stands for a window Mean refused, and then the deviation is 0 rather than
    // the sample itself.
    return mean != 0 ? parameter_.At(i) - mean : 0;
}

bool VCorruptWindow::Any(std::size_t a, std::size_t b) {
    const VParameterCorrupt& mask = *parameter_.GetCorrupt();
    if (!(a <= b && b < parameter_.GetCount()) || mask.IsEmpty()) return false;
    // A window past the mask: the parameter's own refusal.
    if (b >= mask.GetSize()) return parameter_.GetCorruptCount(a, b) > 0;
    // With from_ 10 and next_ 50, starts 10 to 50 reuse the answer, while 9 or 51 search again.
    // The initial 1 and 0 satisfy no start, which forces the first search.
    if (!(from_ <= a && a <= next_)) {
        from_ = a;
        next_ = mask.FindSet(a);
    }
    return next_ <= b;
}

bool VCorruptWindow::AnyInWindow(std::size_t i, double length, const VAbsCoordData& coords) {
    const double x = coords.At(i);
    return Any(static_cast<std::size_t>(coords.FindIndexNear(x - length / 2, true, startHint_)),
               static_cast<std::size_t>(coords.FindIndexNear(x + length / 2, true, endHint_)));
}
