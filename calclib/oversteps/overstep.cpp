/*
 * Implements the common record of an overstep: plain getters, comments and prefixes, distances
 * between runs, speed comparisons and exclusion. Detectors write the public fields first and then
 * call SetSituation, which looks up the place by the reference point and the range. Two kinds of
 * coordinates are in use: the getters round to whole metres, while the overlap and end-distance
 * calculations work on the stored values. Most derived answers go through virtual getters, so an
 * override in a subclass changes them as well.
 */
#include "calclib/oversteps/overstep.h"

#include <algorithm>
#include <cmath>
#include <regex>

#include "baselib/debugoptions.h"
#include "baselib/rounding.h"
#include "calclib/oversteps/overstepcodes.h"
#include "calclib/oversteps/overstepnames.h"
#include "calclib/aprinfo/situationlookups.h"

namespace {

// The run's span from its smaller to its larger stored end.
std::pair<double, double> Span(const VBasicOverstep& o) { return {std::min(o.start, o.end), std::max(o.start, o.end)}; }

// regex_match needs the whole text to fit: the pattern \"a\" does not match the comment \"ab\",
// but \"a.*\" does.
bool MatchesWhole(const std::wstring& text, const std::wregex& pattern) { return std::regex_match(text, pattern); }

}  // namespace

VBasicOverstep::~VBasicOverstep() = default;

std::size_t VBasicOverstep::SetSituation(const VSituationLookups& situation) {
    // The lookups use the rounded reference point and, for the switch, the rounded range, so
    // absCoord, start and end must be filled in before this call. Changing them later does not
    // refresh the place.
    const double abs = GetAbsCoord();
    situationName = situation.GetName();
    pchName = situation.GetRoadName(abs);
    pchNumber = situation.GetRoadCode(abs);
    dirCode = situation.GetDirCode();
    wayName = situation.GetWayName();
    pchNum = situation.GetPchNum(abs);
    bpd_radius = situation.GetBPDRadius(abs);
    bpd_level = situation.GetBPDLevel(abs);
    on_switch = situation.IsOnSwitch(GetRange());
    locationIndex = situation.GetLocationIndex(abs);
    onSubgradeSection = situation.IsSubgradeDeformation(abs);
    divisionIndex = situation.GetDivisionIndex(abs);
    return divisionIndex;
}

// Halves go up: 12.5 becomes 13 and -12.5 becomes -12.
double VBasicOverstep::GetStart() const { return Round(start); }
double VBasicOverstep::GetEnd() const { return Round(end); }

VInterval VBasicOverstep::GetRange() const {
    // A run may be stored with start above end, so the bounds are sorted for the interval.
    const double a = GetStart(), b = GetEnd();
    return VInterval(std::min(a, b), std::max(a, b), true, true);
}

std::int32_t VBasicOverstep::GetDPP() const { return dpp; }
std::int32_t VBasicOverstep::GetStartDPP() const { return start_dpp; }
std::int32_t VBasicOverstep::GetEndDPP() const { return end_dpp; }
std::int32_t VBasicOverstep::GetPPRFileCode() const { return pprFileCode; }
std::int32_t VBasicOverstep::GetPPRKadrCode() const { return pprKadrCode; }
double VBasicOverstep::GetLatitude() const { return latitude; }
double VBasicOverstep::GetLongitude() const { return longitude; }
double VBasicOverstep::GetAltitude() const { return altitude; }
double VBasicOverstep::GetTime() const { return time; }
double VBasicOverstep::GetStartLatitude() const { return start_latitude; }
double VBasicOverstep::GetStartLongitude() const { return start_longitude; }
double VBasicOverstep::GetStartAltitude() const { return start_altitude; }
double VBasicOverstep::GetEndLatitude() const { return end_latitude; }
double VBasicOverstep::GetEndLongitude() const { return end_longitude; }
double VBasicOverstep::GetEndAltitude() const { return end_altitude; }
std::int32_t VBasicOverstep::GetSide() const { return side; }
double VBasicOverstep::GetMaxValue() const { return maxValue; }
double VBasicOverstep::GetMinValue() const { return minValue; }
double VBasicOverstep::GetMeanValue() const { return 0; }
double VBasicOverstep::GetAbsCoord() const { return Round(absCoord); }
double VBasicOverstep::GetExactAbsCoord() const { return absCoord; }
const VWayCoord& VBasicOverstep::GetWayCoord() const { return wayCoord; }
double VBasicOverstep::GetValue() const { return value; }
double VBasicOverstep::GetLength() const { return length; }
double VBasicOverstep::GetNorma() const { return norma; }
void VBasicOverstep::SetDegree(std::size_t newDegree) { degree = newDegree; }
std::size_t VBasicOverstep::GetDegree() const { return degree; }
bool VBasicOverstep::IsCloseToUpper() const { return closeToUpper; }
bool VBasicOverstep::IsCloseToUnsafe() const { return close_to_unsafe; }

