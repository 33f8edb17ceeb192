// Rail cant areas, rail creep pairs and the switches of a ride: their
// calculations on small inputs, and their codes through the ride data set.
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>

#include "calclib/aprinfofixture.h"
#include "baselib/text.h"
#include "calclib/dataset/dataset.h"
#include "common/test_support.h"
#include "calclib/overstepsupport.h"
#include "calclib/ridefixture.h"
#include "calclib/ridewriter.h"
#include "z7flib/parameterregistry.h"
#include "z7flib/z7support.h"
#include "calclib/aprinfo/situation.h"
#include "calclib/dataset/marklists.h"
#include "calclib/dataset/sidewaylist.h"
#include "calclib/plan/course.h"
#include "calclib/plan/planelements.h"
#include "calclib/track/prngrareas.h"
#include "calclib/track/railcreep.h"
#include "calclib/track/railswitches.h"

using calctest::Filled;
using calctest::RideWriter;

namespace {

// Samples 1 m apart from 0.
struct Coords : VAbsCoordData {
    // With this base the sample index and the coordinate in metres are the same number, which the
    // expected values below rely on: index 125 lies at 125 m. n samples reach n - 1 m, so a ride
    // of 0 to 100 m takes 101.
    explicit Coords(std::size_t n) { SetValues(calctest::CoordinatesFrom(0, n)); }
};

// The loaded mark matters: the creep test at its end passes a bare VAprinfo(1) without these steps
// and expects the load to be refused.
VAprinfo Way(double end) {
    VAprinfo way(1);
    way.absCoordBase = 0;
    way.absCoordEnd = end;
    way.SetLoaded(2);
    return way;
}

// The description decides whether the record can form an area, so it is a required argument; value
// is the type number that comes back as railType.
VAprinfoRailRecord RailType(double base, double end, const wchar_t* descr, std::int32_t value = 1) {
    VAprinfoRailRecord r = IndexRecordOver<VAprinfoRailRecord>(base, end, value);
    r.descr = descr;
    return r;
}

// Same shape as RailType, but for the fastening: value comes back as fasteningType and descr as
// fasteningText.
VAprinfoIndexDescrRecord Brace(double base, double end, const wchar_t* descr, std::int32_t value = 2) {
    VAprinfoIndexDescrRecord r = IndexRecordOver<VAprinfoIndexDescrRecord>(base, end, value);
    r.descr = descr;
    return r;
}

}  // namespace

// Areas only where exactly one described record of each kind covers the
// stretch; a stretch without a rail-type record forms none.
TEST(PrNgrAreas, AreasBetweenRecordBoundaries) {
    using Areas = std::vector<std::pair<double, double>>;
    // Expected areas follow from counting the records over each stretch. In the overlap case 0-60
    // and 40-100 both cover 40-60, so that part drops out and 0-40 and 60-100 remain. An empty
    // description works like a missing record: 0-50 is lost and 50-100 stays.
    const struct {
        const char* what;
        std::vector<VAprinfoRailRecord> types;
        std::vector<VAprinfoIndexDescrRecord> braces;
        Areas areas;
    } cases[] = {
        {"split at a fastening boundary", {RailType(0, 100, L"Р65")}, {Brace(0, 40, L"КБ"), Brace(40, 100, L"ЖБР")},
         {{0, 40}, {40, 100}}},
        {"two rail types overlap", {RailType(0, 60, L"Р65"), RailType(40, 100, L"Р50")}, {Brace(0, 100, L"КБ")},
         {{0, 40}, {60, 100}}},
        {"no description", {RailType(0, 50, L""), RailType(50, 100, L"Р65")}, {Brace(0, 100, L"КБ")}, {{50, 100}}},
        {"a gap between rail types", {RailType(0, 30, L"Р65"), RailType(60, 100, L"Р50")}, {Brace(0, 100, L"КБ")},
         {{0, 30}, {60, 100}}},
        {"no fastening record", {RailType(0, 100, L"Р65")}, {}, {}},
        // Records are clipped to the ride.
        {"beyond the ride", {RailType(-50, 150, L"Р65")}, {Brace(-10, 300, L"КБ")}, {{0, 100}}},
    };
    const Coords coords(101);
    // One constant channel serves as all four inputs, since here the values play no part in where
    // areas begin and end.
    const Filled p(101, 5);
    const VSituation situation;
    VSidewayList sideways;
    for (const auto& c : cases) {
        VAprinfo way = Way(100);
        for (const auto& r : c.types) way.railsType.Add(r);
        for (const auto& r : c.braces) way.railsBrace.Add(r);
        VPrNgrAreas areas;
        // The load succeeds with an empty status even when no area comes out, as in the case
        // without a fastening record. Failure is kept for missing inputs, see the end of the next
        // test.
        ASSERT_TRUE(areas.Load(way, coords, p, p, p, p, situation, sideways)) << c.what;
        EXPECT_EQ(areas.GetStatus(), L"") << c.what;
        Areas found;
        for (const VPrNgrAreaDescr& a : areas.GetItems()) found.emplace_back(a.start, a.end);
        EXPECT_EQ(found, c.areas) << c.what;
        // The list's own flag follows its contents: after a successful load that found nothing it
        // is still false.
        EXPECT_EQ(areas.IsLoaded(), !c.areas.empty()) << c.what;
    }
}

