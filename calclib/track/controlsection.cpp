/*
 * Judges the points measured on one control section against the norms that hold there. Evaluate
 * makes a single run of the points and builds two results from it, one for the mean and one for
 * the standard deviation. The constructor does the work: it picks the statistic by the type code,
 * rounds it, looks up the norm at the run's middle and appends the verdict of IsInNorm as a
 * comment. Severity comes from that same verdict.
 */
#include "calclib/track/controlsection.h"

#include <algorithm>
#include <boost/format.hpp>
#include <boost/make_shared.hpp>
#include <cmath>
#include <locale>

#include "baselib/detectoptions.h"
#include "baselib/log.h"
#include "baselib/rounding.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/track/controlsectioncodes.h"
#include "calclib/oversteps/overstepconditions.h"
#include "calclib/oversteps/overstepnames.h"
#include "calclib/oversteps/runoversteps.h"
#include "calclib/aprinfo/situationlookups.h"
#include "z7flib/excess.h"

namespace {

constexpr std::size_t kEnoughPoints = 10;
// Cant in radians x 100 is shown in radians, to hundredths; the other
// quantities to tenths.
constexpr double kCantPrecision = 100;
constexpr double kPrecision = 10;
// Rail-head width from the wear: the wear plus the nominal 72.5 mm.
constexpr double kHeadWidth = 72.5;

bool IsCantCode(std::uint32_t code) { return code >= 10051 && code <= 10054; }
bool IsHeadWidthCode(std::uint32_t code) { return code >= 10055 && code <= 10058; }

bool DetectOptionIsYes(const wchar_t* key) { return RequireInitialized(GetDetectOptions()).GetOption(key).IsYes(); }

void LogResult(const VBasicOverstep& result) {
    VLogStream(4) << result.GetWayCoord().Format() << L" " << result.FormatPrefixedType() << L" " << result.GetValue()
                  << L"/" << result.GetNorma();
}

}  // namespace

// The type code decides statistic, unit and tolerance; parameterCode only selects which kind of
// check section supplies the norm.
VControlSectionOverstep::VControlSectionOverstep(const VExcess& run, const VSituationLookups& situation,
                                                 std::int32_t type_, std::int32_t parameterCode) {
    type = static_cast<std::uint32_t>(type_);
    FillFromRun(*this, run);
    absCoord = run.GetMiddlePoint().GetCoord();
    // Way coordinate and norm are both looked up at this rounded middle, so one norm serves the
    // whole run even if another begins within it.
    const double place = Round(absCoord);
    wayCoord = situation.GetWayCoord(place);
    // The extremes stay in the unit of the points: for cant they are not divided by 100, and for
    // head width they lack the 72.5 mm that value includes.
    maxValue = RoundTo(run.GetMaxValue(), 1);
    minValue = RoundTo(run.GetMinValue(), 1);
    const bool isMean = CONTROL_MEAN_OVERSTEP_CODES.count(static_cast<std::int32_t>(GetOverstepCode(type))) != 0;
    const double measured = isMean ? run.GetMeanValue() : run.GetSKO();
    double precision = kPrecision;
    if (IsCantCode(GetCode())) {
        // A measured 2.6 becomes 0.026 and is kept as 0.03.
        value = RoundTo(measured / 100, 2);
        precision = kCantPrecision;
    } else if (IsHeadWidthCode(GetCode())) {
        value = RoundTo(measured, 1) + kHeadWidth;
    } else {
        value = RoundTo(measured, 1);
    }
    const std::int32_t kind = GetCheckSectionType(parameterCode);
    const float norm = isMean ? situation.GetCheckSectionMoWidth(kind, place)
                              : situation.GetCheckSectionSkoWidth(kind, place);
    // Rounds the norm to the same step as the value, halves upwards: 2.25 becomes 2.3 in tenths.
    norma = static_cast<float>(std::floor(norm * precision + 0.5) / precision);
    length = GetRunLength(run.GetStart(), run.GetEnd());
    SetSituation(situation);
    // The verdict reads type, value and norma, so it has to follow their assignment.
    AddComment(IsInNorm() ? L"в норме!" : L"не в норме!");
    if (DetectOptionIsYes(L"SHOW_CONTROL_SECTION_VALUES"))
        AddComment((boost::wformat(L"(%1%/%2%)", std::locale::classic()) % value % norma).str());
}

