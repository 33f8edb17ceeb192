#pragma once
// The checksum of block data.
#include <cstdint>

// CRC-32 of the reflected polynomial 0xEDB88320 started from 0 and not
// inverted at the end (zlib's crc32 from 0xFFFFFFFF, inverted). "abc" gives
// 0xCA6598D0, no bytes give 0.
std::uint32_t BlockChecksum(const void* data, std::uint64_t size);
// The checksum of data that follows bytes whose checksum is crc: the
// checksum of both together.
std::uint32_t BlockChecksum(std::uint32_t crc, const void* data, std::uint64_t size);
