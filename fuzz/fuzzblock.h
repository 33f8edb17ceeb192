#pragma once
// The input of a block target: a flags byte (bit 0: the block holds a keyed
// store; the other bits are the target's), the record count as 4 bytes low
// byte first, then the block's data as its reader sees it once loaded.
#include <cstddef>
#include <cstdint>
#include <string>

class VDataBlock;

namespace fuzz {

// Marks the option sets loaded with their defaults, as the program has them
// without an options file: the readers ask them (a new curve its
// instruction). Once per process.
void UseDefaultOptions();

// The header's size in the input.
constexpr std::size_t kHeaderSize = 5;

// The block of the input, of the type; false when the input is shorter than
// its header or holds no data.
bool MakeBlock(const std::uint8_t* data, std::size_t size, std::uint32_t blockType, VDataBlock& block,
               std::uint8_t& flags);
// The input that gives the block: its flags, its record count and its data.
std::string BlockInput(const VDataBlock& block, std::uint8_t flags);

}  // namespace fuzz
