// The worker of the non-standard kilometres, run on the test's thread with
// its start gate open.
#include <gtest/gtest.h>

#include "baselib/text.h"
#include "common/dbsupport.h"
#include "implib/ekasui/ekasuikmworker.h"
#include "implib/importfixture.h"

namespace {

using implibtest::PackageRow;
using Table = std::vector<std::vector<std::wstring>>;

// A full row for direction 1001 that is valid by default. Values in given replace the defaults, so
// a test names only what it wants to differ. SITEID is not among the defaults: tests put it in the
// first row of the file, or leave it out to see the road missed.
PackageRow Km(const std::string& id, const std::string& way, const std::string& km, const PackageRow& given = {}) {
    return implibtest::Merged({{"KMID", id},
                               {"UP_NOM", "1001"},
                               {"PUT_NOM", way},
                               {"KM", km},
                               {"LENGTH", "1000"},
                               {"BEGIN_M", "0"},
                               {"END_M", "1000"}},
                              given);
}

// Fixture of the kilometre tests. Only the road is ready after SetUp; each test adds its own ways,
// periods and stored kilometres, runs Import and then reads the tables, the report and the log.
class KmImport : public implibtest::ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
    }
    // A period of the way in TPL_NST_KM_PERIOD; its id.
    std::wstring AddPeriod(const std::wstring& wayId, const std::wstring& start, const std::wstring& end) {
        // The id is read back by way and start date, so two periods of one way must not share a
        // start.
        Exec(L"insert into TPL_NST_KM_PERIOD(adm_way_id, start_date, end_date) values(" + wayId + L", '" + start +
             L"', '" + end + L"')");
        return Value(L"select id from TPL_NST_KM_PERIOD where adm_way_id = " + wayId + L" and start_date = '" +
                     start + L"'");
    }
    // A kilometre, its absolute start set afterwards (the trigger clears the
    // starts of the way on every insert).
    void AddKm(const std::wstring& periodId, int km, int bpdId, const std::wstring& absStart = L"null") {
        Exec(L"insert into TPL_NST_KM(tpl_nst_km_period_id, km, start_m, end_m, len, bpd_id) values(" + periodId +
             L", " + std::to_wstring(km) + L", 0, 1000, 1000, " + std::to_wstring(bpdId) + L")");
        // The update goes by bpd_id alone and so reaches every kilometre with that bpd_id, in
        // whatever period. absStart is SQL text, which is why the default is the word null.
        Exec(L"update TPL_NST_KM set abs_start = " + absStart + L" where bpd_id = " + std::to_wstring(bpdId));
    }
    // Way, kilometre and bpd_id of every kilometre, in that order.
    Table Kilometres() {
        // The first column joins the way with the start of its period, as in "1001 - 1
        // 1960-01-01", so that kilometres in different periods of one way can be told apart. The
        // fourth column is the row stamp.
        return Rows(
            L"select d.code || ' - ' || w.code || ' ' || cast(p.start_date as varchar(10)), k.km, "
            L"k.bpd_id, k.rowstamp from TPL_NST_KM k join TPL_NST_KM_PERIOD p on p.id = "
            L"k.tpl_nst_km_period_id join ADM_WAY w on w.id = p.adm_way_id join ADM_DIRECTION d on d.id = "
            L"w.adm_direction_id order by 1, 2, 3");
    }
    std::wstring TriggerInactive() {
        // In Firebird's system table 0 means the trigger is active. A full load works with it off,
        // so the tests check for 0 after a run, failed runs included.
        return Value(
            L"select rdb$trigger_inactive from rdb$triggers where rdb$trigger_name = "
            L"'TRG_AFTERINS_NON_STD_KM'");
    }
    // No filter by road is needed while the fixture has a single one. An empty string means that
    // no version has been stored.
    std::wstring StoredVersion() { return Value(L"select ekasui_ver from SRV_EKASUI where entity = 'km'"); }
    void Import(VEKASUIImportContext& context) { RunWorker(ImportKm, context); }
};

