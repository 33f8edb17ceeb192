// The keyed a-priori block: the whole container in one keyed store, its
// header under plain keys, its lists, curve sets, maps and marker lists under
// their member names as prefixes.
#include "calclib/aprinfo/aprinfo.h"

#include "baselib/text.h"
#include "z7flib/tagstore.h"

namespace {

// The lists in the order of the block: those before "speedStatus" and
// "speedDescription", then those after them. A walk calls f(name, list).
template <class A, class F>
void WalkFirstLists(A& a, F&& f) {
    // The calls are joined by comma operators, so they run from left to right and the lists are
    // handled in the order written. A is deduced as a const container when saving and as a plain
    // one when loading, so a list added here is both saved and loaded; one left out is neither.
    f(L"kmList", a.kmList), f(L"pchList", a.pchList), f(L"divisionList", a.divisionList),
        f(L"wayCatList", a.wayCatList), f(L"wayClassList", a.wayClassList), f(L"lineClassList", a.lineClassList),
        f(L"pntList", a.pntList), f(L"bridgeList", a.bridgeList), f(L"tonnelList", a.tonnelList),
        f(L"switchList", a.switchList), f(L"speedList", a.speedList), f(L"speedExpList", a.speedExpList),
        f(L"speedTmpList", a.speedTmpList), f(L"speedProjList", a.speedProjList);
}

// This is a separate walk so that SaveTags and LoadTags can handle "speedStatus" and
// "speedDescription" between the two groups.
template <class A, class F>
void WalkSecondLists(A& a, F&& f) {
    f(L"nwidthStraightList", a.nwidthStraightList), f(L"nlevelStraightList", a.nlevelStraightList),
        f(L"threadStraightList", a.threadStraightList), f(L"spalaList", a.spalaList), f(L"holeList", a.holeList),
        f(L"routeList", a.routeList), f(L"wobLeftList", a.wobLeftList), f(L"wobRightList", a.wobRightList),
        f(L"profList", a.profList), f(L"repairList", a.repairList), f(L"crossingList", a.crossingList),
        f(L"chamJointList", a.chamJointList), f(L"testrunList", a.testrunList), f(L"chrouteList", a.chrouteList),
        f(L"railsType", a.railsType), f(L"railsBrace", a.railsBrace), f(L"insJointList", a.insJointList),
        f(L"trafficList", a.trafficList), f(L"rfidList", a.rfidList), f(L"subgradeList", a.subgradeList);
}

// The texts of the header after "mode".
template <class A, class F>
void WalkNames(A& a, F&& f) {
    f(L"dirCode", a.dirCode), f(L"dirName", a.dirName), f(L"stName", a.stName), f(L"stCode", a.stCode),
        f(L"parkName", a.parkName), f(L"fileName", a.fileName), f(L"wayName", a.wayName);
}

template <class C, class F>
void WalkCurveLists(C& c, F&& f) {
    f(L"curvePlanList", c.curvePlanList), f(L"curveLevelList", c.curveLevelList), f(L"zlLevelList", c.zlLevelList),
        f(L"zlPlanList", c.zlPlanList), f(L"zlRichList", c.zlRichList), f(L"widthList", c.widthList),
        f(L"threadList", c.threadList);
}

// The cast goes through the unsigned type so that the high half is dropped modulo 2^32: a stored
// 4294967301 gives 5, 4294967295 gives -1, and a stored -1 stays -1.
std::int32_t Low32(std::int64_t value) { return static_cast<std::int32_t>(static_cast<std::uint32_t>(value)); }

}  // namespace

// The prefix keeps two sets in one store apart: under crvFact the plan curves go to
// "crvFact.curvePlanList", under crvPassport to "crvPassport.curvePlanList".
bool VAprinfoCurveSet::SaveTags(VTagStore& store, const std::wstring& prefix) const {
    WalkCurveLists(*this, [&](const wchar_t* name, const auto& list) { list.SaveTags(store, prefix + L"." + name); });
    store.SetString(prefix + L".dataSource", dataSource);
    return true;
}

