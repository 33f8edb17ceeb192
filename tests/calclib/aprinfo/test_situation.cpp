// The track situation of a ride on a small a-priori way: places, speeds,
// passport curves, objects near an interval, the ПРЖ rule and the norm vote,
// and lookups from several threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <random>
#include <thread>

#include "calclib/aprinfofixture.h"
#include "calclib/aprinfo/situation.h"
#include "common/test_support.h"
#include "calclib/overstepsupport.h"

using calctest::KmOver;
using calctest::Mark;
using calctest::SpeedOver;

namespace {

// Index getters answer this when no record holds the coordinate; 0 cannot serve, since it is the
// index of the first kilometre.
constexpr std::uint64_t kNone = ~std::uint64_t{0};

// Takes the record by value and returns the marked copy. A record left unmarked stands for an
// object that is not there, such as the switch at 2700.
template <class T>
T Present(T record) {
    record.isThere = true;
    return record;
}

VAprinfoDivisionRecord Division(double base, double end, const wchar_t* code, bool present = true) {
    VAprinfoDivisionRecord d = RecordOver<VAprinfoDivisionRecord>(base, end);
    d.isThere = present;
    d.pchCode = code;
    return d;
}

// A plan curve of the radius over [base, base + 200] and, when asked, a
// level curve of the level beside it.
void AddCurve(VAprinfo& way, double base, double radius, float level = 0) {
    // The curve is a trapezoid: 50 m of rise, 100 m of plateau, 50 m of fall.
    VAprinfoPlanCurve plan = Present(RecordOver<VAprinfoPlanCurve>(base, base + 200));
    // Curvature is stored as 50000 / radius, and the radius lookups turn it back: 800 m gives 62.5
    // and 1000 m gives 50. Both are exact as floats, so the tests can compare those radii closely;
    // 600 m gives a repeating fraction.
    const float k = static_cast<float>(50000 / radius);
    for (const auto& [x, v] : {std::pair{0.0, 0.0f}, {50.0, k}, {150.0, k}, {200.0, 0.0f}})
        plan.label.push_back(Mark(base + x, v));
    way.crvPassport.curvePlanList.Add(plan);
    // Without a level no level record is added at all, so the 0 expected at 1300 is the answer for
    // a curve that has none.
    if (level == 0) return;
    VAprinfoLevelCurve cant = Present(RecordOver<VAprinfoLevelCurve>(base, base + 200));
    for (const auto& [x, v] : {std::pair{0.0, 0.0f}, {50.0, level}, {150.0, level}, {200.0, 0.0f}})
        cant.label.push_back(Mark(base + x, v));
    way.crvPassport.curveLevelList.Add(cant);
}

// Kilometres 1 to 4 over [0, 5000), the data section.
VAprinfo MakeSituationWay() {
    VAprinfo way(1);
    way.loadState = 2;
    way.dirCode = L"10301";
    way.wayName = L"1";
    way.absCoordBase = 0;
    way.absCoordEnd = 5000;
    way.crvPassport.dataSource = L"ЕКАСУИ";
    // The number of a kilometre is one more than its index in the list: kilometre 2 has index 1.
    way.kmList.Add(KmOver(1, 0, 1000, 1000));
    way.kmList.Add(KmOver(2, 1000, 2000, 1000));
    way.kmList.Add(KmOver(3, 2000, 3000, 1000));
    way.kmList.Add(KmOver(4, 3000, 5000, 2000));
    // The first and last divisions reach past the data section, to -500 and 6000, so that clipping
    // shows at -1 and 5000. The third is marked as not there and leaves a hole over 2500 to 3000.
    for (const VAprinfoDivisionRecord& d :
         {Division(-500, 1500, L"ПЧ-1"), Division(1500, 2500, L"ПЧ-2"), Division(2500, 3000, L"ПЧ-3", false),
          Division(3000, 6000, L"ПЧ-4")})
        way.divisionList.Add(d);
    // Neighbouring speed records share the boundaries 1000 and 2000, which the test of the last
    // hit relies on. The middle record has no category 2, so the ПРЖ rule has no speed to judge
    // there.
    way.speedList.Add(SpeedOver(0, 1000, {{0, 100}, {2, 70}}));
    way.speedList.Add(SpeedOver(1000, 2000, {{0, 120}}));
    way.speedList.Add(SpeedOver(2000, 5000, {{0, 80}, {2, 65}}));
    // Ends at 4000, short of the data section, so that 4500 lies on the way but outside the
    // distances.
    VAprinfoDistRecord pch = RecordOver<VAprinfoDistRecord>(0, 4000);
    pch.roadName = L"Октябрьская";
    pch.roadCode = 1;
    way.pchList.Add(pch);
    way.spalaList.Add(IndexRecordOver<VAprinfoSpalaRecord>(0, 1000, 2));
    way.spalaList.Add(IndexRecordOver<VAprinfoSpalaRecord>(1000, 5000, 1));
    way.switchList.Add(Present(RecordOver<VAprinfoSwitchRecord>(2500, 2530)));
    way.switchList.Add(RecordOver<VAprinfoSwitchRecord>(2700, 2730));
    // This constructor takes a place instead of two ends, and the tests read the resulting bounds
    // from the record.
    way.switchList.Add(VAprinfoSwitchRecord(1, 1, 3500, L"12", L"1/11", 5));
    way.chamJointList.Add(IndexRecordOver<VAprinfoChamJointRecord>(2100, 2110, 1));
    way.chamJointList.Add(IndexRecordOver<VAprinfoChamJointRecord>(2300, 2310, 0));
    for (double coord : {1000.0, 3000.0}) {
        VAprinfoBasicLabel joint;
        joint.coord = coord;
        way.insJointList.Add(joint);
    }
    AddCurve(way, 500, 800, 100);
    AddCurve(way, 1200, 1000);
    AddCurve(way, 2200, 800);
    AddCurve(way, 3200, 600);
    // The step from 10 to 0 at 3000 is what the norm vote is tested on.
    way.nlevelStraightList.Add(IndexRecordOver<VAprinfoIndexRecord>(0, 3000, 10));
    way.nlevelStraightList.Add(IndexRecordOver<VAprinfoIndexRecord>(3000, 5000, 0));
    // Covers the whole way, so the side 0 expected at 4500 comes from pchList ending at 4000, not
    // from a missing thread record.
    way.threadStraightList.Add(IndexRecordOver<VAprinfoIndexRecord>(0, 5000, -1));
    for (const auto& [base, reason] : {std::pair{100.0, 9}, {200.0, 13}, {300.0, 8}, {400.0, 12}}) {
        VAprinfoTempSpeedRecord restriction = RecordOver<VAprinfoTempSpeedRecord>(base, base + 50);
        restriction.reason_id = reason;
        way.speedTmpList.Add(restriction);
    }
    way.wayClassList.Add(IndexRecordOver<VAprinfoIndexRecord>(0, 2000, 3));
    way.subgradeList.Add(Present(RecordOver<VAprinfoObjectDescrRecord>(800, 900)));
    // The lengths matter here: the 10 m bridge below does not count as a bridge, while the 30 m
    // one and the 25 m tunnel do.
    way.bridgeList.Add(IndexRecordOver<VAprinfoIndexRecord>(900, 930, 1));
    way.bridgeList.Add(IndexRecordOver<VAprinfoIndexRecord>(950, 960, 2));
    way.tonnelList.Add(IndexRecordOver<VAprinfoIndexRecord>(4000, 4025, 1));
    VAprinfoControlAreaRecord measured = Present(RecordOver<VAprinfoControlAreaRecord>(0, 1000));
    measured.mo = 1.5f;
    measured.sko = 0.7f;
    way.checkSections[1].Add(measured);
    VAprinfoControlAreaRecord absent = RecordOver<VAprinfoControlAreaRecord>(1000, 2000);
    // The nines would show up in the answers if a section that is not there were read; 0 is
    // expected instead.
    absent.mo = absent.sko = 9;
    way.checkSections[1].Add(absent);
    return way;
}

// Gives each test its own way and situation, so the last hit of one test cannot affect the next.
// Members are built in the order they are declared: the options are in force and the way is filled
// before the situation is made from it. Keep that order when adding members.
class Situation : public testing::Test {
protected:
    calctest::DetectOption instruction{L"INSTRUCTION", L"ЦП-617"};
    calctest::DetectOption prj{L"ENABLE_PRJ", L"Да"};
    VAprinfo way = MakeSituationWay();
    VSituation situation{way};
};

// Both ends are inclusive unless a test says otherwise. The flags decide the answer when an object
// lies exactly at the limit: 6 m from an insulated joint counts with an inclusive end and not with
// an exclusive one.
VInterval Between(double from, double to, bool fromInclusive = true, bool toInclusive = true) {
    return VInterval(from, to, fromInclusive, toInclusive);
}

}  // namespace

