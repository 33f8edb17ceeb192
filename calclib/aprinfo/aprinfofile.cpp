// The a-priori data in a ride data file: loading from a block of the file
// and writing the keyed block back.
#include "baselib/exceptions.h"
#include "calclib/aprinfo/aprinfo.h"
#include "z7flib/datablock.h"
#include "z7flib/datafile.h"
#include "z7flib/parameterproto.h"
#include "z7flib/parameterregistry.h"
#include "z7flib/tagstore.h"

namespace {
// The separate keyed block of newer files.
constexpr std::uint32_t kKeyedAprinfoBlock = 229;
}  // namespace

bool VAprinfo::LoadFromFile(VBaseDataFile& file, const VTime& rideDate, std::uint32_t blockType) {
    if (IsLoaded()) return true;
    Clear();
    VDataBlock block;
    if (!block.TryLoad(file, blockType, false)) {
        message = block.GetStatus();
        return false;
    }
    const bool read = LoadFromBlock(block, rideDate);
    block.Clear();
    VDataBlock::Unload(file, blockType);
    paramCode = GetParameterCode(static_cast<std::int32_t>(blockType));
    return read;
}

bool VAprinfo::Save(VBaseDataFile& file, std::uint32_t blockType) {
    VTagStore store;
    SaveTags(store);
    VDataBlock block;
    store.Serialize(block, blockType, 0);
    // Block 229 goes only once the new block is in the file: a failed write
    // leaves the file's a-priori data as they were.
    bool written = block.TrySave(file);
    if (written && blockType != kKeyedAprinfoBlock) {
        try {
            file.DeleteFirstBlock(kKeyedAprinfoBlock);
        } catch (const VException&) {
            written = false;
        }
    }
    message = written ? L"" : kNotWrittenText;
    return written;
}