bool VAprinfoCurveSet::LoadTags(const VTagStore& store, const std::wstring& prefix) {
    WalkCurveLists(*this, [&](const wchar_t* name, auto& list) { list.LoadTags(store, prefix + L"." + name); });
    // A missing key gives kNoText, so the previous source text does not survive a load.
    dataSource = store.GetString(prefix + L".dataSource", kNoText);
    return true;
}

// The store is emptied first, so whatever a caller put into it before this call is lost; extra
// keys have to be added afterwards.
bool VAprinfo::SaveTags(VTagStore& store) const {
    store.Clear();
    // This is written as true whatever the container's own load state is.
    store.SetBool(L"isLoaded", true);
    store.SetBool(L"error", error);
    store.SetString(L"message", message);
    store.SetString(L"mode", mode);
    store.SetInt64(L"dirType", dirType);
    store.SetInt64(L"defaultKmLength", defaultKmLength);
    WalkNames(*this, [&](const wchar_t* key, const std::wstring& text) { store.SetString(key, text); });

    // An entry here is a bare number, so it is stored under the record key itself, with an empty
    // field name. LoadTags builds its keys with the same empty name, and the two must stay alike.
    store.SetInt64(L"checkSectionTypes.recCount", static_cast<std::int64_t>(checkSectionTypes.size()));
    std::uint64_t i = 0;
    for (std::int32_t type : checkSectionTypes) store.SetInt64(MakeRecordKey(L"checkSectionTypes", i++, L""), type);
    // The count and the entries are spelled differently.
    store.SetInt64(L"ekasuiWayCode.recCount", static_cast<std::int64_t>(ekasuiWayCode.size()));
    // The index starts again for the new list. It is advanced only in the second of the two calls
    // below, so both halves of a pair get the same number: the first pair is "first" and "second"
    // of record 0.
    i = 0;
    for (const auto& [code, value] : ekasuiWayCode) {
        store.SetString(MakeRecordKey(L"ekasuiCode", i, L"first"), code);
        store.SetString(MakeRecordKey(L"ekasuiCode", i++, L"second"), value);
    }

    store.SetWayCoord(L"section.start", section.start);
    store.SetWayCoord(L"section.end", section.end);
    store.SetDouble(L"absCoordBase", absCoordBase);
    store.SetDouble(L"absCoordEnd", absCoordEnd);
    store.SetTime(L"dateComp", dateComp);
    store.SetTime(L"dateRide", dateRide);
    store.SetTime(L"dateMakeinfo", dateMakeinfo);

    const auto saveList = [&](const wchar_t* name, const auto& list) { list.SaveTags(store, name); };
    WalkFirstLists(*this, saveList);
    store.SetInt64(L"speedStatus", speedStatus);
    store.SetString(L"speedDescription", speedDescription);
    WalkSecondLists(*this, saveList);

    store.SetInt64(L"checkSections.recCount", static_cast<std::int64_t>(checkSections.size()));
    i = 0;
    // The type and its whole list share one index. The record key of "second" serves as the prefix
    // of the list, so the list's own records lie one level below it.
    for (const auto& [type, list] : checkSections) {
        store.SetInt64(MakeRecordKey(L"checkSections", i, L"first"), type);
        list.SaveTags(store, MakeRecordKey(L"checkSections", i++, L"second"));
    }
    markers.SaveTags(store, L"markers");
    markers_passport.SaveTags(store, L"markers_passport");
    crvFact.SaveTags(store, L"crvFact");
    crvPassport.SaveTags(store, L"crvPassport");
    gnssList.SaveTags(store, L"gnssList");
    return true;
}

