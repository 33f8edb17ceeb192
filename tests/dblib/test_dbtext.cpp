// Texts on their way to the server: composed, a stray mark left out, what
// Windows-1251 lacks as "?", and every altered text told once.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "dblib/text/dbtext.h"

namespace {

using Changes = std::vector<std::array<std::wstring, 3>>;

TEST(DbText, ComposesDropsLeftoverMarksAndMarksWhatTheCodePageLacks) {
    struct Case {
        std::wstring given;
        std::wstring stored;
        bool altered;
    };
    const Case cases[] = {
        {L"Е\u0308лкино", L"Ёлкино", false},
        {L"И\u0306ошкар-Ола\u0301", L"Йошкар-Ола", true},
        // Every letter Windows-1251 holds precomposed.
        {L"Е\u0308И\u0306У\u0306І\u0308К\u0301Г\u0301", L"ЁЙЎЇЌЃ", false},
        {L"е\u0308и\u0306у\u0306і\u0308к\u0301г\u0301", L"ёйўїќѓ", false},
        {L"Ёлкино", L"Ёлкино", false},
        // Marks in canonical order: the dot below goes first and does not
        // stop the breve from composing; a second mark of the class does.
        {L"И\u0306\u0323", L"Й", true},
        {L"И\u0323\u0306", L"Й", true},
        {L"Е\u0301\u0308", L"Е", true},
        {L"Ё\u0301", L"Ё", true},
        {L"\u0301а", L"а", true},
        // A composed letter the code page lacks keeps its letter, whether
        // given composed or not; the mark is left out.
        {L"Ви\u0300ток", L"Виток", true},
        {L"Бе\u0300рег", L"Берег", true},
        {L"Вѝток", L"Виток", true},
        {L"e\u0301", L"e", true},
        {L"café", L"cafe", true},
        {L"u\u0308\u0301", L"u", true},
        // Marks are left out from the last until a letter of the code page is left.
        {L"Ӝ", L"Ж", true},
        // Without such a letter: "?".
        {L"\u0476", L"?", true},
        {L"日本", L"??", true},
        {L"a?b", L"a?b", false},
        // Characters that equal one of the code page's (the Kelvin sign, the Greek question mark).
        {L"\u212A\u037E", L"K;", false},
        {L"", L"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DbTextToWString(WStringToDbText(c.given)), c.stored) << c.stored;
        EXPECT_EQ(StoredDbText(c.given), c.stored) << c.stored;
        EXPECT_EQ(DbTextAlters(c.given), c.altered) << c.stored;
    }
}

// Composing alone, as the package readers compose what they read: the text
// NFC, nothing left out, nothing told.
TEST(DbText, ComposeTextGivesTheComposedFormAndKeepsAComposedText) {
    const std::pair<std::wstring, std::wstring> cases[] = {
        {L"Прямые участки пути с левои\u0306 нитью", L"Прямые участки пути с левой нитью"},
        {L"Е\u0308лкино", L"Ёлкино"},
        {L"Ёлкино", L"Ёлкино"},
        {L"plain", L"plain"},
        {L"", L""},
        // A mark without a composed form stays; marks take their canonical order.
        {L"Ола\u0301", L"Ола\u0301"},
        {L"И\u0306\u0323", L"Й\u0323"},
        {L"И\u0323\u0306", L"Й\u0323"},
        {L"e\u0301", L"é"},
        {L"\u212A", L"K"},
    };
    const VDbTextChanges changes([](const std::wstring&, const std::wstring&, const std::wstring&) {
        ADD_FAILURE() << "composing is told to no one";
    });
    for (const auto& [given, composed] : cases) {
        std::wstring text = given;
        ComposeText(text);
        EXPECT_EQ(text, composed);
    }
}

TEST(DbText, AnAlteredTextIsToldOnceToTheInnermostScopeOfItsThread) {
    WStringToDbText(L"Ола\u0301");  // no scope: nobody hears, nothing fails
    Changes outer, inner;
    auto outerScope = std::make_unique<VDbTextChanges>(
        [&](const std::wstring& given, const std::wstring& stored, const std::wstring& why) {
            outer.push_back({given, stored, why});
        });
    {
        VDbTextChanges innerScope([&](const std::wstring& given, const std::wstring& stored, const std::wstring& why) {
            inner.push_back({given, stored, why});
            // A report that quotes the text converts it again: not told twice.
            WStringToDbText(L"Значение «" + given + L"» изменено");
        });
        for (int i = 0; i < 3; ++i) WStringToDbText(L"Ола\u0301");
        WStringToDbText(L"Е\u0308лкино");  // composed only: no change
        WStringToDbText(L"日本\u0301");
        NoteDbTextChange(L"длинное имя", L"длин", L"обрезано");
    }
    WStringToDbText(L"Ола\u0301");
    EXPECT_EQ(inner, (Changes{{L"Ола\u0301", L"Ола", L"в кодировке базы данных нет знаков U+0301"},
                              {L"日本\u0301", L"??", L"в кодировке базы данных нет знаков U+65E5, U+672C, U+0301"},
                              {L"длинное имя", L"длин", L"обрезано"}}));
    EXPECT_EQ(outer, (Changes{{L"Ола\u0301", L"Ола", L"в кодировке базы данных нет знаков U+0301"}}));

    // A scope may end before one made after it (a reporter made anew before
    // the old one goes): the later one still hears.
    Changes later;
    VDbTextChanges laterScope([&](const std::wstring& given, const std::wstring& stored, const std::wstring& why) {
        later.push_back({given, stored, why});
    });
    outerScope.reset();
    WStringToDbText(L"й\u0301");
    EXPECT_EQ(later, (Changes{{L"й\u0301", L"й", L"в кодировке базы данных нет знаков U+0301"}}));
}

TEST(DbText, AKeyGoesAsGivenOrIsRefusedNamingItsField) {
    struct Case {
        std::wstring key;
        // The refusal's tail after the value; empty where the key goes.
        std::wstring refused;
        std::string bytes;
    };
    const Case cases[] = {
        {L"24810", L"", "24810"},
        // Composing keeps a key: the database holds the one letter.
        {L"Е\u0308", L"", "\xA8"},
        {L"1\u0301", L"» не записано: в базе данных оно стало бы «1», в кодировке базы данных нет знаков U+0301", ""},
        {L"Ви\u0300ток", L"» не записано: в базе данных оно стало бы «Виток», в кодировке базы данных нет знаков U+045D", ""},
        {L"1日", L"» не записано: в базе данных оно стало бы «1?», в кодировке базы данных нет знаков U+65E5", ""},
        {L"a?b", L"", "a?b"},
    };
    Changes told;
    const VDbTextChanges scope([&](const std::wstring& given, const std::wstring& stored, const std::wstring& why) {
        told.push_back({given, stored, why});
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const std::optional<std::wstring> text = AlteredKeyText(L"PUT_NOM (WAY.xml)", c.key);
        if (c.refused.empty()) {
            EXPECT_FALSE(text.has_value()) << *text;
            EXPECT_EQ(WStringToDbKey(c.key, L"PUT_NOM (WAY.xml)"), c.bytes);
            continue;
        }
        const std::wstring expected = L"Поле «PUT_NOM (WAY.xml)»: значение «" + c.key + c.refused;
        EXPECT_EQ(text.value_or(L""), expected);
        try {
            WStringToDbKey(c.key, L"PUT_NOM (WAY.xml)");
            ADD_FAILURE() << "the altered key was converted";
        } catch (const VAlteredKey& e) {
            EXPECT_EQ(e.GetDescription(), expected);
        }
    }
    EXPECT_TRUE(told.empty()) << "a refused key is no stored change";
}

TEST(DbText, ATooLongValueNamesItsFieldItsStartItsLengthAndTheLimit) {
    const std::wstring name(400, L'ж');
    const VTooLongValue error(L"Ошибка!", L"name", name, 257, __FILE__, __LINE__);
    const std::wstring tail = L"…» длиннее допустимого: 400 знаков при допустимых 257";
    EXPECT_EQ(error.GetDescription(), L"Поле «name»: значение «" + std::wstring(40, L'ж') + tail);
    EXPECT_EQ(error.Describe(L"NAME (UP.xml)"), L"Поле «NAME (UP.xml)»: значение «" + std::wstring(40, L'ж') + tail);
    EXPECT_EQ(TooLongValueText(L"NOM", L"12", 2, 1), L"Поле «NOM»: значение «12» длиннее допустимого: 2 знаков при допустимых 1");
}

}  // namespace