bool VControlSectionOverstep::IsInNorm() const {
    const double v = GetValue(), n = GetNorma();
    // A value that is no number was not measured: it cannot lie within a
    // norm, although every comparison with it fails.
    if (std::isnan(v) && n != 0) return false;
    // The limits below are strict: a difference exactly at the limit is still within the norm.
    const double off = std::fabs(v - n);
    // Whole percent of the norm; infinite for a norm of 0, and a quotient
    // that is no number passes every test below.
    const double percent = PercentDiff(n, v);
    bool outside = false;
    switch (GetCode()) {
        case 29: case 10016: case 10017: case 10018: case 10036:
            outside = off > 1;
            break;
        case 30:
            // The tolerance grows with the norm: a norm of 50 allows 4, so 53 passes and 55 does
            // not.
            outside = off > 0.04 * std::fabs(n) + 2;
            break;
        case 44: case 10019: case 10020: case 10021: case 10037: case 10049: case 10050:
        case 10061: case 10062: case 10068: case 10069:
            // For a norm of 20, a value of 23 is 15 percent off and passes, while 24 is 20 percent
            // off and fails. With a norm of 0 any other number fails.
            outside = percent > 15;
            break;
        case 45:
            outside = percent > 25;
            break;
        case 10043: case 10044: case 10047: case 10048: case 10055: case 10056: case 10057: case 10058:
        case 10059: case 10060: {
            VControlWearMOCondition condition;
            condition.norm = n;
            outside = condition.Check(v, 0);
            break;
        }
        case 10051: case 10052: {
            // Value and norm are compared in radians here, since the constructor has already
            // divided the measured cant by 100.
            VControlCantingMOCondition condition;
            condition.norm = n;
            outside = condition.Check(v, 0);
            break;
        }
        case 10053: case 10054: {
            VControlCantingSKOCondition condition;
            condition.norm = n;
            outside = condition.Check(v, 0);
            break;
        }
        case 10066: case 10067:
            outside = off > 20;
            break;
        case 10074:
            outside = off > 10;
            break;
        default:
            // A code without a case counts as within the norm, so a new control code needs its
            // tolerance added above to be judged at all.
            return true;
    }
    return !outside;
}

std::int32_t VControlSectionOverstep::GetSeverity() const { return IsInNorm() ? 3 : 4; }
std::int32_t VControlSectionOverstep::GetGroup() const { return 8; }

// The verdict travels with the type text, because FormatComments returns nothing; LogResult prints
// it this way too.
std::wstring VControlSectionOverstep::FormatPrefixedType() const {
    return VBasicOverstep::FormatPrefixedType() + L" " + GetComments();
}

std::wstring VControlSectionOverstep::FormatValue() const { return std::wstring(); }
std::wstring VControlSectionOverstep::FormatLength() const { return std::wstring(); }
std::wstring VControlSectionOverstep::FormatRestriction() const { return std::wstring(); }
std::wstring VControlSectionOverstep::FormatComments() const { return std::wstring(); }

// Affects display only: Evaluate returns and logs the results whatever the answer here.
bool VControlSectionOverstep::IsShown() const {
    switch (GetCode()) {
        case 29: case 30:
            return true;
        case 44: case 45:
            return DetectOptionIsYes(L"SHOW_CONTROL_SECTION_SKO");
        default:
            return false;
    }
}

bool VControlSectionOverstep::IsListed() const { return false; }

bool VControlSectionData::HasEnoughPoints() const {
    // Corrupt points do not count, and the limit itself is not enough: 10 good points give false,
    // 11 give true. Evaluate does not ask this itself; it turns away only an empty list.
    const auto good = std::count_if(points.begin(), points.end(), [](const VPoint& p) { return !p.IsCorrupt(); });
    return static_cast<std::size_t>(good) > kEnoughPoints;
}

std::deque<boost::shared_ptr<VBasicOverstep>> VControlSectionData::Evaluate(const VSituationLookups& situation) const {
    return Evaluate(situation, GetDebugOption<FORCE_CONTROL_SECTION_SKO>());
}

std::deque<boost::shared_ptr<VBasicOverstep>> VControlSectionData::Evaluate(
    const VSituationLookups& situation, const FORCE_CONTROL_SECTION_SKO& forceDeviation) const {
    std::deque<boost::shared_ptr<VBasicOverstep>> results;
    if (points.empty()) return results;
    const boost::shared_ptr<VExcess> run = boost::make_shared<VExcess>(points);
    const auto mean = boost::make_shared<VControlSectionOverstep>(*run, situation, meanCode, parameterCode);
    // Built even if it is then dropped, as its norm is known only after construction.
    const auto deviation = boost::make_shared<VControlSectionOverstep>(*run, situation, deviationCode, parameterCode);
    results.push_back(mean);
    LogResult(*mean);
    // A deviation without a norm is left out unless forced. The test sees the rounded norm: 0.04
    // in a quantity kept to tenths is already 0.
    if (forceDeviation.GetValue() || deviation->GetNorma() != 0) {
        results.push_back(deviation);
        LogResult(*deviation);
    }
    return results;
}
