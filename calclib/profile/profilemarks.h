#pragma once
// The profile marks of a ride (PROF_MARKS, block 17 of the ride data file):
// samples where an operator divided the profile into elements, each with the
// height there and whether a vertical curve starts at it.
//
// Block 17 holds the marks in one of two layouts. Current (user value 2,
// record size 64): per mark an unsigned 32-bit sample index, an unsigned
// 32-bit kind (1 a plain mark, 2 the start of a vertical curve), the height
// as a float and 52 zero bytes. Older, read only (user value 0 or 1, record
// size 16): a way coordinate (int32 kilometre, float metre) and the height
// as a double.
#include <cstdint>

#include "calclib/dataset/recordlist.h"

class VAbsCoordData;
class VAprinfo;

struct VProfileMark {
    std::uint64_t index = 0;
    // Absolute coordinate, metres.
    double coord = 0;
    // Height of the profile, centimetres.
    double value = 0;
    // A vertical curve starts here and ends at the next mark.
    bool isArc = false;

    bool operator==(const VProfileMark&) const = default;
};

class VProfileMarkList : public VRecordList<VProfileMark> {
public:
    // True at once when loaded. "Необходимый параметр не загружен" unless
    // the coordinates and the a-priori data are loaded; the block's status
    // when the first block of the type does not load; otherwise ReadBlock.
    // The block is released.
    bool Load(VBaseDataFile& file, std::uint32_t blockType, const VAbsCoordData& absCoord, const VAprinfo& aprinfo);
    // Appends the marks of the block, in block order. Current layout: the
    // coordinate from the sample index (a mark whose index is not below the
    // sample count is dropped); a kind other than 1 or 2 stops with
    // "Некорректная запись в файле", not loaded (the marks before it stay).
    // Older layout: the way coordinate through the a-priori data to the
    // nearest sample, clamped to the ride. Records that the data does not
    // hold stop with "Неожиданный конец блока", not loaded. Any other layout
    // gives no marks. Loaded with an empty status otherwise.
    bool ReadBlock(const VDataBlock& block, const VAbsCoordData& absCoord, const VAprinfo& aprinfo);
    // False without coordinates. An empty list deletes the first block of
    // the type; otherwise the current layout in its place. "Не удалось
    // записать блок в файл" when a sample index needs more than 32 bits or
    // the file refuses the block.
    bool Save(VBaseDataFile& file, std::uint32_t blockType, const VAbsCoordData& absCoord);
};
