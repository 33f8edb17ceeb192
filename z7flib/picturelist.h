#pragma once
// A list of pictures of a ride (camera images, rail cross-section diagrams,
// tape images), stored as picture records back to back in one block.
#include <cstdint>

#include "z7flib/indexlist.h"
#include "z7flib/picture.h"

class VBaseDataFile;
class VDataBlock;

class VPictureList : public VIndexList<VPicture> {
public:
    // Appends the pictures of the first block of the type; true at once when
    // the list is loaded. "Отсутствует блок данных в файле" when the block
    // does not load; "Некорректная запись в файле" at the first picture
    // that does not read, keeping the ones before it.
    bool Load(VBaseDataFile& file, std::uint32_t blockType);
    // Writes the pictures that have image data (element code 10, user value
    // 1, not compressed); with none, removes the block of the type instead.
    bool Save(VBaseDataFile& file, std::uint32_t blockType);
    // Reads the block's record-count pictures.
    bool Parse(const VDataBlock& block);
    // Creates the block of the pictures that have image data, for saving;
    // "Пустой набор данных" when none has, "Не удалось создать блок" when
    // the block cannot be made.
    bool Fill(VDataBlock& block, std::uint32_t blockType);
    // The bytes of the records Fill writes: those of pictures with image data.
    std::uint64_t GetSaveSize() const;
    // The position of the first picture of the sample and camera; -1 when none.
    std::int64_t Find(std::uint32_t sampleIndex, std::int32_t camera) const;
};
