/*
 * Gathers running statistics of six impulse channels, kilometre by kilometre. The list's Load
 * brings in the channels and calls Calculate, which builds one context of lookups for the ride and
 * passes it to each kilometre. The kilometre's constructor walks its samples, drops those near
 * joints, on switches or on side ways, feeds the rest to one accumulator per channel and turns the
 * accumulators into output records.
 */
#include "calclib/track/railjaggy.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <memory>
#include <optional>

#include "baselib/calcoptions.h"
#include "baselib/debugoptions.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/dataset/dataset.h"
#include "calclib/track/impulses.h"
#include "calclib/oversteps/overstepconditions.h"
#include "calclib/track/samplelookups.h"
#include "z7flib/parametercodes.h"

namespace {

// The order must match the bases within each rail's half of kImpulseChannels, because the norms
// are picked by channel number modulo 3.
constexpr std::array<std::int32_t, 3> kBases = {2, 7, 15};

struct ImpulseChannel {
    std::int32_t baseCode;
    int side;
};

// The channels in accumulation order: short, mid, long of the left rail, then
// of the right one.
constexpr std::array<ImpulseChannel, 6> kImpulseChannels = {ImpulseChannel{2, -1},  ImpulseChannel{7, -1},
                                                            ImpulseChannel{15, -1}, ImpulseChannel{2, 1},
                                                            ImpulseChannel{7, 1},   ImpulseChannel{15, 1}};

// The output order: by base, left before right.
constexpr std::array<std::size_t, 6> kOutputOrder = {0, 3, 1, 4, 2, 5};

}  // namespace

// Updates the variance without keeping the samples: d is the distance from the mean that already
// includes v, so sum must grow first. For 2, 4, 6 the variance goes 0, then 1/1 + 0 = 1, then 4/2
// + 2*1/3 = 2.67, the population variance of the three.
void VRailJaggyAccumulator::Add(double v) {
    count += 1;
    if (max < v) max = v;
    sum += v;
    if (count > 1) {
        const double n = static_cast<double>(count);
        const double d = v - sum / n;
        variance = d * d / (n - 1) + (n - 1) * variance / n;
    }
}

// The lookups shared by the kilometres of one calculation. It holds references and pointers into
// the data set, which must outlive it.
struct VRailJaggyContext {
    const VAbsCoordData& coords;
    const VAprinfo& aprinfo;
    // Must stay declared before count, whose initializer fills it: members are initialized in
    // declaration order, and the empty braces would otherwise wipe the pointers afterwards. For
    // the same reason count stands before sideways, which is built from it.
    std::array<const VParameter*, 6> channels{};
    // Samples that every channel and the coordinates hold.
    std::size_t count = 0;
    bool jointsFromAssessment = false;
    double jointRange = 0;
    VMaxSpeedLookup speeds;
    VNearbyCoordinates marks;
    VNearbyCoordinates joints;
    VSidewayMask sideways;

    explicit VRailJaggyContext(VDataSet& data)
        : coords(data.GetAbsCoord()),
          aprinfo(data.GetAprinfo()),
          count(ChannelsOf(data, channels, data.GetAbsCoord().GetCount())),
          jointsFromAssessment(
              RequireInitialized(GetCalcOptions()).GetOption(L"JOINT_COORDINATE_SOURCE").ValueIs(L"КОС")),
          jointRange(GetDebugOption<JOINT_DETECTION_RANGE>().GetValue()),
          speeds(data.GetAprinfo()),
          marks(MarkCoordinates(data.GetOpMarks(), data.GetAbsCoord())),
          joints(JointCoordinates(data.GetJointAssessment())),
          sideways(data.GetSideways(), count) {}

    // Fills the channels; the smallest sample count.
    static std::size_t ChannelsOf(VDataSet& data, std::array<const VParameter*, 6>& channels, std::size_t count) {
        for (std::size_t c = 0; c < kImpulseChannels.size(); ++c) {
            channels[c] =
                &data.GetParameter(GetImpulseChannelCode(kImpulseChannels[c].baseCode, kImpulseChannels[c].side));
            count = std::min(count, channels[c]->GetCount());
        }
        return count;
    }
};

namespace {

std::unique_ptr<VRailJaggyContext> MakeRailJaggyContext(VDataSet& data) {
    return std::make_unique<VRailJaggyContext>(data);
}

}  // namespace

