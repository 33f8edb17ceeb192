#include "calclib/kernels/exactwindowmeans.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <limits>

#include "baselib/hugepages.h"
#include "z7flib/parameter.h"

namespace {

// Samples per block: 2^kBlockBits; the longest run of blocks in the
// table: 2^kTopLevel.
constexpr int kBlockBits = 4;
constexpr std::size_t kBlockSize = std::size_t{1} << kBlockBits;
constexpr int kTopLevel = 6;
// A block's low without a non-zero sample; its top likewise.
constexpr std::int16_t kNoBit = std::numeric_limits<std::int16_t>::max();
constexpr std::int16_t kNoTop = std::numeric_limits<std::int16_t>::min();
// A block's low with a sample that the prefix sums cannot hold.
constexpr std::int16_t kUnusable = std::numeric_limits<std::int16_t>::min();
// The bits of a double's significand, and of the prefix sums less the sign.
constexpr int kSignificand = 53;
constexpr int kSumBits = 127;
// Windows of up to 2^kCountBits samples around the largest value must fit
// the prefix sums.
constexpr int kCountBits = 20;

// A float as significand * 2^exponent, finite or not.
struct VFloatParts {
    bool finite = true;
    bool negative = false;
    std::uint32_t significand = 0;
    int exponent = 0;
};

inline VFloatParts Split(float v) {
    const auto bits = std::bit_cast<std::uint32_t>(v);
    const std::uint32_t field = (bits >> 23) & 0xff, fraction = bits & 0x7fffff;
    return {field != 0xff, (bits >> 31) != 0, field ? fraction | 0x800000 : fraction,
            field ? static_cast<int>(field) - 150 : -149};
}

// n default values, room for capacity, in fresh memory taken in huge pages.
template <class T>
std::vector<T> MakeArray(std::size_t n, std::size_t capacity) {
    std::vector<T> array = FreshInHugePages<T>(capacity);
    array.resize(n);
    return array;
}

// For a non-zero value: a multiple of 2^Low, below 2^Top in magnitude.
inline int Low(const VFloatParts& p) { return p.exponent + std::countr_zero(p.significand); }
inline int Top(const VFloatParts& p) { return p.exponent + std::bit_width(p.significand); }

}  // namespace

VExactWindowMeans::VExactWindowMeans(VParameter& parameter)
    : parameter_(parameter), first_(parameter.GetFirstNonZero()), last_(parameter.GetLastNonZero()) {
    // With the cache on GetMean may slide a running sum: it answers itself.
    if (parameter.IsMeanCacheOn()) return;
    const std::vector<float>& v = parameter.GetValues();
    const std::size_t n = v.size();
    std::vector<VBlockBounds> blocks = MakeArray<VBlockBounds>((n >> kBlockBits) + 1, (n >> kBlockBits) + 1);
    for (std::size_t start = 0; start < n; start += kBlockSize) {
        int low = kNoBit, top = kNoTop;
        bool finite = true;
        for (std::size_t k = start, end = std::min(n, start + kBlockSize); k < end; ++k) {
            const VFloatParts p = Split(v[k]);
            finite = finite && p.finite;
            if (!p.finite || p.significand == 0) continue;
            low = std::min(low, Low(p));
            top = std::max(top, Top(p));
        }
        blocks[start >> kBlockBits] = {finite ? static_cast<std::int16_t>(low) : kUnusable,
                                       static_cast<std::int16_t>(top)};
    }
    // The unit: the finest step of the values, unless that leaves no room
    // for the largest ones. A block with a finer value is below the unit
    // and never summed here.
    int finest = kNoBit, largest = kNoTop;
    for (const VBlockBounds& block : blocks) {
        if (block.low != kUnusable) finest = std::min<int>(finest, block.low);
        largest = std::max<int>(largest, block.top);
    }
    // Runs of 2, 4, 8 ... blocks.
    levels_.push_back(std::move(blocks));
    for (std::size_t run = 2; run <= levels_[0].size() && levels_.size() <= kTopLevel; run *= 2) {
        const std::vector<VBlockBounds>& half = levels_.back();
        std::vector<VBlockBounds> level = MakeArray<VBlockBounds>(0, levels_[0].size() - run + 1);
        for (std::size_t k = 0; k + run <= levels_[0].size(); ++k) level.push_back(Merge(half[k], half[k + run / 2]));
        levels_.push_back(std::move(level));
    }
    scale_ = finest == kNoBit ? 0 : std::max(finest, largest + kCountBits - kSumBits);
    unit_ = std::ldexp(1.0, scale_);
    count_ = n;
    prefixes_.emplace(v, VAddUnits{scale_});
}

unsigned __int128 VExactWindowMeans::VAddUnits::operator()(unsigned __int128 prefix, float value) const {
    const VFloatParts p = Split(value);
    // A right shift drops only zero bits where the block is usable.
    const int shift = p.exponent - scale;
    unsigned __int128 units = 0;
    if (!p.finite || shift >= 128 || shift <= -24) units = 0;
    else if (shift >= 0) units = static_cast<unsigned __int128>(p.significand) << shift;
    else units = p.significand >> -shift;
    return prefix + (p.negative ? -units : units);
}

VExactWindowMeans::VBlockBounds VExactWindowMeans::Merge(VBlockBounds x, VBlockBounds y) {
    return {std::min(x.low, y.low), std::max(x.top, y.top)};
}

bool VExactWindowMeans::IsExact(std::size_t a, std::size_t b) const {
    if (!prefixes_) return false;
    // GetMean's guards: those windows it answers with 0.
    if (!(a < b && b < count_)) return false;
    if (!(a >= static_cast<std::uint64_t>(first_) && b <= static_cast<std::uint64_t>(last_))) return false;
    // Runs of blocks that cover a..b: two, unless a..b is longer than
    // twice the longest run.
    const std::size_t first = a >> kBlockBits, last = b >> kBlockBits;
    const int width = static_cast<int>(std::bit_width(last - first + 1));
    const auto level = static_cast<std::size_t>(std::min(width - 1, kTopLevel));
    const std::vector<VBlockBounds>& runs = levels_[level];
    const std::size_t run = std::size_t{1} << level;
    VBlockBounds bounds = runs[last + 1 - run];
    for (std::size_t k = first; k < last + 1 - run; k += run) bounds = Merge(bounds, runs[k]);
    const int low = bounds.low, top = bounds.top;
    if (low < scale_) return false;
    if (top == kNoTop) return true;
    // Every value a multiple of 2^q, each partial sum below
    // 2^(countBits + top): exact in a double when that is within
    // 2^(53 + q); q at most 74 above the unit keeps the sum within 127 bits.
    const int q = std::min(low, scale_ + kSumBits - kSignificand);
    const int countBits = std::bit_width(b - a);  // ceil(log2(b - a + 1))
    return countBits + top <= kSignificand + q;
}

double VExactWindowMeans::Mean(std::size_t a, std::size_t b) const {
    if (!IsExact(a, b)) return parameter_.GetMean(a, b);
    // The units fit the significand and the unit is a power of two: both
    // steps are exact.
    const auto units = static_cast<__int128>((*prefixes_)[b + 1] - (*prefixes_)[a]);
    return static_cast<double>(units) * unit_ / static_cast<double>(b - a + 1);
}