void VBasicOverstep::AddComment(const std::wstring& text) {
    // A linear search keeps the comments unique and in the order of their first insertion.
    if (std::find(comments.begin(), comments.end(), text) == comments.end()) comments.push_back(text);
}

std::wstring VBasicOverstep::GetComments() const { return JoinComments(L" "); }

void VBasicOverstep::AddPrefix(const std::wstring& text) { prefixes.push_back(text); }

std::wstring VBasicOverstep::GetPrefixText() const {
    std::wstring text;
    for (const std::wstring& prefix : prefixes) text += prefix;
    return text;
}

std::wstring VBasicOverstep::JoinComments(const std::wstring& separator) const {
    std::wstring text;
    for (std::size_t i = 0; i < comments.size(); ++i) {
        if (i != 0) text += separator;
        text += comments[i];
    }
    return text;
}

// TAB keeps the comments separable even when one contains blanks, which GetComments cannot do.
std::wstring VBasicOverstep::GetComment() const { return JoinComments(L"\t"); }

bool VBasicOverstep::HasComment(const std::wstring& text, bool regex) const {
    if (!regex) return std::find(comments.begin(), comments.end(), text) != comments.end();
    // The pattern is compiled on each call, so repeated checks over many oversteps pay for it each
    // time.
    const std::wregex pattern(text, std::regex::ECMAScript);
    return std::any_of(comments.begin(), comments.end(),
                       [&pattern](const std::wstring& comment) { return MatchesWhole(comment, pattern); });
}

std::wstring VBasicOverstep::FindComment(const std::wstring& pattern) const {
    const std::wregex compiled(pattern, std::regex::ECMAScript);
    for (const std::wstring& comment : comments)
        if (MatchesWhole(comment, compiled)) return comment;
    // Empty also results when the matching comment is itself empty; HasComment tells the two cases
    // apart.
    return std::wstring();
}

bool VBasicOverstep::Intersects(const VBasicOverstep& other) const {
    // An end that is not a number makes no span.
    if (std::isnan(start) || std::isnan(end) || std::isnan(other.start) || std::isnan(other.end)) return false;
    const auto [low, high] = Span(*this);
    const auto [otherLow, otherHigh] = Span(other);
    // Touching counts: 10..20 and 20..30 intersect, 10..20 and 21..30 do not. The unrounded ends
    // are compared, so 10..20.4 and 20.6..30 stay apart.
    return low <= otherHigh && otherLow <= high;
}

bool VBasicOverstep::IsWithinDistance(const VBasicOverstep& other, double limit) const {
    // The limit is inclusive, and intersecting runs are at distance 0, so they are within any
    // limit that is not negative.
    return GetMinDistance(other) <= limit;
}

bool VBasicOverstep::IsNear(const VBasicOverstep& other) const {
    // The tuning value is read on each call, so a changed option takes effect at once.
    return GetMinDistance(other) <= GetDebugOption<WAVE_SELECTOR_DISTANCE>().GetValue();
}

double VBasicOverstep::GetDistance(const VBasicOverstep& other) const {
    if (Intersects(other)) return 0;
    // Measures between reference points, not ends. Runs 10..20 with reference 12 and 30..50 with
    // reference 45 are 33 apart here, while GetMinDistance gives 10 and GetMaxDistance 40.
    return std::fabs(GetAbsCoord() - other.GetAbsCoord());
}

