#pragma once
// The curve detector: fed curvature samples in coordinate order, it emits
// every run of samples whose curvature lies beyond a threshold, in either
// direction, as a curve candidate. A run still open when the input ends is
// not emitted (Flush does nothing), so a caller that wants every curve ends
// its range with a sample inside the thresholds.
#include <deque>

#include "z7flib/dataprocessor.h"
#include "z7flib/excess.h"
#include "z7flib/point.h"

// A value between min and max, each end included when its flag says so; the
// length is not used.
class VCurveCondition : public VOverstepCondition {
public:
    VCurveCondition(double min_, bool minIncluded_, double max_, bool maxIncluded_)
        : min(min_), minIncluded(minIncluded_), max(max_), maxIncluded(maxIncluded_) {}
    bool Check(double value, double length) const override;

    double min;
    bool minIncluded;
    double max;
    bool maxIncluded;
};

// A curve candidate: the run of points and the extra points that came with it.
struct VProtoCurve {
    std::deque<VPoint> points;
    std::deque<VPoint> extraPoints;
};

class VFindCurve : public VDataProcessor<VPoint, VProtoCurve> {
public:
    // Runs below -threshold and above +threshold (both excluded); the
    // threshold is expected positive.
    explicit VFindCurve(double threshold);

    // Both finders see the point; then their finished runs go to the output,
    // the negative finder's first.
    void Put(const VPoint& point) override;

private:
    void TakeRuns(VFindExcess& finder);

    VFindExcess negative_;
    VCurveCondition negativeCondition_;
    VFindExcess positive_;
    VCurveCondition positiveCondition_;
};
