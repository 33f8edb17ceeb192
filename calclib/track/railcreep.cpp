#include "calclib/track/railcreep.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <vector>

#include "calclib/aprinfo/aprinfo.h"
#include "calclib/dataset/marklists.h"
#include "z7flib/abscoord.h"

namespace {

constexpr double kBeaconPairDistance = 5;

// The beacons of a list whose samples the coordinates hold, in list order.
std::vector<VUgonBeacon> Beacons(const VAbsCoordData& absCoord, const VUgonList& list) {
    std::vector<VUgonBeacon> beacons;
    for (const VUgon& mark : list.GetItems()) {
        if (mark.index < 0 || static_cast<std::uint64_t>(mark.index) >= absCoord.GetCount()) continue;
        beacons.push_back({absCoord.At(static_cast<std::size_t>(mark.index)), mark.value, mark.corrupt});
    }
    return beacons;
}

}  // namespace

double VUgonPair::GetPosition() const {
    if (hasLeft && hasRight) return (left.coord + right.coord) / 2;
    return hasLeft ? left.coord : right.coord;
}

void VUgonPairList::Unload() {
    pairs_.clear();
    loaded_ = false;
    status_ = L"Загрузка не производилась";
}

bool VUgonPairList::Load(const VAbsCoordData& absCoord, const VUgonList& left, const VUgonList& right,
                         const VAprinfo& aprinfo) {
    if (!absCoord.IsLoaded() || !left.IsLoaded() || !right.IsLoaded() || !aprinfo.IsLoaded()) {
        status_ = L"Не загружены исходные данные для расчёта";
        return loaded_;
    }
    const std::vector<VUgonBeacon> lefts = Beacons(absCoord, left);
    const std::vector<VUgonBeacon> rights = Beacons(absCoord, right);
    std::vector<VUgonPair> pairs;
    // The right beacons by coordinate (then list order), those not yet taken.
    std::set<std::pair<double, std::size_t>> free;
    for (std::size_t i = 0; i < rights.size(); ++i)
        if (std::isfinite(rights[i].coord)) free.emplace(rights[i].coord, i);
    std::vector<bool> taken(rights.size(), false);
    for (const VUgonBeacon& beacon : lefts) {
        VUgonPair pair;
        pair.left = beacon;
        pair.hasLeft = true;
        // The nearest free right beacon lies next to the left one's place in
        // coordinate order; of equal distances the earlier in the list wins.
        auto best = free.end();
        if (!std::isfinite(beacon.coord)) {
            pairs.push_back(pair);
            continue;
        }
        const auto consider = [&](std::set<std::pair<double, std::size_t>>::iterator it) {
            if (it == free.end()) return;
            if (best == free.end()) {
                best = it;
                return;
            }
            const double d = std::fabs(it->first - beacon.coord), bestD = std::fabs(best->first - beacon.coord);
            if (d < bestD || (d == bestD && it->second < best->second)) best = it;
        };
        auto above = free.lower_bound({beacon.coord, 0});
        if (above != free.end()) {
            // Every beacon at the nearest coordinate above, the earliest first.
            consider(above);
        }
        if (above != free.begin()) {
            // The nearest coordinate below: the earliest beacon at it.
            auto below = std::prev(above);
            const double coord = below->first;
            below = free.lower_bound({coord, 0});
            consider(below);
        }
        if (best != free.end() && std::fabs(best->first - beacon.coord) < kBeaconPairDistance) {
            pair.right = rights[best->second];
            pair.hasRight = true;
            taken[best->second] = true;
            free.erase(best);
        }
        pairs.push_back(pair);
    }
    for (std::size_t i = 0; i < rights.size(); ++i) {
        if (taken[i]) continue;
        VUgonPair pair;
        pair.right = rights[i];
        pair.hasRight = true;
        pairs.push_back(pair);
    }
    for (VUgonPair& pair : pairs) {
        const double position = pair.GetPosition();
        pair.radius = aprinfo.GetPassportCurveRadius(position);
        pair.wayCoord = aprinfo.GetWayCoord(position);
    }
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const VUgonPair& a, const VUgonPair& b) {
                         // A position that is not a number goes last.
                         const double x = a.GetPosition(), y = b.GetPosition();
                         return x < y || (!std::isnan(x) && std::isnan(y));
                     });
    // A repeated load starts afresh.
    pairs_.assign(pairs.begin(), pairs.end());
    loaded_ = true;
    status_.clear();
    return true;
}
