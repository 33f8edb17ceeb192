#pragma once
// The corrupt-sample mask of a parameter: one bit per sample, set when the
// sample's measurement failed. Kept as 32-bit words and a bit count. Several
// parameters may hold one mask through shared pointers and then see and
// change the same bits.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "z7flib/parameterproto.h"

class VParameterCorrupt {
public:
    std::size_t GetSize() const { return bits_; }
    bool IsEmpty() const { return bits_ == 0; }
    // n bits, all clear.
    void Resize(std::size_t n);
    // Both throw std::out_of_range "invalid vector<bool> subscript" for an
    // index not below the bit count.
    bool Get(std::size_t index) const {
        if (index >= bits_) ThrowInvalidBitSubscript();
        return (words_[index / 32] >> (index % 32)) & 1u;
    }
    void Set(std::size_t index, bool corrupt);
    // The set bits of [a, b]; the caller keeps a <= b < the bit count.
    std::size_t CountSet(std::size_t a, std::size_t b) const;
    // The first set bit at or after from; the bit count when there is none.
    std::size_t FindSet(std::size_t from) const;

private:
    std::vector<std::uint32_t> words_;
    std::size_t bits_ = 0;
};
