#pragma once
// The stretches of a ride that run over side ways, as ranges of sample
// numbers (block 131 of the ride data file: 12-byte records of the first and
// last sample, 32 bits each, and the kind).
#include <cstdint>

#include "calclib/dataset/recordlist.h"

class VBaseDataFile;

struct VSideway {
    // The kind of a stretch on a side way.
    static constexpr std::int32_t kSidewayKind = 1;

    std::uint64_t startIndex = 0;
    std::uint64_t endIndex = 0;
    // kSidewayKind or another kind, carried unchanged.
    std::int32_t kind = 0;
};

class VSidewayList : public VRecordList<VSideway> {
public:
    // The bytes of one record.
    static constexpr std::uint64_t kRecordSize = 12;

    // True at once when loaded. Otherwise empties the list and reads the
    // first block of the type: its status text on failure, "Некорректная
    // версия или размер записи" when its records are not 12 bytes or do not
    // fill its data. Keeps, in file order, the ranges whose both ends lie
    // below the sample count and whose start lies below its end.
    bool Load(VBaseDataFile& file, std::uint32_t blockType, std::uint64_t sampleCount);
    // Writes the ranges in place of the first block of the type (user value
    // 1, not compressed); an empty list deletes that block. Fails with
    // "Загрузка не производилась" when not loaded and "Не удалось записать
    // блок в файл" when a sample number needs more than 32 bits (the block
    // stays as it was) or the file refuses the block.
    bool Save(VBaseDataFile& file, std::uint32_t blockType);

    // Ascending by first sample, as the ride's data set keeps the list.
    void SortByStart();
    // Whether a range of kind 1 holds the sample (both ends included).
    bool IsOnSideway(std::uint64_t sampleIndex) const;
};
