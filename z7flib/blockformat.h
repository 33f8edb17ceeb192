#pragma once
// The layout of a ride data file: a 1088-byte file header, then data blocks
// back to back, each a 128-byte block header ("DATABLK" at byte 120, the
// stored size at byte 4) and its stored bytes.
#include <array>
#include <cstddef>
#include <cstdint>

constexpr std::uint64_t kFileHeaderSize = 1088;
constexpr std::uint64_t kHeaderAreaOffset = 68;
constexpr std::uint64_t kHeaderAreaSize = 1020;
constexpr std::uint64_t kBlockHeaderSize = 128;

// Fields of the block header.
constexpr std::size_t kHeaderSizeField = 0;
constexpr std::size_t kStoredSizeField = 4;
constexpr std::size_t kBlockTypeField = 8;
constexpr std::size_t kFlagsField = 12;
constexpr std::size_t kRecordCountField = 16;
constexpr std::size_t kRecordSizeField = 20;
constexpr std::size_t kChecksumField = 76;
constexpr std::size_t kUncompressedSizeField = 84;
constexpr std::size_t kSignatureField = 120;
// "DATABLK" and its terminating zero.
extern const char kBlockSignature[8];

// Header flags.
constexpr std::uint32_t kFlagRecordCount = 0x001;
constexpr std::uint32_t kFlagRecordSize = 0x002;
constexpr std::uint32_t kFlagElementType = 0x008;
constexpr std::uint32_t kFlagUserValue = 0x020;
constexpr std::uint32_t kFlagFirstTime = 0x040;
constexpr std::uint32_t kFlagSecondTime = 0x080;
constexpr std::uint32_t kFlagExtraValue = 0x400;
constexpr std::uint32_t kFlagCompressed = 0x800;

using VBlockHeaderBytes = std::array<std::uint8_t, kBlockHeaderSize>;
