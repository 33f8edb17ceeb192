/*
 * Converts between a raw fuzz input and a VDataBlock. MakeBlock and BlockInput mirror each other
 * over the same header layout, so a change to one needs the same change in the other. The block
 * type is not part of the input: MakeBlock's caller supplies it.
 */
#include "fuzzblock.h"

#include <cstring>

#include "baselib/calcoptions.h"
#include "baselib/detectoptions.h"
#include "baselib/exportoptions.h"
#include "baselib/systemoptions.h"
#include "z7flib/bytes.h"
#include "z7flib/datablock.h"

namespace fuzz {

void UseDefaultOptions() {
    SetInitialized<VDetectOptions>();
    SetInitialized<VCalcOptions>();
    SetInitialized<VSystemOptions>();
    SetInitialized<VExportOptions>();
}

bool MakeBlock(const std::uint8_t* data, std::size_t size, std::uint32_t blockType, VDataBlock& block,
               std::uint8_t& flags) {
    // Equality is refused too, so dataSize below is at least 1: 9 input bytes give 4 data bytes.
    if (size <= kHeaderSize) return false;
    flags = data[0];
    const std::uint32_t records = LoadU32(data + 1);
    const std::size_t dataSize = size - kHeaderSize;
    // The record count comes straight from the input and may disagree with dataSize.
    if (!block.Create(blockType, 10, dataSize, records, 0, 0, flags & 1, false)) return false;
    std::memcpy(block.GetData(), data + kHeaderSize, dataSize);
    return true;
}

std::string BlockInput(const VDataBlock& block, std::uint8_t flags) {
    std::string input(kHeaderSize, '\0');
    // Copied as given, not derived from the block: the caller sets bit 0 to match the block's
    // kind.
    input[0] = static_cast<char>(flags);
    StoreU32(reinterpret_cast<std::uint8_t*>(input.data()) + 1, static_cast<std::uint32_t>(block.GetRecordCount()));
    input.append(reinterpret_cast<const char*>(block.GetData()), static_cast<std::size_t>(block.GetDataSize()));
    return input;
}

}  // namespace fuzz
