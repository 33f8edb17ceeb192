// Conditions, period queries and the kilometre grid of a PCH section.
#include <gtest/gtest.h>

#include "implib/passportcsv/passportcsvconditions.h"
#include "implib/passportcsv/passportcsvperiods.h"
#include "implib/passportcsv/passportcsvsection.h"

namespace {

// Sets both ends as given, with no check of their order or size, so a test can also pass a range
// that AddRange is expected to refuse.
VKmRange Range(int startKm, float startM, int endKm, float endM) {
    VKmRange range;
    range.start = VWayCoord(startKm, startM);
    range.end = VWayCoord(endKm, endM);
    return range;
}

}  // namespace

// The condition sees the kilometre column alone, so the end's metre decides whether the whole end
// kilometre counts. A range ending at 14:0 stops where kilometre 14 begins and gives "km < 14";
// one ending at 14:0.5 reaches into it and adds "or km = 14". The start kilometre is included
// whatever its metre, as 12:300 shows.
TEST(PassportCsvConditions, KilometreRangesIncludeTheEndOnlyPastItsMetreZero) {
    struct Case {
        VKmRange range;
        const wchar_t* condition;
    } cases[] = {
        {Range(12, 300, 14, 0), L"((km > 12 or km = 12) and (km < 14))"},
        {Range(12, 300, 14, 0.5f), L"((km > 12 or km = 12) and (km < 14 or km = 14))"},
        {Range(-3, 0, -1, 20), L"((km > -3 or km = -3) and (km < -1 or km = -1))"},
    };
    for (const auto& c : cases) EXPECT_EQ(BuildKmRangesCondition("km", {c.range}).Inline(), c.condition);
    // No ranges give an empty text and not a condition that holds for every row, so whoever joins
    // it to a statement has to handle the empty case.
    EXPECT_EQ(BuildKmRangesCondition("km", {}).Inline(), L"");
    // Several ranges are joined by "or" inside one more outer pair of parentheses, which keeps the
    // whole usable as a single operand of an "and".
    EXPECT_EQ(BuildKmRangesCondition("km", {Range(1, 0, 2, 0), Range(5, 0, 6, 10)}).Inline(),
              L"(((km > 1 or km = 1) and (km < 2)) or ((km > 5 or km = 5) and (km < 6 or km = 6)))");
}

// With a metre column the comparison goes by kilometre first and by metre within the same
// kilometre. For a start at 12:12.5, the row 13:0 passes by its kilometre, 12:20 by its metre and
// 12:12.5 by the equality, while 12:12 fails all three parts.
TEST(PassportCsvConditions, KilometreMetreRangesIncludeBothEnds) {
    EXPECT_EQ(BuildFromCoordCondition("k", "m", VWayCoord(12, 12.5f)).Inline(),
              L"(k > 12 or (k = 12 and m > 12.5) or (k = 12 and m = 12.5))");
    EXPECT_EQ(BuildUpToCoordCondition("k", "m", VWayCoord(14, 500)).Inline(),
              L"(k < 14 or (k = 14 and m < 500) or (k = 14 and m = 500))");
    // An end at metre 0 keeps its kilometre here, unlike in the condition on kilometres alone: the
    // row 14:0 itself still matches, and 14:1 does not.
    EXPECT_EQ(BuildKmMRangesCondition("km", "m", {Range(12, 300, 14, 0)}).Inline(),
              L"(((km > 12 or (km = 12 and m > 300) or (km = 12 and m = 300)) and "
              "(km < 14 or (km = 14 and m < 0) or (km = 14 and m = 0))))");
    // Inline() writes metres with six significant digits, so 1234567 appears as 1.23457e+06. An
    // outer pair of parentheses again encloses the joined ranges.
    EXPECT_EQ(BuildKmMRangesCondition("km", "m", {Range(1, 0, 2, 0), Range(5, 0.5f, 6, 1234567)}).Inline(),
              L"((((km > 1 or (km = 1 and m > 0) or (km = 1 and m = 0)) and "
              "(km < 2 or (km = 2 and m < 0) or (km = 2 and m = 0))))"
              " or (((km > 5 or (km = 5 and m > 0.5) or (km = 5 and m = 0.5)) and "
              "(km < 6 or (km = 6 and m < 1.23457e+06) or (km = 6 and m = 1.23457e+06)))))");
    EXPECT_EQ(BuildKmMRangesCondition("km", "m", {}).Inline(), L"");
    // The literal metre 2 of the kilometres that do not exist: the range's
    // start kilometre counts when the range begins at or before its metre 2.
    EXPECT_EQ(BuildKmMRangesCondition("km", "2", {Range(12, 300, 14, 0)}).Inline(),
              L"(((km > 12 or (km = 12 and 2 > 300) or (km = 12 and 2 = 300)) and "
              "(km < 14 or (km = 14 and 2 < 0) or (km = 14 and 2 = 0))))");
}

