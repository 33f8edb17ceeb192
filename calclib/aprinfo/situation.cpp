/*
 * Answers questions about the track at a coordinate or over an interval: indices, speeds, curve
 * radius, level norm, and nearby switches and joints. Load copies the a-priori data and derives
 * from the copy the lookup lists, the extents and joint coordinates, and the zero lines; the
 * queries read the copy and these derived members. Derived data change only with another Load,
 * which resets the lookup lists and so must not overlap with queries.
 */
#include "calclib/aprinfo/situation.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "baselib/detectoptions.h"
#include "baselib/log.h"
#include "baselib/options.h"
#include "baselib/rounding.h"
#include "baselib/trackunits.h"

namespace {

constexpr std::int32_t kKmOnlyStatus = 4;
// The chord of the passport versines, m.
constexpr double kChordFront = 17.4;
constexpr double kChordBack = 4.1;
// Searches around an interval: switches, chamfered and insulated joints, m.
constexpr double kSwitchSearch = 60.0;
constexpr double kChamferedReach = 10.0;
constexpr double kInsulatedReach = 6.0;
// Bridges and tunnels shorter than this do not count, m.
constexpr double kLongStructure = 25.0;
// The norm vote around a change of the straight-level norm, m.
constexpr double kVoteReach = 10.0;
constexpr double kVoteStep = 0.5;
// The restricted passenger category of the ПРЖ rules and its speed, km/h.
constexpr std::uint16_t kPrjCategory = 2;
constexpr int kPrjSpeed = 60;
constexpr double kPrjRadiusType2 = 850.0;
constexpr double kPrjRadius = 650.0;
constexpr int kConcreteSleepers = 2;

const VDetectOptions& DetectOptions() { return RequireInitialized(GetDetectOptions()); }

// Half-open, so a shared boundary belongs to the following record: of 0 to 1000 and 1000 to 2000,
// only the second holds 1000.
bool Holds(const VAprinfoBasicRecord& r, double x) { return r.base <= x && x < r.end; }

// Puts the ends of each extent in ascending order but keeps the order of the records. The interval
// queries bisect such lists, so the records must already come in coordinate order.
template <class Record>
std::vector<std::pair<double, double>> ExtentsOf(const std::vector<Record>& records) {
    std::vector<std::pair<double, double>> extents;
    for (const Record& r : records) extents.emplace_back(std::min(r.base, r.end), std::max(r.base, r.end));
    return extents;
}

VInterval Closed(const std::pair<double, double>& extent) {
    return VInterval(extent.first, extent.second, true, true);
}

}  // namespace

VSituation::VSituation() : aprinfo_(1) {}

VSituation::VSituation(const VAprinfo& aprinfo) : VSituation() { Load(aprinfo); }

void VSituation::Load(const VAprinfo& source) {
    aprinfo_ = source;
    kms_.Reset(aprinfo_.GetKmList());
    divisions_.Reset(aprinfo_.GetDivisions());
    speeds_.Reset(aprinfo_.GetSpeedRecords());

    switches_.clear();
    for (const VAprinfoSwitchRecord& s : aprinfo_.GetSwitches()) {
        // A switch with a direction takes its extent from the bounds on the sides of o and x; one
        // with dir 0 takes the base and end of its record.
        if (s.dir != 0)
            switches_.emplace_back(std::min(s.oBound, s.xBound), std::max(s.oBound, s.xBound));
        else
            switches_.emplace_back(std::min(s.base, s.end), std::max(s.base, s.end));
    }
    chamferedJoints_ = ExtentsOf(aprinfo_.GetChamJoints());
    insulatedJoints_.clear();
    for (const VAprinfoBasicLabel& joint : aprinfo_.GetInsJoints()) insulatedJoints_.push_back(joint.coord);

    const std::vector<VAprinfoPlanCurve> plan = aprinfo_.GetPassportPlanCurves();
    const std::vector<VAprinfoLevelCurve> level = aprinfo_.GetPassportLevelCurves();
    passportPlan_ = VZeroLine(plan, true);
    passportLevel_ = VZeroLine(level, true);
    VLogStream(4) << L"Источник кривых: " << source.crvPassport.dataSource;
    // The option is read once here, so changing it after Load leaves planZero_ and levelZero_ in
    // their former kind. The passport lines are built the same way in both cases.
    if (DetectOptions().IsCDI436()) {
        planZero_ = VZeroLine(plan, std::make_shared<VZeroLineTraitsPlan>(true));
        levelZero_ = VZeroLine(level, plan, std::make_shared<VZeroLineTraitsLevel>());
    } else {
        planZero_ = VZeroLine(plan, false);
        levelZero_ = VZeroLine(level, false);
    }
}