TEST_F(Situation, PlacesByCoordinate) {
    struct Case {
        double x;
        std::uint64_t km, division;
        const wchar_t* pch;
    };
    // A division index holds the kilometre index in its low 32 bits and the division's place among
    // those present in the high 32. At 1000 the division is still the first, so only the low part
    // is 1. At 4999 ПЧ-4 is fourth in the list but gets 2, as ПЧ-3 is not there.
    const Case cases[] = {
        {999.5, 0, 0, L"ПЧ-1"},
        {1000, 1, 1, L"ПЧ-1"},  // a kilometre boundary belongs to the next one
        {1500, 1, (1ull << 32) | 1, L"ПЧ-2"},  // and so does a division boundary
        {2700, 2, kNone, L""},                 // a division that is not there
        {4999, 3, (2ull << 32) | 3, L"ПЧ-4"},
        {5000, kNone, kNone, L""},  // the division is clipped to the data section
        {-1, kNone, kNone, L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(situation.GetKmIndex(c.x), c.km) << c.x;
        EXPECT_EQ(situation.GetDivisionIndex(c.x), c.division) << c.x;
        EXPECT_EQ(situation.GetPchNum(c.x), c.pch) << c.x;
    }
    // With speedStatus 4 the division index is the plain kilometre index. Divisions play no part,
    // so 2700 gets an answer although its division is not there.
    VAprinfo byKm = way;
    byKm.speedStatus = 4;
    const VSituation kmOnly(byKm);
    EXPECT_EQ(kmOnly.GetDivisionIndex(2700), 2u);
    EXPECT_EQ(kmOnly.GetDivisionIndex(1500), 1u);

    // This is the kilometre's number, not its index, with the metres counted from its start.
    EXPECT_EQ(situation.GetWayCoord(1500).km, 2);
    EXPECT_FLOAT_EQ(situation.GetWayCoord(1500).m, 500);
    EXPECT_EQ(situation.GetWayName(), L"1");
    EXPECT_EQ(situation.GetDirCode(), L"10301");
    EXPECT_EQ(situation.GetRoadName(100), L"Октябрьская");
    EXPECT_EQ(situation.GetRoadCode(100), L"1");
    // Outside the distances both getters return this fixed text instead of an empty string, so a
    // caller cannot test for emptiness.
    EXPECT_EQ(situation.GetRoadName(4500), L"Выход за пределы направления");
    EXPECT_EQ(situation.GetRoadCode(4500), L"Выход за пределы направления");
    EXPECT_EQ(situation.GetName(), L"");
}

// A speed boundary shared by two records answers with the record found last
// time when that is one of them, else with the earlier one.
TEST_F(Situation, SharedSpeedBoundaryFollowsTheLastHit) {
    // The order of the rows is part of the test. 1000 gives 100 after 500, 120 after 1500, and 100
    // again after 4000, whose record does not touch 1000. The miss at 6000 gives -1, and 2000 then
    // falls to the earlier of its two records.
    const std::pair<double, int> asked[] = {{500, 100}, {1000, 100}, {1500, 120}, {1000, 120},
                                            {4000, 80}, {1000, 100}, {6000, -1}, {2000, 120}};
    for (const auto& [x, speed] : asked) EXPECT_EQ(situation.GetSpeeds(x).Get(0), speed) << x;
    EXPECT_FALSE(situation.GetSpeeds(-5).HasAny());
    // Each category takes its largest speed over the way: 120 out of 100, 120 and 80, and 70 out
    // of 70 and 65.
    const VSpeeds all = situation.GetAllSpeeds();
    EXPECT_EQ(all.Get(0), 120);
    EXPECT_EQ(all.Get(2), 70);
}

TEST_F(Situation, PassportCurvesAndRules) {
    EXPECT_DOUBLE_EQ(situation.GetBPDRadius(600), 800);
    EXPECT_DOUBLE_EQ(situation.GetBPDRadius(1300), 1000);  // a versine of 35.67 mm
    EXPECT_DOUBLE_EQ(situation.GetRadius(1300), 1000);
    // A place outside the curves answers 50000, not 0 or infinity; an empty situation does the
    // same.
    EXPECT_DOUBLE_EQ(situation.GetBPDRadius(100), 50000);  // straight
    EXPECT_DOUBLE_EQ(situation.GetBPDLevel(600), 100);
    // 525 lies halfway up the rise, where the line between the labels gives 50. The expected 100
    // is the plateau: the lookup answers for the whole curve, not for the point.
    EXPECT_DOUBLE_EQ(situation.GetBPDLevel(525), 100);
    EXPECT_DOUBLE_EQ(situation.GetBPDLevel(1300), 0);
    // The plan zero line is not fitted: the straight thread, inside the distances.
    EXPECT_EQ(situation.GetRaisedRailSide(600), -1);
    EXPECT_EQ(situation.GetRaisedRailSide(4500), 0);

    // Category 2 above 60 km/h: 850 m on sleepers of type 2, else 650 m.
    struct Case {
        double x;
        bool restricted;
    };
    // The radius must be under the limit of its sleeper type: 800 is under 850 at 600, but not
    // under 650 at 2300.
    const Case cases[] = {
        {600, true},    // 800 m, type 2, 70 km/h
        {1300, false},  // no category-2 speed
        {2300, false},  // 800 m, type 1
        {3300, true},   // 600 m, type 1
        {100, false},   // straight
    };
    for (const Case& c : cases) EXPECT_EQ(situation.HasPrjRestriction(c.x), c.restricted) << c.x;
    {
        // The situation was built with the rule on and still answers false, so the option is read
        // at each question. The braces end this override, leaving the next check to depend on the
        // instruction alone.
        calctest::DetectOption off(L"ENABLE_PRJ", L"Нет");
        EXPECT_FALSE(situation.HasPrjRestriction(600));
    }
    calctest::DetectOption cdi(L"INSTRUCTION", L"ЦДИ-436/р");
    EXPECT_FALSE(situation.HasPrjRestriction(600));
    // Under ЦДИ-436/р the zero lines carry their rules; they are not fitted.
    const VSituation ruled(way);
    // An assertion that stops the test, because the next line uses the pointer.
    ASSERT_NE(ruled.GetPlanZeroLine().GetTraits(), nullptr);
    EXPECT_NE(dynamic_cast<const VZeroLineTraitsPlan*>(ruled.GetPlanZeroLine().GetTraits().get()), nullptr);
    // Four elements match the four plan curves, though only the first of them has a level record.
    EXPECT_EQ(ruled.GetLevelZeroLine().GetPlanElements().size(), 4u);
    EXPECT_FALSE(ruled.GetLevelZeroLine().HasData());
}

// Where the norm on straights changes within 10 m, the norms 0.5 m apart vote.
TEST_F(Situation, NormLevelVote) {
    EXPECT_DOUBLE_EQ(situation.GetNormLevel(2000), 10);
    // The expected values equal the mean of twenty norms taken 0.5 to 10 m ahead. From 2999 only
    // 2999.5 still has the norm 10, giving 10 / 20 = 0.5; from 2995 nine points have it, giving 90
    // / 20 = 4.5.
    EXPECT_DOUBLE_EQ(situation.GetNormLevel(2999), 0.5);
    EXPECT_DOUBLE_EQ(situation.GetNormLevel(2995), 4.5);
    EXPECT_DOUBLE_EQ(situation.GetNormLevel(3001), 0);
    EXPECT_DOUBLE_EQ(situation.GetNormLevel(3500), 0);
}

TEST_F(Situation, ObjectsNearAnInterval) {
    struct Case {
        const char* what;
        std::function<bool(const VSituation&)> ask;
        bool answer;
    };
    const VAprinfoSwitchRecord& turned = way.switchList.records[2];
    // Either bound may be the farther one, depending on which way the switch is turned, so the far
    // end is the larger of the two.
    const double reach = std::max(turned.oBound, turned.xBound);
    const Case cases[] = {
        {"switch touching, both ends inclusive", [](auto& s) { return s.IsOnSwitch(Between(2470, 2500)); }, true},
        {"past the switch", [](auto& s) { return s.IsOnSwitch(Between(2531, 2600)); }, false},
        {"a switch that is not there", [](auto& s) { return s.IsOnSwitch(Between(2710, 2720)); }, false},
        {"a turned switch to its far end", [reach](auto& s) { return s.IsOnSwitch(Between(reach, reach + 5)); },
         true},
        {"past a turned switch", [reach](auto& s) { return s.IsOnSwitch(Between(reach + 1, reach + 5)); }, false},
        {"insulated joint 6 m before, inclusive", [](auto& s) { return s.IsNearInsulatedJoint(Between(1006, 1010)); },
         true},
        {"insulated joint 6 m before, exclusive",
         [](auto& s) { return s.IsNearInsulatedJoint(Between(1006, 1010, false, true)); }, false},
        {"insulated joint 7 m before", [](auto& s) { return s.IsNearInsulatedJoint(Between(1007, 1010)); }, false},
        {"insulated joint 6 m after, inclusive", [](auto& s) { return s.IsNearInsulatedJoint(Between(990, 994)); },
         true},
        {"insulated joint 6 m after, exclusive",
         [](auto& s) { return s.IsNearInsulatedJoint(Between(990, 994, true, false)); }, false},
        {"chamfered joint within 10 m", [](auto& s) { return s.IsNearChamferedJoint(Between(2115, 2120)); }, true},
        {"chamfered joint 10 m off", [](auto& s) { return s.IsNearChamferedJoint(Between(2120, 2130)); },
         true},
        {"chamfered joint 11 m off", [](auto& s) { return s.IsNearChamferedJoint(Between(2121, 2130)); }, false},
        {"chamfered joint of value 0", [](auto& s) { return s.IsNearChamferedJoint(Between(2300, 2310)); }, false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.ask(situation), c.answer) << c.what;
    // The same questions put to a situation without data must all be answered with no, including
    // those true above.
    const VSituation empty;
    for (const Case& c : cases) EXPECT_FALSE(c.ask(empty)) << c.what;
}

TEST_F(Situation, PointAttributes) {
    EXPECT_TRUE(situation.IsOnBridgeOrTunnel(910));
    EXPECT_FALSE(situation.IsOnBridgeOrTunnel(955));  // 10 m
    EXPECT_TRUE(situation.IsOnBridgeOrTunnel(4010));  // 25 m
    EXPECT_FALSE(situation.IsOnBridgeOrTunnel(4025));
    // Restrictions are 50 m long and exclude their end: 420 is inside the last one, while 450 is
    // already free and gives reason 0 and class 0.
    for (const auto& [x, reason, cls] : {std::tuple{125.0, 9, 1}, {225.0, 13, 0}, {325.0, 8, 0}, {420.0, 12, 4}, {450.0, 0, 0}}) {
        EXPECT_EQ(situation.GetTempSpeedReason(x), reason) << x;
        EXPECT_EQ(situation.GetTempSpeedReasonClass(x), cls) << x;
    }
    EXPECT_EQ(situation.GetWayClass(100), 3);
    EXPECT_EQ(situation.GetLocationIndex(100), 3);
    EXPECT_EQ(situation.GetWayClass(3000), -1);
    EXPECT_TRUE(situation.IsSubgradeDeformation(850));
    EXPECT_FALSE(situation.IsSubgradeDeformation(950));
    EXPECT_FLOAT_EQ(situation.GetCheckSectionMoWidth(1, 500), 1.5f);
    EXPECT_FLOAT_EQ(situation.GetCheckSectionSkoWidth(1, 500), 0.7f);
    EXPECT_TRUE(situation.HasCheckSection(1, 500));
    EXPECT_EQ(situation.GetCheckSectionMoWidth(1, 1500), 0);
    EXPECT_FALSE(situation.HasCheckSection(1, 1500));
    // A section number without records answers 0 like a missing record.
    EXPECT_EQ(situation.GetCheckSectionSkoWidth(5, 500), 0);
}

TEST_F(Situation, EmptyAndReloaded) {
    VSituation empty;
    EXPECT_EQ(empty.GetKmIndex(10), kNone);
    EXPECT_EQ(empty.GetDivisionIndex(10), kNone);
    EXPECT_EQ(empty.GetPchNum(10), L"");
    EXPECT_FALSE(empty.GetSpeeds(10).HasAny());
    EXPECT_DOUBLE_EQ(empty.GetBPDRadius(10), 50000);

    // Capturing has to start before Load, which writes the source of the curves to the log.
    testing_support::LogCapture log;
    empty.Load(way);
    EXPECT_EQ(empty.GetKmIndex(1500), 1u);
    const std::vector<std::wstring> lines = log.Lines(4);
    EXPECT_NE(std::find(lines.begin(), lines.end(), L"Источник кривых: ЕКАСУИ"), lines.end());
    // Makes the second speed record the last hit, so the shared boundary 1000 answers 120 on the
    // next line. After the reload the same question gives 100, the earlier record.
    EXPECT_EQ(empty.GetSpeeds(1500).Get(0), 120);
    EXPECT_EQ(empty.GetSpeeds(1000).Get(0), 120);
    empty.Load(way);  // the last hits start afresh
    EXPECT_EQ(empty.GetSpeeds(1000).Get(0), 100);
    // Loading a way without kilometres replaces the old data rather than adding to it.
    empty.Load(VAprinfo(1));
    EXPECT_EQ(empty.GetKmIndex(1500), kNone);
}

// Lookups from several threads give what one thread gives.
TEST_F(Situation, LookupsFromSeveralThreads) {
    std::vector<double> xs;
    // The steps run past both ends of the way and skip 1000 and 2000, passing 993.5 and 1000.75,
    // then 1994 and 2001.25. On those boundaries the speed would depend on the order of the
    // questions.
    for (double x = -50.5; x < 5100; x += 7.25) xs.push_back(x);
    // Joins the answers for each point into one text, so a single comparison covers all the
    // lookups and a failure shows which of them differs.
    const auto answers = [this](const std::vector<double>& at) {
        std::vector<std::wstring> out;
        for (double x : at)
            out.push_back(std::to_wstring(situation.GetKmIndex(x)) + L"/" +
                          std::to_wstring(situation.GetDivisionIndex(x)) + L"/" + situation.GetPchNum(x) + L"/" +
                          std::to_wstring(situation.GetSpeeds(x).Get(0)) + L"/" +
                          std::to_wstring(situation.GetBPDRadius(x)) + L"/" +
                          std::to_wstring(situation.IsNearInsulatedJoint(Between(x, x + 1))) + L"/" +
                          std::to_wstring(situation.GetNormLevel(x)) + L"/" +
                          std::to_wstring(situation.GetRaisedRailSide(x)) + L"/" +
                          std::to_wstring(situation.GetWayCoord(x).km) + L"/" +
                          std::to_wstring(situation.GetCheckSectionMoWidth(1, x)));
        return out;
    };
    // Computed before any thread starts, as the answers of one thread alone.
    const std::vector<std::wstring> expected = answers(xs);
    // Each thread writes only its own element and the vector keeps its size while they run, so no
    // lock is needed.
    std::vector<std::vector<std::wstring>> got(4);
    std::vector<std::vector<double>> orders(4, xs);
    std::vector<std::thread> threads;
    for (std::size_t t = 0; t < 4; ++t) {
        // Odd threads walk backwards, so that lookups running at the same time ask about distant
        // places and disturb each other's last hits if these are shared.
        if (t % 2 == 1) std::reverse(orders[t].begin(), orders[t].end());
        // The index is captured by value because the loop changes it while the threads are
        // running.
        threads.emplace_back([&, t] {
            // Only the answers of the last round are kept and compared; the earlier rounds
            // lengthen the time the threads overlap.
            for (int round = 0; round < 20; ++round) got[t] = answers(orders[t]);
        });
    }
    // All threads must be joined before the answers are read, and destroying a thread that is
    // still joinable would end the program.
    for (std::thread& thread : threads) thread.join();
    for (std::size_t t = 0; t < 4; ++t) {
        std::vector<std::wstring> inOrder = got[t];
        // Puts the answers of a backward walk into the order of the expected ones.
        if (t % 2 == 1) std::reverse(inOrder.begin(), inOrder.end());
        EXPECT_EQ(inOrder, expected) << "thread " << t;
    }
}
