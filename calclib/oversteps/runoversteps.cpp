/*
 * Turns a finished run of samples, a wave or a bare coordinate into a filled overstep record. The
 * constructors share small helpers that copy the ends, the reference sample and the extreme
 * values, then add the kind's own value, type, length and, where it has them, norm and speeds.
 * Order matters within them: the ends must be set before a length or midpoint is taken from them,
 * absCoord before the lookups by place, and the extremes before the value. After construction the
 * text and group methods only read the record.
 */
#include "calclib/oversteps/runoversteps.h"

#include <algorithm>
#include <boost/format.hpp>
#include <cmath>
#include <locale>

#include "baselib/calcoptions.h"
#include "baselib/classicformat.h"
#include "baselib/detectoptions.h"
#include "baselib/geometry.h"
#include "baselib/rounding.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/oversteps/overstepconditions.h"
#include "calclib/aprinfo/situationlookups.h"
#include "z7flib/excess.h"
#include "z7flib/wave.h"

namespace {

constexpr std::uint32_t kLeftCant = 10039, kRightCant = 10040;
constexpr std::uint32_t kLeftInnerCant = 10041, kRightInnerCant = 10042;
constexpr std::uint32_t kUnsidedCant = 10006;
constexpr std::uint32_t kDiffWidth = 83;
constexpr std::uint32_t kConicity = 10081;
constexpr std::uint32_t kLeftPit = 5, kRightPit = 6;
constexpr std::uint32_t kHorizontalAcceleration = 20100, kVerticalAcceleration = 20101;

// The start and end samples' positions.
void FillEnds(VBasicOverstep& o, const VPoint& first, const VPoint& last) {
    o.start = first.GetCoord();
    o.end = last.GetCoord();
    o.start_dpp = first.GetDPP();
    o.end_dpp = last.GetDPP();
    o.start_latitude = first.GetLatitude();
    o.start_longitude = first.GetLongitude();
    o.start_altitude = first.GetAltitude();
    o.end_latitude = last.GetLatitude();
    o.end_longitude = last.GetLongitude();
    o.end_altitude = last.GetAltitude();
}

// The reference sample's counters, codes, position and time.
void FillReference(VBasicOverstep& o, const VPoint& middle) {
    o.dpp = middle.GetDPP();
    o.pprFileCode = middle.GetPPRFileCode();
    o.pprKadrCode = middle.GetPPRKadrCode();
    o.latitude = middle.GetLatitude();
    o.longitude = middle.GetLongitude();
    o.altitude = middle.GetAltitude();
    o.time = middle.GetTime();
}

// The run's extreme values and the larger of their magnitudes.
double FillExtremes(VBasicOverstep& o, const VExcess& run) {
    o.maxValue = run.GetMaxValue();
    o.minValue = run.GetMinValue();
    return std::max(std::fabs(o.maxValue), std::fabs(o.minValue));
}

// Gauge difference and conicity: the reference point at the run's largest
// value, the way coordinate there unrounded, the order speeds kept as they
// are.
double FillPeakRun(VBasicOverstep& o, const VExcess& run, const VSituationLookups& situation) {
    // Fills start and end, from which the length below is taken.
    FillFromRun(o, run);
    // Moves the place from the middle sample to the peak. The counters, satellite position and
    // time set by FillFromRun stay those of the middle sample.
    o.absCoord = run.GetMaxCoord();
    o.wayCoord = situation.GetWayCoord(o.absCoord);
    const double magnitude = FillExtremes(o, run);
    o.length = GetRunLength(o.start, o.end);
    o.degree = 0;
    o.spdPrk = situation.GetSpeeds(Round(o.absCoord));
    // With the restriction equal to the passport speeds, FormatSpeedsRestriction finds nothing
    // lower and shows "-".
    o.spdRestriction = o.spdPrk;
    return magnitude;
}

}  // namespace

void FillFromRun(VBasicOverstep& overstep, const VExcess& run) {
    FillEnds(overstep, run.GetFirstPoint(), run.GetLastPoint());
    FillReference(overstep, run.GetMiddlePoint());
}

