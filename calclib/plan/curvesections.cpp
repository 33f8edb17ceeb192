/*
 * Fills channels with one value a sample, each in a Load that returns at once when already loaded,
 * creates its samples, checks its inputs and ends in Done, or in Missing when an input is absent.
 * Inputs come from the data set by parameter code, so one channel feeds the next: detected curve
 * sections of +1 or -1 give the level weight, and that weight scales the level. In the same way
 * the curvature computed from a RICH channel is what the band-pass filter reads.
 */
#include "calclib/plan/curvesections.h"

#include <boost/make_shared.hpp>
#include <cmath>

#include "baselib/calcoptions.h"
#include "baselib/debugoptions.h"
#include "baselib/geometry.h"
#include "calclib/dataset/dataset.h"
#include "calclib/kernels/fftfilter.h"
#include "calclib/plan/findcurve.h"
#include "calclib/kernels/paramprocessing.h"
#include "z7flib/parametercodes.h"

namespace {

// The value at i of a parameter that may be empty.
double ValueOr0(const VParameter& p, std::size_t i) { return i < p.GetCount() ? p.At(i) : 0.0; }

}  // namespace

bool VCurveSections::Load(VDataSet& data) {
    if (IsLoaded()) return true;
    Create(data.GetKadrCount(), 0, 0);
    const VAbsCoordData& coords = data.GetAbsCoord();
    VParameter &curvature = data.GetParameter(pcode::AWMA_CURV), &course = data.GetParameter(pcode::COURSE);
    if (!coords.IsLoaded() || !curvature.IsLoaded() || !course.IsLoaded()) {
        // Create has already run here, so the flag is cleared to keep the untouched samples from
        // passing as a result.
        loaded_ = false;
        return Missing();
    }
    const VAprinfo& aprinfo = data.GetAprinfo();
    const VCalcOptions& options = RequireInitialized(GetCalcOptions());
    const double minLength = options.GetOption(L"MIN_CURVE_LENGTH").GetDouble();
    // The absolute value keeps the threshold positive whatever the sign of the option, as
    // VFindCurve expects.
    const double range = std::fabs(GetDebugOption<CURVE_DETECTION_RANGE>().GetValue());
    const std::int64_t first = curvature.GetFirstNonZero(), last = curvature.GetLastNonZero();
    const auto n = static_cast<std::int64_t>(std::min({values_.size(), curvature.GetCount(), course.GetCount()}));
    // Curvature without a nonzero sample, or with its last one past the shortest input, leaves the
    // sections at zero.
    if (first >= 0 && last < n) {
        // Start and end on straight track.
        std::int64_t start = first, end = last;
        while (start < last && std::fabs(curvature.At(start)) > range) ++start;
        while (end > first && std::fabs(curvature.At(end)) > range) --end;
        VFindCurve finder(range);
        for (std::int64_t k = start; k < end; ++k) {
            finder.Put(VPoint(coords.At(k), curvature.At(k)));
            for (; finder.IsReady(); finder.Pop()) {
                const std::deque<VPoint>& points = finder.Front().points;
                if (points.empty()) continue;
                const double a = points.front().GetCoord(), b = points.back().GetCoord();
                const auto ks = static_cast<std::size_t>(coords.FindIndex(a, true));
                const auto ke = static_cast<std::size_t>(coords.FindIndex(b, true));
                const double turn = course.At(ke) - course.At(ks);
                const double minutes = options.GetMinCurveAngle(aprinfo.HasSpeeds(a, b));
                // The cast drops a fraction of the limit: 10.7 minutes count as 10. The result is
                // in radians, to compare with the course difference.
                const double angle = angle_t::FromDMS(0, static_cast<std::int32_t>(minutes), 0).GetRadians();
                // A run counts only when its course change and its length both exceed their
                // limits; a value equal to a limit is not enough.
                if (!(std::fabs(turn) > angle && std::fabs(b - a) > minLength)) continue;
                // A run comes from one finder and lies on one side, so a single point tells the
                // side: of 5 points, the one at position 2.
                const float side = points[points.size() / 2].GetValue() > 0 ? 1.0f : -1.0f;
                for (std::size_t j = ks; j <= ke && j < values_.size(); ++j) values_[j] = side;
            }
        }
    }
    return Done();
}

