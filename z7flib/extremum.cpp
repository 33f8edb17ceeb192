/*
 * Slides a window along the samples and picks out local maxima and minima. Put appends, lets
 * Search examine one candidate and drops old samples; FlushInput works off the rest. Search passes
 * over coordinates already covered and leaves the verdict to Classify. Extrema share the window's
 * block, so PopFront must not shift it under them.
 */
#include "z7flib/extremum.h"

#include <algorithm>
#include <boost/make_shared.hpp>
#include <cmath>

#include "baselib/log.h"

VSharedPoints::VSharedPoints(std::vector<VPoint> points)
    : block_(boost::make_shared<const std::vector<VPoint>>(std::move(points))), first_(0), count_(block_->size()) {}

VFindExtremum::VFindExtremum(double radius, double halfWindow)
    : VFindExtremum(radius, halfWindow, boost::make_shared<std::vector<VPoint>>()) {}

VFindExtremum::VFindExtremum(double radius, double halfWindow, boost::shared_ptr<std::vector<VPoint>> block)
    : radius_(radius), halfWindow_(halfWindow), window_(std::move(block)) {
    window_->clear();
}

VFindExtremum::~VFindExtremum() {
    if (Size() != 0) VLogStream(1) << L"VFindExtremum: input buffer is not empty";
    if (!output_.empty()) VLogStream(1) << L"VFindExtremum: output buffer is not empty";
}

double VFindExtremum::Span() const { return std::fabs(window_->back().GetCoord() - At(0).GetCoord()); }

void VFindExtremum::Put(const VPoint& point) {
    window_->push_back(point);
    // Searching before trimming keeps the candidate's left side. With samples every 5 from 5 and a
    // half window of 20, adding 50 examines 25 in the window 5 to 50, which then shrinks to 10 to
    // 50.
    if (Span() > halfWindow_) Search();
    while (Size() != 0 && Span() > 2 * halfWindow_) PopFront();
}

void VFindExtremum::PopFront() {
    ++head_;
    if (inside_ > 0) --inside_;
    // Waiting until half the block is dead means a drop never keeps more samples than it removes:
    // a block of 200 waits for head_ 100.
    if (head_ < 64 || 2 * head_ < window_->size()) return;
    const auto live = window_->begin() + static_cast<std::ptrdiff_t>(head_);
    // Extrema address the block by index, so erasing from a shared one would change their points.
    if (window_.use_count() == 1)
        window_->erase(window_->begin(), live);
    else
        window_ = boost::make_shared<std::vector<VPoint>>(live, window_->end());
    head_ = 0;
}

void VFindExtremum::FlushInput() {
    while (Size() != 0) {
        if (Span() > radius_) Search();
        PopFront();
    }
}

void VFindExtremum::Search() {
    const bool set = low_ && high_;
    const double from = set ? std::min(*low_, *high_) : 0;
    const double to = set ? std::max(*low_, *high_) : 0;
    // Once both ends are set the range only grows: what lay inside stays.
    std::size_t candidate = set ? inside_ : 0;
    while (candidate < Size()) {
        const double x = At(candidate).GetCoord();
        if (!(x >= from && x <= to)) break;
        ++candidate;
    }
    if (set) inside_ = candidate;
    if (candidate == Size()) return;
    const double x = At(candidate).GetCoord();
    // The first candidate sets both ends; later ones widen the range, upwards for 10, 20, 30 and
    // downwards for 30, 20, 10.
    if (!low_ || x < *low_) low_ = x;
    if (!high_ || x > *high_) high_ = x;
    const std::int32_t kind = Classify(candidate);
    if (kind != 0)
        output_.push_back(boost::make_shared<VExtremum>(At(candidate), kind, VSharedPoints(window_, head_, Size())));
}

std::int32_t VFindExtremum::Classify(std::size_t candidate) const {
    const VPoint& c = At(candidate);
    const double x = c.GetCoord(), v = c.GetValue();
    // The neighbourhoods, summed up as they are walked.
    struct Side {
        std::size_t count = 0;
        bool corrupt = false;
        bool allAtLeast = true, allAbove = true, allAtMost = true, allBelow = true;
        void Take(const VPoint& p, double v) {
            ++count;
            corrupt = corrupt || p.IsCorrupt();
            const double w = p.GetValue();
            allAtLeast = allAtLeast && w >= v;
            allAbove = allAbove && w > v;
            allAtMost = allAtMost && w <= v;
            allBelow = allBelow && w < v;
        }
    } left, right;
    // Left: closer than the radius, and the first point at exactly the
    // radius; the walk ends at the first point at or beyond it.
    for (std::size_t k = candidate; k-- > 0;) {
        const double d = std::fabs(x - At(k).GetCoord());
        if (d <= radius_) left.Take(At(k), v);
        if (!(d < radius_)) break;
    }
    for (std::size_t k = candidate + 1; k < Size(); ++k) {
        const double d = std::fabs(At(k).GetCoord() - x);
        // A point at exactly the radius is left out here, though the left walk takes one.
        if (!(d < radius_)) break;
        right.Take(At(k), v);
    }
    if (left.count < 2 || right.count < 2) return 0;
    if (left.corrupt || right.corrupt || c.IsCorrupt()) return 0;
    // One side may tie with the candidate, but not both. In 5, 4, 3, 3, 4, 5 with two neighbours a
    // side, each 3 is a minimum; the middle of three equal values is not.
    if ((left.allAtLeast && right.allAbove) || (left.allAbove && right.allAtLeast)) return VExtremum::kMinimum;
    if ((left.allAtMost && right.allBelow) || (left.allBelow && right.allAtMost)) return VExtremum::kMaximum;
    return 0;
}
