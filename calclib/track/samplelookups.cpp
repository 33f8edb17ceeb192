/*
 * Answers repeated questions along a ride by remembering where the last answer was found. Each
 * class prepares its data once in the constructor, then tries its hint first and falls back to a
 * binary search or the list's own search when the hint does not fit. The hints are mutable and
 * change inside const methods, so one object must not be asked from several threads at once. The
 * two free functions collect mark and joint coordinates for the nearby search.
 */
#include "calclib/track/samplelookups.h"

#include <algorithm>
#include <cmath>

#include "calclib/aprinfo/aprinfo.h"
#include "calclib/track/joints.h"
#include "calclib/dataset/marklists.h"
#include "calclib/dataset/sidewaylist.h"
#include "z7flib/abscoord.h"

VSidewayMask::VSidewayMask(const VSidewayList& sideways, std::size_t sampleCount) {
    if (!sideways.IsLoaded()) return;
    for (const VSideway& range : sideways.GetItems()) {
        if (range.kind != VSideway::kSidewayKind || range.startIndex > range.endIndex ||
            range.startIndex >= sampleCount)
            continue;
        ranges_.push_back({static_cast<std::size_t>(range.startIndex),
                           static_cast<std::size_t>(std::min<std::uint64_t>(range.endIndex, sampleCount - 1))});
    }
    std::sort(ranges_.begin(), ranges_.end(), [](const VRange& x, const VRange& y) { return x.first < y.first; });
    // Overlapping and touching ranges become one.
    std::size_t kept = 0;
    for (const VRange& range : ranges_) {
        // Sorted by start, a range can only join the last one kept. 5..9 and 10..14 touch and
        // become 5..14; a following 12..13 must not shorten that, hence the maximum.
        if (kept > 0 && range.first <= ranges_[kept - 1].last + 1)
            ranges_[kept - 1].last = std::max(ranges_[kept - 1].last, range.last);
        else
            ranges_[kept++] = range;
    }
    ranges_.resize(kept);
}

bool VSidewayMask::IsOnSideway(std::size_t i) const {
    if (ranges_.empty()) return false;
    // The hint fits when its range begins at or before i and the next one begins after i.
    const bool hinted = ranges_[hint_].first <= i && (hint_ + 1 == ranges_.size() || i < ranges_[hint_ + 1].first);
    if (!hinted) {
        auto after = std::upper_bound(ranges_.begin(), ranges_.end(), i,
                                      [](std::size_t x, const VRange& range) { return x < range.first; });
        if (after == ranges_.begin()) return false;
        hint_ = static_cast<std::size_t>(after - ranges_.begin()) - 1;
    }
    return i <= ranges_[hint_].last;
}

VNearbyCoordinates::VNearbyCoordinates(std::vector<double> coords) : coords_(std::move(coords)) {
    // A NaN has no place in the order that the sort and the binary search depend on.
    coords_.erase(std::remove_if(coords_.begin(), coords_.end(), [](double c) { return std::isnan(c); }),
                  coords_.end());
    std::sort(coords_.begin(), coords_.end());
}

bool VNearbyCoordinates::Find(double x, double d, bool closed) const {
    const double low = x - d, high = x + d;
    // Whether a coordinate lies below the range.
    const auto below = [closed, low](double c) { return closed ? c < low : c <= low; };
    // The first coordinate not below the range: a few steps from the hint,
    // else a binary search.
    std::size_t i = std::min(hint_, coords_.size());
    // Both walks share this budget, so a far jump costs at most 15 moves before the binary search
    // takes over.
    int steps = 0;
    while (i < coords_.size() && below(coords_[i]) && ++steps < 16) ++i;
    while (i > 0 && !below(coords_[i - 1]) && ++steps < 16) --i;
    if (steps >= 16) i = static_cast<std::size_t>(std::partition_point(coords_.begin(), coords_.end(), below) -
                                                  coords_.begin());
    hint_ = i;
    if (i >= coords_.size()) return false;
    // The first coordinate not below the range decides alone, as later ones are no smaller. For x
    // = 100 and d = 5, a coordinate of 105 counts when closed and not otherwise.
    return closed ? coords_[i] <= high : coords_[i] < high;
}

VNearbyCoordinates MarkCoordinates(const VOpMarkList& marks, const VAbsCoordData& coords) {
    std::vector<double> found;
    for (const VOpMark& mark : marks.GetItems())
        if (mark.index < coords.GetCount()) found.push_back(coords.At(mark.index));
    return VNearbyCoordinates(std::move(found));
}

VNearbyCoordinates JointCoordinates(const VJointAssessmentList& joints) {
    std::vector<double> found;
    for (const VJoint& joint : joints.GetJoints()) found.push_back(joint.GetCoord());
    return VNearbyCoordinates(std::move(found));
}

// Keeps a reference, so aprinfo must outlive the lookup and its speed records must not change:
// maxByRecord_ runs parallel to them.
VMaxSpeedLookup::VMaxSpeedLookup(const VAprinfo& aprinfo) : aprinfo_(aprinfo) {
    for (const VAprinfoSpeedRecord& record : aprinfo.speedList.records) maxByRecord_.push_back(record.spd.GetMax());
}

std::int32_t VMaxSpeedLookup::At(double x) const {
    // The search finds the first record whose end is not below x and takes
    // it when it holds x: the hint's record is that one when it holds x and
    // the record before it ends below x.
    const auto& records = aprinfo_.speedList.records;
    const std::size_t h = hint_;
    // With records 0..100 and 100..200, x = 100 is not answered from the second one, because the
    // first does not end below 100; the search decides.
    if (h < records.size() && records[h].base <= x && x < records[h].end && (h == 0 || records[h - 1].end < x))
        return maxByRecord_[h];
    const std::int64_t i = aprinfo_.speedList.FindIndex(x);
    if (i < 0) return -1;
    hint_ = static_cast<std::size_t>(i);
    return maxByRecord_[hint_];
}
