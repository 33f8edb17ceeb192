#include "calclib/track/controlsectionlist.h"

#include <optional>
#include <vector>

#include "calclib/track/controlsection.h"
#include "calclib/dataset/dataset.h"
#include "calclib/aprinfo/situation.h"

namespace {

constexpr std::int32_t kAprinfo = 1;
// The gauge's stored parameter code, whichever gauge channel is collected.
constexpr std::int32_t kGauge = 31;
// Stands for the gauge channel that the data set chooses.
constexpr std::int32_t kChosenGauge = 0;

struct Watched {
    std::int32_t kind;
    std::int32_t parameter;
    std::int32_t stored;
    std::int32_t meanCode;
    std::int32_t deviationCode;
};

// In the order in which their results are listed.
constexpr Watched kWatched[] = {
    {1, kChosenGauge, kGauge, 29, 44},  {1, 31, kGauge, 10036, 10037},  {1, 65, kGauge, 10016, 10019},
    {1, 32, kGauge, 10017, 10020},      {1, 33, kGauge, 10018, 10021},  {0, 29, 29, 30, 45},
    {2, 68, 68, 10051, 10053},          {3, 69, 69, 10052, 10054},      {6, 72, 72, 10047, 10049},
    {7, 73, 73, 10048, 10050},          {4, 46, 46, 10055, 10070},      {4, 70, 70, 10057, 10072},
    {5, 47, 47, 10056, 10071},          {5, 71, 71, 10058, 10073},      {8, 229, 229, 10066, 10068},
    {9, 230, 230, 10067, 10069},        {10, 138, 138, 10074, 10075},
};

struct Collector {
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
    // The sections come from the a-priori data: without them no section
    // would be found.
    if (!data.IsLoaded(kAprinfo)) data.Load(kAprinfo);
    const VSituation situation(data.GetAprinfo());
    const VAbsCoordData& coords = data.GetAbsCoord();

    std::vector<Collector> collectors;
    for (const Watched& w : kWatched) {
        const std::int32_t parameter = w.parameter == kChosenGauge ? data.GetWidthParameterCode() : w.parameter;
        const VParameter& values = data.GetParameter(parameter);
        if (!values.IsLoaded()) continue;
        const auto* sections = situation.GetAprinfo().FindCheckSections(w.kind);
        collectors.push_back(
            {parameter, values.GetCount(), std::nullopt, VControlSectionData(w.stored, w.meanCode, w.deviationCode)});
        if (sections) collectors.back().sections.emplace(*sections);
    }
    auto evaluate = [&](Collector& c) {
        if (!c.data.HasEnoughPoints()) return;
        for (const auto& result : c.data.Evaluate(situation)) list.oversteps.push_back(result);
        c.data.Clear();
    };
    for (std::size_t i = 0; i < coords.GetCount(); ++i) {
        const double x = coords.At(i);
        for (Collector& c : collectors) {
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
    for (Collector& c : collectors) evaluate(c);
    list.loaded = true;
    return true;
}
