// Written reports: XML with its checksum as an outside checker reads it,
// HTML made by the report applied to itself, file names and folders.
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include "baselib/text.h"
#include "dblib/dblib.h"
#include "report_fixture.h"

namespace {

using reptest::CountingProgress;
using reptest::DbReport;
using reptest::ScopedSystemOption;
using testing_support::ReadBytes;

bool Exists(const std::string& path) { return boost::filesystem::exists(path); }

// No line feed without its carriage return.
bool WindowsLines(const std::string& bytes) {
    // The test for i == 0 comes first so that the byte before the start is never read. A carriage
    // return on its own is accepted.
    for (size_t i = 0; i < bytes.size(); ++i)
        if (bytes[i] == '\n' && (i == 0 || bytes[i - 1] != '\r')) return false;
    return true;
}

// The file is both stylesheet and data. The report element in one variable supplies the name and
// out_file, the QUERY in another is replaced by its rows, and //row then finds those rows in the
// built document itself.
const std::string kStylesheet =
    "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
    "<xsl:output method='html' encoding='UTF-8'/>"
    "<xsl:variable name='description'><report service='' name='Список' out_file='list.xml'/></xsl:variable>"
    "<xsl:template match='/'><html><body><h1>%REPORT_NAME%</h1>"
    "<xsl:for-each select='//row'><p><xsl:value-of select='@s'/></p></xsl:for-each></body></html></xsl:template>"
    "<xsl:variable name='rows'><QUERY sql=\"select 'а' as s from rdb$database union all "
    "select 'b' from rdb$database\"><row s='%s%'/></QUERY></xsl:variable></xsl:stylesheet>";

class DatabaseOutput : public DbReport {};

TEST_F(DatabaseOutput, XmlCarriesItsChecksumAsTheWrittenFileReadsBack) {
    // Line breaks and tabs in an attribute have to be written back as character references,
    // because an XML reader turns the plain characters into spaces. In text, a plain line end
    // becomes a carriage return with a line feed, while &#13; stays a reference.
    const auto builder =
        Load("<report a='line&#10;break&#9;tab' b='&amp;&lt;'>first\nsecond&#13;<c>ж</c>\r\n</report>", true);
    std::string bytes;
    ASSERT_NO_VEXCEPTION(bytes = Write(*builder, 2));
    EXPECT_EQ(builder->GetOutFile(), L"report.xml");
    EXPECT_TRUE(WindowsLines(bytes));
    EXPECT_EQ(reptest::Body(bytes),
              "<report a=\"line&#10;break&#9;tab\" b=\"&amp;&lt;\">first\r\nsecond&#13;<c>ж</c>\r\n</report>");
    const std::vector<std::string> instructions = reptest::PrologueInstructions(bytes);
    ASSERT_EQ(instructions.size(), 2u);
    EXPECT_EQ(instructions[0], "db_id=" + WStringToUTF8(GetDatabaseId(*Database())));
    // Recomputed from the bytes as written. A reader folds each carriage return and line feed pair
    // back into one line feed, so the conversion of line ends must not change the checksum.
    EXPECT_EQ(instructions[1], "cs=" + reptest::RecomputeChecksum(bytes));
}

TEST_F(DatabaseOutput, HtmlIsTheBuiltReportAppliedToItself) {
    const auto builder = Load(kStylesheet, true);
    std::string html;
    // Mode 1 makes the HTML, and the extension in out_file changes from xml to html to match.
    ASSERT_NO_VEXCEPTION(html = Write(*builder, 1));
    EXPECT_EQ(builder->GetOutFile(), L"list.html");
    EXPECT_EQ(html, "<html><body>\r\n<h1>Список</h1>\r\n<p>а</p>\r\n<p>b</p>\r\n</body></html>\r\n");
    // The name written to never changes out_file: the XML keeps its own.
    std::string xml;
    // The same builder is written a second time, so nothing the first run did to the file name may
    // carry over.
    ASSERT_NO_VEXCEPTION(xml = Write(*builder, 2));
    EXPECT_EQ(builder->GetOutFile(), L"list.xml");
    EXPECT_NE(xml.find("<row s=\"а\"/><row s=\"b\"/>"), std::string::npos);
}

TEST_F(DatabaseOutput, TheModeAndTheFormatOptionChooseTheFile) {
    // Only mode 1 listens to the option; modes 2 and 3 give XML even when it says HTML.
    const struct {
        int mode;
        const wchar_t* format;
        const char* file;
    } cases[] = {
        {1, L"HTML", "list.html"}, {1, L"XML", "list.xml"}, {2, L"HTML", "list.xml"}, {3, L"HTML", "list.xml"}};
    for (const auto& c : cases) {
        const ScopedSystemOption format(L"REPORT_FILE_FORMAT", c.format);
        const auto builder = Load(kStylesheet);
        std::string bytes;
        ASSERT_NO_VEXCEPTION(bytes = Write(*builder, c.mode));
        EXPECT_EQ(WStringToUTF8(builder->GetOutFile()), c.file);
        // The content has to agree with the name: an XML declaration at the start for list.xml and
        // none for list.html.
        EXPECT_EQ(bytes.rfind("<?xml", 0) == 0, std::string(c.file) == "list.xml") << c.file;
    }
}

TEST_F(DatabaseOutput, OutFileIsSanitisedAfterTheBuild) {
    std::string text = kStylesheet;
    // 8 is the length of "list.xml".
    text.replace(text.find("list.xml"), 8, "a:b?%NAME%.v1.xml");
    const auto builder = Load(text);
    builder->SetParameterValue(L"NAME", L"x/y");
    ASSERT_NO_VEXCEPTION(Write(*builder, 1));
    // The value's slash arrives during the build, so cleaning the name any earlier would leave it
    // in and make it a folder. The name becomes "a:b?x/y.v1.xml", then the colon, question mark
    // and slash turn into underscores and only the last extension is replaced, so ".v1" survives.
    EXPECT_EQ(builder->GetOutFile(), L"a_b_x_y.v1.html");
    EXPECT_TRUE(Exists(folder_.File("a_b_x_y.v1.html")));
}

TEST_F(DatabaseOutput, AMissingOutputFolderIsMadeForTheReportAndItsPictures) {
    // Two levels are missing, so making just the last folder would not be enough.
    const std::string folder = folder_.File("new/deeper");
    // With embed_pictures set to "Нет" the chart is written as a file of its own, which needs the
    // same new folder as the report.
    const auto builder = Load("<report out_folder='" + folder +
                              "'><PARAMETER name='embed_pictures' value='Нет'/>"
                              "<CHART><graph sql='select 1 as x, 1 as y from rdb$database'/><i s='%chart%'/></CHART>"
                              "</report>");
    ASSERT_NO_VEXCEPTION(Write(*builder, 2));
    EXPECT_TRUE(Exists(folder + "/report.xml"));
    EXPECT_TRUE(Exists(folder + "/blob0.png"));

    const std::string caller = folder_.File("caller/folder");
    // This template names no folder, so the one passed by the caller is used and has to be made in
    // the same way.
    const auto plain = Load("<report/>");
    ASSERT_NO_VEXCEPTION(plain->WriteReport(UTF8ToWString(caller), L"", Database(), transaction_, nullptr, 2));
    EXPECT_TRUE(Exists(caller + "/report.xml"));
}

TEST_F(DatabaseOutput, NothingIsWrittenWhenTheBuildOrTheTransformationFails) {
    // The template builds without trouble but is no stylesheet, so the failure comes from the
    // transformation.
    const auto notStylesheet = Load("<report name='Дороги'/>");
    EXPECT_RUNTIME_ERROR(Write(*notStylesheet, 1),
                         "Отчетная форма \"Дороги\": Не удалось сформировать html-документ. Причина: ");
    const auto cancelled = Load("<report><a/></report>");
    CountingProgress progress(1);
    EXPECT_THROW(cancelled->WriteReport(UTF8ToWString(folder_.Path()), L"", Database(), transaction_, &progress, 2),
                 VUserException);
    // Neither template sets out_file, so the names to look for are the default ones: report.html
    // from the failed transformation and report.xml from the cancelled build.
    EXPECT_FALSE(Exists(folder_.File("report.html")));
    EXPECT_FALSE(Exists(folder_.File("report.xml")));
}

TEST_F(DatabaseOutput, AFileThatCannotBeOpenedIsNamedPlainly) {
    // A folder of that name already stands where the report should go, so opening the file for
    // writing fails.
    boost::filesystem::create_directory(folder_.File("taken"));
    const auto builder = Load("<report out_file='taken'/>");
    try {
        Write(*builder, 2);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& e) {
        // The whole text is compared, so nothing may follow the path in brackets. A template
        // without a name is identified by the path of its file.
        EXPECT_EQ(std::string(e.what()), "Отчетная форма \"" + folder_.File("template.xml") +
                                             "\": Не удалось открыть файл (" + folder_.File("taken") + ")");
    }
}

// Texts that XML or XSLT would read as their own.
const std::vector<std::string> kHostileValues = {"{", "}", "Дорога {Север", "Направление д'Арк }", "Напр {1+}",
                                                 "<&>\"'", "{{x}}", "a}{b"};

// Works character by character, so the ampersands it inserts are not escaped again. Apostrophes
// stay as they are, which is enough for an attribute in double quotes.
std::string Escaped(const std::string& text) {
    std::string escaped;
    for (const char c : text) {
        if (c == '&') escaped += "&amp;";
        else if (c == '<') escaped += "&lt;";
        else if (c == '>') escaped += "&gt;";
        else if (c == '"') escaped += "&quot;";
        else escaped += c;
    }
    return escaped;
}

// A QUERY of one row per value, in order, its column named s.
std::string ValuesQuery(const std::string& rowTemplate) {
    // Each row carries its index as n, and the final "order by 1" sorts on it, because a union
    // alone promises no order and the tests compare whole lists.
    std::string sql;
    for (size_t i = 0; i < kHostileValues.size(); ++i) {
        std::string literal;
        // The value is quoted twice, for SQL here and for XML on return. A text <'> becomes <''>
        // in the literal and then &lt;''&gt; in the attribute.
        for (const char c : kHostileValues[i]) literal += c == '\'' ? "''" : std::string(1, c);
        sql += (i ? " union all " : "") + std::string("select ") + std::to_string(i) + " as n, cast('" + literal +
               "' as varchar(40)) as s from rdb$database";
    }
    return "<QUERY sql=\"" + Escaped(sql + " order by 1") + "\">" + rowTemplate + "</QUERY>";
}

// A value reaches the page as written wherever the template puts it: in an
// attribute that the stylesheet reads from its data, in the data itself
// (an attribute value template of the stylesheet) and in an element of the
// page; the template's own attribute value templates still work.
TEST_F(DatabaseOutput, ValuesStayTextWhereverTheStylesheetHasThem) {
    const ScopedSystemOption html(L"REPORT_FILE_FORMAT", L"HTML");
    // In XSLT an attribute value such as "{{x}}" would come out as "{x}", and a lone "{" is an
    // error. So a value put into the title of a td must be protected from that reading, while
    // title='{@s}' and the concat in lang, written by the template itself, must still be
    // evaluated.
    const auto builder = Load(
        "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>"
        "<xsl:output method='html' encoding='UTF-8'/>"
        "<xsl:variable name='description'><report name='Данные' out_file='data.xml'/></xsl:variable>"
        "<xsl:variable name='rows'>" + ValuesQuery("<row s='%s%'/>") + "</xsl:variable>"
        "<xsl:template match='/'><html><body>"
        "<xsl:for-each select='//row'><p title='{@s}'><xsl:value-of select='@s'/></p></xsl:for-each>"
        "<div id='copy'><xsl:copy-of select='$rows'/></div>"
        "<table>" + ValuesQuery("<tr><td title='%s%' lang='{concat(\"r\", \"u\")}'>%s%</td></tr>") + "</table>"
        "</body></html></xsl:template></xsl:stylesheet>");
    std::string page;
    ASSERT_NO_VEXCEPTION(page = Write(*builder, 1));
    const reptest::HtmlPage shown(page);
    // Every path has to give the full list in order, so a value that is lost, changed or doubled
    // shows up.
    for (const char* path : {"//p", "//p/@title", "//div[@id='copy']/row/@s", "//td", "//td/@title"})
        EXPECT_EQ(shown.Select(path), kHostileValues) << path;
    EXPECT_EQ(shown.Select("//td/@lang"), std::vector<std::string>(kHostileValues.size(), "ru"));

    // The XML holds them as they are.
    std::string xml;
    ASSERT_NO_VEXCEPTION(xml = Write(*builder, 2));
    // The protection needed for the stylesheet must not leak into the data: doubled braces would
    // be visible here.
    EXPECT_EQ(reptest::HtmlPage(xml).Select("//row/@s"), kHostileValues);
}

// Of several templates built in turn the box must say which one failed and
// why: the libraries' and the server's reasons come with the template's name,
// and a value of the data that the stylesheet reads as an expression.
TEST_F(DatabaseOutput, FailuresNameTheTemplateAndTheReason) {
    const ScopedSystemOption html(L"REPORT_FILE_FORMAT", L"HTML");
    const std::string open = "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>";
    // The cases fail at three points: an expression that does not compile, a value whose
    // apostrophe would end the string in an expression, and a query the server rejects. The form's
    // name must lead the message in each.
    struct Case {
        std::string text;
        std::string message;  // the start of the message
        std::string reason;   // a part of the full text
    } cases[] = {
        {open + "<xsl:variable name='d'><report name='Кривые'/></xsl:variable>"
                "<xsl:template match='/'><xsl:value-of select='(('/></xsl:template></xsl:stylesheet>",
         "Отчетная форма \"Кривые\": Не удалось сформировать html-документ. Причина: ",
         "could not compile select expression '(('"},
        {open + "<xsl:variable name='d'><report name='Выражение'/></xsl:variable><xsl:template match='/'><p>"
                "<QUERY sql=\"select 'д''Арк' as s from rdb$database\"><xsl:value-of select=\"'%s%'\"/></QUERY>"
                "</p></xsl:template></xsl:stylesheet>",
         "Отчетная форма \"Выражение\": Не удалось сформировать html-документ. Причина: ",
         "Значение из данных в выражении шаблона: \"д'Арк\"."},
        {"<report name='Станции'><QUERY sql='select * from NO_SUCH_TABLE'/></report>",
         "Отчетная форма \"Станции\": ", "NO_SUCH_TABLE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message);
        const auto builder = Load(c.text);
        // Stays empty if nothing is thrown, so the search for the reason fails as well.
        std::string full;
        try {
            Write(*builder, 1);
            ADD_FAILURE() << "no error";
        } catch (const VException& e) {
            // The message itself has to begin with the form's name; the reason may come later in
            // the full description, so that is what is searched below.
            EXPECT_EQ(WStringToUTF8(e.GetMessage()).rfind(c.message, 0), 0u) << reptest::Describe(e);
            full = reptest::Describe(e);
        } catch (const std::runtime_error& e) {
            // Some failures arrive as a standard exception, which has a single text to check for
            // both the beginning and the reason.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
            full = e.what();
        }
        EXPECT_NE(full.find(c.reason), std::string::npos) << full;
    }
}

TEST_F(DatabaseOutput, OpenCommandAndFolderFallBackToTheCallers) {
    const auto builder = Load("<report/>");
    // The template sets neither attribute, so both of the caller's values have to come back from
    // the getters.
    builder->WriteReport(UTF8ToWString(folder_.Path()), L"xdg-open %f", Database(), transaction_, nullptr, 2);
    EXPECT_EQ(builder->GetOpenCommand(), L"xdg-open %f");
    EXPECT_EQ(builder->GetOutFolder(), UTF8ToWString(folder_.Path()));
    // Here the template's own values win over the caller's. The placeholder in open_command is
    // filled in, and as the report has no name, REPORT_NAME is the path of the template file.
    const auto own = Load("<report open_command='%REPORT_NAME%' out_folder='" + folder_.Path() + "/own'/>");
    own->WriteReport(UTF8ToWString(folder_.Path()), L"xdg-open %f", Database(), transaction_, nullptr, 2);
    EXPECT_EQ(own->GetOpenCommand(), UTF8ToWString(folder_.File("template.xml")));
    EXPECT_EQ(own->GetOutFolder(), UTF8ToWString(folder_.File("own")));
}

}  // namespace
