// The a-priori record classes: pickets of a kilometre, way and absolute
// coordinates, switch extents, defaults, presence, tags and order.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numeric>
#include <string>
#include <vector>

#include "calclib/aprinfo/aprinfocurves.h"
#include "calclib/aprinfo/aprinfokm.h"
#include "calclib/aprinfo/aprinforecords.h"
#include "calclib/aprinfo/aprinfoswitch.h"
#include "calclib/deadline.h"

namespace {

// Fills five fields and leaves pk empty. A test that needs pickets calls BuildPkList itself, while
// the coordinate test below does without them.
VAprinfoKmRecord KmRecord(std::int32_t km, double base, double end, float len, float start_m) {
    VAprinfoKmRecord record;
    record.km = km;
    record.base = base;
    record.end = end;
    record.len = len;
    record.start_m = start_m;
    return record;
}

TEST(AprinfoRecords, PicketLists) {
    struct Case {
        const char* name;
        float len, start_m;
        std::vector<std::int32_t> numbers;
        std::vector<float> lengths;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    const std::vector<float> tenOf100(10, 100.0f);
    // From metre 1 the longest kilometre is filled by fifty full pickets, 50 * 100 = 5000 m. One
    // metre more gives an empty list rather than a shortened one.
    std::vector<std::int32_t> oneToFifty(50);
    std::iota(oneToFifty.begin(), oneToFifty.end(), 1);
    // Picket n begins at metre 100 * (n - 1) + 1. A kilometre of 1000 m from metre 0 ends at metre
    // 1000, so picket 10, which begins at 901, gets 99 m. The metre before metre 1 is in no
    // picket, and the lengths add up to 999. A negative length means that metres fall as the
    // coordinate rises: the numbers run down and the lengths are negative too. A length or start
    // that is NaN, infinite or too large gives no pickets.
    const Case cases[] = {
        {"1000 from metre 0", 1000, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {100, 100, 100, 100, 100, 100, 100, 100, 100, 99}},
        {"1000 from metre 1", 1000, 1, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, tenOf100},
        // The 29 m of picket 11 join picket 10: 100 + 29.
        {"1030 from metre 0", 1030, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, {100, 100, 100, 100, 100, 100, 100, 100, 100, 129}},
        // The 41 m of picket 1 join picket 2.
        {"940 from metre 60", 940, 60, {2, 3, 4, 5, 6, 7, 8, 9, 10}, {141, 100, 100, 100, 100, 100, 100, 100, 99}},
        {"-1000 from metre 1", -1000, 1, {10, 9, 8, 7, 6, 5, 4, 3, 2, 1}, std::vector<float>(10, -100.0f)},
        {"no length", 0, 0, {}, {}},
        {"NaN length", nan, 0, {}, {}},
        {"NaN start", 1000, nan, {}, {}},
        {"the longest kilometre", kMaxKmMetres, 1, oneToFifty, std::vector<float>(50, 100.0f)},
        {"longer than a kilometre can be", kMaxKmMetres + 1, 1, {}, {}},
        {"huge length", 1e30f, 0, {}, {}},
        {"huge negative length", -1e30f, 0, {}, {}},
        {"infinite length", inf, 0, {}, {}},
        {"huge start", 1000, 1e30f, {}, {}},
    };
    // The huge and infinite lengths would keep a loop that steps picket by picket busy practically
    // for ever, so the whole table runs under one time limit.
    calctest::Deadline deadline(calctest::kQueryLimit, "BuildPkList");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The end of 6000 is the same for all cases and does not bound the pickets. They are laid
        // from base by their own lengths: for 1030 m from metre 0 that is 900 + 129 = 1029 m, up
        // to 6029.
        VAprinfoKmRecord km = KmRecord(7, 5000, 6000, c.len, c.start_m);
        km.pk.resize(3);  // replaced, not appended to
        km.BuildPkList();
        std::vector<std::int32_t> numbers;
        std::vector<float> lengths;
        // Carries the end of the previous picket, so the loop also proves that the pickets join
        // without gaps, starting exactly at the base of the kilometre.
        double at = 5000;
        for (const VAprinfoPkRecord& picket : km.pk) {
            numbers.push_back(picket.pk);
            lengths.push_back(picket.len);
            EXPECT_EQ(picket.km, 7);
            EXPECT_EQ(picket.tag, 0);
            EXPECT_DOUBLE_EQ(picket.base, at);
            // The length is signed but the extent is not: a picket of -100 m still ends 100 m
            // above its base.
            EXPECT_DOUBLE_EQ(picket.end, at + std::fabs(picket.len));
            at = picket.end;
        }
        EXPECT_EQ(numbers, c.numbers);
        EXPECT_EQ(lengths, c.lengths);
    }
}

TEST(AprinfoRecords, PicketStartMetres) {
    VAprinfoKmRecord km = KmRecord(1, 0, 940, 940, 60);
    km.BuildPkList();
    // Pickets 2 to 10 are nine. The check must stop the test here because the lines below index
    // into the list.
    ASSERT_EQ(km.pk.size(), 9u);
    // The joined picket keeps its own start.
    EXPECT_EQ(km.pk.front().start_m, 101.0f);
    // Entry 1 is picket 3, which begins at 100 * 2 + 1 = 201. The index is not the picket number
    // once the first picket has been joined.
    EXPECT_EQ(km.pk[1].start_m, 201.0f);
    EXPECT_DOUBLE_EQ(km.pk.back().end, 940);

    // In a falling kilometre the list still runs with the coordinate, so the entry at base 0 is
    // picket 10. Its start is the lower metre of the picket, 901, not the metre 1001 found at that
    // coordinate.
    VAprinfoKmRecord falling = KmRecord(1, 0, 1000, -1000, 1);
    falling.BuildPkList();
    EXPECT_EQ(falling.pk.front().pk, 10);
    EXPECT_EQ(falling.pk.front().start_m, 901.0f);
    EXPECT_DOUBLE_EQ(falling.pk.front().base, 0);
}

TEST(AprinfoRecords, WayAndAbsoluteCoordinates) {
    // Neither kilometre gets pickets, so both conversions have to work from the fields of the
    // record alone.
    const VAprinfoKmRecord rising = KmRecord(5, 5000, 6000, 1000, 0);
    const VAprinfoKmRecord falling = KmRecord(5, 5000, 6000, -1000, 0);
    const struct {
        double x;
        float risingMetre, fallingMetre;
    } points[] = {{4000, 0, 1000}, {5000, 0, 1000}, {5250, 250, 750}, {6000, 1000, 0}, {7000, 1000, 0}};
    // Points outside the kilometre are held at its nearer edge, so 4000 answers like 5000 and 7000
    // like 6000. Inside, a falling kilometre counts back from its far end: at 5250 it gives 1000 -
    // 250 = 750.
    for (const auto& p : points) {
        SCOPED_TRACE(p.x);
        EXPECT_EQ(rising.GetWayCoord(p.x).km, 5);
        EXPECT_EQ(rising.GetWayCoord(p.x).m, p.risingMetre);
        EXPECT_EQ(falling.GetWayCoord(p.x).m, p.fallingMetre);
    }
    // A metre inside the kilometre rounds to single precision.
    EXPECT_EQ(KmRecord(5, 5000.25, 6000, 1000, 0.5f).GetWayCoord(5100.0000001).m, 100.25f);

    // Without extrapolation a metre beyond the kilometre stops at its edge. With it the line runs
    // on: rising 1200 gives 5000 + 1200 = 6200, falling 1200 gives 6000 - 1200 = 4800. In a
    // falling kilometre a metre below the start is held at the upper coordinate, so -10 gives
    // 6000.
    const struct {
        const VAprinfoKmRecord* km;
        float m;
        bool extrapolate;
        double expected;
    } metres[] = {
        {&rising, 1200, false, 6000}, {&rising, 1200, true, 6200}, {&rising, -10, false, 5000},
        {&rising, -10, true, 4990},   {&rising, 250, false, 5250}, {&falling, 250, false, 5750},
        {&falling, 1200, false, 5000}, {&falling, -10, false, 6000}, {&falling, 1200, true, 4800},
    };
    for (const auto& c : metres) {
        SCOPED_TRACE(c.m);
        EXPECT_DOUBLE_EQ(c.km->GetAbsCoord(c.m, c.extrapolate), c.expected);
    }
}

TEST(AprinfoRecords, PicketPieces) {
    VAprinfoKmRecord km = KmRecord(12, 5000, 6000, 1000, 1);
    km.BuildPkList();
    // Entry 4 is picket 5. Its length is changed after the list is built, so the bases and ends of
    // the other pickets stay where they were.
    km.pk[4].len = 0;  // a picket without length gives no piece
    const std::vector<VAprinfoPkRange> pieces = km.GetPkRanges();
    ASSERT_EQ(pieces.size(), 9u);
    const VAprinfoPkRange& first = pieces.front();
    EXPECT_EQ(first.size, 52);
    EXPECT_EQ(first.range.size, 20);
    EXPECT_EQ(first.km, 12);
    EXPECT_EQ(first.pk, 1);
    EXPECT_EQ(first.len, 100.0f);
    EXPECT_DOUBLE_EQ(first.base, 5000);
    EXPECT_DOUBLE_EQ(first.end, 5100);
    EXPECT_EQ(first.range.start.m, 1.0f);
    // A piece ends at its start metre plus its length, 1 + 100, which is also the start metre of
    // the next picket.
    EXPECT_EQ(first.range.end.m, 101.0f);
    // The piece of picket 5 is left out and not replaced by an empty one, so picket 6 moves up to
    // index 4. Pieces have to be matched by pk, not by position.
    EXPECT_EQ(pieces[4].pk, 6);
    EXPECT_EQ(pieces.back().range.end.m, 1001.0f);
}

TEST(AprinfoRecords, SwitchGeometry) {
    struct Case {
        const char* name;
        VAprinfoSwitchRecord record;
        double x, oBound, xBound, base, end;
    };
    // For mark 1/11 forwards, x is 100 + 28.048, oBound lies 2.765 before o and xBound 2.55 beyond
    // x. Backwards mirrors this around o, and base and end are the smaller and the larger bound in
    // either case. Without a direction x stays on o, and both bounds then fall above it, at
    // 102.765 and 102.55. An unknown mark uses 25 m between o and x and 2.5 m on each side.
    const Case cases[] = {
        {"1/11 forwards", VAprinfoSwitchRecord(1, 1, 100, L"5", L"1/11", 9), 128.048, 97.235, 130.598, 97.235, 130.598},
        {"1/11 backwards", VAprinfoSwitchRecord(-1, 1, 100, L"5", L"1/11", 9), 71.952, 102.765, 69.402, 69.402,
         102.765},
        {"1/11 without a direction", VAprinfoSwitchRecord(0, 1, 100, L"5", L"1/11", 9), 100, 102.765, 102.55, 102.55,
         102.765},
        {"unknown mark", VAprinfoSwitchRecord(1, 1, 100, L"5", L"1/12", 9), 125, 97.5, 127.5, 97.5, 127.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(c.record.x, c.x, 1e-9);
        EXPECT_NEAR(c.record.oBound, c.oBound, 1e-9);
        EXPECT_NEAR(c.record.xBound, c.xBound, 1e-9);
        EXPECT_NEAR(c.record.base, c.base, 1e-9);
        EXPECT_NEAR(c.record.end, c.end, 1e-9);
        EXPECT_TRUE(c.record.isThere);
        EXPECT_EQ(c.record.uid, 9u);
        EXPECT_EQ(c.record.num, L"5");
    }
    // After a keyed load x is the stored value when dir says nothing.
    VAprinfoSwitchRecord loaded;
    // The fields are set one by one here, so the bounds exist only after UpdateGeometry.
    loaded.o = 100;
    loaded.x = 90;
    loaded.cross_mark = L"1/11";
    loaded.UpdateGeometry();
    EXPECT_DOUBLE_EQ(loaded.x, 90);
    // The bounds take their side from where x lies relative to o. As 90 is below 100, oBound goes
    // up to 100 + 2.765 and xBound down to 90 - 2.55.
    EXPECT_NEAR(loaded.oBound, 102.765, 1e-9);
    EXPECT_NEAR(loaded.xBound, 87.45, 1e-9);
}

TEST(AprinfoRecords, SwitchMarkLengths) {
    // Parts 1, 2 and 3 are the stretch before o, the distance from o to x and the stretch beyond
    // x. Part 0 is the whole, for 1/11 2.765 + 28.048 + 2.55 = 33.363, and the number 7 gives the
    // whole as well. Marks are compared by exact letters, so a Latin p instead of the Cyrillic one
    // silently gets the default of 2.5 instead of 8.83.
    const struct {
        std::wstring mark;
        unsigned which;
        double length;
    } cases[] = {
        {L"1/11", 0, 33.363},
        {L"1/11", 1, 2.765},
        {L"1/11", 2, 28.048},
        {L"1/11", 3, 2.55},
        {L"1/11", 7, 33.363},
        {L"1/11\u043f", 3, 8.83},     // Cyrillic п
        {L"1/11p", 3, 2.5},           // Latin p: not in the table
        {L"1/18\u043f", 2, 49.258},
        {L"\u043f\u0440\u043e\u0435\u043a\u0442 2870", 1, 3.832},
        {L"1/22\u043f", 1, 2.165},
        {L"\u0414\u0432.\u043f\u0435\u0440\u0435\u043a\u0440.", 2, 27.0},
        {L"\u0413\u043b.\u043f\u0435\u0440.2/6", 2, 0.0},
        {L"\u0413\u043b.\u043f\u0435\u0440.2/11", 0, 20.0},
        {L"1/5", 0, 15.83},
        {L"", 0, 30},
        {L"", 1, 2.5},
        {L"?", 2, 25},
        {L"?", 3, 2.5},
    };
    for (const auto& c : cases) EXPECT_NEAR(GetSwitchMarkLength(c.mark, c.which), c.length, 1e-9) << c.which;
}

TEST(AprinfoRecords, PresenceAndDefaults) {
    VAprinfoIndexRecord index;
    VAprinfoSpalaRecord spala;
    VAprinfoChamJointRecord chamJoint;
    VAprinfoRailRecord rail;
    VAprinfoObjectRecord object;
    // Each row refers to a record above and points to the field that is varied in it. Writing
    // through the pointer therefore changes what IsPresent sees through the base class reference.
    const struct {
        const char* name;
        const VAprinfoBasicRecord& record;
        std::int32_t* value;
        bool* isThere;
        bool presentAt0, presentAt1, presentAt2;
    } presence[] = {
        {"index", index, &index.value, nullptr, false, true, false},
        {"spala", spala, &spala.value, nullptr, true, true, true},
        {"cham joint", chamJoint, &chamJoint.value, nullptr, false, true, false},
        {"rail", rail, &rail.value, nullptr, false, true, false},
        {"object", object, nullptr, &object.isThere, false, true, true},
    };
    // A value counts as present only when it is exactly 1 for index, cham joint and rail, so 2
    // reads as absent. A sleeper record is present whatever its value, and an object follows its
    // flag, for which 1 and 2 both become true.
    for (const auto& p : presence) {
        SCOPED_TRACE(p.name);
        const bool expected[] = {p.presentAt0, p.presentAt1, p.presentAt2};
        for (int v = 0; v < 3; ++v) {
            if (p.value) *p.value = v;
            if (p.isThere) *p.isThere = v != 0;
            EXPECT_EQ(p.record.IsPresent(), expected[v]) << v;
        }
    }
    EXPECT_TRUE(VAprinfoSpeedRecord().IsPresent());
    EXPECT_TRUE(VAprinfoCrossing().IsPresent());
    // A default switch is absent, whereas one built with arguments sets isThere, as the geometry
    // cases check.
    EXPECT_FALSE(VAprinfoSwitchRecord().IsPresent());

    EXPECT_EQ(VAprinfoCrossing().len, 20.0);
    EXPECT_EQ(spala.value_original, 2);
    EXPECT_EQ(VAprinfoSwitchRecord().uid, 0xFFFFFFFFu);
    EXPECT_EQ(VAprinfoBaseCurve().id, -1);
    EXPECT_EQ(VAprinfoPlanCurve().id, -1);
    EXPECT_EQ(VAprinfoLevelCurve().id, -1);
    EXPECT_EQ(VAprinfoPlanRadius().width, 1520.0);
    EXPECT_EQ(VAprinfoDistRecord().distType, L"\u041f\u0427");
    EXPECT_EQ(VAprinfoDivisionRecord().distType, L"\u041f\u0427");
    EXPECT_EQ(VAprinfoTempSpeedRecord().reason_full, L"\u041d\u0435 \u043e\u043f\u0440\u0435\u0434\u0435\u043b\u0451\u043d");
    EXPECT_EQ(VAprinfoTempSpeedRecord().reason_short, L"\u041d\u041e");
    EXPECT_TRUE(VAprinfoTestrunRecord().date_start.IsEmpty());
    EXPECT_FALSE(VAprinfoTestrunRecord().spd.HasAny());
    EXPECT_EQ(VAprinfoKmRecord().tag, 0);
    EXPECT_EQ(VAprinfoLineClassRecord().descr_line_spec_short, L"");

    EXPECT_EQ(std::wstring(TEXT_R65), L"\u0440" L"65");
    // The Cyrillic letter looks like the Latin p on screen, so a retyped constant would pass by
    // eye and still fail to match stored text.
    EXPECT_NE(std::wstring(TEXT_R65), L"p65");
    EXPECT_EQ(std::wstring(TEXT_K2), L"\u041a" L"2");
    EXPECT_NE(std::wstring(TEXT_K2), L"K2");
}

TEST(AprinfoRecords, ClassTags) {
    // The records are temporaries bound to reference members. Brace initialisation of this plain
    // struct keeps them alive as long as the array; passing them through a constructor would not.
    const struct {
        const VAprinfoObjectBasis& record;
        std::uint32_t tag;
    } tags[] = {
        {VAprinfoBasicRecord(), 0xABECBD01}, {VAprinfoSpalaRecord(), 0xABECBD03},
        {VAprinfoChamJointRecord(), 0xABECBD03}, {VAprinfoRailRecord(), 0xABECBD06},
        {VAprinfoTempSpeedRecord(), 0xABECBD17}, {VAprinfoKmRecord(), 0xABECBD19},
        {VAprinfoSwitchRecord(), 0xABECBD20}, {VAprinfoControlAreaRecord(), 0xABECBD22},
        {VAprinfoGNSSLabel(), 0xABECFC07}, {VAprinfoLevelRadius(), 0xABECE702},
    };
    // The call goes through the base class, so a class that did not override GetClassTag would
    // report the tag of its parent. The cast is needed to compare with constants above the signed
    // 32-bit range.
    for (const auto& t : tags) EXPECT_EQ(static_cast<std::uint32_t>(t.record.GetClassTag()), t.tag);

    VAprinfoKmRecord km;
    // A kilometre accepts a second tag besides the one its class reports, so IsValidTag is wider
    // than a comparison with GetClassTag. The switch below also accepts another tag than its own.
    for (std::uint32_t accepted : {0xABECBD19u, 0xABECBD07u}) {
        km.tag = static_cast<std::int32_t>(accepted);
        EXPECT_TRUE(km.IsValidTag());
    }
    km.tag = static_cast<std::int32_t>(0xABECBD18u);
    EXPECT_FALSE(km.IsValidTag());
    VAprinfoSwitchRecord switchRecord;
    switchRecord.tag = static_cast<std::int32_t>(0xABECBD0Du);
    EXPECT_TRUE(switchRecord.IsValidTag());
}

TEST(AprinfoRecords, OrderByBaseThenEnd) {
    VAprinfoBasicRecord a, b;
    a.base = b.base = 10;
    a.end = 20;
    b.end = 30;
    EXPECT_TRUE(a < b);
    EXPECT_FALSE(b < a);
    // Sorting needs a strict order, in which a record is not less than itself.
    EXPECT_FALSE(a < a);
    // Now b has the smaller base but still the larger end, 30 against 20, so the base has to
    // decide first.
    b.base = 5;
    EXPECT_TRUE(b < a);
}

TEST(AprinfoRecords, RampAndReset) {
    VAprinfoZLRecord piece;
    piece.base = 100;
    piece.end = 200;
    piece.value_base = 10;
    piece.value_end = 50;
    EXPECT_DOUBLE_EQ(piece.GetRamp(125, true), 10);
    EXPECT_DOUBLE_EQ(piece.GetRamp(125, false), 30);

    VAprinfoPlanCurve plan;
    plan.tag = 5;
    plan.base = 1, plan.end = 2, plan.isThere = true, plan.id = 9, plan.orientation = 1, plan.angle = 0.5;
    plan.latStart = plan.latEnd = plan.longStart = plan.longEnd = 1;
    plan.label.resize(2);
    plan.radius.resize(1);
    plan.Reset();
    EXPECT_EQ(plan.tag, 5);
    EXPECT_EQ(plan.id, -1);
    EXPECT_FALSE(plan.isThere);
    // All the fields in this sum were set to positive values, so one left unchanged cannot be
    // cancelled out by another.
    EXPECT_EQ(plan.base + plan.end + plan.orientation + plan.angle + plan.latStart + plan.longEnd, 0);
    EXPECT_TRUE(plan.label.empty() && plan.radius.empty());

    VAprinfoLevelCurve level;
    level.base = 1, level.end = 2, level.isThere = true, level.id = 9;
    level.label.resize(2);
    level.radius.resize(1);
    level.Reset();
    // Unlike the plan curve, a level curve keeps its id through Reset, so code that reuses one
    // must set the id itself.
    EXPECT_EQ(level.id, 9);
    EXPECT_FALSE(level.isThere);
    EXPECT_EQ(level.base + level.end, 0);
    EXPECT_TRUE(level.label.empty() && level.radius.empty());
}

}  // namespace