double VBasicOverstep::GetMinDistance(const VBasicOverstep& other) const {
    if (Intersects(other)) return 0;
    // For runs that do not overlap, the smallest of the four end distances is the gap between
    // them, whichever way each run is stored.
    return std::min({std::fabs(start - other.start), std::fabs(start - other.end), std::fabs(end - other.start),
                     std::fabs(end - other.end)});
}

double VBasicOverstep::GetMaxDistance(const VBasicOverstep& other) const {
    if (Intersects(other)) return 0;
    // The largest of the four is the extent covered by both runs together.
    return std::max({std::fabs(start - other.start), std::fabs(start - other.end), std::fabs(end - other.start),
                     std::fabs(end - other.end)});
}

// The code is compared without flags, so passing a flagged word such as 0x1000009 does not find an
// overstep of code 9. Use GetType for the full word.
bool VBasicOverstep::HasCode(std::uint32_t code) const { return GetCode() == code; }
std::uint32_t VBasicOverstep::GetCode() const { return GetOverstepCode(type); }
std::uint32_t VBasicOverstep::GetType() const { return type; }
std::int32_t VBasicOverstep::GetGroup() const { return GetOverstepGroup(GetCode()); }

const VSpeeds& VBasicOverstep::GetSpeedsPrk() const { return spdPrk; }
const VSpeeds& VBasicOverstep::GetSpeedsTemp() const { return spdTemp; }
const VSpeeds& VBasicOverstep::GetSpeedsRestriction() const { return spdRestriction; }
void VBasicOverstep::SetSpeedsRestriction(const VSpeeds& speeds) { spdRestriction = speeds; }

bool VBasicOverstep::IsSpeedRestricted(std::uint16_t category) const {
    // A category missing from the restriction reads as -1 and so counts as restricted when the
    // passport has it: with a passport speed of 60, both 40 and a missing value give true, and 60
    // gives false.
    return !IsExcluded() && spdPrk.Has(category) && spdRestriction.Get(category) < spdPrk.Get(category);
}

// HasAny comes first because an empty restriction would read as -1 and look lower than the
// passport. Exclusion is not considered here, unlike in IsSpeedRestricted.
bool VBasicOverstep::HasSpeedRestriction() const { return spdRestriction.HasAny() && spdRestriction.IsLowerThan(spdPrk); }

bool VBasicOverstep::HasTempSpeedRestriction() const {
    // Both conditions are needed: without temporary speeds there is nothing to compare with, and a
    // restriction not below the passport does not restrict.
    if (!HasTempSpeeds() || !HasSpeedRestriction()) return false;
    // One category below its temporary speed is enough. A category without a temporary speed reads
    // as -1 there, so a speed of 0 or more is not lower.
    for (const auto& [category, speed] : spdRestriction.GetSpeeds())
        if (spdRestriction.Has(category) && speed < spdTemp.Get(category)) return true;
    return false;
}

bool VBasicOverstep::HasTempSpeeds() const { return spdTemp.HasAny(); }

std::uint64_t VBasicOverstep::GetAmount() const { return 1; }
std::int32_t VBasicOverstep::GetPenalty() const { return 0; }

// Only the flag and the reason change; value, degree and speeds stay, so ClearExclusion brings the
// overstep back unchanged.
void VBasicOverstep::Exclude(const std::wstring& reason) {
    isExcluded = true;
    exclReason = reason;
}

bool VBasicOverstep::IsExcluded() const { return isExcluded; }

void VBasicOverstep::ClearExclusion() {
    isExcluded = false;
    exclReason.clear();
}

const std::wstring& VBasicOverstep::GetExclReason() const { return exclReason; }

std::int32_t VBasicOverstep::GetLocationIndex() const { return locationIndex; }
double VBasicOverstep::GetBPDRadius() const { return bpd_radius; }
double VBasicOverstep::GetBPDLevel() const { return bpd_level; }
bool VBasicOverstep::IsOnSwitch() const { return on_switch; }
std::size_t VBasicOverstep::GetDivisionIndex() const { return divisionIndex; }

// The order of the ends does not matter: 100 and 104.6 give 5. Ends that are equal or less than
// half a metre apart give 1, so a run of one sample still has a length.
double GetRunLength(double a, double b) { return std::max(1.0, Round(std::fabs(b - a))); }
