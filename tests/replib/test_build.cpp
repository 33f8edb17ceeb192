// Building reports: placeholders, PARAMETER, the switches, the output
// attributes and what follows the walk.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>

#include "baselib/detectoptions.h"
#include "baselib/folders.h"
#include "baselib/version.h"
#include "dblib/dblib.h"
#include "report_fixture.h"

namespace {

using reptest::Body;
using reptest::CountingProgress;
using reptest::DbReport;

class DatabaseBuild : public DbReport {};

// A parameter fills its sibling elements and everything below them, those before it included: <a>
// and <i> precede theirs. Text directly in the parent is not filled, so the first %p% stays, and
// q, set inside <e>, does not reach <g>. Names match in any case, the value ' v ' is trimmed to
// "v", and s, which has no value, leaves %s% standing.
TEST_F(DatabaseBuild, ParameterFillsTheElementsBesideItAndGoes) {
    EXPECT_EQ(BuildBody("<report>%p%<a x='%p%'>%P%<b>%p%</b></a><PARAMETER name='P' value=' v '/>"
                        "<e><parameter name='q' value='1'/><f>%q%</f><c y='%p%'/></e><g>%q%</g>"
                        "<h><i>%r%</i><Parameter name='r' value='later'/><Parameter name='s'/><j>%s%</j></h></report>"),
              "<report>%p%<a x=\"v\">v<b>v</b></a><e><f>1</f><c y=\"v\"/></e><g>%q%</g>"
              "<h><i>later</i><j>%s%</j></h></report>");
}

// Spaces around the keys and results of the list do not count either: " b " meets "b = 2" and
// gives "2". A value that is not listed is an error and does not pass through as it is.
TEST_F(DatabaseBuild, SubstitutionListFindsTheTrimmedValueInAnyCase) {
    const struct {
        const char* value;
        const char* result;  // null: not in the list
    } cases[] = {{" b ", "2"}, {"B", "2"}, {"а", "один"}, {"A", "один"}, {"c", nullptr}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        const std::string text = std::string("<report><PARAMETER name='p' value='") + c.value +
                                 "' subst_list='А=один;a = один; b = 2'/><v>%p%</v></report>";
        if (c.result)
            EXPECT_EQ(BuildBody(text), std::string("<report><v>") + c.result + "</v></report>");
        else
            EXPECT_RUNTIME_ERROR(BuildBody(text), "Значение параметра p не найдено в списке подстановки. [");
    }
}

// In the first build the caller's A beats both its own second setting and the template's
// PARAMETER, and C gets its text through the caller's B. The build uses the caller's values up: in
// the second, A falls back to "parameter", %b% stays, and C carries the bare "%B%".
TEST_F(DatabaseBuild, CallerValuesComeFirstOnceTheFirstOfANameCounts) {
    const auto builder = Load(
        "<report><PARAMETER name='A' value='parameter'/><PARAMETER name='C' value='%B%'/>"
        "<x a='%A%' b='%b%' c='%C%'/></report>");
    builder->SetParameterValue(L"A", L"first");
    builder->SetParameterValue(L"A", L"second");
    builder->SetParameterValue(L"B", L"из вызова");
    EXPECT_EQ(Body(Build(*builder)), "<report><x a=\"first\" b=\"из вызова\" c=\"из вызова\"/></report>");
    EXPECT_EQ(Body(Build(*builder)), "<report><x a=\"parameter\" b=\"%b%\" c=\"%B%\"/></report>");
}

TEST_F(DatabaseBuild, SystemVariables) {
    GetDetectOptions().GetOption(L"CHIEF").SetValue(L"Иванов И. И.");
    const auto builder = Load(
        "<report name='Отчёт' short_name='О'><v a='%SOFTWARE_VERSION%' b='%Software_Revision%' c='%CHIEF%'"
        " d='%VPS_MODEL%' e='%REPORT_NAME%' f='%REPORT_SHORT_NAME%'/>"
        "<f a='%REPORT_TEMPLATE_FOLDER%' b='%USER_REPORT_TEMPLATE_FOLDER%' c='%EXPORT_TEMPLATE_FOLDER%'"
        " d='%USER_EXPORT_TEMPLATE_FOLDER%'/></report>");
    const std::string body = Body(Build(*builder));
    // The option set is shared by the whole process, so the value goes back to its default before
    // the comparison and later tests do not see it.
    GetDetectOptions().GetOption(L"CHIEF").ResetToDefault();
    const VFolders& folders = VFolders::Instance();
    // The folder variables end in a slash, which is added here to the plain path.
    auto folder = [](const VFilePath& path) { return WStringToUTF8(path.GetFullPath()) + "/"; };
    EXPECT_EQ(body, "<report name=\"Отчёт\" short_name=\"О\"><v a=\"" + WStringToUTF8(GetVersionWithDate()) +
                        "\" b=\"" + WStringToUTF8(GetFullVersion()) + "\" c=\"Иванов И. И.\" d=\"" +
                        WStringToUTF8(GetDetectOptions().GetOption(L"VPS_MODEL").GetValue()) +
                        "\" e=\"Отчёт\" f=\"О\"/><f a=\"" + folder(folders.GetProgramTemplateFolder()) + "\" b=\"" +
                        folder(folders.GetUserTemplateFolder()) + "\" c=\"" +
                        folder(folders.GetProgramExportFolder()) + "\" d=\"" +
                        folder(folders.GetUserExportFolder()) + "\"/></report>");
}

TEST_F(DatabaseBuild, PostfixAndDateComeFromOneReadingOfTheClock) {
    // The program's clock in whole seconds, read before and after the build.
    const auto clock = [] { return std::chrono::system_clock::to_time_t(std::chrono::system_clock::now()); };
    // The two readings bracket the build, so the time in the postfix must lie between them, both
    // ends included.
    const std::time_t before = clock();
    const std::string body = BuildBody("<report><t>%POSTFIX%|%YY%|%MM%|%DD%</t></report>");
    const std::time_t after = clock();
    ASSERT_EQ(body.rfind("<report><t>", 0), 0u) << body;
    // Cuts off the 11 characters of "<report><t>" and the 13 of "</t></report>".
    const std::string fields = body.substr(11, body.size() - 11 - 13);
    const size_t bar = fields.find('|');
    // The postfix is the time in seconds written in base 36, where "10" stands for 36. The
    // expected date is worked out from these same seconds, so the test also holds when midnight
    // passes during the build.
    const std::time_t seconds = std::time_t(std::stoll(fields.substr(0, bar), nullptr, 36));
    std::tm local{};
    ASSERT_TRUE(localtime_r(&seconds, &local));
    // tm_year counts from 1900 and tm_mon from 0. %YY% is the full year, and month and day have no
    // leading zero, so 5 March ends in "|3|5".
    EXPECT_EQ(fields.substr(bar), "|" + std::to_string(local.tm_year + 1900) + "|" + std::to_string(local.tm_mon + 1) +
                                      "|" + std::to_string(local.tm_mday));
    EXPECT_LE(before, seconds);
    EXPECT_LE(seconds, after);
}

TEST_F(DatabaseBuild, StyleSheetTexts) {
    const std::string body = BuildBody("<report><a>%DEFAULT_CSS%</a><b>%PRINT_LANDSCAPE_CSS%</b></report>");
    const size_t a = body.find("<a>") + 3;
    const size_t b = body.find("<b>") + 3;
    // Sizes and offsets below count characters of the wide text, not UTF-8 bytes. Length, opening
    // and ending are compared, not the whole sheet.
    const std::wstring css = UTF8ToWString(body.substr(a, body.find("</a>") - a));
    const std::wstring landscape = UTF8ToWString(body.substr(b, body.find("</b>") - b));
    EXPECT_EQ(css.size(), 489u);
    EXPECT_EQ(css.substr(0, 46), L"table { border-collapse: collapse; } tr    { f");
    const std::wstring cssEnd = L"a:hover   { color: red; } }  @media print {}";
    EXPECT_EQ(css.substr(css.size() - cssEnd.size()), cssEnd);
    EXPECT_EQ(landscape.size(), 634u);
    EXPECT_EQ(landscape.substr(0, 47), L"table  { border-collapse: collapse; } tr     { ");
    const std::wstring landscapeEnd = L"max-width: 80%; page-break-before: always; } }";
    EXPECT_EQ(landscape.substr(landscape.size() - landscapeEnd.size()), landscapeEnd);
}

TEST_F(DatabaseBuild, RemoveEmptyWithAndWithoutNames) {
    // The second row's cell holds only a space and an instruction, which still counts as empty,
    // and the last row has no cells at all.
    const char* const table = "<table><tr><td/><td>x</td></tr><tr><td> <?p ?></td></tr><tr/></table>";
    const struct {
        const char* attribute;
        const char* result;
    } cases[] = {
        {"", "<table><tr><td/><td>x</td></tr><tr><td> <?p ?></td></tr><tr/></table>"},
        {" remove_empty=\"td\"", "<table><tr><td>x</td></tr><tr/><tr/></table>"},
        {" remove_empty=\"tr;td\"", "<table><tr><td>x</td></tr></table>"},
        {" remove_empty=\"\"", "<table><tr><td>x</td></tr></table>"},
    };
    // With "td" alone the emptied rows stay. With "tr;td" the second row goes too, because it is
    // judged after its cell was removed. An empty list means every element name, unlike a missing
    // attribute, which removes nothing. The attribute itself stays in the output.
    for (const auto& c : cases) {
        EXPECT_EQ(BuildBody(std::string("<report") + c.attribute + ">" + table + "</report>"),
                  std::string("<report") + c.attribute + ">" + c.result + "</report>")
            << c.attribute;
    }
}

// An empty service attribute is enough for the element to be removed. The root is another element
// here, so it remains with the rest of its content.
TEST_F(DatabaseBuild, ServiceTakesTheDescriptionOut) {
    EXPECT_EQ(BuildBody("<root><!-- %x% --><report service='' name='n'/><a/></root>"), "<root><a/></root>");
}

TEST_F(DatabaseBuild, CommentsGoAndTheDeclarationStays) {
    const std::string built =
        Build(*Load("<?xml version='1.0' encoding='UTF-8'?><!--prologue--><report><!--c-->текст</report>"));
    // Body would skip a comment in the prologue by itself. Finding db_id directly behind the
    // declaration is what shows that the comment is gone.
    EXPECT_EQ(built.rfind("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<?db_id ", 0), 0u) << built;
    EXPECT_EQ(Body(built), "<report>текст</report>");
}

TEST_F(DatabaseBuild, DatabaseIdAndChecksumEndThePrologue) {
    const std::string id = WStringToUTF8(GetDatabaseId(*Database()));
    ASSERT_FALSE(id.empty());
    // The template's protect attribute overrides the builder's flag in both directions: '1' turns
    // the checksum on without the flag, while '0' and 'yes' turn it off despite the flag.
    const struct {
        bool protect;
        const char* attribute;
        bool checksum;
    } cases[] = {{false, "", false}, {true, "", true},           {false, " protect='1'", true},
                 {true, " protect='0'", false}, {true, " protect='yes'", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.attribute);
        const std::string built =
            Build(*Load(std::string("<report") + c.attribute + "><a b='1'>т</a></report>", c.protect));
        // The expected checksum is computed from the built text itself, and the comparison also
        // fixes the order, db_id before cs.
        const std::vector<std::string> expected =
            c.checksum ? std::vector<std::string>{"db_id=" + id, "cs=" + reptest::RecomputeChecksum(built)}
                       : std::vector<std::string>{"db_id=" + id};
        EXPECT_EQ(reptest::PrologueInstructions(built), expected);
    }
}

TEST_F(DatabaseBuild, ACancelStopsTheBuildAtTheNextElement) {
    const auto builder = Load("<report name='Отчёт'><a/><b/><c/></report>");
    // Cancelling is reported from the third step on, so the build throws before it counts a step
    // for <b/>.
    CountingProgress progress(3);
    try {
        Build(*builder, &progress);
        ADD_FAILURE() << "no cancel";
    } catch (const VUserException& e) {
        EXPECT_EQ(e.GetText(), L"Построение ведомости прервано пользователем");
    }
    EXPECT_EQ(progress.messages, std::vector<std::wstring>{L"Отчёт"});
    EXPECT_EQ(progress.steps, 3);  // the start, the root and <a/>
    // The default of -1 never cancels. The same builder completes a build after the cancelled one,
    // with five steps: the start, the root and its three children.
    CountingProgress whole;
    ASSERT_NO_VEXCEPTION(Build(*builder, &whole));
    EXPECT_EQ(whole.steps, 5);
}

}  // namespace
