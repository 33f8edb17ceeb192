#pragma once
// A PCH section of the passport CSV import: the part of one main way that
// one track distance (ПЧ) maintains, with its kilometre ranges and the
// lengths of its kilometres (the kilometre grid).
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "baselib/vtime.h"
#include "baselib/waycoord.h"
#include "dblib/dblib.h"

// The length of one kilometre among the way's current non-standard
// kilometres on a date: way id, kilometre, the date twice.
extern const char* const kPassportCsvKmLengthQuery;

struct VPchSection {
    std::wstring directionCode;
    std::wstring wayNumber;
    std::wstring pchNumber;
    std::vector<VKmRange> ranges;
    // Kilometre to its length in metres; a negative length is not known yet.
    std::map<std::int32_t, std::int32_t> kmLengths;
    std::shared_ptr<VIBDatabase> database;
    std::shared_ptr<VIBTransaction> transaction;
    VTime periodStart;
    VTime periodEnd;
    std::int32_t wayId = 0;

    // Enters every kilometre of the range, both ends included, into the grid
    // with an unknown length (a known length stays). False, with nothing
    // entered, for a range of more than kMaxGridKilometres kilometres.
    bool AddRange(const VKmRange& range);
    static constexpr std::int64_t kMaxGridKilometres = 100000;

    // True when no kilometre of the grid lacks its length (an empty grid too).
    bool AllKmLengthsKnown() const;
    // Unless some kilometre has a length of 0 or more and force is false (an
    // empty grid included), gives every unknown kilometre 1000 m and returns
    // true; otherwise returns false and changes nothing.
    bool FillMissingKmLengths(bool force);
    // Reads the length of every grid kilometre from the way's current
    // non-standard kilometres on the date ("YYYY-MM-DD"); a length found
    // replaces the grid's. True when at least one kilometre got a length. A
    // failing query is logged and skipped; a NULL length gives none.
    bool LoadNonStandardKmLengths(const std::string& date);
    // The coordinate `distance` metres from the given one along the grid.
    // None when the coordinate's kilometre is not in the grid or the target
    // lies before its first or past its last kilometre.
    std::optional<VWayCoord> ShiftCoord(const VWayCoord& coord, double distance) const;

    // "<direction>-<way> ПЧ-<pch> (<range>;<range>...)".
    std::wstring Describe() const;
};

// The identity of a section: direction code, way number, PCH number.
struct VPchSectionKey {
    std::wstring directionCode;
    std::wstring wayNumber;
    std::wstring pchNumber;

    // Equal texts, compared exactly.
    bool Matches(const VPchSection& section) const;
};
