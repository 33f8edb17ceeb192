// Option records: hashes, value checks, numbers and the file lines.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <stdexcept>

#include "baselib/optionrecord.h"

namespace {

// The default "Нет" is the second choice, so a record holding its default has value index 1, and a
// fall back to it can be told from the first choice "Да".
VOptionRecord YesNo() {
    return VOptionRecord(OPTION_TYPE_TEXT, L"USE_TANGAGE", L"Нет", L"Профиль", L"тангаж").AddChoice(L"Да").AddChoice(L"Нет");
}

TEST(OptionHash, ReferenceValues) {
    struct Case {
        const wchar_t* text;
        // The empty text mixes nothing in, so its hash is the bare start value that the next test
        // also begins from.
        uint64_t hash;
    } cases[] = {
        {L"", 0xcbf29ce484222325ULL},
        {L"INSTRUCTION", 0xf6f7a4369a808c3fULL},
        {L"ЦП-617", 0x344eee1d88e06625ULL},
        {L"ЦДИ-436/р", 0x0b6a243b802a8edeULL},
    };
    for (const auto& c : cases) EXPECT_EQ(HashFNV1a(c.text), c.hash) << c.text;
}

TEST(OptionHash, CharacterAboveBmpCountsAsSurrogatePair) {
    uint64_t h = 0xcbf29ce484222325ULL;
    // U+1F600 less 0x10000 is 0xF600; its upper ten bits 0x3D go onto 0xD800 and its lower ten
    // bits 0x200 onto 0xDC00. Each 16-bit unit is XORed in whole before the multiplication, so
    // hashing byte by byte, or one 32-bit character at a time, would give another result.
    for (uint16_t unit : {0xD83D, 0xDE00}) h = (h ^ unit) * 0x100000001b3ULL;
    EXPECT_EQ(HashFNV1a(L"\U0001F600"), h);
}

TEST(OptionRecord, FreshRecordHoldsDefaultAndHashes) {
    VOptionRecord r = YesNo();
    EXPECT_EQ(r.GetValue(), L"Нет");
    EXPECT_EQ(r.GetDefault(), L"Нет");
    EXPECT_EQ(r.GetKeyHash(), HashFNV1a(L"USE_TANGAGE"));
    EXPECT_EQ(r.GetValueHash(), HashFNV1a(L"Нет"));
    EXPECT_EQ(r.GetChoiceCount(), 2u);
    EXPECT_EQ(r.GetValueIndex(), 1u);
    // Valid indexes are 0 and 1; the count itself is already refused.
    EXPECT_THROW(r.GetChoice(2), std::out_of_range);
}

TEST(OptionRecord, ChoicesTextSplitsAtSemicolons) {
    VOptionRecord r(OPTION_TYPE_TEXT, L"K", L"Да", L"G", L"D", L"Да;Нет");
    ASSERT_EQ(r.GetChoiceCount(), 2u);
    EXPECT_EQ(r.GetChoice(0), L"Да");
    EXPECT_EQ(r.GetChoice(1), L"Нет");
}

TEST(OptionRecord, SetValueChecksChoicesExactly) {
    struct Case {
        const wchar_t* text;
        const wchar_t* stored;
    } cases[] = {
        {L"Да", L"Да"},   {L"да", L"Нет"},  {L"Да ", L"Нет"}, {L" Да", L"Нет"},
        {L"ДА", L"Нет"},  {L"", L"Нет"},    {L"Нет", L"Нет"},
    };
    for (const auto& c : cases) {
        VOptionRecord r = YesNo();
        // Starting from the choice that is not the default shows what a refused text does: "Да"
        // followed by "да" ends as "Нет", so the record goes back to its default instead of
        // keeping the earlier value.
        r.SetValue(L"Да");
        r.SetValue(c.text);
        EXPECT_EQ(r.GetValue(), c.stored) << c.text;
        // The hash must follow the stored text, not the text that was offered.
        EXPECT_EQ(r.GetValueHash(), HashFNV1a(c.stored)) << c.text;
    }
}

TEST(OptionRecord, FreeOptionTakesAnyText) {
    VOptionRecord r(OPTION_TYPE_FOLDER, L"SAVE_FOLDER", L"", L"G", L"D");
    for (const wchar_t* text : {L" /a b ", L"", L"x=y", L"D:\\EKASUI\\"}) {
        r.SetValue(text);
        EXPECT_EQ(r.GetValue(), text);
        EXPECT_TRUE(r.ValueIs(text));
        // Without choices the index is 0 whatever the value, so 0 means a match only when the
        // record has choices.
        EXPECT_EQ(r.GetValueIndex(), 0u);
    }
}

TEST(OptionRecord, HashComparisons) {
    VOptionRecord r(OPTION_TYPE_TEXT, L"K", L"", L"G", L"D");
    // An empty value is neither yes nor no, so IsNo cannot stand in for a negated IsYes.
    EXPECT_FALSE(r.IsYes());
    EXPECT_FALSE(r.IsNo());
    r.SetValue(L"Да");
    EXPECT_TRUE(r.IsYes());
    EXPECT_FALSE(r.IsNo());
    EXPECT_TRUE(r.ValueIs(std::wstring(L"Да")));
    EXPECT_TRUE(r.ValueHashIs(HashFNV1a(L"Да")));
    EXPECT_FALSE(r.ValueIs(L"да"));
    r.SetValue(L"Нет");
    EXPECT_TRUE(r.IsNo());
}

TEST(OptionRecord, GetDoubleReadsWholeDecimalText) {
    struct Case {
        const wchar_t* text;
        double value;
    } cases[] = {
        {L"1.5", 1.5}, {L"30", 30}, {L"+2", 2}, {L"-3e2", -300}, {L"2.5E-1", 0.25}, {L".5", 0.5},
        {L"5.", 5},    {L"1548.0", 1548},
    };
    for (const auto& c : cases) {
        VOptionRecord r(OPTION_TYPE_TEXT, L"K", c.text, L"G", L"D");
        EXPECT_DOUBLE_EQ(r.GetDouble(), c.value) << c.text;
    }
    for (const wchar_t* text : {L"inf", L"INF", L"Infinity", L"+inf"}) {
        VOptionRecord r(OPTION_TYPE_TEXT, L"K", text, L"G", L"D");
        // Compared exactly, because EXPECT_DOUBLE_EQ would let the largest finite double pass for
        // infinity.
        EXPECT_EQ(r.GetDouble(), HUGE_VAL) << text;
    }
    VOptionRecord neg(OPTION_TYPE_TEXT, L"K", L"-INFINITY", L"G", L"D");
    EXPECT_EQ(neg.GetDouble(), -HUGE_VAL);
    for (const wchar_t* text : {L"nan", L"NaN", L"-nan"}) {
        VOptionRecord r(OPTION_TYPE_TEXT, L"K", text, L"G", L"D");
        // NaN is unequal even to itself, so no equality check could pass here.
        EXPECT_TRUE(std::isnan(r.GetDouble())) << text;
    }
}

TEST(OptionRecord, GetDoubleRefusesAnythingElse) {
    // Plain strtod would skip the leading blank, read "0x10" as 16, accept "nan(1)" and stop
    // quietly before the "x" of "1.5x"; GetDouble has to refuse them all.
    for (const wchar_t* text : {L"", L"1,5", L" 1.5", L"1.5 ", L"1e", L"1E", L"1e+", L"1-", L"+", L"-", L"+-1",
                                L"abc", L"1.5x", L"0x10", L"nan(1)", L"\t2", L"1..5"}) {
        VOptionRecord r(OPTION_TYPE_TEXT, L"K", text, L"G", L"Порог длины (м)");
        EXPECT_THROW(r.GetDouble(), std::runtime_error) << text;
    }
}

TEST(OptionRecord, GetDoubleErrorNamesValueAndDescription) {
    VOptionRecord r(OPTION_TYPE_TEXT, L"K", L"1,5", L"G", L"Порог длины (м)");
    try {
        r.GetDouble();
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test that leaves the source line number after the colon free.
        EXPECT_EQ(std::string(e.what()).rfind("Некорректное значение 1,5 параметра Порог длины (м) [optionrecord.cpp:", 0),
                  0u)
            << e.what();
    }
}

TEST(OptionRecord, WritesCommentAndValueLines) {
    std::ostringstream os;
    VOptionRecord(OPTION_TYPE_TEXT, L"UI_THEME", L"системная", L"Вид", L"Тема (требует перезапуска)")
        .AddChoice(L"системная")
        .AddChoice(L"светлая")
        .AddChoice(L"тёмная")
        .Write(os);
    VOptionRecord(OPTION_TYPE_FOLDER, L"SAVE_FOLDER", L"", L"Ведомости", L"Произвольная папка").Write(os);
    // The bracketed list is left out when there are no choices, and an empty value still gets its
    // "KEY=" line. Both lines of a record end in CR LF.
    EXPECT_EQ(os.str(),
              "// Вид : Тема (требует перезапуска) [системная;светлая;тёмная]\r\n"
              "UI_THEME=системная\r\n"
              "// Ведомости : Произвольная папка\r\n"
              "SAVE_FOLDER=\r\n");
}

}  // namespace
