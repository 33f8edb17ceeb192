/*
 * Tests single measured values against their limits and holds the table of impulse norms. Every
 * Check ignores the sample's length and compares the value with what the condition already
 * carries. The gauge difference and conicity conditions turn their option into a range when built,
 * so the options must be loaded by then and a later change does not reach them. The control,
 * impulse and summary conditions instead use public fields, which the caller sets before the first
 * Check.
 */
#include "calclib/oversteps/overstepconditions.h"

#include <cmath>
#include <limits>

#include "baselib/calcoptions.h"
#include "baselib/rounding.h"
#include "z7flib/speedinterval.h"

namespace {

constexpr double kAccelerationSpeed = 140;
constexpr double kAccelerationLimit = 0.2;
constexpr double kInnerRailCant = 100.0 / 31;
constexpr double kFlatCant = 100.0 / 61;
constexpr double kDiffWidthLimit = 5;
constexpr double kControlMeanTolerance = 1;
constexpr double kControlDeviationPercent = 15;
constexpr std::int32_t kImpulseBase10 = 10;

// An interval from the threshold to the top, both ends excluded.
VInterval Above(double threshold) { return VInterval(threshold, std::numeric_limits<double>::max(), false, false); }

struct ImpulseNorm {
    VInterval range;
    VSpeedInterval speeds;
    std::int32_t baseCode;
};

constexpr ImpulseNorm Norm(std::int32_t from, std::int32_t to, std::int32_t base, double lower, double upper) {
    return {VInterval(lower, upper, false, false), VSpeedInterval(from, to), base};
}

}  // namespace

bool VAccelerationCondition::Check(double value, double) const {
    return highest_ > kAccelerationSpeed && std::fabs(value) > kAccelerationLimit;
}

bool VCantingCondition::Check(double value, double) const {
    // A negative cant is below either bound and so counts as too flat. At level 90 the inner rail
    // needs at least 100/31, about 3.23, so 2.5 is an overstep there but not on the curve side,
    // where the bound is about 1.64.
    const double lower = level_ > kInnerRailLevel && !onCurveSide_ ? kInnerRailCant : kFlatCant;
    return value > kSteepCant || value < lower;
}

VDiffWidthCondition::VDiffWidthCondition(bool fixedThreshold) {
    double threshold = kDiffWidthLimit;
    if (!fixedThreshold) {
        const VOptionRecord& option = GetLoadedCalcOption(L"MAX_DIFF_WIDTH");
        // Both texts keep the 5 mm default and must be caught before GetDouble, which throws on a
        // value that is no number.
        if (!option.ValueIs(L"-") && !option.ValueIs(L"ЦДИ-436/р")) threshold = option.GetDouble();
    }
    range_ = Above(threshold);
}

bool VDiffWidthCondition::Check(double value, double) const { return range_.Contains(Round(std::fabs(value))); }

VEquivalentConicityCondition::VEquivalentConicityCondition()
    : range_(Above(GetLoadedCalcOption(L"EQUIVALENT_CONICITY_THRESHOLD").GetDouble())) {}

bool VEquivalentConicityCondition::Check(double value, double) const {
    return range_.Contains(RoundTo(std::fabs(value), 2));
}

bool VControlWearMOCondition::Check(double value, double) const {
    return std::fabs(value - norm) > kControlMeanTolerance;
}

bool VControlCantingMOCondition::Check(double value, double) const {
    return std::fabs(value - norm) > kControlMeanTolerance;
}

bool VControlCantingSKOCondition::Check(double value, double) const {
    // With a norm of 20, 23 is 15 percent away and still passes; 24 is 20 percent away and fails.
    return PercentDiff(norm, value) > kControlDeviationPercent;
}

bool VImpulseCondition::Check(double value, double) const {
    // The sign of the value is kept. Base 7 at 80 km/h gives 0.9; where no norm applies the bound
    // is 0, so every positive value counts.
    const double threshold = baseCode == kImpulseBase10 ? GetLoadedCalcOption(L"IMPULSE_THRESHOLD10").GetDouble()
                                                        : GetImpulseNorm(baseCode, speed).to;
    return value > threshold;
}

bool VSummmaryAccelerationCondition::Check(double value, double) const {
    // The bands meet without gap or overlap: 2.3 belongs to degree 2 and 3.0 to degree 3. Keep
    // each upper bound equal to the next lower one.
    switch (level) {
        case 2:
            return value > 1.1 && value <= 2.3;
        case 3:
            return value > 2.3 && value <= 3.0;
        case 4:
            return value > 3.0;
        default:
            return value <= 1.1;
    }
}

VInterval GetImpulseNorm(std::int32_t baseCode, std::int32_t speed) {
    static const ImpulseNorm table[] = {
        Norm(0, 60, 2, 0.05, 0.6),    Norm(0, 60, 7, 0.2, 1.0),     Norm(0, 60, 15, 0.3, 1.3),
        Norm(61, 100, 2, 0.04, 0.5),  Norm(61, 100, 7, 0.15, 0.9),  Norm(61, 100, 15, 0.2, 1.2),
        Norm(101, 140, 2, 0.03, 0.4), Norm(101, 140, 7, 0.1, 0.8),  Norm(101, 140, 15, 0.15, 1.1),
        Norm(141, 200, 2, 0.02, 0.3), Norm(141, 200, 7, 0.08, 0.7), Norm(141, 200, 15, 0.1, 1.0),
        Norm(201, 250, 2, 0.01, 0.2), Norm(201, 250, 7, 0.06, 0.6), Norm(201, 250, 15, 0.07, 0.9),
    };
    for (const ImpulseNorm& row : table)
        if (row.baseCode == baseCode && row.speeds.Contains(speed)) return row.range;
    return VInterval(0, 0, false, false);
}
