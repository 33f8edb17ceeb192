// Speeds, point queries, control sections and range copies of the a-priori
// container.
#include <algorithm>
#include <cmath>
#include <map>

#include "baselib/exceptions.h"
#include "calclib/aprinfo/aprinfo.h"
#include "z7flib/parametercodes.h"

namespace {

// The radius that answers where no passport curve lies.
constexpr float kStraightRadius = 50000.0f;
// The least slope of the ramps in GetSpeed, in speed per unit of coordinate. It takes over in long
// sections, where the speed difference divided by the length would give a very flat ramp.
constexpr double kMinSpeedSlope = 0.5;

// Rail height in mm by rail-type code.
double RailHeightOf(std::int32_t code) {
    static const std::map<std::int32_t, double> heights = {{1, 192}, {2, 180}, {3, 180}, {4, 152}, {5, 140}};
    const auto found = heights.find(code);
    // An unknown code gets the height of codes 2 and 3.
    return found != heights.end() ? found->second : 180.0;
}

// The pattern behind most point queries: find the record that holds x and read one field, or give
// none. The type of none follows from what field returns, so the fallback is converted to it and
// both branches agree. A NaN coordinate finds no record and also gives none.
template <class T>
auto FieldAt(const VAprinfoList<T>& list, double x, auto field, decltype(field(std::declval<const T&>())) none) {
    const T* record = list.Find(x);
    return record ? field(*record) : none;
}

int IndexValueAt(const VAprinfoList<VAprinfoIndexRecord>& list, double x, int none) {
    return FieldAt(list, x, [](const VAprinfoIndexRecord& r) { return int(r.value); }, none);
}

// The length of the whole record around x, not the distance left from x. The record's value is not
// looked at.
double LengthAt(const VAprinfoList<VAprinfoIndexRecord>& list, double x) {
    return FieldAt(list, x, [](const VAprinfoIndexRecord& r) { return r.end - r.base; }, 0.0);
}

// Serves tunnels as well as bridges; records with other values are dropped.
bool IsBridgeKind(const VAprinfoIndexRecord& r) { return r.value == 1 || r.value == 2; }

}  // namespace

// Several parameters may share one control-section type, as the five width codes do, while left
// and right sides have types of their own. The results match the numbers that
// AddDefaultCheckSectionTypes inserts.
std::int32_t GetCheckSectionType(std::int32_t parameterCode) {
    static const std::map<std::int32_t, std::int32_t> types = {{pcode::LEVEL, 0},
                                                               {pcode::WIDTH, 1},
                                                               {pcode::WIDTH_FRONT, 1},
                                                               {pcode::WIDTH_BACK, 1},
                                                               {pcode::PPR_WIDTH, 1},
                                                               {pcode::ACTIVE_WIDTH, 1},
                                                               {pcode::PPR_POD_LEFT, 2},
                                                               {pcode::PPR_POD_RIGHT, 3},
                                                               {pcode::WEAR_LEFT, 4},
                                                               {pcode::PPR_IZN_LEFT, 4},
                                                               {pcode::WEAR_RIGHT, 5},
                                                               {pcode::PPR_IZN_RIGHT, 5},
                                                               {pcode::PPR_IZN_EXT_LEFT, 6},
                                                               {pcode::PPR_IZN_EXT_RIGHT, 7},
                                                               {pcode::BALLAST_ARM_LEFT, 8},
                                                               {pcode::BALLAST_ARM_RIGHT, 9},
                                                               {pcode::BALLAST_DEPTH_PERCENT, 10}};
    const auto found = types.find(parameterCode);
    // No number could serve as a neutral answer, since 0 is itself a type, that of the level.
    if (found == types.end())
        throw VSimpleException(L"неверный тип контрольной секции", L"имя типа контрольной секции");
    return found->second;
}

VSpeeds VAprinfo::GetSpeeds(double x) const {
    return FieldAt(speedList, x, [](const VAprinfoSpeedRecord& r) { return r.spd; }, VSpeeds());
}

