#pragma once
// The corrupt-sample mask of a parameter: one bit per sample, set when the
// sample's measurement failed. Kept as 32-bit words and a bit count. Several
// parameters may hold one mask through shared pointers and then see and
// change the same bits. A mask shorter than its parameter (a damaged file)
// counts every sample past its end as corrupt; an empty mask marks nothing,
// which its users ask by IsEmpty.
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
    // True past the end.
    bool Get(std::size_t index) const { return index >= bits_ || ((words_[index / 32] >> (index % 32)) & 1u); }
    // Past the end a corrupt sample is one already; a sound one extends the
    // mask, the samples between staying corrupt. An empty mask is sized to
    // the first sample marked corrupt.
    void Set(std::size_t index, bool corrupt);
    // The set bits of [a, b], each sample past the end one of them; the
    // caller keeps a <= b.
    std::size_t CountSet(std::size_t a, std::size_t b) const;
    // The first set bit at or after from: the bit count when none is set
    // below it, from itself past the end.
    std::size_t FindSet(std::size_t from) const;

private:
    std::vector<std::uint32_t> words_;
    std::size_t bits_ = 0;
};
