#include "z7flib/abscoord.h"

#include <algorithm>
#include <cmath>

namespace {

// How far FindIndexNear walks from its hint before it searches.
constexpr int kMaxWalk = 8;

// From FindIndex's answer i for x: the last sample strictly before x, and
// the first strictly after it.
std::int64_t IndexBefore(const std::vector<double>& c, std::int64_t i, double x, bool clamp) {
    if (i < 0 || static_cast<std::size_t>(i) >= c.size()) return -1;
    if (x > c[i]) return i;
    if (i == 0) return clamp ? 0 : -1;
    return i - 1;
}

std::int64_t IndexAfter(const std::vector<double>& c, std::int64_t i, double x, bool clamp) {
    if (i < 0 || static_cast<std::size_t>(i) >= c.size()) return -1;
    if (c[i] > x) return i;
    if (static_cast<std::size_t>(i) + 1 < c.size()) return i + 1;
    return clamp ? static_cast<std::int64_t>(c.size()) - 1 : -1;
}

}  // namespace

bool VAbsCoordData::Load(VBaseDataFile& file, std::uint32_t blockType) {
    if (loaded_) return true;
    bool nonFinite = false;
    if (!ReadBlock(file, blockType, false, &nonFinite)) return false;
    if (nonFinite) {
        Unload();
        status_ = kBadRecordText;
        return false;
    }
    corrupt_->Resize(values_.size());
    loaded_ = true;
    return true;
}

std::int64_t VAbsCoordData::FindIndex(double x, bool clamp) const {
    const std::vector<double>& c = values_;
    const auto n = static_cast<std::int64_t>(c.size());
    if (n == 0 || std::isnan(x)) return -1;
    if (clamp) {
        if (x <= c[0]) return 0;
        if (x >= c[n - 1]) return n - 1;
    }
    std::int64_t lo = 0, hi = n - 1, result = -1;
    if (x < c[lo]) return -1;
    do {
        if (c[hi] < x) return result;
        if (c[lo] == x) return lo;
        if (c[hi] == x) return hi;
        // Here c[lo] < x < c[hi], unless the coordinates hold a NaN.
        const std::int64_t m = Probe(c.data(), lo, hi, x);
        result = m;
        if (x > c[m])
            lo = m + 1;
        else if (c[m] > x)
            hi = m - 1;
        else
            return m;
        if (lo > hi) return result;
    } while (x >= c[lo]);
    return result;
}

// With c[0] < x < c[n-1] the search's first probe p (from 0 and n-1) alone
// decides, whatever the coordinates hold elsewhere (out of order, NaN):
// - c[p] = x: the search answers p at once.
// - c[p] < x < c[p + 1]: lo becomes p + 1, above x, and the search ends
//   with p.
// - c[p - 1] < x < c[p]: hi becomes p - 1, below x, and the next round ends
//   with p.
// So the walk finds j with c[j] <= x < c[j + 1], and the answer is the probe
// when it is j, or j + 1 with c[j] < x. Anything else (repeated coordinates
// at x, a first probe elsewhere, a hint far from x) is left to FindIndex
// itself.
std::int64_t VAbsCoordData::WalkToIndex(double x, bool clamp, std::size_t& hint) const {
    const std::vector<double>& c = values_;
    const std::size_t n = c.size();
    // The search, which also moves the hint to what it found.
    auto search = [&] {
        const std::int64_t found = FindIndex(x, clamp);
        if (found >= 0) hint = static_cast<std::size_t>(found);
        return found;
    };
    if (n < 3 || !(c[0] < x && x < c[n - 1])) return search();
    std::size_t j = std::min(hint, n - 2);
    for (int step = 0;; ++step) {
        if (step == kMaxWalk) return search();
        if (c[j + 1] <= x)
            ++j;
        else if (c[j] > x)
            --j;
        else
            break;
    }
    if (!(c[j] <= x && x < c[j + 1])) return search();  // a NaN among the coordinates
    hint = j;
    const auto at = static_cast<std::int64_t>(j);
    const std::int64_t first = Probe(c.data(), 0, static_cast<std::int64_t>(n) - 1, x);
    if (c[j] == x) return first == at ? at : FindIndex(x, clamp);
    return first == at || first == at + 1 ? first : FindIndex(x, clamp);
}

std::int64_t VAbsCoordData::FindIndexBefore(double x, bool clamp) const {
    return IndexBefore(values_, FindIndex(x, clamp), x, clamp);
}

std::int64_t VAbsCoordData::FindIndexAfter(double x, bool clamp) const {
    return IndexAfter(values_, FindIndex(x, clamp), x, clamp);
}

std::int64_t VAbsCoordData::FindIndexBeforeNear(double x, bool clamp, std::size_t& hint) const {
    return IndexBefore(values_, FindIndexNear(x, clamp, hint), x, clamp);
}

std::int64_t VAbsCoordData::FindIndexAfterNear(double x, bool clamp, std::size_t& hint) const {
    return IndexAfter(values_, FindIndexNear(x, clamp, hint), x, clamp);
}

std::pair<std::optional<std::int64_t>, std::optional<std::int64_t>> VAbsCoordData::GetWindow(double x, double length,
                                                                                             bool clamp) const {
    return {FindIndex(x - length / 2, clamp), FindIndex(x + length / 2, clamp)};
}

double VAbsCoordData::GetMeanStep(std::size_t a, std::size_t b) const {
    if (!(a < b && b < values_.size())) return 0;
    double sum = 0;
    for (std::size_t k = a; k < b; ++k) sum += values_[k + 1] - values_[k];
    return sum / static_cast<double>(b - a);
}

double VAbsCoordData::GetMeanStep() const {
    if (values_.size() < 2) return 0;
    return (values_.back() - values_.front()) / static_cast<double>(values_.size() - 1);
}

double VAbsCoordData::GetLast() const { return values_.empty() ? 0 : values_.back(); }
