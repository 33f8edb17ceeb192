// Completion of freshly read a-priori data with defaults over the data
// section, and the reset of the container.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calclib/aprinfofixture.h"
#include "calclib/aprinfo/aprinfo.h"

using namespace calctest;

namespace {

// The data section all expected defaults have to cover, exactly two kilometres long.
constexpr double kBase = 10000, kEnd = 12000;

// Kilometres 10 and 11 without pickets, and nothing else.
VAprinfo KmOnly() {
    VAprinfo aprinfo(1);
    aprinfo.absCoordBase = kBase;
    aprinfo.absCoordEnd = kEnd;
    // A value other than 0, so that the tests can see whether Normalize resets it. It goes to 0
    // when the speeds are filled in and stays 3 when they were loaded.
    aprinfo.speedStatus = 3;
    for (std::int32_t km : {10, 11}) {
        // Kilometre 10 gets 10000 to 11000 and kilometre 11 gets 11000 to 12000, so together they
        // fill the section without a gap.
        VAprinfoKmRecord record = RecordOver<VAprinfoKmRecord>(kBase + (km - 10) * 1000, kBase + (km - 9) * 1000);
        record.km = km;
        record.len = 1000;
        aprinfo.kmList.Add(record);
    }
    return aprinfo;
}

// A defaulted list holds a single record over the whole section and carries the isDefault flag, by
// which it can be told from loaded data. The size check returns from this function before
// records[0] is read from an empty list.
template <class T>
void ExpectOneDefault(const VAprinfoList<T>& list, const char* name) {
    SCOPED_TRACE(name);
    ASSERT_EQ(list.Size(), 1u);
    EXPECT_TRUE(list.isDefault);
    EXPECT_EQ(list.records[0].base, kBase);
    EXPECT_EQ(list.records[0].end, kEnd);
}

// Expects the state of a set that had no curves at all: one absent plan curve, zero lines of the
// type for no curves, a constant width of 1520 and reference rail 1. It applies to the passport
// set and the measured set alike.
void ExpectDefaultCurveSet(const VAprinfoCurveSet& set) {
    ExpectOneDefault(set.curvePlanList, "curvePlanList");
    EXPECT_FALSE(set.curvePlanList.records[0].isThere);
    ExpectOneDefault(set.curveLevelList, "curveLevelList");
    // The three zero lines have the same type. They are listed by pointer so that the loop checks
    // the lists themselves without copying them.
    for (const auto* line : {&set.zlPlanList, &set.zlRichList, &set.zlLevelList}) {
        ExpectOneDefault(*line, "zero line");
        EXPECT_EQ(line->records[0].zlType, kZLNoCurves);
        EXPECT_EQ(line->records[0].value_base, 0);
    }
    ExpectOneDefault(set.widthList, "widthList");
    EXPECT_EQ(set.widthList.records[0].width_begin, 1520.0f);
    EXPECT_EQ(set.widthList.records[0].width_end, 1520.0f);
    ExpectOneDefault(set.threadList, "threadList");
    EXPECT_EQ(set.threadList.records[0].value, 1);
}

TEST(AprinfoNormalize, KilometresOnly) {
    VAprinfo aprinfo = KmOnly();
    aprinfo.Normalize();
    // Completing the data does not mark it as loaded; that takes a separate SetLoaded call.
    EXPECT_FALSE(aprinfo.IsLoaded());
    // Empty picket lists are built here, ten pickets to a kilometre. The kilometre list itself
    // came from the source and so stays unflagged.
    for (const VAprinfoKmRecord& km : aprinfo.kmList.records) EXPECT_EQ(km.pk.size(), 10u);
    EXPECT_FALSE(aprinfo.kmList.isDefault);

    ExpectOneDefault(aprinfo.nwidthStraightList, "nwidthStraightList");
    EXPECT_EQ(aprinfo.nwidthStraightList.records[0].value, 1520);
    ExpectOneDefault(aprinfo.nlevelStraightList, "nlevelStraightList");
    ExpectOneDefault(aprinfo.wobLeftList, "wobLeftList");
    ExpectOneDefault(aprinfo.wobRightList, "wobRightList");
    EXPECT_FALSE(aprinfo.wobRightList.records[0].isThere);
    ExpectOneDefault(aprinfo.pntList, "pntList");
    // The point is put in the middle of the section, (10000 + 12000) / 2.
    EXPECT_EQ(aprinfo.pntList.records[0].axis, 11000);
    ExpectOneDefault(aprinfo.pchList, "pchList");
    EXPECT_EQ(aprinfo.pchList.records[0].pchCode, L"0");
    EXPECT_EQ(aprinfo.pchList.records[0].distType, L"ПЧ");
    ExpectOneDefault(aprinfo.divisionList, "divisionList");
    EXPECT_EQ(aprinfo.divisionList.records[0].distType, L"ПЧ");
    ExpectOneDefault(aprinfo.speedList, "speedList");
    EXPECT_FALSE(aprinfo.speedList.records[0].spd.HasAny());
    EXPECT_EQ(aprinfo.speedStatus, 0);
    ExpectOneDefault(aprinfo.speedExpList, "speedExpList");
    ExpectOneDefault(aprinfo.speedProjList, "speedProjList");
    ExpectOneDefault(aprinfo.speedTmpList, "speedTmpList");
    EXPECT_EQ(aprinfo.speedTmpList.records[0].reason_full, L"Не определён");
    EXPECT_EQ(aprinfo.speedTmpList.records[0].reason_short, L"НО");
    ExpectOneDefault(aprinfo.spalaList, "spalaList");
    EXPECT_EQ(aprinfo.GetSpalaType(kBase), 2);
    EXPECT_EQ(aprinfo.GetSpalaOriginalType(kBase), 2);
    ExpectOneDefault(aprinfo.bridgeList, "bridgeList");
    ExpectOneDefault(aprinfo.tonnelList, "tonnelList");
    ExpectOneDefault(aprinfo.wayCatList, "wayCatList");
    // Without speeds the category is 6, the same as for a section with no passenger speeds.
    EXPECT_EQ(aprinfo.wayCatList.records[0].value, 6);
    ExpectOneDefault(aprinfo.holeList, "holeList");
    EXPECT_EQ(aprinfo.GetHoleDiameter(kBase), 36);
    ExpectOneDefault(aprinfo.switchList, "switchList");
    EXPECT_FALSE(aprinfo.switchList.records[0].isThere);
    EXPECT_EQ(aprinfo.switchList.records[0].uid, 0xFFFFFFFFu);
    ExpectOneDefault(aprinfo.routeList, "routeList");
    ExpectOneDefault(aprinfo.threadStraightList, "threadStraightList");
    EXPECT_EQ(aprinfo.threadStraightList.records[0].value, 1);
    ExpectDefaultCurveSet(aprinfo.crvPassport);
    ExpectDefaultCurveSet(aprinfo.crvFact);
    ExpectOneDefault(aprinfo.chrouteList, "chrouteList");
    ASSERT_EQ(aprinfo.checkSections.size(), 11u);
    // Each type has a list with a default record over the section, yet the query says no. A
    // covering record alone does not make a check section; the same holds for the subgrade below.
    for (const auto& [type, list] : aprinfo.checkSections) {
        ExpectOneDefault(list, "checkSections");
        EXPECT_FALSE(aprinfo.IsCheckSection(type, kBase));
    }
    ExpectOneDefault(aprinfo.repairList, "repairList");
    ExpectOneDefault(aprinfo.testrunList, "testrunList");
    ExpectOneDefault(aprinfo.railsType, "railsType");
    EXPECT_EQ(aprinfo.railsType.records[0].value, 2);
    EXPECT_EQ(aprinfo.railsType.records[0].descr, L"\u0440" L"65");
    EXPECT_EQ(aprinfo.railsType.records[0].head, 75);
    ExpectOneDefault(aprinfo.railsBrace, "railsBrace");
    EXPECT_EQ(aprinfo.railsBrace.records[0].value, 1);
    EXPECT_EQ(aprinfo.railsBrace.records[0].descr, L"\u041a" L"2");
    ExpectOneDefault(aprinfo.chamJointList, "chamJointList");
    ExpectOneDefault(aprinfo.trafficList, "trafficList");
    ExpectOneDefault(aprinfo.wayClassList, "wayClassList");
    ExpectOneDefault(aprinfo.subgradeList, "subgradeList");
    EXPECT_FALSE(aprinfo.IsSubgrade(kBase));

    // Labels are only marked.
    EXPECT_TRUE(aprinfo.insJointList.IsEmpty() && aprinfo.insJointList.isDefault);
    EXPECT_TRUE(aprinfo.crossingList.IsEmpty() && aprinfo.crossingList.isDefault);
    EXPECT_TRUE(aprinfo.profList.IsEmpty() && aprinfo.profList.isDefault);
    EXPECT_TRUE(aprinfo.rfidList.IsEmpty() && aprinfo.rfidList.isDefault);
    EXPECT_TRUE(aprinfo.gnssList.IsEmpty() && aprinfo.gnssList.isDefault);
    // The line class list is left alone: it is neither filled nor flagged, unlike the label lists
    // above, which are flagged while empty.
    EXPECT_TRUE(aprinfo.lineClassList.IsEmpty());
    EXPECT_FALSE(aprinfo.lineClassList.isDefault);
}

TEST(AprinfoNormalize, SourceDataStays) {
    VAprinfo aprinfo = KmOnly();
    // One picket is enough for the list to count as given, so this kilometre keeps it while the
    // next one, still empty, gets its ten.
    aprinfo.kmList.records[0].pk.resize(1);
    // The record covers only 10 m of the section. Normalize fills empty lists and does not close
    // gaps in loaded ones, so the list keeps its single record and stays unflagged.
    aprinfo.holeList.Add(IndexRecordOver<VAprinfoIndexRecord>(kBase, kBase + 10, 32));
    aprinfo.speedList.Add(SpeedOver(kBase, kEnd, {{0, 80}}));
    aprinfo.Normalize();
    EXPECT_EQ(aprinfo.kmList.records[0].pk.size(), 1u);
    EXPECT_EQ(aprinfo.kmList.records[1].pk.size(), 10u);
    EXPECT_EQ(aprinfo.holeList.Size(), 1u);
    EXPECT_FALSE(aprinfo.holeList.isDefault);
    EXPECT_EQ(aprinfo.speedStatus, 3);

    // With a data section but no kilometres, nothing is completed and no flag is set, not even on
    // the label lists. The check section entry can still be looked up.
    VAprinfo empty(1);
    empty.absCoordEnd = kEnd;
    empty.Normalize();
    EXPECT_TRUE(empty.holeList.IsEmpty());
    EXPECT_FALSE(empty.holeList.isDefault);
    EXPECT_TRUE(empty.crvPassport.curvePlanList.IsEmpty());
    EXPECT_FALSE(empty.insJointList.isDefault);
    EXPECT_TRUE(empty.checkSections.at(3).IsEmpty());
}

TEST(AprinfoNormalize, WayCategoriesFromPassengerSpeeds) {
    // The highest passenger speed within the distance decides, so 120 with 160 gives category 0.
    // The pairs mark the steps: 141 gives 0 but 140 gives 1, and 101 gives 2 but 100 gives 3.
    // Above 200 the result is -1, and freight speeds do not count, so freight alone ends at 6 like
    // a speed of 40.
    const struct {
        const char* name;
        std::vector<std::pair<std::uint16_t, int>> speeds;  // one record each, inside the distance
        std::int32_t category;
    } cases[] = {
        {"120 and 160", {{0, 120}, {0, 160}}, 0},
        {"40", {{0, 40}}, 6},
        {"freight only", {{1, 160}}, 6},
        {"201", {{0, 201}}, -1},
        {"200", {{0, 200}}, 0},
        {"141", {{0, 141}}, 0},
        {"140", {{0, 140}}, 1},
        {"101", {{0, 101}}, 2},
        {"100", {{0, 100}}, 3},
        {"61", {{0, 61}}, 4},
        {"41", {{0, 41}}, 5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VAprinfo aprinfo = KmOnly();
        // One distance over the section gives one category record over the section.
        aprinfo.pchList.Add(RecordOver<VAprinfoDistRecord>(kBase, kEnd));
        double at = kBase;
        for (const auto& [category, speed] : c.speeds) {
            // The speeds lie side by side in records of 100 m, so the result has to come from the
            // whole distance and not from one point.
            aprinfo.speedList.Add(SpeedOver(at, at + 100, {{category, speed}}));
            at += 100;
        }
        aprinfo.Normalize();
        ExpectOneDefault(aprinfo.wayCatList, "wayCatList");
        EXPECT_EQ(aprinfo.wayCatList.records[0].value, c.category);
    }
    VAprinfo two = KmOnly();
    two.pchList.Add(RecordOver<VAprinfoDistRecord>(kBase, 11000));
    two.pchList.Add(RecordOver<VAprinfoDistRecord>(11000, kEnd));
    two.speedList.Add(SpeedOver(kBase, 11000, {{0, 160}}));
    two.speedList.Add(SpeedOver(11000, kEnd, {{0, 80}}));
    two.Normalize();
    ASSERT_EQ(two.wayCatList.Size(), 2u);
    // The categories are worked out from loaded speeds, but the list still counts as defaulted
    // because it was not read from the source.
    EXPECT_TRUE(two.wayCatList.isDefault);
    EXPECT_EQ(two.GetWayClass(kBase), 0);  // way class is a list of its own
    EXPECT_EQ(two.wayCatList.records[0].value, 0);
    // Each distance uses its own speeds: 160 gives 0 in the first and 80 gives 4 in the second,
    // whose record starts at the border, 11000.
    EXPECT_EQ(two.wayCatList.records[1].value, 4);
    EXPECT_EQ(two.wayCatList.records[1].base, 11000);
}

TEST(AprinfoNormalize, CurveSetsWithCurves) {
    VAprinfo aprinfo = KmOnly();
    // Two records with different values make it visible later whether a curve set copied this list
    // or received a default of its own.
    aprinfo.threadStraightList.Add(IndexRecordOver<VAprinfoIndexRecord>(kBase, 11000, -1));
    aprinfo.threadStraightList.Add(IndexRecordOver<VAprinfoIndexRecord>(11000, kEnd, 1));
    VAprinfoPlanCurve curve = RecordOver<VAprinfoPlanCurve>(10500, 10700);
    curve.isThere = true;
    aprinfo.crvPassport.curvePlanList.Add(curve);
    // Only the passport gets a width record. The measured set has the same curve but no widths, so
    // the two sets test both branches.
    aprinfo.crvPassport.widthList.Add(RecordOver<VAprinfoWidthRecord>(10500, 10700));
    aprinfo.crvFact.curvePlanList.Add(curve);
    aprinfo.Normalize();
    // The passport's loaded lines stay; its empty reference rail takes the
    // straights' records and their flag.
    EXPECT_EQ(aprinfo.crvPassport.curvePlanList.Size(), 1u);
    ASSERT_EQ(aprinfo.crvPassport.widthList.Size(), 1u);
    EXPECT_FALSE(aprinfo.crvPassport.widthList.isDefault);
    ASSERT_EQ(aprinfo.crvPassport.threadList.Size(), 2u);
    EXPECT_EQ(aprinfo.crvPassport.threadList.records[0].value, -1);
    EXPECT_FALSE(aprinfo.crvPassport.threadList.isDefault);
    // In a set that has curves an empty plan zero line stays empty, since a line without curves
    // would contradict them. The level line is still filled, as no level curve was loaded.
    EXPECT_TRUE(aprinfo.crvPassport.zlPlanList.IsEmpty());
    ExpectOneDefault(aprinfo.crvPassport.zlLevelList, "zlLevelList");
    // Without a width list the default width is added.
    ExpectOneDefault(aprinfo.crvFact.widthList, "widthList");
    EXPECT_EQ(aprinfo.crvFact.widthList.records[0].Radius, 50000.0f);
    EXPECT_EQ(aprinfo.crvFact.threadList.Size(), 2u);

    // A defaulted straight list passes its flag on.
    VAprinfo defaults = KmOnly();
    // This time the straights are empty, so they are defaulted first and the passport then takes
    // over that record together with its flag. The order inside Normalize matters for this.
    defaults.crvPassport.curvePlanList.Add(curve);
    defaults.Normalize();
    ExpectOneDefault(defaults.crvPassport.threadList, "threadList");
}

TEST(AprinfoNormalize, ClearKeepsTheControlSectionEntries) {
    VAprinfo aprinfo = MakeWay();
    aprinfo.stName = L"Станция";
    aprinfo.speedExpList.Add(SpeedOver(kBase, kEnd, {{0, 60}}));
    aprinfo.Normalize();
    aprinfo.SetLoaded(2);
    // The text is emptied and the error flag set, so that the checks below see Clear restoring
    // both and not merely leaving them as they were.
    aprinfo.message.clear();
    aprinfo.error = true;
    aprinfo.Clear();
    EXPECT_FALSE(aprinfo.IsLoaded());
    EXPECT_EQ(aprinfo.message, L"Загрузка не производилась");
    EXPECT_FALSE(aprinfo.error);
    EXPECT_EQ(aprinfo.dirCode, L"");
    EXPECT_EQ(aprinfo.absCoordEnd, 0);
    EXPECT_TRUE(aprinfo.kmList.IsEmpty() && aprinfo.speedList.IsEmpty() && aprinfo.railsType.IsEmpty());
    EXPECT_TRUE(aprinfo.crvPassport.curvePlanList.IsEmpty() && aprinfo.crvFact.widthList.IsEmpty());
    EXPECT_TRUE(aprinfo.insJointList.IsEmpty() && aprinfo.gnssList.IsEmpty());
    // Flags stay; so do the texts and lists the loaders overwrite.
    EXPECT_TRUE(aprinfo.routeList.isDefault);
    EXPECT_FALSE(aprinfo.holeList.isDefault);
    EXPECT_EQ(aprinfo.stName, L"Станция");
    EXPECT_EQ(aprinfo.speedExpList.Size(), 1u);
    // Clear empties the eleven lists but keeps their entries, so queries by type go on working and
    // answer false or 0.
    ASSERT_EQ(aprinfo.checkSections.size(), 11u);
    for (const auto& [type, list] : aprinfo.checkSections) {
        EXPECT_TRUE(list.IsEmpty()) << type;
        EXPECT_FALSE(aprinfo.IsCheckSection(type, 10200));
        EXPECT_EQ(aprinfo.GetCheckSectionMo(type, 10200), 0.0f);
    }
    // Without kilometres the number comes from the coordinate alone, at 1000 m each: 12345.5 lies
    // in kilometre 12.
    EXPECT_EQ(aprinfo.GetWayCoord(12345.5).km, 12);
}

}  // namespace
