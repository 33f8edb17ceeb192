#pragma once
// The a-priori speeds along a ride, for the calculations that ask at every
// sample. The answers are those of the speed list's FindIndex and of
// VAprinfo::GetSpeeds, without copies; the record of the last answer answers
// again while the coordinate stays inside it. That shortcut is taken only
// when every record begins at or before its end and ends at or before the
// next one begins, so that at most one record holds a coordinate; any other
// list is searched every time.
#include <cstdint>
#include <vector>

#include "calclib/aprinfo/aprinfo.h"
#include "z7flib/speeds.h"

class VSpeedLookup {
public:
    explicit VSpeedLookup(const VAprinfo& aprinfo);

    // The index of the record with base <= x < end, -1 when none. Inline:
    // the passes ask at every sample, and mostly inside the last record.
    std::int64_t Record(double x) const {
        if (disjoint_ && last_ >= 0) {
            const VAprinfoSpeedRecord& record = list_.records[static_cast<std::size_t>(last_)];
            if (record.base <= x && x < record.end) return last_;
        }
        return Search(x);
    }
    // The speeds of the record, an empty set for -1.
    const VSpeeds& SpeedsOf(std::int64_t record) const;
    // The highest order speed of the record, -1 for -1.
    std::int32_t HighestOf(std::int64_t record) const { return record < 0 ? kNoSpeed : highest_[record]; }
    // Where the record (not -1) ends.
    double EndOf(std::int64_t record) const { return list_.records[static_cast<std::size_t>(record)].end; }
    const VSpeeds& Speeds(double x) const { return SpeedsOf(Record(x)); }
    // The position of the first record with end > a, as VAprinfo's halving
    // over the list finds it (the record count when none); the last answer
    // or the next one is tried first under the same condition as Record's.
    std::size_t FirstEndingAfter(double a) const;
    std::int32_t Highest(double x) const { return HighestOf(Record(x)); }

private:
    // Record without the last record's shortcut; the record found is kept.
    std::int64_t Search(double x) const;

    const VAprinfoList<VAprinfoSpeedRecord>& list_;
    std::vector<std::int32_t> highest_;
    bool disjoint_ = true;
    mutable std::int64_t last_ = -1;
    mutable std::size_t firstEnding_ = 0;
};