// Values are slopes in hundredths, so 5 means 1/20. The place is the middle sample, rounded once
// and used for the way coordinate, the level, the raised rail and the speeds alike.
VCantingOverstep::VCantingOverstep(const VExcess& run, std::int32_t side_, const VSituationLookups& situation) {
    FillFromRun(*this, run);
    absCoord = run.GetMiddlePoint().GetCoord();
    const double place = Round(absCoord);
    wayCoord = situation.GetWayCoord(place);
    FillExtremes(*this, run);
    runMean = run.GetMeanValue();
    // Decides which end of the run broke the norm: above kSteepCant the maximum is the value,
    // otherwise the minimum. The norm below follows the same choice.
    const bool steep = maxValue > kSteepCant;
    value = RoundTo(steep ? maxValue : minValue, 2);
    length = GetRunLength(start, end);
    curveLevel = situation.GetNormLevel(place);
    SetSituation(situation);
    side = side_;
    // The inner rail is the one opposite the raised rail, and it counts only where the level
    // exceeds kInnerRailLevel.
    const bool inner = curveLevel > kInnerRailLevel && situation.GetRaisedRailSide(place) != side_;
    // In hundredths as well: 100/12 is about 8.33 or slope 1/12, 100/60 about 1.67, 100/30 about
    // 3.33. The steep case is tested first and ignores the level; the 1/60 norm depends on the
    // level alone, not on which rail it is.
    norma = steep ? 100.0 / 12 : curveLevel > kInnerRailLevel ? 100.0 / 60 : 100.0 / 30;
    if (side_ == -1)
        type = inner ? kLeftInnerCant : kLeftCant;
    else if (side_ == 1)
        type = inner ? kRightInnerCant : kRightCant;
    else
        type = kUnsidedCant;
    degree = 0;
    spdPrk = situation.GetSpeeds(place);
    spdRestriction = spdPrk;
    // Being excluded, the record gives empty penalty and restriction texts in the base class.
    MarkCloseToLimit(true);
    if (onSubgradeSection && RequireInitialized(GetDetectOptions()).IsCDI436()) AddComment(L"дз");
    if (inner) AddComment(L">85 мм");
}

double VCantingOverstep::GetMeanValue() const { return runMean; }
std::int32_t VCantingOverstep::GetSeverity() const { return 0; }
std::int32_t VCantingOverstep::GetGroup() const { return 2; }

std::uint64_t VCantingOverstep::GetAmount() const {
    // A length of 10 gives 2.5 and counts as 3, while a length of 1 gives 0.25 and counts as 0.
    return static_cast<std::uint64_t>(std::round(GetLength() * 0.25));
}

std::wstring VCantingOverstep::FormatValue() const { return SlopeToText(GetValue() / 100); }
bool VCantingOverstep::IsShown() const { return true; }
bool VCantingOverstep::IsListed() const { return true; }

VDiffWidthOverstep::VDiffWidthOverstep(const VExcess& run, const VSituationLookups& situation) {
    // The magnitude is rounded, so the value is never negative: extremes of 1.2 and -3.6 give 4.
    value = Round(FillPeakRun(*this, run, situation));
    type = kDiffWidth;
    SetSituation(situation);
}

// Replaces the base line entirely, so the place, degree and length are absent. Without a
// restriction the text still ends with the space before the empty part.
std::wstring VDiffWidthOverstep::GetDescription() const {
    const std::wstring restriction = HasSpeedRestriction() ? FormatSpeedSet(GetSpeedsRestriction()) : L"";
    return (ClassicFormat(L"%s %0.1f %s") % FormatPrefixedType() % GetValue() % restriction).str();
}

std::int32_t VDiffWidthOverstep::GetGroup() const { return 2; }

VEquivalentConicityOverstep::VEquivalentConicityOverstep(const VExcess& run, const VSituationLookups& situation) {
    // To hundredths, so a magnitude of 0.347 is stored as 0.35.
    value = RoundTo(FillPeakRun(*this, run, situation), 2);
    type = kConicity;
    norma = RequireInitialized(GetCalcOptions()).GetOption(L"EQUIVALENT_CONICITY_THRESHOLD").GetDouble();
}

