/*
 * Keeps the sideway ranges of a ride, reads them from a block of the data file and writes them
 * back. Load takes over only ranges that lie within the ride, and Save needs a loaded list,
 * because an empty one removes the block. IsOnSideway then asks the ranges directly and counts
 * only those of kind 1.
 */
#include "calclib/sidewaylist.h"

#include <algorithm>
#include <limits>

#include "baselib/exceptions.h"
#include "z7flib/bytes.h"
#include "z7flib/datablock.h"
#include "z7flib/datafile.h"

namespace {
constexpr std::int32_t kSidewayKind = 1;
constexpr std::uint32_t kUserValue = 1;
}  // namespace

bool VSidewayList::Load(VBaseDataFile& file, std::uint32_t blockType, std::uint64_t sampleCount) {
    if (loaded_) return true;
    items_.clear();
    loaded_ = false;
    frameCount_ = 0;
    status_ = kNotLoadedText;
    VDataBlock block;
    if (!block.TryLoad(file, blockType, false)) {
        status_ = block.GetStatus();
        return false;
    }
    const std::uint64_t count = block.GetRecordCount(), size = block.GetDataSize();
    // The record count must match the data size exactly. Comparing by division keeps a huge count
    // from overflowing, as count * kRecordSize could.
    const bool fits = block.GetRecordSize() == kRecordSize && size % kRecordSize == 0 && size / kRecordSize == count &&
                      (count == 0 || block.GetData() != nullptr);
    if (fits) {
        for (std::uint64_t i = 0; i < count; ++i) {
            const std::uint8_t* record = block.GetData() + i * kRecordSize;
            const VSideway range{LoadU32(record), LoadU32(record + 4), static_cast<std::int32_t>(LoadU32(record + 8))};
            // A range that fails is dropped whole and the load goes on. With 1000 samples 200 to
            // 300 stays, while 990 to 1000 and 200 to 200 go. The kind is not tested, so other
            // kinds stay in the list.
            if (range.startIndex < sampleCount && range.endIndex < sampleCount && range.startIndex < range.endIndex)
                items_.push_back(range);
        }
    }
    // The block is released before fits is acted on, so both outcomes free it.
    VDataBlock::Unload(file, blockType);
    block.Clear();
    if (!fits) {
        status_ = kBadVersionText;
        return false;
    }
    frameCount_ = static_cast<std::int64_t>(sampleCount);
    status_.clear();
    loaded_ = true;
    return true;
}

bool VSidewayList::Save(VBaseDataFile& file, std::uint32_t blockType) {
    // Without this test a list that was never loaded, and so is empty, would delete the block in
    // the file.
    if (!loaded_) {
        status_ = kNotLoadedText;
        return false;
    }
    if (items_.empty()) {
        try {
            file.DeleteFirstBlock(blockType);
        } catch (const VException& e) {
            status_ = e.GetMessage();
            return false;
        }
        status_.clear();
        return true;
    }
    // A sample number beyond 32 bits would be written cut: nothing is written.
    constexpr std::uint64_t kLargest = std::numeric_limits<std::uint32_t>::max();
    // Tested before the block is created, since the casts below would silently drop the upper
    // bits.
    const bool representable = std::all_of(items_.begin(), items_.end(), [](const VSideway& range) {
        return range.startIndex <= kLargest && range.endIndex <= kLargest;
    });
    VDataBlock block;
    bool written = representable && block.Create(blockType, kStructuredElements, kRecordSize * items_.size(),
                                                 items_.size(), kRecordSize, kUserValue, false, false);
    std::uint64_t position = 0;
    for (std::size_t i = 0; written && i < items_.size(); ++i) {
        std::uint8_t record[kRecordSize];
        StoreU32(record, static_cast<std::uint32_t>(items_[i].startIndex));
        StoreU32(record + 4, static_cast<std::uint32_t>(items_[i].endIndex));
        // The cast back in Load restores the kind, a negative one included.
        StoreU32(record + 8, static_cast<std::uint32_t>(items_[i].kind));
        written = block.PutBytes(record, kRecordSize, position);
    }
    // After a failed step TrySave is not called.
    if (!written || !block.TrySave(file)) {
        status_ = kNotWrittenText;
        return false;
    }
    status_.clear();
    return true;
}

// Ranges with the same start keep their order.
void VSidewayList::SortByStart() {
    std::stable_sort(items_.begin(), items_.end(),
                     [](const VSideway& a, const VSideway& b) { return a.startIndex < b.startIndex; });
}

// Scans the ranges, so they may overlap and need not be sorted. Both ends belong to a range.
bool VSidewayList::IsOnSideway(std::uint64_t sampleIndex) const {
    return std::any_of(items_.begin(), items_.end(), [sampleIndex](const VSideway& range) {
        return range.kind == kSidewayKind && range.startIndex <= sampleIndex && sampleIndex <= range.endIndex;
    });
}
