// Placeholders: where they are filled, how values go into nested queries and
// how they stay text in a stylesheet.
#include <gtest/gtest.h>

#include <clocale>

#include "replib/stylesheetdata.h"
#include "replib/substitution.h"
#include "replib/xmlnodes.h"
#include "report_fixture.h"

namespace {

class Placeholders : public reptest::TemplateTest {
protected:
    VXmlDoc Parse(const std::string& text) {
        VXmlDoc doc = ReadXmlFile(WriteTemplate(text), true);
        EXPECT_TRUE(doc) << text;
        return doc;
    }
    static std::string Text(const VXmlDoc& doc) { return reptest::Body(SerializeXmlDoc(doc)); }
};

TEST_F(Placeholders, AttributesTextAndInstructionsOnlyNotSearchedAgain) {
    VXmlDoc doc = Parse(
        "<r a='%n% %N%'><?pi %n%?><!--%n%--><![CDATA[%n%]]><x b='%n%'>%n% и %nN% %n%</x></r>");
    SubstituteText(GetRootElement(doc), L"n", L"v%n%");
    EXPECT_EQ(Text(doc),
              "<r a=\"v%n% v%n%\"><?pi v%n%?><!--%n%--><![CDATA[%n%]]><x b=\"v%n%\">v%n% и %nN% v%n%</x></r>");
}

TEST_F(Placeholders, CyrillicNamesMatchInAnyCaseUnderTheCLocale) {
    VXmlDoc doc = Parse("<r a='%ПУТЬ%'>%путь%</r>");
    const std::string saved = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "C");
    SubstituteText(GetRootElement(doc), L"Путь", L"1");
    std::setlocale(LC_ALL, saved.c_str());
    EXPECT_EQ(Text(doc), "<r a=\"1\">1</r>");
}

TEST_F(Placeholders, RowValuesAreBoundOnlyInTheSqlOfNestedQueriesAndGraphs) {
    const std::string text =
        "<r><Query sql=\"select '%v%'\" t=\"'%v%'\"><GRAPH sql=\"'%v%'\"/></Query><command sql=\"'%v%'\"/>%v%</r>";
    const struct {
        VSqlQuoting quoting;
        VBoundSql query, graph;
    } cases[] = {
        {VSqlQuoting::RowValue, {L"select cast(? as varchar(7))", {L"O'Brien"}}, {L"cast(? as varchar(7))", {L"O'Brien"}}},
        {VSqlQuoting::AsWritten, {L"select 'O'Brien'"}, {L"'O'Brien'"}},
    };
    for (const auto& c : cases) {
        VXmlDoc doc = Parse(text);
        ReplacePlaceholder(GetRootElement(doc), L"%V%", L"O'Brien", c.quoting);
        // Everywhere the text reads as the value itself.
        EXPECT_EQ(WStringToUTF8(UnmarkedText(UTF8ToWString(Text(doc)))),
                  "<r><Query sql=\"select 'O'Brien'\" t=\"'O'Brien'\"><GRAPH sql=\"'O'Brien'\"/></Query>"
                  "<command sql=\"'O'Brien'\"/>O'Brien</r>");
        // In the queries of QUERY and GRAPH a row value becomes a marker and its value.
        const VXmlNodePtr query = FindElement(GetRootElement(doc), L"Query");
        ASSERT_TRUE(query);
        EXPECT_EQ(BindMarkedValues(GetAttribute(query, L"sql", L"")), c.query);
        EXPECT_EQ(BindMarkedValues(GetAttribute(FindElement(query, L"GRAPH"), L"sql", L"")), c.graph);
        EXPECT_EQ(GetAttribute(query, L"t", L""), L"'O'Brien'");
    }
}

TEST_F(Placeholders, WrittenWithReferencesForLineBreaksInAttributesAndCarriageReturnsInText) {
    VXmlDoc doc = Parse("<r a='%v%'>%v%</r>");
    SubstituteText(GetRootElement(doc), L"v", L"1\r\n2\t3");
    EXPECT_EQ(Text(doc), "<r a=\"1&#13;&#10;2&#9;3\">1&#13;\n2\t3</r>");
}

// A value in a stylesheet has its braces doubled where XSLT reads an
// attribute value template, and stays as written elsewhere; the values in
// expressions are named. The XML keeps every value as written.
TEST_F(Placeholders, ValuesDoubleTheirBracesOnlyWhereTheStylesheetReadsTemplates) {
    const std::string open = "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>";
    const std::string close = "</xsl:stylesheet>";
    const struct {
        std::string text;
        const wchar_t* element;
        const wchar_t* attribute;
        const wchar_t* stylesheetValue;
        std::vector<std::wstring> inExpressions;
        const wchar_t* xmlValue = L"{x}'}";
    } cases[] = {
        // Literal result elements of a template and of a variable.
        {open + "<xsl:template match='/'><p a='%v%'/></xsl:template>" + close, L"p", L"a", L"{{x}}'}}", {}},
        {open + "<xsl:variable name='d'><r><q a='%v%'/></r></xsl:variable>" + close, L"q", L"a", L"{{x}}'}}", {}},
        // The template's own braces stay.
        {open + "<xsl:template match='/'><p a='{@b}%v%'/></xsl:template>" + close, L"p", L"a", L"{@b}{{x}}'}}", {},
         L"{@b}{x}'}"},
        // A top-level element of another namespace is data.
        {open + "<r a='%v%'/>" + close, L"r", L"a", L"{x}'}", {}},
        // Instructions: a name is a template, a select an expression.
        {open + "<xsl:template match='/'><xsl:element name='%v%'/></xsl:template>" + close, L"xsl:element",
         L"name", L"{{x}}'}}", {}},
        {open + "<xsl:template match='/'><xsl:value-of select='%v%'/></xsl:template>" + close, L"xsl:value-of",
         L"select", L"{x}'}", {L"{x}'}"}},
        // A literal result element as the whole stylesheet.
        {"<p xmlns:xsl='http://www.w3.org/1999/XSL/Transform' xsl:version='1.0' a='%v%'/>", L"p", L"a",
         L"{{x}}'}}", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        VXmlDoc doc = Parse(c.text);
        ReplacePlaceholder(GetRootElement(doc), L"%V%", L"{x}'}", VSqlQuoting::RowValue);
        ASSERT_TRUE(IsXsltStylesheet(doc));
        const VXmlDoc stylesheet = CopyXmlDoc(doc);
        EXPECT_EQ(PrepareStylesheetValues(stylesheet), c.inExpressions);
        EXPECT_EQ(GetAttribute(FindElement(GetRootElement(stylesheet), c.element), c.attribute, L"-"),
                  c.stylesheetValue);
        UnmarkAttributes(doc);
        EXPECT_EQ(Text(doc).find('\xEE'), std::string::npos) << "a mark is left";
        EXPECT_EQ(GetAttribute(FindElement(GetRootElement(doc), c.element), c.attribute, L"-"), c.xmlValue);
    }
    EXPECT_FALSE(IsXsltStylesheet(Parse("<report a='{'/>")));
}

}  // namespace
