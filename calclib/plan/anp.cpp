/*
 * Computes, sample by sample, the unbalanced acceleration, its rate of change and the wheel
 * climbing speed, and collects the acceleration at the marks of the model curves. The two
 * acceleration channels follow one path: pick the curvature and cant channels by category, size
 * the result by the coordinates, then take a speed for each sample and skip those without one. The
 * Load methods return at once when already loaded, without looking at the category, so an object
 * holds the result of its first successful load.
 */
#include "calclib/plan/anp.h"

#include <algorithm>
#include <cmath>
#include <optional>

#include "baselib/debugoptions.h"
#include "baselib/trackunits.h"
#include "calclib/plan/curvelist.h"
#include "calclib/dataset/dataset.h"
#include "calclib/plan/jaggyplan.h"
#include "calclib/plan/planelements.h"
#include "calclib/norms/speedlookup.h"
#include "calclib/norms/speedsets.h"
#include "z7flib/abscoord.h"
#include "z7flib/parametercodes.h"

namespace {

constexpr std::uint16_t kFreight = 1, kReducedFreight = 3;
// The half window of the rate of change, metres.
constexpr double kPsiHalfWindow = 17.5;

bool RampedSpeeds() { return GetDebugOption<SPEED_CHANGE_ALGORITHM>().GetValue() == 2; }

// 0.75 of a speed, halves to the even neighbour; none stays none.
std::int32_t ReducedSpeed(std::int32_t speed) {
    // In the default rounding mode 90 gives 67.5 and then 68, while 70 gives 52.5 and then 52.
    return speed == kNoSpeed ? kNoSpeed : static_cast<std::int32_t>(std::nearbyint(0.75 * speed));
}

}  // namespace

// Makes a lookup for this one call. A loop over samples should make the lookup once and call the
// overload that takes it.
std::int32_t CategorySpeedAt(const VAprinfo& aprinfo, std::uint16_t category, double x) {
    return CategorySpeedAt(aprinfo, VSpeedLookup(aprinfo), category, x);
}

std::int32_t CategorySpeedAt(const VAprinfo& aprinfo, const VSpeedLookup& speeds, std::uint16_t category, double x) {
    // The recursion is one step deep, since category 1 is not itself reduced.
    if (category == kReducedFreight) return ReducedSpeed(CategorySpeedAt(aprinfo, speeds, kFreight, x));
    return RampedSpeeds() ? aprinfo.GetSpeed(category, x) : speeds.Speeds(x).Get(category);
}

std::int32_t CategoryRangeSpeed(const VAprinfo& aprinfo, std::uint16_t category, double x, double a, double b) {
    return CategoryRangeSpeed(aprinfo, VSpeedLookup(aprinfo), category, x, a, b);
}

std::int32_t CategoryRangeSpeed(const VAprinfo& aprinfo, const VSpeedLookup& speeds, std::uint16_t category, double x,
                                double a, double b) {
    // The reduction is applied after the lowest speed of the range is found, to that one number.
    if (category == kReducedFreight) return ReducedSpeed(CategoryRangeSpeed(aprinfo, speeds, kFreight, x, a, b));
    // With ramps only x matters and the range is ignored; otherwise only a and b matter, and the
    // lookup gives the record from which the scan starts.
    return RampedSpeeds() ? aprinfo.GetSpeed(category, x)
                          : aprinfo.GetRangeSpeedFrom(speeds.FirstEndingAfter(a), category, a, b);
}

std::int32_t AnpCurvatureCode(std::uint16_t category) {
    return HIGH_SPEED_CATEGORIES.count(category) ? pcode::AWMA_CURV : pcode::AWMA_CURV_LOW;
}
std::int32_t AnpLevelCode(std::uint16_t category) {
    return HIGH_SPEED_CATEGORIES.count(category) ? pcode::AWMA_LEVEL : pcode::AWMA_LEVEL_LOW;
}

namespace {

// What the anp and its rate of change read: the channels of the category,
// the coordinates, the plan elements and the a-priori data.
struct VAnpInputs {
    // The members are references into the data set, so the struct must not outlive it; the loads
    // keep it as a local.
    const VParameter& curvature;
    const VParameter& level;
    const VAbsCoordData& coords;
    const VPlanElemList& elements;
    const VAprinfo& aprinfo;
};

// None when a channel does not load.
std::optional<VAnpInputs> LoadAnpInputs(VDataSet& data, std::uint16_t category) {
    const std::int32_t curvCode = AnpCurvatureCode(category), levelCode = AnpLevelCode(category);
    auto ready = [&](std::int32_t code) { return data.LoadInput(code); };
    // The channels must be loaded before references to them are taken below. If the curvature
    // fails, the cant is not tried.
    if (!ready(curvCode) || !ready(levelCode)) return std::nullopt;
    return VAnpInputs{data.GetParameter(curvCode), data.GetParameter(levelCode), data.GetAbsCoord(),
                      data.GetPlanElemList(pcode::PLAN_ELEM_LIST), data.GetAprinfo()};
}

}  // namespace

