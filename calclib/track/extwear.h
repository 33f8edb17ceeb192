#pragma once
// Side wear of the non-working (outer) rail face at or above its threshold.
#include <cstdint>
#include <string>

#include "calclib/oversteps/overstep.h"

class VExcess;

class VExtWearOverstep : public VBasicOverstep {
public:
    // Over the run: the ends, the largest value, the threshold as the
    // minimum value and the run's mean; 10014 the left rail, 10015 otherwise.
    VExtWearOverstep(const VExcess& run, double threshold, std::int32_t side_);

    double GetMeanValue() const override { return meanValue_; }
    // "<code> / <value, one decimal>".
    std::wstring GetDescription() const override;

private:
    double meanValue_ = 0;
};
