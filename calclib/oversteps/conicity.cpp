/*
 * Collects the stretches where the equivalent conicity stays above its threshold into the data
 * set's conicity list. Samples inside a track distance feed an excess search, and a sample outside
 * closes the current run, so no run spans a gap between distances. Finished runs longer than the
 * configured length become oversteps.
 */
#include "calclib/oversteps/conicity.h"

#include <algorithm>
#include <boost/make_shared.hpp>

#include "baselib/calcoptions.h"
#include "calclib/aprinfo/situation.h"
#include "calclib/dataset/dataset.h"
#include "calclib/oversteps/overstepconditions.h"
#include "calclib/oversteps/runoversteps.h"
#include "z7flib/excess.h"
#include "z7flib/parametercodes.h"
#include "calclib/oversteps/overstepresults.h"

bool CalculateConicityOversteps(VDataSet& data) {
    VOverstepResultList& list = data.GetConicityOversteps();
    if (list.loaded) return true;
    list.oversteps.clear();
    const VEquivalentConicityCondition condition;
    // Read once before the pass; the calculation options must be initialized by then.
    const double minLength =
        RequireInitialized(GetCalcOptions()).GetOption(L"EQUIVALENT_CONICITY_LENGTH").GetDouble();
    const VParameter& conicity = data.GetParameter(pcode::EQUIVALENT_CONICITY);
    const VAbsCoordData& coords = data.GetAbsCoord();
    const VAprinfo& aprinfo = data.GetAprinfo();
    const VSituation& situation = data.GetSituation();

    VFindExcess search;
    // The comparison is strict: a run exactly as long as the limit is dropped.
    auto drain = [&] {
        for (; search.IsReady(); search.Pop())
            if (search.Front()->GetLength() > minLength)
                list.oversteps.push_back(boost::make_shared<VEquivalentConicityOverstep>(*search.Front(), situation));
    };
    const std::size_t n = std::min(conicity.GetCount(), coords.GetCount());
    for (std::size_t i = 0; i < n; ++i) {
        const double x = coords.At(i);
        if (aprinfo.IsInPch(x))
            search.Put(VPoint(x, conicity.At(i)), condition);
        else
            search.Flush();  // outside the track distances the run ends
        drain();
    }
    // A run that reaches the last sample has nothing after it to close it.
    search.Flush();
    drain();
    // Set last, so an exception on the way leaves the list marked as not loaded.
    list.loaded = true;
    return true;
}