// The speed as stored in the record, without the ramps that GetSpeed puts beside slower
// neighbours.
int VAprinfo::GetPlainSpeed(std::uint16_t category, double x) const {
    return FieldAt(speedList, x, [category](const VAprinfoSpeedRecord& r) { return int(r.spd.Get(category)); },
                   int(kNoSpeed));
}

// The speed at x with gradual changes: inside a faster section it climbs from the speed of the
// slower one before and drops towards the slower one after. The ramps lie wholly in the faster
// section, so the result does not exceed the section's own speed q. Beside a faster neighbour the
// ramp starts at q and has no effect.
int VAprinfo::GetSpeed(std::uint16_t category, double x) const {
    const std::int64_t found = speedList.FindIndex(x);
    if (found < 0) return kNoSpeed;
    const auto& records = speedList.records;
    // Given as double so that the slopes below are not cut to whole numbers.
    const auto speedOf = [&records, category](std::size_t j) { return double(records[j].spd.Get(category)); };
    const std::size_t i = static_cast<std::size_t>(found);
    const double q = speedOf(i);
    // The nearest sections with another speed, else the list's ends (whose
    // speed is then q).
    std::size_t previous = 0, next = records.size() - 1;
    double before = q, after = q;
    // Walks from i - 1 down to 0; testing before the decrement keeps the unsigned index from
    // wrapping. Records with the same speed are passed over, so a section split into equal pieces
    // does not start a new ramp at each piece. If none differs, before ends up as q again.
    for (std::size_t j = i; j-- > 0;)
        if ((before = speedOf(j)) != q) {
            previous = j;
            break;
        }
    // The same search towards the end of the list.
    for (std::size_t j = i + 1; j < records.size(); ++j)
        if ((after = speedOf(j)) != q) {
            next = j;
            break;
        }
    const VAprinfoSpeedRecord& here = records[i];
    // Greater than 0, because FindIndex only returns a record with base <= x < end; the divisions
    // below rely on it.
    const double length = std::fabs(here.end - here.base);
    // The slope at which the change would take the whole section, but not less than the minimum.
    // From 60 to 100 over a length of 50 it is 0.8; over 100 it would be 0.4, so 0.5 is used.
    const double riseSlope = std::max(std::fabs(q - before) / length, kMinSpeedSlope);
    // The ramp starts where the other speed ended. With equal records or a gap in between this
    // lies before here.base, so part of the climb is already done when the section begins.
    const double riseX = std::min(here.base, records[previous].end);
    // With 60 before, q = 100, a section from 1000 to 1100 and slope 0.5, x = 1020 gives 60 + 0.5
    // * 20 = 70, and q is reached at 1080.
    const double rising = std::min(before, q) + riseSlope * (x - riseX);
    const double fallSlope = std::max(std::fabs(q - after) / length, kMinSpeedSlope);
    const double fallX = std::max(records[next].base, here.end);
    // The mirror image, measured back from the start of the other speed: with 60 after the same
    // section, x = 1060 gives 60 + 0.5 * 40 = 80. The least of both ramps and q is the answer, so
    // in a short section the two ramps may meet below q.
    const double falling = std::min(after, q) + fallSlope * (fallX - x);
    // Halves to even, as the current rounding mode does.
    return static_cast<int>(std::nearbyint(std::min({rising, falling, q})));
}

// Scans the whole list, so it does not depend on the sort order. Records that only touch the range
// do not count. The maximum starts from kNoSpeed, which therefore has to compare below real
// speeds.
int VAprinfo::GetMaxSpeedInRange(std::uint16_t category, double a, double b) const {
    int speed = kNoSpeed;
    for (const VAprinfoSpeedRecord& r : speedList.records)
        if (r.base < b && r.end > a) speed = std::max(speed, int(r.spd.Get(category)));
    return speed;
}

// kNoSpeed has to be left out by hand here, as it is a marker and not a low speed: 80, no speed
// and 60 give 60. It is returned only when no overlapping record has a speed in this category.
int VAprinfo::GetMinSpeedInRange(std::uint16_t category, double a, double b) const {
    int speed = kNoSpeed;
    for (const VAprinfoSpeedRecord& r : speedList.records) {
        const int s = r.spd.Get(category);
        if (r.base < b && r.end > a && s != kNoSpeed && (speed == kNoSpeed || s < speed)) speed = s;
    }
    return speed;
}

