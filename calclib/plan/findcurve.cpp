/*
 * Splits a stream of curvature points into runs beyond the threshold, one finder for each sign,
 * and queues them as curve candidates.
 */
#include "calclib/plan/findcurve.h"

#include <cfloat>

#include "baselib/geometry.h"

bool VCurveCondition::Check(double value, double) const {
    return range_t(min, minIncluded, max, maxIncluded).Contains(value);
}

VFindCurve::VFindCurve(double threshold)
    : negativeCondition_(-DBL_MAX, false, -threshold, false), positiveCondition_(threshold, false, DBL_MAX, false) {}

void VFindCurve::Put(const VPoint& point) {
    negative_.Put(point, negativeCondition_);
    positive_.Put(point, positiveCondition_);
    TakeRuns(negative_);
    TakeRuns(positive_);
}

void VFindCurve::TakeRuns(VFindExcess& finder) {
    while (finder.IsReady()) {
        // The reference leads into the finder's front entry, so its points are taken before Pop.
        const VExcess& run = *finder.Front();
        output_.push_back(VProtoCurve{run.GetPoints(), run.GetExtraPoints()});
        finder.Pop();
    }
}
