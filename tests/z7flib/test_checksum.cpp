#include <gtest/gtest.h>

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

TEST(BlockChecksum, EqualsTheBitwiseRegisterForEveryLength) {
    std::mt19937 random(7);
    std::string bytes;
    for (int length = 0; length < 300; ++length) {
        EXPECT_EQ(BlockChecksum(bytes.data(), bytes.size()), BitwiseChecksum(bytes)) << length;
        bytes += static_cast<char>(random());
    }
}

}  // namespace