// The same minimum as GetMinSpeedInRange, but found without a full scan; in exchange it needs the
// sorted list with ends that do not decrease.
int VAprinfo::GetRangeSpeed(std::uint16_t category, double a, double b) const {
    const std::vector<VAprinfoSpeedRecord>& records = speedList.records;
    // The first record that ends after a. The binary search is valid only while the ends do not
    // decrease.
    const auto first = std::partition_point(records.begin(), records.end(),
                                            [a](const VAprinfoSpeedRecord& r) { return !(r.end > a); });
    return GetRangeSpeedFrom(static_cast<std::size_t>(first - records.begin()), category, a, b);
}

// For callers that already know where to start, such as a pass over rising ranges. Records before
// first are not looked at, so it must not lie beyond the first record that ends after a; too small
// an index only costs time.
int VAprinfo::GetRangeSpeedFrom(std::size_t first, std::uint16_t category, double a, double b) const {
    const std::vector<VAprinfoSpeedRecord>& records = speedList.records;
    // An index past the end is cut to the end, which gives kNoSpeed instead of an invalid
    // iterator.
    auto k = records.begin() + static_cast<std::ptrdiff_t>(std::min(first, records.size()));
    int speed = kNoSpeed;
    // Stopping at the first base not below b relies on the records being sorted by base.
    for (; k != records.end() && k->base < b; ++k) {
        const int s = k->spd.Get(category);
        // The end is tested again because first may point at records that lie wholly before a.
        if (k->end > a && s != kNoSpeed && (speed == kNoSpeed || s < speed)) speed = s;
    }
    return speed;
}

// The maximum is taken for each category on its own, so the result may mix records: 120 and 80 in
// one, 100 and 90 in the next give 120 and 90.
VSpeeds VAprinfo::GetSpeedsInRange(double a, double b) const {
    VSpeeds speeds;
    for (std::uint16_t category : GetAllSpeedCategories()) {
        const int speed = GetMaxSpeedInRange(category, a, b);
        // A category without a speed in the range keeps what a new VSpeeds holds.
        if (speed != kNoSpeed) speeds.Set(category, speed);
    }
    return speeds;
}

std::vector<VAprinfoSpeedRecord> VAprinfo::GetSpeedRecords() const {
    // Not clipped: the first and last record may reach beyond the section.
    return speedList.GetInRange(absCoordBase, absCoordEnd, false);
}

bool VAprinfo::HasAnySpeeds() const {
    return std::any_of(speedList.records.begin(), speedList.records.end(),
                       [](const VAprinfoSpeedRecord& r) { return r.spd.HasAny(); });
}

// Overlap is strict at both ends, as in GetInRange: a record that ends exactly at a does not
// count.
bool VAprinfo::HasSpeeds(double a, double b) const {
    return std::any_of(speedList.records.begin(), speedList.records.end(),
                       [a, b](const VAprinfoSpeedRecord& r) { return r.base < b && r.end > a && r.spd.HasAny(); });
}

// Returns the stored value and not just yes or no; 0 stands both for no record and for the default
// that Normalize adds.
int VAprinfo::IsBridge(double x) const { return IndexValueAt(bridgeList, x, 0); }
double VAprinfo::GetBridgeLength(double x) const { return LengthAt(bridgeList, x); }
int VAprinfo::GetTunnel(double x) const { return IndexValueAt(tonnelList, x, 0); }
double VAprinfo::GetTunnelLength(double x) const { return LengthAt(tonnelList, x); }
// The fallback equals the default of Normalize, so a gap in the source data reads the same as a
// list without any.
int VAprinfo::GetHoleDiameter(double x) const { return IndexValueAt(holeList, x, 36); }
int VAprinfo::GetStraightLevelNorm(double x) const { return IndexValueAt(nlevelStraightList, x, 0); }
int VAprinfo::GetStraightThread(double x) const { return IndexValueAt(threadStraightList, x, 1); }
// Here gap and default differ: -1 means no record at x, while the default record gives 0.
int VAprinfo::GetWayClass(double x) const { return IndexValueAt(wayClassList, x, -1); }