// The areas 0-40 and 40-100 hold 41 and 61 samples, because the sample at 40 m belongs to both.
// Channel values compare as a hundred times the slope, so 1/11 is about 9.09 and 1/61 about 1.64.
// Samples above the first limit add to the steep length, those below the second to the flat
// length, 1 m per sample. The planted values sit on or next to these limits.
TEST(PrNgrAreas, StatisticsOfAnArea) {
    const std::size_t n = 101;
    const Coords coords(n);
    VAprinfo way = Way(100);
    way.railsType.Add(RailType(0, 100, L"Р65", 7));
    way.railsBrace.Add(Brace(0, 40, L"КБ", 3));
    way.railsBrace.Add(Brace(40, 100, L"ЖБР", 4));
    Filled left(n, 5);
    left.At(10) = static_cast<float>(100.0 / 11);  // not steeper than 1/11
    left.At(11) = 9.5f;
    // Not flatter than 1/61: the float nearest to 100/61 from above.
    left.At(12) = static_cast<float>(100.0 / 61);
    // The cast of 100/61 rounds down, which would put the sample just under the limit and make the
    // flat length 2. One float step up keeps it on the other side.
    if (left.At(12) < 100.0 / 61) left.At(12) = std::nextafter(left.At(12), 2.0f);
    left.At(13) = 1.0f;
    left.At(14) = 0.5f;
    // 0.5 would be both the minimum and a second flat sample if corrupt samples were counted; the
    // expected minimum of 1.0 and flat length of 1 show that they are not.
    left.GetCorrupt()->Set(14, true);
    left.At(40) = 20;  // the shared boundary sample
    left.At(65) = 0.1f;
    VSidewayList sideways;
    // Covers the sample at 65 m, whose 0.1 would otherwise be the minimum and a flat metre of the
    // second area.
    sideways.Add(VSideway{60, 70, 1});
    const Filled other(n, 2);
    const VSituation situation;
    VPrNgrAreas areas;
    // The order of the channels sets the index in stats: left comes first and fills stats[0], the
    // next one fills stats[1].
    ASSERT_TRUE(areas.Load(way, coords, left, other, other, other, situation, sideways));
    ASSERT_EQ(areas.GetCount(), 2u);
    const VPrNgrAreaDescr& first = areas.At(0);
    EXPECT_EQ(first.railType, 7);
    EXPECT_EQ(first.fasteningType, 3);
    EXPECT_EQ(first.railTypeText, L"Р65");
    EXPECT_EQ(first.fasteningText, L"КБ");
    // Neither the way nor the empty situation was given a speed, and the area then holds -1.
    EXPECT_EQ(first.speed, -1);
    const auto& s = first.stats[0];
    EXPECT_DOUBLE_EQ(s[kPrNgrMin], 1.0);
    EXPECT_DOUBLE_EQ(s[kPrNgrMax], 20);
    // One corrupt sample, at 14 m, out of the 41 from 0 to 40 inclusive.
    EXPECT_DOUBLE_EQ(s[kPrNgrCorruptPercent], 100.0 / 41);
    // The samples at 11 m (9.5) and 40 m (20); the one at 10 m is at the limit and does not count.
    EXPECT_DOUBLE_EQ(s[kPrNgrSteepLength], 2);
    EXPECT_DOUBLE_EQ(s[kPrNgrFlatLength], 1);
    EXPECT_DOUBLE_EQ(first.stats[1][kPrNgrMean], 2);
    const auto& t = areas.At(1).stats[0];
    // The boundary sample at 40 m again: its 20 counts in both areas.
    EXPECT_DOUBLE_EQ(t[kPrNgrSteepLength], 1);
    // The side way's sample is left out.
    EXPECT_DOUBLE_EQ(t[kPrNgrFlatLength], 0);
    EXPECT_DOUBLE_EQ(t[kPrNgrMin], 5);

    // A second load replaces the areas.
    ASSERT_TRUE(areas.Load(way, coords, left, other, other, other, situation, sideways));
    EXPECT_EQ(areas.GetCount(), 2u);

    // A parameter without values in one of the four places is enough to refuse the load.
    const VParameter empty;
    EXPECT_FALSE(areas.Load(way, coords, left, other, empty, other, situation, sideways));
    EXPECT_EQ(areas.GetStatus(), L"Необходимый параметр не загружен");
}

