// Placeholders: where they are filled and how values go into nested queries.
#include <gtest/gtest.h>

#include <clocale>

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

}  // namespace
