/*
 * Builds rails from measured lengths and joins a gap to each end. Calculate drops the lengths it
 * cannot place, works out an optional scale, and then finds for each length the samples of its two
 * ends, the wear between them and the nearest gaps. GapFinder sorts the gaps once, so those
 * searches stay quick on a long ride.
 */
#include "calclib/track/rails.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "baselib/debugoptions.h"
#include "baselib/log.h"
#include "baselib/rounding.h"
#include "calclib/aprinfo/aprinfo.h"
#include "z7flib/abscoord.h"
#include "z7flib/parameter.h"

namespace {

// The gaps by sample index, list position breaking ties: the gap nearest to
// a sample index, the earlier in the list on equal distances.
class GapFinder {
public:
    // Keeps a reference to the gaps, so the vector must outlive the finder and stay unchanged.
    explicit GapFinder(const std::vector<VZazor>& gaps) : gaps_(gaps) {
        for (std::size_t p = 0; p < gaps.size(); ++p) sorted_.emplace_back(gaps[p].index, p);
        std::sort(sorted_.begin(), sorted_.end());
    }
    // Needs at least one gap, or best would point past the end; Calculate tests for that before
    // calling. Only the neighbours on either side of the index can be nearest.
    const VZazor& Nearest(std::uint64_t index) const {
        const auto after = std::lower_bound(sorted_.begin(), sorted_.end(), std::pair<std::uint64_t, std::size_t>{index, 0});
        std::size_t best = gaps_.size();
        double bestDistance = 0;
        auto consider = [&](std::size_t p) {
            const double d = std::fabs(static_cast<double>(gaps_[p].index) - static_cast<double>(index));
            if (best == gaps_.size() || d < bestDistance || (d == bestDistance && p < best)) best = p, bestDistance = d;
        };
        if (after != sorted_.end()) consider(after->second);
        if (after != sorted_.begin()) {
            const std::uint64_t below = std::prev(after)->first;
            // Searches again for the first entry at that index, since the one just before may be a
            // later duplicate. With gaps at 100 (positions 3 and 5) and 130 (position 0), index
            // 110 gives position 3, while 115 is equally far from both and gives position 0.
            consider(std::lower_bound(sorted_.begin(), sorted_.end(), std::pair<std::uint64_t, std::size_t>{below, 0})->second);
        }
        return gaps_[best];
    }
    // The corrupt flag of the first gap of exactly that index; false when none.
    bool CorruptAt(std::uint64_t index) const {
        const auto it = std::lower_bound(sorted_.begin(), sorted_.end(), std::pair<std::uint64_t, std::size_t>{index, 0});
        return it != sorted_.end() && it->first == index && gaps_[it->second].corrupt;
    }

private:
    const std::vector<VZazor>& gaps_;
    std::vector<std::pair<std::uint64_t, std::size_t>> sorted_;
};

}  // namespace

const std::wstring& VRailList::GetErrorText() {
    errorText_ = L"Ошибка при загрузке длин рельсов";
    return errorText_;
}

bool VRailList::Calculate(const VZazorList& gapList, const VZazorList& lengths,
                          const VTemplateParameter<std::uint32_t>& dpp, const VAbsCoordData& coords,
                          const VAprinfo& aprinfo, const VParameter& temperature, const VParameter& wear,
                          int direction) {
    rails_.clear();
    if (lengths.GetCount() == 0) return true;
    const std::size_t n = coords.GetCount();
    // Elements whose sample lies past the ride cannot be placed.
    std::vector<VZazor> elements;
    for (const VZazor& element : lengths.GetItems()) {
        if (element.index >= n) {
            GetLog().Write(VLogRecord(L"Длина рельса за пределами поездки: кадр " + std::to_wstring(element.index), 2));
            continue;
        }
        elements.push_back(element);
    }
    // Also covers a ride without coordinates: every element is then dropped above, so At(0) and
    // At(n - 1) below are not reached.
    if (elements.empty()) return true;
    const std::vector<VZazor> gaps = gapList.GetItems();
    double gapSum = 0;
    for (const VZazor& gap : gaps) gapSum += gap.value / 100.0;
    const double first = coords.At(0), last = coords.At(n - 1);
    auto inside = [&](double x) { return x >= first && x <= last; };
    double lengthSum = 0;
    for (const VZazor& element : elements) {
        // With a negative direction the rail begins at its sample, otherwise it ends there: a
        // length of 25 at coordinate 100 covers 100-125 or 75-100.
        const double s = direction < 0 ? coords.At(element.index) : coords.At(element.index) - element.value;
        if (inside(s) && inside(s + element.value)) lengthSum += element.value;
    }
    double scale = 1;
    // The ratio of the distance between the first and last elements to the summed gaps and
    // lengths: 980 over 1000 gives 0.98. A zero sum would divide by zero, so the scale then stays
    // 1.
    if (GetDebugOption<RAIL_LENGTH_SCALE>().GetValue() && gapSum + lengthSum > 0)
        scale = std::fabs(coords.At(elements.front().index) - coords.At(elements.back().index)) / (gapSum + lengthSum);

    const GapFinder finder(gaps);
    for (const VZazor& element : elements) {
        const std::uint64_t u = static_cast<std::uint32_t>(element.index);
        const double t = element.value;
        const double x = coords.At(u);
        std::uint64_t lower = u, upper = u;
        if (direction > 0) lower = static_cast<std::uint64_t>(coords.FindIndex(x - t * scale, true));
        else upper = static_cast<std::uint64_t>(coords.FindIndex(x + t * scale, true));
        const double start = direction < 0 ? x : x - t;
        VRail rail;
        // A negative index turned unsigned becomes huge and fails one of these comparisons, so the
        // wear is read only within its samples.
        if (wear.IsLoaded() && lower <= upper && upper < wear.GetCount()) {
            double sum = 0, max = 0;
            std::size_t count = 0;
            for (std::uint64_t k = lower; k <= upper; ++k) {
                if (wear.IsCorrupt(k)) continue;
                const double v = wear.At(k);
                // The first valid sample sets the maximum, so wear that is negative throughout is
                // not replaced by 0.
                max = count == 0 ? v : std::max(max, v);
                sum += v;
                ++count;
            }
            rail.maxWear = Round(max);
            rail.meanWear = count ? Round(sum / static_cast<double>(count)) : 0;
        }
        // A rail reaching past either end of the ride is not stored, nor is any rail when there
        // are no gaps to join.
        if (gaps.empty() || !inside(start) || !inside(start + t)) continue;
        // The flag comes from a gap at exactly this sample, not from the nearest one: if the
        // nearest gap lies three samples away, the flag passed is false.
        rail.startSide = VJointSide(finder.Nearest(lower), dpp, coords, aprinfo, temperature, finder.CorruptAt(lower),
                                    -1, -1, 3);
        rail.endSide = VJointSide(finder.Nearest(upper), dpp, coords, aprinfo, temperature, finder.CorruptAt(upper),
                                  -1, -1, 3);
        rail.length = element;
        rail.scale = scale;
        rail.startCoord = start;
        rail.startWayCoord = aprinfo.GetWayCoord(start);
        // Rounds the scaled length to hundredths, halves upwards: 25 at a scale of 0.9987 is
        // 24.9675 and becomes 24.97.
        rail.endWayCoord = aprinfo.GetWayCoord(start + std::floor(t * scale * 100 + 0.5) / 100);
        rails_.push_back(rail);
    }
    return true;
}