bool VAnpReal::Load(VDataSet& data, std::uint16_t category) {
    if (IsLoaded()) return true;
    const std::optional<VAnpInputs> in = LoadAnpInputs(data, category);
    if (!in) return Missing();
    Create(in->coords.GetCount(), 0, 0);
    // The channels may differ in length, so the loop stops at the shortest and no index runs past
    // an end. values_ has its size only after Create.
    const std::size_t n = std::min({values_.size(), in->curvature.GetCount(), in->level.GetCount()});
    // One lookup and one cursor serve the whole pass, which visits the samples in order.
    const VSpeedLookup speeds(in->aprinfo);
    VPlanElemCursor elements(in->elements);
    // Sample 0 is left as created.
    for (std::size_t i = 1; i < n; ++i) {
        const double x = in->coords.At(i);
        const std::int32_t speed = CategorySpeedAt(in->aprinfo, speeds, category, x);
        // Tested before the sideway check, so a sample without a speed is not marked corrupt.
        if (speed == kNoSpeed) continue;
        if (elements.IsSidewayAt(x)) {
            // Samples on a sideway get no value, and the mark tells them from a computed zero.
            corrupt_->Set(i, true);
            continue;
        }
        values_[i] = static_cast<float>(CalcAnp(speed, in->curvature.At(i), in->level.At(i)));
    }
    return Done();
}

// Gathers the marks of each curve into one flat list. It loads nothing itself: the coordinates and
// curves must be loaded by the caller, otherwise the status text says so and the old values stay.
bool VAnpModel::Load(const VAbsCoordData& absCoord, const VCurveList& curves, const VAprinfo&,
                     std::uint16_t category) {
    if (IsLoaded()) return true;
    if (!absCoord.IsLoaded() || !curves.IsLoaded()) {
        status_ = L"Необходимый параметр не загружен";
        return false;
    }
    values_.clear();
    std::vector<std::pair<std::uint64_t, double>> marks;
    for (std::size_t k = 0; k < curves.GetCount(); ++k) {
        // The buffer is shared by the curves, so it is emptied to start each one afresh.
        marks.clear();
        curves.At(k).GetAnpAtMarks(marks, absCoord, category);
        // Orders the marks by sample index within one curve; marks with the same index keep the
        // order in which they were given. Nothing is sorted across curves, whose order is that of
        // the list.
        std::stable_sort(marks.begin(), marks.end(),
                         [](const auto& l, const auto& r) { return l.first < r.first; });
        for (const auto& [index, anp] : marks) values_.push_back(VAnp{index, anp});
    }
    loaded_ = true;
    status_.clear();
    return true;
}

// Clearing the flag makes the next Load compute again, which is the way to change the category.
void VAnpModel::Unload() {
    values_.clear();
    status_ = kNotLoadedText;
    loaded_ = false;
}

bool VPsiReal::Load(VDataSet& data, std::uint16_t category) {
    if (IsLoaded()) return true;
    const std::optional<VAnpInputs> in = LoadAnpInputs(data, category);
    if (!in) return Missing();
    const VAbsCoordData& coords = in->coords;
    Create(coords.GetCount(), 0, 0);
    const std::size_t n = std::min({values_.size(), in->curvature.GetCount(), in->level.GetCount()});
    // Each window edge has its own hint, because the two searches advance along the coordinates at
    // different places.
    std::size_t fromHint = 0, toHint = 0;
    const VSpeedLookup speeds(in->aprinfo);
    VPlanElemCursor elements(in->elements);
    for (std::size_t i = 1; i < n; ++i) {
        const double x = coords.At(i);
        // For x = 100 the edges are sought near 82.5 and 117.5.
        const std::int64_t e = coords.FindIndexNear(x - kPsiHalfWindow, false, fromHint);
        const std::int64_t f = coords.FindIndexNear(x + kPsiHalfWindow, false, toHint);
        // A negative index means that no sample was found. It is tested before the casts to
        // unsigned, and near the ends of the ride the sample is simply skipped.
        if (e < 0 || f < 0 || static_cast<std::size_t>(e) >= n || static_cast<std::size_t>(f) >= n) continue;
        if (elements.IsSidewayAt(x)) {
            corrupt_->Set(i, true);
            continue;
        }
        // The coordinates of the samples found are used, not the nominal 17.5 m offsets, so the
        // rate is taken over the real distance.
        const double xe = coords.At(e), xf = coords.At(f);
        // One speed serves both edges, so the difference between the two accelerations comes from
        // curvature and cant, not from a change of speed inside the window.
        const std::int32_t speed = CategoryRangeSpeed(in->aprinfo, speeds, category, x, xe, xf);
        if (speed == kNoSpeed) continue;
        const double ae = CalcAnp(speed, in->curvature.At(e), in->level.At(e));
        const double af = CalcAnp(speed, in->curvature.At(f), in->level.At(f));
        values_[i] = static_cast<float>(CalcPsi(speed, ae, af, xe, xf));
    }
    return Done();
}

bool VClimbingSpeed::Load(VDataSet& data) {
    if (IsLoaded()) return true;
    // No LoadInput is called here, unlike in the acceleration loads; the cant is only tested for
    // being loaded.
    const VParameter& level = data.GetParameter(pcode::LEVEL);
    if (!level.IsLoaded()) return Missing();
    const VAbsCoordData& coords = data.GetAbsCoord();
    const VSpeedLookup speeds(data.GetAprinfo());
    Create(coords.GetCount(), 0, 0);
    const std::size_t n = std::min(values_.size(), level.GetCount());
    for (std::size_t i = 0; i < n; ++i) {
        const std::int32_t speed = speeds.Highest(coords.At(i));
        if (speed == kNoSpeed) continue;
        // The last factor is 1/3.6, from km/h to m/s. A slope of 2 mm/m at 72 km/h gives 2 * 20 =
        // 40 mm/s.
        values_[i] = static_cast<float>(level.GetWindowSlope(i, 20, coords) * speed * 0.2777777777777778);
    }
    return Done();
}