int VAprinfo::GetSpalaType(double x) const {
    return FieldAt(spalaList, x, [](const VAprinfoSpalaRecord& r) { return int(r.value); }, 0);
}

// Falls back to 2, as in the default record, whereas GetSpalaType gives 0 where no record lies.
int VAprinfo::GetSpalaOriginalType(double x) const {
    return FieldAt(spalaList, x, [](const VAprinfoSpalaRecord& r) { return int(r.value_original); }, 2);
}

// Only value 2 gives 30; other values and a missing record give 50.
double VAprinfo::GetSpalaHeight(double x) const {
    return FieldAt(spalaList, x, [](const VAprinfoSpalaRecord& r) { return r.value == 2 ? 30.0 : 50.0; }, 50.0);
}

int VAprinfo::GetRailType(double x) const {
    return FieldAt(railsType, x, [](const VAprinfoRailRecord& r) { return int(r.value); }, 0);
}

double VAprinfo::GetRailHeight(double x) const {
    return FieldAt(railsType, x, [](const VAprinfoRailRecord& r) { return RailHeightOf(r.value); }, 180.0);
}

// Nonzero only for codes 4 and 5, the two lowest rails in RailHeightOf.
double VAprinfo::GetRailWearCorrection(double x) const {
    return FieldAt(
        railsType, x, [](const VAprinfoRailRecord& r) { return r.value == 4 ? 3.0 : r.value == 5 ? 5.0 : 0.0; }, 0.0);
}

// Finding a record is not enough: Normalize lays one over the whole section when no switches were
// read, so isThere decides.
bool VAprinfo::IsSwitch(double x) const {
    return FieldAt(switchList, x, [](const VAprinfoSwitchRecord& r) { return r.isThere; }, false);
}

bool VAprinfo::IsSubgrade(double x) const {
    return FieldAt(subgradeList, x, [](const VAprinfoObjectDescrRecord& r) { return r.isThere; }, false);
}

// Also true on the default record of Normalize. As records exclude their end, the last coordinate
// of the section is not inside it.
bool VAprinfo::IsInPch(double x) const { return pchList.Find(x) != nullptr; }

std::wstring VAprinfo::GetRoadName(double x) const {
    return FieldAt(pchList, x, [](const VAprinfoDistRecord& r) { return r.roadName; },
                   std::wstring(kOutsideDirection));
}

// The code is given as text so that the outside case can return a text too, where a number could
// be mistaken for a code.
std::wstring VAprinfo::GetRoadCodeText(double x) const {
    return FieldAt(pchList, x, [](const VAprinfoDistRecord& r) { return std::to_wstring(r.roadCode); },
                   std::wstring(kOutsideDirection));
}

int VAprinfo::GetPntCode(double x) const {
    return FieldAt(pntList, x, [](const VAprinfoPntRecord& r) { return int(r.code); }, 0);
}

int VAprinfo::GetTempSpeedReason(double x) const {
    return FieldAt(speedTmpList, x, [](const VAprinfoTempSpeedRecord& r) { return int(r.reason_id); }, 0);
}

int VAprinfo::GetPassportCurveOrientation(double x) const {
    return FieldAt(crvPassport.curvePlanList, x, [](const VAprinfoPlanCurve& r) { return int(r.orientation); }, 0);
}

// The orientation with its sign turned; 0 still means that there is no curve.
int VAprinfo::GetPassportCurveThread(double x) const {
    return FieldAt(crvPassport.curvePlanList, x, [](const VAprinfoPlanCurve& r) { return -int(r.orientation); }, 0);
}

float VAprinfo::GetPassportLevel(double x) const {
    return FieldAt(
        crvPassport.zlLevelList, x,
        [x](const VAprinfoZLRecord& r) {
            // Linear between the two end values: 0 at 100 and 50 at 200 give 25 at 150. The
            // divisor is not 0, because the record found has base <= x < end.
            return float(r.value_base + (r.value_end - r.value_base) * (x - r.base) / (r.end - r.base));
        },
        0.0f);
}

