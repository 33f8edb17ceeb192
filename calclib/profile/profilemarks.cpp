/*
 * Carries a ride's profile marks between a block of the data file and memory. Load checks its
 * inputs, takes the block, has ReadBlock decode it and then releases it, while Save lays the marks
 * out again in the current layout. Save stores no coordinate, so the next load derives it from the
 * sample index. A list read from the older layout therefore goes back to the file in the current
 * one.
 */
#include "calclib/profile/profilemarks.h"

#include <algorithm>
#include <limits>

#include "calclib/aprinfo/aprinfo.h"
#include "calclib/dataset/loadtexts.h"
#include "z7flib/abscoord.h"
#include "z7flib/bytes.h"

namespace {

constexpr std::uint32_t kProfileMarkLayout = 2;
constexpr std::uint64_t kProfileMarkRecordSize = 64;
constexpr std::uint64_t kOldRecordSize = 16;
constexpr std::uint32_t kPlainMark = 1, kArcStart = 2;

}  // namespace

bool VProfileMarkList::Load(VBaseDataFile& file, std::uint32_t blockType, const VAbsCoordData& absCoord,
                            const VAprinfo& aprinfo) {
    if (loaded_) return true;
    if (!absCoord.IsLoaded() || !aprinfo.IsLoaded()) {
        status_ = kInputNotLoaded;
        return false;
    }
    VDataBlock block;
    if (!block.TryLoad(file, blockType, false)) {
        status_ = block.GetStatus();
        return false;
    }
    const bool read = ReadBlock(block, absCoord, aprinfo);
    // The items hold copies of the values, so the block can go whether or not ReadBlock succeeded.
    block.Clear();
    VDataBlock::Unload(file, blockType);
    return read;
}

bool VProfileMarkList::ReadBlock(const VDataBlock& block, const VAbsCoordData& absCoord, const VAprinfo& aprinfo) {
    const std::uint64_t samples = absCoord.GetCount();
    const std::uint64_t count = block.GetRecordCount(), size = block.GetRecordSize();
    const std::uint32_t layout = block.GetUserValue();
    const bool current = layout == kProfileMarkLayout && size == kProfileMarkRecordSize;
    const bool old = layout <= 1 && size == kOldRecordSize;
    // Dividing the data size avoids the overflow that count * size could have, and size is 64 or
    // 16 here, never zero. With 191 bytes of 64-byte records 191 / 64 = 2, so a count of 3 stops
    // the load.
    if ((current || old) && count != 0 && (!block.GetData() || count > block.GetDataSize() / size)) {
        status_ = kUnexpectedEndText;
        loaded_ = false;
        return false;
    }
    const std::uint8_t* record = block.GetData();
    if (current) {
        for (std::uint64_t i = 0; i < count; ++i, record += size) {
            const std::uint32_t kind = LoadU32(record + 4);
            // The kind is tested before the index, so a bad kind stops the load even on a mark
            // that would have been dropped for its index.
            if (kind != kPlainMark && kind != kArcStart) {
                status_ = kBadRecordText;
                loaded_ = false;
                return false;
            }
            const std::uint64_t index = LoadU32(record);
            if (index >= samples) continue;
            items_.push_back(VProfileMark{index, absCoord.At(index), LoadF32(record + 8), kind == kArcStart});
        }
    } else if (old) {
        for (std::uint64_t i = 0; i < count; ++i, record += size) {
            const VWayCoord way(static_cast<std::int32_t>(LoadU32(record)), LoadF32(record + 4));
            const double coord = aprinfo.GetAbsCoord(way, false);
            const std::int64_t index = absCoord.FindIndex(coord, true);
            if (index < 0) continue;
            // The mark keeps the coordinate worked out from the way coordinate, which can differ
            // from that of the sample it is tied to.
            items_.push_back(VProfileMark{static_cast<std::uint64_t>(index), coord, LoadF64(record + 8), false});
        }
    }
    frameCount_ = static_cast<std::int64_t>(samples);
    status_.clear();
    loaded_ = true;
    return true;
}

bool VProfileMarkList::Save(VBaseDataFile& file, std::uint32_t blockType, const VAbsCoordData& absCoord) {
    if (!absCoord.IsLoaded()) return false;
    const std::uint64_t count = items_.size();
    if (count == 0) {
        try {
            file.DeleteFirstBlock(blockType);
        } catch (const VException&) {
            return Finish(false);
        }
        return Finish(true);
    }
    VDataBlock block;
    bool written = block.Create(blockType, kStructuredElements, count * kProfileMarkRecordSize, count,
                                kProfileMarkRecordSize, kProfileMarkLayout, false, false);
    std::uint8_t* record = written ? block.GetData() : nullptr;
    for (std::uint64_t i = 0; written && i < count; ++i, record += kProfileMarkRecordSize) {
        const VProfileMark& mark = items_[i];
        // An index beyond 32 bits clears written, which ends the loop after this record and keeps
        // the block from reaching TrySave.
        written = mark.index <= std::numeric_limits<std::uint32_t>::max();
        // The fields below cover only the first 12 bytes, so the rest of the record has to be
        // zeroed here.
        std::fill(record, record + kProfileMarkRecordSize, std::uint8_t{0});
        StoreU32(record, static_cast<std::uint32_t>(mark.index));
        StoreU32(record + 4, mark.isArc ? kArcStart : kPlainMark);
        StoreF32(record + 8, static_cast<float>(mark.value));
    }
    return Finish(written && block.TrySave(file));
}