namespace {

// Expected side of a pair. With present false the coord is a filler that is not compared.
struct Beacon {
    bool present;
    double coord;
};

// The indexes are sample numbers, not metres: 100 means 100 m with Coords, but 10100 m in the ride
// written further down.
VUgonList Marks(const std::vector<std::int64_t>& indexes, float shift) {
    VUgonList list;
    for (std::int64_t i : indexes) list.Add(VUgon{i, shift, false});
    return list;
}

}  // namespace

// Left beacons choose in list order, each taking the nearest free right one; 3 m is near enough, 5
// m is not. With equal distances the right beacon earlier in the list wins, not the one with the
// lower coordinate. What stays unpaired becomes a pair with one side. The result is ordered by
// position, the middle of a full pair: 100 with 97 stands at 98.5, before the single 103.
TEST(RailCreep, PairsOfBeacons) {
    const struct {
        const char* what;
        std::vector<std::int64_t> left, right;
        std::vector<std::pair<Beacon, Beacon>> pairs;
    } cases[] = {
        {"pair and two singles", {100, 300}, {103, 310},
         {{{true, 100}, {true, 103}}, {{true, 300}, {false, 0}}, {{false, 0}, {true, 310}}}},
        {"5 m apart is not a pair", {100}, {105}, {{{true, 100}, {false, 0}}, {{false, 0}, {true, 105}}}},
        {"tie: the earlier right beacon", {100}, {103, 97}, {{{false, 0}, {true, 97}}, {{true, 100}, {true, 103}}}},
        {"tie the other way", {100}, {97, 103}, {{{true, 100}, {true, 97}}, {{false, 0}, {true, 103}}}},
        {"a taken beacon is not paired again", {100, 101}, {102},
         // Both at 101 m: the order of making stays.
         {{{true, 100}, {true, 102}}, {{true, 101}, {false, 0}}}},
    };
    const Coords coords(400);
    const VAprinfo way = Way(400);
    for (const auto& c : cases) {
        VUgonPairList list;
        ASSERT_TRUE(list.Load(coords, Marks(c.left, 1.5f), Marks(c.right, -2), way)) << c.what;
        ASSERT_EQ(list.GetPairs().size(), c.pairs.size()) << c.what;
        for (std::size_t i = 0; i < c.pairs.size(); ++i) {
            const VUgonPair& p = list.GetPairs()[i];
            const auto& [left, right] = c.pairs[i];
            EXPECT_EQ(p.hasLeft, left.present) << c.what << " " << i;
            EXPECT_EQ(p.hasRight, right.present) << c.what << " " << i;
            if (left.present) {
                EXPECT_EQ(p.left.coord, left.coord) << c.what << " " << i;
            }
            if (right.present) {
                EXPECT_EQ(p.right.coord, right.coord) << c.what << " " << i;
            }
        }
    }
    VUgonPairList list;
    ASSERT_TRUE(list.Load(coords, Marks({100, 300}, 1.5f), Marks({103, 310}, -2), way));
    // The full pair at 101.5 comes before the singles at 300 and 310. Radius and way coordinate
    // are taken at that middle, not at either beacon.
    const VUgonPair& pair = list.GetPairs().front();
    EXPECT_DOUBLE_EQ(pair.GetPosition(), 101.5);
    EXPECT_FLOAT_EQ(pair.left.shift, 1.5f);
    EXPECT_FLOAT_EQ(pair.right.shift, -2);
    EXPECT_EQ(pair.radius, way.GetPassportCurveRadius(101.5));
    EXPECT_EQ(pair.wayCoord.km, way.GetWayCoord(101.5).km);
    EXPECT_EQ(pair.wayCoord.m, way.GetWayCoord(101.5).m);
    // A second load holds the same pairs, not twice as many.
    ASSERT_TRUE(list.Load(coords, Marks({100, 300}, 1.5f), Marks({103, 310}, -2), way));
    EXPECT_EQ(list.GetPairs().size(), 3u);
    // Missing inputs keep the pairs and the loaded flag.
    EXPECT_TRUE(list.Load(coords, VUgonList(), Marks({103}, 0), way));
    // The status is what tells of the refused inputs here, as the return value is still true from
    // the earlier load. The fresh list below has no such load behind it and returns false.
    EXPECT_EQ(list.GetStatus(), L"Не загружены исходные данные для расчёта");
    EXPECT_EQ(list.GetPairs().size(), 3u);
    VUgonPairList fresh;
    EXPECT_FALSE(fresh.Load(coords, Marks({1}, 0), Marks({2}, 0), VAprinfo(1)));
}