TEST_F(KmImport, AFullLoadReplacesTheKilometresOfTheWaysInTheFile) {
    // Way 2 is given no period here, yet its kilometre 502 is expected in one that begins on
    // 1970-01-01.
    const std::wstring way1 = AddWay(L"1001", L"1"), way2 = AddWay(L"1001", L"2"), other = AddWay(L"1002", L"1");
    // Three stored kilometres show how far the replacement goes: 400, in the current period of a
    // way in the file, is removed; 300, in an older period of the same way, stays; 401, on a way
    // the file does not mention, stays too.
    AddKm(AddPeriod(way1, L"1970-01-01", L"9999-12-31"), 5, 400);
    AddKm(AddPeriod(way1, L"1960-01-01", L"1969-12-31"), 1, 300, L"123");
    AddKm(AddPeriod(other, L"1970-01-01", L"9999-12-31"), 7, 401);
    // Of six rows three are loaded: 501, 502 and 504, the last with only a warning for its missing
    // ROWSTAMP. 503 has a letter in its kilometre, and 506 is one above the largest 32-bit signed
    // integer, 2147483647; these two are the wrong numbers counted. The row with ID x is refused
    // as well, but stays out of that count.
    WriteFile("KM", {
                        Km("501", "1", "5",
                           {{"SITEID", "17"}, {"ROWSTAMP", "11"}, {"LENGTH", "1100"}, {"END_M", "1100"}}),
                        // ISDELETE of a later row does not matter in a full load.
                        Km("502", "2", "3", {{"ROWSTAMP", "12"}, {"ISDELETE", "1"}, {"BEGIN_M", "10"}}),
                        Km("503", "1", "12a", {{"ROWSTAMP", "13"}}),
                        Km("504", "1", "6"),
                        Km("x", "1", "8", {{"ROWSTAMP", "15"}}),
                        Km("506", "1", "2147483648", {{"ROWSTAMP", "16"}}),
                    });
    auto context = MakeContext();
    // A commit after every row: the full load's mark outlives each one.
    context->m_commitInterval = 0;
    dbtest::LogCapture log;
    Import(*context);

    // A refused row can be shown at the place of the row before it. The line for 12a has 3 and 10,
    // the kilometre and starting metre of 502, because its own kilometre could not be read. The
    // row with ID x has kilometre 8 but is shown at 6, the place of 504, as its ID fails before
    // its kilometre is taken.
    EXPECT_EQ(Report("km"), (std::vector<std::string>{
                                "I|-1|Нестандартные километры: полный импорт||||",
                                "E|-7|Ошибочный номер километра: 12a|1001 - 1|3|10|",
                                "W|-7|KM: ROWSTAMP не указан|1001 - 1|6|0|",
                                "E|-4|Ошибочный ID у записи с ROWSTAMP = 15||6|0|",
                                "E|-7|Ошибочный номер километра: 2147483648|1001 - 1|6|0|",
                                "I|-1|Импортировано нестандартных километров: 3 из 6, с ошибочным числом: 2||6|0|",
                            }));
    EXPECT_EQ(Kilometres(), (Table{
                                {L"1001 - 1 1960-01-01", L"1", L"300", L"NULL"},
                                {L"1001 - 1 1970-01-01", L"5", L"501", L"11"},
                                {L"1001 - 1 1970-01-01", L"6", L"504", L"NULL"},
                                {L"1001 - 2 1970-01-01", L"3", L"502", L"12"},
                                {L"1002 - 1 1970-01-01", L"7", L"401", L"NULL"},
                            }));
    // Kilometre 300 lies on the same way as the new 501 and 504. Had the trigger fired on their
    // inserts, it would have cleared this 123.
    EXPECT_EQ(Value(L"select abs_start from TPL_NST_KM where bpd_id = 300"), L"123")
        << "the trigger did not fire for the loaded rows";
    EXPECT_EQ(TriggerInactive(), L"0");
    EXPECT_EQ(StoredVersion(), L"2024-03-01 10:00");
    EXPECT_EQ(context->m_importSummary, L" • нестандартных километров: 3 из 6, с ошибочным числом: 2\n");
    // Refused rows count as processed too.
    EXPECT_EQ(context->m_processedRows, 6u);

    // The log says more than the report: it gives the bad ID itself and its way, where the report
    // only points to the ROWSTAMP.
    const auto errors = log.Lines(1);
    for (const wchar_t* line : {
             L"Ошибочный номер километра: 12a. Путь 1, направление 1001. Данный километр не загружен.",
             L"Ошибочный ID: x Направление-путь: 1001 - 1 RS: 15",
             L"Ошибочный номер километра: 2147483648. Путь 1, направление 1001. Данный километр не загружен.",
         })
        EXPECT_NE(std::find(errors.begin(), errors.end(), line), errors.end()) << WStringToUTF8(line);
    // Here the absent stamp is written as NULL, which is allowed in the debug log; the report line
    // for the same row says in words that it is not given.
    const auto debug = log.Lines(4);
    EXPECT_NE(std::find(debug.begin(), debug.end(), L">>>ImportKm()"), debug.end());
    EXPECT_NE(std::find(debug.begin(), debug.end(), L"RS: NULL"), debug.end()) << "the row stamp warning";
}

