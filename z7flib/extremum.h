#pragma once
// The extremum search: a processor that takes samples and emits every sample
// that is a strict maximum or minimum of its neighbourhood (the samples
// within the radius on both sides, at least two on each), with a copy of the
// search window at that moment.
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <deque>
#include <optional>

#include "z7flib/dataprocessor.h"
#include "z7flib/point.h"

class VExtremum {
public:
    static constexpr std::int32_t kMaximum = 1;
    static constexpr std::int32_t kMinimum = -1;

    VExtremum(const VPoint& point, std::int32_t kind, std::deque<VPoint> points)
        : point_(point), points_(std::move(points)), kind_(kind) {}

    const VPoint& GetPoint() const { return point_; }
    // The search window when the extremum was found, in window order.
    const std::deque<VPoint>& GetPoints() const { return points_; }
    std::int32_t GetKind() const { return kind_; }
    // The wave search passes over an excluded extremum.
    bool IsExcluded() const { return excluded_; }
    void SetExcluded(bool excluded) { excluded_ = excluded; }

private:
    VPoint point_;
    std::deque<VPoint> points_;
    std::int32_t kind_;
    bool excluded_ = false;
};

class VFindExtremum : public VDataProcessor<VPoint, boost::shared_ptr<VExtremum>> {
public:
    // radius: half-width of the neighbourhood, metres; half window: how far
    // behind the newest sample the candidates are examined.
    VFindExtremum(double radius, double halfWindow) : radius_(radius), halfWindow_(halfWindow) {}
    // Data left in the window or the output is logged (level 1) and freed.
    ~VFindExtremum() override;

    void Put(const VPoint& point) override;
    // Examines what remains in the window; the window ends empty.
    void FlushInput() override;

private:
    // Examines the first window sample outside the range searched so far.
    void Search();
    // +1, -1 or 0 for the candidate at the position.
    std::int32_t Classify(std::size_t candidate) const;
    double Span() const;
    void PopFront();

    double radius_;
    double halfWindow_;
    std::deque<VPoint> window_;
    // The range of coordinates examined so far; while either end is unset it
    // counts as the single coordinate 0.
    std::optional<double> low_;
    std::optional<double> high_;
    // The first window samples known to lie in that range (once both ends
    // are set).
    std::size_t inside_ = 0;
};
