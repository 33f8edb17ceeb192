// Loading report templates: the description, the template parameters and
// their choices.
#include <gtest/gtest.h>

#include "baselib/text.h"
#include "report_fixture.h"

namespace {

using reptest::TemplateTest;

// Checks what a VXMLReportBuilder holds after it reads small XML templates written as string
// literals, and which error text it raises for bad ones. Most tests go through the fixture's Load,
// which hands back a ready builder; those that need one builder across several files call
// WriteTemplate for a path and pass it to LoadTemplate. The parameter tests then address
// parameters by index, and the last suite repeats the choice lookup against a database. Expected
// error texts stop at the bracket that opens the source position, so they don't depend on line
// numbers.
class TemplateLoad : public TemplateTest {};

TEST_F(TemplateLoad, TheFirstReportElementDescribesRootOrNested) {
    const auto root = Load("<report name='Корень' short_name='К' group='Г' filter='station' order='3'/>");
    EXPECT_EQ(root->GetName(), L"Корень");
    EXPECT_EQ(root->GetShortName(), L"К");
    EXPECT_EQ(root->GetGroup(), L"Г");
    EXPECT_EQ(root->GetFilter(), L"station");
    EXPECT_EQ(root->GetOrder(), 3);

    // The report elements sit deep inside a stylesheet, and the first in document order supplies
    // the description, so the name is that of the first and not the second.
    const auto nested = Load(
        "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
        "<xsl:template match='/'><report name='Первый'/><report name='Второй'/></xsl:template></xsl:stylesheet>");
    EXPECT_EQ(nested->GetName(), L"Первый");
    EXPECT_EQ(nested->GetTemplatePath(), UTF8ToWString(folder_.File("template.xml")));
}

TEST_F(TemplateLoad, DefaultsOfAMinimalTemplate) {
    const auto builder = Load("<report/>");
    const std::wstring path = UTF8ToWString(folder_.File("template.xml"));
    // Without a name attribute both the full and the short name fall back to the path of the
    // template file.
    EXPECT_EQ(builder->GetName(), path);
    EXPECT_EQ(builder->GetShortName(), path);
    EXPECT_EQ(builder->GetGroup(), L"Остальные");
    EXPECT_EQ(builder->GetFilter(), L"main;station;repair;database");
    EXPECT_EQ(builder->GetOrder(), 0);
    EXPECT_EQ(builder->GetOutFile(), L"report.xml");
    EXPECT_EQ(builder->GetParameterCount(), 0u);
}

TEST_F(TemplateLoad, FilesThatAreNoTemplatesAreRefused) {
    VXMLReportBuilder builder(false);
    const std::string missing = folder_.File("missing.xml");
    EXPECT_RUNTIME_ERROR(builder.LoadTemplate(UTF8ToWString(missing)), "Ошибка загрузки XML: " + missing + " [");
    const std::wstring broken = WriteTemplate("<report>", "broken.xml");
    EXPECT_RUNTIME_ERROR(builder.LoadTemplate(broken), "Ошибка загрузки XML: " + WStringToUTF8(broken) + " [");
    // This document is well-formed, so it gets past XML parsing and fails later with a different
    // message: element names are case-sensitive and Report doesn't count as report.
    const std::wstring capital = WriteTemplate("<r><Report name='x'/></r>", "capital.xml");
    EXPECT_RUNTIME_ERROR(builder.LoadTemplate(capital),
                         "Файл не является шаблоном ведомости: " + WStringToUTF8(capital) + " [");
}

TEST_F(TemplateLoad, OrderIsASignedWholeNumber) {
    // Zero marks a refused text, so a valid order='0' can't be added to this table. The limits are
    // those of a 32-bit int: -2147483648 is accepted, 2147483648 is one too many. A leading space
    // or a trailing letter refuses the whole text.
    const struct {
        const char* order;
        int value;  // 0: the number reader refuses it
    } cases[] = {{"+5", 5}, {"-7", -7}, {"12", 12}, {"-2147483648", -2147483647 - 1},
                 {"", 0},   {"5a", 0},  {" 5", 0},  {"2147483648", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.order);
        const std::string text = std::string("<report order='") + c.order + "'/>";
        if (c.value != 0) {
            EXPECT_EQ(Load(text)->GetOrder(), c.value);
            continue;
        }
        // In Russian, with the attribute, its element and its text; the
        // number reader's own words stay at the end.
        EXPECT_RUNTIME_ERROR(Load(text), std::string("Неправильно составлен шаблон. Атрибут order элемента report не "
                                                      "является целым числом: \"") +
                                             c.order +
                                             "\" (bad lexical cast: source type value could not be interpreted as "
                                             "target) [reportbuilder.cpp:");
    }
}

TEST_F(TemplateLoad, OutputAttributesAbsentFromALaterTemplateKeepTheirValues) {
    VXMLReportBuilder builder(false);
    builder.LoadTemplate(WriteTemplate("<report out_file='first.xml' out_folder='/tmp/a' open_command='x'/>", "a.xml"));
    // The same empty report element gives report.xml in a fresh builder; here the builder is
    // reused, so first.xml survives the second load.
    builder.LoadTemplate(WriteTemplate("<report/>", "b.xml"));
    EXPECT_EQ(builder.GetOutFile(), L"first.xml");
    EXPECT_EQ(builder.GetOutFolder(), L"/tmp/a");
    EXPECT_EQ(builder.GetOpenCommand(), L"x");
}

// The extension is cut at the last dot, so a.b.c becomes a.b.txt, and a dot already in the new
// extension isn't doubled. A leading dot belongs to the name, hence .x.html, and an empty
// extension removes the dot too.
TEST_F(TemplateLoad, SetOutFileExtension) {
    const struct {
        const char* file;
        const wchar_t* extension;
        const wchar_t* result;
    } cases[] = {{"r.xml", L"html", L"r.html"}, {"r", L"html", L"r.html"},       {"a.b.c", L".txt", L"a.b.txt"},
                 {".x", L"html", L".x.html"},   {"r.xml", L"", L"r"}};
    for (const auto& c : cases) {
        const auto builder = Load(std::string("<report out_file='") + c.file + "'/>");
        builder->SetOutFileExtension(c.extension);
        EXPECT_EQ(builder->GetOutFile(), c.result) << c.file;
    }
}

class TemplateParameters : public TemplateTest {};

TEST_F(TemplateParameters, ParameterElementsInDocumentOrderRootIncluded) {
    // Lower-case parameter elements are counted at any depth: root is 0, a is 1, the nameless one
    // 2 and d 3. The capitalised Parameter is skipped.
    const auto builder = Load(
        "<parameter name='root' value='0'><report/>"
        "<x><parameter name='a' value=' 1 ' description='Первый'/></x>"
        "<Parameter name='not one' value='2'/>"
        "<parameter value='3'/><parameter name='d'/></parameter>");
    ASSERT_EQ(builder->GetParameterCount(), 4u);
    EXPECT_EQ(builder->GetParameterName(0), L"root");
    EXPECT_EQ(builder->GetParameterName(1), L"a");
    EXPECT_EQ(builder->GetParameterValue(1), L" 1 ");
    EXPECT_EQ(builder->GetParameterDescription(1), L"Первый");
    // A missing description reads as empty, while a missing name or value raises an error.
    EXPECT_EQ(builder->GetParameterDescription(0), L"");
    EXPECT_EQ(builder->GetParameterValue(2), L"3");
    // The nameless parameter doesn't stop the load, and its value was read just above; the error
    // comes when the name is asked for. Asking for the description needs the name as well.
    EXPECT_RUNTIME_ERROR(builder->GetParameterName(2), "Неправильно составлен шаблон. Не указано имя параметра [");
    EXPECT_RUNTIME_ERROR(builder->GetParameterDescription(2),
                         "Неправильно составлен шаблон. Не указано имя параметра [");
    EXPECT_RUNTIME_ERROR(builder->GetParameterValue(3),
                         "Неправильно составлен шаблон. Не указано значение параметра [");
    // Index 4 is the first past the end of four parameters. The unary plus turns each lambda into
    // a plain function pointer, giving the braced list a single element type.
    for (auto ask : {+[](VXMLReportBuilder& b) { b.GetParameterName(4); },
                     +[](VXMLReportBuilder& b) { b.GetParameterValue(4); },
                     +[](VXMLReportBuilder& b) { b.GetParameterDescription(4); },
                     +[](VXMLReportBuilder& b) { b.GetParameterChoices(4, nullptr); },
                     +[](VXMLReportBuilder& b) { b.SetParameterValueAt(4, L""); }})
        EXPECT_RUNTIME_ERROR(ask(*builder), "Out of bounds [reportbuilder.cpp:");
}

TEST_F(TemplateParameters, ValuesSetByIndex) {
    const auto builder = Load("<report><parameter name='a'/><parameter name='b' value='x'/></report>");
    // Parameter a has no value attribute, so setting it must supply one; b is set to the value it
    // already has.
    builder->SetParameterValueAt(0, L"новое");
    builder->SetParameterValueAt(1, L"x");
    EXPECT_EQ(builder->GetParameterValue(0), L"новое");
    EXPECT_EQ(builder->GetParameterValue(1), L"x");
}

TEST_F(TemplateParameters, ChoicesFromTheList) {
    const auto builder = Load(
        "<report><parameter name='a' avail_list=' один ;;два '/><parameter name='b' avail_list=''/>"
        "<parameter name='c'/></report>");
    // The list is split at semicolons and each piece is trimmed, but empty pieces stay, so the
    // double semicolon yields an empty middle choice.
    EXPECT_EQ(builder->GetParameterChoices(0, nullptr), (std::vector<std::wstring>{L"один", L"", L"два"}));
    // An empty list still gives one empty choice, whereas an absent attribute gives none.
    EXPECT_EQ(builder->GetParameterChoices(1, nullptr), (std::vector<std::wstring>{L""}));
    EXPECT_TRUE(builder->GetParameterChoices(2, nullptr).empty());
}

}  // namespace

