/*
 * Finds the speed record at a coordinate, trying the record found last before it searches the
 * list. The constructor allows that shortcut only for records in order without overlap, since
 * otherwise the search could prefer another record.
 */
#include "calclib/speedlookup.h"

namespace {
const VSpeeds kNoSpeeds;
}  // namespace

VSpeedLookup::VSpeedLookup(const VAprinfo& aprinfo) : list_(aprinfo.speedList) {
    const auto& records = list_.records;
    highest_.reserve(records.size());
    for (std::size_t i = 0; i < records.size(); ++i) {
        highest_.push_back(records[i].spd.GetMax());
        // Written so that a NaN end or base counts as overlapping.
        if (!(records[i].base <= records[i].end) || (i > 0 && !(records[i - 1].end <= records[i].base)))
            disjoint_ = false;
    }
}

std::int64_t VSpeedLookup::Record(double x) const {
    if (disjoint_ && last_ >= 0) {
        const VAprinfoSpeedRecord& record = list_.records[static_cast<std::size_t>(last_)];
        // The end is excluded: between records 0 to 100 and 100 to 200, x = 100 leaves the first
        // and goes to the search.
        if (record.base <= x && x < record.end) return last_;
    }
    const std::int64_t found = list_.FindIndex(x);
    if (found >= 0) last_ = found;
    return found;
}

const VSpeeds& VSpeedLookup::SpeedsOf(std::int64_t record) const {
    return record < 0 ? kNoSpeeds : list_.records[static_cast<std::size_t>(record)].spd;
}
