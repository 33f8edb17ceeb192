// The five section-type workers: sleepers, fastenings, rails, way
// categories and way classes.
#include <gtest/gtest.h>

#include <algorithm>

#include "baselib/text.h"
#include "common/dbsupport.h"
#include "implib/ekasui/ekasuisectiontypeworkers.h"
#include "implib/importfixture.h"

namespace {

using implibtest::PackageRow;
using Table = std::vector<std::vector<std::wstring>>;

// Checks how the type texts of five package kinds become enumeration ids, and how their sections
// are stored, refused and reported. The first test calls three conversion functions directly; the
// others write packages of rows made by one builder, run the workers on them and compare the
// tables and reports, and in some cases the log and the stored package version. The fixture
// supplies one road and one way for these rows. Where the log is checked, its capture is opened
// before the worker runs.
TEST(SectionTypeIds, TypeTextsToEnumerationIds) {
    struct Case {
        // An empty optional means that the type is refused. The sleeper conversion refuses none of
        // these texts: the exact text 1 gives 1, while 01, a leading blank or an empty text gives
        // 2. The fastening text 4294967296 is 2 to the power 32; cut down to 32 bits it would be
        // 0, a valid type with id 15, so it has to be refused and not narrowed.
        std::optional<std::int32_t> (*convert)(const std::wstring&);
        const wchar_t* text;
        std::optional<std::int32_t> id;
    } cases[] = {
        {CrosstieType, L"1", 1},
        {CrosstieType, L"2", 2},
        {CrosstieType, L"01", 2},
        {CrosstieType, L" 1", 2},
        {CrosstieType, L"", 2},
        {CrosstieType, L"NULL", 2},
        {BraceType, L"0", 15},
        {BraceType, L"1", 7},
        {BraceType, L"2", 4},
        {BraceType, L"3", 17},
        {BraceType, L"4", 18},
        {BraceType, L"5", 20},
        {BraceType, L"6", 11},
        {BraceType, L"7", 10},
        {BraceType, L"8", 21},
        {BraceType, L"9", 8},
        {BraceType, L"10", 14},
        {BraceType, L"11", std::nullopt},
        {BraceType, L"-1", std::nullopt},
        {BraceType, L"x", std::nullopt},
        {BraceType, L"4294967296", std::nullopt},
        {RailsType, L"0", 1},
        {RailsType, L"1", 2},
        {RailsType, L"2", 4},
        {RailsType, L"3", 5},
        {RailsType, L"4", std::nullopt},
        {RailsType, L"", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(c.convert(c.text), c.id) << WStringToUTF8(c.text);
}

// The id attribute has a different name in each package, so the caller passes it. SITEID and the
// kind are left to the caller too: the tests put SITEID in the first row of a package, and later
// rows are imported without it. The end at kilometre 99 stays behind the start when a test moves
// the start up to 70.
PackageRow TypedSection(const std::string& idName, const std::string& id, const PackageRow& given) {
    return implibtest::Merged({{idName, id},
                               {"UP_NOM", "1001"},
                               {"PUT_NOM", "1"},
                               {"BEGIN_KM", "10"},
                               {"BEGIN_M", "100"},
                               {"END_KM", "99"},
                               {"END_M", "200"},
                               {"ROWSTAMP", id}},
                              given);
}

class SectionTypes : public implibtest::ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        // A second road or way here would break the tests below that use select id from ADM_ROAD
        // or ADM_WAY as a single value.
        Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
        AddWay(L"1001", L"1");
    }
    // Sections of a table with their kind column, by bpd_id.
    Table Sections(const std::wstring& table, const std::wstring& kindColumn) {
        // bpd_id holds the id attribute of the package row, so the sections come in the order of
        // those ids.
        return Rows(L"select start_km, start_m, end_km, end_m, " + kindColumn + L", rowstamp, bpd_id from " +
                    table + L" order by bpd_id");
    }
};

TEST_F(SectionTypes, SleepersTakeType1OrElse2AndNeverFail) {
    WriteFile("GB", {
                        TypedSection("GBID", "1", {{"SITEID", "17"}, {"TYPE", "1"}}),
                        TypedSection("GBID", "2", {{"BEGIN_KM", "20"}, {"TYPE", "2"}}),
                        TypedSection("GBID", "3", {{"BEGIN_KM", "30"}, {"TYPE", "01"}}),
                        TypedSection("GBID", "4", {{"BEGIN_KM", "40"}}),
                    });
    const auto context = RunWorker(ImportCrosstie);
    EXPECT_EQ(Sections(L"APR_CROSSTIE", L"enu_crosstie_type_id"),
              (Table{{L"10", L"100", L"99", L"200", L"1", L"1", L"1"},
                     {L"20", L"100", L"99", L"200", L"2", L"2", L"2"},
                     {L"30", L"100", L"99", L"200", L"2", L"3", L"3"},
                     {L"40", L"100", L"99", L"200", L"2", L"4", L"4"}}));
    EXPECT_EQ(Report("gb"), (std::vector<std::string>{"I|-1|Тип шпал: полный импорт||0|0|",
                                                      "I|-1|Импортировано типов шпал: 4 из 4||40|100|"}));
    // The package version is kept under the same entity name that the report uses.
    EXPECT_EQ(Value(L"select ekasui_ver from SRV_EKASUI where entity = 'gb'"), L"2024-03-01 10:00");
}

TEST_F(SectionTypes, FasteningsMapTheirTypesAndKeepReversedSections) {
    WriteFile("SCR", {
                         TypedSection("SCRID", "1", {{"SITEID", "17"}, {"TYPE", "0"}}),
                         TypedSection("SCRID", "2", {{"BEGIN_KM", "12"}, {"TYPE", "3"}}),
                         // An end before the start, and a metre of 5000, go in unchanged.
                         TypedSection("SCRID", "3",
                                 {{"BEGIN_KM", "14"}, {"BEGIN_M", "5000"}, {"END_KM", "13"}, {"TYPE", "10"}}),
                         TypedSection("SCRID", "4", {{"TYPE", "11"}}),
                         TypedSection("SCRID", "5", {{"TYPE", "-1"}}),
                         // A bad type and a bad row stamp: only the type is reported.
                         TypedSection("SCRID", "6", {{"TYPE", "x"}, {"ROWSTAMP", "abc"}}),
                         TypedSection("SCRID", "7", {{"BEGIN_M", "1.5"}, {"TYPE", "x"}}),
                     });
    dbtest::LogCapture log;
    RunWorker(ImportRailsBrace);
    EXPECT_EQ(Sections(L"APR_RAILS_BRACE", L"enu_brace_type_id"),
              (Table{{L"10", L"100", L"99", L"200", L"15", L"1", L"1"},
                     {L"12", L"100", L"99", L"200", L"17", L"2", L"2"},
                     {L"14", L"5000", L"13", L"200", L"14", L"3", L"3"}}));
    // Row 7 has both a bad metre and a bad type: the metre is reported, so it is checked before
    // the type, and this row alone makes the wrong-number count of 1. The position in its line
    // still shows metre 100, as in the row before.
    EXPECT_EQ(Report("scr"), (std::vector<std::string>{
                                 "I|-1|Тип скреплений: полный импорт||0|0|",
                                 "E|-7|Ошибочный тип: 11 Направление-путь: 1001 - 1|1001 - 1|10|100|4",
                                 "E|-7|Ошибочный тип: -1 Направление-путь: 1001 - 1|1001 - 1|10|100|5",
                                 "E|-7|Ошибочный тип: x Направление-путь: 1001 - 1|1001 - 1|10|100|",
                                 "E|-7|Ошибочный начальный метр: 1.5 Направление-путь: 1001 - 1|1001 - 1|10|100|7",
                                 "I|-1|Импортировано типов скреплений: 3 из 7, с ошибочным числом: 1||10|100|",
                             }));
    // The unreadable stamp of row 6 leaves the last field of its report line empty; its text is
    // found in the debug log.
    const auto debug = log.Lines(4);
    EXPECT_NE(std::find(debug.begin(), debug.end(), L"RS: abc"), debug.end());
}

TEST_F(SectionTypes, RailsSkipId3) {
    WriteFile("RLT", {
                         TypedSection("RLTID", "1", {{"SITEID", "17"}, {"TYPE", "0"}}),
                         TypedSection("RLTID", "2", {{"BEGIN_KM", "12"}, {"END_KM", "12"}, {"TYPE", "3"}}),
                         TypedSection("RLTID", "3", {{"TYPE", "4"}}),
                     });
    RunWorker(ImportRailsSections);
    // Type 0 becomes 1 and type 3 becomes 5, since the ids leave out 3 after type 1. Type 4 is the
    // first one past the range.
    EXPECT_EQ(Sections(L"APR_RAILS_SECTIONS", L"enu_rails_type_id"),
              (Table{{L"10", L"100", L"99", L"200", L"1", L"1", L"1"},
                     {L"12", L"100", L"12", L"200", L"5", L"2", L"2"}}));
    EXPECT_EQ(Report("rlt"), (std::vector<std::string>{
                                 "I|-1|Тип рельсов: полный импорт||0|0|",
                                 "E|-7|Ошибочный тип рельсов: 4 Направление-путь: 1001 - 1|1001 - 1|10|100|3",
                                 "I|-1|Импортировано типов рельсов: 2 из 3||10|100|",
                             }));
}

TEST_F(SectionTypes, WayCategoriesReportAndLogTheRowStampDifferently) {
    std::vector<PackageRow> rows = {TypedSection("CATID", "1", {{"SITEID", "17"}, {"CAT", "3"}})};
    for (int km = 2; km <= 5; ++km)
        rows.push_back(
            TypedSection("CATID", std::to_string(km), {{"BEGIN_KM", std::to_string(km * 10)}, {"CAT", "1"}}));
    rows.push_back(TypedSection("CATID", "6", {}));
    rows.push_back(TypedSection("CATID", "7", {{"BEGIN_KM", "70"}, {"CAT", "2"}, {"ROWSTAMP", "abc"}}));
    // Index 4 is the row with CATID 5, and its first attribute is the id, because the builder puts
    // it first. ROWSTAMP was set from the same text but stays 5, so the report can name the row by
    // it.
    rows[4][0].second = "x";
    WriteFile("CAT", rows);
    dbtest::LogCapture log;
    const auto context = RunWorker(ImportWayCat);
    EXPECT_EQ(Rows(L"select start_km, enu_waycat_id, rowstamp from APR_WAYCAT order by start_km"),
              (Table{{L"10", L"3", L"1"},
                     {L"20", L"1", L"2"},
                     {L"30", L"1", L"3"},
                     {L"40", L"1", L"4"},
                     {L"70", L"2", L"NULL"}}));
    // The bad id is found before the row's position is taken over: its line shows kilometre 40 of
    // the row before, not its own 50. The missing category is found later, so row 6 shows its own
    // 10. A bad stamp is just a warning here: row 7 is stored with a null stamp and counts among
    // the 5.
    EXPECT_EQ(Report("cat"),
              (std::vector<std::string>{
                  "I|-1|Категория пути: полный импорт||0|0|",
                  "E|-4|Ошибочный ID у записи с ROWSTAMP = 5|1001 - 1|40|100|5",
                  "E|-7|Ошибочная категория пути: (не указано) Направление-путь: 1001 - 1|1001 - 1|10|100|6",
                  "W|-7|CAT: ROWSTAMP не является целым числом: abc|1001 - 1|70|100|",
                  "I|-1|Импортировано категорий пути: 5 из 7||70|100|",
              }));
    const auto errors = log.Lines(1);
    EXPECT_NE(std::find(errors.begin(), errors.end(), L"CAT: : ROWSTAMP не является целым числом: abc"),
              errors.end());
    EXPECT_EQ(context->m_importSummary, L" • категорий пути: 5 из 7\n");
}

TEST_F(SectionTypes, WayClassesKeepTheirVersionUnderTheEntityClass) {
    // The two stored versions show which key the worker uses. The one under frags is later than
    // the rows' dates and the package version, whereas the one under class is earlier than both.
    // At the end class has moved to the package version and frags is unchanged.
    Exec(
        L"insert into SRV_EKASUI(adm_road_id, entity, ekasui_ver) values((select id from ADM_ROAD), 'frags', "
        L"'2099-01-01 00:00')");
    Exec(
        L"insert into SRV_EKASUI(adm_road_id, entity, ekasui_ver) values((select id from ADM_ROAD), 'class', "
        L"'2024-01-01 00:00')");
    WriteFile(
        "FRAGS",
        {
            TypedSection("FRAGSID", "1",
                    {{"SITEID", "17"}, {"ISDELETE", "0"}, {"CLASS", "0"}, {"HRONODATE", "2024-02-01T00:00:00"}}),
            // The worker writes any whole number; the database refuses an unknown class.
            TypedSection("FRAGSID", "2", {{"BEGIN_KM", "20"}, {"CLASS", "-5"}, {"HRONODATE", "2024-02-01T00:00:00"}}),
            TypedSection("FRAGSID", "3", {{"BEGIN_KM", "30"}, {"CLASS", "1.0"}, {"HRONODATE", "2024-02-01T00:00:00"}}),
            TypedSection("FRAGSID", "4",
                    {{"BEGIN_KM", "40"}, {"CLASS", "0"}, {"ROWSTAMP", "r"}, {"HRONODATE", "2024-02-01T00:00:00"}}),
        },
        "2024-02-02 00:00");
    auto context = MakeContext();
    context->m_updateMode = true;
    dbtest::LogCapture log;
    RunWorker(ImportWayClass, *context);
    // The class number is stored as it stands, without a mapping: 0 stays 0. Row 3 fails because
    // 1.0 is not written as a whole number, and row 4 is stored in spite of its bad stamp.
    EXPECT_EQ(Rows(L"select start_km, enu_wayclass_id, bpd_id from APR_WAYCLASS order by start_km"),
              (Table{{L"10", L"0", L"1"}, {L"40", L"0", L"4"}}));
    const auto report = Report("class");
    // Stops the test on a wrong number of lines, since the checks below index the report.
    ASSERT_EQ(report.size(), 5u) << testing::PrintToString(report);
    EXPECT_EQ(report[0], "I|-1|Класс пути: обновление||0|0|");
    EXPECT_EQ(report[1].rfind("E|-32766|", 0), 0u) << report[1];
    EXPECT_EQ(report[2], "E|-7|Ошибочный класс пути: 1.0 Направление-путь: 1001 - 1|1001 - 1|30|100|3");
    EXPECT_EQ(report[3], "W|-7|FRAGS: ROWSTAMP не является целым числом: r|1001 - 1|40|100|");
    EXPECT_EQ(report[4], "I|-1|Импортировано классов путей: 2 из 4||40|100|");
    EXPECT_EQ(Rows(L"select entity, ekasui_ver from SRV_EKASUI order by entity"),
              (Table{{L"class", L"2024-02-02 00:00"}, {L"frags", L"2099-01-01 00:00"}}));
}

TEST_F(SectionTypes, AFailedDeleteIsReportedExceptForWayCategories) {
    Exec(L"create exception SECTION_KEPT 'kept'");
    // Each table needs a period for the way, as a section refers to one by its id; the trigger
    // then makes the delete of a section in that table fail.
    for (const wchar_t* table : {L"APR_CROSSTIE", L"APR_WAYCAT"}) {
        Exec(std::wstring(L"insert into ") + table +
             L"_PERIOD(adm_way_id, start_date, end_date) values((select id "
             L"from ADM_WAY), '1970-01-01', '9999-12-31')");
        Exec(std::wstring(L"create trigger ") + table + L"_KEEP for " + table +
             L" before delete as begin exception SECTION_KEPT; end");
    }
    // The id 9 matches the id in the packages below. The trigger fires for a row being deleted, so
    // without a stored section 9 nothing would fail.
    Exec(
        L"insert into APR_CROSSTIE(apr_crosstie_period_id, start_km, start_m, end_km, end_m, "
        L"enu_crosstie_type_id, bpd_id) values((select id from APR_CROSSTIE_PERIOD), 1, 0, 2, 0, 1, 9)");
    Exec(
        L"insert into APR_WAYCAT(apr_waycat_period_id, start_km, start_m, end_km, end_m, enu_waycat_id, bpd_id) "
        L"values((select id from APR_WAYCAT_PERIOD), 1, 0, 2, 0, 1, 9)");
    WriteFile("GB", {TypedSection("GBID", "9", {{"SITEID", "17"}, {"ISDELETE", "1"}})});
    WriteFile("CAT", {TypedSection("CATID", "9", {{"SITEID", "17"}, {"ISDELETE", "1"}})});
    dbtest::LogCapture log;
    RunWorker(ImportCrosstie);
    RunWorker(ImportWayCat);
    // Both reports open as an update although the test sets no update mode; the rows carry
    // ISDELETE. The sleeper worker adds a warning for the failed delete, while the way category
    // report below has just its opening and closing lines.
    EXPECT_EQ(Report("gb"), (std::vector<std::string>{
                                "I|-1|Тип шпал: обновление||0|0|",
                                "W|-5|Ошибка удаления записи с ROWSTAMP = 9|1001 - 1|0|0|9",
                                "I|-1|Импортировано типов шпал: 0 из 1||0|0|",
                            }));
    EXPECT_EQ(Report("cat"), (std::vector<std::string>{
                                 "I|-1|Категория пути: обновление||0|0|",
                                 "I|-1|Импортировано категорий пути: 0 из 1||0|0|",
                             }));
    const auto debug = log.Lines(4);
    EXPECT_EQ(std::count(debug.begin(), debug.end(), L"ROWSTAMP: 9"), 2) << "both failures are logged";
    // The category report does not show the failure, so the surviving row proves that the delete
    // did not happen.
    EXPECT_EQ(Value(L"select count(*) from APR_WAYCAT"), L"1");
}

}  // namespace
