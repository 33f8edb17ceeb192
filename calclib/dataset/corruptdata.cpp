/*
 * Unpacks the per-sample flag words of a ride into one mask per parameter code and packs the masks
 * back. Load chooses the source of the lower bits, the upper bits and the additional word
 * separately, then raises flags sample by sample; Save goes the other way into the manual blocks.
 * The same two bit tables drive both directions. Mask objects are made once by the constructor and
 * later just resized, so holders of a pointer from GetCorrupt follow a reload.
 */
#include "calclib/dataset/corruptdata.h"

#include "z7flib/bytes.h"
#include "z7flib/datafile.h"
#include "z7flib/parametercodes.h"

namespace {

// One code belongs in one table row: masks_ is keyed by the code, and Save packs by these same
// rows what Load unpacked.
struct VMaskBit {
    int bit;
    std::int32_t code;
};

// The channels of the main word; bits 9 and 26 to 29 are unused, 15 and 22
// stand in for the additional word.
constexpr VMaskBit kMainBits[] = {
    {0, pcode::ABS_COORD},
    {1, pcode::WIDTH},
    {2, pcode::LEVEL},
    {3, pcode::DIST_SHORT},
    {4, pcode::DIST_LONG},
    {5, pcode::GRADIENT},
    {6, pcode::PIT_LEFT},
    {7, pcode::PIT_RIGHT},
    {8, pcode::WIDTH_BACK},
    {10, pcode::RICH_LEFT},
    {11, pcode::RICH_RIGHT},
    {12, pcode::CURV},
    {13, pcode::KURS},
    {14, pcode::WIDTH_FRONT},
    {16, pcode::UNI_WEAR_SENSOR},
    {17, pcode::WEAR_LEFT},
    {18, pcode::WEAR_RIGHT},
    {19, pcode::PPR_ZAZOR_LEFT},
    {20, pcode::ZAZOR_LEFT},
    {21, pcode::ZAZOR_RIGHT},
    {23, pcode::PPR_ZAZOR_RIGHT},
    {24, pcode::RA_ZAZOR_LEFT},
    {25, pcode::RA_ZAZOR_RIGHT},
    {30, pcode::MAG_ZAZOR_LEFT},
    {31, pcode::MAG_ZAZOR_RIGHT},
};

// The channels of the additional word; bits 13 and 14 are unused.
constexpr VMaskBit kExtBits[] = {
    {0, pcode::PPR_WIDTH},
    {1, pcode::PPR_NAK_LEFT},
    {2, pcode::PPR_NAK_RIGHT},
    {3, pcode::PPR_POD_LEFT},
    {4, pcode::PPR_POD_RIGHT},
    {5, pcode::PPR_IZN_LEFT},
    {6, pcode::PPR_IZN_RIGHT},
    {7, pcode::PPR_IZN_INT_LEFT},
    {8, pcode::PPR_IZN_INT_RIGHT},
    {9, pcode::PPR_IZN_EXT_LEFT},
    {10, pcode::PPR_IZN_EXT_RIGHT},
    {11, pcode::PPR_IZN_VERT_LEFT},
    {12, pcode::PPR_IZN_VERT_RIGHT},
    {15, pcode::STEP_VERTICAL_LEFT},
    {16, pcode::STEP_VERTICAL_RIGHT},
    {17, pcode::STEP_HORIZONTAL_LEFT},
    {18, pcode::STEP_HORIZONTAL_RIGHT},
    {19, pcode::NER_SHORT_LEFT},
    {20, pcode::NER_SHORT_RIGHT},
    {21, pcode::NER_MID_LEFT},
    {22, pcode::NER_MID_RIGHT},
    {23, pcode::NER_LONG_LEFT},
    {24, pcode::NER_LONG_RIGHT},
    {25, pcode::BALLAST_ARM_LEFT},
    {26, pcode::BALLAST_ARM_RIGHT},
    {27, pcode::SLEEPER_BOX_DEPTH_LEFT},
    {28, pcode::SLEEPER_BOX_DEPTH_RIGHT},
    {29, pcode::EQUIVALENT_CONICITY},
    {30, pcode::RAIL_LEN_LEFT},
    {31, pcode::RAIL_LEN_RIGHT},
};

// Bits of the main word that stand in for the additional word.
constexpr int kPprBit = 15;       // codes 65 to 71
constexpr int kPprWearBit = 22;   // codes 72 to 75
constexpr std::uint32_t kLowerBits = (1u << 17) - 1;  // bits 0 to 16
constexpr std::uint32_t kWord16Bits = (1u << 15) - 1;  // bits 0 to 14

const wchar_t kBadBlock[] = L"Некорректный блок данных";

// The word of the sample in a block of 2- or 4-byte words; 0 beyond its data
// or for any other record size.
std::uint32_t WordAt(const VDataBlock& block, std::uint64_t i) {
    // A trailing part of a word is ignored: 10 bytes of 4-byte words hold 2 words, so sample 2
    // reads as 0, which marks no channel.
    const std::uint64_t size = block.GetRecordSize();
    if ((size != 2 && size != 4) || i >= block.GetDataSize() / size) return 0;
    const std::uint8_t* p = block.GetData() + i * size;
    return size == 4 ? LoadU32(p) : LoadU16(p);
}

// Loads a block with its own copy of the data and releases the file's view.
bool LoadCopy(VDataBlock& block, VBaseDataFile& file, std::uint32_t type) {
    // The copy has to exist before the file's view goes; a failed block is cleared so that
    // IsLoaded tells the caller it is absent.
    const bool loaded = block.TryLoad(file, type, true);
    VDataBlock::Unload(file, type);
    if (!loaded) block.Clear();
    return loaded;
}

}  // namespace

