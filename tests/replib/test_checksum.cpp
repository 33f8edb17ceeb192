// The report checksum: what it covers and what it leaves out.
#include <gtest/gtest.h>

#include "replib/reportchecksum.h"
#include "replib/xmlnodes.h"
#include "report_fixture.h"

namespace {

class Checksum : public reptest::TemplateTest {
protected:
    // Goes through a file and ReadXmlFile() rather than parsing the string directly.
    std::string Of(const std::string& text) {
        VXmlDoc doc = ReadXmlFile(WriteTemplate(text), true);
        EXPECT_TRUE(doc) << text;
        return ComputeReportChecksum(doc);
    }
};

// Holds one of each kind of node the cases below vary: attributes, an escaped ampersand, a text of
// white space alone, CDATA, an instruction and a comment.
const char* const kBase = "<r a='1' b='x&amp;y'><t>ab</t> <u>cd</u><![CDATA[z]]><?p q?><!--c--></r>";

TEST_F(Checksum, KeyAndTextsInDocumentOrderAsAnOutsideCheckerComputesThem) {
    const std::string base = Of(kBase);
    EXPECT_EQ(base.size(), 40u);
    EXPECT_EQ(base, Of(kBase));
    // The second computation starts from the XML text, not from the document parsed in Of(), so
    // the two check each other.
    EXPECT_EQ(base, reptest::RecomputeChecksum(kBase));
}

TEST_F(Checksum, ChangesThatCountAndChangesThatDoNot) {
    const std::string base = Of(kBase);
    // Each text differs from kBase in one respect, and same says whether the checksum must survive
    // it. Texts count as one run without boundaries: "ab", " ", "cd" and "a", "b ", "cd" both give
    // "ab cd", while dropping the space gives "abcd".
    const struct {
        const char* what;
        const char* text;
        bool same;
    } cases[] = {
        {"attribute value", "<r a='2' b='x&amp;y'><t>ab</t> <u>cd</u><![CDATA[z]]><?p q?><!--c--></r>", false},
        {"text", "<r a='1' b='x&amp;y'><t>aB</t> <u>cd</u><![CDATA[z]]><?p q?><!--c--></r>", false},
        {"white space node removed", "<r a='1' b='x&amp;y'><t>ab</t><u>cd</u><![CDATA[z]]><?p q?><!--c--></r>",
         false},
        {"ampersand written raw", "<r a='1' b='x&amp;amp;y'><t>ab</t> <u>cd</u><![CDATA[z]]><?p q?><!--c--></r>",
         false},
        {"element renamed", "<s a='1' b='x&amp;y'><t>ab</t> <v>cd</v><![CDATA[z]]><?p q?><!--c--></s>", true},
        {"attribute renamed", "<r c='1' b='x&amp;y'><t>ab</t> <u>cd</u><![CDATA[z]]><?p q?><!--c--></r>", true},
        {"letters moved between texts", "<r a='1' b='x&amp;y'><t>a</t>b <u>cd</u><![CDATA[z]]><?p q?><!--c--></r>",
         true},
        {"CDATA, instruction, comment",
         "<r a='1' b='x&amp;y'><t>ab</t> <u>cd</u><![CDATA[Z]]><?p Q?><!--C--></r>", true},
        {"prologue", "<?db_id 7?><!--x--><r a='1' b='x&amp;y'><t>ab</t> <u>cd</u><![CDATA[z]]><?p q?><!--c--></r>",
         true},
    };
    for (const auto& c : cases) EXPECT_EQ(Of(c.text) == base, c.same) << c.what;
}

}  // namespace
