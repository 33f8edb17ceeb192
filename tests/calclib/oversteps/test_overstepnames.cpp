// Overstep type words: the name table, the lookups over it, the code sets and
// the group of a code.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "baselib/text.h"
#include "calclib/oversteps/overstep.h"
#include "calclib/oversteps/overstepcodes.h"
#include "calclib/oversteps/overstepnames.h"

namespace {

// Hexadecimal keeps the flags apart from the code in failure messages: 0x1000005 is flag 0x1000000
// with code 5. The longest text, "0x" with eight digits and the terminator, takes 11 of the 16
// characters.
std::string Hex(std::uint32_t type) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", type);
    return text;
}

TEST(OverstepNames, ByTypeWord) {
    // The whole type word is looked up. 0x1000005 has its own name with a final dot, while
    // 0x4000005 gives an empty text and does not fall back to the name of code 5.
    const struct {
        std::uint32_t type;
        const wchar_t* name;
    } cases[] = {
        {5, L"Пр.лв"},  {0x1000005, L"Пр.лв."}, {0x3000005, L"Пр.лв."}, {10005, L""},     {0x4000005, L""},
        {0, L""},       {88, L"Пр ис"},         {89, L"Пр ис"},         {0x500000B, L"П"}, {20101, L"УДНв"},
        {96, L"ШК>1546 стр."},
    };
    for (const auto& c : cases) EXPECT_EQ(GetOverstepName(c.type), c.name) << Hex(c.type);
    EXPECT_EQ(OVERSTEP_SHORT_NAMES.size(), 203u);
    EXPECT_EQ(OVERSTEP_SHORT_NAMES.begin()->first, 0u);
}

TEST(OverstepNames, FlagTextsAndCodes) {
    // Each flag adds its own text with a trailing space: 0x1000000 "м ", 0x2000000 "ис ",
    // 0x4000000 "гр ". Other high bits, as in 0x8FF0000, add nothing.
    EXPECT_EQ(GetOverstepFlagText(0x7000000), L"м ис гр ");
    EXPECT_EQ(GetOverstepFlagText(0x2000005), L"ис ");
    EXPECT_EQ(GetOverstepFlagText(0x5000000), L"м гр ");
    EXPECT_EQ(GetOverstepFlagText(5), L"");
    EXPECT_EQ(GetOverstepFlagText(0x8FF0000), L"");
    EXPECT_EQ(GetOverstepCode(0x2000005), 5u);
    // The code is the low 16 bits of the type word.
    EXPECT_EQ(GetOverstepCode(0x700FFFF), 0xFFFFu);
}

TEST(OverstepNames, ByNameTheFirstInTypeOrder) {
    const struct {
        const wchar_t* name;
        std::int32_t type;
    } cases[] = {
        {L"Пр ис", 88},           {L"П", 11},     {L"Пр.лв.", 0x1000005}, {L"", 0},
        {L"Пу.л", 79},            {L"Заз.пр", 22}, {L"Р", 13},            {L"нет такого", 0},
        {L"Доп.\u0041нп", 10083}, {L"Доп.Анп", 0}, {L"Pde", 20001},       {L"Рde", 0},
    };
    for (const auto& c : cases) EXPECT_EQ(GetOverstepCodeByName(c.name), c.type) << WStringToUTF8(c.name);
}

// Every letter of the table is Cyrillic but the Latin A of "Доп.Aнп" and "Pde".
TEST(OverstepNames, LettersAreCyrillicButTwoNames) {
    for (const auto& [type, name] : OVERSTEP_SHORT_NAMES) {
        if (type == 10083 || type == 20001) continue;
        for (wchar_t c : name) {
            // Only Latin letters are rejected, so digits and signs as in "ШК>1546 стр." pass.
            const bool latin = (c >= L'A' && c <= L'Z') || (c >= L'a' && c <= L'z');
            EXPECT_FALSE(latin) << type << " " << WStringToUTF8(name);
        }
    }
    // Escapes fix the exact letters, which look the same as Cyrillic ones in the source.
    EXPECT_EQ(GetOverstepName(20001), std::wstring(L"\u0050\u0064\u0065"));
}

TEST(OverstepNames, ClassifierCodes) {
    EXPECT_EQ(OVERSTEP_CLASSIFIER_CODES.size(), 53u);
    EXPECT_EQ(OVERSTEP_CLASSIFIER_CODES.at(40), L"090004015839");
    // The comparison is exact, so the leading space belongs to the expected text.
    EXPECT_EQ(OVERSTEP_CLASSIFIER_CODES.at(101), L" 090004000316");
    EXPECT_EQ(OVERSTEP_CLASSIFIER_CODES.at(0x500000B), L"090008003006");
}

TEST(OverstepCodes, GroupsUseTheCodeWithoutFlags) {
    // 0x400000B has no flagged entry to rely on: its low 16 bits are 11, and that code decides the
    // group.
    const struct {
        std::uint32_t type;
        std::int32_t group;
    } cases[] = {{4, 2},  {0x1000005, 1}, {56, 1},   {10012, 0}, {20100, 2}, {5, 1},
                 {19, 0}, {29, 0},        {10, 0},   {83, 2},    {10083, 1}, {0x400000B, 1}};
    for (const auto& c : cases) {
        EXPECT_EQ(GetOverstepGroup(c.type), c.group) << Hex(c.type);
        // The method of the overstep must agree with the free function for the same type.
        VBasicOverstep overstep;
        overstep.type = c.type;
        EXPECT_EQ(overstep.GetGroup(), c.group) << Hex(c.type);
    }
}

TEST(OverstepCodes, Sets) {
    EXPECT_EQ(RAIL_OVERSTEP_CODES.size(), 8u);
    EXPECT_EQ(GEOMETRY_OVERSTEP_CODES.size(), 46u);
    EXPECT_EQ(CURVE_OVERSTEP_CODES.size(), 7u);
    // The three sets above are disjoint, as checked below, and have 8 + 46 + 7 = 61 members
    // together, so this set of 52 is not simply their union.
    EXPECT_EQ(GEOMETRY_RAIL_CURVE_OVERSTEP_CODES.size(), 52u);
    EXPECT_EQ(UNFLAGGED_GEOMETRY_OVERSTEP_CODES.size(), 31u);
    // Unlike the groups, the sets hold type words with their flags: code 5 is a member with flag
    // 0x1000000 but not with 0x4000000. Look up the full word.
    EXPECT_TRUE(GEOMETRY_OVERSTEP_CODES.count(0x1000005));
    EXPECT_FALSE(GEOMETRY_OVERSTEP_CODES.count(0x4000005));
    for (std::int32_t code : RAIL_OVERSTEP_CODES) {
        EXPECT_FALSE(GEOMETRY_OVERSTEP_CODES.count(code)) << code;
        EXPECT_FALSE(CURVE_OVERSTEP_CODES.count(code)) << code;
    }
    for (std::int32_t code : CURVE_OVERSTEP_CODES) EXPECT_FALSE(GEOMETRY_OVERSTEP_CODES.count(code)) << code;
    // Every member has a name, flagged ones included.
    for (const VOverstepCodeSet* set : {&RAIL_OVERSTEP_CODES, &GEOMETRY_OVERSTEP_CODES, &CURVE_OVERSTEP_CODES,
                                        &GEOMETRY_RAIL_CURVE_OVERSTEP_CODES, &UNFLAGGED_GEOMETRY_OVERSTEP_CODES})
        for (std::int32_t code : *set) EXPECT_FALSE(GetOverstepName(code).empty()) << code;
}

}  // namespace