namespace {

// Switches of an unknown frog mark: 2.5 m before o, x 25 m after it, 2.5 m
// beyond x.
VAprinfoSwitchRecord Switch(double o, std::int32_t side, std::int32_t dir = 1) {
    // In the wear test side -1 reads the left channel and side 0 reads none. With o at 100 the
    // stretch is 97.5 to 127.5.
    return VAprinfoSwitchRecord(dir, side, o, L"1", L"X", 1);
}

VOpMarkList OpMarks(const std::vector<std::pair<std::uint64_t, std::uint32_t>>& marks) {
    VOpMarkList list;
    for (const auto& [index, word] : marks) list.Add(VOpMark::FromRecord(index, word));
    return list;
}

}  // namespace

// Marks are applied in order, each to the nearest switch closer than 30 m. In the case of three
// bits the switch goes from 100 to 110, then to 90 and to 95. A mark at 112 is 12 m from 100 and 8
// m from 120, so the second switch moves. The mark at 150 reaches the switch because it already
// stands at 125.
TEST(RailSwitches, MarksMoveTheNearestSwitch) {
    const struct {
        const char* what;
        std::vector<double> switches;
        std::vector<std::pair<std::uint64_t, std::uint32_t>> marks;
        std::vector<double> coords;
    } cases[] = {
        {"25 m moves", {100}, {{125, 1u << 8}}, {125}},
        {"30 m does not", {100}, {{130, 1u << 8}}, {100}},
        {"bits 9, 12 and 13 count too", {100}, {{110, 1u << 13}, {90, 1u << 12}, {95, 1u << 9}}, {95}},
        {"other bits do not", {100}, {{110, (1u << 10) | (1u << 14) | 1u}}, {100}},
        {"the nearer of two", {100, 120}, {{112, 1u << 8}}, {100, 112}},
        {"in the middle the first", {100, 120}, {{110, 1u << 8}}, {110, 120}},
        // Later marks see the moved coordinate.
        {"moved twice", {100}, {{125, 1u << 8}, {150, 1u << 8}}, {150}},
    };
    const calctest::DetectOption tolerance(L"MAX_SWITCH_CORRECTION_DISTANCE", L"30");
    const Coords coords(300);
    const Filled wear(300, 1);
    for (const auto& c : cases) {
        VAprinfo way = Way(300);
        for (double o : c.switches) way.switchList.Add(Switch(o, 1));
        VRailSwitchList list;
        ASSERT_TRUE(list.Load(way, L"", OpMarks(c.marks), coords, wear, wear)) << c.what;
        ASSERT_EQ(list.GetEntries().size(), c.coords.size()) << c.what;
        for (std::size_t i = 0; i < c.coords.size(); ++i)
            EXPECT_EQ(list.GetEntries()[i].coord, c.coords[i]) << c.what << " " << i;
    }
}