// The passport's threads come first, then the straight list, then 1.
int VAprinfo::GetThread(double x) const {
    if (const VAprinfoIndexRecord* r = crvPassport.threadList.Find(x)) return r->value;
    return IndexValueAt(threadStraightList, x, 1);
}

// Finds the segment between two neighbouring labels that holds x and picks the radius of the
// circular part it belongs to. A transition between two circular parts takes the smaller radius:
// between 600 and 400 it gives 400.
float VAprinfo::GetPassportCurveRadius(double x) const {
    const VAprinfoPlanCurve* curve = crvPassport.curvePlanList.Find(x);
    if (!curve) return kStraightRadius;
    const auto& labels = curve->label;
    const auto& radii = curve->radius;
    for (std::size_t i = 1; i < labels.size(); ++i) {
        // Both ends are included, so x exactly on a shared label belongs to the earlier segment.
        if (!(labels[i - 1].coord <= x && x <= labels[i].coord)) continue;
        // Odd segments are transitions, even ones circular parts.
        std::size_t first, second;
        // With six labels and two radii, segments 1 and 2 use radius 0, segment 3 compares 0 and
        // 1, and segments 4 and 5 use radius 1. The outer transitions have a circular part on one
        // side only and so take a single radius.
        if (i == 1)
            first = second = 0;
        else if (i == labels.size() - 1 && i % 2 == 1)
            first = second = radii.size() - 1;
        else if (i % 2 == 1)
            first = (i - 3) / 2, second = (i - 1) / 2;
        else
            first = second = i / 2 - 1;
        // Catches a curve with more labels than its radii account for. An empty list is tested as
        // well; testing second is enough, since first is never larger.
        if (radii.empty() || second >= radii.size()) return kStraightRadius;
        return float(std::min(radii[first].radius, radii[second].radius));
    }
    // Reached when the record holds x but no pair of its labels does, for instance with fewer than
    // two labels.
    return kStraightRadius;
}

bool VAprinfo::IsCheckSection(std::int32_t type, double x) const {
    const VAprinfoList<VAprinfoControlAreaRecord>* list = FindCheckSections(type);
    return list && IsCheckSection(*list, x);
}

// Points at the container's own list, so a pass can look the type up once and then ask for many
// coordinates. Null means that the type has no list; a list without records is still returned.
const VAprinfoList<VAprinfoControlAreaRecord>* VAprinfo::FindCheckSections(std::int32_t type) const {
    const auto list = checkSections.find(type);
    return list == checkSections.end() ? nullptr : &list->second;
}

// Gives 0 for a type without a list, for no record at x and for a record with isThere false, so 0
// alone does not tell whether a section is there.
float VAprinfo::GetCheckSectionMo(std::int32_t type, double x) const {
    const auto list = checkSections.find(type);
    if (list == checkSections.end()) return 0;
    return FieldAt(list->second, x, [](const VAprinfoControlAreaRecord& r) { return r.isThere ? r.mo : 0.0f; }, 0.0f);
}

// Follows the same three zero cases as GetCheckSectionMo.
float VAprinfo::GetCheckSectionSko(std::int32_t type, double x) const {
    const auto list = checkSections.find(type);
    if (list == checkSections.end()) return 0;
    return FieldAt(list->second, x, [](const VAprinfoControlAreaRecord& r) { return r.isThere ? r.sko : 0.0f; },
                   0.0f);
}

// With kinds only values 1 and 2 pass; without it IsPresent of the record decides. The copies keep
// their full length even where they cross the section's bounds.
std::vector<VAprinfoIndexRecord> VAprinfo::GetBridges(bool kinds) const {
    return kinds ? bridgeList.GetInRange(absCoordBase, absCoordEnd, IsBridgeKind, false)
                 : bridgeList.GetInRange(absCoordBase, absCoordEnd, VPresentRecord(), false);
}

std::vector<VAprinfoIndexRecord> VAprinfo::GetTunnels(bool kinds) const {
    return kinds ? tonnelList.GetInRange(absCoordBase, absCoordEnd, IsBridgeKind, false)
                 : tonnelList.GetInRange(absCoordBase, absCoordEnd, VPresentRecord(), false);
}

