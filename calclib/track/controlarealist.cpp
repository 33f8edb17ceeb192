/*
 * Converts the control areas between 128-byte file records and the list held in memory. Load
 * passes each record of the block through ReadArea and appends the result to the list; Save runs
 * the other way through WriteArea, after checking that both kilometres fit their 16-bit fields.
 * Both directions use the same offsets, so a changed offset moves reading and writing together.
 */
#include "calclib/track/controlarealist.h"

#include <cstring>
#include <limits>

#include "z7flib/bytes.h"

namespace {

// Offsets within a record.
constexpr std::size_t kValue1 = 0, kValue2 = 4, kValue3 = 12, kValue4 = 16, kValue5 = 24;
// The fields are packed without padding and end at byte 40; the kilometres take two bytes, the
// metres four.
constexpr std::size_t kStartKm = 28, kStartM = 30, kEndKm = 34, kEndM = 36;

bool FitsInt16(std::int32_t km) {
    return km >= std::numeric_limits<std::int16_t>::min() && km <= std::numeric_limits<std::int16_t>::max();
}

// The casts to int16 restore the sign: a stored 0xFFFF is kilometre -1, not 65535.
VControlArea ReadArea(const std::uint8_t* p) {
    VControlArea area;
    area.value1 = static_cast<std::int32_t>(LoadU32(p + kValue1));
    area.value2 = LoadF64(p + kValue2);
    area.value3 = static_cast<std::int32_t>(LoadU32(p + kValue3));
    area.value4 = LoadF64(p + kValue4);
    area.value5 = static_cast<std::int32_t>(LoadU32(p + kValue5));
    area.section.size = kKmRangeSize;
    area.section.start = VWayCoord(static_cast<std::int16_t>(LoadU16(p + kStartKm)), LoadF32(p + kStartM));
    area.section.end = VWayCoord(static_cast<std::int16_t>(LoadU16(p + kEndKm)), LoadF32(p + kEndM));
    return area;
}

void WriteArea(const VControlArea& area, std::uint8_t* p) {
    // Clears the whole record first, so bytes 40 to 127, which no field covers, are written as
    // zeros.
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
    return LoadBlock(file, blockType, sampleCount, [this](const VDataBlock& block) {
        return ReadRecords(block, kRecordSize, [this](const std::uint8_t* record) { items_.push_back(ReadArea(record)); });
    });
}

bool VControlAreaList::Save(VBaseDataFile& file, std::uint32_t blockType) {
    return SaveRecords(file, blockType, kRecordSize, [](const VControlArea& area, std::uint8_t* record) {
        // WriteArea would cut a larger kilometre silently: 40000 would read back as -25536.
        if (!FitsInt16(area.section.start.km) || !FitsInt16(area.section.end.km)) return false;
        WriteArea(area, record);
        return true;
    });
}
