/*
 * Tests the text library: conversions among UTF-8, Windows-1251, UTF-16, the locale's narrow
 * encoding and wide text, then trimming, number parsing, separators, case folding and a buffered
 * UTF-8 writer. Many tests are tables of bytes in hexadecimal, turned to and from strings by
 * FromHex and ToHex. Expected results are fixed values or come from iconv or Boost.Nowide. A wide
 * character is taken to hold a whole code point, as on Linux. Tests that change the locale or
 * LC_ALL must put it back, because the rest of the process shares it.
 */
#include <gtest/gtest.h>
#include <iconv.h>

#include <boost/lexical_cast.hpp>
#include <boost/nowide/convert.hpp>
#include <locale.h>

#include <algorithm>
#include <clocale>
#include <cstdlib>
#include <sstream>
#include <stdexcept>

#include "baselib/text.h"
#include "common/test_support.h"

using testing_support::FromHex;
using testing_support::ToHex;

// The check looks at structure, not at the code points. CF announces one trail byte of the form
// 10xxxxxx and F0 is not one, so CF F0 fails, while the overlong C0 80 passes. F8 would announce a
// five-byte sequence, which is refused.
TEST(Text, IsUTF8Cases) {
    struct Case {
        const char* hex;
        bool utf8;
    } cases[] = {
        {"", true},              // empty
        {"41 42 43", true},      // ASCII
        {"D0 9F", true},         // П in UTF-8
        {"CF F0", false},        // Пр in Windows-1251
        {"C0 80", true},         // overlong, still structurally well-formed
        {"EF BB BF FF", true},   // byte-order mark decides alone
        {"EF BB", false},        // too short for a mark, sequence cut off
        {"41 98", false},        // 98 cannot start a sequence
        {"F0 9F 98 80", true},   // four-byte sequence
        {"F0 9F 98", false},     // missing trail byte
        {"E2 41 82", false},     // trail byte of the wrong form
        {"F8 80 80 80 80", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsUTF8(FromHex(c.hex)), c.utf8) << c.hex;
}

TEST(Text, StringToWStringAutoPicksEncoding) {
    // D0 9F is well-formed UTF-8 and gives one letter. CF F0 is not, so its bytes are read as
    // Windows-1251 and give two.
    EXPECT_EQ(StringToWStringAuto(FromHex("D0 9F")), L"\u041F");
    EXPECT_EQ(StringToWStringAuto(FromHex("CF F0")), L"\u041F\u0440");
    // A byte-order mark stays as U+FEFF.
    EXPECT_EQ(StringToWStringAuto(FromHex("EF BB BF 61")), L"\uFEFFa");
}

TEST(Text, CP1251UndefinedByteRaisesIconvError) {
    try {
        // The byte 98 rules out UTF-8, so the text is taken as Windows-1251, where that byte has
        // no character either.
        StringToWStringAuto(FromHex("41 98"));
        FAIL() << "no error";
    } catch (const std::runtime_error& e) {
        // Searching backwards from position 0 tests for a prefix, so the line number after the
        // colon may change freely.
        EXPECT_EQ(std::string(e.what()).rfind("iconv error [text.cpp:", 0), 0u) << e.what();
    }
}

TEST(Text, CP1251ToWStringConvertsAndStopsAtZero) {
    EXPECT_EQ(CP1251ToWString(FromHex("C0 E1 E2 20 B8 A8 B9")), L"\u0410\u0431\u0432 \u0451\u0401\u2116");
    // The explicit length of 5 keeps the zero byte inside the string; built from the bare literal,
    // the string would already end before it.
    EXPECT_EQ(CP1251ToWString(std::string("ab\0cd", 5)), L"ab");
    EXPECT_EQ(CP1251ToWString(""), L"");
}

// The code page as the C library's iconv knows it: every byte but 0x98 maps
// to the same character, and that character maps back to the byte.
TEST(Text, CP1251TableAgreesWithIconvForEveryByte) {
    // WCHAR_T names the platform's own wide character to iconv, so the result can be read straight
    // from a wchar_t array.
    iconv_t converter = iconv_open("WCHAR_T", "CP1251");
    ASSERT_NE(converter, reinterpret_cast<iconv_t>(-1));
    // Zero is left out because CP1251ToWString stops there and would give an empty text.
    for (int byte = 1; byte < 256; ++byte) {
        char in[1] = {char(byte)};
        wchar_t out[2] = {0, 0};
        char* inPtr = in;
        char* outPtr = reinterpret_cast<char*>(out);
        size_t inLeft = 1, outLeft = sizeof(out);
        // Null buffers put the converter back into its initial state, so a byte that failed cannot
        // affect the next one.
        iconv(converter, nullptr, nullptr, nullptr, nullptr);
        const bool defined = iconv(converter, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1);
        const std::string bytes(1, char(byte));
        if (!defined) {
            EXPECT_EQ(byte, 0x98);
            EXPECT_THROW(CP1251ToWString(bytes), std::runtime_error);
            EXPECT_EQ(CP1251ToWString(bytes, L'?'), L"?");
            continue;
        }
        EXPECT_EQ(CP1251ToWString(bytes), std::wstring(1, out[0])) << byte;
        EXPECT_EQ(WStringToCP1251(std::wstring(1, out[0])), bytes) << byte;
    }
    iconv_close(converter);
    // Undefined behind a zero byte still raises; with a stand-in it reads as one.
    EXPECT_THROW(CP1251ToWString(std::string("a\0\x98", 3)), std::runtime_error);
    EXPECT_EQ(CP1251ToWString(FromHex("41 98 C0"), L'?'), L"A?\u0410");
}

TEST(Text, WStringToCP1251ReplacesUnconvertibleOneForOne) {
    EXPECT_EQ(ToHex(WStringToCP1251(L"\u0410\u0431 z\u2116")), "C0 E1 20 7A B9");
    // Neither U+4E2D nor U+1F600 is in the code page. The second is a single wide character here
    // and gives a single question mark, so five characters in are five bytes out.
    EXPECT_EQ(WStringToCP1251(L"a\u4E2Db\U0001F600c"), "a?b?c");
    EXPECT_EQ(CP1251ToWString(WStringToCP1251(L"Привет, мир")), L"Привет, мир");
}

// A high and a low surrogate side by side are joined: D83D and DE00 give 0x10000 + (0x3D << 10) +
// 0x200 = 0x1F600. A surrogate without its partner becomes U+FFFD, the bytes EF BF BD, one for
// each unit.
TEST(Text, WStringToUTF8SurrogateRules) {
    struct Case {
        std::wstring text;
        const char* hex;
    } cases[] = {
        {std::wstring(1, wchar_t(0xDE00)), "EF BF BD"},                      // lone low
        {std::wstring(1, wchar_t(0xD83D)), "EF BF BD"},                      // lone high at the end
        {std::wstring{wchar_t(0xD83D), wchar_t(0xDE00)}, "F0 9F 98 80"},     // pair as two units
        {std::wstring{wchar_t(0xD83D), L'a'}, "EF BF BD 61"},                // high before a letter
        {std::wstring{wchar_t(0xDE00), wchar_t(0xD83D)}, "EF BF BD EF BF BD"},  // reversed pair
        {L"\U0001F600", "F0 9F 98 80"},                                       // one code point
        {std::wstring(1, wchar_t(0x110000)), "EF BF BD"},                     // beyond Unicode
        {L"a\u041F\u20AC", "61 D0 9F E2 82 AC"},
    };
    for (const auto& c : cases) EXPECT_EQ(ToHex(WStringToUTF8(c.text)), c.hex) << c.hex;
}

TEST(Text, UTF8ToWStringReplacesIllFormed) {
    // Each byte is replaced on its own: C0 cannot begin a well-formed sequence, and 80 is then a
    // trail byte with no lead.
    EXPECT_EQ(UTF8ToWString(FromHex("C0 80")), std::wstring(2, wchar_t(0xFFFD)));
    EXPECT_EQ(UTF8ToWString(FromHex("D0 9F E2 82 AC")), L"\u041F\u20AC");
    EXPECT_EQ(UTF8ToWString(FromHex("F0 9F 98 80")), L"\U0001F600");
    // These bytes would encode the surrogate D83D. The test asks that it does not come through and
    // leaves the number of replacements open.
    EXPECT_EQ(UTF8ToWString(FromHex("ED A0 BD")).find(wchar_t(0xD83D)), std::wstring::npos);
    EXPECT_EQ(UTF8ToWString(FromHex("61 FF 62")), L"a\uFFFDb");
    EXPECT_EQ(UTF8ToWString(static_cast<const char*>(nullptr)), L"");
}

// Converting into a string at hand replaces its text, short or long, with
// what Boost.Nowide's conversion gives, ill-formed and cut sequences too.
TEST(Text, AssignUTF8ToWStringReplacesTheText) {
    const char* pieces[] = {"", "61", "D0 9F E2 82 AC", "F0 9F 98 80", "C0 80", "ED A0 BD", "61 FF 62",
                            "E2 82", "F0 9F 98", "D0", "F4 90 80 80", "E0 80 AF", "80 BF", "00 D1 8F 00",
                            "D0 A0 D1 8F", "C2 80", "DF BF", "C1 BF", "D0 41"};
    for (const char* hex : pieces) {
        const std::string piece = FromHex(hex);
        // Around the length a text is decoded on the stack, and far past it.
        for (std::size_t before : {0, 1, 60, 61, 62, 63, 64, 200}) {
            const std::string bytes = std::string(before, 'x') + piece;
            SCOPED_TRACE(std::string(hex) + " after " + std::to_string(before));
            const std::wstring expected = boost::nowide::widen(bytes);
            // The in-line form takes just short texts of ASCII and two-byte
            // sequences: those whose characters lie below U+0800 and encode
            // back to the same bytes.
            const bool shortForm = bytes.size() <= kShortUTF8Bytes && WStringToUTF8(expected) == bytes &&
                                   std::all_of(expected.begin(), expected.end(), [](wchar_t c) { return c < 0x800; });
            // Held texts of 0, 3 and 500 characters make the output grow in some cases and shrink
            // in others, so leftovers of the old text would show.
            for (const std::wstring& held : {std::wstring(), std::wstring(3, L'z'), std::wstring(500, L'z')}) {
                std::wstring out = held;
                AssignUTF8ToWString(out, bytes);
                EXPECT_EQ(out, expected);
                std::wstring inLine = held;
                EXPECT_EQ(AssignShortUTF8ToWString(inLine, reinterpret_cast<const unsigned char*>(bytes.data()),
                                                   bytes.size()),
                          shortForm);
                // When the short form declines, it must leave the output as it was, including any
                // part it had already looked at.
                EXPECT_EQ(inLine, shortForm ? expected : held);
            }
            EXPECT_EQ(UTF8ToWString(bytes), expected);
        }
    }
    std::wstring out = L"что-то";
    AssignUTF8ToWString(out, FromHex("D0 A0 36 35"));
    EXPECT_EQ(out, L"Р65");
}

TEST(Text, UTF16SurrogatePairsAreOneCharacter) {
    struct Case {
        std::u16string utf16;
        std::wstring wide;
    } cases[] = {
        {u"a\u041F", L"a\u041F"},
        {{char16_t(0xD83D), char16_t(0xDE00)}, L"\U0001F600"},
        {{char16_t(0xD83D), u'a'}, std::wstring{wchar_t(0xD83D), L'a'}},     // lone high stays
        {{char16_t(0xDE00), char16_t(0xD83D)}, std::wstring{wchar_t(0xDE00), wchar_t(0xD83D)}},
        {u"", L""},
    };
    // Each case runs in both directions, so a lone surrogate must survive the round trip, whereas
    // WStringToUTF8 replaces it.
    for (const auto& c : cases) {
        EXPECT_EQ(UTF16ToWString(c.utf16), c.wide);
        EXPECT_EQ(WStringToUTF16(c.wide), c.utf16);
    }
    // Surrogate pairs reach only as far as U+10FFFF, so a larger value has no UTF-16 form and
    // becomes U+FFFD.
    EXPECT_EQ(WStringToUTF16(std::wstring(1, wchar_t(0x110000))), u"\uFFFD");
}

TEST(Text, NarrowLocaleConversions) {
    // The test main runs with a UTF-8 locale, as the program does on Linux.
    ASSERT_NE(std::string(std::setlocale(LC_CTYPE, nullptr)).find("UTF-8"), std::string::npos);
    EXPECT_EQ(ToHex(WStringToString(L"a\u041F")), "61 D0 9F");
    // A lone surrogate has no form in the locale's UTF-8 and becomes a question mark here, not
    // U+FFFD as in WStringToUTF8.
    EXPECT_EQ(WStringToString(std::wstring(1, wchar_t(0xD800))), "?");
    EXPECT_EQ(StringToWString(FromHex("61 D0 9F")), L"a\u041F");
    // An invalid byte becomes "?" and the next byte is read again.
    EXPECT_EQ(StringToWString(FromHex("61 FF 62")), L"a?b");
    // A zero byte ends; an incomplete sequence at the end gives nothing.
    EXPECT_EQ(StringToWString(std::string("ab\0cd", 5)), L"ab");
    EXPECT_EQ(StringToWString(FromHex("61 D0")), L"a");
    EXPECT_EQ(StringToWString(static_cast<const char*>(nullptr)), L"");
}

TEST(Text, WideTextInNarrowStreamHonoursWidth) {
    std::ostringstream os;
    // The width holds for the next output only: ab gets three blanks in front, while the bar and
    // the letter after it are written without padding.
    os.width(5);
    os << std::wstring(L"ab");
    os << L"|" << std::wstring(L"\u041F");
    EXPECT_EQ(os.str(), "   ab|\xD0\x9F");
}

TEST(Text, RemoveUTF8BOM) {
    // Only a complete mark at the very start is cut. Two of its three bytes, or a mark further on,
    // stay in the text.
    struct Case {
        const char* in;
        const char* out;
    } cases[] = {{"EF BB BF", ""}, {"EF BB BF 61", "61"}, {"EF BB", "EF BB"}, {"61 EF BB BF", "61 EF BB BF"}};
    for (const auto& c : cases) {
        std::string bytes = FromHex(c.in);
        RemoveUTF8BOM(bytes);
        EXPECT_EQ(ToHex(bytes), c.out) << c.in;
    }
}

TEST(Text, IsLatinAlnum) {
    // An empty text has no character that breaks the rule and so passes; a caller that needs
    // content has to test for that separately.
    EXPECT_TRUE(IsLatinAlnum(L""));
    EXPECT_TRUE(IsLatinAlnum(L"AZaz09"));
    EXPECT_FALSE(IsLatinAlnum(L"ab-1"));
    EXPECT_FALSE(IsLatinAlnum(L"\u0410"));  // Cyrillic A
    EXPECT_FALSE(IsLatinAlnum(L"a b"));
}

// Blank is blank under every locale: a tab, a no-break space or an ideographic
// space count as the plain space does; letters, digits and punctuation stay.
TEST(Text, WhiteSpaceOfEveryKindIsTrimmedAndBlankUnderEveryLocale) {
    const char* const previous = std::setlocale(LC_ALL, nullptr);
    // The name is copied because a later setlocale call may overwrite the storage the pointer
    // refers to.
    const std::string restore = previous ? previous : "C";
    for (const char* locale : {"C", "ru_RU.UTF-8"}) {
        // A locale that is not installed is passed over, so the test still runs where only the C
        // locale exists.
        if (!std::setlocale(LC_ALL, locale)) continue;
        SCOPED_TRACE(locale);
        for (const wchar_t* blank : {L"", L" ", L"\t", L"\u00A0", L" \t\r\n\v\f", L"\u2003\u202F\u3000",
                                     L"\u0085\u2028\u1680"}) {
            EXPECT_TRUE(IsBlankText(blank)) << WStringToUTF8(blank);
            EXPECT_EQ(TrimWhiteSpace(blank), L"") << WStringToUTF8(blank);
        }
        // The soft hyphen U+00AD, U+FEFF and U+200B may be invisible on screen but do not count as
        // white space, so a text holding one is not blank.
        for (const wchar_t* filled : {L"0", L"_", L"-", L"\u00A0.", L"\u0416", L"\u00AD", L"\uFEFF", L"\u200B"})
            EXPECT_FALSE(IsBlankText(filled)) << WStringToUTF8(filled);
        EXPECT_EQ(TrimWhiteSpace(L"\u00A0\t 12 \u0412\u00A0\r\n"), L"12 \u0412");
    }
    std::setlocale(LC_ALL, restore.c_str());
}

TEST(Text, WStringToDouble) {
    EXPECT_DOUBLE_EQ(WStringToDouble(L"2,5"), 2.5);
    EXPECT_DOUBLE_EQ(WStringToDouble(L"2.5"), 2.5);
    EXPECT_DOUBLE_EQ(WStringToDouble(L"-1e3"), -1000.0);
    // The whole text must be one number. A second separator, a blank in front or a letter behind
    // it raises an error, and 1,234.5 is not read as a number with grouped thousands.
    for (const wchar_t* bad : {L"1,5,0", L"", L" ", L"1,234.5", L"2.5x", L" 2.5"})
        EXPECT_THROW(WStringToDouble(bad), boost::bad_lexical_cast) << WStringToString(bad);
}

// This parser is lenient where WStringToDouble is strict: it skips leading blanks, stops at the
// first character that is not a digit and gives 0 when there is no number. Values out of range end
// at the limits of int. The lowest one is written as -2147483647 - 1 because 2147483648 does not
// fit an int.
TEST(Text, WStringToInt) {
    struct Case {
        const wchar_t* text;
        int value;
    } cases[] = {
        {L"42abc", 42}, {L"abc", 0}, {L" -7", -7}, {L"", 0}, {L"+15", 15},
        {L"99999999999", 2147483647}, {L"-99999999999", -2147483647 - 1},
    };
    for (const auto& c : cases) EXPECT_EQ(WStringToInt(c.text), c.value) << WStringToString(c.text);
}

TEST(Text, ListSeparatorFollowsDecimalSeparator) {
    std::wstring decimal = GetDecimalSeparator();
    ASSERT_EQ(decimal.size(), 1u);
    // The two separators must differ, or 1,5 within a list could be read as two items.
    EXPECT_EQ(GetListSeparator(), decimal == L"," ? L";" : L",");
}

TEST(Text, UTF8WriterSavesBomAndCrLf) {
    testing_support::TempFolder folder;
    VUTF8Writer writer;
    writer << L"a";
    writer.EndLines(1);
    writer << L"b";
    writer.Flush();
    // Text written after the last Flush stays out of both the saved file and GetUTF8.
    writer << L"not flushed";
    std::string path = folder.File("out.txt");
    ASSERT_TRUE(writer.Save(StringToWString(path)));
    // The byte-order mark and the CR before each LF are added on saving; GetUTF8 below gives the
    // text without them.
    EXPECT_EQ(ToHex(testing_support::ReadBytes(path)), "EF BB BF 61 0D 0A 62");
    EXPECT_EQ(writer.GetUTF8(), "a\nb");
}

TEST(Text, UTF8WriterConvertsAndReportsUnopenableFile) {
    testing_support::TempFolder folder;
    VUTF8Writer writer;
    writer << L"\u041F" << 12 << L' ' << 1.5;
    // No Flush follows, so EndLines itself must hand over the text written before it.
    writer.EndLines(2);
    EXPECT_EQ(ToHex(writer.GetUTF8()), "D0 9F 31 32 20 31 2E 35 0A 0A");
    // The folder named missing does not exist, so the file cannot be opened, and Save reports this
    // by returning false.
    EXPECT_FALSE(writer.Save(StringToWString(folder.File("missing/out.txt"))));
}

TEST(Text, DecimalSeparatorOfRussianLocale) {
    if (!std::setlocale(LC_ALL, nullptr)) GTEST_SKIP();
    // newlocale only tries whether the locale can be loaded; the locale of the process stays as it
    // is.
    locale_t probe = newlocale(LC_ALL_MASK, "ru_RU.UTF-8", static_cast<locale_t>(0));
    if (probe == static_cast<locale_t>(0)) GTEST_SKIP() << "ru_RU.UTF-8 is not installed";
    freelocale(probe);
    const char* old = std::getenv("LC_ALL");
    // The value is copied because setenv may invalidate the pointer. Afterwards old only tells
    // whether the variable was set at all.
    std::string saved = old ? old : "";
    // No setlocale call follows, so the separators have to follow the environment variable as it
    // stands when they are asked for.
    setenv("LC_ALL", "ru_RU.UTF-8", 1);
    std::wstring decimal = GetDecimalSeparator();
    std::wstring list = GetListSeparator();
    if (old)
        setenv("LC_ALL", saved.c_str(), 1);
    else
        unsetenv("LC_ALL");
    EXPECT_EQ(decimal, L",");
    EXPECT_EQ(list, L";");
}

TEST(Text, UpperCaseFoldsCyrillicUnderTheCLocale) {
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");
    // Results are worked out under the C locale and compared after the old one is back, so failure
    // output is not printed under the changed locale.
    const std::wstring upper = UpperCase(L"ёлка Straße №5 ǆ");
    const bool equal = EqualsIgnoringCase(L"Embed_Pictures Да", L"EMBED_PICTURES дА");
    const bool different = EqualsIgnoringCase(L"да", L"нет");
    std::setlocale(LC_ALL, saved.c_str());
    // Case is mapped one character to one character: ß, whose usual capital form is two letters,
    // stays as it is.
    EXPECT_EQ(upper, L"ЁЛКА STRAßE №5 Ǆ");
    EXPECT_TRUE(equal);
    EXPECT_FALSE(different);
    EXPECT_FALSE(EqualsIgnoringCase(L"a", L"ab"));
}
