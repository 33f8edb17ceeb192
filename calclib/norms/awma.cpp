#include "calclib/norms/awma.h"

#include <cstdint>
#include <vector>

#include "calclib/aprinfo/aprinfo.h"
#include "calclib/kernels/paramprocessing.h"
#include "calclib/norms/speedbases.h"
#include "calclib/norms/speedlookup.h"

void CalcParameterAWMA(VParameter& input, VParameter& output, const VAbsCoordData& coords, const VAprinfo& aprinfo,
                       VAwmaSpeed speed) {
    const ANP_BASE bases;
    const int choice = static_cast<int>(speed);
    // The base of each speed record, that of no record first. The points
    // behind, at and ahead of the sample each keep their last record.
    const VSpeedLookup behind(aprinfo), here(aprinfo), ahead(aprinfo);
    std::vector<double> recordBases;
    for (std::int64_t r = -1; r < static_cast<std::int64_t>(aprinfo.speedList.records.size()); ++r)
        recordBases.push_back(bases.GetBase(here.SpeedsOf(r).GetPassengerOrMax(choice)));
    auto baseAt = [&](const VSpeedLookup& speeds, double x) {
        return recordBases[static_cast<std::size_t>(speeds.Record(x) + 1)];
    };
    CalcParameterVariableMean(input, output, coords, [&](double x) {
        const double base = baseAt(behind, x - 10);
        if (base == baseAt(ahead, x + 10)) return baseAt(here, x);
        double sum = 0;
        for (int d = -10; d <= 10; ++d) sum += baseAt(here, x + d);
        return sum / 21;
    });
}
