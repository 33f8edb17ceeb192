#include "z7flib/wave.h"

#include <algorithm>
#include <cmath>

#include "baselib/log.h"

VWave::VWave(const VExtremum& from, const VExtremum& to) : start_(from.GetPoint()), end_(to.GetPoint()) {
    const double low = std::min(start_.GetCoord(), end_.GetCoord()) - 1;
    const double high = std::max(start_.GetCoord(), end_.GetCoord()) + 1;
    for (const VPoint& p : to.GetPoints())
        if (p.GetCoord() >= low && p.GetCoord() <= high) points_.push_back(p);
}

double VWave::GetLength() const { return std::fabs(end_.GetCoord() - start_.GetCoord()); }

double VWave::GetAmplitude() const { return std::fabs(end_.GetValue() - start_.GetValue()); }

const VPoint& VWave::GetMiddlePoint() const {
    const double middle = (start_.GetCoord() + end_.GetCoord()) / 2;
    auto nearest = points_.begin();
    for (auto it = points_.begin(); it != points_.end(); ++it)
        if (std::fabs(it->GetCoord() - middle) < std::fabs(nearest->GetCoord() - middle)) nearest = it;
    return *nearest;
}

bool VWave::IsComplete() const {
    if (points_.empty()) return false;
    const double first = points_.front().GetCoord(), last = points_.back().GetCoord();
    const double a = start_.GetCoord(), b = end_.GetCoord();
    return std::min(first, last) <= std::min(a, b) && std::max(first, last) >= std::max(a, b);
}

bool VWave::IsValid() const {
    return std::none_of(points_.begin(), points_.end(), [](const VPoint& p) { return !p.IsValid(); });
}

VFindWave::~VFindWave() {
    if (!input_.empty()) VLogStream(1) << L"VFindWave: input buffer is not empty";
    if (!output_.empty()) VLogStream(1) << L"VFindWave: output buffer is not empty";
}

void VFindWave::Put(const boost::shared_ptr<VExtremum>& extremum) {
    if (!extremum || extremum->IsExcluded()) return;
    input_.push_back(extremum);
    Search();
    while (!input_.empty() &&
           std::fabs(input_.back()->GetPoint().GetCoord() - input_.front()->GetPoint().GetCoord()) > maxLength_)
        input_.pop_front();
}

void VFindWave::Search() {
    const VExtremum& last = *input_.back();
    const double lastValue = last.GetPoint().GetValue();
    for (std::size_t k = input_.size(); k-- > 0;) {
        const VExtremum& e = *input_[k];
        const double value = e.GetPoint().GetValue();
        const bool opposite = (e.GetKind() == VExtremum::kMaximum && last.GetKind() == VExtremum::kMinimum &&
                               value > lastValue) ||
                              (e.GetKind() == VExtremum::kMinimum && last.GetKind() == VExtremum::kMaximum &&
                               lastValue > value);
        if (!opposite) continue;
        if (!(std::fabs(last.GetPoint().GetCoord() - e.GetPoint().GetCoord()) <= maxLength_)) continue;
        if (!(std::fabs(lastValue - value) >= minAmplitude_)) continue;
        if (flags_ & kInsideBand) {
            const double low = std::min(value, lastValue), high = std::max(value, lastValue);
            bool inside = true;
            for (std::size_t j = k + 1; j < input_.size() && inside; ++j) {
                const double w = input_[j]->GetPoint().GetValue();
                inside = w >= low && w <= high;
            }
            if (!inside) continue;
        }
        output_.push_back(boost::shared_ptr<VWave>(new VWave(e, last)));
    }
}