// An absent attribute and a blank one are the same empty value, told as
// such and never as the text "NULL"; ISDELETE chooses the mode by being there
// (with any value but "NULL", which an export writes for a full package).
TEST_F(KmImport, AnAbsentAttributeIsToldAsEmpty) {
    AddPeriod(AddWay(L"1001", L"1"), L"1970-01-01", L"9999-12-31");
    const std::string noRoad = "E|-23|Файл KM.xml: дорога не указана (нет SITEID)||||";
    // Each case gives the attributes of a single row and the first report line expected from the
    // run: the mode chosen or, with no usable SITEID, the refusal.
    const struct {
        const char* name;
        PackageRow given;
        std::string first;
    } cases[] = {
        {"ISDELETE absent", {{"SITEID", "17"}, {"ROWSTAMP", "1"}}, "I|-1|Нестандартные километры: полный импорт||||"},
        {"ISDELETE NULL", {{"SITEID", "17"}, {"ROWSTAMP", "1"}, {"ISDELETE", "NULL"}},
         "I|-1|Нестандартные километры: полный импорт||||"},
        {"ISDELETE 0", {{"SITEID", "17"}, {"ROWSTAMP", "1"}, {"ISDELETE", "0"}},
         "I|-1|Нестандартные километры: обновление||||"},
        {"ISDELETE empty", {{"SITEID", "17"}, {"ROWSTAMP", "1"}, {"ISDELETE", ""}},
         "I|-1|Нестандартные километры: обновление||||"},
        {"SITEID absent", {{"ROWSTAMP", "1"}}, noRoad},
        {"SITEID empty", {{"SITEID", ""}, {"ROWSTAMP", "1"}}, noRoad},
        {"SITEID blank", {{"SITEID", " \t"}, {"ROWSTAMP", "1"}}, noRoad},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile("KM", {Km("1", "1", "5", c.given)});
        // The cases share one database and the report grows from run to run, so the length before
        // the run marks where this case's lines begin.
        const size_t before = Report("km").size();
        // The context is made alike for every case, so the mode named in the first line follows
        // from ISDELETE in the file.
        auto context = MakeContext();
        Import(*context);
        const auto report = Report("km");
        // An assertion that stops the test, because the next line reads the row at that index.
        ASSERT_GT(report.size(), before);
        EXPECT_EQ(report[before], c.first);
        for (const std::string& row : report) EXPECT_EQ(row.find("NULL"), std::string::npos) << row;
    }
}

// What the passport CSV refuses is refused here too, named by its attribute
// and counted under its reason, none of it left to the server: a kilometre
// or a length below zero, a letter in a number.
TEST_F(KmImport, ANegativeOrLetteredKilometreOrLengthIsRefusedAndCounted) {
    const std::wstring way = AddWay(L"1001", L"1");
    AddPeriod(way, L"1970-01-01", L"9999-12-31");
    // The last row has the letter O in place of the first zero of 1000.
    WriteFile("KM", {
                        Km("1", "1", "5", {{"SITEID", "17"}, {"ROWSTAMP", "1"}}),
                        Km("2", "1", "-6", {{"ROWSTAMP", "2"}}),
                        Km("3", "1", "7", {{"LENGTH", "-1000"}, {"ROWSTAMP", "3"}}),
                        Km("4", "1", "8", {{"LENGTH", "1O00"}, {"ROWSTAMP", "4"}}),
                    });
    auto context = MakeContext();
    Import(*context);
    EXPECT_EQ(Kilometres(), (Table{{L"1001 - 1 1970-01-01", L"5", L"1", L"1"}}));
    const auto report = Report("km");
    // The kilometre is taken before the length. The row with -6 is therefore shown at 5, the place
    // of the row before it, while the two bad lengths are shown at their own kilometres, 7 and 8.
    // The count of 3 joins one bad kilometre and two bad lengths.
    EXPECT_EQ(std::vector<std::string>(report.begin() + 1, report.end()),
              (std::vector<std::string>{
                  "E|-7|Ошибочный номер километра: -6|1001 - 1|5|0|",
                  "E|-7|Ошибочная длина километра: -1000|1001 - 1|7|0|",
                  "E|-7|Ошибочная длина километра: 1O00|1001 - 1|8|0|",
                  "I|-1|Импортировано нестандартных километров: 1 из 4, с ошибочным числом: 3||8|0|",
              }));
    EXPECT_EQ(context->m_importSummary, L" • нестандартных километров: 1 из 4, с ошибочным числом: 3\n");
}

