/*
 * Evaluates the ballast and the sleepers of a ride from the channels and a-priori data of the data
 * set. The sleeper box depths become a percentage per sample, FindRuns gathers samples within a
 * range into runs, and the runs become oversteps of the ballast arms and of the depth. The depth
 * oversteps and the sleeper list both read that percentage. The percentage and the overstep lists
 * return at once when already loaded, while the sleeper list is built anew whenever its inputs are
 * there.
 */
#include "calclib/track/ballast.h"

#include <algorithm>
#include <boost/make_shared.hpp>
#include <cfloat>
#include <cmath>
#include <functional>

#include "baselib/calcoptions.h"
#include "baselib/rounding.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/dataset/dataset.h"
#include "z7flib/excess.h"
#include "z7flib/parametercodes.h"
#include "calclib/dataset/marklists.h"

namespace {

// Runs must be longer than this (m).
constexpr double kMinBallastRunLength = 1.0;

// Feeds the valid samples of a channel to the run search (any other sample
// closes the run) and hands each run longer than 1 m to make, the one still
// open at the end included.
void FindRuns(VDataSet& data, std::int32_t code, const VOverstepCondition& condition,
              const std::function<void(const VRunSummary&)>& make) {
    VFindRunSummary search;
    auto drain = [&] {
        for (; search.IsReady(); search.Pop())
            if (search.Front().GetLength() > kMinBallastRunLength) make(search.Front());
    };
    // The channel and the coordinates may differ in length; only samples that both have are used.
    const std::size_t n = std::min(data.GetAbsCoord().GetCount(), data.GetParameter(code).GetCount());
    for (std::size_t i = 0; i < n; ++i) {
        const VPoint point = data.GetPoint(code, i);
        if (point.IsValid()) search.Put(point, condition);
        else search.Flush();
        // Finished runs are taken out after each sample, so they do not pile up until the end.
        drain();
    }
    search.Flush();
    drain();
}

}  // namespace

bool VBallastDepthPercent::Calculate(VDataSet& data) {
    if (IsLoaded()) return true;
    const VAbsCoordData& coords = data.GetAbsCoord();
    const std::size_t n = coords.GetCount();
    Create(n, 0, 0);
    const VAprinfo& aprinfo = data.GetAprinfo();
    const VParameter* boxes[] = {&data.GetParameter(pcode::SLEEPER_BOX_DEPTH_LEFT),
                                 &data.GetParameter(pcode::SLEEPER_BOX_DEPTH_RIGHT)};
    for (std::size_t i = 0; i < n; ++i) {
        double sum = 0;
        // The mean is taken over the sides that have a usable value here, so one box alone is
        // enough, and count guards the division when neither has one.
        int count = 0;
        for (const VParameter* box : boxes)
            if (box->IsLoaded() && i < box->GetCount() && !box->IsCorrupt(i)) sum += box->At(i), ++count;
        const double mean = count ? sum / count : 0;
        if (mean > 0) {
            const double x = coords.At(i);
            // The heights of rail and sleeper together as a percentage of the mean box depth: 180
            // and 200 with a mean of 500 give 38000 / 500 = 76.
            values_[i] = static_cast<float>(Round((aprinfo.GetRailHeight(x) + aprinfo.GetSpalaHeight(x)) * 100 / mean));
        } else {
            // A mean of zero or less, or one that is no number, gives no percentage. The value
            // stays 0 and is marked corrupt so that it is not taken for a measured zero.
            corrupt_->Set(i, true);
        }
    }
    ResetCache();
    status_.clear();
    return true;
}

// Fills what both kinds of overstep share; value, side, type and norma are left to the
// constructors that call it. The a-priori data is asked at the rounded middle of the run, so
// speeds, radius and way coordinate belong to that one place.
void FillBallastOverstep(VBasicOverstep& o, const VRunSummary& run, const VAprinfo& aprinfo) {
    o.start = run.GetFirstPoint().GetCoord();
    o.end = run.GetLastPoint().GetCoord();
    o.absCoord = (o.start + o.end) / 2;
    const double at = Round(o.absCoord);
    o.wayCoord = aprinfo.GetWayCoord(at);
    o.maxValue = run.GetMaxValue();
    o.minValue = run.GetMinValue();
    // The ends are rounded before the subtraction: 100.4 to 103.6 gives 104 - 100 = 4, not 3.2.
    o.length = std::fabs(Round(o.end) - Round(o.start));
    o.spdPrk = aprinfo.GetSpeeds(at);
    o.bpd_radius = aprinfo.GetPassportCurveRadius(at);
}

VBallastArmOverstep::VBallastArmOverstep(const VRunSummary& run, const VAprinfo& aprinfo, std::int32_t side_) {
    FillBallastOverstep(*this, run, aprinfo);
    // The arm is judged by its smallest value, the point of the run furthest below the threshold.
    value = Round(run.GetMinValue());
    side = side_;
    // Side -1 is the left arm and any other value the right. CalculateBallastArm picks the channel
    // by the same rule, and the two must agree.
    type = side_ == -1 ? 10063 : 10064;
    norma = 0;
    const double at = Round(absCoord);
    sleeperType = aprinfo.GetSpalaType(at);
    thread = aprinfo.GetThread(at);
}

VBallastDepthOverstep::VBallastDepthOverstep(const VRunSummary& run, const VAprinfo& aprinfo) {
    FillBallastOverstep(*this, run, aprinfo);
    // Unlike the arm, the depth is judged by the mean of the run.
    value = Round(run.GetMeanValue());
    side = 0;
    type = 10065;
    // The same 75 bounds the range in CalculateBallastDepthOversteps, so the two have to change
    // together.
    norma = 75.0;
    sleeperType = aprinfo.GetSpalaType(Round(absCoord));
}

