/*
 * Checks a SHA-1 class against known digests, with message lengths chosen around the points where
 * the padding changes. One helper feeds a message byte by byte and returns the lowercase
 * hexadecimal text from Final; another builds repeatable binary input.
 */
#include <gtest/gtest.h>

#include <string>

#include "baselib/sha1.h"

namespace {

// A fresh VSha1 serves each message, so no state carries over between digests.
std::string Digest(const std::string& message) {
    VSha1 sha;
    for (char c : message) sha.Update(c);
    return sha.Final();
}

// Bytes (7i + 3) mod 256: every byte value, high bit set in many.
std::string Pattern(size_t length) {
    std::string bytes;
    // The bytes start 3, 10, 17; at i = 37 the sum is 262 and wraps to 6.
    for (size_t i = 0; i < length; ++i) bytes.push_back(static_cast<char>((i * 7 + 3) % 256));
    return bytes;
}

}  // namespace

TEST(Sha1, StandardVectors) {
    EXPECT_EQ(Digest(""), "da39a3ee5e6b4b0d3255bfef95601890afd80709");
    EXPECT_EQ(Digest("abc"), "a9993e364706816aba3e25717850c26c9cd0d89d");
    EXPECT_EQ(Digest("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "84983e441c3bd26ebaae4aa1f95129e5e54670f1");
    // A million bytes are exactly 15625 blocks of 64, and their bit count of 8000000 no longer
    // fits in 16 bits.
    EXPECT_EQ(Digest(std::string(1000000, 'a')), "34aa973cd4c4daa4f61eeb2bdbad27316534016f");
}

// Lengths around the padding boundary: 55 fits the length into the last
// block, 56..63 need an extra block, 64 completes a block in Update.
TEST(Sha1, LengthsAroundBlockBoundary) {
    // 119 and 120 repeat the cases 55 and 56 one block later, since 119 = 64 + 55.
    const struct {
        size_t length;
        const char* digest;
    } cases[] = {
        {55, "ddf57317ef34bfee3b6df83d359098930eb278bc"},  {56, "a0d492bb0fc889d0eca3bc137066ab6f4f74f369"},
        {63, "c55856749bef509bdfe6bfebfc7bf4e793e82132"},  {64, "bede92be29c3874e1b54ddc77988d606fc857a8e"},
        {119, "504e27376a6e0f0dba8295b85cb25dc4dfa17d23"}, {120, "82134b02fb3f702491be9bed581eeab59334acb2"},
    };
    for (const auto& c : cases) EXPECT_EQ(Digest(Pattern(c.length)), c.digest) << c.length << " bytes";
}

TEST(Sha1, Utf8TextIsHashedByteForByte) {
    // Each of these 16 bytes has its high bit set, so extending the sign of a char would change
    // the digest.
    const std::string digest = Digest("\xD0\x9F\xD1\x80\xD0\xBE\xD0\xB2\xD0\xB5\xD1\x80\xD0\xBA\xD0\xB0");
    EXPECT_EQ(digest, "457969b009829a46e0e20e1856b2688820102fa9");
    EXPECT_EQ(digest.size(), 40u);
    EXPECT_EQ(digest.find_first_not_of("0123456789abcdef"), std::string::npos);
}