TEST_F(KmImport, RefusedValuesNameTheirKilometre) {
    const std::wstring way = AddWay(L"1001", L"1");
    AddPeriod(way, L"1970-01-01", L"9999-12-31");
    // Every row is for kilometre 4, so the messages differ only in the value refused. Rows 1 to 3
    // fail while their numbers are read. Row 4 has good numbers but starts at 900 and ends at 100,
    // which only the server refuses. Row 5 is good and shows that the run goes on after a failed
    // insert.
    WriteFile("KM", {
                        Km("1", "1", "4", {{"SITEID", "17"}, {"LENGTH", "10.5"}, {"ROWSTAMP", "9"}}),
                        Km("2", "1", "4", {{"BEGIN_M", "0x"}, {"ROWSTAMP", "9"}}),
                        Km("3", "1", "4", {{"END_M", "-"}, {"ROWSTAMP", "9"}}),
                        // The database's own checks refuse what it forbids.
                        Km("4", "1", "4", {{"BEGIN_M", "900"}, {"END_M", "100"}, {"ROWSTAMP", "9"}}),
                        Km("5", "1", "4", {{"ROWSTAMP", "9"}}),
                    });
    auto context = MakeContext();
    dbtest::LogCapture log;
    Import(*context);
    const auto report = Report("km");
    // One opening line, three wrong numbers, one refusal by the server and one closing line. The
    // indexes used below rely on this count.
    ASSERT_EQ(report.size(), 6u) << testing::PrintToString(report);
    EXPECT_EQ(std::vector<std::string>(report.begin() + 1, report.begin() + 4),
              (std::vector<std::string>{
                  "E|-7|Ошибочная длина километра: 10.5|1001 - 1|4|0|",
                  "E|-7|Ошибочный начальный метр: 0x|1001 - 1|4|0|",
                  "E|-7|Ошибочный конечный метр: -|1001 - 1|4|0|",
              }));
    // The rest of this line is the server's own text, so only its code and the kind of constraint
    // are compared.
    EXPECT_EQ(report[4].rfind("E|-32766|", 0), 0u) << report[4];
    EXPECT_NE(report[4].find("CHECK constraint"), std::string::npos) << report[4];
    // The row refused by the server is missing from the loaded ones but is not counted as a wrong
    // number: 1 loaded and 3 wrong out of 5.
    EXPECT_EQ(report[5], "I|-1|Импортировано нестандартных километров: 1 из 5, с ошибочным числом: 3||4|0|");
    const auto errors = log.Lines(1);
    EXPECT_NE(std::find(errors.begin(), errors.end(),
                        L"Ошибочная длина километра: 10.5. Путь 1, направление 1001, километр №4. Данный "
                        L"километр не загружен."),
              errors.end());
    // The report keeps the failed statement with its values filled in, so the row can be found
    // again. The period id comes from the database, where the test made just one period.
    EXPECT_EQ(Value(L"select sql_string from SRV_REPORT where code_bug = -32766"),
              L"INSERT INTO TPL_NST_KM(tpl_nst_km_period_id, km, start_m, end_m, len, rowstamp, bpd_id) values(" +
                  Value(L"select id from TPL_NST_KM_PERIOD") + L", 4, 900, 100, 1000, 9, 4)");
}

