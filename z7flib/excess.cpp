/*
 * Gathers consecutive accepted samples into runs and measures them. Put has JoinsRun test each
 * sample against the run's first point, and a refusal or a Flush hands the open run to the output
 * queue. One finder keeps every point and the other a running summary; both rely on the same test,
 * so they cut the data at the same places. The caller must Flush after the last sample, or the
 * open run is never emitted.
 */
#include "z7flib/excess.h"

#include <cmath>
#include <limits>

double VExcess::GetLength() const { return std::fabs(GetEnd() - GetStart()); }

double VExcess::GetMiddleCoord() const { return (GetStart() + GetEnd()) / 2; }

const VPoint& VExcess::GetMiddlePoint() const {
    const double middle = GetMiddleCoord();
    const VPoint* nearest = &points_.front();
    for (const VPoint& p : points_)
        if (std::fabs(p.GetCoord() - middle) < std::fabs(nearest->GetCoord() - middle)) nearest = &p;
    return *nearest;
}

// Corrupt points compete here as well, unlike in the mean and the deviation.
const VPoint& VExcess::MaxPoint() const {
    const VPoint* max = &points_.front();
    for (const VPoint& p : points_)
        if (p.GetValue() > max->GetValue()) max = &p;
    return *max;
}

double VExcess::GetMaxValue() const { return MaxPoint().GetValue(); }

double VExcess::GetMaxCoord() const { return MaxPoint().GetCoord(); }

double VExcess::GetMinValue() const {
    const VPoint* min = &points_.front();
    for (const VPoint& p : points_)
        if (p.GetValue() < min->GetValue()) min = &p;
    return min->GetValue();
}

double VExcess::GetMeanValue() const {
    double sum = 0;
    double count = 0;
    for (const VPoint& p : points_)
        if (!p.IsCorrupt()) sum += p.GetValue(), ++count;
    return count > 0 ? sum / count : std::numeric_limits<double>::quiet_NaN();
}

double VExcess::GetSKO() const {
    double mean = 0, variance = 0, k = 0;
    for (const VPoint& p : points_) {
        if (p.IsCorrupt()) continue;
        const double x = p.GetValue();
        ++k;
        mean = (mean * (k - 1) + x) / k;
        // The mean already includes x here, hence the division by k - 1. For 2, 4, 6 the variance
        // goes 0, 1, then 1 * 2 / 3 + 4 / 2 = 8 / 3. The test on k avoids dividing by zero.
        if (k >= 2) variance = variance * (k - 1) / k + (x - mean) * (x - mean) / (k - 1);
    }
    return std::sqrt(variance);
}

bool VExcess::HasCorrupt() const {
    for (const VPoint& p : points_)
        if (p.IsCorrupt()) return true;
    return false;
}

namespace {

bool AboveLower(double x, const VRangeBound& bound) { return x > bound.limit || (bound.inclusive && x == bound.limit); }

bool BelowUpper(double x, const VRangeBound& bound) { return x < bound.limit || (bound.inclusive && x == bound.limit); }

bool InRange(double x, const VRange& range) { return AboveLower(x, range.lower) && BelowUpper(x, range.upper); }

}  // namespace

bool VRangeCondition::Check(double value, double length) const {
    return InRange(value, valueRange_) && InRange(length, lengthRange_);
}

bool JoinsRun(const VPoint* first, const VPoint& point, const VOverstepCondition& condition) {
    // A run opens with length 0, so a length range that leaves out 0 lets no run begin. With
    // lengths 0 to 10 and accepted values, samples at 0, 4 and 8 join and 12 is refused.
    const double length = first ? std::fabs(first->GetCoord() - point.GetCoord()) : 0;
    return condition.Check(point.GetValue(), length);
}

VRunSummary::VRunSummary(const VPoint& first)
    : first_(first), last_(first), max_(first.GetValue()), min_(first.GetValue()) {
    Count(first);
}

void VRunSummary::Add(const VPoint& point) {
    last_ = point;
    const double x = point.GetValue();
    if (x > max_) max_ = x;
    if (x < min_) min_ = x;
    Count(point);
}

// The sum starts at 0, as VExcess's: a first value of -0 sums to +0.
void VRunSummary::Count(const VPoint& point) {
    if (!point.IsCorrupt()) sum_ += point.GetValue(), ++count_;
}

double VRunSummary::GetLength() const { return std::fabs(last_.GetCoord() - first_.GetCoord()); }

double VRunSummary::GetMeanValue() const {
    return count_ > 0 ? sum_ / count_ : std::numeric_limits<double>::quiet_NaN();
}

void VFindRunSummary::Put(const VPoint& point, const VOverstepCondition& condition) {
    if (!JoinsRun(run_ ? &run_->GetFirstPoint() : nullptr, point, condition))
        Flush();
    else if (run_)
        run_->Add(point);
    else
        run_.emplace(point);
}

void VFindRunSummary::Flush() {
    // Without this test a second Flush in a row would read an empty optional.
    if (!run_) return;
    output_.push_back(*run_);
    run_.reset();
}

void VFindExcess::Put(const VPoint& point, const VOverstepCondition& condition) {
    if (JoinsRun(run_.empty() ? nullptr : &run_.front(), point, condition))
        run_.push_back(point);
    else
        Flush();
}

void VFindExcess::Flush() {
    if (run_.empty()) return;
    output_.push_back(boost::shared_ptr<VExcess>(new VExcess(std::move(run_), std::move(extraPoints_))));
    // A moved-from deque is valid but its contents are unspecified, so both are cleared before the
    // next run.
    run_.clear();
    extraPoints_.clear();
}