std::uint64_t VSituation::GetKmIndex(double x) const {
    return kms_.FindIndex([x](const VAprinfoKmRecord& r) { return Holds(r, x); });
}

// Packs the division index into the high 32 bits and the kilometre index into the low 32, so the
// value changes when either does: division 2 and kilometre 5 give 8589934597. If either is not
// found, all bits are set. Under kKmOnlyStatus divisions are ignored and the plain kilometre index
// is returned.
std::uint64_t VSituation::GetDivisionIndex(double x) const {
    if (aprinfo_.speedStatus == kKmOnlyStatus) return GetKmIndex(x);
    const std::uint64_t division =
        divisions_.FindIndex([x](const VAprinfoDivisionRecord& r) { return Holds(r, x); });
    const std::uint64_t km = GetKmIndex(x);
    if (division == VLookupList<VAprinfoDivisionRecord>::kNotFound || km == VLookupList<VAprinfoKmRecord>::kNotFound)
        return ~std::uint64_t{0};
    return (division << 32) | km;
}

std::wstring VSituation::GetPchNum(double x) const {
    return divisions_.Find([x](const VAprinfoDivisionRecord& r) { return Holds(r, x); }).pchCode;
}

VWayCoord VSituation::GetWayCoord(double x) const { return aprinfo_.GetWayCoord(x); }
std::wstring VSituation::GetWayName() const { return aprinfo_.wayName; }
std::wstring VSituation::GetDirCode() const { return aprinfo_.dirCode; }
std::wstring VSituation::GetRoadName(double x) const { return aprinfo_.GetRoadName(x); }
std::wstring VSituation::GetRoadCode(double x) const { return aprinfo_.GetRoadCodeText(x); }

// Closed at both ends, unlike Holds, so the end of the last record still has speeds. At a boundary
// shared by two records the one found by the previous search wins. Where no record matches, the
// speeds are those of a default record.
VSpeeds VSituation::GetSpeeds(double x) const {
    return speeds_.Find([x](const VAprinfoSpeedRecord& r) { return r.base <= x && x <= r.end; }).spd;
}

VSpeeds VSituation::GetAllSpeeds() const {
    return aprinfo_.GetSpeedsInRange(aprinfo_.absCoordBase, aprinfo_.absCoordEnd);
}

int VSituation::GetTempSpeedReason(double x) const { return aprinfo_.GetTempSpeedReason(x); }

// Reasons 9 to 12 become classes 1 to 4; any other reason gives 0.
int VSituation::GetTempSpeedReasonClass(double x) const {
    const int reason = GetTempSpeedReason(x);
    return reason >= 9 && reason <= 12 ? reason - 8 : 0;
}

bool VSituation::HasPrjRestriction(double x) const {
    if (DetectOptions().IsCDI436()) return false;
    if (DetectOptions().GetOption(L"ENABLE_PRJ").ValueIs(L"Нет")) return false;
    const double radius = GetBPDRadius(x);
    // Outside the distance the sleeper type is -1, which selects the smaller radius limit. At a
    // radius of 800 and a speed of 80 the restriction holds on type 2 sleepers only.
    const int sleepers = aprinfo_.IsInPch(x) ? aprinfo_.GetSpalaType(x) : -1;
    return GetSpeeds(x).Get(kPrjCategory) > kPrjSpeed &&
           radius <= (sleepers == kConcreteSleepers ? kPrjRadiusType2 : kPrjRadius);
}

double VSituation::GetBPDLevel(double x) const { return std::floor(passportLevel_.GetMaxAbsValue(x) + 0.5); }

// The radius loses its sign and is rounded to a whole number before HasPrjRestriction compares it,
// so 850.4 becomes 850 and still meets the 850 limit.
double VSituation::GetBPDRadius(double x) const {
    const double curvature = VersineToCurvature(passportPlan_.GetMaxAbsValue(x), kChordFront, kChordBack);
    return std::floor(std::fabs(CurvatureToRadius(curvature)) + 0.5);
}

double VSituation::GetRadius(double x) const { return GetBPDRadius(x); }

// The sign of the plan zero line decides in curves; where it is exactly zero, the side set for
// straight track applies. 0 is returned outside the distance.
std::int32_t VSituation::GetRaisedRailSide(double x) const {
    if (!aprinfo_.IsInPch(x)) return 0;
    const double v = planZero_.GetValue(x);
    if (v > 0) return -1;
    if (v < 0) return 1;
    return aprinfo_.GetStraightThread(x);
}

