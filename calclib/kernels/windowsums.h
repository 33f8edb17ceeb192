#pragma once
// The window queries of a whole-ride pass over a parameter. VWindowSums:
// prefix sums that give the mean of a..b in constant time (windows that move
// forward; a jump sums the blocks it skips or returns to), as
// VParameter::GetMean gives it with its cache off (same guards, the sum in
// double-double so that it agrees with a fresh sum). VCorruptWindow: whether
// a window holds a corrupt sample, for windows that move forward.
#include <cstddef>
#include <cstdint>

#include "calclib/kernels/blockprefixes.h"

class VAbsCoordData;
class VParameter;

class VWindowSums {
public:
    explicit VWindowSums(VParameter& parameter);

    // 0 unless a < b < count and a..b lies within the non-zero span.
    double Mean(std::size_t a, std::size_t b) const;
    // VParameter's over [x[i] - L/2, x[i] + L/2].
    double DeviationFromWindowMean(std::size_t i, double length, const VAbsCoordData& coords);

private:
    // The prefix sum of the samples below k: a high and a low part.
    struct VPrefix {
        double high;
        double low;
    };
    // The prefix with one more value.
    struct VAddValue {
        VPrefix operator()(VPrefix prefix, float value) const;
    };

    const VParameter& parameter_;
    std::int64_t first_;
    std::int64_t last_;
    VBlockPrefixes<VPrefix, VAddValue> prefixes_;
    // Where the window's ends were found last (hints only).
    std::size_t startHint_ = 0;
    std::size_t endHint_ = 0;
};

// Whether a..b holds a corrupt sample of a parameter, as GetCorruptCount(a,
// b) > 0 answers it, for windows that move forward a sample at a time: the
// first corrupt sample at or after the window's start is kept and found anew
// only when the start passes it or moves back. The mask must not change while
// the cursor is in use.
class VCorruptWindow {
public:
    explicit VCorruptWindow(const VParameter& parameter) : parameter_(parameter) {}

    bool Any(std::size_t a, std::size_t b);
    // As GetWindowCorruptCount(i, length, coords) > 0.
    bool AnyInWindow(std::size_t i, double length, const VAbsCoordData& coords);

private:
    const VParameter& parameter_;
    // No sample of from_..next_-1 is corrupt; next_ is the mask's size when
    // none follows. Nothing is known while from_ > next_.
    std::size_t from_ = 1;
    std::size_t next_ = 0;
    std::size_t startHint_ = 0;
    std::size_t endHint_ = 0;
};
