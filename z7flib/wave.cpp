/*
 * Pairs extrema into waves as they arrive. Put appends an extremum to input_, Search adds a VWave
 * to output_ for each earlier one that passes the tests of kind, length, amplitude and, if
 * flagged, band, and Put then drops extrema out of reach from the front. One extremum can
 * therefore end up in several waves.
 */
#include "z7flib/wave.h"

#include <algorithm>
#include <boost/make_shared.hpp>
#include <cmath>
#include <iterator>
#include <vector>

#include "baselib/log.h"

VWave::VWave(const VExtremum& from, const VExtremum& to) : start_(from.GetPoint()), end_(to.GetPoint()) {
    // Coordinates may fall as well as rise along a wave: ends at 120 and 100 give the limits 99
    // and 121.
    const double low = std::min(start_.GetCoord(), end_.GetCoord()) - 1;
    const double high = std::max(start_.GetCoord(), end_.GetCoord()) + 1;
    const std::span<const VPoint> window = to.GetPoints();
    const auto inside = [&](const VPoint& p) { return p.GetCoord() >= low && p.GetCoord() <= high; };
    // Consecutive in the window (as on coordinates in order) they stay
    // there; otherwise they are copied.
    const auto first = std::find_if(window.begin(), window.end(), inside);
    // With no point inside, first and end both equal window.end(), and the wave shares an empty
    // range.
    const auto end = std::find_if_not(first, window.end(), inside);
    if (std::none_of(end, window.end(), inside)) {
        const VSharedPoints& shared = to.GetSharedPoints();
        // Shares the later extremum's block; first counts from the window, so the window's own
        // offset is added: offset 40 and position 5 give 45.
        points_ = VSharedPoints(shared.GetBlock(), shared.GetFirst() + static_cast<std::size_t>(first - window.begin()),
                                static_cast<std::size_t>(end - first));
        return;
    }
    std::vector<VPoint> points;
    std::copy_if(window.begin(), window.end(), std::back_inserter(points), inside);
    points_ = VSharedPoints(std::move(points));
}

double VWave::GetLength() const { return std::fabs(end_.GetCoord() - start_.GetCoord()); }

double VWave::GetAmplitude() const { return std::fabs(end_.GetValue() - start_.GetValue()); }

const VPoint& VWave::GetMiddlePoint() const {
    const double middle = (start_.GetCoord() + end_.GetCoord()) / 2;
    const std::span<const VPoint> points = GetPoints();
    auto nearest = points.begin();
    for (auto it = points.begin(); it != points.end(); ++it)
        if (std::fabs(it->GetCoord() - middle) < std::fabs(nearest->GetCoord() - middle)) nearest = it;
    return *nearest;
}

bool VWave::IsComplete() const {
    const std::span<const VPoint> points = GetPoints();
    if (points.empty()) return false;
    const double first = points.front().GetCoord(), last = points.back().GetCoord();
    const double a = start_.GetCoord(), b = end_.GetCoord();
    // Compares the extremes of both pairs, so the direction of travel does not matter.
    return std::min(first, last) <= std::min(a, b) && std::max(first, last) >= std::max(a, b);
}

bool VWave::IsValid() const {
    const std::span<const VPoint> points = GetPoints();
    // True for a wave without points too; IsComplete is false for that one.
    return std::none_of(points.begin(), points.end(), [](const VPoint& p) { return !p.IsValid(); });
}

VFindWave::~VFindWave() {
    if (!input_.empty()) VLogStream(1) << L"VFindWave: input buffer is not empty";
    if (!output_.empty()) VLogStream(1) << L"VFindWave: output buffer is not empty";
}

void VFindWave::Put(const boost::shared_ptr<VExtremum>& extremum) {
    if (!extremum || extremum->IsExcluded()) return;
    input_.push_back(extremum);
    Search();
    // Runs after Search, which needs the new extremum at the back. Only the front is tested, so a
    // distant extremum behind a near one can stay, and Search checks the length itself.
    while (!input_.empty() &&
           std::fabs(input_.back()->GetPoint().GetCoord() - input_.front()->GetPoint().GetCoord()) > maxLength_)
        input_.pop_front();
}

void VFindWave::Search() {
    const VExtremum& last = *input_.back();
    const double lastValue = last.GetPoint().GetValue();
    // Starts at the newest extremum itself, which is never its own partner because the kinds must
    // differ.
    for (std::size_t k = input_.size(); k-- > 0;) {
        const VExtremum& e = *input_[k];
        const double value = e.GetPoint().GetValue();
        const bool opposite = (e.GetKind() == VExtremum::kMaximum && last.GetKind() == VExtremum::kMinimum &&
                               value > lastValue) ||
                              (e.GetKind() == VExtremum::kMinimum && last.GetKind() == VExtremum::kMaximum &&
                               lastValue > value);
        if (!opposite) continue;
        // The negated comparison also refuses a NaN distance, as the next one does a NaN
        // amplitude.
        if (!(std::fabs(last.GetPoint().GetCoord() - e.GetPoint().GetCoord()) <= maxLength_)) continue;
        if (!(std::fabs(lastValue - value) >= minAmplitude_)) continue;
        if (flags_ & kInsideBand) {
            const double low = std::min(value, lastValue), high = std::max(value, lastValue);
            bool inside = true;
            // The band includes its edges: between ends of 2 and 10 a value of 10 passes, while 12
            // refuses the pair.
            for (std::size_t j = k + 1; j < input_.size() && inside; ++j) {
                const double w = input_[j]->GetPoint().GetValue();
                inside = w >= low && w <= high;
            }
            if (!inside) continue;
        }
        output_.push_back(boost::make_shared<VWave>(e, last));
    }
}
