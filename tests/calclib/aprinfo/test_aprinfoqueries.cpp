// Queries of the a-priori container by absolute coordinate: point queries
// with their "none" values, way coordinates inside and beyond the kilometre
// list, picket pieces, speeds with their ramps, curve radii, control sections.
#include <gtest/gtest.h>

#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "calclib/aprinfofixture.h"
#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "calclib/aprinfo/aprinfo.h"

using namespace calctest;

namespace {

// Metres are compared exactly, so expected values must be representable as float, such as 999.5 or
// 345.5. Both checks are non-fatal and report lines in this helper, which is why loops that call
// it set a SCOPED_TRACE first.
void ExpectWayCoord(const VWayCoord& actual, std::int32_t km, float m) {
    EXPECT_EQ(actual.km, km);
    EXPECT_EQ(actual.m, m);
}

// The texts of the VSimpleException the call throws; "none" when it throws none.
template <class F>
std::wstring Thrown(F&& call) {
    // Only VSimpleException is caught. An exception of another type leaves the helper and fails
    // the calling test, so it can't pass as "none".
    try {
        call();
    } catch (const VSimpleException& e) {
        // The bars keep empty parts visible: a message without a description reads as message, two
        // bars, location. The expected texts below depend on this order and on both bars being
        // written.
        return e.GetMessage() + L"|" + e.GetDescription() + L"|" + e.GetLocation();
    }
    return L"none";
}

TEST(AprinfoQueries, PointQueries) {
    // From the expectations below, the fixture lists kilometres 10 to 13 over 10000 to 14000.
    // Kilometre 12 is 1030 m long and kilometre 13 is 970 m, so coordinates and kilometre numbers
    // part at 13000.
    const VAprinfo way = MakeWay();
    using Query = std::function<double(double)>;
    const struct {
        const char* name;
        // The common signature widens bool, integer and float results to double, so one loop can
        // check them all. A float result must be expected as a float literal: 0.7f widened to
        // double differs from 0.7 by far more than EXPECT_DOUBLE_EQ allows.
        Query query;
        double x;
        double value;
        double outside;  // at 15000, beyond every list
    } cases[] = {
        {"IsBridge", [&](double x) { return way.IsBridge(x); }, 10520, 1, 0},
        {"IsBridge at the shared boundary", [&](double x) { return way.IsBridge(x); }, 10550, 2, 0},
        {"IsBridge at the first base", [&](double x) { return way.IsBridge(x); }, 10500, 1, 0},
        {"IsBridge at the last end", [&](double x) { return way.IsBridge(x); }, 10600, 0, 0},
        {"GetBridgeLength", [&](double x) { return way.GetBridgeLength(x); }, 10520, 50, 0},
        {"GetTunnel", [&](double x) { return way.GetTunnel(x); }, 13200, 1, 0},
        {"GetTunnelLength", [&](double x) { return way.GetTunnelLength(x); }, 13200, 200, 0},
        {"GetHoleDiameter", [&](double x) { return way.GetHoleDiameter(x); }, 10000, 32, 36},
        {"GetStraightLevelNorm", [&](double x) { return way.GetStraightLevelNorm(x); }, 10999, 5, 0},
        {"GetStraightThread", [&](double x) { return way.GetStraightThread(x); }, 13000, -1, 1},
        {"GetWayClass", [&](double x) { return way.GetWayClass(x); }, 13000, 3, -1},
        {"GetSpalaType", [&](double x) { return way.GetSpalaType(x); }, 11000, 2, 0},
        {"GetSpalaOriginalType", [&](double x) { return way.GetSpalaOriginalType(x); }, 11000, 1, 2},
        {"GetSpalaHeight of type 2", [&](double x) { return way.GetSpalaHeight(x); }, 11000, 30, 50},
        {"GetSpalaHeight of type 1", [&](double x) { return way.GetSpalaHeight(x); }, 12000, 50, 50},
        {"GetRailType", [&](double x) { return way.GetRailType(x); }, 11000, 4, 0},
        {"GetRailHeight of code 4", [&](double x) { return way.GetRailHeight(x); }, 11000, 152, 180},
        {"GetRailHeight of code 7", [&](double x) { return way.GetRailHeight(x); }, 12500, 180, 180},
        {"GetRailHeight of code 5", [&](double x) { return way.GetRailHeight(x); }, 13500, 140, 180},
        {"GetRailWearCorrection of code 4", [&](double x) { return way.GetRailWearCorrection(x); }, 11000, 3, 0},
        {"GetRailWearCorrection of code 5", [&](double x) { return way.GetRailWearCorrection(x); }, 13500, 5, 0},
        {"GetRailWearCorrection of code 7", [&](double x) { return way.GetRailWearCorrection(x); }, 12500, 0, 0},
        {"IsSwitch", [&](double x) { return way.IsSwitch(x); }, 10798, 1, 0},
        {"IsSwitch of a switch not there", [&](double x) { return way.IsSwitch(x); }, 11510, 0, 0},
        {"IsSubgrade", [&](double x) { return way.IsSubgrade(x); }, 12050, 1, 0},
        {"IsInPch", [&](double x) { return way.IsInPch(x); }, 10000, 1, 0},
        {"GetPntCode", [&](double x) { return way.GetPntCode(x); }, 11300, 2001, 0},
        {"GetTempSpeedReason", [&](double x) { return way.GetTempSpeedReason(x); }, 11599, 7, 0},
        {"GetPassportCurveOrientation", [&](double x) { return way.GetPassportCurveOrientation(x); }, 12200, 1, 0},
        {"GetPassportCurveThread", [&](double x) { return way.GetPassportCurveThread(x); }, 13300, 1, 0},
        {"GetPassportLevel", [&](double x) { return way.GetPassportLevel(x); }, 12150, 50, 0},
        {"GetThread on a curve", [&](double x) { return way.GetThread(x); }, 12200, 1, 1},
        {"GetThread on a straight", [&](double x) { return way.GetThread(x); }, 12000, -1, 1},
        {"GetPlainSpeed", [&](double x) { return way.GetPlainSpeed(0, x); }, 11000, 100, -1},
        {"GetPlainSpeed without the category", [&](double x) { return way.GetPlainSpeed(0, x); }, 13500, -1, -1},
        {"GetSpeed", [&](double x) { return way.GetSpeed(0, x); }, 11500, 100, -1},
        {"IsCheckSection", [&](double x) { return way.IsCheckSection(1, x); }, 10200, 1, 0},
        {"GetCheckSectionMo", [&](double x) { return way.GetCheckSectionMo(1, x); }, 10200, 1.5, 0},
        {"GetCheckSectionSko", [&](double x) { return way.GetCheckSectionSko(1, x); }, 10200, 0.7f, 0},
        {"IsCheckSection not there", [&](double x) { return way.IsCheckSection(1, x); }, 10700, 0, 0},
        {"GetCheckSectionMo not there", [&](double x) { return way.GetCheckSectionMo(1, x); }, 10700, 0, 0},
        {"GetCheckSectionMo of a type without a list", [&](double x) { return way.GetCheckSectionMo(42, x); }, 10200,
         0, 0},
        {"GetPassportCurveRadius on a straight", [&](double x) { return way.GetPassportCurveRadius(x); }, 12000,
         50000, 50000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Records are half-open. At 10550, where two bridge records meet, the later one answers
        // with 2, and at 10600, the end of the last one, the answer is already 0.
        EXPECT_DOUBLE_EQ(c.query(c.x), c.value);
        EXPECT_DOUBLE_EQ(c.query(15000), c.outside);
        // The none value must also hold half a metre before the first record, so a query may not
        // fall back on the nearest one. GetHoleDiameter, for instance, gives 32 at 10000 but 36
        // here.
        EXPECT_DOUBLE_EQ(c.query(9999.5), c.outside);
    }
    EXPECT_EQ(way.GetRoadName(12000), L"Октябрьская");
    EXPECT_EQ(way.GetRoadCodeText(12000), L"1");
    // The coordinate 14000 is where kilometre 13 ends, and it already counts as outside. The road
    // queries answer such places with a text instead of an empty string or an exception.
    EXPECT_EQ(way.GetRoadName(14000), L"Выход за пределы направления");
    EXPECT_EQ(way.GetRoadCodeText(9000), L"Выход за пределы направления");
    EXPECT_EQ(way.GetWayTitle(), L"10301-2 (Москва - Тверь)");
    // One record can hold a speed for one category and none for another: here category 0 is -1
    // while category 1 has 70. This is why GetPlainSpeed(0, 13500) in the table gives -1 inside
    // the list.
    EXPECT_TRUE(way.GetSpeeds(13500) == MakeSpeeds(-1, 70));
    EXPECT_FALSE(way.GetSpeeds(15000).HasAny());
}

TEST(AprinfoQueries, WayCoordinates) {
    const VAprinfo way = MakeWay();
    // The real length of a kilometre decides where the next one starts: 13029 is still kilometre
    // 12 at metre 1029, and 13030 is kilometre 13 at metre 0. Beyond the list the steps are 1000
    // m, so 16500 lies 2500 m past 14000 and gives 14 + 2 = 16 and metre 500.
    const struct {
        double x;
        std::int32_t km;
        float m;
    } cases[] = {
        {10000, 10, 0}, {10250, 10, 250}, {10999.5, 10, 999.5}, {11000, 11, 0}, {12999, 12, 999}, {13029, 12, 1029},
        // Beyond the list, 1000 m kilometres laid from the data section.
        {13030, 13, 0}, {9999, 9, 999}, {9000, 9, 0}, {8999.5, 8, 999.5}, {14000, 14, 0}, {14001, 14, 1},
        {16500, 16, 500}, {7000, 7, 0},
        // Laid kilometres with a number below 0 count their metres from their end.
        {-1500, -2, 500},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        ExpectWayCoord(way.GetWayCoord(c.x), c.km, c.m);
    }
    VAprinfoKmRecord used;
    // The optional second argument receives the kilometre the answer was worked out from. For 9999
    // that is a laid one which the list does not hold, with its own bounds and a length of 1000.
    way.GetWayCoord(9999, &used);
    EXPECT_EQ(used.km, 9);
    EXPECT_DOUBLE_EQ(used.base, 9000);
    EXPECT_DOUBLE_EQ(used.end, 10000);
    EXPECT_EQ(used.len, 1000.0f);
    way.GetWayCoord(12500, &used);
    EXPECT_EQ(used.len, 1030.0f);
    // A kilometre of 1030 m still has ten pickets, so the 30 extra metres do not make an eleventh.
    EXPECT_EQ(used.pk.size(), 10u);

    // Without kilometres: km from the coordinate, no record.
    const VAprinfo empty(1);
    ExpectWayCoord(empty.GetWayCoord(12345.5, &used), 12, 345.5f);
    // The variable still held kilometre 12 from the call before, so the zeros show that the call
    // resets the record when there is no kilometre to report.
    EXPECT_EQ(used.km, 0);
    EXPECT_EQ(used.len, 0.0f);
    EXPECT_DOUBLE_EQ(used.end, 0);
    // Without a list the coordinate is divided with truncation towards zero, not rounded down:
    // -500 gives kilometre 0 and metre -500, and -1500 gives -1 and -500. Adding 1000 times the
    // kilometre to the metres restores the coordinate.
    ExpectWayCoord(empty.GetWayCoord(-500), 0, -500);
    ExpectWayCoord(empty.GetWayCoord(-1500), -1, -500);

    // Counting up from km -3 with falling metres: the laid km -4 falls too.
    VAprinfo negative(1);
    // The section bounds are set to match the two records, because kilometres outside the list are
    // laid from the section's ends.
    negative.absCoordBase = 0;
    negative.absCoordEnd = 2000;
    negative.kmList.Add(KmOver(-3, 0, 1000, -1000));
    negative.kmList.Add(KmOver(-2, 1000, 2000, -1000));
    // Kilometre -4 is laid over -1000 to 0 and its metres fall to 0 at the end, so -1 is metre 1.
    // In the same way 250 in kilometre -3 is 1000 - 250 = 750.
    ExpectWayCoord(negative.GetWayCoord(-1, &used), -4, 1);
    EXPECT_EQ(used.len, -1000.0f);
    ExpectWayCoord(negative.GetWayCoord(250), -3, 750);
    ExpectWayCoord(negative.GetWayCoord(2001), -1, 999);
    // The metres turn at kilometre 0. Kilometre -1 over 2000 to 3000 still falls, so 2001 is metre
    // 999, while kilometre 0 over 3000 to 4000 rises, so 3001 is metre 1.
    ExpectWayCoord(negative.GetWayCoord(3001), 0, 1);
    ExpectWayCoord(negative.GetWayCoord(4001), 1, 1);

    EXPECT_DOUBLE_EQ(way.GetAbsCoord(VWayCoord(12, 500), false), 12500);
    // Kilometre 12 has only 1030 m. With false, metre 1100 is held at the kilometre's end, 13030;
    // with true it is counted on from the base, 12000 + 1100 = 13100, which already lies in
    // kilometre 13.
    EXPECT_DOUBLE_EQ(way.GetAbsCoord(VWayCoord(12, 1100), false), 13030);
    EXPECT_DOUBLE_EQ(way.GetAbsCoord(VWayCoord(12, 1100), true), 13100);
    EXPECT_DOUBLE_EQ(way.GetAbsCoord(VWayCoord(14, 10), false), 14010);
    EXPECT_DOUBLE_EQ(way.GetAbsCoord(VWayCoord(9, 999), false), 9999);
    const VKmRange range = way.GetKmRange(VAbsRange(10250, 14001));
    EXPECT_EQ(range.size, 20);
    ExpectWayCoord(range.start, 10, 250);
    ExpectWayCoord(range.end, 14, 1);
    EXPECT_TRUE(VAbsRange().IsZero());
    EXPECT_FALSE(VAbsRange(0, 1).IsZero());
}

TEST(AprinfoQueries, KilometreDirectionAndRecords) {
    // A single kilometre has no neighbour to compare with, so the direction follows from the sign
    // of its length, turned round for a negative number: kilometre 5 with -1000 gives -1,
    // kilometre -5 with -1000 gives 1.
    const struct {
        const char* name;
        std::vector<std::pair<std::int32_t, float>> kms;  // km and len
        int direction;
    } directions[] = {
        {"none", {}, 0},
        {"counting up", {{10, 1000}, {11, 1000}}, 1},
        {"counting down", {{11, -1000}, {10, -1000}}, -1},
        {"single km 5 falling", {{5, -1000}}, -1},
        {"single km 5 rising", {{5, 1000}}, 1},
        {"single km -5 falling", {{-5, -1000}}, 1},
        {"single km -5 rising", {{-5, 1000}}, -1},
    };
    for (const auto& d : directions) {
        VAprinfo aprinfo(1);
        double base = 0;
        for (const auto& [km, len] : d.kms) {
            // The coordinates rise by 1000 for each kilometre, even when the length is negative.
            // The sign of the length says which way the metres run inside the kilometre, not where
            // it lies.
            aprinfo.kmList.Add(KmOver(km, base, base + 1000, len));
            base += 1000;
        }
        EXPECT_EQ(aprinfo.GetKmDirection(), d.direction) << d.name;
    }

    const VAprinfo way = MakeWay();
    const struct {
        std::int32_t km;
        double base, end;
        float len;
    } records[] = {
        {12, 12000, 13030, 1030}, {14, 14000, 15000, 1000}, {16, 16000, 17000, 1000},
        {9, 9000, 10000, 1000},   {8, 8000, 9000, 1000},
    };
    for (const auto& r : records) {
        SCOPED_TRACE(r.km);
        const VAprinfoKmRecord record = way.GetKmRecord(r.km);
        EXPECT_EQ(record.km, r.km);
        EXPECT_DOUBLE_EQ(record.base, r.base);
        EXPECT_DOUBLE_EQ(record.end, r.end);
        EXPECT_EQ(record.len, r.len);
        EXPECT_EQ(record.start_m, 0.0f);
    }
    EXPECT_TRUE(way.GetKmRecord(14).pk.empty());
    EXPECT_EQ(way.GetKmRecord(10).pk.size(), 10u);
    EXPECT_EQ(way.FindKmIndex(12), 2);
    // FindKmIndex searches the stored records only, so it gives -1 for kilometre 14 although
    // GetKmRecord(14) lays one. A caller can't take a returned record as proof that the list holds
    // it.
    EXPECT_EQ(way.FindKmIndex(14), -1);
    EXPECT_TRUE(way.IsKmInRange(13));
    EXPECT_FALSE(way.IsKmInRange(14));
    EXPECT_EQ(way.GetKmLength(13), 970.0f);
    EXPECT_EQ(way.GetKmLength(20), 1000.0f);

    // With no list at all, the record is placed at 1000 times the number, so kilometre -7 runs
    // from -7000 to -6000.
    const VAprinfoKmRecord noList = VAprinfo(1).GetKmRecord(-7);
    EXPECT_DOUBLE_EQ(noList.base, -7000);
    EXPECT_DOUBLE_EQ(noList.end, -6000);
    EXPECT_EQ(noList.len, 1000.0f);

    // Kilometres 11 and 12 do not exist: laid from the nearer end of the list.
    VAprinfo gaps(1);
    gaps.kmList.Add(KmOver(10, 0, 1000, 1000));
    gaps.kmList.Add(KmOver(13, 1000, 2000, 1000));
    gaps.kmList.Add(KmOver(14, 2000, 3000, 1000));
    gaps.kmList.Add(KmOver(15, 3000, 4000, 1000));
    // Kilometre 11 is one step from 10 and gives 0 + 1000. Kilometre 12 is two steps from 10 and
    // three from 15, so it also counts from the first record and gives 2000.
    EXPECT_DOUBLE_EQ(gaps.GetKmRecord(11).base, 1000);
    EXPECT_DOUBLE_EQ(gaps.GetKmRecord(12).base, 2000);
    // GetKmLength is stricter than GetKmRecord. A number beyond the list, such as 20 above, gets
    // the standard 1000, but a number missing between the first and last kilometres throws.
    EXPECT_EQ(Thrown([&] { gaps.GetKmLength(12); }), L"Выход за пределы массива||VAprinfoParameter:146");
    VAprinfo nearLast(1);
    nearLast.kmList.Add(KmOver(10, 0, 1000, 1000));
    nearLast.kmList.Add(KmOver(11, 1000, 2000, 1000));
    nearLast.kmList.Add(KmOver(14, 2000, 3000, 1000));
    // Kilometre 13 is one step from the last record and three from the first, so it is laid back
    // from 2000 to give 1000 to 2000. Counting from the first record would have given 3000.
    EXPECT_DOUBLE_EQ(nearLast.GetKmRecord(13).base, 1000);
    EXPECT_DOUBLE_EQ(nearLast.GetKmRecord(13).end, 2000);
}

TEST(AprinfoQueries, PicketPiecesBetweenTwoPoints) {
    const VAprinfo way = MakeWay();
    const std::vector<VAprinfoPkRange> clipped = way.SplitByKm(10250, 11050, true);
    // The nine pieces are pickets 3 to 10 of kilometre 10 and picket 1 of kilometre 11. The check
    // is fatal because front() and back() on an empty vector would be undefined behaviour.
    ASSERT_EQ(clipped.size(), 9u);
    EXPECT_EQ(clipped.front().km, 10);
    EXPECT_EQ(clipped.front().pk, 3);
    EXPECT_DOUBLE_EQ(clipped.front().base, 10250);
    ExpectWayCoord(clipped.front().range.start, 10, 250);
    ExpectWayCoord(clipped.front().range.end, 10, 300);
    EXPECT_EQ(clipped.back().km, 11);
    EXPECT_EQ(clipped.back().pk, 1);
    EXPECT_DOUBLE_EQ(clipped.back().end, 11050);
    ExpectWayCoord(clipped.back().range.end, 11, 50);

    const std::vector<VAprinfoPkRange> whole = way.SplitByKm(10250, 11050, false);
    ASSERT_EQ(whole.size(), 9u);
    // With false the outer pickets stay whole, so the pieces reach from 10200 to 11100, past the
    // points asked for. The number of pieces does not change.
    EXPECT_DOUBLE_EQ(whole.front().base, 10200);
    ExpectWayCoord(whole.front().range.start, 10, 200);
    EXPECT_DOUBLE_EQ(whole.back().end, 11100);

    // Laid kilometres have no pickets; reversed ends give nothing.
    EXPECT_EQ(way.SplitByKm(9000, 10100, false).size(), 1u);
    EXPECT_TRUE(way.SplitByKm(14000, 20000, true).empty());
    EXPECT_TRUE(way.SplitByKm(11050, 10250, true).empty());
    EXPECT_EQ(way.SplitByKm(10000, 14000, false).size(), 40u);
    EXPECT_TRUE(VAprinfo(1).SplitByKm(0, 5000, true).empty());

    const std::vector<VAprinfoKmRecord> kms = way.GetKmList(10500, 12500, true);
    ASSERT_EQ(kms.size(), 3u);
    // With true the outer kilometres are cut to the range as well: kilometre 10 starts at 10500
    // and kilometre 12 ends at 12500, while kilometre 11 between them is whole.
    EXPECT_DOUBLE_EQ(kms.front().base, 10500);
    EXPECT_DOUBLE_EQ(kms.back().end, 12500);
    EXPECT_EQ(way.GetKmList().size(), 4u);
    VAprinfo negative(1);
    negative.absCoordEnd = 2000;
    negative.kmList.Add(KmOver(-3, 0, 1000, -1000));
    // The call without arguments returns nothing here, although the list holds a record for
    // kilometre -3.
    EXPECT_TRUE(negative.GetKmList().empty());
}

TEST(AprinfoQueries, Speeds) {
    const VAprinfo way = MakeWay();
    // Unlike GetPlainSpeed, which gives 100 at 11000, GetSpeed carries the lower speed over the
    // boundary and ramps: 11010 gives 60 + 10 * 0.5 = 65. Before 13000 it ramps down to 70, so
    // 12989 gives 70 + 5.5 = 75.5, rounded to 76, and 12991 gives 74.5, rounded to 74.
    const struct {
        std::uint16_t category;
        double x;
        int speed;
    } cases[] = {
        // 60 before 100: at least 0.5 km/h per metre from the boundary.
        {0, 11010, 65}, {0, 11000, 60}, {0, 11500, 100}, {0, 10999, 60},
        // 80 before 70: braking towards the lower speed, halves to even.
        {1, 12990, 75}, {1, 12989, 76}, {1, 12991, 74}, {1, 12500, 80},
        {0, 9000, -1}, {0, 14000, -1},
    };
    for (const auto& c : cases) EXPECT_EQ(way.GetSpeed(c.category, c.x), c.speed) << c.category << " " << c.x;

    EXPECT_EQ(way.GetMaxSpeedInRange(0, 10500, 12500), 120);
    EXPECT_EQ(way.GetMinSpeedInRange(0, 10500, 12500), 60);
    EXPECT_EQ(way.GetMaxSpeedInRange(0, 12500, 13500), 120);
    // The last record has -1 for category 0. The minimum skips such missing speeds instead of
    // returning -1, which appears only when no record in the range has a speed.
    EXPECT_EQ(way.GetMinSpeedInRange(0, 12500, 13500), 120);
    EXPECT_EQ(way.GetMaxSpeedInRange(0, 13500, 13600), -1);
    EXPECT_EQ(way.GetMinSpeedInRange(0, 13500, 13600), -1);
    EXPECT_EQ(way.GetMaxSpeedInRange(5, 10000, 14000), -1);
    // Touching a record only at its end point leaves it out.
    EXPECT_TRUE(way.GetSpeedsInRange(11000, 12000) == MakeSpeeds(100, 80));
    // Each category is taken by itself, and the higher speed wins: category 0 gets 120 against
    // none, category 1 gets 80 against 70. The result need not match any single record.
    EXPECT_TRUE(way.GetSpeedsInRange(12500, 13500) == MakeSpeeds(120, 80));
    EXPECT_FALSE(way.GetSpeedsInRange(20000, 30000).HasAny());
    EXPECT_EQ(way.GetSpeedRecords().size(), 4u);
    EXPECT_TRUE(way.HasAnySpeeds());
    EXPECT_FALSE(VAprinfo(1).HasAnySpeeds());
}

TEST(AprinfoQueries, HasSpeedsOnARange) {
    VAprinfo aprinfo(1);
    // The first record exists but has no speeds, so the test tells a range without a record from a
    // range whose record says nothing about speed.
    aprinfo.speedList.Add(SpeedOver(0, 100, {}));
    aprinfo.speedList.Add(SpeedOver(100, 200, {{0, 60}}));
    const struct {
        double a, b;
        bool has;
    } cases[] = {
        {150, 150.5, true},   // inside a record with a speed
        {50, 150, true},      // across the boundary
        {0, 50, false},       // a record without speeds only
        {0, 100, false},      // touching the speed record at its base
        {200, 300, false},    // touching it at its end
        {250, 300, false},
    };
    for (const auto& c : cases) EXPECT_EQ(aprinfo.HasSpeeds(c.a, c.b), c.has) << c.a << " " << c.b;
}

TEST(AprinfoQueries, PassportCurveRadius) {
    const VAprinfo way = MakeWay();
    // 50000 is also the answer on a straight, so the curve's end point 12450 no longer counts as
    // part of the curve. In the second curve the missing radii affect only their own stretch:
    // 13480 gives 700 again.
    const struct {
        double x;
        float radius;
    } cases[] = {
        {12120, 800}, {12150, 800}, {12200, 800}, {12275, 600}, {12350, 600}, {12420, 600}, {12450, 50000},
        // Radius list too short for the marks: 50000 where it runs out.
        {13220, 700}, {13300, 700}, {13375, 50000}, {13425, 50000}, {13480, 700},
    };
    for (const auto& c : cases) EXPECT_EQ(way.GetPassportCurveRadius(c.x), c.radius) << c.x;
}

TEST(AprinfoQueries, RangeCopiesAndLabels) {
    const VAprinfo way = MakeWay();
    EXPECT_EQ(way.GetBridges(true).size(), 2u);
    ASSERT_EQ(way.GetBridges(false).size(), 1u);
    // The argument decides whether records like the second one, which IsBridge reports as 2, are
    // included. With false only the record of value 1 is left.
    EXPECT_EQ(way.GetBridges(false)[0].value, 1);
    EXPECT_EQ(way.GetTunnels(true).size(), 1u);
    const std::vector<VAprinfoDivisionRecord> divisions = way.GetDivisions();
    ASSERT_EQ(divisions.size(), 1u);
    EXPECT_DOUBLE_EQ(divisions[0].base, 10000);
    EXPECT_EQ(way.GetSwitches().size(), 1u);
    EXPECT_EQ(way.GetPassportPlanCurves().size(), 2u);
    EXPECT_EQ(way.GetRailsType(12500, 13500, true).size(), 2u);
    EXPECT_DOUBLE_EQ(way.GetRailsType(12500, 13500, true)[0].base, 12500);
    // Cutting changes only the copy's bounds: the same first record starts at 12500 when cut and
    // at its own base, 12000, when not.
    EXPECT_DOUBLE_EQ(way.GetRailsType(12500, 13500, false)[0].base, 12000);
    EXPECT_EQ(way.GetStraightLevelNorms(11000, 12000, false).size(), 0u);
    EXPECT_EQ(way.GetRailsBrace(0, 1e9, false).size(), 1u);
    EXPECT_EQ(way.GetInsJoints().size(), 2u);
    VAprinfo labels = MakeWay();
    for (double coord : {100.0, 200.0, 300.0}) {
        VAprinfoProfLabel mark;
        mark.coord = coord;
        labels.profList.Add(mark);
    }
    // Marks are points, and both ends of the range count, so 100 and 200 are both found. Ranges of
    // records differ, since there touching at an end is not enough.
    EXPECT_EQ(labels.GetProfLabels(100, 200).size(), 2u);
    EXPECT_EQ(labels.GetProfLabels(100.5, 299.5).size(), 1u);

    // The window around the joint at 10300 is open on one side: 10295 plus 5 just reaches it and
    // does not count, while 10305 minus 5 reaches it and does.
    EXPECT_FALSE(way.IsInsJointNear(10295, 5));
    EXPECT_TRUE(way.IsInsJointNear(10296, 5));
    EXPECT_TRUE(way.IsInsJointNear(10305, 5));
    EXPECT_FALSE(way.IsInsJointNear(10305.5, 5));
    ExpectWayCoord(way.FindInsJointNear(10305, 5), 10, 300);
    // When no joint is near, the result is kilometre 0 and metre 0, which is also a valid
    // coordinate. IsInsJointNear is the call that tells the two apart.
    ExpectWayCoord(way.FindInsJointNear(11000, 5), 0, 0);
}

TEST(AprinfoQueries, ControlSectionTypes) {
    const struct {
        std::int32_t code;
        std::int32_t type;
    } cases[] = {{29, 0}, {31, 1}, {32, 1}, {33, 1},  {65, 1},  {240, 1}, {68, 2},  {69, 3}, {46, 4},
                 {70, 4}, {47, 5}, {71, 5}, {72, 6}, {73, 7}, {229, 8}, {230, 9}, {138, 10}};
    for (const auto& c : cases) EXPECT_EQ(GetCheckSectionType(c.code), c.type) << c.code;
    // Code 30 lies between the accepted 29 and 31, and 241 directly after 240, so codes are
    // matched one by one and not by range.
    for (std::int32_t code : {30, 0, -1, 241})
        EXPECT_EQ(Thrown([code] { GetCheckSectionType(code); }),
                  L"неверный тип контрольной секции|имя типа контрольной секции|")
            << code;
}

TEST(AprinfoQueries, ListAccessFailures) {
    VAprinfoList<VAprinfoIndexRecord> list;
    EXPECT_EQ(Thrown([&] { list.Back(); }), L"Список пуст||VAprinfoParameter:153");
    list.Add(IndexRecordOver<VAprinfoIndexRecord>(0, 10, 1));
    list.isDefault = true;
    list.Add(IndexRecordOver<VAprinfoIndexRecord>(10, 20, 2));
    // Adding a record clears the mark that the list holds default contents. It was set by hand
    // after the first record, so the second Add must be what cleared it.
    EXPECT_FALSE(list.isDefault);
    EXPECT_EQ(list.At(1).value, 2);
    EXPECT_EQ(list.Back().value, 2);
    // Indexes are signed, so -1 reaches the check as a negative number. Index 2 equals the size
    // and is the first one past the end.
    for (std::int64_t i : {-1, 2}) EXPECT_EQ(Thrown([&] { list.At(i); }), L"Выход за пределы массива||VAprinfoParameter:146");
    const std::vector<VAprinfoIndexRecord> none;
    const VAprinfoReadList<VAprinfoIndexRecord> reading(list.records), empty(none);
    EXPECT_EQ(reading.At(0).value, 1);
    // The read-only list has checks of its own with the same messages but other locations, 163 and
    // 170 instead of 146 and 153, so the text shows which class refused.
    EXPECT_EQ(Thrown([&] { reading.At(2); }), L"Выход за пределы массива||VAprinfoParameter:163");
    EXPECT_EQ(Thrown([&] { empty.Back(); }), L"Список пуст||VAprinfoParameter:170");
    list.Clear();
    EXPECT_TRUE(list.IsEmpty());
}

}  // namespace

// A cursor answers what the list's search answers, whatever the list holds
// (sorted, touching, overlapping, unsorted records, NaN and infinite bounds,
// none) and whatever the pass asks (forward in small steps, exactly at bounds,
// jumps back, NaN and infinities); the control-section test through it too.
TEST(AprinfoQueries, CursorFindsWhatTheSearchFinds) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double inf = std::numeric_limits<double>::infinity();
    // The fixed seed makes a failure repeatable. The engine's numbers are set by the standard but
    // the distributions' results are not, so another standard library may build other lists.
    std::mt19937 random(43);
    std::uniform_real_distribution<double> place(0, 1000);
    std::uniform_int_distribution<int> coin(0, 9);
    auto record = [](double base, double end, bool there) {
        VAprinfoControlAreaRecord r;
        r.base = base;
        r.end = end;
        r.isThere = there;
        return r;
    };
    std::vector<std::pair<const char*, std::vector<VAprinfoControlAreaRecord>>> lists = {
        {"empty", {}},
        {"one", {record(100, 200, true)}},
        {"touching", {record(0, 100, true), record(100, 200, false), record(200, 300, true)}},
        {"gaps", {record(10, 20, true), record(50, 60, true), record(900, 950, true)}},
        {"overlapping", {record(0, 500, true), record(100, 200, false), record(150, 700, true)}},
        {"unsorted", {record(600, 700, true), record(0, 100, true), record(300, 400, false), record(50, 60, true)}},
        {"empty records", {record(100, 100, true), record(200, 150, true), record(300, 310, true)}},
        {"NaN bounds", {record(nan, 100, true), record(100, nan, true), record(200, 300, true)}},
        {"infinite", {record(-inf, 100, true), record(100, 500, false), record(500, inf, true)}},
    };
    for (int k = 0; k < 20; ++k) {
        std::vector<VAprinfoControlAreaRecord> records;
        double at = 0;
        for (int i = coin(random) + 1; i > 0; --i) {
            // In about two of ten cases the base falls anywhere from 0 to 1000, which breaks the
            // order or makes records overlap. Otherwise it follows the last end by 0 to 63, and a
            // step of 0 makes touching records.
            const double base = coin(random) < 2 ? place(random) : at + coin(random) * 7;
            // A zero length gives an empty record; the longest is 9 * 13.5 = 121.5. The end is
            // kept in "at", so the next record normally starts from it.
            at = base + (coin(random) == 0 ? 0 : coin(random) * 13.5);
            records.push_back(record(base, at, coin(random) < 7));
        }
        lists.emplace_back("random", records);
    }
    for (const auto& [name, records] : lists) {
        VAprinfoList<VAprinfoControlAreaRecord> list;
        list.records = records;
        std::vector<double> xs = {nan, -inf, inf, -1, 0};
        // The pass mostly climbs in steps of 0.25, and about one step in ten is replaced by a
        // random place, which makes the cursor jump and then return.
        for (double x = -10; x < 1100; x += 0.25) xs.push_back(coin(random) == 0 ? place(random) : x);
        // Bounds go in at random positions, so exact hits on a base or end also arrive as jumps.
        // The list of coordinates starts with five values, so the remainder is never taken by
        // zero.
        for (const auto& r : records)
            for (double x : {r.base, r.end}) xs.insert(xs.begin() + random() % xs.size(), x);
        // One cursor serves the whole pass. A new one for each coordinate would hide mistakes that
        // come from a position remembered from an earlier query.
        VAprinfoListCursor<VAprinfoControlAreaRecord> cursor(list);
        std::size_t mismatches = 0, tested = 0;
        for (double x : xs) {
            // Each comparison adds 0 or 1, and the same x is asked three times in a row, so
            // repeated queries are covered too. The sum is checked once per list, which keeps a
            // broken cursor from printing thousands of failures.
            mismatches += cursor.FindIndex(x) != list.FindIndex(x);
            mismatches += cursor.Find(x) != list.Find(x);
            mismatches += VAprinfo::IsCheckSection(cursor, x) != VAprinfo::IsCheckSection(list, x);
            ++tested;
        }
        EXPECT_EQ(mismatches, 0u) << name << " over " << tested << " coordinates";
    }
}
