/*
 * Prepares tables from loaded lists so that questions asked sample by sample need no walk through
 * the lists. The constructors do the work: sideway ranges become a flag per sample, marks a sorted
 * list of coordinates, and speed records their highest speeds. The tables are not refreshed, so
 * they answer for the lists as they were at construction.
 */
#include "calclib/samplelookups.h"

#include <algorithm>
#include <cmath>

#include "calclib/aprinfo.h"
#include "calclib/marklists.h"
#include "calclib/sidewaylist.h"
#include "z7flib/abscoord.h"

namespace {

constexpr std::int32_t kSidewayKind = 1;

}  // namespace

VSidewayMask::VSidewayMask(const VSidewayList& sideways, std::size_t sampleCount) {
    if (!sideways.IsLoaded()) return;
    // Range starts and ends as a difference array, so that overlapping
    // ranges cost no more than their number.
    std::vector<std::int64_t> edges(sampleCount + 1, 0);
    for (const VSideway& range : sideways.GetItems()) {
        if (range.kind != kSidewayKind || range.startIndex > range.endIndex || range.startIndex >= sampleCount)
            continue;
        ++edges[range.startIndex];
        // The range 3 to 5 adds 1 at 3 and takes it off at 6, so the running sum covers both ends.
        // An end past the ride is cut to the last sample, whose closing edge falls in the extra
        // slot.
        --edges[std::min<std::uint64_t>(range.endIndex, sampleCount - 1) + 1];
    }
    mask_.assign(sampleCount, 0);
    std::int64_t depth = 0;
    for (std::size_t i = 0; i < sampleCount; ++i) {
        depth += edges[i];
        mask_[i] = depth > 0;
    }
}

VMarkCoordinates::VMarkCoordinates(const VOpMarkList& marks, const VAbsCoordData& coords) {
    // A coordinate that is no number is left out because it would break the ordering that the sort
    // and the binary search rely on.
    for (const VOpMark& mark : marks.GetItems())
        if (mark.index < coords.GetCount() && !std::isnan(coords.At(mark.index)))
            coords_.push_back(coords.At(mark.index));
    std::sort(coords_.begin(), coords_.end());
}

// The first mark not below x - d is the lowest candidate, so one comparison settles it; both
// limits count as near.
bool VMarkCoordinates::IsNear(double x, double d) const {
    const auto it = std::lower_bound(coords_.begin(), coords_.end(), x - d);
    return it != coords_.end() && *it <= x + d;
}

VMaxSpeedLookup::VMaxSpeedLookup(const VAprinfo& aprinfo) : aprinfo_(aprinfo) {
    for (const VAprinfoSpeedRecord& record : aprinfo.speedList.records) maxByRecord_.push_back(record.spd.GetMax());
}

// Gives -1 where no speed record is found. The index must fit maxByRecord_, so the record list may
// not change after construction.
std::int32_t VMaxSpeedLookup::At(double x) const {
    const std::int64_t i = aprinfo_.speedList.FindIndex(x);
    return i < 0 ? -1 : maxByRecord_[static_cast<std::size_t>(i)];
}