TEST(RailSwitches, WearOverTheMovedStretch) {
    const calctest::DetectOption tolerance(L"MAX_SWITCH_CORRECTION_DISTANCE", L"30");
    const std::size_t n = 300;
    const Coords coords(n);
    VParameter left;
    Filled right(n, 7);
    std::vector<float> values(n);
    // Each value equals its index, so the points, sum, minimum and maximum show which samples were
    // taken. The right channel's constant 7 would give itself away.
    for (std::size_t i = 0; i < n; ++i) values[i] = static_cast<float>(i);
    left.SetValues(values);
    left.GetCorrupt()->Set(130, true);
    VAprinfo way = Way(n);
    way.dateRide = VTime(2024, 5, 6, 0, 0, 0, 0);
    way.dirCode = L"10301";
    way.wayName = L"2";
    way.dirName = L"Москва - Тверь";
    way.switchList.Add(Switch(100, -1));
    way.switchList.Add(Switch(200, 0));
    way.switchList.Add(Switch(280, 1));  // its stretch ends beyond the ride
    VRailSwitchList list;
    ASSERT_TRUE(list.Load(way, L"Поезд", OpMarks({{125, 1u << 8}}), coords, left, right));
    ASSERT_EQ(list.GetEntries().size(), 3u);
    EXPECT_EQ(list.GetSwitches().size(), 3u);
    EXPECT_EQ(list.GetName(), L"Поезд");
    EXPECT_EQ(list.GetTitle(), way.GetWayTitle());
    EXPECT_EQ(list.GetDateRide().DateString(), way.dateRide.DateString());
    // [97.5, 127.5] moved by 25 m: samples 122 to 151, one corrupt.
    const VRailSwitch& moved = list.GetEntries()[0];
    // The moved ends 122.5 and 152.5 give 122 as the first sample and 151 as the last, 30 in all.
    ASSERT_EQ(moved.points.size(), 30u);
    EXPECT_EQ(moved.points.front().GetCoord(), 122);
    EXPECT_EQ(moved.points.back().GetValue(), 151);
    EXPECT_TRUE(moved.points[8].IsCorrupt());
    // The corrupt point at 130 m, number 8 from 122, stays among the points but is left out of
    // count and sum: 4095 - 130 = 3965.
    EXPECT_EQ(moved.count, 29u);
    EXPECT_DOUBLE_EQ(moved.sum, (122 + 151) * 30 / 2.0 - 130);
    EXPECT_EQ(moved.min, 122);
    EXPECT_EQ(moved.max, 151);
    // Side 0: no wear; outside the ride: none either.
    for (std::size_t i : {1u, 2u}) {
        // With count 0 the minimum and maximum keep their starting extremes, so a reader has to
        // check count before using them.
        const VRailSwitch& s = list.GetEntries()[i];
        EXPECT_TRUE(s.points.empty()) << i;
        EXPECT_EQ(s.count, 0u);
        EXPECT_EQ(s.min, DBL_MAX);
        EXPECT_EQ(s.max, -DBL_MAX);
    }
    // A second load does not add the switches again.
    ASSERT_TRUE(list.Load(way, L"Поезд", OpMarks({}), coords, left, right));
    EXPECT_EQ(list.GetEntries().size(), 3u);
    EXPECT_EQ(list.GetSwitches().size(), 3u);
}

namespace {

// Writes a small ride file in its constructor and opens it as a data set on request. Coordinates
// run from 10000 m, 1000 samples; the common blocks go in first, then the caller's function adds
// its own. The writer is local to the constructor, so it is gone before Open reads the file.
class AreasRide {
public:
    explicit AreasRide(const std::function<void(RideWriter&)>& more) {
        RideWriter ride(path);
        ride.Coordinates(calctest::CoordinatesFrom(10000, kSamples));
        ride.Values<std::uint32_t>(13, std::vector<std::uint32_t>(kSamples, 0));
        VAprinfo way = calctest::MakeWay();
        ride.List(way, 10);
        more(ride);
    }
    VDataSet& Open() {
        data.Open(VFilePath(z7test::W(path)), 1);
        return data;
    }

    static constexpr std::size_t kSamples = 1000;
    testing_support::TempFolder folder;
    // Built from folder, so folder must stay declared above it. Being declared last, data is
    // destroyed before the folder.
    std::string path = folder.File("ride.z7f");
    VDataSet data;
};

// The parameter code is not the block number: GetParameterBlockType turns one into the other. The
// length matches the ride's coordinates.
void ConstantChannel(RideWriter& r, std::int32_t code, float value) {
    r.Values<float>(GetParameterBlockType(code), std::vector<float>(AreasRide::kSamples, value));
}

}  // namespace

