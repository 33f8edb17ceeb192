#pragma once
// The run search: samples that a condition accepts one after the other form
// a run, emitted as a VExcess when a sample is refused or the data ends. The
// checks that look for stretches where a parameter leaves its norm feed it
// and turn each run into an overstep.
#include <boost/shared_ptr.hpp>
#include <deque>
#include <optional>

#include "z7flib/dataprocessor.h"
#include "z7flib/point.h"

// A run of samples and the extra samples that came with it. The accessors
// require at least one point.
class VExcess {
public:
    explicit VExcess(std::deque<VPoint> points) : points_(std::move(points)) {}
    VExcess(std::deque<VPoint> points, std::deque<VPoint> extraPoints)
        : points_(std::move(points)), extraPoints_(std::move(extraPoints)) {}

    const std::deque<VPoint>& GetPoints() const { return points_; }
    const std::deque<VPoint>& GetExtraPoints() const { return extraPoints_; }

    const VPoint& GetFirstPoint() const { return points_.front(); }
    const VPoint& GetLastPoint() const { return points_.back(); }
    double GetStart() const { return points_.front().GetCoord(); }
    double GetEnd() const { return points_.back().GetCoord(); }
    double GetLength() const;
    double GetMiddleCoord() const;
    // Nearest to the middle coordinate; the earliest of equally near ones.
    const VPoint& GetMiddlePoint() const;
    // The earliest point of the largest (smallest) value.
    double GetMaxValue() const;
    double GetMinValue() const;
    double GetMaxCoord() const;
    // Over the points that are not corrupt: the mean (NaN when every point
    // is corrupt) and the population standard deviation (0 for fewer than
    // two), both accumulated in one pass.
    double GetMeanValue() const;
    double GetSKO() const;
    bool HasCorrupt() const;

private:
    const VPoint& MaxPoint() const;

    std::deque<VPoint> points_;
    std::deque<VPoint> extraPoints_;
};

// Whether a value over a length meets a condition.
class VOverstepCondition {
public:
    virtual ~VOverstepCondition() = default;
    virtual bool Check(double value, double length) const = 0;
};

// One end of a range: a limit and whether the limit itself belongs to it.
struct VRangeBound {
    double limit = 0;
    bool inclusive = false;
};

struct VRange {
    VRangeBound lower;
    VRangeBound upper;
};

// True when the value lies in the value range and the length in the length
// range.
class VRangeCondition : public VOverstepCondition {
public:
    VRangeCondition(const VRange& valueRange, const VRange& lengthRange)
        : valueRange_(valueRange), lengthRange_(lengthRange) {}
    bool Check(double value, double length) const override;

private:
    VRange valueRange_;
    VRange lengthRange_;
};

// Whether a point joins a run that begins at first (none before a run): the
// condition over the point's value and its distance from first (0 for the
// point that would begin the run).
bool JoinsRun(const VPoint* first, const VPoint& point, const VOverstepCondition& condition);

// What VExcess answers of a run, kept without the points between its ends:
// the first and last points, the largest and smallest values and the mean
// of the points that are not corrupt. Begins with one point.
class VRunSummary {
public:
    explicit VRunSummary(const VPoint& first);
    void Add(const VPoint& point);

    const VPoint& GetFirstPoint() const { return first_; }
    const VPoint& GetLastPoint() const { return last_; }
    double GetLength() const;
    double GetMaxValue() const { return max_; }
    double GetMinValue() const { return min_; }
    // NaN when every point is corrupt.
    double GetMeanValue() const;

private:
    void Count(const VPoint& point);

    VPoint first_;
    VPoint last_;
    double max_;
    double min_;
    double sum_ = 0;
    double count_ = 0;
};

// VFindExcess for callers that need only the summary of each run: the same
// runs, without extra points and without keeping every point.
class VFindRunSummary : public VDataQueue<VRunSummary> {
public:
    void Put(const VPoint& point, const VOverstepCondition& condition);
    void Flush() override;

private:
    std::optional<VRunSummary> run_;
};

// Emits a run when a sample is refused (the refused sample starts nothing)
// and at Flush. Destroyed silently whatever it still holds.
class VFindExcess : public VDataQueue<boost::shared_ptr<VExcess>> {
public:
    // The run is as long as its first point is far from this point.
    void Put(const VPoint& point, const VOverstepCondition& condition);
    // Emits the run, when there is one, with the extra points, and clears
    // both; without a run the extra points stay.
    void Flush() override;
    // Samples to hand on with the next run.
    std::deque<VPoint>& GetExtraPoints() { return extraPoints_; }

private:
    std::deque<VPoint> run_;
    std::deque<VPoint> extraPoints_;
};