// "isLoaded" is not read: the load state is the reader's.
bool VAprinfo::LoadTags(const VTagStore& store) {
    // The state is set before anything is read. Nothing below can turn the result to false,
    // because missing keys are filled with defaults.
    SetLoaded(2);
    error = store.GetBool(L"error", false);
    message = store.GetString(L"message", kNoText);
    mode = store.GetString(L"mode", kNoText);
    dirType = Low32(store.GetInt64(L"dirType", 0));
    defaultKmLength = Low32(store.GetInt64(L"defaultKmLength", 0));
    WalkNames(*this, [&](const wchar_t* key, std::wstring& text) { text = store.GetString(key, kNoText); });

    // The first entry of a code wins.
    ekasuiWayCode.clear();
    // The count comes from "ekasuiWayCode" and the entries from "ekasuiCode", as SaveTags writes
    // them. If the count is higher than the pairs present, the surplus indexes read as kNoText for
    // both code and value, and try_emplace keeps at most one such entry.
    const std::uint64_t codes = GetStoredCount(store, L"ekasuiWayCode.recCount");
    for (std::uint64_t i = 0; i < codes; ++i) {
        const std::wstring& value = store.GetString(MakeRecordKey(L"ekasuiCode", i, L"second"), kNoText);
        ekasuiWayCode.try_emplace(store.GetString(MakeRecordKey(L"ekasuiCode", i, L"first"), kNoText), value);
    }

    // The size is not among the stored keys, so it is set here and does not keep the value from
    // before the load.
    section.size = kKmRangeSize;
    section.start = store.GetWayCoord(L"section.start");
    section.end = store.GetWayCoord(L"section.end");
    absCoordBase = store.GetDouble(L"absCoordBase", 0);
    absCoordEnd = store.GetDouble(L"absCoordEnd", 0);
    dateComp = store.GetTime(L"dateComp");
    dateRide = store.GetTime(L"dateRide");
    dateMakeinfo = store.GetTime(L"dateMakeinfo");

    const auto loadList = [&](const wchar_t* name, auto& list) { list.LoadTags(store, name); };
    WalkFirstLists(*this, loadList);
    speedStatus = Low32(store.GetInt64(L"speedStatus", 0));
    speedDescription = store.GetString(L"speedDescription", kNoText);
    WalkSecondLists(*this, loadList);

    // The old types go first, so the result does not mix two loads. An index without a stored
    // value reads as type 0.
    checkSectionTypes.clear();
    const std::uint64_t types = GetStoredCount(store, L"checkSectionTypes.recCount");
    for (std::uint64_t i = 0; i < types; ++i)
        checkSectionTypes.insert(Low32(store.GetInt64(MakeRecordKey(L"checkSectionTypes", i, L""), 0)));
    // This has to come after the clear and the loop above, since the clear would drop whatever it
    // added earlier.
    AddDefaultCheckSectionTypes();

    // The first entry of a type wins.
    checkSections.clear();
    // The list is declared inside the loop, so nothing of one entry is carried into the next. For
    // a repeated type the list is still read, but try_emplace leaves the existing entry alone and
    // the new list is dropped at the end of the pass.
    const std::uint64_t sections = GetStoredCount(store, L"checkSections.recCount");
    for (std::uint64_t i = 0; i < sections; ++i) {
        const std::int32_t type = Low32(store.GetInt64(MakeRecordKey(L"checkSections", i, L"first"), 0));
        VAprinfoList<VAprinfoControlAreaRecord> list;
        list.LoadTags(store, MakeRecordKey(L"checkSections", i, L"second"));
        checkSections.try_emplace(type, std::move(list));
    }
    // This runs on the filled map; called before the clear above, its work would be undone.
    EnsureCheckSectionLists();

    // The prefixes from here to the end must match those in SaveTags letter for letter, because a
    // prefix that differs finds no keys and no error is reported.
    markers.LoadTags(store, L"markers");
    markers_passport.LoadTags(store, L"markers_passport");
    crvFact.LoadTags(store, L"crvFact");
    crvPassport.LoadTags(store, L"crvPassport");
    gnssList.LoadTags(store, L"gnssList");
    return true;
}
