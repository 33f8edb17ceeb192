#pragma once
// Prefix sums of a parameter that answer the window queries of a whole-ride
// pass in constant time each: the mean of a..b as VParameter::GetMean gives
// it with its cache off (same guards, the sum in double-double so that it
// agrees with a fresh sum), and the corrupt count of a..b.
#include <cstddef>
#include <cstdint>
#include <vector>

class VAbsCoordData;
class VParameter;

class VWindowSums {
public:
    // The queries the sums are built for: the means (Mean,
    // DeviationFromWindowMean), the corrupt counts (CorruptCount,
    // WindowCorruptCount) or both. A pass that needs one kind builds only
    // its arrays; asking the other kind throws std::logic_error.
    enum Queries { kMeans = 1, kCorruptCounts = 2, kAll = kMeans | kCorruptCounts };

    explicit VWindowSums(VParameter& parameter, int queries = kAll);

    // 0 unless a < b < count and a..b lies within the non-zero span.
    double Mean(std::size_t a, std::size_t b) const;
    // Corrupt samples of a..b inclusive; 0 unless a <= b < count.
    std::uint64_t CorruptCount(std::size_t a, std::size_t b) const;
    // The window queries of VParameter over [x[i] - L/2, x[i] + L/2].
    double DeviationFromWindowMean(std::size_t i, double length, const VAbsCoordData& coords) const;
    std::uint64_t WindowCorruptCount(std::size_t i, double length, const VAbsCoordData& coords) const;

private:
    const VParameter& parameter_;
    std::int64_t first_;
    std::int64_t last_;
    int queries_;
    // Prefix k holds the samples below k: high and low parts.
    std::vector<double> high_;
    std::vector<double> low_;
    // Empty when the parameter has no corrupt sample.
    std::vector<std::uint64_t> corrupt_;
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

private:
    const VParameter& parameter_;
    // No sample of from_..next_-1 is corrupt; next_ is the mask's size when
    // none follows. Nothing is known while from_ > next_.
    std::size_t from_ = 1;
    std::size_t next_ = 0;
};