VCorruptData::VCorruptData() : status_(kNotLoadedText) {
    for (const VMaskBit& m : kMainBits) masks_[m.code].reset(new VParameterCorrupt);
    for (const VMaskBit& m : kExtBits) masks_[m.code].reset(new VParameterCorrupt);
}

void VCorruptData::Unload() {
    main_.Clear();
    ext_.Clear();
    // Emptied in place, because parameters may hold these objects through GetCorrupt.
    for (auto& [code, mask] : masks_) mask->Resize(0);
    loaded_ = false;
    sampleCount_ = 0;
    status_ = kNotLoadedText;
}

boost::shared_ptr<VParameterCorrupt> VCorruptData::GetCorrupt(std::int32_t code) const {
    const auto it = masks_.find(code);
    return it != masks_.end() ? it->second : boost::shared_ptr<VParameterCorrupt>(new VParameterCorrupt);
}

VTemplateParameter<std::uint32_t>* VCorruptData::GetWords(std::int32_t code) {
    return code >= 156 && code <= 159 ? &words_[static_cast<std::size_t>(code - 156)] : nullptr;
}

bool VCorruptData::Load(VBaseDataFile& file) {
    if (loaded_) return true;
    // Drops what an earlier failed Load left behind.
    Unload();
    if (!main_.TryLoad(file, kMainBlock, true)) {
        status_ = main_.GetStatus();
        main_.Clear();
        return false;
    }
    VDataBlock::Unload(file, kMainBlock);
    LoadCopy(ext_, file, kExtBlock);
    VDataBlock manualMain, manualExt;
    const bool manual = LoadCopy(manualMain, file, kManualMainBlock);
    LoadCopy(manualExt, file, kManualExtBlock);

    // A manual block with user value 0 supplies bits 17 to 31 alone; bits 0 to 16, the count and
    // the word size then stay with block 13.
    const VDataBlock& lower = manual && manualMain.GetUserValue() != 0 ? manualMain : main_;
    const VDataBlock& upper = manual ? manualMain : main_;
    const VDataBlock* additional = manualExt.IsLoaded() ? &manualExt : ext_.IsLoaded() ? &ext_ : nullptr;

    // Dividing the data size below avoids an overflow of count * wordSize: 1000 records of 4 bytes
    // need 4000 bytes, while 3999 bytes hold 999 words and fail.
    const std::uint64_t count = lower.GetRecordCount(), wordSize = lower.GetRecordSize();
    // The count is taken only when the words fill it.
    if (wordSize == 0 || count > lower.GetDataSize() / wordSize) {
        status_ = kBadBlock;
        return false;
    }
    for (auto& [code, mask] : masks_) mask->Resize(static_cast<std::size_t>(count));
    if (wordSize != 2 && wordSize != 4) {
        status_ = kBadBlock;
        return false;
    }
    sampleCount_ = count;
    // Raises flags without clearing them, so it relies on Unload having emptied the masks before
    // they were sized.
    auto set = [this](const VMaskBit* bits, std::size_t n, std::uint32_t word, std::uint64_t i) {
        if (word == 0) return;
        for (std::size_t k = 0; k < n; ++k)
            if ((word >> bits[k].bit) & 1u) masks_[bits[k].code]->Set(static_cast<std::size_t>(i), true);
    };
    constexpr std::size_t kMainCount = sizeof kMainBits / sizeof kMainBits[0];
    constexpr std::size_t kExtCount = sizeof kExtBits / sizeof kExtBits[0];
    for (std::uint64_t i = 0; i < count; ++i) {
        if (wordSize == 2) {
            set(kMainBits, kMainCount, WordAt(lower, i) & kWord16Bits, i);
            continue;
        }
        // Example: lower 0x00020001 and upper 0x00060000 merge to 0x00060001. Bit 17 of the lower
        // word is cut off, and bits 0, 17 and 18 of the result mark ABS_COORD, WEAR_LEFT and
        // WEAR_RIGHT.
        const std::uint32_t upperWord = WordAt(upper, i);
        set(kMainBits, kMainCount, (WordAt(lower, i) & kLowerBits) | (upperWord & ~kLowerBits), i);
        if (additional) {
            set(kExtBits, kExtCount, WordAt(*additional, i), i);
            continue;
        }
        // Without an additional word: bit 15 for 65 to 71, bit 22 for 72 to 75.
        for (std::int32_t code = 65; code <= 75; ++code) {
            // An upper word of 0x8000 marks 65 to 71, 0x400000 marks 72 to 75. These codes need
            // rows in the tables above, as masks_[code] would otherwise insert a null pointer.
            const int bit = code <= 71 ? kPprBit : kPprWearBit;
            if ((upperWord >> bit) & 1u) masks_[code]->Set(static_cast<std::size_t>(i), true);
        }
    }
    // Set last, so after a failure the next call tries again.
    loaded_ = true;
    status_.clear();
    return true;
}

