#pragma once
// The corrupt-sample masks of a ride (code 6): which measured channels
// failed at each sample, kept as one 32-bit (or 16-bit) word per sample in
// the main block 13 and the additional block 216, and in their manual
// counterparts 158 and 217, which take precedence and which Save writes.
// Load unpacks the words into one mask per parameter code; a parameter that
// loads with its code's mask shares the mask object, so its changes reach
// the manual blocks when the masks are saved.
#include <boost/shared_ptr.hpp>
#include <array>
#include <cstdint>
#include <map>
#include <string>

#include "z7flib/datablock.h"
#include "z7flib/parametercorrupt.h"
#include "z7flib/templateparameter.h"

class VBaseDataFile;

class VCorruptData {
public:
    static constexpr std::uint32_t kMainBlock = 13;
    static constexpr std::uint32_t kManualMainBlock = 158;
    static constexpr std::uint32_t kExtBlock = 216;
    static constexpr std::uint32_t kManualExtBlock = 217;

    // Empty blocks and the 55 masks, empty; not loaded.
    VCorruptData();
    VCorruptData(const VCorruptData&) = delete;
    VCorruptData& operator=(const VCorruptData&) = delete;

    // True at once when loaded. Block 13 must load (its status text
    // otherwise); the other three may be missing. The lower bits (0 to 16),
    // the sample count and the word size come from the manual main block
    // when its user value is not 0, else from block 13; the upper bits from
    // the manual main block when it loaded; the additional word from the
    // manual additional block, else block 216, else bits 15 (codes 65 to
    // 71) and 22 (codes 72 to 75) of the upper word. 16-bit words give bits
    // 0 to 14 only. A word size other than 2 or 4, or words that do not fill
    // the count, fail with "Некорректный блок данных"; a manual or
    // additional block shorter than the count reads as zero words beyond
    // its data.
    bool Load(VBaseDataFile& file);
    // Writes blocks 13 and 216 back as loaded and, when the masks hold
    // samples, the manual blocks 158 and 217 packed from them (element code
    // 5, 4-byte records, one per record of block 13, user value 1, not
    // compressed). False when a write fails; nothing is rolled back.
    bool Save(VBaseDataFile& file);
    // Frees both blocks and empties the masks (the mask objects stay).
    void Unload();

    // The shared mask of a code of the two word tables; a new empty mask of
    // nobody else's for any other code.
    boost::shared_ptr<VParameterCorrupt> GetCorrupt(std::int32_t code) const;
    // The raw words of code 156 (block 13), 157 (158), 158 (216) and 159
    // (217), loaded and saved as unsigned arrays of their own; none for any
    // other code.
    VTemplateParameter<std::uint32_t>* GetWords(std::int32_t code);

    bool IsLoaded() const { return loaded_; }
    std::uint64_t GetSampleCount() const { return sampleCount_; }
    const std::wstring& GetStatus() const { return status_; }

private:
    VDataBlock main_;
    VDataBlock ext_;
    std::map<std::int32_t, boost::shared_ptr<VParameterCorrupt>> masks_;
    std::array<VTemplateParameter<std::uint32_t>, 4> words_;
    bool loaded_ = false;
    std::uint64_t sampleCount_ = 0;
    std::wstring status_;
};
