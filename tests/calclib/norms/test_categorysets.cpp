// Speed category sets, plan element kind sets and marker short names.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "calclib/dataset/markertypes.h"
#include "calclib/plan/plankinds.h"
#include "calclib/norms/speedsets.h"
#include "z7flib/speeds.h"

namespace {

TEST(SpeedCategorySets, WalkEveryCategoryLikeTheSpeedSet) {
    // Copied into a vector so that the comparison covers the order of the walk as well as the
    // members.
    const std::vector<std::uint16_t> walked(ALL_SPEED_CATEGORIES.begin(), ALL_SPEED_CATEGORIES.end());
    std::vector<std::uint16_t> expected;
    for (std::uint16_t code = 0; code <= 13; ++code) expected.push_back(code);
    EXPECT_EQ(walked, expected);
    // The speed set keeps a list of its own; both must walk the same codes.
    EXPECT_EQ(ALL_SPEED_CATEGORIES, GetAllSpeedCategories());
    for (std::uint16_t code : ALL_SPEED_CATEGORIES) EXPECT_FALSE(SpeedCategoryName(code).empty()) << code;
}

// Category 2 is in the full set but in none of the others, and category 3 only in the one without
// the empty category. Passenger and freight never overlap, yet together they leave out 2 and 3, so
// "not passenger" does not mean freight. Code 14, one past the last, belongs to no set.
TEST(SpeedCategorySets, MembershipOfEachCategory) {
    // Columns: no empty, high speed, basic, passenger, freight.
    const struct {
        std::uint16_t code;
        bool noEmpty, high, basic, passenger, freight;
    } cases[] = {
        {0, true, false, true, true, false},    {1, true, false, true, false, true},
        {2, false, false, false, false, false}, {3, true, false, false, false, false},
        {4, true, true, false, true, false},    {5, true, true, false, true, false},
        {6, true, true, false, true, false},    {7, true, true, false, true, false},
        {8, true, true, false, true, false},    {9, true, true, false, true, false},
        {10, true, true, false, true, false},   {11, true, false, true, false, true},
        {12, true, false, true, false, true},   {13, true, true, false, true, false},
        {14, false, false, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(ALL_SPEED_CATEGORIES.count(c.code) == 1, c.code <= 13);
        EXPECT_EQ(SPEED_CATEGORIES_NO_EMPTY.count(c.code) == 1, c.noEmpty);
        EXPECT_EQ(HIGH_SPEED_CATEGORIES.count(c.code) == 1, c.high);
        EXPECT_EQ(BASIC_SPEED_CATEGORIES.count(c.code) == 1, c.basic);
        EXPECT_EQ(PASSENGER_SPEED_CATEGORIES.count(c.code) == 1, c.passenger);
        EXPECT_EQ(FREIGHT_SPEED_CATEGORIES.count(c.code) == 1, c.freight);
    }
}

// Kinds 0 to 7 fall into exactly one group each, while -1 and 8, just outside, fall into none. A
// kind that is not straight is therefore not necessarily a curve: 4 and 5 are excluded.
TEST(PlanKindSets, GroupTheKinds) {
    // Columns: straight, curve, excluded; side-way types separately.
    const struct {
        std::int32_t kind;
        bool straight, curve, excluded;
    } cases[] = {
        {-1, false, false, false}, {0, true, false, false}, {1, true, false, false},
        {2, true, false, false},   {3, false, true, false}, {4, false, false, true},
        {5, false, false, true},   {6, false, true, false}, {7, false, true, false},
        {8, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        EXPECT_EQ(STRAIGHT_ELEMENT_KINDS.count(c.kind) == 1, c.straight);
        EXPECT_EQ(CURVE_ELEMENT_KINDS.count(c.kind) == 1, c.curve);
        EXPECT_EQ(EXCLUDED_ELEMENT_KINDS.count(c.kind) == 1, c.excluded);
    }
    // These are side-way types, not element kinds, though they use the same set type and the
    // numbers 1 and 2 also occur among the straight kinds.
    EXPECT_EQ(SIDEWAY_PLAN_TYPES, (VPlanKindSet{1, 2}));
}

// Types 6, 7 and 8 share one name, so a name can't be turned back into a type. Type 0 has an entry
// with an empty name, unlike 9 and -1, which have no entry.
TEST(MarkerTypeShortNames, NameEveryTypeFromZeroToEight) {
    using Entries = std::vector<std::pair<std::int32_t, std::wstring>>;
    const Entries expected = {
        {0, L""},    {1, L"Км"},   {2, L"НК"},   {3, L"КК"},   {4, L"Стр"},
        {5, L"RFID"}, {6, L"ГНСС"}, {7, L"ГНСС"}, {8, L"ГНСС"},
    };
    EXPECT_EQ(Entries(MARKER_TYPE_SHORT_NAMES.begin(), MARKER_TYPE_SHORT_NAMES.end()), expected);
    // Cyrillic letters where the name is Russian, Latin in "RFID".
    EXPECT_EQ(MARKER_TYPE_SHORT_NAMES.at(8), L"\u0413\u041d\u0421\u0421");
    // Escapes pin the code points: a Latin K would look the same in the table above but fail here.
    EXPECT_EQ(MARKER_TYPE_SHORT_NAMES.at(1), L"\u041a\u043c");
    EXPECT_FALSE(MARKER_TYPE_SHORT_NAMES.count(9));
    EXPECT_FALSE(MARKER_TYPE_SHORT_NAMES.count(-1));
}

}  // namespace
