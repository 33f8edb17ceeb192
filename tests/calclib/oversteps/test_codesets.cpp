// The overstep kind sets and the further code sets: members checked against
// the names of the overstep name table, and the relations to the group sets.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "calclib/oversteps/codesets.h"
#include "calclib/oversteps/overstepnames.h"

namespace {

// One expected set: a label for failure traces, the library's set and the full list of what it
// should hold. The list must not repeat a type word, because the exactness check compares its
// length with the size of the set.
struct NamedSet {
    const char* name;
    // Bound by reference, so the tests read the library's own set object and not a copy.
    const VOverstepCodeSet& set;
    std::vector<std::pair<std::int32_t, std::wstring>> members;  // type word, short name
};

// The table is a function-local static, built on the first call and shared by later ones. A kind
// that gains or loses a type word needs its row here changed too.
const std::vector<NamedSet>& KindSets() {
    static const std::vector<NamedSet> sets = {
        {"GAUGE", GAUGE_OVERSTEP_CODES, {{1, L"Уш"}, {2, L"Суж"}}},
        {"WEAR", WEAR_OVERSTEP_CODES, {{4, L"Изн"}}},
        {"GAP", GAP_OVERSTEP_CODES, {{21, L"Заз.лв"}, {22, L"Заз.пр"}}},
        {"LEVEL", LEVEL_OVERSTEP_CODES, {{9, L"У"}, {0x1000009, L"У"}}},
        {"TWIST", TWIST_OVERSTEP_CODES, {{11, L"П"}, {0x100000B, L"П"}, {0x400000B, L"П"}, {0x500000B, L"П"}}},
        {"ALIGNMENT",
         ALIGNMENT_OVERSTEP_CODES,
         {{13, L"Р"}, {14, L"Рнр"}, {0x100000D, L"Р"}, {0x100000E, L"Рнр"}, {92, L"Рст"}}},
        {"LEFT_DIP",
         LEFT_DIP_OVERSTEP_CODES,
         {{5, L"Пр.лв"}, {0x1000005, L"Пр.лв."}, {0x2000005, L"Пр.лв."}, {0x3000005, L"Пр.лв."}}},
        {"RIGHT_DIP",
         RIGHT_DIP_OVERSTEP_CODES,
         {{6, L"Пр.пр"}, {0x1000006, L"Пр.пр."}, {0x2000006, L"Пр.пр."}, {0x3000006, L"Пр.пр."}}},
        {"CANTING", CANTING_OVERSTEP_CODES, {{79, L"Пу.л"}, {80, L"Пу.пр"}, {1079, L"Пу.л"}, {1080, L"Пу.пр"}}},
        {"CANTING_STAR",
         CANTING_STAR_OVERSTEP_CODES,
         {{10039, L"Пу.л*"}, {10040, L"Пу.пр*"}, {10041, L"Пу.л*"}, {10042, L"Пу.пр*"}}},
        {"NPK", NPK_OVERSTEP_CODES, {{106, L"НПК.л"}, {107, L"НПК.пр"}, {1106, L"НПК.л"}, {1107, L"НПК.пр"}}},
        {"NPK_STAR",
         NPK_STAR_OVERSTEP_CODES,
         {{10076, L"НПК.л*"}, {10077, L"НПК.пр*"}, {10078, L"НПК.л*"}, {10079, L"НПК.пр*"}}},
        {"A",
         OVERSTEP_CODE_SET_A,
         {{0, L""}, {1, L"Уш"}, {2, L"Суж"}, {5, L"Пр.лв"}, {6, L"Пр.пр"}, {9, L"У"}, {11, L"П"}, {13, L"Р"},
          {14, L"Рнр"}, {92, L"Рст"}}},
        {"B",
         OVERSTEP_CODE_SET_B,
         {{0, L""}, {5, L"Пр.лв"}, {6, L"Пр.пр"}, {9, L"У"}, {11, L"П"}, {13, L"Р"}, {14, L"Рнр"}, {92, L"Рст"}}},
        {"C", OVERSTEP_CODE_SET_C, {{1, L"Уш"}, {2, L"Суж"}}},
        {"D",
         OVERSTEP_CODE_SET_D,
         {{1, L"Уш"},     {2, L"Суж"},    {3, L"Ошк"},   {5, L"Пр.лв"},  {6, L"Пр.пр"}, {7, L"3Пр.лв"}, {8, L"3Пр.пр"},
          {9, L"У"},      {10, L"УР"},    {11, L"П"},    {13, L"Р"},     {14, L"Рнр"},  {17, L"Р+Пр"},  {18, L"Р+П"},
          {19, L"Уск"},   {37, L"3Р"},    {38, L"3Рнр"}, {53, L"Ш10"},   {54, L"К100"}, {55, L"К60"},   {56, L"Анп"},
          {57, L"Аг"},    {58, L"Пси"},   {59, L"Укл"},  {74, L"3Пр"},   {75, L"НПШ"},  {76, L"ПрУ"},   {77, L"Уобр"},
          {81, L"3Ст"},   {84, L"У150"},  {85, L"У75"},  {92, L"Рст"},   {94, L"кривая"}}},
    };
    return sets;
}

// Equality is shown in two halves: the sizes agree, and each listed word is a member. With
// distinct listed words that leaves no room for an extra one: TWIST lists four words, so a fifth
// in the set would fail the size check. The same pass looks up each word's short name.
TEST(OverstepCodeSets, HoldExactlyTheirNamedTypeWords) {
    for (const NamedSet& s : KindSets()) {
        SCOPED_TRACE(s.name);
        // A non-fatal check, so after a size mismatch the loop still runs and names the listed
        // words that are absent.
        EXPECT_EQ(s.set.size(), s.members.size());
        for (const auto& [type, name] : s.members) {
            EXPECT_TRUE(s.set.count(type)) << std::hex << type;
            // The whole word is looked up, flags included, since a flag can change the name: 5
            // gives "Пр.лв", while 0x1000005 gives the same with a final dot.
            EXPECT_EQ(GetOverstepName(static_cast<std::uint32_t>(type)), name) << std::hex << type;
        }
    }
}

// Membership goes by the whole type word, not by its low code. The flags are 0x1000000 for м,
// 0x2000000 for ис and 0x4000000 for гр, so 0x500000B is code 11 with м and гр. Code 5 is a left
// dip, yet 0x4000005 is not.
TEST(OverstepCodeSets, FlaggedWordsAndTheirCodes) {
    const struct {
        const char* what;
        const VOverstepCodeSet& set;
        std::int32_t type;
        bool member;
    } cases[] = {
        {"twist with м and гр", TWIST_OVERSTEP_CODES, 0x500000B, true},
        {"twist with ис", TWIST_OVERSTEP_CODES, 0x200000B, false},
        {"left dip with м and ис", LEFT_DIP_OVERSTEP_CODES, 0x3000005, true},
        {"left dip with гр", LEFT_DIP_OVERSTEP_CODES, 0x4000005, false},
        {"ис dips: bare code", DIP_IS_FLAG_OVERSTEP_CODES, 5, false},
        {"ис dips: м only", DIP_IS_FLAG_OVERSTEP_CODES, 0x1000005, false},
        {"ис dips: м and ис", DIP_IS_FLAG_OVERSTEP_CODES, 0x3000006, true},
        {"canting 79", CANTING_OVERSTEP_CODES, 79, true},
        {"canting 1079 of the same name", CANTING_OVERSTEP_CODES, 1079, true},
        {"D without 0", OVERSTEP_CODE_SET_D, 0, false},
        {"1_2_7 holds 7", CODE_SET_1_2_7, 7, true},
        {"1_2_7 without 3", CODE_SET_1_2_7, 3, false},
    };
    for (const auto& c : cases) EXPECT_EQ(c.set.count(c.type) == 1, c.member) << c.what;
    // Goes over the whole set, so a twist word with ис is caught in combination with other flags
    // too, not just as the 0x200000B tried above.
    for (std::int32_t type : TWIST_OVERSTEP_CODES) EXPECT_EQ(type & 0x2000000, 0) << std::hex << type;
}

TEST(OverstepCodeSets, DipSetsCombineLeftAndRight) {
    // A copy, so that the insertion below leaves the shared left dip set as it is.
    VOverstepCodeSet both = LEFT_DIP_OVERSTEP_CODES;
    both.insert(RIGHT_DIP_OVERSTEP_CODES.begin(), RIGHT_DIP_OVERSTEP_CODES.end());
    EXPECT_EQ(DIP_OVERSTEP_CODES, both);
    // Derived from the dip set by the ис bit: of its eight words, 0x2000005, 0x3000005, 0x2000006
    // and 0x3000006 stay.
    VOverstepCodeSet flagged;
    for (std::int32_t type : DIP_OVERSTEP_CODES)
        if (type & 0x2000000) flagged.insert(type);
    EXPECT_EQ(DIP_IS_FLAG_OVERSTEP_CODES, flagged);
    EXPECT_EQ(OVERSTEP_CODE_SET_C, GAUGE_OVERSTEP_CODES);
    // Set C has the same members as the gauge set but must be an object of its own, not an alias.
    EXPECT_NE(&OVERSTEP_CODE_SET_C, &GAUGE_OVERSTEP_CODES);
}

// Kinds are checked against the wider group sets both ways: geometry and rail kinds must lie
// wholly inside their group, while canting and NPK words must be in none of the three groups.
TEST(OverstepCodeSets, LieInTheirGroups) {
    // True when each word of part is in whole. An empty part would pass as well; the exact member
    // lists above rule that out for the sets used here.
    const auto inside = [](const VOverstepCodeSet& part, const VOverstepCodeSet& whole) {
        for (std::int32_t type : part)
            if (!whole.count(type)) return false;
        return true;
    };
    for (const VOverstepCodeSet* set : {&GAUGE_OVERSTEP_CODES, &LEVEL_OVERSTEP_CODES, &TWIST_OVERSTEP_CODES,
                                        &ALIGNMENT_OVERSTEP_CODES, &DIP_OVERSTEP_CODES})
        EXPECT_TRUE(inside(*set, GEOMETRY_OVERSTEP_CODES));
    EXPECT_TRUE(inside(WEAR_OVERSTEP_CODES, RAIL_OVERSTEP_CODES));
    EXPECT_TRUE(inside(GAP_OVERSTEP_CODES, RAIL_OVERSTEP_CODES));
    for (const VOverstepCodeSet* set : {&CANTING_OVERSTEP_CODES, &CANTING_STAR_OVERSTEP_CODES,
                                        &NPK_OVERSTEP_CODES, &NPK_STAR_OVERSTEP_CODES})
        for (std::int32_t type : *set) {
            // Checked word by word, since a failed subset test would still allow some words to be
            // shared.
            EXPECT_FALSE(RAIL_OVERSTEP_CODES.count(type)) << type;
            EXPECT_FALSE(GEOMETRY_OVERSTEP_CODES.count(type)) << type;
            EXPECT_FALSE(CURVE_OVERSTEP_CODES.count(type)) << type;
        }
}

}  // namespace