bool VSideOverstepList::CalculateBallastArm(VDataSet& data) {
    if (loaded) return true;
    oversteps.clear();
    // The threshold is read when the list is calculated; a list already loaded keeps the results
    // of the earlier threshold.
    const double threshold = RequireInitialized(GetCalcOptions()).GetOption(L"BALLAST_ARM_THRESHOLD").GetDouble();
    const VRangeCondition condition({{0, true}, {threshold, false}}, {{0, true}, {DBL_MAX, true}});
    const VAprinfo& aprinfo = data.GetAprinfo();
    FindRuns(data, side == -1 ? pcode::BALLAST_ARM_LEFT : pcode::BALLAST_ARM_RIGHT, condition,
             [&](const VRunSummary& run) {
                 oversteps.push_back(boost::make_shared<VBallastArmOverstep>(run, aprinfo, side));
             });
    // Set only after the search has ended, so an exception on the way leaves the list to be
    // calculated again.
    loaded = true;
    return true;
}

bool CalculateBallastDepthOversteps(VDataSet& data) {
    VOverstepResultList& list = data.GetBallastDepthOversteps();
    if (list.loaded) return true;
    list.oversteps.clear();
    const VRangeCondition condition({{0, true}, {75, false}}, {{0, true}, {DBL_MAX, true}});
    const VAprinfo& aprinfo = data.GetAprinfo();
    FindRuns(data, pcode::BALLAST_DEPTH_PERCENT, condition, [&](const VRunSummary& run) {
        list.oversteps.push_back(boost::make_shared<VBallastDepthOverstep>(run, aprinfo));
    });
    list.loaded = true;
    return true;
}

bool VSleeperList::Calculate(VDataSet& data) {
    const VTemplateParameter<std::uint32_t>& dpp = data.GetUlongParameter(pcode::DPP);
    const VAbsCoordData& coords = data.GetAbsCoord();
    const VAprinfo& aprinfo = data.GetAprinfo();
    const VUgonList& sleepers = data.GetUgonList(pcode::SLEEPERS);
    // Tested before the list is cleared, so a missing input leaves the earlier sleepers in place.
    if (!dpp.IsLoaded() || !coords.IsLoaded() || !aprinfo.IsLoaded() || !sleepers.IsLoaded()) return false;
    sleepers_.clear();
    const std::size_t n = coords.GetCount();
    const bool boxes = data.GetParameter(pcode::SLEEPER_BOX_DEPTH_LEFT).IsLoaded() &&
                       data.GetParameter(pcode::SLEEPER_BOX_DEPTH_RIGHT).IsLoaded();
    VParameter& percent = data.GetParameter(pcode::BALLAST_DEPTH_PERCENT);
    const VParameter& armLeft = data.GetParameter(pcode::BALLAST_ARM_LEFT);
    const VParameter& armRight = data.GetParameter(pcode::BALLAST_ARM_RIGHT);
    const VParameter& zshp = data.GetParameter(pcode::ZSHP_SDMI);
    const auto& items = sleepers.GetItems();
    // The first and last marks are left out: five marks give entries for the second to the fourth.
    // The form k + 1 < size also holds for an empty list.
    for (std::size_t k = 1; k + 1 < items.size(); ++k) {
        // A sleeper at the first or last sample has no neighbour sample.
        if (items[k].index <= 0 || static_cast<std::uint64_t>(items[k].index) + 1 >= n) continue;
        const auto b = static_cast<std::size_t>(items[k].index);
        // A failed lookup gives a negative number, which the cast turns into a huge one, so the
        // tests against n below reject it.
        const auto c = static_cast<std::size_t>(coords.FindIndex(coords.At(b - 1), true));
        const auto d = static_cast<std::size_t>(coords.FindIndex(coords.At(b + 1), true));
        VSleeper s;
        s.dpp = b < dpp.GetCount() ? dpp.At(b) : 0;
        s.absCoord = coords.At(b);
        s.wayCoord = aprinfo.GetWayCoord(s.absCoord);
        s.sleeperType = aprinfo.GetSpalaType(s.absCoord);
        s.railType = aprinfo.GetRailType(s.absCoord);
        if (c < n && boxes) {
            // The mean percentage between the sample before the sleeper and the sleeper itself;
            // depthAfter takes the sleeper and the sample after it.
            s.depthBefore = percent.GetMean(c, b);
            if (d < n) s.depthAfter = percent.GetMean(b, d);
        }
        // A channel that is not loaded or ends before this sample leaves the field at its default.
        if (armLeft.IsLoaded() && b < armLeft.GetCount()) s.armLeft = armLeft.At(b);
        if (armRight.IsLoaded() && b < armRight.GetCount()) s.armRight = armRight.At(b);
        // Only the size of the value is kept, not its sign.
        if (zshp.IsLoaded() && b < zshp.GetCount()) s.zshp = std::fabs(zshp.At(b));
        sleepers_.push_back(s);
    }
    // Marks usually come in ride order, and then the sort would change nothing
    // (a coordinate that is no number always sorts).
    const auto ascending = [](const VSleeper& a, const VSleeper& b) { return a.absCoord <= b.absCoord; };
    // Equal coordinates count as ascending: 10, 20, 20, 30 is left alone, while 10, 30, 20 is
    // sorted. The stable sort keeps sleepers at one coordinate in mark order.
    if (std::adjacent_find(sleepers_.begin(), sleepers_.end(), std::not_fn(ascending)) != sleepers_.end())
        std::stable_sort(sleepers_.begin(), sleepers_.end(),
                         [](const VSleeper& a, const VSleeper& b) { return a.absCoord < b.absCoord; });
    return true;
}