std::int32_t VEquivalentConicityOverstep::GetGroup() const { return 2; }

VPitExpressOverstep::VPitExpressOverstep(const VWave& wave, std::int32_t side_, const VSituationLookups& situation) {
    FillEnds(*this, wave.GetStart(), wave.GetEnd());
    // An incomplete wave has its reference fields skipped, so the counters, codes, satellite
    // position and time keep the record's initial values.
    if (wave.IsComplete()) FillReference(*this, wave.GetMiddlePoint());
    // The midpoint of the ends, not the middle sample, so the place exists for an incomplete wave
    // too. Ends of 100 and 103 give 101.5, and FillEnds must have run before.
    absCoord = (start + end) / 2;
    wayCoord = situation.GetWayCoord(Round(absCoord));
    // A wave has a single amplitude, which stands for both extremes.
    maxValue = minValue = wave.GetAmplitude();
    value = Round(wave.GetAmplitude());
    // Rounded up, so a wave of 2.1 has a length of 3.
    length = std::ceil(wave.GetLength());
    type = side_ == -1 ? kLeftPit : kRightPit;
    side = side_;
    degree = 0;
}

// With no wave to measure, the overstep is a point: start, end and place coincide, and value,
// length and extremes keep their initial values.
VPitExpressOverstep::VPitExpressOverstep(double coord, std::int32_t side_, const VSituationLookups& situation) {
    start = end = absCoord = coord;
    wayCoord = situation.GetWayCoord(Round(coord));
    type = side_ == -1 ? kLeftPit : kRightPit;
    side = side_;
    degree = 0;
}

std::int32_t VPitExpressOverstep::GetGroup() const { return 1; }

// Takes the bare coordinates of the ends instead of calling FillFromRun, so counters, satellite
// positions and time are not filled, and neither are speeds. The way coordinate is asked for the
// unrounded place.
VAccelerationOverstep::VAccelerationOverstep(const VExcess& run, const VAprinfo& aprinfo, std::uint32_t type_) {
    start = run.GetStart();
    end = run.GetEnd();
    absCoord = run.GetMiddlePoint().GetCoord();
    wayCoord = aprinfo.GetWayCoord(absCoord);
    type = type_;
    FillExtremes(*this, run);
    // Keeps the sign of the larger magnitude: extremes of 0.41 and -0.72 give -0.72. Equal
    // magnitudes take the minimum.
    value = RoundTo(std::fabs(maxValue) > std::fabs(minValue) ? maxValue : minValue, 2);
    // The absolute difference makes the length independent of the order of the ends; 27.7 becomes
    // 28.
    length = std::ceil(std::fabs(start - end));
}

// The order of parts is that of the base description. The empty degree and comments still take
// their places in the format, so their separating spaces remain.
std::wstring VAccelerationOverstep::GetDescription() const {
    return (ClassicFormat(L"%d км %0.0f м %s %s %s %s %s %s %s") % GetWayCoord().km %
            static_cast<double>(GetWayCoord().m) % FormatPrefixedType() % FormatDegree() % FormatValue() %
            FormatLength() % FormatSpare() % FormatRestriction() % FormatComments())
        .str();
}

std::int32_t VAccelerationOverstep::GetGroup() const { return 2; }
std::wstring VAccelerationOverstep::FormatDegree() const { return std::wstring(); }
std::wstring VAccelerationOverstep::FormatComments() const { return std::wstring(); }

VAccelerationHorizontalOverstep::VAccelerationHorizontalOverstep(const VExcess& run, const VAprinfo& aprinfo)
    : VAccelerationOverstep(run, aprinfo, kHorizontalAcceleration) {}

VAccelerationVerticalOverstep::VAccelerationVerticalOverstep(const VExcess& run, const VAprinfo& aprinfo)
    : VAccelerationOverstep(run, aprinfo, kVerticalAcceleration) {}
