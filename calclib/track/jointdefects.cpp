/*
 * Loads and saves the joint defects as one block of fixed-size records in a data file. Each record
 * holds a marker, the index, the side and the values as consecutive 32-bit numbers. Both
 * directions use the same offsets, so a change of layout must be made in both. The list counts as
 * loaded only when every record has passed its checks.
 */
#include "calclib/track/jointdefects.h"

#include <cstring>

#include "z7flib/bytes.h"
#include "z7flib/datablock.h"
#include "z7flib/datafile.h"
#include "z7flib/parameterproto.h"

namespace {


}  // namespace

bool VJointDefectList::Load(VBaseDataFile& file) {
    items_.clear();
    loaded_ = false;
    if (file.FindBlock(kBlockType, 0) < 0) return false;
    VDataBlock block;
    if (!block.TryLoad(file, kBlockType, false)) return false;
    const std::uint64_t count = block.GetRecordCount();
    // Dividing the data size avoids the overflow that multiplying a huge count from the file could
    // cause.
    const bool fits = block.GetRecordSize() == kRecordSize && block.GetDataSize() / kRecordSize >= count &&
                      (count == 0 || block.GetData());
    bool ok = fits;
    for (std::uint64_t i = 0; ok && i < count; ++i) {
        const std::uint8_t* p = block.GetData() + i * kRecordSize;
        if (LoadU32(p) != kMarker) {
            ok = false;
            break;
        }
        VJointDefect defect;
        // The index is read as unsigned and is never negative after loading, while the side's cast
        // restores values such as -1.
        defect.index = static_cast<std::int64_t>(LoadU32(p + 4));
        defect.side = static_cast<std::int32_t>(LoadU32(p + 8));
        for (std::size_t v = 0; v < defect.values.size(); ++v)
            defect.values[v] = static_cast<std::int32_t>(LoadU32(p + 12 + 4 * v));
        items_.push_back(defect);
    }
    block.Clear();
    VDataBlock::Unload(file, kBlockType);
    loaded_ = ok;
    return ok;
}

bool VJointDefectList::Save(VBaseDataFile& file) {
    // An empty list writes no block and returns false, leaving the error text as it was.
    if (items_.empty()) return false;
    const std::uint64_t count = items_.size();
    VDataBlock block;
    bool written = block.Create(kBlockType, kStructuredElements, count * kRecordSize, count, kRecordSize, 1, false,
                                false);
    for (std::uint64_t i = 0; written && i < count; ++i) {
        std::uint8_t* p = block.GetData() + i * kRecordSize;
        // Clears any bytes of the record that the fields below do not cover.
        std::memset(p, 0, kRecordSize);
        const VJointDefect& defect = items_[i];
        StoreU32(p, kMarker);
        StoreU32(p + 4, static_cast<std::uint32_t>(defect.index));
        StoreU32(p + 8, static_cast<std::uint32_t>(defect.side));
        for (std::size_t v = 0; v < defect.values.size(); ++v)
            StoreU32(p + 12 + 4 * v, static_cast<std::uint32_t>(defect.values[v]));
    }
    // Nothing is saved when the block could not be created.
    written = written && block.TrySave(file);
    errorText_ = written ? L"" : kNotWrittenText;
    return written;
}
