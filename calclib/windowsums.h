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
