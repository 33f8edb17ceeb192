/*
 * Throws and catches the library's own exceptions and checks both the texts they build and which
 * handlers receive them. VException and VUserException are unrelated to each other and stand
 * outside std::exception, so a handler for one kind lets the others pass. The helpers in the last
 * test build narrow texts that end with the file name and line in square brackets.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <type_traits>

#include "baselib/exceptions.h"

static_assert(!std::is_base_of_v<std::exception, VException>);
static_assert(!std::is_base_of_v<std::exception, VUserException>);
static_assert(!std::is_polymorphic_v<VUserException>);

TEST(Exceptions, LocationIsFileNameAndLine) {
    struct Case {
        const wchar_t* source;
        int line;
        const wchar_t* location;
    } cases[] = {
        {L"D:\\src\\lib\\dblib.cpp", 4749, L"dblib.cpp:4749"},
        {L"a/b/c.cpp", 7, L"c.cpp:7"},
        {L"D:\\src\\", 3, L":3"},
        {L"plain.cpp", -1, L"plain.cpp:-1"},
        {L"a\\b/c\\d.cpp", 12, L"d.cpp:12"},
    };
    for (const auto& c : cases) {
        // The location keeps what follows the last slash of either kind, then a colon and the
        // line: a\b/c\d.cpp with 12 gives d.cpp:12. A path that ends in a separator leaves an
        // empty name, hence :3.
        VSimpleException e(L"m", L"d", std::wstring(c.source), c.line);
        EXPECT_EQ(e.GetLocation(), c.location);
    }
    EXPECT_EQ(VSimpleException(L"m", L"d", "x/y/z.cpp", 5).GetLocation(), L"z.cpp:5");
    EXPECT_EQ(VSimpleException(L"m", L"d").GetLocation(), L"");
}

TEST(Exceptions, TextsKeepTheirBlanks) {
    VSimpleException empty_description(L"Ошибка", L"", L"f.cpp", 1);
    EXPECT_EQ(empty_description.GetText(), L"Ошибка ");
    // Each join adds its blank even when a part is empty, so message, blank, empty description,
    // blank, location shows two blanks in a row.
    EXPECT_EQ(empty_description.GetFullText(), L"Ошибка  f.cpp:1");
    VSimpleException no_location(L"m", L"d");
    EXPECT_EQ(no_location.GetText(), L"m d");
    EXPECT_EQ(no_location.GetFullText(), L"m d ");
}

TEST(Exceptions, StandardHandlerLetsSystemErrorPass) {
    bool standard = false, system = false;
    try {
        try {
            throw V_SIMPLE_EXCEPTION(L"m", L"d");
        } catch (const std::exception&) {
            standard = true;
        }
    } catch (const VException& e) {
        system = true;
        // Searching backwards from position 0 tests the start only; the line number is left open
        // because it moves whenever the file is edited.
        EXPECT_EQ(e.GetLocation().rfind(L"test_exceptions.cpp:", 0), 0u);
    }
    EXPECT_FALSE(standard);
    EXPECT_TRUE(system);
}

TEST(Exceptions, RethrownCopyArrivesAsVExceptionWithSameTexts) {
    try {
        try {
            throw VSimpleException(L"Ошибка выполнения", L"status", L"dblib.cpp", 10);
        } catch (const VException& e) {
            // Naming VException here copies only the base part, so the texts must live in the
            // base; a bare throw would keep the VSimpleException type.
            throw VException(e);  // as the database layer does after logging
        }
    } catch (const VSimpleException&) {
        FAIL() << "the copy must not be a VSimpleException";
    } catch (const VException& e) {
        EXPECT_EQ(e.GetMessage(), L"Ошибка выполнения");
        EXPECT_EQ(e.GetDescription(), L"status");
        EXPECT_EQ(e.GetLocation(), L"dblib.cpp:10");
    }
}

TEST(Exceptions, UserExceptionCarriesItsText) {
    try {
        throw VUserException(L"Построение ведомости прервано пользователем");
    } catch (const VException&) {
        FAIL();
    } catch (const VUserException& e) {
        EXPECT_EQ(e.GetText(), L"Построение ведомости прервано пользователем");
    }
}

TEST(Exceptions, RuntimeErrorTexts) {
    EXPECT_EQ(GetFileName(std::string("C:\\a\\b.cpp")), "b.cpp");
    EXPECT_EQ(GetFileName(std::string("a/")), "");
    EXPECT_EQ(GetFileName(std::string("b.cpp")), "b.cpp");
    EXPECT_EQ(FormatErrorText(std::wstring(L"Сбой"), "/src/dblib.cpp", 42), "Сбой [dblib.cpp:42]");
    EXPECT_EQ(FormatOutOfBounds("x\\y.cpp", 3), "Out of bounds [y.cpp:3]");
    try {
        throw V_RUNTIME_ERROR(std::string("iconv error"));
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind("iconv error [test_exceptions.cpp:", 0), 0u);
    }
    EXPECT_THROW(throw V_OUT_OF_BOUNDS(), std::out_of_range);
    EXPECT_EQ(FormatNullPointer("/src/grlib/axes.cpp", 12), "Null pointer [axes.cpp:12]");
}
