/*
 * Copies a block's bytes into a string and lets the option set parse it; the block is released
 * whether or not the text was applied.
 */
#include "z7flib/optionsblock.h"

#include "baselib/options.h"
#include "z7flib/datablock.h"

bool LoadFromDataFile(VOptions& options, VBaseDataFile& file, std::int32_t blockType) {
    const auto type = static_cast<std::uint32_t>(blockType);
    VDataBlock block;
    if (!block.TryLoad(file, type, false)) {
        options.SetLoadStatus(block.GetStatus());
        return false;
    }
    // The length comes from the block, so the text needs no terminating zero.
    const std::string text(reinterpret_cast<const char*>(block.GetData()),
                           static_cast<std::size_t>(block.GetDataSize()));
    const bool applied = options.LoadFromDataFile(text);
    VDataBlock::Unload(file, type);
    block.Clear();
    return applied;
}
