/*
 * Turns a file block into a map of text pairs and back, each pair stored as two string records,
 * key then value. Load walks the records with one running position and adds to the map; Save sizes
 * a new block from the map and fills it in the same way. GetValue answers from the map alone, so a
 * lookup before Load finds nothing.
 */
#include "calclib/dataset/headeraddon.h"

#include "z7flib/blockrecords.h"
#include "z7flib/datablock.h"
#include "z7flib/tagstore.h"

const std::array<const wchar_t*, 12> VHeaderAddon::kKeys = {
    L"VPS",          L"VPS_NUMBER", L"VPS_EKASUI", L"VPS_VENDOR", L"VPS_MODEL", L"CHIEF",
    L"ACCOMPANIED",  L"PROG_VERSION", L"MACHINE_ID", L"SESSION_ID", L"RIDE_ID", L"DFX_PATH",
};

namespace {
// An older writer left a grave accent after this key.
const wchar_t kAccompaniedMisspelt[] = L"ACCOMPANIED`";
}  // namespace

bool VHeaderAddon::Load(VBaseDataFile& file, std::uint32_t blockType) {
    VDataBlock block;
    if (!block.TryLoad(file, blockType, false)) return false;
    bool read = true;
    std::uint64_t position = 0;
    // The count bounds nothing but the loop: a record that runs past the
    // data stops it.
    for (std::uint64_t i = 0; i < block.GetRecordCount() && read; ++i) {
        std::wstring key, value;
        read = ReadStringRecord(key, block, position) && ReadStringRecord(value, block, position);
        if (!read) break;
        if (blockType == kBlockType) {
            if (key == kAccompaniedMisspelt) key = L"ACCOMPANIED";
            if (key.empty()) key = L"PROG_VERSION";
        }
        // A key already in the map keeps its value, so the renaming has to come first: when both
        // spellings occur, the earlier pair stays.
        values_.emplace(std::move(key), std::move(value));
    }
    // Reached after a failed record too, since the loop ends by break and not by return.
    block.Clear();
    VDataBlock::Unload(file, blockType);
    return read;
}

bool VHeaderAddon::Save(VBaseDataFile& file, std::uint32_t blockType) const {
    std::uint64_t size = 0;
    // The block gets its full size before any record is written, so this sum must match what
    // WriteStringRecord takes for the same texts.
    for (const auto& [key, value] : values_) size += StringRecordSize(key) + StringRecordSize(value);
    if (size == 0) return false;
    VDataBlock block;
    if (!block.Create(blockType, kStructuredElements, size, values_.size(), 0, 1, false, false)) return false;
    std::uint64_t position = 0;
    for (const auto& [key, value] : values_)
        if (!WriteStringRecord(key, block, position) || !WriteStringRecord(value, block, position)) return false;
    return block.TrySave(file);
}

const std::wstring& VHeaderAddon::GetValue(const std::wstring& key) const {
    const auto it = values_.find(key);
    return it != values_.end() ? it->second : default_;
}

std::wstring VHeaderAddon::GetErrorText() const { return MissingBlockText(); }
