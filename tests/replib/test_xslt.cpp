// HTML reports: a document applied to itself as a stylesheet, and the
// libraries' messages.
#include <gtest/gtest.h>

#include "baselib/text.h"
#include "replib/xslt.h"
#include "report_fixture.h"

namespace {

using testing_support::LogCapture;

// Runs small stylesheets, built as strings, through the transformation and checks the result, the
// exception text and the captured log. One text serves as both input and stylesheet, so the rows a
// template reads must sit in the stylesheet itself. Cases wrap their templates in kOpen and kClose
// unless broken or foreign markup is the point. Where the log matters, the capture is created
// before the call whose records it has to hold.
const std::string kOpen = "<xsl:stylesheet version='1.0' xmlns:xsl='http://www.w3.org/1999/XSL/Transform'>";
const std::string kClose = "</xsl:stylesheet>";

std::string SelfTransform(const std::string& text) { return TransformXslt(text, text); }

// Matches a substring, so whatever else a record carries around the expected words does not
// matter.
bool Logged(const LogCapture& log, const std::wstring& part) {
    for (const std::wstring& line : log.Lines(1))
        if (line.find(part) != std::wstring::npos) return true;
    return false;
}

TEST(Xslt, TheDocumentIsItsOwnStylesheet) {
    // The rows sit in a top-level variable because bare data elements there are refused, as a
    // later case shows. The variable is never evaluated: //row finds them as nodes of the input
    // document.
    const std::string text = kOpen +
                             "<xsl:output method='text'/><xsl:template match='/'>"
                             "<xsl:for-each select='//row'><xsl:value-of select='@v'/>;</xsl:for-each>"
                             "</xsl:template><xsl:variable name='data'><row v='а'/><row v='b'/></xsl:variable>" +
                             kClose;
    EXPECT_EQ(SelfTransform(text), "а;b;");
}

TEST(Xslt, TextsThatGiveNoDocumentFailAndTheLibrariesSayWhy) {
    const struct {
        const char* what;
        std::string text;
        const wchar_t* logged;  // part of an error record
    } cases[] = {
        {"not XML", kOpen + "<xsl:template match='/'>", L"Premature end of data"},
        {"not a stylesheet", "<report/>", L"not a stylesheet"},
        {"bad expression", kOpen + "<xsl:template match='/'><xsl:value-of select='(('/></xsl:template>" + kClose,
         L"could not compile select expression '(('"},
        {"data outside templates", kOpen + "<data/>" + kClose, L"top-level element data with null namespace"},
        {"stylesheet from the network",
         kOpen + "<xsl:include href='http://example.org/x.xsl'/><xsl:template match='/'/>" + kClose,
         L"external resource refused: http://example.org/x.xsl"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Made anew for each case, so a record from an earlier case cannot satisfy this one.
        const LogCapture log;
        try {
            SelfTransform(c.text);
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            // The fixed message, then the reason; the log has it too.
            const std::string what = e.what();
            // rfind with position 0 can match only at the start, so this is a prefix test.
            EXPECT_EQ(what.rfind("Не удалось сформировать html-документ. Причина: ", 0), 0u) << what;
            EXPECT_NE(what.find(WStringToUTF8(c.logged)), std::string::npos) << what;
            EXPECT_NE(what.find("[xslt.cpp:"), std::string::npos) << what;
        }
        // Stands after the try block, so the log is checked even when nothing was thrown.
        EXPECT_TRUE(Logged(log, c.logged));
    }
}

TEST(Xslt, AnEmptyResultIsNotSaved) {
    // The stylesheet is valid and its template matches, but writes nothing; the message therefore
    // differs from that of a failed transformation.
    const std::string text = kOpen + "<xsl:output method='text'/><xsl:template match='/'/>" + kClose;
    EXPECT_RUNTIME_ERROR(SelfTransform(text), "Не удалось сохранить html-документ. [xslt.cpp:");
}

TEST(Xslt, LocalStylesheetsAreIncluded) {
    const testing_support::TempFolder folder;
    testing_support::WriteBytes(folder.File("common.xsl"),
                                kOpen + "<xsl:template name='hello'>привет</xsl:template>" + kClose);
    // The same file is named once as a plain path and once as a file URL; both must pass the check
    // that refuses network addresses.
    for (const std::string& href : {folder.File("common.xsl"), "file://" + folder.File("common.xsl")}) {
        const std::string text = kOpen + "<xsl:include href='" + href +
                                 "'/><xsl:output method='text'/>"
                                 "<xsl:template match='/'><xsl:call-template name='hello'/></xsl:template>" +
                                 kClose;
        EXPECT_EQ(SelfTransform(text), "привет") << href;
    }
}

TEST(Xslt, ErrorSinkFormatsLikePrintf) {
    const LogCapture log;
    XsltErrorSink(nullptr, "%d of %s at %5.1f%% %c %lu\n", 3, "элемент", 12.5, 'q', 7ul);
    ASSERT_EQ(log.Lines(1).size(), 1u);
    // %5.1f pads 12.5 to five characters, hence the two spaces after "at". The final newline is
    // not part of the record.
    EXPECT_EQ(log.Lines(1)[0], L"3 of элемент at  12.5% q 7");
}

}  // namespace
