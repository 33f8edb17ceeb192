/*
 * Answers range extremes from tables built once in the constructor. A query that stays in one
 * block scans it; a longer one joins the tail of its first block, the head of its last and, from
 * the sparse table, the whole blocks between. Both the tables and the queries combine values
 * through Pick, so NaNs are passed over alike everywhere.
 */
#include "rangeextremes.h"

#include <algorithm>
#include <bit>
#include <cmath>

namespace {

// The larger (smaller) of two values; a NaN gives way to the other value.
template <bool greater>
float Pick(float x, float y) {
    if (std::isnan(x)) return y;
    if (std::isnan(y)) return x;
    if constexpr (greater)
        return y > x ? y : x;
    else
        return y < x ? y : x;
}

template <bool greater>
void FillLevels(const std::vector<float>& blocks, std::vector<std::vector<float>>& levels) {
    levels.assign(1, blocks);
    // Five blocks give levels of 5, 4 and 2 entries; a width of 8 would not fit.
    for (std::size_t width = 1; width * 2 <= blocks.size(); width *= 2) {
        // The reference points into levels, so it is taken anew on each pass and not used after
        // push_back, which may move the rows.
        const std::vector<float>& below = levels.back();
        std::vector<float> level(blocks.size() - width * 2 + 1);
        for (std::size_t j = 0; j < level.size(); ++j) level[j] = Pick<greater>(below[j], below[j + width]);
        levels.push_back(std::move(level));
    }
}

}  // namespace

// Only a reference to the array is kept: it must outlive this object and stay unchanged, or the
// tables and the direct scans would disagree.
VRangeExtremes::VRangeExtremes(const std::vector<float>& values) : values_(values) {
    const std::size_t n = values.size();
    for (auto* row : {&prefixMax_, &prefixMin_, &suffixMax_, &suffixMin_}) *row = std::make_unique_for_overwrite<float[]>(n);
    const std::size_t blocks = (n + kBlock - 1) / kBlock;
    std::vector<float> maxima(blocks), minima(blocks);
    for (std::size_t block = 0; block < blocks; ++block) {
        const std::size_t from = block * kBlock, to = std::min(n, from + kBlock);
        for (std::size_t i = from; i < to; ++i) {
            prefixMax_[i] = i == from ? values[i] : Pick<true>(prefixMax_[i - 1], values[i]);
            prefixMin_[i] = i == from ? values[i] : Pick<false>(prefixMin_[i - 1], values[i]);
        }
        // The test comes before the decrement, so the unsigned index stops properly even when from
        // is 0.
        for (std::size_t i = to; i-- > from;) {
            suffixMax_[i] = i + 1 == to ? values[i] : Pick<true>(suffixMax_[i + 1], values[i]);
            suffixMin_[i] = i + 1 == to ? values[i] : Pick<false>(suffixMin_[i + 1], values[i]);
        }
        maxima[block] = prefixMax_[to - 1];
        minima[block] = prefixMin_[to - 1];
    }
    FillLevels<true>(maxima, blockMax_);
    FillLevels<false>(minima, blockMin_);
}

template <bool greater>
float VRangeExtremes::Extreme(std::size_t a, std::size_t b) const {
    // The scan this replaces keeps a NaN it starts with.
    if (std::isnan(values_[a])) return values_[a];
    const std::size_t last = b - 1;
    const std::size_t first = a / kBlock, final = last / kBlock;
    if (first == final) {
        float best = values_[a];
        for (std::size_t k = a + 1; k <= last; ++k) best = Pick<greater>(best, values_[k]);
        return best;
    }
    float best = Pick<greater>(greater ? suffixMax_[a] : suffixMin_[a], greater ? prefixMax_[last] : prefixMin_[last]);
    if (first + 1 < final) {
        // For [10, 400) the end blocks are 0 and 6, so count is 5 and level is 2. The entries at 1
        // and 2 cover blocks 1 to 4 and 2 to 5; the overlap does no harm to an extreme.
        const std::size_t from = first + 1, count = final - from;
        const auto level = static_cast<std::size_t>(std::bit_width(count) - 1);
        const std::vector<float>& row = greater ? blockMax_[level] : blockMin_[level];
        best = Pick<greater>(best, Pick<greater>(row[from], row[final - (std::size_t{1} << level)]));
    }
    return best;
}

float VRangeExtremes::Max(std::size_t a, std::size_t b) const { return Extreme<true>(a, b); }
float VRangeExtremes::Min(std::size_t a, std::size_t b) const { return Extreme<false>(a, b); }
