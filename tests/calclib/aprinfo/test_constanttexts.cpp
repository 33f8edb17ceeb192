// The shared texts of the calculations: exact code points, row orders of the
// joint texts, the chart scale list and the rail-gap keys.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "calclib/dataset/chartscales.h"
#include "calclib/plan/curvetexts.h"
#include "calclib/aprinfo/defaulttexts.h"
#include "calclib/track/fieldkeys.h"
#include "calclib/track/jointtexts.h"

namespace {

// Collects the codes in table order without sorting, so that a comparison also catches rows that
// have moved.
std::vector<std::int32_t> JointCodes(const VJointCodeTexts& table) {
    std::vector<std::int32_t> codes;
    for (const auto& [code, text] : table) codes.push_back(code);
    return codes;
}

// Searches row by row, as the codes are not sorted, and returns a pointer into the table, or null
// for a code without a row. The tests dereference it directly only for codes the table must hold.
const std::wstring* Find(const VJointCodeTexts& table, std::int32_t code) {
    for (const auto& row : table)
        if (row.first == code) return &row.second;
    return nullptr;
}

TEST(ConstantTexts, CodePointsOfLookAlikeLetters) {
    // Both sides are held as wstring, so the comparison is by content and not by address. The
    // expected texts spell doubtful letters as code points, since the Cyrillic and Latin forms
    // look the same in an editor.
    const struct {
        const char* what;
        std::wstring text, expected;
    } cases[] = {
        {"р65 Cyrillic er", TEXT_R65, L"\u0440" L"65"},
        {"К2 Cyrillic ka", TEXT_K2, L"\u041a" L"2"},
        {"ПЧ", TEXT_PCH, L"\u041f\u0427"},
        {"ПЧ-0 with a hyphen", TEXT_PCH_0, L"\u041f\u0427-0"},
        {"fastening K2 Latin", *Find(JOINT_FASTENING_TEXTS, 1), L"K2"},
        {"Анп Cyrillic A", CURVE_REASON_TEXTS[1], L"Не обеспечиваются требования по \u0410\u043d\u043f"},
        {"en dash", *Find(JOINT_BOLT_TEXTS, 4), L"6\u2013дырные накладки: Отсутствие 3-х болтов на конце рельса"},
        {"hyphen", *Find(JOINT_BOLT_TEXTS, 5), L"4-х дырные накладки: Отсутствие 2-х болтов на конце рельса"},
        {"ё", *Find(JOINT_SLEEPER_TYPE_TEXTS, 16), L"Комб. реш\u0451тка"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.text, c.expected) << c.what;
    EXPECT_NE(std::wstring(TEXT_R65), L"p65");
    EXPECT_NE(std::wstring(TEXT_K2), L"K2");
}

TEST(ConstantTexts, JointTablesKeepTheirStoredOrder) {
    // The fastening codes run from 1 to 21 without a gap, so the list is generated instead of
    // written out.
    const std::vector<std::int32_t> ordered1to21 = [] {
        std::vector<std::int32_t> v;
        for (int i = 1; i <= 21; ++i) v.push_back(i);
        return v;
    }();
    // The order of rows is part of the data: the joint types stand as -1, 1, 0, 2 and the mud
    // splash texts as 0, 1, -1. Sorting a table by code would break this test.
    const struct {
        const char* name;
        const VJointCodeTexts& table;
        std::vector<std::int32_t> codes;
    } cases[] = {
        {"type", JOINT_TYPE_TEXTS, {-1, 1, 0, 2}},
        {"bar type", JOINT_BAR_TYPE_TEXTS, {-1, 1, 2}},
        {"bar defects", JOINT_BAR_DEFECT_TEXTS, {0, 1, 2, 3}},
        {"bolts", JOINT_BOLT_TEXTS, {1, 2, 3, 4, 5}},
        {"fastening", JOINT_FASTENING_TEXTS, ordered1to21},
        {"sleeper type", JOINT_SLEEPER_TYPE_TEXTS, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}},
        {"turned sleepers", JOINT_TURNED_SLEEPER_TEXTS, {0, 1}},
        {"ballast", JOINT_BALLAST_TEXTS, {1, 2, 3}},
        {"mud splash", JOINT_MUD_SPLASH_TEXTS, {0, 1, -1}},
        {"defects A", JOINT_DEFECT_TEXTS_A, {0, 1}},
        {"defects B", JOINT_DEFECT_TEXTS_B, {0, 1}},
        {"defects C", JOINT_DEFECT_TEXTS_C, {0, 1}},
    };
    for (const auto& c : cases) EXPECT_EQ(JointCodes(c.table), c.codes) << c.name;
    // Code 0 has no row for bolts or ballast, although other tables do have one, so a lookup has
    // to be ready for null.
    EXPECT_EQ(Find(JOINT_BOLT_TEXTS, 0), nullptr);
    EXPECT_EQ(Find(JOINT_BALLAST_TEXTS, 0), nullptr);
    EXPECT_EQ(*Find(JOINT_TYPE_TEXTS, 2), L"Сварной");
    EXPECT_EQ(*Find(JOINT_MUD_SPLASH_TEXTS, -1), L"Длина выплеска равна или более 10 м");
    EXPECT_EQ(*Find(JOINT_FASTENING_TEXTS, 21), L"СБ-3");
    EXPECT_EQ(*Find(JOINT_DEFECT_TEXTS_C, 1), L"Дефект присутствует");
}

TEST(ConstantTexts, CurveTextsEndWithTheirCatchAll) {
    // The counts are fixed first because the checks below read the last entries by index, 4 and 6.
    // An entry added behind the catch-all would fail here.
    ASSERT_EQ(std::size(CURVE_STATUS_TEXTS), 5u);
    ASSERT_EQ(std::size(CURVE_REASON_TEXTS), 7u);
    EXPECT_EQ(std::wstring(CURVE_STATUS_TEXTS[0]), L"Не оценивалась");
    EXPECT_EQ(std::wstring(CURVE_STATUS_TEXTS[4]), L"Неизвестный статус модели");
    EXPECT_EQ(std::wstring(CURVE_REASON_TEXTS[6]), L"Другое");
}

TEST(ConstantTexts, ChartScaleDefaults) {
    EXPECT_EQ(std::wstring(DEFAULT_SCALE_X), L"100");
    EXPECT_EQ(std::wstring(DEFAULT_SCALE_Y), L"1");
    EXPECT_EQ(std::wstring(DEFAULT_AVAIL_SCALE_Y), L"0.1/100/0.1");
    const std::wstring list = SCALE_VALUES;
    EXPECT_EQ(list.size(), 246u);
    std::vector<int> values;
    // The last number has no separator after it. There find returns npos, min turns that into the
    // length of the list, and start becomes length + 1, which ends the loop. An empty item, as
    // after a trailing separator, would make stoi throw and fail the test.
    for (std::size_t start = 0; start <= list.size();) {
        const std::size_t end = std::min(list.find(L';', start), list.size());
        values.push_back(std::stoi(list.substr(start, end - start)));
        start = end + 1;
    }
    ASSERT_EQ(values.size(), 69u);
    EXPECT_EQ(values[0], 1);
    EXPECT_EQ(values[1], 2);
    EXPECT_EQ(values[2], 5);
    EXPECT_EQ(values.back(), 10000);
    // Strictly rising values also rule out duplicates.
    for (std::size_t i = 1; i < values.size(); ++i) EXPECT_LT(values[i - 1], values[i]) << i;
}

TEST(ConstantTexts, GapKeysArePlainDistinctLowerCase) {
    // The set drops repeated keys, so its size counts distinct texts.
    std::set<std::wstring> keys;
    std::size_t shortest = 100, longest = 0;
    for (const wchar_t* key : GAP_FIELD_KEYS) {
        const std::wstring text = key;
        keys.insert(text);
        shortest = std::min(shortest, text.size());
        longest = std::max(longest, text.size());
        // The range from a to z excludes capitals, digits, underscores and Cyrillic letters that
        // look like Latin ones.
        for (wchar_t c : text) EXPECT_TRUE(c >= L'a' && c <= L'z') << "in key of length " << text.size();
    }
    EXPECT_EQ(keys.size(), 30u);
    EXPECT_EQ(shortest, 1u);
    // The longest length is that of diffelasticity, 4 + 10 letters, and the shortest that of the
    // single letter m.
    EXPECT_EQ(longest, 14u);
    EXPECT_EQ(std::wstring(GAP_KEY_DIFFELASTICITY), L"diffelasticity");
    EXPECT_EQ(std::wstring(GAP_KEY_M), L"m");
    EXPECT_EQ(std::wstring(GAP_KEY_SPEEDLIMIT), L"speedlimit");
}

}  // namespace
