/*
 * Computes a SHA-1 digest by gathering bytes into 64-byte blocks and mixing each full block into
 * five running words. Update processes a block as soon as it fills, so fewer than 64 bytes are
 * pending between calls. Final pads what is left, adds the message length and prints the words.
 */
#include "baselib/sha1.h"

#include <cstdio>

#include "baselib/rounding.h"

VSha1::VSha1() : h_{0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u, 0xC3D2E1F0u} { pending_.reserve(64); }

void VSha1::Update(char byte) {
    pending_.push_back(byte);
    if (pending_.size() == 64) {
        bits_ += 512;
        ProcessBlock();
        pending_.clear();
    }
}

std::string VSha1::Final() {
    // Counted before the padding goes in, because the stored length covers the message alone.
    bits_ += 8 * static_cast<uint64_t>(pending_.size());
    pending_.push_back(static_cast<char>(0x80));
    // Up to 56 bytes (55 of the message and 0x80) leave room for the length.
    if (pending_.size() > 56) {
        // A 60-byte tail, for example, is zero-filled to 64 and processed, and the length goes
        // into a second block.
        pending_.resize(64, '\0');
        ProcessBlock();
        pending_.clear();
    }
    pending_.resize(56, '\0');
    // Highest byte first: a 3-byte message has 24 bits, so the last byte is 0x18.
    for (int shift = 56; shift >= 0; shift -= 8) pending_.push_back(static_cast<char>((bits_ >> shift) & 0xFF));
    ProcessBlock();
    pending_.clear();

    std::string digest;
    char word[9];
    for (uint32_t h : h_) {
        std::snprintf(word, sizeof word, "%08x", static_cast<unsigned>(h));
        digest += word;
    }
    return digest;
}

void VSha1::ProcessBlock() {
    uint32_t w[80];
    for (int t = 0; t < 16; ++t) {
        // Going through unsigned char keeps a byte of 0x80 or above from being sign-extended over
        // its neighbours.
        w[t] = static_cast<uint32_t>(static_cast<unsigned char>(pending_[4 * t])) << 24 |
               static_cast<uint32_t>(static_cast<unsigned char>(pending_[4 * t + 1])) << 16 |
               static_cast<uint32_t>(static_cast<unsigned char>(pending_[4 * t + 2])) << 8 |
               static_cast<uint32_t>(static_cast<unsigned char>(pending_[4 * t + 3]));
    }
    for (int t = 16; t < 80; ++t) w[t] = RotateLeft32(w[t - 3] ^ w[t - 8] ^ w[t - 14] ^ w[t - 16], 1);

    uint32_t a = h_[0], b = h_[1], c = h_[2], d = h_[3], e = h_[4];
    for (int t = 0; t < 80; ++t) {
        uint32_t f, k;
        if (t < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999u;
        } else if (t < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1u;
        } else if (t < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDCu;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6u;
        }
        // Unsigned 32-bit addition wraps, which gives the sum modulo 2^32 that the algorithm
        // needs.
        const uint32_t temp = RotateLeft32(a, 5) + f + e + k + w[t];
        e = d;
        d = c;
        c = RotateLeft32(b, 30);
        b = a;
        a = temp;
    }
    // Added to the earlier state, not stored over it, so each block's result depends on the blocks
    // before.
    h_[0] += a;
    h_[1] += b;
    h_[2] += c;
    h_[3] += d;
    h_[4] += e;
}
