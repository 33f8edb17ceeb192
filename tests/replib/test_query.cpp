// QUERY: row templates filled from result rows, nested queries, the two
// number forms, the row preview and BLOB pictures.
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>

#include "baselib/text.h"
#include "report_fixture.h"

namespace {

using reptest::Body;
using reptest::CountingProgress;
using reptest::DbReport;
using reptest::ScriptedPreview;
using reptest::ScopedUserLocale;
using testing_support::ReadBytes;
using testing_support::ToHex;

// Builds reports from small inline templates over a Firebird connection and compares the whole
// serialized body, so a change in order, quoting or number form shows up as a different string. A
// test either calls BuildBody for a one-shot build, or loads a builder, hands it values, a preview
// or a progress counter, and then builds. The rows come from selects on Firebird's system tables,
// so no table has to be filled first. Pictures written as files land in the fixture's folder, and
// the tests read them back from there.
class DatabaseQuery : public DbReport {};

// A type that is not known gives an empty extension rather than an error, and the comparison minds
// the case: IMAGE/PNG is not image/png. The extension shows up in the written names, such as
// blob0.jpeg.
TEST(PictureTypes, ExtensionsOfMimeTypes) {
    EXPECT_EQ(MimeToExtension(L"image/png"), L"png");
    EXPECT_EQ(MimeToExtension(L"image/jpeg"), L"jpeg");
    EXPECT_EQ(MimeToExtension(L"image/svg+xml"), L"svg");
    EXPECT_EQ(MimeToExtension(L"image/gif"), L"");
    EXPECT_EQ(MimeToExtension(L"IMAGE/PNG"), L"");
}

// The "order by 1" fixes the row order that the expected strings rely on. The text holds no double
// quote, so it can stand inside sql="...", and it also serves as a subselect in (%from%).
const char* const kTwoRows =
    "select 1 as n, 'a' as s from rdb$database union all select 2, 'b' from rdb$database order by 1";

// The copies go behind <last/>, not to the place where QUERY stood, and the text directly inside
// QUERY is dropped while <other/> is repeated for each row. The PARAMETER in the row template is
// filled from the row first and then serves the same copy: x becomes "a" in the first row and "b"
// in the second.
TEST_F(DatabaseQuery, CopiesFollowTheParentsLastChildAndAreWalked) {
    EXPECT_EQ(BuildBody(std::string("<report><first/><QUERY sql=\"") + kTwoRows +
                        "\">text<row n='%N%' s='%s%'><PARAMETER name='x' value='%s%'/><v>%x%</v></row>"
                        "<other/></QUERY><last/></report>"),
              "<report><first/><last/><row n=\"1\" s=\"a\"><v>a</v></row><other/>"
              "<row n=\"2\" s=\"b\"><v>b</v></row><other/></report>");
}

// The outer select yields O'Brien, seven characters, which is the 7 expected from char_length.
// Pasted into the nested SQL as text, its apostrophe would end the literal '%name%' early.
TEST_F(DatabaseQuery, NestedQueryTakesTheOuterRowAsData) {
    EXPECT_EQ(BuildBody("<report><query sql=\"select 'O''Brien' as name from rdb$database\"><p n='%name%'>"
                        "<Query sql=\"select char_length('%name%') as len, '%name%' as back from rdb$database\">"
                        "<l v='%len%' b='%back%'/></Query></p></query></report>"),
              "<report><p n=\"O'Brien\"><l v=\"7\" b=\"O'Brien\"/></p></report>");
}

// Here the placeholders stand for pieces of SQL, a condition and a whole select, so they must not
// become bound values.
TEST_F(DatabaseQuery, TemplateTextsGoIntoTheSqlAsWritten) {
    const auto builder = Load(
        "<report><PARAMETER name='where' value=\"s = 'b'\"/>"
        "<QUERY sql=\"select s from (%from%) where %where%\"><r s='%s%'/></QUERY></report>");
    // SetParameterSql marks the value as SQL text. SetParameterValue would hand it in as data, and
    // a bare text value is refused, as BareTextValueIsRefused shows.
    builder->SetParameterSql(L"from", UTF8ToWString(kTwoRows));
    EXPECT_EQ(Body(Build(*builder)), "<report><r s=\"b\"/></report>");
}

// Values with apostrophes, SQL and markers from a row, the caller and the
// user's parameter reach the nested query as data and change nothing.
TEST_F(DatabaseQuery, HostileValuesReachTheQueryAsData) {
    // In turn: a lone apostrophe, a closed literal followed by a second statement, the character
    // that marks a bound value, and a condition that is always true.
    const std::vector<std::string> values = {"O'Brien", "x'); delete from rdb$database; --", "?", "' or 1=1 --"};
    // The rows: each value as a literal of the outer query.
    std::string rows;
    for (size_t i = 0; i < values.size(); ++i) {
        std::string quoted;
        // Doubling turns O'Brien into O''Brien, so the outer query reads each value as one
        // literal.
        for (const char c : values[i]) quoted += c == '\'' ? std::string("''") : std::string(1, c);
        // The cast gives all branches of the union the same type, whatever the length of their
        // values.
        rows += (i ? " union all " : "") + std::string("select ") + std::to_string(i) + " as id, cast('" + quoted +
                "' as varchar(60)) as s from rdb$database";
    }
    for (size_t i = 0; i < values.size(); ++i) {
        // The same value arrives in three ways: %s% from the outer row, %way% from the user and
        // %caller% from the caller. %id% stands bare in the SQL as a number. The total column
        // counts rdb$database, which has one row, so any other number would tell that the data was
        // changed.
        const auto builder = Load(
            "<report><parameter name='way' value='' description='Путь'/>"
            "<QUERY sql=\"select id, s from (" + rows + ") where id = %row%\">"
            "<QUERY sql=\"select '%s%' as r, '%way%' as w, '%caller%' as c, cast(%id% as integer) as n,"
            " (select count(*) from rdb$database) as total from rdb$database r where %id% >= 0\">"
            "<v r='%r%' w='%w%' c='%c%' n='%n%' t='%total%'/></QUERY></QUERY></report>");
        // Index 0 is "way", the one parameter the template declares.
        builder->SetParameterValueAt(0, UTF8ToWString(values[i]));
        builder->SetParameterValue(L"caller", UTF8ToWString(values[i]));
        // The bare %row% picks a single outer row, so the body holds exactly one <v>.
        builder->SetParameterValue(L"row", std::to_wstring(i));
        const std::string& v = values[i];
        // None of the values holds a double quote, an ampersand or an angle bracket, so they
        // appear in the attributes unescaped and can be joined in as they are.
        EXPECT_EQ(Body(Build(*builder)), "<report><v r=\"" + v + "\" w=\"" + v + "\" c=\"" + v + "\" n=\"" +
                                             std::to_string(i) + "\" t=\"1\"/></report>")
            << v;
    }
}

// A bare value that is no number, null or single literal is refused.
TEST_F(DatabaseQuery, BareTextValueIsRefused) {
    const auto builder = Load("<report><QUERY sql=\"select 1 as n from rdb$database where 1 = %x%\"><r/></QUERY></report>");
    // Pasted as text this would read "where 1 = 1 or 1=1", valid SQL that builds without
    // complaint, so the test insists on the error and on the value named in it.
    builder->SetParameterValue(L"x", L"1 or 1=1");
    EXPECT_RUNTIME_ERROR(Build(*builder), "Неправильно составлен шаблон. Значение \"1 or 1=1\" стоит в запросе");
}

TEST_F(DatabaseQuery, WithoutSqlTheTemplateIsRefused) {
    EXPECT_RUNTIME_ERROR(BuildBody("<report><QUERY><r/></QUERY></report>"),
                         "Неправильно составлен шаблон. Атрибут sql обязателен [");
}

TEST_F(DatabaseQuery, NumbersWithAPointAndWithTheUsersComma) {
    const ScopedUserLocale russian("ru_RU.UTF-8");
    if (!russian.Installed()) GTEST_SKIP() << "ru_RU.UTF-8 is not installed";
    const char* const query = "<QUERY sql=\"select 2.5 as v from rdb$database\">";
    // The column is v and the template writes V: column names match in any case. %V% keeps the
    // point, and %#V% follows the user's locale.
    EXPECT_EQ(BuildBody(std::string("<report>") + query + "<v a='%V%' b='%#V%'/></QUERY></report>"),
              "<report><v a=\"2.5\" b=\"2,5\"/></report>");
    // Without "%#" in the template file, the form is not looked for.
    const auto builder = Load(std::string("<report>") + query + "<v b='%X%'/></QUERY></report>");
    // The value itself spells the number form, yet it must come out as plain text.
    builder->SetParameterValue(L"X", L"%#V%");
    EXPECT_EQ(Body(Build(*builder)), "<report><v b=\"%#V%\"/></report>");
}

// The PARAMETER elements sit inside the first QUERY, so they take effect only when that query
// returns a row. Without FIRST the comparison with '1' fails and the switches stay at their
// defaults.
TEST_F(DatabaseQuery, SwitchesHoldUntilSetAgainAlsoInLaterBuilds) {
    const ScopedUserLocale russian("ru_RU.UTF-8");
    if (!russian.Installed()) GTEST_SKIP() << "ru_RU.UTF-8 is not installed";
    // The first query gives its one row only while the caller hands in FIRST.
    const std::string text =
        "<report><QUERY sql=\"select 1 as one from rdb$database where '%FIRST%' = '1'\">"
        "<PARAMETER name='SYSTEM_FLOATING_POINT_FORMAT' value='да'/>"
        "<PARAMETER name='System_Date_Time_Format' value='НЕТ'/>"
        "<PARAMETER name='Embed_Pictures' value='да'/><PARAMETER name='preview' value='Нет'/></QUERY>"
        "<QUERY preview='n=Число' sql=\"select 2.5 as n, cast('2024-03-05' as date) as d, "
        "cast('abc' as blob sub_type binary) as pic from rdb$database\"><r n='%n%' d='%d%' p='%pic%'/></QUERY>"
        "</report>";
    const std::string switched =
        "<report><r n=\"2,5\" d=\"03/05/24\" p=\"file://" + folder_.Path() + "/blob/blob0.blb\"/></report>";
    // Both builders share this preview, so its call counter runs on across them.
    auto preview = std::make_shared<ScriptedPreview>(true, std::vector<bool>{true});

    const auto initial = Load(text);
    initial->SetPreview(preview);
    EXPECT_EQ(Body(Build(*initial)), "<report><r n=\"2.5\" d=\"05.03.2024\" p=\"YWJj\"/></report>");
    EXPECT_EQ(preview->calls, 1);

    // With FIRST set, the switches from the first query reach the second one. The two builds of
    // one builder must agree, and the counter staying at 1 proves that the preview was not asked
    // again.
    const auto builder = Load(text);
    builder->SetPreview(preview);
    builder->SetParameterValue(L"FIRST", L"1");
    EXPECT_EQ(Body(Build(*builder)), switched);
    EXPECT_EQ(Body(Build(*builder)), switched);
    EXPECT_EQ(preview->calls, 1);
}

TEST_F(DatabaseQuery, PreviewKeepsTheChosenRowsOrCancelsTheBuild) {
    const std::string text = std::string("<report><QUERY preview='s=Буква' sql=\"") + kTwoRows +
                             "\"><r s='%s%'/></QUERY></report>";
    // One flag per row: the first row is left out and the second kept.
    auto keepSecond = std::make_shared<ScriptedPreview>(true, std::vector<bool>{false, true});
    auto builder = Load(text);
    builder->SetPreview(keepSecond);
    EXPECT_EQ(Body(Build(*builder)), "<report><r s=\"b\"/></report>");
    EXPECT_EQ(keepSecond->title, L"Предварительный просмотр");
    EXPECT_EQ(keepSecond->columns, L"s=Буква");
    EXPECT_EQ(keepSecond->rowCount, 2u);

    // A preview that answers false cancels the build. The exception is caught by hand because its
    // text is checked too.
    builder->SetPreview(std::make_shared<ScriptedPreview>(false, std::vector<bool>{}));
    try {
        Build(*builder);
        ADD_FAILURE() << "no cancel";
    } catch (const VUserException& e) {
        EXPECT_EQ(e.GetText(), L"Построение ведомости прервано пользователем");
    }

    // This preview would cancel the build if it were asked, so both rows in the result show that
    // do_preview='нет' bypasses it.
    auto never = std::make_shared<ScriptedPreview>(false, std::vector<bool>{});
    builder = Load(std::string("<report><QUERY do_preview='нет' preview='s=Буква' sql=\"") + kTwoRows +
                   "\"><r s='%s%'/></QUERY></report>");
    builder->SetPreview(never);
    EXPECT_EQ(Body(Build(*builder)), "<report><r s=\"a\"/><r s=\"b\"/></report>");
    EXPECT_EQ(never->calls, 0);
}

TEST_F(DatabaseQuery, ACancelIsSeenEveryTenRows) {
    // The system tables supply the 25 rows. That many reach the check at rows 0, 10 and 20 and
    // leave the others unchecked.
    const auto builder = Load(
        "<report><QUERY sql=\"select first 25 rdb$relation_id as id from rdb$relations\"><r/></QUERY></report>");
    CountingProgress progress(4);  // the start, the root, QUERY, row 0; row 10 sees the cancel
    EXPECT_THROW(Build(*builder, &progress), VUserException);
    EXPECT_EQ(progress.steps, 4);
    CountingProgress whole;
    ASSERT_NO_VEXCEPTION(Build(*builder, &whole));
    // A check at each row would give 3 + 25 + 25 = 53 instead of 31.
    EXPECT_EQ(whole.steps, 3 + 3 + 25);  // rows 0, 10 and 20, then every copy walked
}

// Two JPEG pictures and a row without picture.
const char* const kPictures =
    "select cast(x'FFD8FF01' as blob sub_type binary) as pic, 'image/jpeg' as mime_type from rdb$database "
    "union all select cast(x'FFD8FF02' as blob sub_type binary), 'image/jpeg' from rdb$database "
    "union all select cast(null as blob sub_type binary), 'image/png' from rdb$database";

// The graph's sql attribute is in single quotes, so its select must do without string literals.
const char* const kChart =
    "<CHART width='200' height='100'><graph sql='select 1 as x, 2 as y from rdb$database'/>"
    "<img src='%chart%'/></CHART>";

// Pictures and charts draw on one counter: the two JPEGs take 0 and 1, and the chart takes 2
// although it lies outside the blob folder. The null picture leaves src empty and uses up no
// number.
TEST_F(DatabaseQuery, PicturesAsFilesGoIntoBlobAndChartsBesideTheReport) {
    const std::string body = BuildBody(std::string("<report><PARAMETER name='embed_pictures' value='Нет'/>") +
                                       "<a><QUERY sql=\"" + kPictures + "\"><img src='%PIC%'/></QUERY></a>" + kChart +
                                       "</report>");
    const std::string folder = folder_.Path();
    EXPECT_EQ(body, "<report><a><img src=\"file://" + folder + "/blob/blob0.jpeg\"/><img src=\"file://" + folder +
                        "/blob/blob1.jpeg\"/><img src=\"\"/></a><img src=\"file://" + folder +
                        "/blob2.png\"/></report>");
    EXPECT_EQ(ToHex(ReadBytes(folder + "/blob/blob0.jpeg")), "FF D8 FF 01");
    EXPECT_EQ(ToHex(ReadBytes(folder + "/blob/blob1.jpeg")), "FF D8 FF 02");
    EXPECT_EQ(ReadBytes(folder + "/blob2.png").substr(1, 3), "PNG");
}

TEST_F(DatabaseQuery, EmbeddedPicturesAreBareBase64AndChartsDataUris) {
    const std::string body =
        BuildBody(std::string("<report><QUERY sql=\"") + kPictures + "\"><img src='%pic%'/></QUERY>" + kChart +
                  "</report>");
    // FF D8 FF 01 encodes to "/9j/AQ==". For the chart only the start is compared, which encodes
    // the fixed PNG signature, because the rest depends on the drawing.
    const std::string start =
        "<report><img src=\"/9j/AQ==\"/><img src=\"/9j/Ag==\"/><img src=\"\"/>"
        "<img src=\"data:image/png;base64,iVBORw0KGgo";
    EXPECT_EQ(body.rfind(start, 0), 0u) << body;
    // Embedding must not leave even an empty folder behind.
    EXPECT_FALSE(boost::filesystem::exists(folder_.File("blob")));
}

}  // namespace
