/*
 * Finds runs of out-of-norm rail canting on one side of the track and turns them into oversteps.
 * Samples go one by one into an excess search together with a condition built for their place, and
 * finished runs are drained as they become ready. Runs on a switch do not become oversteps: their
 * points are pooled, and the median of the pool is logged as the slope on switches. The work is
 * done once per list, guarded by the loaded flag.
 */
#include <algorithm>
#include <boost/accumulators/accumulators.hpp>
#include <boost/accumulators/statistics/p_square_quantile.hpp>
#include <boost/accumulators/statistics/stats.hpp>
#include <boost/make_shared.hpp>
#include <cmath>
#include <deque>

#include "baselib/geometry.h"
#include "baselib/log.h"
#include "calclib/dataset/dataset.h"
#include "calclib/kernels/interval.h"
#include "calclib/oversteps/overstepconditions.h"
#include "calclib/oversteps/overstepresults.h"
#include "calclib/oversteps/runoversteps.h"
#include "z7flib/excess.h"
#include "z7flib/trackside.h"
#include "z7flib/parametercodes.h"
#include "calclib/aprinfo/situation.h"
#include "calclib/dataset/sidewaylist.h"

namespace {

// Shorter runs are not reported.
constexpr double kMinCantingRunLength = 4;
// The largest slope of the median on switches that is in the norm.
constexpr double kSwitchSlopeLimit = 0.01;

// The P-square estimate of the median; 0 without values.
double Median(const std::deque<VPoint>& points) {
    namespace acc = boost::accumulators;
    // P-square keeps a few running markers instead of sorting the values, so the result is an
    // estimate that can depend on the order of the points.
    acc::accumulator_set<double, acc::stats<acc::tag::p_square_quantile>> median(acc::quantile_probability = 0.5);
    for (const VPoint& p : points) median(p.GetValue());
    // The estimator has no meaningful quantile without samples, hence the explicit 0.
    return points.empty() ? 0 : acc::p_square_quantile(median);
}

}  // namespace

bool VCantingOverstepList::Calculate(VDataSet& data) {
    if (loaded) return true;
    oversteps.clear();
    switchPoints.clear();
    const VParameter& canting = data.GetParameter(side == -1 ? pcode::PPR_POD_LEFT : pcode::PPR_POD_RIGHT);
    const VAbsCoordData& coords = data.GetAbsCoord();
    const VAprinfo& aprinfo = data.GetAprinfo();
    const VSituation& situation = data.GetSituation();
    const VSidewayList& sideways = data.GetSideways();

    VFindExcess search;
    // Called after each Put and again after Flush, so a finished run is judged once and removed
    // from the search.
    auto drain = [&] {
        for (; search.IsReady(); search.Pop()) {
            const VExcess& run = *search.Front();
            // Written as a negated comparison, so a run of exactly 4 m is dropped, and so is one
            // whose length is not a number.
            if (run.HasCorrupt() || !(run.GetLength() > kMinCantingRunLength)) continue;
            // A run's start can lie above its end, while the interval needs its bounds in
            // ascending order.
            const VInterval range(std::min(run.GetStart(), run.GetEnd()), std::max(run.GetStart(), run.GetEnd()),
                                  true, true);
            if (situation.IsOnSwitch(range)) {
                for (const VPoint& p : run.GetPoints())
                    if (!p.IsCorrupt()) switchPoints.push_back(p);
            } else {
                oversteps.push_back(boost::make_shared<VCantingOverstep>(run, side, situation));
            }
        }
    };
    // The index i reads both channels, so the shorter one bounds the loop.
    const std::size_t n = std::min(canting.GetCount(), coords.GetCount());
    for (std::size_t i = 0; i < n; ++i) {
        const bool corrupt = canting.IsCorrupt(i);
        // Samples on a loaded sideway are left out as corrupt ones are; without loaded sideways
        // that test is skipped.
        if (corrupt || (sideways.IsLoaded() && sideways.IsOnSideway(i))) continue;
        const double x = coords.At(i);
        const double level = std::fabs(aprinfo.GetPassportLevel(x));
        // The limits depend on the curve: the condition gets the size of the passport level and
        // whether this side is the curve's passport thread.
        const bool raisedSide = aprinfo.GetPassportCurveThread(x) == side;
        search.Put(VPoint(x, canting.At(i), corrupt), VCantingCondition(level, raisedSide));
        drain();
    }
    // Closes a run still open at the last sample; the drain after it is what collects that run.
    search.Flush();
    drain();

    // The median is divided by 100 to give a slope: 0.8 becomes 0.008 and is logged as in the
    // norm, 1.5 becomes 0.015 and asks for a check. Without switch points the slope is 0.
    const double slope = Median(switchPoints) / 100;
    const std::wstring text = L"Подуклонка на стрелках [" + SideText(side) + SlopeToText(slope);
    if (std::fabs(slope) <= kSwitchSlopeLimit)
        VLogStream(4) << text << L"] в норме";
    else
        VLogStream(2) << text << L"] требуется проверка";
    loaded = true;
    return true;
}