bool VCorruptData::Save(VBaseDataFile& file) {
    bool ok = true;
    if (main_.IsLoaded() && main_.OwnsData()) ok = main_.TrySave(file) && ok;
    // TrySave stands before ok, so this block is written even when block 13 failed.
    if (ext_.IsLoaded() && ext_.OwnsData()) ok = ext_.TrySave(file) && ok;
    // Load gives the masks one common size, so the mask of code 31 answers for them.
    if (masks_.at(31)->IsEmpty()) return ok;
    const std::uint64_t count = main_.GetRecordCount();
    VDataBlock manualMain, manualExt;
    // User value 1 makes a later Load take the lower bits from the manual block as well.
    if (!manualMain.Create(kManualMainBlock, 5, count * 4, count, 4, 1, false, false) ||
        !manualExt.Create(kManualExtBlock, 5, count * 4, count, 4, 1, false, false))
        return false;
    // Bits without a table row, such as 15 and 22 of the main word, are written as 0; the channels
    // they stood for go into the additional word.
    auto pack = [this](const VMaskBit* bits, std::size_t n, std::uint64_t i) {
        std::uint32_t word = 0;
        for (std::size_t k = 0; k < n; ++k) {
            const VParameterCorrupt& mask = *masks_.at(bits[k].code);
            // A mask shorter than block 13 counts as clear beyond its end.
            if (i < mask.GetSize() && mask.Get(static_cast<std::size_t>(i))) word |= 1u << bits[k].bit;
        }
        return word;
    };
    for (std::uint64_t i = 0; i < count; ++i) {
        StoreU32(manualMain.GetData() + 4 * i, pack(kMainBits, sizeof kMainBits / sizeof kMainBits[0], i));
        StoreU32(manualExt.GetData() + 4 * i, pack(kExtBits, sizeof kExtBits / sizeof kExtBits[0], i));
    }
    const bool mainWritten = manualMain.TrySave(file);
    const bool extWritten = manualExt.TrySave(file);
    return ok && mainWritten && extWritten;
}
