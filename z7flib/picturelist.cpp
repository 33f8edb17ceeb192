/*
 * Moves a list of pictures between memory and one block of a data file. Load fetches the block and
 * Parse turns its records into items; Save has Fill create a block and then writes it. Pictures
 * without image bytes are left out of the size, the count and the writing, so these must keep the
 * same test.
 */
#include "z7flib/picturelist.h"

#include "z7flib/datablock.h"
#include "z7flib/datafile.h"
#include "z7flib/tagstore.h"

namespace {
constexpr std::uint32_t kPictureListUserValue = 1;
}  // namespace

bool VPictureList::Load(VBaseDataFile& file, std::uint32_t blockType) {
    if (loaded_) return true;
    VDataBlock block;
    if (!block.TryLoad(file, blockType, false)) {
        status_ = MissingBlockText();
        return false;
    }
    const bool parsed = Parse(block);
    // The pictures own their data by now, so the block is released whether or not parsing
    // succeeded.
    block.Clear();
    VDataBlock::Unload(file, blockType);
    return parsed;
}

bool VPictureList::Parse(const VDataBlock& block) {
    if (!block.GetData() || block.GetDataSize() == 0) return false;
    std::uint64_t position = 0;
    for (std::uint64_t i = 0; i < block.GetRecordCount(); ++i) {
        VPicture picture;
        if (!picture.Read(block, position)) {
            status_ = kBadRecordText;
            return false;
        }
        items_.push_back(std::move(picture));
        loaded_ = true;
    }
    status_.clear();
    return true;
}

std::uint64_t VPictureList::GetSaveSize() const {
    std::uint64_t size = 0;
    for (const VPicture& picture : items_)
        if (!picture.image.empty()) size += picture.GetRecordSize();
    return size;
}

bool VPictureList::Fill(VDataBlock& block, std::uint32_t blockType) {
    std::uint64_t count = 0;
    for (const VPicture& picture : items_)
        if (!picture.image.empty()) ++count;
    if (count == 0) {
        status_ = L"Пустой набор данных";
        return false;
    }
    if (!block.Create(blockType, kStructuredElements, GetSaveSize(), count, 0, kPictureListUserValue, false, false)) {
        status_ = L"Не удалось создать блок";
        return false;
    }
    std::uint64_t position = 0;
    for (const VPicture& picture : items_)
        if (!picture.image.empty()) picture.Write(block, position);
    return true;
}

bool VPictureList::Save(VBaseDataFile& file, std::uint32_t blockType) {
    // With no picture to store, the block in the file is deleted instead of being replaced by an
    // empty one, and this counts as success.
    if (GetSaveSize() == 0) {
        file.DeleteFirstBlock(blockType);
        status_.clear();
        return true;
    }
    VDataBlock block;
    if (!Fill(block, blockType)) return false;
    if (!block.Save(file)) {
        status_ = kNotWrittenText;
        return false;
    }
    status_.clear();
    return true;
}

std::int64_t VPictureList::Find(std::uint32_t sampleIndex, std::int32_t camera) const {
    // The first match wins if several pictures share the sample index and camera.
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].sampleIndex == sampleIndex && items_[i].camera == camera) return static_cast<std::int64_t>(i);
    return -1;
}
