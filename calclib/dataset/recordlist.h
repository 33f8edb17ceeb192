#pragma once
// The load and save steps of the index lists of a ride that a block of
// fixed-size records holds (element code 10, user value 1, not compressed):
// the mark lists, the side ways, the control areas. Failures give false and
// the list's status text; nothing is thrown.
#include <cstdint>
#include <functional>
#include <optional>

#include "baselib/exceptions.h"
#include "z7flib/datablock.h"
#include "z7flib/datafile.h"
#include "z7flib/indexlist.h"

template <class T>
class VRecordList : public VIndexList<T> {
protected:
    // True at once when loaded. Otherwise empties the list and reads the
    // first block of the type: its status text when it does not load; read
    // fills the items from it, or refuses it by giving false with the status
    // set. A refused block leaves the list empty and not loaded; a taken one
    // leaves it loaded for the sample count.
    bool LoadBlock(VBaseDataFile& file, std::uint32_t blockType, std::uint64_t sampleCount,
                   const std::function<bool(const VDataBlock&)>& read) {
        if (this->loaded_) return true;
        this->Unload();
        VDataBlock block;
        if (!block.TryLoad(file, blockType, false)) {
            this->status_ = block.GetStatus();
            return false;
        }
        const bool taken = read(block);
        block.Clear();
        VDataBlock::Unload(file, blockType);
        if (!taken) {
            this->items_.clear();
            return false;
        }
        this->frameCount_ = static_cast<std::int64_t>(sampleCount);
        this->status_.clear();
        this->loaded_ = true;
        return true;
    }

    // Hands on every record when the block holds records of the size that
    // fill its data; otherwise "Некорректная версия или размер записи".
    bool ReadRecords(const VDataBlock& block, std::uint64_t recordSize,
                     const std::function<void(const std::uint8_t*)>& take) {
        const std::uint64_t count = block.GetRecordCount(), size = block.GetDataSize();
        if (block.GetRecordSize() != recordSize || size % recordSize != 0 || size / recordSize != count ||
            (count != 0 && !block.GetData())) {
            this->status_ = kBadVersionText;
            return false;
        }
        for (std::uint64_t i = 0; i < count; ++i) take(block.GetData() + i * recordSize);
        return true;
    }

    // "Загрузка не производилась" when not loaded; an empty list deletes the
    // first block of the type; otherwise the items as records, each put by
    // put, which refuses an item it cannot write (nothing is written then),
    // in place of that block. "Не удалось записать блок в файл" when the
    // block is not written.
    bool SaveRecords(VBaseDataFile& file, std::uint32_t blockType, std::uint64_t recordSize,
                     const std::function<bool(const T&, std::uint8_t*)>& put) {
        if (const std::optional<bool> done = SaveTrivially(file, blockType)) return *done;
        const std::uint64_t count = this->items_.size();
        VDataBlock block;
        bool written = block.Create(blockType, kStructuredElements, count * recordSize, count, recordSize, 1, false,
                                    false);
        for (std::uint64_t i = 0; written && i < count; ++i)
            written = put(this->items_[i], block.GetData() + i * recordSize);
        return Finish(written && block.TrySave(file));
    }

    // The save of a list that is not loaded or empty, as SaveRecords does it;
    // none for a list with items.
    std::optional<bool> SaveTrivially(VBaseDataFile& file, std::uint32_t blockType) {
        if (!this->loaded_) {
            this->status_ = kNotLoadedText;
            return false;
        }
        if (!this->items_.empty()) return std::nullopt;
        try {
            file.DeleteFirstBlock(blockType);
        } catch (const VException&) {
            return Finish(false);
        }
        return Finish(true);
    }

    bool Finish(bool written) {
        this->status_ = written ? L"" : kNotWrittenText;
        return written;
    }
};
