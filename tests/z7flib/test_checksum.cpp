#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "z7flib/checksum.h"

namespace {

// The register as the format defines it, one bit at a time: reflected
// polynomial 0xEDB88320, start 0, no final inversion.
std::uint32_t BitwiseChecksum(const std::string& bytes) {
    std::uint32_t crc = 0;
    for (unsigned char b : bytes) {
        crc ^= b;
        for (int i = 0; i < 8; ++i) crc = (crc >> 1) ^ ((crc & 1) ? 0xEDB88320u : 0);
    }
    return crc;
}

TEST(BlockChecksum, KnownValues) {
    EXPECT_EQ(BlockChecksum("abc", 3), 0xCA6598D0u);
    EXPECT_EQ(BlockChecksum("", 0), 0u);
    EXPECT_EQ(BlockChecksum(nullptr, 0), 0u);
}

// Short buffers, every remainder after the 64-byte folds, any alignment, and
// a long buffer.
TEST(BlockChecksum, EqualsTheBitwiseRegister) {
    std::mt19937 random(7);
    std::string bytes(70000, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    for (std::size_t length = 0; length < 300; ++length) {
        for (std::size_t offset : {0, 1, 7}) {
            const std::string piece = bytes.substr(offset, length);
            EXPECT_EQ(BlockChecksum(piece.data(), piece.size()), BitwiseChecksum(piece)) << length << "+" << offset;
            EXPECT_EQ(BlockChecksum(bytes.data() + offset, length), BitwiseChecksum(piece)) << length << "+" << offset;
        }
    }
    EXPECT_EQ(BlockChecksum(bytes.data(), bytes.size()), BitwiseChecksum(bytes));
    EXPECT_EQ(BlockChecksum(std::string(1000, '\0').data(), 1000), 0u);
}

// A checksum carried on over the rest of the bytes is the checksum of the
// whole, whether the pieces are folded or go byte by byte.
TEST(BlockChecksum, ContinuesOverPieces) {
    std::mt19937 random(11);
    std::string bytes(5000, '\0');
    for (char& c : bytes) c = static_cast<char>(random());
    const std::uint32_t whole = BitwiseChecksum(bytes);
    for (std::size_t split : {0, 1, 63, 64, 65, 130, 2500, 4999, 5000}) {
        const std::uint32_t first = BlockChecksum(bytes.data(), split);
        EXPECT_EQ(BlockChecksum(first, bytes.data() + split, bytes.size() - split), whole) << split;
    }
    std::uint32_t crc = 0;
    for (std::size_t at = 0; at < bytes.size(); at += 700)
        crc = BlockChecksum(crc, bytes.data() + at, std::min<std::size_t>(700, bytes.size() - at));
    EXPECT_EQ(crc, whole);
}

}  // namespace
