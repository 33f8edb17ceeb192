#include "calclib/track/controlsectionlist.h"

#include <optional>
#include <vector>

#include "calclib/track/controlsection.h"
#include "calclib/dataset/dataset.h"
#include "calclib/aprinfo/situation.h"
#include "z7flib/parametercodes.h"
#include "calclib/oversteps/overstepresults.h"

namespace {

// Stands for the gauge channel that the data set chooses.
constexpr std::int32_t kChosenGauge = 0;

struct Watched {
    std::int32_t kind;
    std::int32_t parameter;
    // The code its results are filed under: the gauge's for every gauge
    // channel.
    std::int32_t stored;
    std::int32_t meanCode;
    std::int32_t deviationCode;
};

// In the order in which their results are listed.
constexpr Watched kWatched[] = {
    {1, kChosenGauge, pcode::WIDTH, 29, 44},
    {1, pcode::WIDTH, pcode::WIDTH, 10036, 10037},
    {1, pcode::PPR_WIDTH, pcode::WIDTH, 10016, 10019},
    {1, pcode::WIDTH_FRONT, pcode::WIDTH, 10017, 10020},
    {1, pcode::WIDTH_BACK, pcode::WIDTH, 10018, 10021},
    {0, pcode::LEVEL, pcode::LEVEL, 30, 45},
    {2, pcode::PPR_POD_LEFT, pcode::PPR_POD_LEFT, 10051, 10053},
    {3, pcode::PPR_POD_RIGHT, pcode::PPR_POD_RIGHT, 10052, 10054},
    {6, pcode::PPR_IZN_EXT_LEFT, pcode::PPR_IZN_EXT_LEFT, 10047, 10049},
    {7, pcode::PPR_IZN_EXT_RIGHT, pcode::PPR_IZN_EXT_RIGHT, 10048, 10050},
    {4, pcode::WEAR_LEFT, pcode::WEAR_LEFT, 10055, 10070},
    {4, pcode::PPR_IZN_LEFT, pcode::PPR_IZN_LEFT, 10057, 10072},
    {5, pcode::WEAR_RIGHT, pcode::WEAR_RIGHT, 10056, 10071},
    {5, pcode::PPR_IZN_RIGHT, pcode::PPR_IZN_RIGHT, 10058, 10073},
    {8, pcode::BALLAST_ARM_LEFT, pcode::BALLAST_ARM_LEFT, 10066, 10068},
    {9, pcode::BALLAST_ARM_RIGHT, pcode::BALLAST_ARM_RIGHT, 10067, 10069},
    {10, pcode::BALLAST_DEPTH_PERCENT, pcode::BALLAST_DEPTH_PERCENT, 10074, 10075},
};

struct SectionCollector {
    std::int32_t parameter;
    // The parameter's sample count, found once for the pass, and a cursor
    // over the sections of the kind: without them it collects nothing.
    std::size_t count;
    std::optional<VAprinfoListCursor<VAprinfoControlAreaRecord>> sections;
    VControlSectionData data;
    // Whether the previous sample lay in a section: only then can the
    // collected samples have changed since the last test.
    bool inside = false;
};

}  // namespace

bool CalculateControlSectionOversteps(VDataSet& data) {
    VOverstepResultList& list = data.GetControlSectionOversteps();
    if (list.loaded) return true;
    list.oversteps.clear();
    // The sections come from the a-priori data, which the row loads first.
    const VSituation situation(data.GetAprinfo());
    const VAbsCoordData& coords = data.GetAbsCoord();

    std::vector<SectionCollector> collectors;
    for (const Watched& w : kWatched) {
        const std::int32_t parameter = w.parameter == kChosenGauge ? data.GetWidthParameterCode() : w.parameter;
        const VParameter& values = data.GetParameter(parameter);
        if (!values.IsLoaded()) continue;
        const auto* sections = situation.GetAprinfo().FindCheckSections(w.kind);
        collectors.push_back(
            {parameter, values.GetCount(), std::nullopt, VControlSectionData(w.stored, w.meanCode, w.deviationCode)});
        if (sections) collectors.back().sections.emplace(*sections);
    }
    auto evaluate = [&](SectionCollector& c) {
        if (!c.data.HasEnoughPoints()) return;
        for (const auto& result : c.data.Evaluate(situation)) list.oversteps.push_back(result);
        c.data.Clear();
    };
    for (std::size_t i = 0; i < coords.GetCount(); ++i) {
        const double x = coords.At(i);
        for (SectionCollector& c : collectors) {
            if (!c.sections || i >= c.count) continue;
            if (VAprinfo::IsCheckSection(*c.sections, x)) {
                c.data.AddPoint(data.GetPoint(c.parameter, i));
                c.inside = true;
            } else if (c.inside) {
                c.inside = false;
                evaluate(c);
            }
        }
    }
    for (SectionCollector& c : collectors) evaluate(c);
    list.loaded = true;
    return true;
}