TEST(RailCodes, AreasCreepAndSwitchesThroughTheDataSet) {
    const calctest::DetectOption tolerance(L"MAX_SWITCH_CORRECTION_DISTANCE", L"30");
    AreasRide ride([](RideWriter& r) {
        for (std::int32_t code : {68, 69, 66, 67, 74, 75}) ConstantChannel(r, code, 3);
        VUgonList left = Marks({100, 300}, 1), right = Marks({103, 310}, 2);
        EXPECT_TRUE(left.Save(r.File(), 275));
        EXPECT_TRUE(right.Save(r.File(), 276));
        // Sample 825 lies at 10825 m, 25 m from the switch at 10800 and so within the 30 m set
        // above.
        VOpMarkList marks = OpMarks({{825, 1u << 8}});
        marks.Save(r.File(), 21);
        const std::string name = WStringToCP1251(L"Вагон");
        std::copy(name.begin(), name.end(), r.Header().GetBytes() + VRideHeader::kText);
    });
    VDataSet& data = ride.Open();
    // The fixture's way: rail types 4, 7 and 5 without descriptions.
    ASSERT_TRUE(data.Load(145)) << WStringToUTF8(data.GetErrorText());
    EXPECT_TRUE(data.IsLoaded(145));
    // The code counts as loaded although no area was formed, unlike the list's own flag in the
    // first test.
    EXPECT_EQ(data.GetPrNgrAreas().GetCount(), 0u);

    ASSERT_TRUE(data.Load(256)) << WStringToUTF8(data.GetErrorText());
    ASSERT_EQ(data.GetRailMovement().GetPairs().size(), 3u);
    EXPECT_DOUBLE_EQ(data.GetRailMovement().GetPairs()[0].GetPosition(), 10101.5);
    ASSERT_TRUE(data.Load(256));
    EXPECT_EQ(data.GetRailMovement().GetPairs().size(), 3u);

    // The fixture's switch at 10800 on the right, moved by the mark at 10825.
    ASSERT_TRUE(data.Load(171)) << WStringToUTF8(data.GetErrorText());
    const VRailSwitchList& switches = data.GetRailSwitches();
    ASSERT_FALSE(switches.GetEntries().empty());
    EXPECT_EQ(switches.GetEntries()[0].coord, 10825);
    EXPECT_EQ(switches.GetName(), L"Вагон");
    ASSERT_TRUE(data.Load(171));
    EXPECT_EQ(switches.GetEntries().size(), switches.GetSwitches().size());
}

// Bytes that form valid UTF-8 are read as such, others as Windows-1251. In the last case 0x98
// cannot stand after "A" in UTF-8, and having no character in Windows-1251 either it becomes "?".
TEST(RailCodes, SwitchNameInEitherEncoding) {
    const calctest::DetectOption tolerance(L"MAX_SWITCH_CORRECTION_DISTANCE", L"30");
    const struct {
        std::string bytes;
        std::wstring name;
    } cases[] = {
        {WStringToUTF8(L"Вагон"), L"Вагон"},
        {WStringToCP1251(L"Вагон"), L"Вагон"},
        // A byte Windows-1251 leaves undefined.
        {std::string("A\x98", 2), L"A?"},
    };
    for (const auto& c : cases) {
        AreasRide ride([&](RideWriter& r) {
            for (std::int32_t code : {74, 75}) ConstantChannel(r, code, 3);
            // Bit 0 moves no switch; the mark is there so that the ride has a block of marks.
            OpMarks({{5, 1u}}).Save(r.File(), 21);
            std::copy(c.bytes.begin(), c.bytes.end(), r.Header().GetBytes() + VRideHeader::kText);
        });
        VDataSet& data = ride.Open();
        ASSERT_TRUE(data.Load(171)) << WStringToUTF8(data.GetErrorText());
        EXPECT_EQ(data.GetRailSwitches().GetName(), c.name);
    }
    // Without the wear channels: the must's own text.
    AreasRide bare([](RideWriter& r) { OpMarks({{5, 1u}}).Save(r.File(), 21); });
    VDataSet& data = bare.Open();
    EXPECT_FALSE(data.Load(171));
    EXPECT_FALSE(data.IsLoaded(171));
}
