#pragma once
// The absolute coordinate of every sample of a ride in metres, not
// decreasing along the ride, and the search of a sample by its coordinate.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "z7flib/templateparameter.h"

class VAbsCoordData : public VTemplateParameter<double> {
public:
    // An interpolation search: the sample whose coordinate equals x, or,
    // for an x between two samples, the last probe (either neighbour).
    // Outside the coordinates -1, unless clamp gives the first or last
    // index; -1 for an empty array.
    std::int64_t FindIndex(double x, bool clamp) const;
    // The last sample strictly before x (as far as FindIndex's probe
    // allows); before the first sample 0 with clamp, else -1.
    std::int64_t FindIndexBefore(double x, bool clamp) const;
    // The first sample strictly after x; past the last one the last index
    // with clamp, else -1.
    std::int64_t FindIndexAfter(double x, bool clamp) const;
    // FindIndex of x - L/2 and of x + L/2, both engaged.
    std::pair<std::optional<std::int64_t>, std::optional<std::int64_t>> GetWindow(double x, double length,
                                                                                  bool clamp) const;
    // The mean coordinate step over a..b; 0 unless a < b < count.
    double GetMeanStep(std::size_t a, std::size_t b) const;
    // Over the whole ride; 0 for fewer than two samples.
    double GetMeanStep() const;
    // The last coordinate; 0 for an empty array.
    double GetLast() const;
};
