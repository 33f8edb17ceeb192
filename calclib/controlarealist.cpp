/*
 * Keeps a list of control areas and moves it between memory and one block of fixed-size records.
 * Load checks the block's layout, copies each record out through ReadArea and then releases the
 * block; Save builds a new block through WriteArea. Both directions use the same byte offsets and
 * leave the reason of a failure in status_. Save works only once loaded_ is set, which a
 * successful Load does.
 */
#include "calclib/controlarealist.h"

#include <cstring>
#include <limits>

#include "baselib/exceptions.h"
#include "z7flib/bytes.h"
#include "z7flib/datablock.h"
#include "z7flib/datafile.h"

namespace {

// Offsets within a record.
constexpr std::size_t kValue1 = 0, kValue2 = 4, kValue3 = 12, kValue4 = 16, kValue5 = 24;
// The fields are packed without padding: the 16-bit kilometre at 28 is followed at once by its
// metres at 30, and the last field ends at byte 40.
constexpr std::size_t kStartKm = 28, kStartM = 30, kEndKm = 34, kEndM = 36;

// A kilometre outside this range would change in its 16-bit field: 40000 would be read back as
// -25536.
bool FitsInt16(std::int32_t km) {
    return km >= std::numeric_limits<std::int16_t>::min() && km <= std::numeric_limits<std::int16_t>::max();
}

VControlArea ReadArea(const std::uint8_t* p) {
    VControlArea area;
    area.value1 = static_cast<std::int32_t>(LoadU32(p + kValue1));
    area.value2 = LoadF64(p + kValue2);
    area.value3 = static_cast<std::int32_t>(LoadU32(p + kValue3));
    area.value4 = LoadF64(p + kValue4);
    area.value5 = static_cast<std::int32_t>(LoadU32(p + kValue5));
    // The record holds no size field, so the section gets it here.
    area.section.size = kKmRangeSize;
    area.section.start = VWayCoord(static_cast<std::int16_t>(LoadU16(p + kStartKm)), LoadF32(p + kStartM));
    area.section.end = VWayCoord(static_cast<std::int16_t>(LoadU16(p + kEndKm)), LoadF32(p + kEndM));
    return area;
}

void WriteArea(const VControlArea& area, std::uint8_t* p) {
    std::memset(p, 0, VControlAreaList::kRecordSize);
    StoreU32(p + kValue1, static_cast<std::uint32_t>(area.value1));
    StoreF64(p + kValue2, area.value2);
    StoreU32(p + kValue3, static_cast<std::uint32_t>(area.value3));
    StoreF64(p + kValue4, area.value4);
    StoreU32(p + kValue5, static_cast<std::uint32_t>(area.value5));
    StoreU16(p + kStartKm, static_cast<std::uint16_t>(area.section.start.km));
    StoreF32(p + kStartM, area.section.start.m);
    StoreU16(p + kEndKm, static_cast<std::uint16_t>(area.section.end.km));
    StoreF32(p + kEndM, area.section.end.m);
}

}  // namespace

bool VControlAreaList::Load(VBaseDataFile& file, std::uint32_t blockType, std::uint64_t sampleCount) {
    if (loaded_) return true;
    Unload();
    VDataBlock block;
    if (!block.TryLoad(file, blockType, false)) {
        status_ = block.GetStatus();
        return false;
    }
    const std::uint64_t count = block.GetRecordCount(), size = block.GetDataSize();
    // Dividing the size avoids the product of count and record size, which could overflow for a
    // damaged count.
    const bool fits = block.GetRecordSize() == kRecordSize && size % kRecordSize == 0 && size / kRecordSize == count;
    if (fits) {
        const std::uint8_t* data = block.GetData();
        items_.reserve(static_cast<std::size_t>(count));
        for (std::uint64_t i = 0; i < count; ++i) items_.push_back(ReadArea(data + i * kRecordSize));
    }
    // The areas are already copied into items_, so the data can go. This runs for a wrong layout
    // too, before the failure is returned.
    block.Clear();
    VDataBlock::Unload(file, blockType);
    if (!fits) {
        status_ = kBadVersionText;
        return false;
    }
    frameCount_ = static_cast<std::int64_t>(sampleCount);
    status_.clear();
    loaded_ = true;
    return true;
}

bool VControlAreaList::Save(VBaseDataFile& file, std::uint32_t blockType) {
    if (!loaded_) {
        status_ = kNotLoadedText;
        return false;
    }
    bool written = false;
    // An empty list is stored as no block at all.
    if (items_.empty()) {
        try {
            file.DeleteFirstBlock(blockType);
            written = true;
        } catch (const VException&) {
        }
    } else {
        // One kilometre out of range stops the whole save before Create, so no area is written.
        bool fit = true;
        for (const VControlArea& area : items_)
            fit = fit && FitsInt16(area.section.start.km) && FitsInt16(area.section.end.km);
        VDataBlock block;
        const std::uint64_t count = items_.size();
        if (fit && block.Create(blockType, kStructuredElements, count * kRecordSize, count, kRecordSize, 1, false,
                                false)) {
            for (std::uint64_t i = 0; i < count; ++i) WriteArea(items_[i], block.GetData() + i * kRecordSize);
            written = block.TrySave(file);
        }
    }
    status_ = written ? L"" : kNotWrittenText;
    return written;
}