namespace {

class DatabaseChoices : public reptest::DbReport {
protected:
    static void SetUpTestSuite() {
        // This static method hides the base one, so the base set-up runs only through this call.
        DbReport::SetUpTestSuite();
        RunCommitted("create table CHOICE_ROWS (NAME varchar(20))");
        RunCommitted("insert into CHOICE_ROWS values ('Забор')");
    }
};

TEST_F(DatabaseChoices, TheQueryRunsInATransactionOfItsOwn) {
    // This row stays uncommitted in the fixture's transaction; a query run in a separate one
    // doesn't see it, which is why only the committed row is expected below.
    Database()->ExecuteSQL(*transaction_, L"insert into CHOICE_ROWS values ('не сохранено')");
    // Parameter a has both a query and a list, and the query wins: x and y don't appear. The query
    // of b selects two columns and is refused.
    const auto builder = Load(
        "<report><parameter name='a' avail_query='select NAME from CHOICE_ROWS' avail_list='x;y'/>"
        "<parameter name='b' avail_query='select NAME, NAME from CHOICE_ROWS'/></report>");
    // Counted before both lookups, so the final comparison shows that neither the successful nor
    // the refused one leaves a transaction open.
    const size_t open = Database()->GetOpenTransactionCount();
    std::vector<std::wstring> choices;
    ASSERT_NO_VEXCEPTION(choices = builder->GetParameterChoices(0, Database()));
    EXPECT_EQ(choices, std::vector<std::wstring>{L"Забор"});
    EXPECT_RUNTIME_ERROR(builder->GetParameterChoices(1, Database()), "Запрос должен возвращать одно значение");
    EXPECT_EQ(Database()->GetOpenTransactionCount(), open);
}

}  // namespace
