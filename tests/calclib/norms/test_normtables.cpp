// The speed-dependent norm tables: row counts, the layout of the degree
// tables, rows at the bounds and at the unsorted stored orders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <set>
#include <span>
#include <sstream>
#include <string>
#include <vector>

#include "calclib/norms/normtables.h"
#include "calclib/norms/speedsets.h"

namespace {

// The tables write an open upper end as this largest finite double with an inclusive bound, not as
// infinity, so open ends are recognised by comparing with it.
constexpr double MAX = std::numeric_limits<double>::max();

// The stream's default of six significant digits prints whole bounds without a decimal point, 1520
// as "1520", which keeps the expected texts below short.
std::string Number(double value) {
    if (value == MAX) return "MAX";
    std::ostringstream os;
    os << value;
    return os.str();
}

// Square brackets mark an inclusive end and round ones an exclusive end, so (3, 3] is empty and
// [8, 8] holds exactly 8.
std::string Text(const VInterval& i) {
    return (i.fromInclusive ? "[" : "(") + Number(i.from) + ", " + Number(i.to) + (i.toInclusive ? "]" : ")");
}

// All four fields count. With both ends exclusive the range holds no speed, whereas [-1, -1] would
// hold -1, the value that stands for no speed elsewhere.
bool Undefined(const VSpeedInterval& s) {
    return s.from == -1 && !s.fromInclusive && s.to == -1 && !s.toInclusive;
}

std::string Text(const VSpeedInterval& s) {
    if (Undefined(s)) return "-";
    return (s.fromInclusive ? "[" : "(") + std::to_string(s.from) + ", " + std::to_string(s.to) +
           (s.toInclusive ? "]" : ")");
}

// A partial ordering can also come out unordered, which counts as not the same here.
bool Same(const VInterval& a, const VInterval& b) { return (a <=> b) == std::partial_ordering::equivalent; }

// What the layout check needs of a row: its group key as text (every field
// but the degree and the value ranges) and its value ranges.
template <class Row>
std::string Bands(const Row& r) {
    return Text(r.passengerSpeeds) + " " + Text(r.freightSpeeds);
}
// Each overload adds the fields by which its table is divided beyond the speed bands. If one were
// left out, neighbouring groups would merge, and the degree falling back from 4 to 1 inside the
// merged group would fail the layout check.
std::string Key(const VDegreeNorm& r) { return Bands(r); }
std::string Key(const VTripleDegreeNorm& r) { return Bands(r); }
std::string Key(const VNominalDegreeNorm& r) { return Bands(r) + " " + Number(r.nominal); }
std::string Key(const VLengthDegreeNorm& r) { return Bands(r) + " " + Text(r.length); }
std::string Key(const VNominalRadiusDegreeNorm& r) {
    return Bands(r) + " " + Number(r.nominal) + " " + Text(r.radius);
}
std::vector<VInterval> NormValues(const VDegreeNorm& r) { return {r.value}; }
std::vector<VInterval> NormValues(const VNominalDegreeNorm& r) { return {r.value}; }
std::vector<VInterval> NormValues(const VLengthDegreeNorm& r) { return {r.value}; }
std::vector<VInterval> NormValues(const VNominalRadiusDegreeNorm& r) { return {r.value}; }
// The three ranges of a row are separate chains: CheckLayout compares each one only with the range
// at the same position in the row before.
std::vector<VInterval> NormValues(const VTripleDegreeNorm& r) { return {r.value1, r.value2, r.value3}; }

// The plain overloads for the two interval types win over this template for an exact match, so the
// calls inside reach those and don't recurse. A row reads as degree, passenger band, freight band,
// further key fields, then value ranges: "1 [201, 250] - 1520 (3, 3]".
template <class Row>
std::string Text(const Row& r) {
    std::string text = std::to_string(r.degree) + " " + Key(r);
    for (const VInterval& v : NormValues(r)) text += " " + Text(v);
    return text;
}

// What differs between the tables: the degrees allowed, both bounds included, and how the first
// range of a group begins. Everything else CheckLayout demands of all tables alike.
struct Layout {
    std::int64_t minDegree, maxDegree;
    // Whether the first value range of a group is inclusive at its lower end.
    bool (*firstInclusive)(std::int64_t degree, const VSpeedInterval& passenger);
};

// Checks the layout rules over a degree table and returns its group count:
// groups in ascending degree, ranges meeting end to end up to MAX inclusive,
// freight bands at most 90 km/h and undefined above 140 km/h passenger.
template <class Row>
int CheckLayout(std::span<const Row> rows, const Layout& layout) {
    // A group is a run of neighbouring rows with the same key. Rows of one group stored apart
    // count as two groups, so the returned count also shows whether groups are kept together.
    int groups = 0;
    std::vector<VInterval> previous;
    // Whether the range at each position has a predecessor in this group that it must join on to.
    // It is kept per range because the degree 0 row starts only its last range.
    std::vector<bool> chained;
    for (std::size_t i = 0; i < rows.size(); ++i) {
        const Row& row = rows[i];
        SCOPED_TRACE("row " + std::to_string(i) + ": " + Text(row));
        const std::vector<VInterval> values = NormValues(row);
        const bool first = i == 0 || Key(rows[i - 1]) != Key(row);
        if (first) {
            ++groups;
            chained.assign(values.size(), false);
        } else {
            // Strictly ascending, but degrees may be skipped, as in the group that goes from 0 to
            // 3.
            EXPECT_LT(rows[i - 1].degree, row.degree);
            // Nothing lies above an open end, so a row after it could never match a value.
            for (const VInterval& p : previous) EXPECT_NE(p.to, MAX) << "a row after the open end";
        }
        // In TRIPLE_DEGREE_NORMS_A this is row 28, "0 [0, 15] - (0, 0) (0, 0) (18, 35]". The row
        // after it starts its first two ranges afresh at 35, while its third must continue from
        // the 35 that ends the last range here.
        if (row.degree == 0 && values.size() == 3) {
            // The only row outside the rules: empty first ranges, the last
            // range starting a chain of its own.
            for (std::size_t k = 0; k + 1 < values.size(); ++k)
                EXPECT_TRUE(Same(values[k], VInterval(0, 0, false, false))) << "range " << k;
            EXPECT_FALSE(values.back().fromInclusive);
            chained.assign(values.size(), false);
            chained.back() = true;
            previous = values;
            // Leaving early skips the degree bounds, which 0 would fail, and the rules below that
            // don't fit the empty ranges.
            continue;
        }
        EXPECT_GE(row.degree, layout.minDegree);
        EXPECT_LE(row.degree, layout.maxDegree);
        for (std::size_t k = 0; k < values.size(); ++k) {
            // The upper end is inclusive and the next lower end exclusive, so a value on the
            // boundary belongs to exactly one row, the one of the lower degree. With (35, 50]
            // followed by (50, MAX], 50 still falls in the first.
            if (chained[k]) {
                EXPECT_EQ(values[k].from, previous[k].to) << "range " << k;
                EXPECT_TRUE(previous[k].toInclusive) << "range " << k;
                EXPECT_FALSE(values[k].fromInclusive) << "range " << k;
            } else {
                // The start of a chain has no neighbour to join, so the table's own rule decides
                // whether its lower end is included.
                EXPECT_EQ(values[k].fromInclusive, layout.firstInclusive(row.degree, row.passengerSpeeds))
                    << "range " << k;
            }
            // Equal ends are allowed because the tables hold empty ranges such as (3, 3] as well
            // as single points such as [8, 8].
            EXPECT_LE(values[k].from, values[k].to) << "range " << k;
        }
        const bool last = i + 1 == rows.size() || Key(rows[i + 1]) != Key(row);
        if (last) {
            // Each range of the last row must be open upwards, so that no value, however large,
            // falls off the end of its group.
            for (const VInterval& v : values) EXPECT_TRUE(v.to == MAX && v.toInclusive) << Text(v);
        }
        chained.assign(values.size(), true);
        previous = values;
        if (!Undefined(row.freightSpeeds)) {
            EXPECT_LE(row.freightSpeeds.to, 90);
        }
        // The upper end of the band is not looked at: a band that starts above 140 km/h must have
        // no freight speeds.
        if (row.passengerSpeeds.from > 140) {
            EXPECT_TRUE(Undefined(row.freightSpeeds));
        }
    }
    return groups;
}

bool Always(std::int64_t, const VSpeedInterval&) { return true; }
bool Never(std::int64_t, const VSpeedInterval&) { return false; }
// A group that begins with degree 1 includes its lowest value. Ranges that begin later, like those
// of degree 3 after the degree 0 row, exclude it.
bool DegreeOne(std::int64_t degree, const VSpeedInterval&) { return degree == 1; }
// Looks at the upper end of the passenger band: the [0, 140] group starts with [4, 6], the [201,
// 250] group with (3, 3].
bool UpTo140(std::int64_t, const VSpeedInterval& passenger) { return passenger.to <= 140; }

// The tests below address rows by number, so a row added or lost here shifts the positions they
// expect.
TEST(NormTables, RowCounts) {
    const struct {
        const char* name;
        std::size_t rows, expected;
    } cases[] = {
        {"SPEED_BAND_NORMS", SPEED_BAND_NORMS.size(), 4},
        {"DEGREE_3_4_NORMS", DEGREE_3_4_NORMS.size(), 10},
        {"TRIPLE_DEGREE_NORMS_A", TRIPLE_DEGREE_NORMS_A.size(), 31},
        {"TRIPLE_DEGREE_NORMS_B", TRIPLE_DEGREE_NORMS_B.size(), 15},
        {"GAUGE_NARROWING_NORMS_A", GAUGE_NARROWING_NORMS_A.size(), 84},
        {"GAUGE_NARROWING_NORMS_B", GAUGE_NARROWING_NORMS_B.size(), 39},
        {"LENGTH_DEGREE_NORMS_A", LENGTH_DEGREE_NORMS_A.size(), 72},
        {"LENGTH_DEGREE_NORMS_B", LENGTH_DEGREE_NORMS_B.size(), 30},
        {"GAUGE_WIDENING_NORMS_A", GAUGE_WIDENING_NORMS_A.size(), 101},
        {"GAUGE_WIDENING_NORMS_B", GAUGE_WIDENING_NORMS_B.size(), 54},
        {"SPEED_THRESHOLDS_1", SPEED_THRESHOLDS_1.size(), 4},
        {"SPEED_THRESHOLDS_2", SPEED_THRESHOLDS_2.size(), 4},
        {"SPEED_THRESHOLDS_3", SPEED_THRESHOLDS_3.size(), 7},
        {"SPEED_THRESHOLDS_4", SPEED_THRESHOLDS_4.size(), 6},
        {"RADIUS_SPEED_LIMITS_A", RADIUS_SPEED_LIMITS_A.size(), 12},
        {"RADIUS_SPEED_LIMITS_B", RADIUS_SPEED_LIMITS_B.size(), 9},
        {"ANP_NORMS", ANP_NORMS.size(), 17},
        {"SPEED_STEP_VALUES", SPEED_STEP_VALUES.size(), 5},
        {"VALUE_SPEED_STEPS", VALUE_SPEED_STEPS.size(), 20},
    };
    for (const auto& c : cases) EXPECT_EQ(c.rows, c.expected) << c.name;
}

TEST(NormTables, DegreeTablesFollowTheLayoutRules) {
    const Layout a{1, 4, DegreeOne}, b{2, 4, Never};
    {
        SCOPED_TRACE("DEGREE_3_4_NORMS");
        // Five groups with the two degrees 3 and 4 make up the 10 rows.
        EXPECT_EQ(CheckLayout(DEGREE_3_4_NORMS, {3, 4, Always}), 5);
    }
    {
        SCOPED_TRACE("TRIPLE_DEGREE_NORMS_A");
        // Seven groups of four degrees and the last one with 0, 3 and 4 give 28 + 3 = 31 rows.
        EXPECT_EQ(CheckLayout(TRIPLE_DEGREE_NORMS_A, a), 8);
    }
    {
        SCOPED_TRACE("TRIPLE_DEGREE_NORMS_B");
        // The B tables start at degree 2 with an exclusive lower end, so a value at or below the
        // start of a group has no degree at all.
        EXPECT_EQ(CheckLayout(TRIPLE_DEGREE_NORMS_B, b), 5);
    }
    {
        SCOPED_TRACE("GAUGE_NARROWING_NORMS_A");
        EXPECT_EQ(CheckLayout(GAUGE_NARROWING_NORMS_A, {1, 4, UpTo140}), 21);
    }
    {
        SCOPED_TRACE("GAUGE_NARROWING_NORMS_B");
        EXPECT_EQ(CheckLayout(GAUGE_NARROWING_NORMS_B, b), 13);
    }
    {
        SCOPED_TRACE("LENGTH_DEGREE_NORMS_A");
        EXPECT_EQ(CheckLayout(LENGTH_DEGREE_NORMS_A, a), 19);
    }
    {
        SCOPED_TRACE("LENGTH_DEGREE_NORMS_B");
        EXPECT_EQ(CheckLayout(LENGTH_DEGREE_NORMS_B, b), 10);
    }
    {
        SCOPED_TRACE("GAUGE_WIDENING_NORMS_A");
        // 26 groups of four degrees would need 104 rows, but there are 101, so some groups skip a
        // degree. Code that steps through the table four rows at a time would lose its place.
        EXPECT_EQ(CheckLayout(GAUGE_WIDENING_NORMS_A, {1, 4, Never}), 26);
    }
    {
        SCOPED_TRACE("GAUGE_WIDENING_NORMS_B");
        EXPECT_EQ(CheckLayout(GAUGE_WIDENING_NORMS_B, b), 20);
    }
}

// Rows at group bounds and where the stored order is not sorted.
TEST(NormTables, RowsAtTheirPositions) {
    // Rows are compared as text so that a failure shows the whole row. The order is part of what
    // is checked: LENGTH_DEGREE_NORMS_B has the length (20, 40] at row 18 before (0, 20] at row
    // 21, while the end of table A has them the other way round. Likewise nominal 1535 stands at
    // row 32 of GAUGE_WIDENING_NORMS_A before 1520 at row 36. A search must not rely on these
    // fields being sorted.
    const struct {
        std::string actual, expected;
    } cases[] = {
        {Text(DEGREE_3_4_NORMS[0]), "3 [121, 140] [81, 90] [11, 15]"},
        {Text(DEGREE_3_4_NORMS[9]), "4 [0, 15] [0, 15] (35, MAX]"},
        {Text(TRIPLE_DEGREE_NORMS_A[0]), "1 [201, 250] - [6, 7] [7, 8] [8, 8]"},
        {Text(TRIPLE_DEGREE_NORMS_A[16]), "1 [61, 120] [61, 90] [9, 12] [9, 10] [10, 12]"},
        {Text(TRIPLE_DEGREE_NORMS_A[28]), "0 [0, 15] - (0, 0) (0, 0) (18, 35]"},
        {Text(TRIPLE_DEGREE_NORMS_A[29]), "3 [0, 15] - (35, 50] (35, 50] (35, 45]"},
        {Text(TRIPLE_DEGREE_NORMS_B[0]), "2 [121, 140] [81, 90] (6, 16] (8, 12] (10, 15]"},
        {Text(TRIPLE_DEGREE_NORMS_B[14]), "4 [0, 15] [0, 15] (50, MAX] (50, MAX] (45, MAX]"},
        {Text(GAUGE_NARROWING_NORMS_A[0]), "1 [201, 250] - 1520 (3, 3]"},
        {Text(GAUGE_NARROWING_NORMS_A[1]), "2 [201, 250] - 1520 (3, 5]"},
        {Text(GAUGE_NARROWING_NORMS_A[12]), "1 [0, 140] [0, 90] 1520 [4, 6]"},
        {Text(GAUGE_NARROWING_NORMS_A[24]), "1 [0, 60] [0, 60] 1524 [4, 10]"},
        {Text(GAUGE_NARROWING_NORMS_A[83]), "4 [0, 25] [0, 25] 1540 (28, MAX]"},
        {Text(GAUGE_NARROWING_NORMS_B[0]), "2 [0, 140] [0, 90] 1520 (4, 6]"},
        {Text(GAUGE_NARROWING_NORMS_B[30]), "2 [61, 100] [61, 80] 1540 (4, 15]"},
        {Text(LENGTH_DEGREE_NORMS_A[8]), "1 [201, 250] - (40, 60] [12, 15]"},
        {Text(LENGTH_DEGREE_NORMS_A[68]), "3 [0, 15] - (0, 20] (50, 65]"},
        {Text(LENGTH_DEGREE_NORMS_A[71]), "4 [0, 15] - (20, 40] (90, MAX]"},
        {Text(LENGTH_DEGREE_NORMS_B[18]), "2 [16, 40] [16, 40] (20, 40] (30, 50]"},
        {Text(LENGTH_DEGREE_NORMS_B[21]), "2 [16, 40] [16, 40] (0, 20] (20, 40]"},
        {Text(GAUGE_WIDENING_NORMS_A[4]), "1 [161, 200] - 1520 [3000, MAX] (6, 7]"},
        {Text(GAUGE_WIDENING_NORMS_A[8]), "1 [161, 200] - 1520 [0, 3000) (8, 9]"},
        {Text(GAUGE_WIDENING_NORMS_A[32]), "1 [101, 120] [81, 90] 1535 [0, MAX] (4, 5]"},
        {Text(GAUGE_WIDENING_NORMS_A[36]), "1 [101, 120] [81, 90] 1520 [0, MAX] (8, 12]"},
        {Text(GAUGE_WIDENING_NORMS_A[72]), "1 [26, 60] [26, 60] 1530 [0, MAX] (9, 14]"},
        {Text(GAUGE_WIDENING_NORMS_A[74]), "4 [26, 60] [26, 60] 1530 [0, MAX] (16, MAX]"},
        {Text(GAUGE_WIDENING_NORMS_A[82]), "1 [0, 25] [0, 25] 1520 [0, MAX] (9, 18]"},
        {Text(GAUGE_WIDENING_NORMS_A[100]), "4 [0, 25] [0, 25] 1540 [0, MAX] (8, MAX]"},
        {Text(GAUGE_WIDENING_NORMS_B[12]), "4 [101, 140] [81, 90] 1540 [0, MAX] (6, MAX]"},
        {Text(GAUGE_WIDENING_NORMS_B[53]), "4 [0, 25] [0, 25] 1540 [0, MAX] (8, MAX]"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.actual, c.expected);
}

TEST(NormTables, EmptyAndSinglePointRanges) {
    // The lower end shuts out 3 itself and the upper end everything above it, so degree 1 can't
    // occur in this group, and the next row takes over right above 3.
    const VInterval& none = GAUGE_NARROWING_NORMS_A[0].value;  // (3, 3]
    for (double v : {2.999, 3.0, 3.001}) EXPECT_FALSE(none.Contains(v)) << v;
    EXPECT_TRUE(GAUGE_NARROWING_NORMS_A[1].value.Contains(3.001));
    // Both ends exclusive at 0, so even a value of exactly 0 doesn't match the first two ranges.
    const VTripleDegreeNorm& zero = TRIPLE_DEGREE_NORMS_A[28];
    EXPECT_EQ(zero.degree, 0);
    EXPECT_FALSE(zero.value1.Contains(0));
    EXPECT_FALSE(zero.value2.Contains(0));
    const VInterval& point = TRIPLE_DEGREE_NORMS_A[0].value3;  // [8, 8]
    EXPECT_TRUE(point.Contains(8));
    EXPECT_FALSE(point.Contains(7.999));
    EXPECT_FALSE(point.Contains(8.001));
    EXPECT_TRUE(std::isfinite(DEGREE_3_4_NORMS[1].value.to));
    // A default speed range must not hold -1, or a query without a speed would match rows that
    // have no band.
    EXPECT_FALSE(VSpeedInterval().Contains(-1));
}

// The lowest group of each nominal narrows down to 1512 mm at degree 4; the
// slowest widening groups reach 1548 mm.
TEST(NormTables, GaugeLimitsOfTheSlowestGroups) {
    std::map<double, double> lowestNarrowing;  // nominal -> degree-4 lower end of its last group
    // Later rows overwrite earlier ones, so each nominal ends with its last degree 4 row. This
    // works only while the slowest group of a nominal is stored last. For 1540 that is row 83 with
    // (28, MAX], and 1540 - 28 = 1512.
    for (const VNominalDegreeNorm& row : GAUGE_NARROWING_NORMS_A)
        if (row.degree == 4) lowestNarrowing[row.nominal] = row.value.from;
    // Fixes the number of nominals first, since the loop over the map further down would pass on
    // an empty one.
    ASSERT_EQ(lowestNarrowing.size(), 5u);
    for (const VNominalDegreeNorm& row : GAUGE_NARROWING_NORMS_A)
        if (row.degree == 1 && row.passengerSpeeds.to <= 140) {
            // Only the first four characters are compared because the upper end varies with the
            // group, [4, 6] in one and [4, 10] in another.
            EXPECT_EQ(Text(row.value).substr(0, 4), "[4, ");
        }
    for (const VNominalDegreeNorm& row : GAUGE_NARROWING_NORMS_B)
        if (row.degree == 2) {
            // The same start as in table A but exclusive, as this table has no degree 1 to hold
            // the value 4 itself.
            EXPECT_EQ(Text(row.value).substr(0, 4), "(4, ");
        }
    for (const auto& [nominal, from] : lowestNarrowing) EXPECT_EQ(nominal - from, 1512) << nominal;
    int slowest = 0;
    for (const VNominalRadiusDegreeNorm& row : GAUGE_WIDENING_NORMS_A)
        if (row.degree == 4 && row.passengerSpeeds.to == 25) {
            ++slowest;
            // The offset is added here and subtracted for narrowing: for nominal 1540 the last row
            // starts above 8, and 1540 + 8 = 1548.
            EXPECT_EQ(row.nominal + row.value.from, 1548) << row.nominal;
        }
    // One group for each of five nominals. Without this count the loop would also pass if no row
    // had matched.
    EXPECT_EQ(slowest, 5);
}

TEST(NormTables, SpeedBandsCoverTheirSpeedsOnce) {
    // Runs from -1, no speed, to well past the fastest band, so that both edges of the covered
    // speeds are crossed.
    for (std::int32_t speed = -1; speed <= 260; ++speed) {
        int passenger = 0, freight = 0;
        for (const VSpeedBandNorm& row : SPEED_BAND_NORMS) {
            passenger += row.passengerSpeeds.Contains(speed);
            freight += row.freightSpeeds.Contains(speed);
        }
        // The sum of matches is compared with a condition that counts as 0 or 1, so a gap gives 0
        // and an overlap gives 2, and both fail. Passenger bands start at 15 km/h but freight
        // bands at 16, so 15 finds a passenger row only.
        EXPECT_EQ(passenger, speed >= 15 && speed <= 140) << speed;
        EXPECT_EQ(freight, speed >= 16 && speed <= 90) << speed;
    }
    EXPECT_TRUE(Undefined(SPEED_BAND_NORMS[0].freightSpeeds));
    EXPECT_EQ(Text(SPEED_BAND_NORMS[0].intervals[3]), "[12, 12]");
    EXPECT_EQ(Text(SPEED_BAND_NORMS[3].intervals[0]), "[46, 50]");
    EXPECT_EQ(Text(SPEED_BAND_NORMS[3].intervals[4]), "[28, 30]");
}

TEST(NormTables, SpeedThresholdsAtTheirBounds) {
    // Gives the first row whose speeds hold the given one, or -1 when no row does.
    const auto band = [](std::span<const VSpeedThreshold> rows, std::int32_t speed) {
        for (std::size_t i = 0; i < rows.size(); ++i)
            if (rows[i].speeds.Contains(speed)) return static_cast<int>(i);
        return -1;
    };
    // The tables end at different speeds: the first has no row at 25 or below, the third none at
    // 0, while the second still answers at 0. A caller has to expect that no row is found.
    const struct {
        std::span<const VSpeedThreshold> rows;
        std::int32_t speed;
        int row;
    } cases[] = {
        {SPEED_THRESHOLDS_1, 250, 0}, {SPEED_THRESHOLDS_1, 81, 0}, {SPEED_THRESHOLDS_1, 80, 1},
        {SPEED_THRESHOLDS_1, 26, 3},  {SPEED_THRESHOLDS_1, 25, -1}, {SPEED_THRESHOLDS_1, 0, -1},
        {SPEED_THRESHOLDS_2, 141, 0}, {SPEED_THRESHOLDS_2, 140, 1}, {SPEED_THRESHOLDS_2, 0, 3},
        {SPEED_THRESHOLDS_3, 121, 1}, {SPEED_THRESHOLDS_3, 1, 6},   {SPEED_THRESHOLDS_3, 0, -1},
        {SPEED_THRESHOLDS_4, 250, 0}, {SPEED_THRESHOLDS_4, 141, 0}, {SPEED_THRESHOLDS_4, 120, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(band(c.rows, c.speed), c.row) << c.speed;
    EXPECT_FALSE(SPEED_THRESHOLDS_2[0].value.Contains(10));
    EXPECT_TRUE(SPEED_THRESHOLDS_3[0].value.Contains(2));
    EXPECT_EQ(SPEED_THRESHOLDS_4[0].value.from, 2.5);
    for (auto rows : {SPEED_THRESHOLDS_1, SPEED_THRESHOLDS_2, SPEED_THRESHOLDS_3, SPEED_THRESHOLDS_4})
        for (std::size_t i = 0; i < rows.size(); ++i) {
            EXPECT_TRUE(rows[i].value.to == MAX && rows[i].value.toInclusive);
            if (i > 0) {
                // Rows go from fast to slow, and the threshold rises as the speed falls.
                EXPECT_GT(rows[i].value.from, rows[i - 1].value.from);
            }
            if (i > 0) {
                EXPECT_LT(rows[i].speeds.to, rows[i - 1].speeds.to);
            }
        }
}

TEST(NormTables, RadiusSpeedLimits) {
    for (auto rows : {RADIUS_SPEED_LIMITS_A, RADIUS_SPEED_LIMITS_B}) {
        for (std::size_t i = 0; i < rows.size(); ++i) {
            const bool small = rows[i].radius.Contains(350);
            // Each row covers exactly one side of the split between radius 350 and 351, never both
            // and never neither.
            EXPECT_NE(small, rows[i].radius.Contains(351)) << i;
            EXPECT_FALSE(rows[i].radius.Contains(0)) << i;
            // Limits rise and speeds fall only among neighbours with the same radius range. Where
            // the range changes the sequence starts again, so that pair is not compared.
            if (i > 0 && Same(rows[i].radius, rows[i - 1].radius)) {
                EXPECT_GT(rows[i].limit, rows[i - 1].limit) << i;
                EXPECT_LT(rows[i].passengerSpeeds.to, rows[i - 1].passengerSpeeds.to) << i;
            }
        }
        EXPECT_EQ(rows.front().limit, 4);
        // The last row has no real limit, so a search that compares a value with the limits always
        // finds an end there.
        EXPECT_EQ(rows.back().limit, MAX);
    }
    EXPECT_EQ(Text(RADIUS_SPEED_LIMITS_A[3].passengerSpeeds), "[61, 100]");
    EXPECT_EQ(Text(RADIUS_SPEED_LIMITS_A[9].passengerSpeeds), "[81, 100]");
    EXPECT_EQ(Text(RADIUS_SPEED_LIMITS_A[10].passengerSpeeds), "[51, 80]");
    EXPECT_EQ(Text(RADIUS_SPEED_LIMITS_B[7].passengerSpeeds), "[51, 70]");
    for (const VRadiusSpeedLimit& row : RADIUS_SPEED_LIMITS_B) EXPECT_TRUE(Undefined(row.freightSpeeds));
}

TEST(NormTables, AnpNormsByCategory) {
    std::set<std::uint16_t> categories;
    for (std::size_t i = 0; i < ANP_NORMS.size(); ++i) {
        const VAnpNorm& row = ANP_NORMS[i];
        SCOPED_TRACE(row.category);
        if (i > 0) {
            // Not strict, because categories 4 and 6 have several rows split by radius: three and
            // two, which with one each for the other twelve gives the 17 rows.
            EXPECT_LE(ANP_NORMS[i - 1].category, row.category);
        }
        categories.insert(row.category);
        // Value 2 is always 0.2 above value 1, and value 3 at most 0.1 below it. The margins of
        // 1e-9 take up the rounding of decimal fractions in doubles.
        EXPECT_NEAR(row.value2, row.value1 + 0.2, 1e-9);
        EXPECT_LE(row.value3, row.value1);
        EXPECT_GE(row.value3, row.value1 - 0.1 - 1e-9);
        EXPECT_EQ(row.value4, row.category == 8 ? 0.9 : 0.6);
    }
    // Compared as sets, so a category without any row fails as well as one that doesn't exist.
    EXPECT_EQ(categories, ALL_SPEED_CATEGORIES);
    // Radius at the splits of categories 4 and 6.
    const auto rowOf = [](std::uint16_t category, double radius) {
        // The result is the position in the whole table, not within the category, and -1 where the
        // category has no row for the radius.
        for (std::size_t i = 0; i < ANP_NORMS.size(); ++i)
            if (ANP_NORMS[i].category == category && ANP_NORMS[i].radius.Contains(radius)) return static_cast<int>(i);
        return -1;
    };
    EXPECT_EQ(rowOf(4, 0), 4);
    EXPECT_EQ(rowOf(4, 1600), 5);
    EXPECT_EQ(rowOf(4, 3000), 6);
    // The categories treat the ends of the radius differently: 4 has a row for 0 but none for MAX,
    // 5 has one for MAX, and 6 has none for 0.
    EXPECT_EQ(rowOf(4, MAX), -1);
    EXPECT_EQ(rowOf(6, 400), 8);
    EXPECT_EQ(rowOf(6, 401), 9);
    EXPECT_EQ(rowOf(6, 0), -1);
    EXPECT_EQ(rowOf(5, MAX), 7);
    EXPECT_EQ(rowOf(14, 100), -1);
    EXPECT_EQ(ANP_NORMS[3].value1, 0.3);
    EXPECT_EQ(ANP_NORMS[7].value1, 1.2);
}

TEST(NormTables, SpeedStepsFallAsTheyRise) {
    // Speeds rise strictly, so each step occurs once, while the values may stay level from one
    // step to the next but never rise.
    for (std::size_t i = 1; i < SPEED_STEP_VALUES.size(); ++i) {
        const VSpeedStepValues &a = SPEED_STEP_VALUES[i - 1], &b = SPEED_STEP_VALUES[i];
        EXPECT_LT(a.speed, b.speed);
        EXPECT_GE(a.value1, b.value1);
        EXPECT_GE(a.value2, b.value2);
        EXPECT_GE(a.value3, b.value3);
        EXPECT_GE(a.value4, b.value4);
        EXPECT_GE(a.value5, b.value5);
    }
    EXPECT_EQ(SPEED_STEP_VALUES[0].value5, 64);
    EXPECT_EQ(SPEED_STEP_VALUES[4].speed, 120);
    EXPECT_EQ(SPEED_STEP_VALUES[4].value2, 12);

    std::vector<double> values;
    for (std::size_t i = 0; i < VALUE_SPEED_STEPS.size(); ++i) {
        const VValueSpeeds& r = VALUE_SPEED_STEPS[i];
        SCOPED_TRACE(r.value);
        values.push_back(r.value);
        // The first speed is the highest of the four, and from a value of 2.9 on all four are
        // equal.
        EXPECT_GE(r.speed1, std::max({r.speed2, r.speed3, r.speed4}));
        if (r.value >= 2.9) {
            EXPECT_TRUE(r.speed1 == r.speed2 && r.speed2 == r.speed3 && r.speed3 == r.speed4);
        }
        // The first row has no predecessor; the checks above still apply to it.
        if (i == 0) continue;
        const VValueSpeeds& p = VALUE_SPEED_STEPS[i - 1];
        // Values are unique and ascending, and as they grow no speed may rise again.
        EXPECT_LT(p.value, r.value);
        EXPECT_GE(p.speed1, r.speed1);
        EXPECT_GE(p.speed2, r.speed2);
        EXPECT_GE(p.speed3, r.speed3);
        EXPECT_GE(p.speed4, r.speed4);
    }
    EXPECT_EQ(values.front(), 0.7);
    EXPECT_EQ(values.back(), 3.2);
    // In steps of 0.1, 0.7 to 3.2 would make 26 values; without these six there are the 20 rows
    // counted earlier. The steps are uneven, so a row can't be computed from its value and has to
    // be searched for.
    for (double missing : {1.3, 2.0, 2.2, 2.4, 2.6, 2.8})
        EXPECT_EQ(std::count(values.begin(), values.end(), missing), 0) << missing;
    // Here the speeds within a row still differ, 120 against 90, unlike in the rows from 2.9 on.
    EXPECT_EQ(VALUE_SPEED_STEPS[6].speed1, 120);
    EXPECT_EQ(VALUE_SPEED_STEPS[6].speed3, 90);
    EXPECT_EQ(VALUE_SPEED_STEPS[16].speed1, 55);
}

}  // namespace