// The temporary context lives until the delegated constructor has finished, and nothing keeps a
// pointer to it afterwards. For many kilometres the other constructor avoids rebuilding the
// lookups each time.
VRailJaggyKm::VRailJaggyKm(const std::wstring& name_, VDataSet& data, double s, double e)
    : VRailJaggyKm(name_, *MakeRailJaggyContext(data), s, e) {}

VRailJaggyKm::VRailJaggyKm(const std::wstring& name_, const VRailJaggyContext& context, double s, double e)
    : name(name_) {
    const VAbsCoordData& coords = context.coords;
    const std::int64_t i0 = coords.FindIndex(s, true);
    const std::int64_t i1 = coords.FindIndex(e, true);
    std::array<VRailJaggyAccumulator, 6> accumulators{};
    double n = 0;
    if (i0 >= 0 && i1 >= 0) {
        // Both ends count, so indexes 100 to 599 give 500. Samples dropped later stay in this
        // number, which makes share a part of the whole kilometre.
        n = static_cast<double>(i1 - i0 + 1);
        start = coords.At(static_cast<std::size_t>(i0));
        end = coords.At(static_cast<std::size_t>(i1));
    }
    // The norms of the speed of the last sample, asked anew when it changes.
    std::array<VInterval, 3> norms;
    // Empty at first, which differs from every speed, so the first sample kept loads the norms.
    std::optional<std::int32_t> normSpeed;
    for (std::int64_t k = std::max<std::int64_t>(i0, 0); i0 >= 0 && k <= i1; ++k) {
        const auto i = static_cast<std::size_t>(k);
        if (i >= context.count) break;
        const double u = coords.At(i);
        const bool nearJoint = context.jointsFromAssessment ? context.joints.IsStrictlyWithin(u, context.jointRange)
                                                            : context.marks.IsWithin(u, context.jointRange);
        if (context.aprinfo.IsSwitch(u) || nearJoint || context.sideways.IsOnSideway(i)) continue;
        const std::int32_t speed = context.speeds.At(u);
        if (normSpeed != speed) {
            for (std::size_t b = 0; b < kBases.size(); ++b) norms[b] = GetImpulseNorm(kBases[b], speed);
            normSpeed = speed;
        }
        // Channel 4, base 7 of the right rail, takes norms[1]. A value on a bound is left out, and
        // one that is not a number fails both comparisons.
        for (std::size_t c = 0; c < kImpulseChannels.size(); ++c) {
            const double v = context.channels[c]->At(i);
            const VInterval& norm = norms[c % 3];
            if (norm.from < v && v < norm.to) accumulators[c].Add(v);
        }
    }
    for (std::size_t c : kOutputOrder) {
        const VRailJaggyAccumulator& a = accumulators[c];
        VRailJaggyStat stat;
        stat.baseCode = kImpulseChannels[c].baseCode;
        stat.side = kImpulseChannels[c].side;
        // A channel without samples keeps its zeros, which avoids a division by zero and hides the
        // accumulator's starting maximum. Its record is still added, so the positions in stats
        // stay fixed.
        if (a.count > 0) {
            stat.maxValue = a.max;
            stat.mean = a.sum / static_cast<double>(a.count);
            stat.sko = std::sqrt(a.variance);
            stat.share = static_cast<double>(a.count) / n;
        }
        stats.push_back(stat);
    }
}

bool VRailJaggyKmList::Load(VDataSet& data) {
    if (loaded) return true;
    bool channelsLoaded = true;
    for (const ImpulseChannel& channel : kImpulseChannels) {
        const std::int32_t code = GetImpulseChannelCode(channel.baseCode, channel.side);
        // Each channel is requested even after an earlier one has failed; only the combined result
        // decides whether to calculate.
        data.LoadInput(code);
        channelsLoaded = channelsLoaded && data.GetParameter(code).IsLoaded();
    }
    if (!data.GetAbsCoord().IsLoaded() || !channelsLoaded) return false;
    Calculate(data);
    loaded = true;
    return true;
}

// Leaves the loaded flag alone and expects the channels to be loaded already, as Load ensures.
void VRailJaggyKmList::Calculate(VDataSet& data) {
    kilometres.clear();
    const VAbsCoordData& coords = data.GetAbsCoord();
    if (coords.GetCount() == 0) return;
    const double first = coords.At(0), last = coords.At(coords.GetCount() - 1);
    const std::unique_ptr<VRailJaggyContext> context = MakeRailJaggyContext(data);
    for (const VAprinfoKmRecord& km : data.GetAprinfo().GetKmList(first, last, false))
        kilometres.emplace_back(std::to_wstring(km.km), *context, km.base, km.end);
}
