// The frame every KVL-P package worker shares: its numbers, its commits, its
// report form, the start checks on a package table in parts, the direction
// filter and the current periods of the ways.
#include <gtest/gtest.h>

#include <algorithm>
#include <boost/filesystem.hpp>
#include <functional>

#include "baselib/text.h"
#include "common/dbsupport.h"
#include "implib/kvlp/kvlpdirectionworkers.h"
#include "implib/kvlp/kvlpdriver.h"
#include "implib/kvlp/kvlpnumbers.h"
#include "implib/kvlp/kvlpsectionworkers.h"
#include "implib/kvlp/kvlpsrvreporter.h"
#include "implib/kvlpfixture.h"
#include "implib/waychoicecases.h"

namespace {

using implibtest::KvlpParts;
using implibtest::PackageRow;
using Table = std::vector<std::vector<std::wstring>>;

// A sign and leading blanks, tabs included, are accepted. Whatever follows the digits refuses the
// text, even one trailing blank, and an empty text gives no value instead of 0. The upper edge is
// exact: 2147483647 is read, while 2147483648 no longer fits 32 bits and gives nothing.
TEST(KVLPValues, WholeNumbersMayFollowBlanksAndNothingElse) {
    const struct {
        const wchar_t* text;
        std::optional<std::int32_t> value;
    } cases[] = {
        {L"12", 12},          {L"  -7", -7},       {L"+5", 5},      {L"\t3", 3},          {L"", std::nullopt},
        {L"  ", std::nullopt}, {L"12a", std::nullopt}, {L"12 ", std::nullopt}, {L"1.5", std::nullopt},
        {L"2147483647", 2147483647}, {L"2147483648", std::nullopt}, {L"NULL", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ReadKVLPInteger(c.text), c.value) << WStringToUTF8(c.text);
    EXPECT_EQ(ReadKVLPDecimal(L" 12.5"), 12.5);
    EXPECT_EQ(ReadKVLPDecimal(L"12,5"), std::nullopt) << "the caller replaces the comma";
    EXPECT_EQ(ReadKVLPDecimal(L"inf"), std::nullopt);
}

// Attempted counts one insert per call and answers true when a commit is due, then counts afresh.
// With an interval of 10000 the first due call is number 10002, and the next comes a whole cycle
// of 10002 later, at 20004.
TEST(KVLPValues, CommitsFallDueAfterTheIntervalAndOneMore) {
    VCommitCounter counter(10000);
    std::vector<int> commits;
    for (int attempt = 1; attempt <= 20004; ++attempt)
        if (counter.Attempted()) commits.push_back(attempt);
    EXPECT_EQ(commits, (std::vector<int>{10002, 20004}));

    // Rows of two inserts are tested once, as for their second insert.
    VCommitCounter pairs(3);
    std::vector<int> due;
    for (int row = 1; row <= 6; ++row)
        if (pairs.Attempted(2)) due.push_back(row);
    EXPECT_EQ(due, (std::vector<int>{3, 6}));
}

// The type text is compared without regard to case but not trimmed: the trailing blank in "Парк "
// is enough to make it unknown. Unknown and empty texts both give -1, the value that the direction
// filter test uses for a direction of neither kind.
TEST(KVLPValues, DirectionTypesAndModeTexts) {
    const std::pair<const wchar_t*, std::int32_t> types[] = {
        {L"Направление", 0}, {L"направление", 0}, {L"СТАНЦИЯ", 1}, {L"ПАРК", 2}, {L"Парк ", -1}, {L"", -1}};
    for (const auto& [text, type] : types) EXPECT_EQ(KVLPDirectionType(text), type) << WStringToUTF8(text);

    // One context built on a default-constructed database and a null pointer serves all the modes,
    // because the text depends only on the mode and, for one way, on the chosen pair.
    VKVLPImportContext context(std::make_shared<VIBDatabase>(), nullptr, L"", [](const VException&) {});
    const std::pair<std::int32_t, const wchar_t*> modes[] = {{0, L"Полный импорт"},
                                                             {1, L"Частичный импорт (только главные)"},
                                                             {2, L"Частичный импорт (только станционные)"}};
    for (const auto& [mode, text] : modes) {
        context.m_wayMode = mode;
        EXPECT_EQ(ImportModeText(context), text);
    }
    context.m_wayMode = ONE_WAY;
    context.m_chosenDirection = L"30320";
    context.m_chosenWay = L"1";
    EXPECT_EQ(ImportModeText(context), L"Частичный импорт (30320 - 1)");
}

// Holds the row builders and the read-back query for the tests that run a worker against a package
// directory and a database.
class KVLPImportFrame : public implibtest::KvlpImportTest {
protected:
    // The defaults make a row that the direction import accepts, so a test spells out only the
    // attribute it is about.
    PackageRow Up(const std::string& code, const std::string& type = "Направление",
                  const std::string& name = "Направление") {
        return {{"up_nom", code}, {"type", type}, {"name", name}};
    }
    // The stretch runs from metre 0 to metre 500 of a single kilometre. Tests give each row its
    // own kilometre, so start_km in the database tells which package row was stored. Attributes
    // that only some tables have come in through more.
    PackageRow Stretch(const std::string& direction, const std::string& way, const std::string& beginKm,
                       const PackageRow& more = {}) {
        return implibtest::Merged({{"up_nom", direction},
                                   {"put_nom", way},
                                   {"begin_km", beginKm},
                                   {"begin_m", "0"},
                                   {"end_km", beginKm},
                                   {"end_m", "500"}},
                                  more);
    }
    // The dates are cast to text so that they compare as year-month-day strings. Both joins are
    // inner ones, so each row comes with the period it was stored under, and the order by
    // kilometre is the order of the package rows.
    Table Crossties() {
        return Rows(L"select cast(p.start_date as varchar(10)), cast(p.end_date as varchar(10)), c.start_km, "
                    L"c.enu_crosstie_type_id from APR_CROSSTIE c join APR_CROSSTIE_PERIOD p on p.id = "
                    L"c.apr_crosstie_period_id order by c.start_km");
    }
};

TEST_F(KVLPImportFrame, ATableInPartsIsOneTableWhateverTheCaseOfItsNames) {
    // Three rows are split two and one over parts whose names differ in case. A loader that looked
    // for the second part by the exact spelling of the first would count and import two rows.
    WriteTable("UP", {Up("1"), Up("2"), Up("3")}, {.rows = {2, 1}, .names = {"UP.00.xml", "up.01.xml"}});
    auto context = MakeKvlpContext();
    const auto cells = RunKvlpWorker(KVLP_ImportDir, *context);
    EXPECT_TRUE(cells.started);
    EXPECT_EQ(cells.total, 3u);
    EXPECT_EQ(cells.processed, 3u);
    EXPECT_EQ(Rows(L"select code from ADM_DIRECTION order by code"), (Table{{L"1"}, {L"2"}, {L"3"}}));
    EXPECT_EQ(Report("up"), (std::vector<std::string>{"I|-1|Импортировано направлений: 3 из 3||||"}));
    EXPECT_EQ(context->m_importSummary, L" • направлений: 3 из 3\n");
    EXPECT_EQ(Value(L"select distinct version_bd from SRV_REPORT"), L"2024.1");
}

// The pair of direction 10 and way 1 stands in both parts, as rows 2 and 4, so duplicates have to
// be dropped across files and not just within one.
TEST_F(KVLPImportFrame, TheWayChoiceOffersThePackageWays) {
    // Every part's pairs once each, by direction code and then way code as
    // texts; a row without a way code is left out.
    WriteTable("WAY",
               {{{"up_nom", "2"}, {"nom", "1"}},
                {{"up_nom", "10"}, {"nom", "1"}},
                {{"up_nom", "3"}},
                {{"up_nom", "10"}, {"nom", "1"}},
                {{"up_nom", "2"}, {"nom", "10"}}},
               {.rows = {3, 2}});
    // The option has to be set before the context is made, since the context is expected to carry
    // it as soon as it exists. A length of 0 is kept as the text 0 and not taken for a missing
    // option.
    Exec(L"update SRV_OPTIONS set DEFAULT_KM_LENGTH = 0");
    auto context = MakeKvlpContext();
    EXPECT_EQ(context->m_wayChoices, (std::vector<std::pair<std::wstring, std::wstring>>{
                                         {L"10", L"1"}, {L"2", L"1"}, {L"2", L"10"}}));
    EXPECT_EQ(context->m_defaultKmLength, L"0");
    // All 17 kinds of data are chosen at the start, so an import without further choices takes
    // everything.
    EXPECT_EQ(context->m_dataKinds, std::vector<bool>(17, true));

    // Each item is an index, whether it is accepted, and the mode and pair expected afterwards.
    // Indexes 0 to 2 are the modes and the package's pairs follow: 3 is 10 - 1, 4 is 2 - 1, 5 is 2
    // - 10. Thus 6 and -1 are out of range and leave the earlier choice as it was. Choosing a
    // mode, as index 1 does, keeps the last pair.
    implibtest::ExpectWayItems(*context, {
        {4, true, ONE_WAY, L"2", L"1"},
        {6, false, ONE_WAY, L"2", L"1"},
        {1, true, MAIN_WAYS, L"2", L"1"},
        {-1, false, MAIN_WAYS, L"2", L"1"},
        {3, true, ONE_WAY, L"10", L"1"},
    });
    // This relies on the last item above, index 3, having left the context on direction 10 and way
    // 1.
    EXPECT_EQ(ImportModeText(*context), L"Частичный импорт (10 - 1)");
    EXPECT_TRUE(context->HasChosenDataKind());
    std::fill(context->m_dataKinds.begin(), context->m_dataKinds.end(), false);
    EXPECT_FALSE(context->HasChosenDataKind());
}

TEST_F(KVLPImportFrame, AMissingPartEndsTheTableWhereItStops) {
    // The table declares a count of 3, but one part with two rows is all that is written. The rows
    // before the gap still count and are imported.
    WriteTable("UP", {Up("1"), Up("2")}, {.rows = {2}, .count = 3});
    auto context = MakeKvlpContext();
    // The capture starts after the context is made, so the exact number of failures below comes
    // from the worker alone.
    dbtest::LogCapture log;
    const auto cells = RunKvlpWorker(KVLP_ImportDir, *context);
    EXPECT_EQ(cells.total, 2u);
    EXPECT_EQ(Value(L"select count(*) from ADM_DIRECTION"), L"2");
    size_t failures = 0;
    for (const std::wstring& line : log.Lines(1))
        if (line.rfind(L"Не удалось загрузить файл ", 0) == 0 && line.find(L"up.01.xml") != std::wstring::npos)
            ++failures;
    EXPECT_EQ(failures, 2u) << "the count and the import each stop at the missing part";
}

TEST_F(KVLPImportFrame, AWindows1251TableIsReadAsDeclared) {
    // Both the type and the name are Cyrillic. If the bytes were decoded with the wrong code page,
    // the type would not match either and the stored type id would not be 1.
    WriteTable("UP", {Up("1", "Станция", "Лихоборы")}, {.cp1251 = true});
    auto context = MakeKvlpContext();
    RunKvlpWorker(KVLP_ImportDir, *context);
    EXPECT_EQ(Rows(L"select name, enu_dir_type_id from ADM_DIRECTION"), (Table{{L"Лихоборы", L"1"}}));
}

// A worker that fails a start check reports one error, leaves started false and the total at 0,
// and adds nothing to the import summary.
TEST_F(KVLPImportFrame, StartChecksEndTheWorkerBeforeItStarts) {
    struct Case {
        const char* name;
        std::function<void()> write;
        VKVLPWorkerFunction worker;
        std::vector<std::string> report;
        // Null means that no error may be logged at all.
        const wchar_t* logged;
    };
    // A missing file gives -2, a file that is malformed or holds no row gives -3, and a road the
    // database lacks gives -23. A missing directions file is only reported, while a missing speeds
    // file is logged too. The road number with an apostrophe must come back unchanged in the
    // message: the character would end an SQL text literal early if it were put into a statement
    // as it stands.
    const Case cases[] = {
        {"no file", [] {}, KVLP_ImportDir,
         {"E|-2|Файл UP.00.xml не существует.||||"}, nullptr},
        {"no speeds file", [] {}, KVLP_ImportSpeeds,
         {"E|-2|Файл VUS.xml не существует.||||"}, L"Файл VUS.xml не существует."},
        {"no row", [this] { WriteTable("UP", {}); }, KVLP_ImportDir,
         {"E|-3|Файл UP.00.xml не загружен||||"}, L"Файл UP.00.xml не загружен"},
        {"not XML", [this] { package_.Write("UP.00.xml", "<objects"); }, KVLP_ImportDir,
         {"E|-3|Файл UP.00.xml не загружен||||"}, L"Файл UP.00.xml не загружен"},
        {"unknown road", [this] { WriteTable("UP", {Up("1")}, {.road = "23"}); },
         KVLP_ImportDir, {"E|-23|В БД ЗЕМТ-7 отсутствует дорога с номером 23||||"},
         L"В БД ЗЕМТ-7 отсутствует дорога с номером 23"},
        {"road with an apostrophe", [this] { WriteTable("UP", {Up("1")}, {.road = "1'7"}); },
         KVLP_ImportDir, {"E|-23|В БД ЗЕМТ-7 отсутствует дорога с номером 1'7||||"},
         L"В БД ЗЕМТ-7 отсутствует дорога с номером 1'7"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one package directory and one database, so files and report rows of the
        // case before must go first. The context is made after the case's files are written
        // because it reads the package when it is built.
        for (const auto& file : boost::filesystem::directory_iterator(package_.Path())) boost::filesystem::remove(file);
        Exec(L"delete from SRV_REPORT");
        c.write();
        auto context = MakeKvlpContext();
        dbtest::LogCapture log;
        const auto cells = RunKvlpWorker(c.worker, *context);
        EXPECT_FALSE(cells.started);
        EXPECT_EQ(cells.total, 0u);
        std::vector<std::string> report;
        // Rows of kind D are left out, so that the comparison is exact for the other kinds.
        for (const std::string& row : Report())
            if (row.rfind("D|", 0) != 0) report.push_back(row);
        EXPECT_EQ(report, c.report);
        const auto errors = log.Lines(1);
        // An expected line may stand among others, but where none is expected the log must hold no
        // error. The call to front() is evaluated only when that expectation fails, and then there
        // is a line to show.
        if (c.logged)
            EXPECT_NE(std::find(errors.begin(), errors.end(), c.logged), errors.end());
        else
            EXPECT_TRUE(errors.empty()) << WStringToUTF8(errors.front());
        EXPECT_TRUE(context->m_importSummary.empty());
    }
}

// An attribute the row leaves out reads as an empty one, and one of blanks
// as well: a direction without a code or a name is refused before its
// insert, whichever way it lacks it, in Russian, by the file, the row's line
// and the field, and never stored as a text of its own; no server text in
// English reaches the log.
TEST_F(KVLPImportFrame, MissingAttributesAndOverLongTextsFailTheirRowOnly) {
    WriteTable("UP", {{{"up_nom", "1"}, {"type", "Направление"}},
                      {{"up_nom", "3"}, {"type", "Направление"}, {"name", " "}},
                      Up("123456789012345678901"),
                      {{"type", "Направление"}, {"name", "Без кода"}},
                      {{"up_nom", ""}, {"type", "Направление"}, {"name", "Без кода"}},
                      Up(" 2 ")});
    auto context = MakeKvlpContext();
    dbtest::LogCapture log;
    RunKvlpWorker(KVLP_ImportDir, *context);
    EXPECT_EQ(Rows(L"select code, name from ADM_DIRECTION order by code"), (Table{{L"2", L"Направление"}}));
    const std::string noName = "нет значения. Название направления не должно быть пустым символом или пробелом||||";
    const std::string noCode = "нет значения. Код направления не должен быть пустым символом или пробелом||||";
    EXPECT_EQ(Report("up"), (std::vector<std::string>{
                                "E|-7|Поле «name (UP.00.xml)», строка 3: " + noName,
                                "E|-7|Поле «name (UP.00.xml)», строка 4: " + noName,
                                "E|-7|Поле «up_nom (UP.00.xml)»: значение «123456789012345678901» длиннее "
                                "допустимого: 21 знаков при допустимых 20||||",
                                "E|-7|Поле «up_nom (UP.00.xml)», строка 6: " + noCode,
                                "E|-7|Поле «up_nom (UP.00.xml)», строка 7: " + noCode,
                                "I|-1|Импортировано направлений: 1 из 6||||",
                            }));
    // The word constraint would appear if a row had gone to the server and been refused there, so
    // its absence shows that the check came before the insert.
    for (const std::wstring& line : log.Lines(1))
        EXPECT_EQ(line.find(L"constraint"), std::wstring::npos) << WStringToUTF8(line);
    EXPECT_NE(context->m_importSummary.find(L"направление без кода не загружено"), std::wstring::npos)
        << WStringToUTF8(context->m_importSummary);
}

// Names written with combining marks: Ё and Й arrive as the letters; a
// stress accent is left out and the row says once which value was changed.
// A name longer than its column refuses its direction, named in the report
// by its attribute, with its start, its length and the limit, and the
// results say that its ways go with it.
TEST_F(KVLPImportFrame, NamesAreStoredComposedAndAlteredOrRefusedOnesAreNamed) {
    // The letter takes two bytes in UTF-8, so these 400 letters are 800 bytes. The limits are
    // counted in letters: the first 80 bytes of zh, used for the expected report, are the same 40
    // letters as in the wide text expected in the log.
    std::string zh;
    for (int i = 0; i < 400; ++i) zh += "ж";
    // The escapes are the combining diaeresis U+0308, breve U+0306 and acute accent U+0301. The
    // first two compose with their letters into Ё and Й; the accent has nothing to compose into
    // here. Rows 2 and 3 carry the same name, so both are stored but only one warning is due.
    WriteTable("UP", {Up("1", "Направление", "Е\xCC\x88лкино"),
                      Up("2", "Направление", "И\xCC\x86ошкар-Ола\xCC\x81"),
                      Up("3", "Направление", "И\xCC\x86ошкар-Ола\xCC\x81"),
                      Up("4", "Направление", zh)});
    dbtest::LogCapture log;
    auto context = MakeKvlpContext();
    RunKvlpWorker(KVLP_ImportDir, *context);
    EXPECT_EQ(Rows(L"select code, name from ADM_DIRECTION order by code"),
              (Table{{L"1", L"Ёлкино"}, {L"2", L"Йошкар-Ола"}, {L"3", L"Йошкар-Ола"}}));
    const auto report = Report("up");
    // The size is asserted and not just expected, because the rows are then read by index.
    ASSERT_EQ(report.size(), 3u) << testing::PrintToString(report);
    // The report table holds Windows-1251 too: the value as read names the accent by its code.
    EXPECT_EQ(report[0], "W|-7|Значение «Йошкар-Ола<U+0301>» записано как «Йошкар-Ола»: в кодировке базы данных нет "
                         "знаков U+0301.||||");
    EXPECT_EQ(report[1], "E|-7|Поле «name (UP.00.xml)»: значение «" + zh.substr(0, 80) +
                             "…» длиннее допустимого: 400 знаков при допустимых 257||||");
    EXPECT_EQ(report[2], "I|-1|Импортировано направлений: 3 из 4||||");
    const auto warnings = log.Lines(2);
    ASSERT_EQ(warnings.size(), 1u);
    // The value as read: composed, the accent still there.
    EXPECT_EQ(warnings[0], L"Значение «Йошкар-Ола\u0301» записано как «Йошкар-Ола»: в кодировке базы данных "
                           L"нет знаков U+0301.");
    const std::wstring refused = L"Поле «name (UP.00.xml)»: значение «" + std::wstring(40, L'ж') +
                                 L"…» длиннее допустимого: 400 знаков при допустимых 257";
    const auto errors = log.Lines(1);
    EXPECT_NE(std::find(errors.begin(), errors.end(), refused), errors.end()) << "logged where the user reads it";
    // The results box names the refused direction and what it takes along.
    EXPECT_EQ(context->m_importSummary,
              L" • направление 4 не загружено, а с ним его пути и всё, что на них: " + refused +
                  L"\n • направлений: 3 из 4\n");
}

// A letter with a combining grave accent has no composed form in
// Windows-1251: it keeps its letter, the accent is left out, told once for
// each value as read and composed.
TEST_F(KVLPImportFrame, ALetterWithAGraveAccentKeepsItsLetter) {
    // Composing comes first and succeeds in Unicode, giving U+045D and U+0450. The warnings
    // therefore name those letters and not the accent U+0300. Windows-1251 has neither, and the
    // plain letter is stored. Виток occurs twice but is told once.
    WriteTable("UP", {Up("1", "Направление", "Ви\xCC\x80ток"), Up("2", "Направление", "Ви\xCC\x80ток"),
                      Up("3", "Направление", "Бе\xCC\x80рег")});
    dbtest::LogCapture log;
    auto context = MakeKvlpContext();
    RunKvlpWorker(KVLP_ImportDir, *context);
    EXPECT_EQ(Rows(L"select code, name from ADM_DIRECTION order by code"),
              (Table{{L"1", L"Виток"}, {L"2", L"Виток"}, {L"3", L"Берег"}}));
    EXPECT_EQ(log.Lines(2),
              (std::vector<std::wstring>{
                  L"Значение «В\u045Dток» записано как «Виток»: в кодировке базы данных нет знаков U+045D.",
                  L"Значение «Б\u0450рег» записано как «Берег»: в кодировке базы данных нет знаков U+0450."}));
}

TEST_F(KVLPImportFrame, TheDirectionFilterOfEachMode) {
    auto context = MakeKvlpContext();
    AddKvlpWay(*context, L"1001", L"1", 0);
    AddKvlpWay(*context, L"2001", L"1", 1);
    AddKvlpWay(*context, L"3001", L"1", -1);
    // Direction 3001 now has a way but no known kind, which is what the -27 warning is about.
    // Direction 4001 keeps its entry with kind -1: it is known, yet neither main nor station.
    context->m_directionKinds.erase(L"3001");
    AddKvlpWay(*context, L"4001", L"1", -1);
    // Direction 3001 gets no period, as its rows are turned away before one is looked up. The
    // others get theirs here, so a missing row can only be the filter's doing.
    for (const wchar_t* table : {L"APR_CROSSTIE_PERIOD"})
        for (std::int32_t way : {context->m_directionWays[L"1001 - 1"], context->m_directionWays[L"2001 - 1"],
                                 context->m_directionWays[L"4001 - 1"]})
            AddPeriod(table, way, L"1970-01-01", L"9999-12-31");
    WriteTable("GB", {Stretch("1001", "1", "1"), Stretch("2001", "1", "2"), Stretch("3001", "1", "3"),
                      Stretch("4001", "1", "4")});
    // Mode 0 takes each direction whose kind is known, 4001 included. Mode 1 takes kind 0 only,
    // mode 2 kind 1 only, and mode 3 the chosen direction.
    const struct {
        std::int32_t mode;
        std::vector<std::wstring> kilometres;
    } cases[] = {{0, {L"1", L"2", L"4"}}, {1, {L"1"}}, {2, {L"2"}}, {3, {L"2"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.mode);
        // The context is used again for each mode, so the rows and reports of the previous run
        // have to be removed.
        Exec(L"delete from APR_CROSSTIE");
        Exec(L"delete from SRV_REPORT");
        context->m_wayMode = c.mode;
        context->m_chosenDirection = L"2001";
        // The package row of direction 2001 is for way 1, not 7, and mode 3 still loads it: for
        // this worker the filter compares the direction alone.
        context->m_chosenWay = L"7";
        RunKvlpWorker(KVLP_ImportCrossstie, *context);
        Table kilometres;
        for (const std::wstring& km : c.kilometres) kilometres.push_back({km});
        EXPECT_EQ(Rows(L"select start_km from APR_CROSSTIE order by start_km"), kilometres);
        const auto report = Report("gb");
        ASSERT_FALSE(report.empty());
        // Since the warning comes even in modes that would leave 3001 out anyway, the kind is
        // looked up before the mode is applied.
        EXPECT_EQ(report[0], "W|-27|Не удалось определить тип направления 3001. Направление не загружено.||||")
            << "in every mode";
    }
}

// A current period is one that covers today. If a way has exactly one, it is used; if it has none,
// one is created that begins the day after the last ended, or on 1970-01-01 if there was none, and
// runs to 9999-12-31. If it has several, the choice is unclear and the way's rows are refused.
TEST_F(KVLPImportFrame, CurrentPeriodsAreFoundOrCreated) {
    auto context = MakeKvlpContext();
    const std::int32_t empty = AddKvlpWay(*context, L"1001", L"1");
    const std::int32_t ended = AddKvlpWay(*context, L"1001", L"2");
    AddPeriod(L"APR_CROSSTIE_PERIOD", ended, L"2001-01-01", L"2020-05-31");
    const std::int32_t yesterday = AddKvlpWay(*context, L"1001", L"3");
    // The end date is reckoned from the server's current date, so the new period must begin today
    // whenever the test runs.
    Exec(L"insert into APR_CROSSTIE_PERIOD(adm_way_id, start_date, end_date) values(" + std::to_wstring(yesterday) +
         L", '1970-01-01', dateadd(-1 day to current_date))");
    const std::int32_t twice = AddKvlpWay(*context, L"1001", L"4");
    AddPeriod(L"APR_CROSSTIE_PERIOD", twice, L"1970-01-01", L"9999-12-31");
    // This period covers today and tomorrow and overlaps the open-ended one, which gives way 4 its
    // two current periods.
    Exec(L"insert into APR_CROSSTIE_PERIOD(adm_way_id, start_date, end_date) values(" + std::to_wstring(twice) +
         L", current_date, dateadd(1 day to current_date))");
    // A way of the database that the context's map lacks gets no period.
    AddWay(L"1001", L"5");
    // Way 5 has two stretches, so that a report for each row could be told from the one report per
    // way that is expected. Three of the six rows are stored.
    WriteTable("GB", {Stretch("1001", "1", "1"), Stretch("1001", "2", "2"), Stretch("1001", "3", "3"),
                      Stretch("1001", "4", "4"), Stretch("1001", "5", "5"), Stretch("1001", "5", "6")});
    RunKvlpWorker(KVLP_ImportCrossstie, *context);

    const std::wstring today = Value(L"select cast(current_date as varchar(10)) from rdb$database");
    // The stretches name no crosstie type, and type 2 is what gets stored for them.
    EXPECT_EQ(Crossties(), (Table{{L"1970-01-01", L"9999-12-31", L"1", L"2"},
                                  {L"2020-06-01", L"9999-12-31", L"2", L"2"},
                                  {today, L"9999-12-31", L"3", L"2"}}));
    EXPECT_EQ(Value(L"select count(*) from APR_CROSSTIE_PERIOD where adm_way_id = " + std::to_wstring(twice)), L"2")
        << "two current periods: nothing created";
    EXPECT_EQ(Value(L"select count(*) from APR_CROSSTIE_PERIOD where adm_way_id = " + std::to_wstring(empty)), L"1");
    EXPECT_EQ(Report("gb"),
              (std::vector<std::string>{
                  "E|-6|Не удалось определить период apr_crosstie_period_id пути 4 направления 1001. Данные этого "
                  "пути не загружены в таблицу APR_CROSSTIE||||",
                  "E|-6|Не удалось определить период apr_crosstie_period_id пути 5 направления 1001. Данные этого "
                  "пути не загружены в таблицу APR_CROSSTIE||||",
                  "I|-1|Импортировано типов шпал: 3 из 6||||"}))
        << "one report per way";
}

TEST_F(KVLPImportFrame, ClearingDeletesTheCurrentPeriodsRowsOncePerWayAndKey) {
    auto context = MakeKvlpContext();
    context->m_clearData = true;
    // The package mentions only the first way. The second has the same periods and old rows, and
    // must keep them.
    const std::int32_t way = AddKvlpWay(*context, L"1001", L"1");
    const std::int32_t other = AddKvlpWay(*context, L"1001", L"2");
    for (std::int32_t id : {way, other}) {
        AddPeriod(L"APR_SPEED_PERIOD", id, L"1970-01-01", L"9999-12-31");
        Exec(L"insert into APR_SPEED_TR_PERIOD(adm_way_id, start_date, end_date, enu_type_train_id) values(" +
             std::to_wstring(id) + L", '1970-01-01', '9999-12-31', 4)");
        Exec(L"insert into APR_SPEED_TR_PERIOD(adm_way_id, start_date, end_date, enu_type_train_id) values(" +
             std::to_wstring(id) + L", '1970-01-01', '9999-12-31', 6)");
    }
    // One old row goes into each period at kilometre 90, which the package does not touch, so a 90
    // found later is a row that was not cleared.
    Exec(L"insert into APR_SPEED(apr_speed_period_id, start_km, start_m, end_km, end_m) select id, 90, 0, 90, 1 from "
         L"APR_SPEED_PERIOD");
    Exec(L"insert into APR_SPEED_TR(apr_speed_tr_period_id, start_km, start_m, end_km, end_m, speed) select id, 90, "
         L"0, 90, 1, 100 from APR_SPEED_TR_PERIOD");
    // Both rows belong to one way. If the second cleared again, it would delete kilometre 1, just
    // imported from the first. Of the fast-train keys only vsaps has a speed, stored under train
    // type 4; the others are empty or 0, and neither value clears the old row of type 6.
    WriteTable("VUS", {Stretch("1001", "1", "1", {{"vpass", "100"}, {"vgr", "80"}, {"vpor", "60"}, {"vsaps", "200"},
                                                   {"vlast", ""}, {"vstrij", "0"}, {"vallegro", ""},
                                                   {"vallegro_nk", ""}}),
                       Stretch("1001", "1", "2", {{"vpass", ""}, {"vgr", ""}, {"vpor", ""}, {"vsaps", "210"},
                                                   {"vlast", ""}, {"vstrij", ""}, {"vallegro", ""},
                                                   {"vallegro_nk", ""}})});
    RunKvlpWorker(KVLP_ImportSpeeds, *context);
    // Kilometre 2 is stored although its row leaves vpass, vgr and vpor empty.
    EXPECT_EQ(Rows(L"select p.adm_way_id, s.start_km from APR_SPEED s join APR_SPEED_PERIOD p on p.id = "
                   L"s.apr_speed_period_id order by 1, 2"),
              (Table{{std::to_wstring(way), L"1"}, {std::to_wstring(way), L"2"}, {std::to_wstring(other), L"90"}}));
    EXPECT_EQ(Rows(L"select p.adm_way_id, p.enu_type_train_id, s.start_km, s.speed from APR_SPEED_TR s join "
                   L"APR_SPEED_TR_PERIOD p on p.id = s.apr_speed_tr_period_id order by 1, 2, 3"),
              (Table{{std::to_wstring(way), L"4", L"1", L"200"},
                     {std::to_wstring(way), L"4", L"2", L"210"},
                     {std::to_wstring(way), L"6", L"90", L"100"},
                     {std::to_wstring(other), L"4", L"90", L"100"},
                     {std::to_wstring(other), L"6", L"90", L"100"}}))
        << "a fast-train key clears its own category's period only";
}

TEST_F(KVLPImportFrame, TheKvlpReportCarriesKilometresOnDatabaseErrorsAndOneWayRowsOnly) {
    VIBTransaction t = db_->StartTransaction();
    VDirectionWayList ways;
    {
        // The reporter writes through the transaction it is given, so its rows are read back only
        // after the commit below. The inner block ends the reporter before that commit.
        VKVLPSrvReporter reporter(-5, "test", db_, &t, &ways);
        std::int32_t km = 12, m = 300;
        // The reporter keeps the addresses and not the numbers: after km is set to 13, the last
        // report shows 13 without another call. Of the plain reports, those with code -32766 carry
        // the coordinate, while -7 and the info row leave it empty.
        reporter.SetCoordinate(&km, &m);
        reporter.Report('E', -7, L"value", L"", L"", "", L"");
        reporter.Report('E', -32766, L"refused", L"", L"", "insert", L"");
        km = 13;
        // The code and the wording are taken out of the server's message: -15 from the exception
        // name, and the text between that name and the word At. The numbers given in the call, 1
        // and 2, fill the places where the coordinate 13 and 300 would otherwise stand.
        reporter.ReportDbErrorForWay('E', 1, 2, L"IB error: exception 7 -15_X text At trigger", L"", L"", "", L"");
        reporter.ReportForWay('W', -15, 3, 4, L"once", L"", L"", "", L"");
        reporter.ReportInfo(L"info");
        reporter.Report('E', -32766, L"again", L"", L"", "", L"");
    }
    db_->Commit(t);
    EXPECT_EQ(Report(), (std::vector<std::string>{"E|-7|value||||", "E|-32766|refused||12|300|",
                                                  "E|-15|text||1|2|", "W|-15|once||3|4|", "I|-1|info||||",
                                                  "E|-32766|again||13|300|"}));
    // The three columns are joined into one text: import number -5, entity test and update mode 0.
    EXPECT_EQ(Value(L"select distinct import_num || entity || update_mode from SRV_REPORT"), L"-5test0");
}

}  // namespace
