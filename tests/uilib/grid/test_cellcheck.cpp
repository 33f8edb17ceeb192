// The checks of a cell's text against its column before a row is sent.
#include <gtest/gtest.h>

#include "dblib/dblib.h"
#include "uilib/grid/cellcheck.h"

namespace {

// An odd type code, the + 1, marks a column that accepts null, as in Firebird's own descriptors;
// Small is the only one here without it.
const VCellType Integer{VSQL_LONG + 1, 0, 0, 4};
const VCellType Small{VSQL_SHORT, 0, 0, 2};
// Scale -2 means the column stores hundredths in a 32-bit integer, so its largest value is
// 2147483647 hundredths, or 21474836.47.
const VCellType Money{VSQL_LONG + 1, -2, 0, 4};  // numeric(9,2)
const VCellType Real{VSQL_DOUBLE + 1, 0, 0, 8};
// Forty bytes at up to four bytes a character make room for ten characters.
const VCellType Utf8Text{VSQL_VARYING + 1, 0, 4, 40};  // varchar(10) in UTF8
const VCellType NoneText{VSQL_TEXT + 1, 0, 0, 4};      // char(4), no character set
const VCellType Date{VSQL_TYPE_DATE + 1, 0, 0, 4};

TEST(CellCheck, TextsThatFitPass) {
    struct Case {
        VCellType type;
        std::wstring text;
    };
    // The cases sit on the edges of what fits: the largest 32-bit and the smallest 16-bit integer,
    // the largest Money value and exactly ten letters in Utf8Text. An empty text passes even for a
    // number column, and so do outer spaces and a leading plus.
    const Case cases[] = {
        {Integer, L""},          {Integer, L"12"},       {Integer, L" -7 "},      {Integer, L"+3"},
        {Integer, L"2147483647"}, {Small, L"-32768"},    {Money, L"21474836.47"}, {Money, L"-0.5"},
        {Real, L"1.5e300"},      {Real, L".25"},         {Utf8Text, L"кривая 10"}, {Utf8Text, std::wstring(10, L'ж')},
        {NoneText, L"abcd"},     {Date, L"не дата"},  // dates are the server's business
    };
    for (const Case& c : cases) EXPECT_EQ(CheckCellText(c.type, L"Столбец", c.text), std::nullopt) << c.text;
}

TEST(CellCheck, TextsThatCannotGoInNameTheColumnAndWhy) {
    struct Case {
        VCellType type;
        std::wstring text;
        std::wstring reason;
    };
    // Several cases go just one step too far, such as 2147483648 or an eleventh letter. The text
    // 1e999999 is too large even for a double, yet it must be reported as out of range and not as
    // something other than a number. A decimal comma is refused.
    const Case cases[] = {
        {Integer, L"1x1", L"В столбце \"Км\" должно быть число, а не \"1x1\"."},
        {Real, L"1,5", L"В столбце \"Км\" должно быть число, а не \"1,5\"."},
        {Integer, L"2147483648",
         L"Число \"2147483648\" не помещается в столбец \"Км\": допустимы числа от -2147483648 до 2147483647."},
        {Small, L"40000", L"Число \"40000\" не помещается в столбец \"Км\": допустимы числа от -32768 до 32767."},
        {Money, L"21474837", L"Число \"21474837\" не помещается в столбец \"Км\": допустимы числа от -21474836.48 до 21474836.47."},
        {Integer, L"1e999999", L"Число \"1e999999\" не помещается в столбец \"Км\": допустимы числа от -2147483648 до 2147483647."},
        {Utf8Text, std::wstring(11, L'ж'), L"Текст в столбце \"Км\" длиннее допустимого (знаков: 11, допустимо: 10)."},
        // Without a character set the column counts bytes: two a Cyrillic letter.
        {NoneText, L"жжж", L"Текст в столбце \"Км\" длиннее допустимого (байт: 6, допустимо: 4)."},
    };
    for (const Case& c : cases) EXPECT_EQ(CheckCellText(c.type, L"Км", c.text), c.reason) << c.text;
}

}  // namespace
