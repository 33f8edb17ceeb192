#include "calclib/norms/speedlookup.h"

#include <algorithm>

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

std::int64_t VSpeedLookup::Search(double x) const {
    const std::int64_t found = list_.FindIndex(x);
    if (found >= 0) last_ = found;
    return found;
}

const VSpeeds& VSpeedLookup::SpeedsOf(std::int64_t record) const {
    return record < 0 ? kNoSpeeds : list_.records[static_cast<std::size_t>(record)].spd;
}

std::size_t VSpeedLookup::FirstEndingAfter(double a) const {
    const auto& records = list_.records;
    const auto endsBy = [a](const VAprinfoSpeedRecord& r) { return !(r.end > a); };
    // With the ends in order the answer is the one position behind which
    // every record ends by a and at which none does.
    if (disjoint_) {
        for (std::size_t h = firstEnding_; h <= firstEnding_ + 1 && h <= records.size(); ++h)
            if ((h == 0 || endsBy(records[h - 1])) && (h == records.size() || !endsBy(records[h])))
                return firstEnding_ = h;
    }
    firstEnding_ = static_cast<std::size_t>(std::partition_point(records.begin(), records.end(), endsBy) -
                                            records.begin());
    return firstEnding_;
}