// The straight-level norm counts only while it does not contradict the level zero line: opposite
// signs give 0, and a zero line of 0 leaves the norm as it is.
double VSituation::AgreedNorm(double y) const {
    const double norm = aprinfo_.GetStraightLevelNorm(y);
    const double zero = levelZero_.GetValue(y);
    return zero != 0 && SignOf(zero) != SignOf(norm) ? 0 : norm;
}

double VSituation::GetNormLevel(double x) const {
    double a = AgreedNorm(x);
    // Only the two points 10 m away are compared to detect a change of norm. If they differ, 40
    // samples, 20 on each side, vote: one equal to the norm at x adds it, any other subtracts it.
    // With a norm of 6, 30 equal samples and 10 others give (30 - 10) * 6 / 40 = 3, which smooths
    // the step between the two norms.
    if (AgreedNorm(x - kVoteReach) != AgreedNorm(x + kVoteReach)) {
        double sum = 0, count = 0;
        for (int step = 1; step * kVoteStep <= kVoteReach; ++step) {
            const double d = step * kVoteStep;
            sum += AgreedNorm(x + d) == a ? a : -a;
            sum += AgreedNorm(x - d) == a ? a : -a;
            count += 2;
        }
        a = sum / count;
    }
    const double zero = levelZero_.GetValue(x);
    // The norm stands in for the zero line while that line lies between 0 and the norm, ends
    // included; beyond that the line itself is returned. With a norm of 6, a zero line of 4 gives
    // 6 and one of 20 gives 20.
    return std::min(a, 0.0) <= zero && zero <= std::max(a, 0.0) ? a : zero;
}

bool VSituation::IsOnBridgeOrTunnel(double x) const {
    return (aprinfo_.IsBridge(x) != 0 && aprinfo_.GetBridgeLength(x) >= kLongStructure) ||
           (aprinfo_.GetTunnel(x) != 0 && aprinfo_.GetTunnelLength(x) >= kLongStructure);
}

bool VSituation::IsSubgradeDeformation(double x) const { return aprinfo_.IsSubgrade(x); }

// Two bisections narrow the list to switches within 60 m of the range, then the exact test runs on
// those. The margin only widens the set of candidates; the answer depends on the range as given.
bool VSituation::IsOnSwitch(const VInterval& range) const {
    const auto first = std::partition_point(switches_.begin(), switches_.end(), [&range](const Extent& e) {
        return e.second < range.from - kSwitchSearch;
    });
    const auto last = std::partition_point(first, switches_.end(), [&range](const Extent& e) {
        return !(e.first > range.to + kSwitchSearch);
    });
    return std::any_of(first, last, [&range](const Extent& e) { return Closed(e).Intersects(range); });
}

// Here the reach does widen the answer: a range from 100 to 110 is tested as 90 to 120, keeping
// its open or closed ends.
bool VSituation::IsNearChamferedJoint(const VInterval& range) const {
    const VInterval wide(range.from - kChamferedReach, range.to + kChamferedReach, range.fromInclusive,
                         range.toInclusive);
    auto it = std::partition_point(chamferedJoints_.begin(), chamferedJoints_.end(),
                                   [&wide](const Extent& e) { return e.second < wide.from; });
    for (; it != chamferedJoints_.end() && !(it->first > wide.to); ++it)
        if (Closed(*it).Intersects(wide)) return true;
    return false;
}

bool VSituation::IsNearInsulatedJoint(const VInterval& range) const {
    const double lo = range.from - kInsulatedReach, hi = range.to + kInsulatedReach;
    for (auto it = std::lower_bound(insulatedJoints_.begin(), insulatedJoints_.end(), lo);
         it != insulatedJoints_.end() && *it <= hi; ++it) {
        // A joint exactly on an open end does not count, but the search goes on, since a later one
        // may. For a range from 100, open, to 110, closed, a joint at 94 is passed over and one at
        // 116 counts.
        if (*it == lo && !range.fromInclusive) continue;
        if (*it == hi && !range.toInclusive) continue;
        return true;
    }
    return false;
}

int VSituation::GetWayClass(double x) const { return aprinfo_.GetWayClass(x); }

float VSituation::GetCheckSectionMoWidth(std::int32_t type, double x) const {
    return aprinfo_.GetCheckSectionMo(type, x);
}

float VSituation::GetCheckSectionSkoWidth(std::int32_t type, double x) const {
    return aprinfo_.GetCheckSectionSko(type, x);
}

bool VSituation::HasCheckSection(std::int32_t type, double x) const { return aprinfo_.IsCheckSection(type, x); }

const std::wstring& VSituation::GetName() const { return name_; }

// The index is the way class, so separate places of equal class share it.
std::int32_t VSituation::GetLocationIndex(double x) const { return GetWayClass(x); }