bool VLevelWeight::Load(VDataSet& data) {
    if (IsLoaded()) return true;
    Create(data.GetKadrCount(), 0, 0);
    const VAbsCoordData& coords = data.GetAbsCoord();
    const VParameter& midCurv = data.GetParameter(pcode::MID_CURV);
    if (!coords.IsLoaded() || !midCurv.IsLoaded()) {
        loaded_ = false;
        return Missing();
    }
    // These two inputs are not required. Samples they lack read as 0 through ValueOr0, so no
    // sections means weight 0, and no mid level means the positive side.
    const VParameter &sections = data.GetParameter(pcode::CURVE_SECTIONS),
                     &midLevel = data.GetParameter(pcode::MID_LEVEL);
    const double base = GetDebugOption<LEVEL_WEIGHT_BASE>().GetValue();
    const double scale = GetDebugOption<LEVEL_WEIGHT_SCALE>().GetValue();
    const bool wrongSide = GetDebugOption<ZERO_LEVEL_WEIGHT_ON_WRONG_SIDE>().GetValue();
    const double threshold = GetDebugOption<WRONG_LEVEL_SIDE_CURVE_THRESHOLD>().GetValue();
    const std::size_t n = std::min(values_.size(), coords.GetCount());
    std::size_t left = 0, right = 0;
    double sum = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const double x = coords.At(i);
        // Sliding window: sum covers samples left to right - 1, with coordinates from x - base up
        // to but not including x + base. Both ends only move forward, which needs coordinates that
        // do not decrease.
        for (; right < n && coords.At(right) < x + base; ++right) sum += std::fabs(ValueOr0(sections, right));
        for (; left < i && coords.At(left) < x - base; ++left) sum -= std::fabs(ValueOr0(sections, left));
        const std::size_t count = right - left;
        // With 30 curve samples among 40, a scale of 1 gives 0.75; a scale of 2 gives 1.5, cut to
        // 1.
        double weight = count ? std::min(1.0, std::fabs(sum * scale / static_cast<double>(count))) : 0.0;
        const double curv = ValueOr0(midCurv, i);
        const double side = ValueOr0(midLevel, i) >= 0 ? 1.0 : -1.0;
        // Level and curvature of opposite signs, beyond the threshold, reduce a weight by the
        // curvature: level 20, curvature -4 and threshold 2 turn 0.8 into 0.2. A threshold of 0 or
        // more also keeps the divisor from being zero.
        if (wrongSide && -threshold > side * curv) weight /= std::fabs(curv);
        values_[i] = static_cast<float>(weight);
    }
    return Done();
}

bool VWeightedLevel::Load(VDataSet& data) {
    if (IsLoaded()) return true;
    Create(data.GetKadrCount(), 0, 0);
    const VParameter &level = data.GetParameter(pcode::LEVEL), &weight = data.GetParameter(pcode::LEVEL_WEIGHT);
    if (!level.IsLoaded() || !weight.IsLoaded()) {
        loaded_ = false;
        return Missing();
    }
    const std::size_t n = std::min({values_.size(), level.GetCount(), weight.GetCount()});
    for (std::size_t i = 0; i < n; ++i) {
        values_[i] = weight.At(i) * level.At(i);
        // A corrupt mark passes on from the level alone; the weight's marks are not consulted.
        if (level.IsCorrupt(i)) corrupt_->Set(i, true);
    }
    return Done();
}

bool VKrivSDMI::Load(VDataSet& data, int side) {
    if (IsLoaded()) return true;
    Create(data.GetKadrCount(), 0, 0);
    const std::int32_t code = side < 0 ? pcode::RICH_LEFT : pcode::RICH_RIGHT;
    if (!data.LoadInput(code)) {
        loaded_ = false;
        return Missing();
    }
    CalcCurvatureFromRich(data.GetParameter(code), *this);
    return Done();
}

bool VKrivFSDMI::Load(VDataSet& data, int side) {
    if (IsLoaded()) return true;
    Create(data.GetKadrCount(), 0, 0);
    const std::int32_t code = side < 0 ? pcode::KRIV_L_SDMI : pcode::KRIV_R_SDMI;
    if (!data.LoadInput(code) || !data.LoadInput(pcode::ABS_COORD)) {
        loaded_ = false;
        return Missing();
    }
    const VAbsCoordData& coords = data.GetAbsCoord();
    const std::size_t n = coords.GetCount();
    // Too short a ride for a sample spacing keeps its zeros.
    if (n < 2 || !(coords.At(n - 1) > coords.At(0))) return Done();
    // Mean spacing, positive thanks to the check above: 1001 samples over 500 m give 0.5 m.
    const double step = (coords.At(n - 1) - coords.At(0)) / static_cast<double>(n - 1);
    // Waves of 18 m and 12 m make step/18 and step/12 cycles a sample; as fractions of half the
    // sampling rate these are step/9 and step/6.
    const boost::shared_ptr<VFIRFilter> filter = boost::make_shared<VBandPassSinc>(step / 9, step / 6);
    CalcParameterFFT(data.GetParameter(code), *this, coords, filter);
    return Done();
}
