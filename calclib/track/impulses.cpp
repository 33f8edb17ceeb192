/*
 * Chooses the measuring channel for a rail and base and finds the impulse oversteps on it. A list
 * code yields side and base, and these with the source option yield the channel. The search passes
 * good samples off the side ways through a threshold, drops runs at switches and at joints that
 * are not welded, and builds an overstep from each one left. Options are read from the global
 * calculation settings, so these must be loaded first.
 */
#include "calclib/track/impulses.h"

#include <algorithm>
#include <boost/make_shared.hpp>
#include <cmath>

#include "baselib/calcoptions.h"
#include "baselib/debugoptions.h"
#include "baselib/rounding.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/dataset/dataset.h"
#include "calclib/oversteps/overstepconditions.h"
#include "calclib/oversteps/overstepresults.h"
#include "calclib/oversteps/runoversteps.h"
#include "calclib/track/samplelookups.h"
#include "z7flib/excess.h"
#include "z7flib/parametercodes.h"
#include "calclib/track/joints.h"

namespace {

constexpr std::int32_t kBase02 = 2, kBase07 = 7, kBase10 = 10;
const wchar_t kWeldedComment[] = L"свар.ст.";

bool IsPprSource() { return GetLoadedCalcOption(L"IMPULSE_SOURCE").ValueIs(L"ППР"); }

// The threshold of the 1.0 m base, read once per computation.
struct VThresholdCondition : public VOverstepCondition {
    double threshold = 0;
    // Strictly greater: a value equal to the threshold is no impulse.
    bool Check(double value, double) const override { return value > threshold; }
};

}  // namespace

std::int32_t ImpulseChannelCode(bool ppr, std::int32_t baseCode, int side, int range10Source) {
    // Base 10 has no channel of its own and is replaced before the lookup. For example, the
    // profile meter with base 10, side -1 and range10Source 2 becomes base 7, row 1, and gives
    // NER_MID_LEFT.
    if (baseCode == kBase10) baseCode = range10Source == 1 ? kBase02 : range10Source == 2 ? kBase07 : 15;
    // By source, then base (0.2, 0.7, 1.5 m), then side (left, right).
    static constexpr std::int32_t kChannels[2][3][2] = {
        {{pcode::SHNL02, pcode::SHNR02}, {pcode::SHNL07, pcode::SHNR07}, {pcode::SHNL15, pcode::SHNR15}},
        {{pcode::NER_SHORT_LEFT, pcode::NER_SHORT_RIGHT},
         {pcode::NER_MID_LEFT, pcode::NER_MID_RIGHT},
         {pcode::NER_LONG_LEFT, pcode::NER_LONG_RIGHT}}};
    // Any base other than 2 and 7 falls to the 1.5 m row, so the index stays within the table.
    const int base = baseCode == kBase02 ? 0 : baseCode == kBase07 ? 1 : 2;
    return kChannels[ppr ? 1 : 0][base][side == -1 ? 0 : 1];
}

std::int32_t GetImpulseChannelCode(std::int32_t baseCode, int side) {
    return ImpulseChannelCode(IsPprSource(), baseCode, side, GetDebugOption<IMPULSE_RANGE10_SOURCE>().GetValue());
}

// List codes alternate left and right from the first one: offset 4 is left, offset 5 is right.
int ImpulseListSide(std::int32_t listCode) { return (listCode - pcode::IMPULSE_LEFT_OVERSTEP02) % 2 == 0 ? -1 : 1; }

std::int32_t ImpulseListBase(std::int32_t listCode) {
    static const std::int32_t bases[] = {kBase02, kBase07, kBase10, 15};
    // Two codes share a base: offset 5 gives index 2, the 1.0 m base. The clamp keeps a code
    // outside the range inside the table.
    return bases[std::clamp((listCode - pcode::IMPULSE_LEFT_OVERSTEP02) / 2, 0, 3)];
}

std::int32_t GetImpulseSourceCode(std::int32_t listCode) {
    const std::int32_t base = ImpulseListBase(listCode);
    // Base 10 is already replaced here, so the last argument has no effect. The search itself may
    // read another channel, as it follows the tuning value.
    return ImpulseChannelCode(IsPprSource(), base == kBase10 ? kBase02 : base, ImpulseListSide(listCode), 0);
}