// Runs one update package for both tests, which differ only in whether row dates are heeded. All
// checks common to the two are made inside RunUpdate.
class KmUpdate : public KmImport {
protected:
    // An update package against a stored version of 2024-03-01 10:00; the
    // bpd_ids of the kilometres afterwards.
    std::vector<std::wstring> RunUpdate(bool ignoreDates) {
        const std::wstring way = AddWay(L"1001", L"1");
        const std::wstring old = AddPeriod(way, L"1960-01-01", L"1969-12-31");
        const std::wstring current = AddPeriod(way, L"1970-01-01", L"9999-12-31");
        AddKm(old, 1, 700);
        // 700 stands in both periods, so its absence afterwards shows that a delete goes by bpd_id
        // and is not limited to the current period.
        AddKm(current, 1, 700);
        AddKm(current, 3, 701);
        // 702 is not in the package. Its absolute start is there to be cleared by the trigger once
        // new kilometres are inserted on the way.
        AddKm(old, 2, 702, L"123");
        Exec(
            L"insert into SRV_EKASUI(adm_road_id, entity, ekasui_ver) values((select id from ADM_ROAD), 'km', "
            L"'2024-03-01 10:00')");
        Exec(L"create exception KM_KEPT 'kept'");
        // Only the delete of 701 fails. That stands for a row the server will not let go, and the
        // run must get past it.
        Exec(
            L"create trigger KM_KEEP for TPL_NST_KM before delete as begin if (old.bpd_id = 701) then "
            L"exception KM_KEPT; end");
        // Against the stored 2024-03-01 10:00, 801 is newer, 802 is older and 803 is exactly
        // equal. The equal one is loaded in both modes, so only a strictly older row is skipped.
        // Of the deletes, 700 succeeds, z has no usable ID and 701 is refused by the trigger
        // above.
        WriteFile(
            "KM",
            {
                Km("801", "1", "10",
                   {{"SITEID", "17"}, {"ISDELETE", "0"}, {"ROWSTAMP", "1"}, {"HRONODATE", "2024-03-02T00:00:00"}}),
                Km("700", "1", "1", {{"ISDELETE", "1"}, {"HRONODATE", "2024-03-05T00:00:00"}}),
                Km("802", "1", "11", {{"HRONODATE", "2024-02-28T09:00:00"}, {"ROWSTAMP", "2"}}),
                Km("803", "1", "12", {{"HRONODATE", "2024-03-01T10:00:00"}, {"ROWSTAMP", "3"}}),
                Km("z", "1", "13", {{"ISDELETE", "1"}, {"HRONODATE", "2024-03-05T00:00:00"}}),
                Km("701", "1", "3", {{"ISDELETE", "1"}, {"HRONODATE", "2024-03-05T00:00:00"}, {"ROWSTAMP", "16"}}),
            },
            "2024-03-09 08:00");
        auto context = MakeContext();
        context->m_updateMode = true;
        context->m_ignoreHronoDate = ignoreDates;
        Import(*context);
        // Deletes do not add to the imported count. With dates ignored it is 3, for 801, 802 and
        // 803; otherwise it is 2, with 802 counted apart. The bad ID and the refused delete leave
        // lines of their own but do not end the run.
        EXPECT_EQ(Report("km"), (std::vector<std::string>{
                                    "I|-1|Нестандартные километры: обновление||||",
                                    "E|-4|Ошибочный ID у записи с ROWSTAMP = NULL||12|0|",
                                    "W|-5|Ошибка удаления записи с ROWSTAMP = 16||12|0|",
                                    ignoreDates ? "I|-1|Импортировано нестандартных километров: 3 из 6||12|0|"
                                                : "I|-1|Импортировано нестандартных километров: 2 из 6, не новее "
                                                  "версии в базе: 1||12|0|",
                                }));
        EXPECT_EQ(TriggerInactive(), L"0");
        // A full load would have kept the 123, since it inserts with the trigger off.
        EXPECT_EQ(Value(L"select abs_start from TPL_NST_KM where bpd_id = 702"), L"NULL")
            << "the trigger stays on in an update";
        // The version moves on to that of the package even though two of its rows failed.
        EXPECT_EQ(StoredVersion(), L"2024-03-09 08:00");
        std::vector<std::wstring> kept;
        for (const auto& row : Rows(L"select bpd_id from TPL_NST_KM order by bpd_id")) kept.push_back(row[0]);
        return kept;
    }
};

// 701 is still there because its delete was refused, 702 because the package does not name it. 700
// is gone from both periods, and 802 was too old.
TEST_F(KmUpdate, DeletesByBpdIdAndSkipsRowsOlderThanTheStoredVersion) {
    EXPECT_EQ(RunUpdate(false), (std::vector<std::wstring>{L"701", L"702", L"801", L"803"}));
}

TEST_F(KmUpdate, IgnoringTheDatesLoadsOlderRows) {
    EXPECT_EQ(RunUpdate(true), (std::vector<std::wstring>{L"701", L"702", L"801", L"802", L"803"}));
}

