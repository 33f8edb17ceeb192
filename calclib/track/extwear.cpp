/*
 * Turns runs of outer-face wear at or above the configured threshold into oversteps of one rail.
 * The list reads the channel of its side, passes the good samples to a run search and wraps each
 * finished run in an overstep that keeps the threshold with the run's extremes and mean. The
 * loaded flag lets the work happen once.
 */
#include "calclib/track/extwear.h"

#include <boost/format.hpp>
#include <boost/make_shared.hpp>
#include <cfloat>
#include <cmath>

#include "baselib/calcoptions.h"
#include "calclib/dataset/dataset.h"
#include "calclib/oversteps/overstepresults.h"
#include "z7flib/excess.h"
#include "z7flib/parametercodes.h"

VExtWearOverstep::VExtWearOverstep(const VExcess& run, double threshold, std::int32_t side_) {
    start = run.GetStart();
    end = run.GetEnd();
    maxValue = run.GetMaxValue();
    minValue = threshold;
    value = run.GetMaxValue();
    // The absolute value keeps the length positive when coordinates fall along the ride.
    length = std::fabs(end - start);
    type = side_ == -1 ? 10014 : 10015;
    meanValue_ = run.GetMeanValue();
}

std::wstring VExtWearOverstep::GetDescription() const {
    return (boost::wformat(L"%s / %0.1f") % std::to_wstring(type) % value).str();
}

bool VSideOverstepList::CalculateExtWear(VDataSet& data) {
    if (loaded) return true;
    oversteps.clear();
    const std::int32_t code = side == -1 ? pcode::PPR_IZN_EXT_LEFT : pcode::PPR_IZN_EXT_RIGHT;
    const VParameter& wear = data.GetParameter(code);
    const VAbsCoordData& coords = data.GetAbsCoord();
    const VOptionRecord& option = RequireInitialized(GetCalcOptions()).GetOption(L"EXT_WEAR_THRESHOLD");
    VFindExcess search;
    // Declared ahead of the lambda, which captures it by reference and so sees the value read
    // further down.
    double threshold = 0;
    auto drain = [&] {
        for (; search.IsReady(); search.Pop())
            oversteps.push_back(boost::make_shared<VExtWearOverstep>(*search.Front(), threshold, side));
    };
    const std::size_t n = std::min(wear.GetCount(), coords.GetCount());
    // The threshold is read once, not per sample; a ride without samples
    // does not read it at all.
    if (n != 0) threshold = option.GetDouble();
    // Must follow the reading of the threshold. The threshold itself is included, so wear equal to
    // it already counts.
    const VRangeCondition condition({{threshold, true}, {DBL_MAX, false}}, {{0, true}, {DBL_MAX, true}});
    for (std::size_t i = 0; i < n; ++i) {
        // A corrupt sample is skipped without ending the run, so good samples on both sides of it
        // can belong to one run.
        if (wear.IsCorrupt(i)) continue;
        search.Put(VPoint(coords.At(i), wear.At(i)), condition);
        drain();
    }
    // A run still open at the end of the ride counts as well.
    search.Flush();
    drain();
    loaded = true;
    return true;
}