// Both date comparisons are inclusive, so a period that starts or ends on the queried day is still
// found.
TEST(PassportCsvPeriods, QueriesTakeTheCurrentPeriodWithItsFirstAndLastDay) {
    EXPECT_EQ(BuildPeriodIdQuery("apr_speed_period", 5, "2024-05-10").Inline(),
              L"select id from apr_speed_period where adm_way_id = 5 and start_date <= '2024-05-10' and "
              "end_date >= '2024-05-10'");
    EXPECT_EQ(BuildTrainPeriodIdQuery("apr_speed_tr_period", "4", 5, "2024-05-10").Inline(),
              L"select id from apr_speed_tr_period where adm_way_id = 5 and start_date <= '2024-05-10' and "
              "end_date >= '2024-05-10' and enu_type_train_id = 4");
    // The way id has two markers, one in the outer select and one in the subselect, so it has to
    // be bound twice.
    EXPECT_EQ(LatestPeriodQuery("tpl_switch_period", false),
              "select id, start_date, end_date from tpl_switch_period where adm_way_id = ? and end_date = "
              "(select max(end_date) from tpl_switch_period where adm_way_id = ?)");
    // The markers alternate: way, train type, way, train type. The subselect needs the train type
    // too: if type 4 ends in May and type 5 in June, a maximum over the way alone would be the
    // June date, and type 4 would find no row.
    EXPECT_EQ(LatestPeriodQuery("apr_speed_tr_period", true),
              "select id, start_date, end_date from apr_speed_tr_period where adm_way_id = ? and "
              "enu_type_train_id = ? and end_date = (select max(end_date) from apr_speed_tr_period where "
              "adm_way_id = ? and enu_type_train_id = ?)")
        << "the latest end of the key's own train type";
    EXPECT_EQ(BuildTrainPeriodIdQuery("apr_speed_tr_period", "4 or 1=1", 5, "2024-05-10").Inline(),
              L"select id from apr_speed_tr_period where adm_way_id = 5 and start_date <= '2024-05-10' and "
              "end_date >= '2024-05-10' and enu_type_train_id = '4 or 1=1'")
        << "a train type that is no number stands quoted";
    // The values go through markers: only the table name is written in.
    const VBoundSql hostile = BuildTrainPeriodIdQuery("apr_speed_tr_period", "4 or 1=1", 5, "2024-05-10");
    EXPECT_EQ(hostile.text,
              L"select id from apr_speed_tr_period where adm_way_id = ? and start_date <= ? and end_date >= ? and "
              "enu_type_train_id = ?");
    // The values stand in the order of the markers. The date appears twice because the start and
    // the end comparison have a marker each.
    EXPECT_EQ(hostile.values, (std::vector<VSqlValue>{std::int64_t(5), std::string("2024-05-10"),
                                                      std::string("2024-05-10"), std::string("4 or 1=1")}));
    // "4" is bound as an integer and "4 or 1=1" as a string, which is why Inline() writes the
    // first bare and the second in quotes.
    EXPECT_EQ(BuildTrainPeriodIdQuery("apr_speed_tr_period", "4", 5, "2024-05-10").values.back(),
              VSqlValue(std::int64_t(4)))
        << "a numeric train type is bound as a number";
    // Each end of the range takes five markers, three for the kilometre and two for the metre, so
    // one range binds ten values.
    const VBoundSql range = BuildKmMRangesCondition("km", "m", {Range(12, 300, 14, 0)});
    EXPECT_EQ(range.text, L"(((km > ? or (km = ? and m > ?) or (km = ? and m = ?)) and "
                          "(km < ? or (km = ? and m < ?) or (km = ? and m = ?))))");
    EXPECT_EQ(range.values.size(), 10u);
}

// The way id outranks the table name, so way 1 with table "b" precedes way 2 with table "a". An
// empty train type sorts before "4" and "7". The fifth key equals the first, and the set keeps one
// of them, leaving four.
TEST(PassportCsvPeriods, KeysOrderByWayThenTableThenTrainType) {
    std::set<VPeriodKey> keys{VPeriodKey("b", "", 1), VPeriodKey("a", "7", 2), VPeriodKey("a", "4", 2),
                              VPeriodKey("a", "", 2), VPeriodKey("b", "", 1)};
    std::vector<std::string> order;
    for (const VPeriodKey& key : keys) order.push_back(std::to_string(key.wayId) + key.table + key.trainType);
    EXPECT_EQ(order, (std::vector<std::string>{"1b", "2a", "2a4", "2a7"}));
}

