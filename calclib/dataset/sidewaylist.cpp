/*
 * Loads, saves and searches the sample ranges of a ride. VRecordList handles the block and the
 * status, while the functions here convert and filter the 12-byte records. Ranges rejected on
 * loading are missing from the next save, which replaces the block.
 */
#include "calclib/dataset/sidewaylist.h"

#include <algorithm>
#include <limits>

#include "baselib/exceptions.h"
#include "z7flib/bytes.h"
#include "z7flib/datablock.h"
#include "z7flib/datafile.h"

bool VSidewayList::Load(VBaseDataFile& file, std::uint32_t blockType, std::uint64_t sampleCount) {
    return LoadBlock(file, blockType, sampleCount, [&](const VDataBlock& block) {
        return ReadRecords(block, kRecordSize, [&](const std::uint8_t* record) {
            const VSideway range{LoadU32(record), LoadU32(record + 4), static_cast<std::int32_t>(LoadU32(record + 8))};
            // With 100 samples, 40 to 99 is kept, while 40 to 100 and the single-sample range 40
            // to 40 are dropped without failing the load.
            if (range.startIndex < sampleCount && range.endIndex < sampleCount && range.startIndex < range.endIndex)
                items_.push_back(range);
        });
    });
}

bool VSidewayList::Save(VBaseDataFile& file, std::uint32_t blockType) {
    // A sample number beyond 32 bits would be written cut: nothing is written.
    constexpr std::uint64_t kLargest = std::numeric_limits<std::uint32_t>::max();
    return SaveRecords(file, blockType, kRecordSize, [](const VSideway& range, std::uint8_t* record) {
        if (range.startIndex > kLargest || range.endIndex > kLargest) return false;
        StoreU32(record, static_cast<std::uint32_t>(range.startIndex));
        StoreU32(record + 4, static_cast<std::uint32_t>(range.endIndex));
        StoreU32(record + 8, static_cast<std::uint32_t>(range.kind));
        return true;
    });
}

// The sort is stable, so ranges with the same first sample keep their order.
void VSidewayList::SortByStart() {
    std::stable_sort(items_.begin(), items_.end(),
                     [](const VSideway& a, const VSideway& b) { return a.startIndex < b.startIndex; });
}

// Every range may be visited, so the answer depends neither on SortByStart nor on the ranges being
// disjoint, and an empty list gives false.
bool VSidewayList::IsOnSideway(std::uint64_t sampleIndex) const {
    return std::any_of(items_.begin(), items_.end(), [sampleIndex](const VSideway& range) {
        return range.kind == VSideway::kSidewayKind && range.startIndex <= sampleIndex && sampleIndex <= range.endIndex;
    });
}
