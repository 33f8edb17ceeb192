// Completion of freshly read a-priori data with defaults over the data
// section, the reset of the container and its control-section lists.
#include "calclib/aprinfo/aprinfo.h"

namespace {

// The control-section types 0..10 (level, gauge, inclinations, wear,
// non-working face wear, ballast shoulders, crib filling).
constexpr std::int32_t kLastCheckSectionType = 10;

// Way category by the largest passenger speed: above the speed, the category.
struct WayCategoryBand {
    // Exclusive bound: a speed equal to it falls through to the next band, so 141 gives category 0
    // but 140 gives 1.
    int above;
    std::int32_t category;
};
// Must stay in falling order of speed, because the first band that matches wins; with 40 in front,
// 150 would get category 5 instead of 0.
const WayCategoryBand kWayCategories[] = {{200, -1}, {140, 0}, {120, 1}, {100, 2}, {80, 3}, {60, 4}, {40, 5}};
constexpr std::int32_t kSlowestWayCategory = 6;

std::int32_t WayCategoryOf(int speed) {
    for (const WayCategoryBand& band : kWayCategories)
        if (speed > band.above) return band.category;
    return kSlowestWayCategory;
}

// An empty list gets the record and is marked as holding a default.
template <class T>
void AddDefault(VAprinfoList<T>& list, const T& record) {
    // A single source record keeps the default out, even if it covers only part of the section;
    // the gaps are then answered by the fallback values of the queries.
    if (!list.IsEmpty()) return;
    list.Add(record);
    // Has to follow Add, which sets the flag back to false.
    list.isDefault = true;
}

// For lists that must stay empty when nothing was read: only the flag tells that they were
// normalised.
template <class T>
void MarkIfEmpty(VAprinfoList<T>& list) {
    if (list.IsEmpty()) list.isDefault = true;
}

}  // namespace

// Adds the type numbers only; the lists come from EnsureCheckSectionLists, which therefore has to
// run afterwards.
void VAprinfo::AddDefaultCheckSectionTypes() {
    for (std::int32_t type = 0; type <= kLastCheckSectionType; ++type) checkSectionTypes.insert(type);
}

// try_emplace leaves a list that already exists untouched, so repeated calls lose no records.
// Normalize gives defaults only to lists present in the map, so a type needs its entry before
// that.
void VAprinfo::EnsureCheckSectionLists() {
    for (std::int32_t type : checkSectionTypes) checkSections.try_emplace(type);
}

void VAprinfo::Clear() {
    loadState = 0;
    message = kAprinfoNotLoaded;
    error = false;
    mode.clear();
    dirCode.clear();
    dirName.clear();
    wayName.clear();
    dateComp.Reset();
    section = VKmRange();
    absCoordBase = absCoordEnd = 0;
    speedStatus = 0;
    kmList.Clear();
    pchList.Clear();
    divisionList.Clear();
    wayCatList.Clear();
    wayClassList.Clear();
    lineClassList.Clear();
    pntList.Clear();
    bridgeList.Clear();
    tonnelList.Clear();
    switchList.Clear();
    speedList.Clear();
    speedTmpList.Clear();
    speedProjList.Clear();
    nwidthStraightList.Clear();
    nlevelStraightList.Clear();
    threadStraightList.Clear();
    spalaList.Clear();
    holeList.Clear();
    routeList.Clear();
    wobLeftList.Clear();
    wobRightList.Clear();
    profList.Clear();
    rfidList.Clear();
    // Empties the lists but keeps their map entries, so the known types still get a default at the
    // next Normalize and FindCheckSections still finds them.
    for (auto& entry : checkSections) entry.second.Clear();
    repairList.Clear();
    crossingList.Clear();
    chamJointList.Clear();
    insJointList.Clear();
    crvFact.Clear();
    crvPassport.Clear();
    chrouteList.Clear();
    railsType.Clear();
    railsBrace.Clear();
    trafficList.Clear();
    testrunList.Clear();
    gnssList.Clear();
    subgradeList.Clear();
}

