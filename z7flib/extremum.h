#pragma once
// The extremum search: a processor that takes samples and emits every sample
// that is a strict maximum or minimum of its neighbourhood (the samples
// within the radius on both sides, at least two on each), with the search
// window at that moment.
#include <boost/shared_ptr.hpp>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "z7flib/dataprocessor.h"
#include "z7flib/point.h"

// Consecutive points of a block that several holders share: the search
// window of an extremum and the points of a wave without a copy of their own.
// Points appended to the block later do not change them; a span from Get
// lasts until the block grows.
class VSharedPoints {
public:
    VSharedPoints() = default;
    VSharedPoints(boost::shared_ptr<const std::vector<VPoint>> block, std::size_t first, std::size_t count)
        : block_(std::move(block)), first_(first), count_(count) {}
    // A block of these points alone.
    explicit VSharedPoints(std::vector<VPoint> points);

    std::span<const VPoint> Get() const {
        return block_ ? std::span<const VPoint>(block_->data() + first_, count_) : std::span<const VPoint>();
    }
    const boost::shared_ptr<const std::vector<VPoint>>& GetBlock() const { return block_; }
    std::size_t GetFirst() const { return first_; }

private:
    boost::shared_ptr<const std::vector<VPoint>> block_;
    std::size_t first_ = 0;
    std::size_t count_ = 0;
};

class VExtremum {
public:
    static constexpr std::int32_t kMaximum = 1;
    static constexpr std::int32_t kMinimum = -1;

    VExtremum(const VPoint& point, std::int32_t kind, std::vector<VPoint> points)
        : point_(point), points_(std::move(points)), kind_(kind) {}
    VExtremum(const VPoint& point, std::int32_t kind, VSharedPoints points)
        : point_(point), points_(std::move(points)), kind_(kind) {}

    const VPoint& GetPoint() const { return point_; }
    // The search window when the extremum was found, in window order.
    std::span<const VPoint> GetPoints() const { return points_.Get(); }
    const VSharedPoints& GetSharedPoints() const { return points_; }
    std::int32_t GetKind() const { return kind_; }
    // The wave search passes over an excluded extremum.
    bool IsExcluded() const { return excluded_; }
    void SetExcluded(bool excluded) { excluded_ = excluded; }

private:
    VPoint point_;
    VSharedPoints points_;
    std::int32_t kind_;
    bool excluded_ = false;
};

class VFindExtremum : public VDataProcessor<VPoint, boost::shared_ptr<VExtremum>> {
public:
    // radius: half-width of the neighbourhood, metres; half window: how far
    // behind the newest sample the candidates are examined.
    VFindExtremum(double radius, double halfWindow);
    // The same on a block of points to reuse, which is emptied: no one else
    // may hold it.
    VFindExtremum(double radius, double halfWindow, boost::shared_ptr<std::vector<VPoint>> block);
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
    // The window: the samples of the block from head_ on.
    std::size_t Size() const { return window_->size() - head_; }
    const VPoint& At(std::size_t k) const { return (*window_)[head_ + k]; }

    double radius_;
    double halfWindow_;
    // A queue in one block that the extrema found share: samples enter at
    // its end and leave by moving head_. Once they fill half of it the block
    // drops them, or, while extrema hold it, the window moves to a new one.
    boost::shared_ptr<std::vector<VPoint>> window_;
    std::size_t head_ = 0;
    // The range of coordinates examined so far; while either end is unset it
    // counts as the single coordinate 0.
    std::optional<double> low_;
    std::optional<double> high_;
    // The first window samples known to lie in that range (once both ends
    // are set).
    std::size_t inside_ = 0;
};
