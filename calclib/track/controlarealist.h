#pragma once
// The control areas of a ride (block 157): records of 128 bytes kept and
// written back unchanged; nothing here computes them.
#include <cstdint>

#include "baselib/waycoord.h"
#include "calclib/dataset/recordlist.h"

class VBaseDataFile;

// The five leading values are the measuring system's own; they are only
// stored and restored.
struct VControlArea {
    std::int32_t value1 = 0;
    double value2 = 0;
    std::int32_t value3 = 0;
    double value4 = 0;
    std::int32_t value5 = 0;
    VKmRange section;
};

class VControlAreaList : public VRecordList<VControlArea> {
public:
    static constexpr std::uint64_t kRecordSize = 128;

    // True at once when loaded. Otherwise empties the list and reads the
    // first block of the type: its status text when it does not load,
    // "Некорректная версия или размер записи" unless it holds 128-byte
    // records that fill its data. The km values are widened from 16 bits.
    bool Load(VBaseDataFile& file, std::uint32_t blockType, std::uint64_t sampleCount);
    // Writes the areas in place of the first block of the type (element
    // code 10, user value 1, not compressed); an empty list deletes that
    // block. "Загрузка не производилась" when not loaded; "Не удалось
    // записать блок в файл" when the file refuses the block or a km value
    // does not fit in 16 bits (the file keeps its block then).
    bool Save(VBaseDataFile& file, std::uint32_t blockType);
};