// The order of the steps matters: later defaults are derived from lists completed earlier, such as
// way categories from distances and speeds.
void VAprinfo::Normalize() {
    // Without kilometres there is no section to spread defaults over, so the lists and their flags
    // stay as they were read.
    if (kmList.IsEmpty()) return;
    const double a = absCoordBase, b = absCoordEnd;

    for (VAprinfoKmRecord& km : kmList.records)
        if (km.pk.empty()) km.BuildPkList();
    AddDefault(nwidthStraightList, IndexRecordOver<VAprinfoIndexRecord>(a, b, 1520));
    AddDefault(nlevelStraightList, IndexRecordOver<VAprinfoIndexRecord>(a, b, 0));
    AddDefault(wobLeftList, RecordOver<VAprinfoWobRecord>(a, b));
    AddDefault(wobRightList, RecordOver<VAprinfoWobRecord>(a, b));
    VAprinfoPntRecord point = RecordOver<VAprinfoPntRecord>(a, b);
    // The middle of the section: 1000 to 3000 gives 2000.
    point.axis = (a + b) / 2;
    AddDefault(pntList, point);
    VAprinfoDistRecord distance = RecordOver<VAprinfoDistRecord>(a, b);
    distance.pchCode = L"0";
    AddDefault(pchList, distance);
    AddDefault(divisionList, RecordOver<VAprinfoDivisionRecord>(a, b));
    // Must come before the speed default, after which the list is no longer empty and missing
    // speeds could not be told from read ones.
    if (speedList.IsEmpty()) speedStatus = 0;
    AddDefault(speedList, RecordOver<VAprinfoSpeedRecord>(a, b));
    AddDefault(speedExpList, RecordOver<VAprinfoSpeedRecord>(a, b));
    AddDefault(speedProjList, RecordOver<VAprinfoSpeedRecord>(a, b));
    AddDefault(speedTmpList, RecordOver<VAprinfoTempSpeedRecord>(a, b));
    VAprinfoSpalaRecord sleepers = IndexRecordOver<VAprinfoSpalaRecord>(a, b, 2);
    // GetSpalaOriginalType reads this field and not value, so the default has to fill both.
    sleepers.value_original = 2;
    AddDefault(spalaList, sleepers);
    AddDefault(bridgeList, IndexRecordOver<VAprinfoIndexRecord>(a, b, 0));
    AddDefault(tonnelList, IndexRecordOver<VAprinfoIndexRecord>(a, b, 0));
    // Way categories from the passenger speeds, after the speed defaults.
    if (wayCatList.IsEmpty()) {
        // One category per distance record, from the largest category 0 speed that overlaps it:
        // speeds of 80 and 120 give 120, which is not above 120, so way category 2. pchList has
        // its default by now, so at least one record results.
        for (const VAprinfoDistRecord& pch : pchList.records) {
            const int speed = GetMaxSpeedInRange(0, pch.base, pch.end);
            wayCatList.Add(IndexRecordOver<VAprinfoIndexRecord>(pch.base, pch.end, WayCategoryOf(speed)));
        }
        // Set after the loop, since each Add clears it.
        wayCatList.isDefault = true;
    }
    AddDefault(holeList, IndexRecordOver<VAprinfoIndexRecord>(a, b, 36));
    AddDefault(switchList, RecordOver<VAprinfoSwitchRecord>(a, b));
    AddDefault(routeList, RecordOver<VAprinfoBasicRecord>(a, b));
    AddDefault(threadStraightList, IndexRecordOver<VAprinfoIndexRecord>(a, b, 1));
    // The curve sets read the straight norms and the reference rail above.
    for (VAprinfoCurveSet* curves : {&crvPassport, &crvFact}) {
        if (curves->curvePlanList.IsEmpty()) curves->BuildDefaultPlan(a, b, *this);
        if (curves->curveLevelList.IsEmpty()) curves->BuildDefaultLevel(a, b, *this);
        if (curves->widthList.IsEmpty()) curves->AddDefaultWidth(a, b);
        if (curves->threadList.IsEmpty()) {
            // The straight list has at least one record by now, its own or the default. The flag
            // is copied after the loop because Add clears it, so threads taken from source data do
            // not count as a default.
            for (const VAprinfoIndexRecord& thread : threadStraightList.records) curves->threadList.Add(thread);
            curves->threadList.isDefault = threadStraightList.isDefault;
        }
    }
    AddDefault(chrouteList, IndexRecordOver<VAprinfoIndexRecord>(a, b, 0));
    for (auto& entry : checkSections) AddDefault(entry.second, RecordOver<VAprinfoControlAreaRecord>(a, b));
    AddDefault(repairList, RecordOver<VAprinfoRepairRecord>(a, b));
    AddDefault(testrunList, RecordOver<VAprinfoTestrunRecord>(a, b));
    // Code 2 gives 180 mm in RailHeightOf and no wear correction, the same answers as where no
    // rail record lies.
    VAprinfoRailRecord rails = IndexRecordOver<VAprinfoRailRecord>(a, b, 2);
    rails.descr = TEXT_R65;
    rails.head = 75;
    AddDefault(railsType, rails);
    VAprinfoIndexDescrRecord fastening = IndexRecordOver<VAprinfoIndexDescrRecord>(a, b, 1);
    fastening.descr = TEXT_K2;
    AddDefault(railsBrace, fastening);
    // Value 0 keeps this record out of GetChamJoints, which drops zeros.
    AddDefault(chamJointList, IndexRecordOver<VAprinfoChamJointRecord>(a, b, 0));
    AddDefault(trafficList, RecordOver<VAprinfoTrafficRecord>(a, b));
    AddDefault(wayClassList, IndexRecordOver<VAprinfoIndexRecord>(a, b, 0));
    AddDefault(subgradeList, RecordOver<VAprinfoObjectDescrRecord>(a, b));
    // No record is made up here: a label query would return it as if it had been read.
    MarkIfEmpty(insJointList);
    MarkIfEmpty(crossingList);
    MarkIfEmpty(profList);
    MarkIfEmpty(rfidList);
    MarkIfEmpty(gnssList);
}
