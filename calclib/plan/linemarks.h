#pragma once
// Straights: the operator's marks where a long straight is divided into
// parts (LINE_MARKS, block 22 of the ride data file) and the straights of a
// ride's plan with their piece numbers within the undivided straight
// (LINES).
//
// Block 22 holds the marks in one of two layouts. Current (user value 2,
// record size 64): per mark an int32 sample index, an int32 kind that is
// always 3 and 56 zero bytes. Older, read only (user value 0 or 1, record
// size at most 12): per block record a 44-byte group header with the number
// of items at 32, then 12-byte items each with a way coordinate at 4.
#include <cstdint>
#include <vector>

#include "calclib/dataset/recordlist.h"

class VAbsCoordData;
class VAprinfo;
class VCurveList;
class VDataBlock;
class VSidewayList;

struct VLineMark {
    std::uint64_t index = 0;
};

class VLineMarkList : public VRecordList<VLineMark> {
public:
    // True at once when loaded. "Необходимый параметр не загружен" unless
    // the coordinates and the a-priori data are loaded, "Файл данных не
    // загружен" for a closed file, the block's status when the first block
    // of the type does not load; otherwise Parse. The block is released.
    bool Load(VBaseDataFile& file, std::uint32_t blockType, const VAbsCoordData& absCoord, const VAprinfo& aprinfo);
    // Replaces the marks by those of the block, in block order, keeping
    // those whose sample lies on the ride (older layout: the way coordinate
    // through the a-priori data to the nearest sample). A current record
    // whose kind is not 3 stops with "Некорректная запись в файле" (the
    // marks before it stay, not loaded), records that do not fit the data
    // with "Неожиданный конец блока"; other layouts give no marks. False on
    // those, true otherwise, loaded with an empty status.
    bool Parse(const VDataBlock& block, const VAbsCoordData& absCoord, const VAprinfo& aprinfo);
    // The current layout in place of the first block of the type; an empty
    // list deletes that block. "Загрузка не производилась" when not loaded,
    // "Не удалось записать блок в файл" when a sample index needs more than
    // 31 bits or the file refuses the block.
    bool Save(VBaseDataFile& file, std::uint32_t blockType);
    // The marks strictly between the samples a and b, in list order.
    std::vector<VLineMark> GetMarksBetween(std::uint64_t a, std::uint64_t b) const;
};

struct VLine {
    std::int32_t start = 0;
    std::int32_t end = 0;
    // 0 for the first piece of an undivided straight, then 1, 2, ...
    std::int32_t piece = 0;
};

class VLineList : public VIndexList<VLine> {
public:
    // The straight elements of the plan built from the curves, the side
    // tracks and the marks, divided at the marks, each numbered within the
    // straight that the marks divide. "Необходимый параметр не загружен"
    // unless the a-priori data and the coordinates are loaded; a plan that
    // does not build gives its status. True at once when loaded.
    bool Load(const VCurveList& curves, const VLineMarkList& marks, const VSidewayList& sideways,
              const VAprinfo& aprinfo, const VAbsCoordData& absCoord);
};