// The filter on value also removes the zero record that Normalize puts into an empty list.
std::vector<VAprinfoChamJointRecord> VAprinfo::GetChamJoints() const {
    return chamJointList.GetInRange(
        absCoordBase, absCoordEnd, [](const VAprinfoChamJointRecord& r) { return r.value != 0; }, false);
}

std::vector<VAprinfoDivisionRecord> VAprinfo::GetDivisions() const {
    // Clipped, unlike the other fixed section queries here: a division from 500 to 2500 in a
    // section from 1000 to 2000 is returned as 1000 to 2000.
    return divisionList.GetInRange(absCoordBase, absCoordEnd, VPresentRecord(), true);
}

std::vector<VAprinfoSwitchRecord> VAprinfo::GetSwitches() const {
    return switchList.GetInRange(absCoordBase, absCoordEnd, VPresentRecord(), false);
}

std::vector<VAprinfoPlanCurve> VAprinfo::GetPassportPlanCurves() const {
    return crvPassport.curvePlanList.GetInRange(absCoordBase, absCoordEnd, VPresentRecord(), false);
}

std::vector<VAprinfoLevelCurve> VAprinfo::GetPassportLevelCurves() const {
    return crvPassport.curveLevelList.GetInRange(absCoordBase, absCoordEnd, VPresentRecord(), false);
}

// Takes no presence filter, so a default width overlapping the section is returned as well.
std::vector<VAprinfoWidthRecord> VAprinfo::GetPassportWidths() const {
    return crvPassport.widthList.GetInRange(absCoordBase, absCoordEnd, false);
}

std::vector<VAprinfoIndexRecord> VAprinfo::GetStraightLevelNorms(double a, double b, bool clip) const {
    return nlevelStraightList.GetInRange(a, b, clip);
}

std::vector<VAprinfoRailRecord> VAprinfo::GetRailsType(double a, double b, bool clip) const {
    return railsType.GetInRange(a, b, clip);
}

std::vector<VAprinfoIndexDescrRecord> VAprinfo::GetRailsBrace(double a, double b, bool clip) const {
    return railsBrace.GetInRange(a, b, clip);
}

// Labels are points and both bounds count, so a joint exactly at absCoordEnd is included, while a
// record that starts there is not.
std::vector<VAprinfoBasicLabel> VAprinfo::GetInsJoints() const {
    return insJointList.GetLabelsInRange(absCoordBase, absCoordEnd);
}

std::vector<VAprinfoCrossing> VAprinfo::GetCrossings() const {
    return crossingList.GetLabelsInRange(absCoordBase, absCoordEnd);
}

std::vector<VAprinfoGNSSLabel> VAprinfo::GetGnssLabels() const { return GetGnssLabels(absCoordBase, absCoordEnd); }

std::vector<VAprinfoGNSSLabel> VAprinfo::GetGnssLabels(double a, double b) const {
    return gnssList.GetLabelsInRange(a, b);
}

std::vector<VAprinfoProfLabel> VAprinfo::GetProfLabels(double a, double b) const {
    return profList.GetLabelsInRange(a, b);
}

// The window includes its lower bound but not its upper one: for x = 100 and d = 2 a joint at 98
// counts and one at 102 does not.
bool VAprinfo::IsInsJointNear(double x, double d) const {
    return std::any_of(insJointList.records.begin(), insJointList.records.end(),
                       [x, d](const VAprinfoBasicLabel& l) { return x - d <= l.coord && l.coord < x + d; });
}

// Returns the first match in list order, not the nearest: joints at 99 and 100 give 99 for x = 100
// and d = 2. The window is that of IsInsJointNear, which tells whether there is a match at all;
// without one the result is a default VWayCoord.
VWayCoord VAprinfo::FindInsJointNear(double x, double d) const {
    for (const VAprinfoBasicLabel& l : insJointList.records)
        if (x - d <= l.coord && l.coord < x + d) return GetWayCoord(l.coord);
    return VWayCoord();
}

// Code 10, way 2 and name N give "10-2 (N)"; empty parts leave the dash and brackets in place.
std::wstring VAprinfo::GetWayTitle() const { return dirCode + L"-" + wayName + L" (" + dirName + L")"; }
