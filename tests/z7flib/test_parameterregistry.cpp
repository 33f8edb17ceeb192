/*
 * Checks the parameter table from both sides: first the registry as a whole, then the functions
 * that answer from a code or a block type. The first test walks the entries and tallies
 * identifiers and block types, since a duplicate shows only once all have been counted. The others
 * compare fixed rows, among them codes and types with no parameter behind them, which must yield
 * fallback values.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "z7flib/parameterregistry.h"

namespace {

TEST(ParameterRegistry, HoldsEveryCodeOnce) {
    const auto& registry = GetParameterRegistry();
    // With distinct integer keys in ascending order, 267 entries running from 0 to 266 leave no
    // gap, so a new code has to move both the size and the last key.
    ASSERT_EQ(registry.size(), 267u);
    EXPECT_EQ(registry.begin()->first, 0);
    EXPECT_EQ(registry.rbegin()->first, 266);
    std::map<std::wstring, int> identifiers;
    std::map<std::int32_t, int> blockTypes;
    for (const auto& [code, info] : registry) {
        EXPECT_EQ(info.code, code);
        EXPECT_FALSE(info.description.empty()) << code;
        // An empty identifier is tallied like the rest, so at most one entry may have it.
        ++identifiers[info.identifier];
        // Zero stands for no block type and many codes may have it, so it stays out of both the
        // tally and the range check.
        if (info.blockType != 0) {
            ++blockTypes[info.blockType];
            EXPECT_GE(info.blockType, 10) << code;
            EXPECT_LE(info.blockType, 300) << code;
        }
    }
    // The two exceptions the files carry.
    for (const auto& [identifier, count] : identifiers)
        EXPECT_EQ(count, identifier == L"CORRUPT_EXT_BLOCK" ? 2 : 1) << count;
    // Type 20 is shared by codes 16 and 17; a second code on another type would make the way back
    // from type to code ambiguous.
    for (const auto& [type, count] : blockTypes) EXPECT_EQ(count, type == 20 ? 2 : 1) << type;
}

TEST(ParameterRegistry, Lookups) {
    struct Case {
        std::int32_t code;
        std::int32_t blockType;
        std::wstring name, description, unit;
    } cases[] = {
        {0, 0, L"", L"Неизвестный параметр", L""},
        {-1, 0, L"", L"Неизвестный параметр", L""},
        {267, 0, L"", L"Неизвестный параметр", L""},
        {1000, 0, L"", L"Неизвестный параметр", L""},
        {1, 10, L"APRINFO", L"Априорная информация", L""},
        {3, 0, L"SITUATION", L"Ситуация", L""},
        {6, 0, L"CORRUPT", L"Сбои измерений", L""},
        {4, 11, L"ABS_COORD", L"Абсолютная координата", L"м"},
        {5, 12, L"WAY_COORD", L"Путевая координата", L"км+м"},
        {7, 100, L"SPEED", L"Скорость вагона", L"км/ч"},
        {9, 221, L"OPTIONS", L"Настройки", L""},
        {16, 20, L"UGON_LEFT", L"Угон левого рельса", L"мм"},
        {17, 20, L"UGON_RIGHT", L"Угон правого рельса", L"мм"},
        {28, 102, L"GRADIENT", L"Уклон", L"\u2030"},
        {40, 112, L"TEMP_LEFT", L"Температура левого рельса", L"\u00B0C"},  // Latin C
        {49, 129, L"USK_VERT", L"Ускорение вертикальное", L"м/c2"},         // Latin c
        {51, 220, L"USK_LINEAR", L"Ускорение продольное", L"м/\u04412"},   // Cyrillic с
        {55, 115, L"KN_LEFT", L"Короткие неровности правые", L""},
        {56, 119, L"KN_RIGHT", L"Короткие неровности левые", L""},
        {66, 162, L"PPR_NAK_LEFT", L"ППР: Наклон левый", L"рад*100"},
        {83, 0, L"PROFILE", L"Профиль", L"см"},
        {158, 216, L"CORRUPT_EXT_BLOCK", L"Дополнительный блок отбраковок", L""},
        {159, 217, L"CORRUPT_EXT_BLOCK", L"Дополнительный блок ручных отбраковок", L""},
        {179, 0, L"TIMESTAMP", L"Отметки времени", L"с"},
        {264, 300, L"RA_RAILGAP", L"Стыки (Радиоавионика)", L""},
        {266, 0, L"ZAZOR_RIGHT_FROM_CONFIG", L"Зазор правый, по настройкам комплекса", L"мм"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(GetParameterBlockType(c.code), c.blockType);
        EXPECT_EQ(GetParameterName(c.code), c.name);
        EXPECT_EQ(GetParameterDescription(c.code), c.description);
        EXPECT_EQ(GetParameterUnit(c.code), c.unit);
    }
    // The two units look the same in print: both begin with "м/", but the character at index 2 is
    // Latin in code 49 and Cyrillic in code 51. Retyping either one breaks a comparison here.
    EXPECT_EQ(std::wstring(GetParameterUnit(49)).substr(0, 2), std::wstring(GetParameterUnit(51)).substr(0, 2));
    EXPECT_NE(GetParameterUnit(49)[2], GetParameterUnit(51)[2]);
}

TEST(ParameterRegistry, CodesOfBlockTypes) {
    // Type 20 gives 16, the lower of its two codes. Type 258 lies within the permitted range yet
    // gives 0, as do 301 and -5; type 0 also gives 0, not one of the codes without a block, such
    // as 3.
    const std::pair<std::int32_t, std::int32_t> cases[] = {
        {20, 16}, {221, 9}, {0, 0}, {258, 0}, {301, 0}, {10, 1}, {229, 2}, {300, 264}, {-5, 0},
    };
    for (const auto& [type, code] : cases) EXPECT_EQ(GetParameterCode(type), code) << type;
}

}  // namespace
