/*
 * Checks the HTML pieces that wide-string builders return: page header, table cells and footer.
 * Each test passes literal arguments and compares the markup character for character, apart from a
 * charset loop that only searches for a fragment. The built-in stylesheet is held once as a
 * constant and spliced into the expected header.
 */
#include <gtest/gtest.h>

#include <string>

#include "baselib/htmltable.h"

namespace {

const std::wstring kStyle =
    L"<style>\n"
    L"body { font-family: tahoma, sans-serif; font-size: 10pt; color: black; background: white }\n"
    L"table { font-family: tahoma, sans-serif; font-size: 10pt; border-top: solid thin; border-left: solid thin; "
    L"border-collapse: collapse; min-width: 60% }\n"
    L"thead { border-bottom: solid thin }\n"
    L"th, td { font-family: tahoma, sans-serif; font-size: 10pt }\n"
    L"th { border-right: solid thin; border-bottom: solid thin }\n"
    L"td { border-right: solid thin; text-align: right }\n"
    L"tbody { border-bottom: solid thin }\n"
    L"tr { border-bottom: solid thin }\n"
    L"tr.dashed { border-bottom: dashed thin }\n"
    L"tr.clean { border-top: none; border-bottom: none }\n"
    L"tr.selected td, td.selected { background: silver }\n"
    L"tr.bad td, tr.bad th { background: pink }\n"
    L"td.left, th.left { text-align: left }\n"
    L"td.center { text-align: center }\n"
    L"ul { list-style-type: circle; lis-style-position: outside }\n"
    L"</style>\n";

}  // namespace

TEST(HtmlTable, HeaderWithoutTitleOrStyle) {
    // Pins the length of the copy above before it is used, so an accidental edit to it stops here
    // with a number instead of a long text difference.
    ASSERT_EQ(kStyle.size(), 850u);
    const std::wstring expected =
        L"<!DOCTYPE html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; charset=utf-8\">\n\n" +
        kStyle + L"</head>\n\n<body>\n";
    // An empty title drops the title element but keeps the blank line after the meta tag. An empty
    // style selects the built-in sheet.
    EXPECT_EQ(MakeHtmlHeader(L"", L"", 1), expected);
}

TEST(HtmlTable, HeaderTitleStyleAndCharset) {
    // The title goes in unescaped; a style without a final line feed runs
    // into the closing tag.
    EXPECT_EQ(MakeHtmlHeader(L"Отчёт <A & B>", L"td { color: red }", 0),
              L"<!DOCTYPE html>\n<head>\n<meta http-equiv=\"Content-Type\" content=\"text/html; "
              L"charset=windows-1251\">\n<title>Отчёт <A & B></title>\n\n<style>\ntd { color: red }</style>\n"
              L"</head>\n\n<body>\n");
    // Of the values tried here only 1 gives utf-8; even 1251 is no special case.
    for (int charset : {0, 2, -1, 1251}) {
        EXPECT_NE(MakeHtmlHeader(L"", L"", charset).find(L"charset=windows-1251\">\n"), std::wstring::npos)
            << charset;
    }
}

TEST(HtmlTable, Cells) {
    // A span of 0 leaves its attribute out, while 1 is still written. 12345678901 is above
    // 4294967295, so a span cut to 32 bits would show.
    const struct {
        bool header;
        uint64_t colspan, rowspan;
        const wchar_t* cssClass;
        const wchar_t* expected;
    } cases[] = {
        {false, 0, 0, L"", L"<td>"},
        {true, 2, 0, L"left", L"<th class=\"left\" colspan=2>"},
        {false, 0, 3, L"", L"<td rowspan=3>"},
        {true, 12345678901ULL, 1, L"a b", L"<th class=\"a b\" colspan=12345678901 rowspan=1>"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(MakeHtmlCell(c.header, c.colspan, c.rowspan, c.cssClass), c.expected);
    }
    EXPECT_EQ(MakeHtmlClassCell(L"left"), L"<td class=\"left\">");
    EXPECT_EQ(MakeHtmlClassCell(L""), L"<td>");
    EXPECT_EQ(MakeHtmlFooter(), L"</body>\n</html>\n");
}