TEST(PassportCsvSection, DescribeAndRangeTexts) {
    VPchSection section;
    section.directionCode = L"12345";
    section.wayNumber = L"1";
    section.pchNumber = L"7";
    section.ranges = {Range(100, 0, 110, 499.5f), Range(120, 300, 121, 40)};
    // Metres are printed as whole numbers, 499.5 as 500, so the text is not an exact copy of the
    // coordinate.
    EXPECT_EQ(section.ranges[0].Format(), L"100:0-110:500");
    EXPECT_EQ(section.Describe(), L"12345-1 ПЧ-7 (100:0-110:500;120:300-121:40)");
    // The extra parentheses keep the macro from splitting its argument at the commas inside the
    // braces. The numbers are compared as text: "07" is not "7".
    EXPECT_TRUE((VPchSectionKey{L"12345", L"1", L"7"}.Matches(section)));
    EXPECT_FALSE((VPchSectionKey{L"12345", L"1", L"07"}.Matches(section)));
}

// A length of -1 in kmLengths stands for a kilometre whose length is not known yet. Filling
// replaces those entries with 1000 and leaves known ones alone; without the force flag it needs at
// least one known length to start from, and otherwise returns false and changes nothing.
TEST(PassportCsvSection, MissingLengthsAreFilledOnlyBesideAKnownOneUnlessForced) {
    VPchSection section;
    EXPECT_TRUE(section.AllKmLengthsKnown()) << "an empty grid";
    EXPECT_FALSE(section.FillMissingKmLengths(false));
    // The grid gets an entry for the end kilometre 12 as well, although the range stops at its
    // metre 0.
    ASSERT_TRUE(section.AddRange(Range(10, 0, 12, 0)));
    EXPECT_FALSE(section.AllKmLengthsKnown());
    EXPECT_FALSE(section.FillMissingKmLengths(false));
    EXPECT_EQ(section.kmLengths, (std::map<std::int32_t, std::int32_t>{{10, -1}, {11, -1}, {12, -1}}));
    section.kmLengths[11] = 0;
    EXPECT_TRUE(section.FillMissingKmLengths(false)) << "a length of 0 is a known length";
    EXPECT_EQ(section.kmLengths, (std::map<std::int32_t, std::int32_t>{{10, 1000}, {11, 0}, {12, 1000}}));
    EXPECT_TRUE(section.AllKmLengthsKnown());

    // Forcing drops the need for a known neighbour, so a grid of nothing but -1 becomes 1000
    // throughout.
    VPchSection forced;
    forced.AddRange(Range(1, 0, 2, 0));
    EXPECT_TRUE(forced.FillMissingKmLengths(true));
    EXPECT_EQ(forced.kmLengths, (std::map<std::int32_t, std::int32_t>{{1, 1000}, {2, 1000}}));

    VPchSection huge;
    // The grid holds one map entry per kilometre, so this range would ask for two billion of them.
    // The refusal leaves the grid empty rather than partly filled.
    EXPECT_FALSE(huge.AddRange(Range(0, 0, 2000000000, 0))) << "a range from the database is bounded";
    EXPECT_TRUE(huge.kmLengths.empty());
    EXPECT_FALSE(huge.LoadNonStandardKmLengths("2024-05-10")) << "no database, no lengths";
}

TEST(PassportCsvSection, ShiftCoordWalksTheGridAndRefusesWhatLiesOutside) {
    VPchSection section;
    // Set directly rather than through AddRange, to mix a standard, a long and a missing
    // kilometre. From 105:1090, 20 metres lead to 1110, which is 10 past the end of kilometre 105;
    // kilometre 106 adds nothing, so the result is 107:10.
    section.kmLengths = {{104, 1000}, {105, 1100}, {106, 0}, {107, 1000}};
    struct Case {
        VWayCoord from;
        double distance;
        bool found;
        int km;
        float m;
    } cases[] = {
        {VWayCoord(105, 487), -12, true, 105, 475},
        {VWayCoord(105, 990), 20, true, 105, 1010},   // kilometre 105 is 1100 m long
        {VWayCoord(105, 1090), 20, true, 107, 10},    // kilometre 106 does not exist
        {VWayCoord(104, 10), -20, false, 0, 0},       // before the first kilometre
        {VWayCoord(107, 990), 20, false, 0, 0},       // past the last one
        {VWayCoord(99, 10), 5, false, 0, 0},          // an axis outside the grid
        {VWayCoord(104, 0), 0, true, 104, 0},
    };
    for (const auto& c : cases) {
        const auto shifted = section.ShiftCoord(c.from, c.distance);
        // ASSERT rather than EXPECT, because the lines below dereference the optional and must not
        // be reached when it is unexpectedly empty.
        ASSERT_EQ(shifted.has_value(), c.found) << c.from.FormatShort() << " " << c.distance;
        if (!c.found) continue;
        EXPECT_EQ(shifted->km, c.km) << c.from.FormatShort() << " " << c.distance;
        EXPECT_FLOAT_EQ(shifted->m, c.m) << c.from.FormatShort() << " " << c.distance;
    }
}
