/*
 * Keeps the mask packed 32 samples to a word, sample i being bit i % 32 of word i / 32, and does
 * the growing, counting and searching on it. Bits of the last word beyond the bit count stay
 * clear: sizing and growth fill with zeros, and a write happens only once the count covers its
 * index. The samples past the end have no bits, so counting and searching treat them apart from
 * the words.
 */
#include "z7flib/parametercorrupt.h"

#include <algorithm>
#include <bit>

#include "z7flib/parameterproto.h"

void VParameterCorrupt::Resize(std::size_t n) {
    // Rounds up to whole words, so 40 bits take 2 words and 0 bits take none; assign also clears
    // what an earlier mask held.
    words_.assign((n + 31) / 32, 0);
    bits_ = n;
}

void VParameterCorrupt::Set(std::size_t index, bool corrupt) {
    if (bits_ == 0) {
        // An empty mask marks nothing until a sample is marked.
        if (!corrupt) return;
        // The samples before index come out clear, unlike in the growth of a mask that already has
        // bits, and the common code below then sets the bit itself.
        Resize(index + 1);
    } else if (index >= bits_) {
        if (corrupt) return;
        const std::size_t old = bits_;
        words_.resize(index / 32 + 1, 0);
        bits_ = index + 1;
        // The gap read as corrupt while it lay past the end, but the new words come zeroed, so it
        // must be marked to keep reading so. With 40 bits, Set(70, false) grows to 3 words and 71
        // bits, marks 40 to 69 and leaves 70 clear.
        for (std::size_t i = old; i < index; ++i) words_[i / 32] |= 1u << (i % 32);
    }
    const std::uint32_t bit = 1u << (index % 32);
    if (corrupt)
        words_[index / 32] |= bit;
    else
        words_[index / 32] &= ~bit;
}

std::size_t VParameterCorrupt::CountSet(std::size_t a, std::size_t b) const {
    std::size_t count = 0;
    // Splits off the part without bits and counts it whole. With 40 bits, the range 35 to 50 gives
    // 50 - 40 + 1 = 11 for the tail, and b drops to 39 for the scan of the words.
    if (b >= bits_) {
        const std::size_t tailStart = std::max(a, bits_);
        count = b - tailStart + 1;
        // Must come before the subtraction below: an empty mask always returns here, so bits_ - 1
        // cannot wrap around.
        if (a >= bits_) return count;
        b = bits_ - 1;
    }
    const std::size_t first = a / 32, last = b / 32;
    for (std::size_t w = first; w <= last; ++w) {
        std::uint32_t word = words_[w];
        if (w == first) word &= ~0u << (a % 32);
        // When b is the last bit of its word no upper cut is needed, and the shift would be by 32,
        // which is undefined for a 32-bit value. If the range lies in one word, both cuts apply to
        // it.
        if (w == last && b % 32 != 31) word &= (1u << (b % 32 + 1)) - 1;
        // Most words of a mask are clear.
        if (word) count += static_cast<std::size_t>(std::popcount(word));
    }
    return count;
}

std::size_t VParameterCorrupt::FindSet(std::size_t from) const {
    // Also covers the empty mask, so the word read below exists.
    if (from >= bits_) return from;
    std::size_t w = from / 32;
    // Hides the bits before from in the first word only; later words are searched whole.
    std::uint32_t word = words_[w] & (~0u << (from % 32));
    while (word == 0) {
        if (++w == words_.size()) return bits_;
        word = words_[w];
    }
    // Bits past the count are never set.
    return std::min(bits_, w * 32 + static_cast<std::size_t>(std::countr_zero(word)));
}