TEST_F(KmImport, EveryEarlyEndCommitsItsReportAndClearsTheRunningFlag) {
    // Each file ends the run before any row is loaded, and exactly one report line must tell why.
    // An empty file text means that no file is written at all. The road code with an apostrophe
    // must come out as a road not found, not as an SQL error.
    struct Case {
        const char* what;
        std::string file;
        std::string row;
        // What the results box is told; nothing but for a file read without rows.
        std::wstring summary;
    } cases[] = {
        {"no file", "", "E|-2|Файл KM.xml не существует.||||", L""},
        {"another root", implibtest::Utf8Xml("<KMX_result><km SITEID=\"17\"/></KMX_result>"),
         "E|-3|Файл KM.xml не загружен.||||", L""},
        {"no row", implibtest::Utf8Xml("<KM_result VersionDate=\"1\"></KM_result>"),
         "W|-3|Файл KM.xml прочитан, строк в нём нет||||", L" • Файл KM.xml прочитан, строк в нём нет\n"},
        {"not XML", "<KM_result><km", "E|-3|Файл KM.xml не загружен.||||", L""},
        {"a road the database lacks", implibtest::PackageFileXml("KM", {Km("1", "1", "1", {{"SITEID", "99"}})}),
         "E|-23|В БД ЗЕМТ-7 отсутствуют дорога с номером 99||||", L""},
        {"a road code with an apostrophe",
         implibtest::PackageFileXml("KM", {Km("1", "1", "1", {{"SITEID", "1'7"}})}),
         "E|-23|В БД ЗЕМТ-7 отсутствуют дорога с номером 1'7||||", L""},
    };
    // The way exists, so the two cases with a foreign road code fail on the road alone.
    AddWay(L"1001", L"1");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes the file of the case before; in the first case there is none and the result does
        // not matter.
        std::remove(package_.File("KM.xml").c_str());
        if (!c.file.empty()) package_.Write("KM.xml", c.file);
        const size_t before = Report("km").size();
        auto context = MakeContext();
        Import(*context);
        const auto report = Report("km");
        // Compares everything the run added, so a second line, such as an opening or closing one,
        // would fail the case too.
        EXPECT_EQ(std::vector<std::string>(report.begin() + long(before), report.end()),
                  std::vector<std::string>{c.row});
        EXPECT_EQ(context->m_importSummary, c.summary);
    }
    EXPECT_EQ(Value(L"select count(*) from TPL_NST_KM"), L"0");
    // A run that ends early must not store a version, or a later update would measure its rows
    // against a package that was never loaded.
    EXPECT_EQ(StoredVersion(), L"");
    EXPECT_EQ(TriggerInactive(), L"0");
}

TEST_F(KmImport, AFailureOutsideTheRowsStillTurnsTheTriggerOnAndCommits) {
    const std::wstring way = AddWay(L"1001", L"1");
    AddKm(AddPeriod(way, L"1970-01-01", L"9999-12-31"), 5, 400);
    Exec(L"create exception KM_KEPT 'kilometres kept'");
    // This trigger refuses every delete, so the full load fails while clearing the way's old
    // kilometre 400, a step that belongs to no single row of the file.
    Exec(L"create trigger KM_KEEP for TPL_NST_KM before delete as begin exception KM_KEPT; end");
    WriteFile("KM", {Km("501", "1", "5", {{"SITEID", "17"}})});
    auto context = MakeContext();
    dbtest::LogCapture log;
    Import(*context);
    const auto report = Report("km");
    // The opening line and the error: there is no closing line with counts, because the run did
    // not get that far.
    ASSERT_EQ(report.size(), 2u);
    EXPECT_EQ(report[0], "I|-1|Нестандартные километры: полный импорт||||");
    EXPECT_EQ(report[1].rfind("E|", 0), 0u) << report[1];
    EXPECT_NE(report[1].find("kilometres kept"), std::string::npos) << report[1];
    // The full load had switched the trigger off by then. Left off, it would no longer clear
    // absolute starts on later inserts by anyone.
    EXPECT_EQ(TriggerInactive(), L"0") << "the trigger is on again";
    // The old kilometre is still there and 501 was not added, so the failed replacement left the
    // way as it was.
    EXPECT_EQ(Value(L"select bpd_id from TPL_NST_KM"), L"400");
    EXPECT_EQ(StoredVersion(), L"") << "the run did not finish";
    EXPECT_FALSE(log.Lines(1).empty());
    // Only the beginning is compared, as the server's message follows it.
    EXPECT_EQ(context->m_importSummary.rfind(L" • Файл KM.xml загружен не до конца: ", 0), 0u)
        << "the box names what the run could not load: " << WStringToUTF8(context->m_importSummary);
}

}  // namespace
