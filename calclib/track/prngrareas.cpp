/*
 * Cuts the ride into stretches of constant rail type and fastening and measures the four
 * parameters over each. Load first checks its inputs, then gathers the boundaries in an ordered
 * set and marks the switch and side-way samples once for the whole ride. It then walks
 * neighbouring boundaries, asks the a-priori data again what lies between them, and reduces the
 * samples there to statistics through one shared filter.
 */
#include "calclib/track/prngrareas.h"

#include <set>
#include <vector>

#include "calclib/aprinfo/aprinfo.h"
#include "calclib/track/samplefilters.h"
#include "calclib/dataset/sidewaylist.h"
#include "z7flib/abscoord.h"
#include "z7flib/parameter.h"

namespace {

// A slope of 1/n is held as 100/n, so the limits are about 9.09 and 1.64; a value between them
// adds to neither length.
constexpr double kSteepLimit = 100.0 / 11;
constexpr double kFlatLimit = 100.0 / 61;

}  // namespace

bool VPrNgrAreas::Load(const VAprinfo& aprinfo, const VAbsCoordData& absCoord, const VParameter& inclinationLeft,
                       const VParameter& inclinationRight, const VParameter& tiltLeft, const VParameter& tiltRight,
                       const VSituation&, const VSidewayList& sideways) {
    const VParameter* parameters[4] = {&inclinationLeft, &inclinationRight, &tiltLeft, &tiltRight};
    bool ready = aprinfo.IsLoaded() && absCoord.IsLoaded() && absCoord.GetCount() > 0;
    for (const VParameter* p : parameters) ready = ready && p->GetCount() > 0;
    if (!ready) {
        status_ = L"Необходимый параметр не загружен";
        return false;
    }
    // A repeated load starts afresh.
    items_.clear();
    const std::size_t n = absCoord.GetCount();
    const double first = absCoord.At(0), last = absCoord.At(n - 1);
    // The set sorts the boundaries and merges equal ones, so records that meet at one coordinate
    // leave no zero-length stretch.
    std::set<double> bounds;
    for (const VAprinfoRailRecord& r : aprinfo.GetRailsType(first, last, true)) bounds.insert({r.base, r.end});
    for (const VAprinfoIndexDescrRecord& r : aprinfo.GetRailsBrace(first, last, true)) bounds.insert({r.base, r.end});

    const std::vector<std::uint8_t> onSwitch = MarkSwitchSamples(aprinfo, absCoord);
    const std::vector<std::uint8_t> onSideway = MarkSidewaySamples(sideways, n);
    // With rail types over 0-500 and 500-900 and a fastening over 0-700, the boundaries 0, 500,
    // 700, 900 give the areas 0-500 and 500-700; 700-900 has no fastening and is skipped.
    for (auto it = bounds.begin(); it != bounds.end() && std::next(it) != bounds.end(); ++it) {
        const double a = *it, b = *std::next(it);
        VPrNgrAreaDescr area;
        area.start = a;
        area.end = b;
        area.section = aprinfo.GetKmRange(VAbsRange(a, b));
        area.speed = static_cast<std::int16_t>(aprinfo.GetSpeedsInRange(a, b).GetMax());
        const std::vector<VAprinfoRailRecord> rails = aprinfo.GetRailsType(a, b, true);
        if (rails.size() != 1 || rails[0].descr.empty()) continue;
        area.railType = rails[0].value;
        area.railTypeText = rails[0].descr;
        const std::vector<VAprinfoIndexDescrRecord> braces = aprinfo.GetRailsBrace(a, b, true);
        if (braces.size() != 1 || braces[0].descr.empty()) continue;
        area.fasteningType = braces[0].value;
        area.fasteningText = braces[0].descr;

        const std::size_t I = static_cast<std::size_t>(absCoord.FindIndex(a, true));
        const std::size_t J = static_cast<std::size_t>(absCoord.FindIndex(b, true));
        // The mean step turns sample counts into metres: 40 steep samples at a step of 0.25 give
        // 10.
        const double step = absCoord.GetMeanStep(I, J);
        for (int p = 0; p < 4; ++p) {
            const VParameter& v = *parameters[p];
            // J is an index of the coordinates: the filter sees only samples below n.
            const VSampleFilter valid = [&](std::size_t k) {
                return !onSwitch[k] && !onSideway[k] && !v.IsCorrupt(k);
            };
            auto& s = area.stats[p];
            s[kPrNgrMin] = v.MinIf(I, J, valid);
            s[kPrNgrMean] = v.MeanIf(I, J, valid);
            s[kPrNgrMax] = v.MaxIf(I, J, valid);
            // Takes no filter, so samples on switches and side ways count here too.
            s[kPrNgrCorruptPercent] = v.GetCorruptPercent(I, J);
            s[kPrNgrSteepLength] = v.CountIf(I, J, [&](std::size_t k) { return valid(k) && v.At(k) > kSteepLimit; }) * step;
            s[kPrNgrFlatLength] = v.CountIf(I, J, [&](std::size_t k) { return valid(k) && v.At(k) < kFlatLimit; }) * step;
        }
        Add(area);
    }
    status_.clear();
    return true;
}