VImpulseOverstep::VImpulseOverstep(const VExcess& run, std::int32_t side_, bool welded, std::int32_t baseCode_,
                                   const VAprinfo& aprinfo) {
    // Comes first: the length below needs the start and end, and later assignments replace other
    // fields.
    FillFromRun(*this, run);
    pprKadrCode = 0;
    time = 0;
    absCoord = run.GetMiddleCoord();
    // Rounds to the nearest whole metre, halves upwards: 1234.5 becomes 1235. Way coordinate and
    // speeds are both looked up at this place.
    const double place = std::floor(absCoord + 0.5);
    wayCoord = aprinfo.GetWayCoord(place);
    maxValue = run.GetMaxValue();
    minValue = run.GetMinValue();
    value = RoundTo(maxValue, 2);
    // Whole metres and at least 1: a run of 0.3 m gets 1, one of 2.6 m gets 3.
    length = std::max(1.0, std::floor(std::fabs(end - start) + 0.5));
    impulseSide = side_;
    type = 0;
    degree = 0;
    spdPrk = aprinfo.GetSpeeds(place);
    spdRestriction = spdPrk;
    baseCode = baseCode_;
    norma = baseCode == kBase10 ? GetLoadedCalcOption(L"IMPULSE_THRESHOLD10").GetDouble()
                                : GetImpulseNorm(baseCode, spdPrk.GetMax()).to;
    if (welded) AddComment(kWeldedComment);
}

std::int32_t VImpulseOverstep::GetGroup() const { return 2; }

bool VSideOverstepList::LoadImpulses(VDataSet& data) {
    if (loaded) return true;
    // A failed search leaves the flag unset, so the next call searches again.
    if (!FindImpulses(data)) return false;
    loaded = true;
    return true;
}

bool VSideOverstepList::FindImpulses(VDataSet& data) {
    oversteps.clear();
    // Only the 1.0 m base has a norm to find impulses by.
    if (baseCode != kBase10) return true;
    const std::int32_t channelCode = GetImpulseChannelCode(baseCode, side);
    // The result is not needed, because the loaded state is tested below.
    data.LoadInput(channelCode);
    const VParameter& channel = data.GetParameter(channelCode);
    const VAbsCoordData& coords = data.GetAbsCoord();
    if (!channel.IsLoaded() || !coords.IsLoaded()) return false;
    const VAprinfo& aprinfo = data.GetAprinfo();
    const VJointAssessmentList& joints = data.GetJointAssessment();
    const std::size_t n = std::min(channel.GetCount(), coords.GetCount());
    const VSidewayMask sideways(data.GetSideways(), n);
    VThresholdCondition condition;
    condition.threshold = GetLoadedCalcOption(L"IMPULSE_THRESHOLD10").GetDouble();
    VFindExcess search;
    // Each run as soon as it ends, so that only the open one is held.
    auto drain = [&] {
        for (; search.IsReady(); search.Pop()) {
            const VExcess& run = *search.Front();
            const double middle = run.GetMiddleCoord();
            // Continuing still pops the run, as the pop is the loop's step.
            if (run.HasCorrupt() || aprinfo.IsSwitch(middle)) continue;
            const bool welded = joints.IsWeldedJointNear(middle, side);
            // Near a welded joint the run is kept and marked; near any other joint it is dropped.
            if (joints.IsJointNear(middle) && !welded) continue;
            oversteps.push_back(boost::make_shared<VImpulseOverstep>(run, side, welded, baseCode, aprinfo));
        }
    };
    for (std::size_t i = 0; i < n; ++i) {
        // Corrupt and side-way samples neither join nor end a run.
        if (channel.IsCorrupt(i) || sideways.IsOnSideway(i)) continue;
        // Rounding to tenths comes before the comparison: with a threshold of 1, a sample of 1.04
        // becomes 1.0 and does not count, while 1.06 becomes 1.1 and does.
        search.Put(VPoint(coords.At(i), RoundTo(channel.At(i), 1), false), condition);
        drain();
    }
    search.Flush();
    drain();
    return true;
}
