// The worker frame on its telling members, the RFID marks and the GNSS
// points, run on the test's thread with the start gate open.
#include <gtest/gtest.h>

#include <algorithm>

#include "baselib/text.h"
#include "common/dbsupport.h"
#include "common/test_support.h"
#include "implib/ekasui/ekasuipointworkers.h"
#include "implib/importfixture.h"

namespace {

using implibtest::PackageRow;
using Table = std::vector<std::vector<std::wstring>>;

// One row of a point file, the attributes given replacing the defaults.
PackageRow NamedPoint(const std::string& idName, const std::string& id, const PackageRow& given) {
    // The default place is way 1001 - 1 at 12 km 5 m. SITEID is not among the defaults; the tests
    // that use these rows give it on the first one.
    return implibtest::Merged({{idName, id}, {"UP_NOM", "1001"}, {"PUT_NOM", "1"}, {"KM", "12"}, {"M", "5"}},
                              given);
}
PackageRow Rfid(const std::string& id, PackageRow given = {}) { return NamedPoint("RFIDID", id, std::move(given)); }
PackageRow Gnss(const std::string& id, PackageRow given = {}) { return NamedPoint("GNSSID", id, std::move(given)); }

using testing_support::Contains;

// Only the road is set up here. The tests add the ways themselves, since some depend on a way or
// direction that is not there yet. Each writes a package file, runs a worker on it and reads the
// outcome back from the tables, the report, the log or the context's summary.
class PointImport : public implibtest::ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
    }
    // The joins climb from a mark through its period and way to the direction, so the first column
    // names the way as the report does. Ordering by bpd_id gives the file's order as long as the
    // ids rise with the rows.
    Table Marks() {
        return Rows(
            L"select d.code || ' - ' || w.code, r.km, r.m, r.name, r.rowstamp, r.bpd_id from APR_RFID r join "
            L"APR_RFID_PERIOD p on p.id = r.apr_rfid_period_id join ADM_WAY w on w.id = p.adm_way_id join "
            L"ADM_DIRECTION d on d.id = w.adm_direction_id order by r.bpd_id");
    }
};

// Of nine rows four are stored (1, 2, 7, 9), three have a bad number (3, 4, 5), one has too long
// an ID (6) and one is refused by the database (8). A bad ROWSTAMP does not cost the mark: row 1
// is stored with NULL and a warning. Row 8 repeats the place and ID of row 1, since 12.50 equals
// 12,5, but differs in RFIDID and ROWSTAMP.
TEST_F(PointImport, RfidValuesAndTheRowsThatFail) {
    AddWay(L"1001", L"1");
    WriteFile("RFID", {
                          Rfid("1", {{"SITEID", "17"}, {"M", "12,5"}, {"ID", "A-1"}, {"ROWSTAMP", "abc"}}),
                          Rfid("2", {{"M", "30"}, {"ROWSTAMP", "2"}}),
                          Rfid("3", {{"M", "1e300"}, {"ROWSTAMP", "3"}}),
                          Rfid("4", {{"M", "nan"}, {"ROWSTAMP", "4"}}),
                          Rfid("5", {{"KM", "12a"}, {"ROWSTAMP", "5"}}),
                          Rfid("6", {{"ID", std::string(300, 'n')}, {"ROWSTAMP", "6"}}),
                          Rfid("7", {{"KM", "13"}, {"ID", "B"}, {"ROWSTAMP", "7"}}),
                          // The first mark's key again with another row: refused, the run goes on.
                          Rfid("8", {{"M", "12.50"}, {"ID", "A-1"}, {"ROWSTAMP", "8"}}),
                          Rfid("9", {{"KM", "14"}, {"M", "-0,5"}, {"ID", "C"}, {"ROWSTAMP", "9"}}),
                      });
    dbtest::LogCapture log;
    const auto context = RunWorker(ImportRFID);

    EXPECT_EQ(Marks(), (Table{
                           {L"1001 - 1", L"12", L"12.50", L"A-1", L"NULL", L"1"},
                           {L"1001 - 1", L"12", L"30.00", L"", L"2", L"2"},
                           {L"1001 - 1", L"13", L"5.00", L"B", L"7", L"7"},
                           {L"1001 - 1", L"14", L"-0.50", L"C", L"9", L"9"},
                       }));
    const auto report = Report("rfid");
    ASSERT_EQ(report.size(), 8u) << testing::PrintToString(report);
    // A row whose kilometre or metre cannot be read is reported at the last good place, here 12 km
    // 30 m from row 2. Row 6 has sound numbers and shows its own metre 5; its ID of 300 characters
    // is cut to 40 in the text.
    EXPECT_EQ(std::vector<std::string>(report.begin(), report.begin() + 6),
              (std::vector<std::string>{
                  "I|-1|RFID: полный импорт||0|0|",
                  // 12,5 is 12.50 in the table and metre 13 in the report.
                  "W|-7|RFID: ROWSTAMP не является целым числом: abc|1001 - 1|12|13|",
                  "E|-7|Ошибочный метр: 1e300 Направление-путь: 1001 - 1|1001 - 1|12|30|3",
                  "E|-7|Ошибочный метр: nan Направление-путь: 1001 - 1|1001 - 1|12|30|4",
                  "E|-7|Ошибочный километр: 12a Направление-путь: 1001 - 1|1001 - 1|12|30|5",
                  "E|-7|Поле «ID (RFID.xml)»: значение «" + std::string(40, 'n') +
                      "…» длиннее допустимого: 300 знаков при допустимых 257|1001 - 1|12|5|6",
              }));
    EXPECT_EQ(report[6], "E|-32766|RFID.xml, путь 1 направления 1001, 12 км 13 м: строка не занесена: в базе данных "
                         "для этого места уже записаны другие значения|1001 - 1|12|13|");
    // Halves are rounded away from zero for the report: metre 12.5 is 13 in the row above, and
    // -0.5 from row 9 is -1 here. The long ID of row 6 has no count of its own, so 4, 1 and 3 make
    // only 8 of the 9 rows.
    EXPECT_EQ(report[7], "I|-1|Импортировано RFID-меток: 4 из 9, в базе другие значения: 1, с ошибочным числом: 3||14|-1|");
    EXPECT_EQ(context->m_importSummary, L" • RFID-меток: 4 из 9, в базе другие значения: 1, с ошибочным числом: 3\n");
    // The file's version is recorded although five of its rows were not stored.
    EXPECT_EQ(Value(L"select ekasui_ver from SRV_EKASUI where entity = 'rfid'"), L"2024-03-01 10:00");

    // The warning about ROWSTAMP is logged at the same level as the errors, so one list serves for
    // both.
    const auto errors = log.Lines(1);
    EXPECT_TRUE(Contains(errors, L"RFID: ROWSTAMP не является целым числом: abc"));
    EXPECT_TRUE(Contains(errors, L"Ошибочный метр: 1e300 Направление-путь: 1001 - 1"));
    EXPECT_TRUE(Contains(log.Lines(4), L">>>ImportRFID()"));
    EXPECT_TRUE(Contains(errors, L"RFID.xml, путь 1 направления 1001, 12 км 13 м: строка не занесена: в базе данных "
                                 L"для этого места уже записаны другие значения"));
    EXPECT_TRUE(Contains(log.Lines(3), L"Импортировано RFID-меток: 4 из 9, в базе другие значения: 1, с ошибочным числом: 3"));
}

// An absent attribute is the empty value a blank one is: a mark without its
// ID is stored as one with an empty ID, never named "NULL", and a missing
// kilometre or metre is told as not given.
TEST_F(PointImport, AnAbsentValueIsTheEmptyOneNeverTheTextNull) {
    AddWay(L"1001", L"1");
    WriteFile("RFID", {
                          implibtest::Without(Rfid("1", {{"SITEID", "17"}, {"KM", "21"}, {"ROWSTAMP", "1"}}), "ID"),
                          Rfid("2", {{"KM", "22"}, {"ID", ""}, {"ROWSTAMP", "2"}}),
                          implibtest::Without(Rfid("3", {{"ROWSTAMP", "3"}}), "KM"),
                          implibtest::Without(Rfid("4", {{"ROWSTAMP", "4"}}), "M"),
                      });
    RunWorker(ImportRFID);
    // The angle brackets tell an empty name from a missing one: in SQL a concatenation with NULL
    // is itself NULL and would not read <>.
    EXPECT_EQ(Rows(L"select km, '<' || name || '>' from APR_RFID order by km"),
              (Table{{L"21", L"<>"}, {L"22", L"<>"}}));
    const auto report = Report("rfid");
    // rfind from position 0 matches only at the start of the row, so the way, place and ROWSTAMP
    // that follow do not matter. One row lacks KM and one lacks M, hence exactly one report of
    // each kind.
    for (const std::string refusal : {"E|-7|Ошибочный километр: (не указано) ", "E|-7|Ошибочный метр: (не указано) "})
        EXPECT_EQ(std::count_if(report.begin(), report.end(),
                                [&](const std::string& row) { return row.rfind(refusal, 0) == 0; }),
                  1)
            << refusal << "\n" << testing::PrintToString(report);
    for (const std::string& row : report) EXPECT_EQ(row.find("NULL"), std::string::npos) << row;
}

// A direction or way code that is absent is the empty value a blank one is:
// the row is refused before any look-up, told by field, file and ROWSTAMP
// with the schema's sentence, and no direction or way "NULL" is sought or
// made; a direction whose name is blanks is told once with its ways; the
// sound row is stored.
TEST_F(PointImport, AnAbsentOrBlankCodeIsRefusedByFieldFileAndRowstamp) {
    AddWay(L"1001", L"1");
    // Each row has its own ROWSTAMP, 11 to 16, by which a refusal is matched to its row. Rows 1
    // and 2 have no direction code, 3 and 4 no way code, 5 is sound, and 6 names a direction the
    // database lacks.
    WriteFile("RFID", {
                          implibtest::Without(Rfid("1", {{"SITEID", "17"}, {"ROWSTAMP", "11"}}), "UP_NOM"),
                          Rfid("2", {{"UP_NOM", " "}, {"ROWSTAMP", "12"}}),
                          implibtest::Without(Rfid("3", {{"ROWSTAMP", "13"}}), "PUT_NOM"),
                          Rfid("4", {{"PUT_NOM", "  "}, {"ROWSTAMP", "14"}}),
                          Rfid("5", {{"ID", "A"}, {"ROWSTAMP", "15"}}),
                          Rfid("6", {{"UP_NOM", "3003"}, {"ROWSTAMP", "16"}}),
                      });
    // UP.xml names direction 3003 with blanks only.
    const auto context = MakeContext();
    context->m_directionNames = {{L"1001", L"Москва - Тверь"}, {L"3003", L" "}};
    RunWorker(ImportRFID, *context);
    EXPECT_EQ(Marks(), (Table{{L"1001 - 1", L"12", L"5.00", L"A", L"15", L"5"}}));
    // Still just the direction and way that AddWay made: neither the refused codes nor 3003, whose
    // name is blank, has added a row.
    EXPECT_EQ(Rows(L"select code from ADM_DIRECTION"), (Table{{L"1001"}}));
    EXPECT_EQ(Rows(L"select code from ADM_WAY"), (Table{{L"1"}}));
    const std::string direction = "Код направления не должен быть пустым символом или пробелом";
    const std::string way = "Код пути не должен быть пустым символом или пробелом";
    // An absent code is told as having no value, while a blank one is quoted as it was written,
    // with one space for row 2 and two for row 4.
    const std::vector<std::string> refusals = {
        "Поле «UP_NOM (RFID.xml)»: нет значения. " + direction + " ROWSTAMP = 11.",
        "Поле «UP_NOM (RFID.xml)»: значение « » пусто. " + direction + " ROWSTAMP = 12.",
        "Поле «PUT_NOM (RFID.xml)»: нет значения. " + way + " ROWSTAMP = 13.",
        "Поле «PUT_NOM (RFID.xml)»: значение «  » пусто. " + way + " ROWSTAMP = 14.",
    };
    const auto report = Report("rfid");
    for (const std::string& refusal : refusals)
        EXPECT_EQ(std::count_if(report.begin(), report.end(),
                                [&](const std::string& row) { return row.rfind("E|-7|" + refusal, 0) == 0; }),
                  1)
            << refusal << "\n" << testing::PrintToString(report);
    for (const std::string& row : report) EXPECT_EQ(row.find("NULL"), std::string::npos) << row;
    // The direction with the blank name is told ahead of the count, and its row 6 is one of the
    // five missing from 1 of 6.
    EXPECT_EQ(context->m_importSummary,
              L" • направление 3003 не загружено, а с ним его пути и всё, что на них: Поле «NAME (UP.xml)»: значение "
              L"« » пусто. Название направления не должно быть пустым символом или пробелом\n"
              L" • RFID-меток: 1 из 6\n");
}

// Latitude and longitude are required, altitude is not: rows 2, 4 and 5 are refused for a
// coordinate that is absent or no number, while row 3 is stored without a height and gets a
// warning. Rows 6 and 7 share a way that cannot be resolved, which leaves 2 of 7.
TEST_F(PointImport, GnssValuesAndItsOwnTexts) {
    AddWay(L"1001", L"1");
    WriteFile(
        "GNSS",
        {
            Gnss("1", {{"SITEID", "17"}, {"LAT", "55,75"}, {"LON", "37,62"}, {"HGT", "150,5"}, {"ROWSTAMP", "1"}}),
            Gnss("2", {{"M", "6"}, {"LAT", "55,75,1"}, {"LON", "37"}, {"ROWSTAMP", "2"}}),
            Gnss("3", {{"M", "7"}, {"LAT", "55"}, {"LON", "37"}, {"ROWSTAMP", "3"}}),
            Gnss("4", {{"M", "8"}, {"LON", "37"}, {"ROWSTAMP", "4"}}),
            Gnss("5", {{"M", "9"}, {"LAT", "55"}, {"LON", "x"}, {"ROWSTAMP", "5"}}),
            // A direction the database lacks and the package does not name.
            Gnss("6", {{"UP_NOM", "2002"}, {"LAT", "1"}, {"LON", "1"}, {"ROWSTAMP", "6"}}),
            Gnss("7", {{"UP_NOM", "2002"}, {"LAT", "1"}, {"LON", "1"}, {"ROWSTAMP", "7"}}),
        });
    dbtest::LogCapture log;
    const auto context = RunWorker(ImportGNSS);
    // coalesce turns a NULL altitude into -1, a value that no row of the file gives.
    EXPECT_EQ(Rows(L"select km, m, latitude, longitude, coalesce(altitude, -1), bpd_id from APR_GNSS order by "
                   L"bpd_id"),
              (Table{{L"12", L"5.00", L"55.75", L"37.62", L"150.5", L"1"},
                     {L"12", L"7.00", L"55", L"37", L"-1", L"3"}}));
    // Direction 2002 is reported at 12|9, left over from row 5, because the way is resolved before
    // the kilometre and metre of row 6 are taken. The closing line has no count of bad numbers,
    // although three coordinates were refused.
    EXPECT_EQ(Report("gnss"), (std::vector<std::string>{
                                  "I|-1|ГНСС: полный импорт||0|0|",
                                  "E|-7|Ошибочная широта: 55,75,1 Направление-путь: 1001 - 1|1001 - 1|12|6|2",
                                  "W|-7|Ошибочная высота: (не указано) Направление-путь: 1001 - 1|1001 - 1|12|7|3",
                                  "E|-7|Ошибочная широта: (не указано) Направление-путь: 1001 - 1|1001 - 1|12|8|4",
                                  "E|-7|Ошибочная долгота: x Направление-путь: 1001 - 1|1001 - 1|12|9|5",
                                  "E|-6|Не удалось определить период ГНСС 1 направления 2002||12|9|",
                                  "I|-1|Импортировано ГНСС: 2 из 7||12|9|",
                              }));
    const auto errors = log.Lines(1);
    EXPECT_TRUE(
        Contains(errors, L"Не удалось определить период ГНСС 1 направления 2002ГНСС этого пути не загружен."));
    EXPECT_EQ(std::count(errors.begin(), errors.end(),
                         L"Не удалось определить период ГНСС 1 направления 2002ГНСС этого пути не загружен."),
              1)
        << "one report for the way, its second row skipped silently";
    EXPECT_EQ(context->m_importSummary, L" • ГНСС: 2 из 7\n");
}

// The ways are added with types 0, 1 and 2. Item 1 loads type 0 and item 2 loads types 1 and 2;
// both need the type from the context, so row 5 is refused with a warning once 9999 has none
// there. Items 0 and 4 do not ask for the type and give no warning.
TEST_F(PointImport, WayModesFilterTheRows) {
    AddWay(L"1001", L"1", 0);
    AddWay(L"3001", L"1", 1);
    AddWay(L"3001", L"2", 1);
    AddWay(L"4001", L"1", 2);
    AddWay(L"9999", L"1", 0);
    WriteFile("RFID", {
                          Rfid("1", {{"SITEID", "17"}, {"ROWSTAMP", "1"}}),
                          Rfid("2", {{"UP_NOM", "3001"}, {"ROWSTAMP", "2"}}),
                          Rfid("3", {{"UP_NOM", "3001"}, {"PUT_NOM", "2"}, {"ROWSTAMP", "3"}}),
                          Rfid("4", {{"UP_NOM", "4001"}, {"ROWSTAMP", "4"}}),
                          Rfid("5", {{"UP_NOM", "9999"}, {"ROWSTAMP", "5"}}),
                      });
    // The report carries the kilometre and metre of the last row that had them.
    const std::string unknown = "W|-27|Не удалось определить тип направления 9999. Направление не загружено.||";
    // loaded lists the bpd_id of the marks that must be stored. Item 4 picks a single way, the
    // second of the pairs, 3001 - 1, and so loads row 2 alone.
    struct Case {
        int item;
        std::vector<std::wstring> loaded;
        std::vector<std::string> warnings;
    } cases[] = {
        {0, {L"1", L"2", L"3", L"4", L"5"}, {}},
        {1, {L"1"}, {unknown + "12|5|"}},
        {2, {L"2", L"3", L"4"}, {unknown + "12|5|"}},
        // The choices are the database's pairs in order: 1001-1, 3001-1, 3001-2, …
        {4, {L"2"}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.item);
        // A load clears only the ways it takes, so marks from the case before would stay on the
        // ways left out and pass for loaded ones.
        Exec(L"delete from APR_RFID");
        Exec(L"delete from SRV_REPORT");
        auto context = MakeContext();
        // The package gives no type for 9999.
        context->m_directionKinds.erase(L"9999");
        ASSERT_TRUE(context->SelectWayItem(c.item));
        RunWorker(ImportRFID, *context);
        std::vector<std::wstring> loaded;
        for (const auto& row : Rows(L"select bpd_id from APR_RFID order by bpd_id")) loaded.push_back(row[0]);
        EXPECT_EQ(loaded, c.loaded);
        std::vector<std::string> warnings;
        for (const std::string& row : Report("rfid"))
            if (row.rfind("W|", 0) == 0) warnings.push_back(row);
        EXPECT_EQ(warnings, c.warnings);
        EXPECT_EQ(context->m_processedRows, 5u) << "every row counts";
    }
}

// Rows 1 and 3 belong to way 1001 - 1, with a row of 1001 - 2 between them. If coming back to a
// way cleared it again, mark a would be gone. Way 1002 - 1 has no row and keeps its old mark.
// Marks a and c share way, kilometre and metre but differ in ID, so both can be stored.
TEST_F(PointImport, AFullLoadClearsEachWaysPeriodOnceAndKeepsOtherWays) {
    const std::wstring ways[] = {AddWay(L"1001", L"1"), AddWay(L"1001", L"2"), AddWay(L"1002", L"1")};
    for (const std::wstring& way : ways) {
        Exec(L"insert into APR_RFID_PERIOD(adm_way_id, start_date, end_date) values(" + way +
             L", '1970-01-01', '9999-12-31')");
        // The bpd_id is the digits 90 followed by the way's id, for example 903 for id 3. That
        // keeps the old marks apart and sorts them after the imported 1, 2 and 3.
        Exec(
            L"insert into APR_RFID(apr_rfid_period_id, km, m, name, bpd_id) values((select id from "
            L"APR_RFID_PERIOD where adm_way_id = " +
            way + L"), 1, 1, 'old', 90" + way + L")");
    }
    WriteFile("RFID", {
                          Rfid("1", {{"SITEID", "17"}, {"ID", "a"}, {"ROWSTAMP", "1"}}),
                          Rfid("2", {{"PUT_NOM", "2"}, {"ID", "b"}, {"ROWSTAMP", "2"}}),
                          Rfid("3", {{"ID", "c"}, {"ROWSTAMP", "3"}}),
                      });
    RunWorker(ImportRFID);
    EXPECT_EQ(Marks(), (Table{
                           {L"1001 - 1", L"12", L"5.00", L"a", L"1", L"1"},
                           {L"1001 - 2", L"12", L"5.00", L"b", L"2", L"2"},
                           {L"1001 - 1", L"12", L"5.00", L"c", L"3", L"3"},
                           {L"1002 - 1", L"1", L"1.00", L"old", L"NULL", L"90" + ways[2]},
                       }));
}

// ISDELETE on the first row makes the run an update, so the way is not cleared. Mark 40 is
// deleted, x is no number and gives an error, and 42 is held by the trigger and gives a warning.
// Row 4 is still inserted after both failures, beside the old mark with the same bpd_id.
TEST_F(PointImport, UpdatesDeleteByBpdId) {
    const std::wstring way = AddWay(L"1001", L"1");
    Exec(L"insert into APR_RFID_PERIOD(adm_way_id, start_date, end_date) values(" + way +
         L", '1970-01-01', '9999-12-31')");
    // The subselect needs no condition because the table holds a single period; with a second one
    // it would return two rows and the insert would fail.
    for (int id : {40, 41, 42})
        Exec(
            L"insert into APR_RFID(apr_rfid_period_id, km, m, name, bpd_id) values((select id from "
            L"APR_RFID_PERIOD), 1, 1, 'm" +
            std::to_wstring(id) + L"', " + std::to_wstring(id) + L")");
    Exec(L"create exception RFID_KEPT 'kept'");
    Exec(
        L"create trigger RFID_KEEP for APR_RFID before delete as begin if (old.bpd_id = 42) then "
        L"exception RFID_KEPT; end");
    WriteFile("RFID", {
                          Rfid("40", {{"SITEID", "17"}, {"ISDELETE", "1"}, {"ROWSTAMP", "1"}}),
                          Rfid("x", {{"ISDELETE", "1"}, {"ROWSTAMP", "2"}}),
                          Rfid("42", {{"ISDELETE", "1"}, {"ROWSTAMP", "3"}}),
                          // Any other ISDELETE is an insert; nothing is deleted for it.
                          Rfid("41", {{"ISDELETE", "0"}, {"ID", "new"}, {"ROWSTAMP", "4"}}),
                      });
    dbtest::LogCapture log;
    RunWorker(ImportRFID);
    EXPECT_EQ(Rows(L"select bpd_id, name from APR_RFID order by bpd_id, name"),
              (Table{{L"41", L"m41"}, {L"41", L"new"}, {L"42", L"m42"}}));
    // The failed deletions are reported at 0|0 although their rows carry 12 and 5, as no place has
    // been taken yet. The inserted row then supplies 12|5, and it alone is counted: deleting 40
    // adds nothing to 1 of 4.
    EXPECT_EQ(Report("rfid"), (std::vector<std::string>{
                                  "I|-1|RFID: обновление||0|0|",
                                  "E|-4|Ошибочный ID у записи с ROWSTAMP = 2|1001 - 1|0|0|2",
                                  "W|-5|Ошибка удаления записи с ROWSTAMP = 3|1001 - 1|0|0|3",
                                  "I|-1|Импортировано RFID-меток: 1 из 4||12|5|",
                              }));
    EXPECT_TRUE(Contains(log.Lines(1), L"Ошибочный ID: x Направление-путь: 1001 - 1RS: 2"));
    EXPECT_TRUE(Contains(log.Lines(4), L"ROWSTAMP: 3"));
}

// Direction 5005 exists but its way 9 does not, so the worker has to insert the way and the
// trigger refuses it. The failure is kept for the way: row 2 brings no second report, and the run
// still ends with its closing line.
TEST_F(PointImport, AServerErrorWhileResolvingAPeriodIsItsFailure) {
    Exec(L"insert into ADM_DIRECTION(code, name, enu_dir_type_id) values('5005', 'Станция', 1)");
    Exec(L"create exception WAY_REFUSED 'no new ways'");
    Exec(L"create trigger WAY_REFUSE for ADM_WAY before insert as begin exception WAY_REFUSED; end");
    WriteFile("RFID", {
                          Rfid("1", {{"SITEID", "17"}, {"UP_NOM", "5005"}, {"PUT_NOM", "9"}, {"ROWSTAMP", "1"}}),
                          Rfid("2", {{"UP_NOM", "5005"}, {"PUT_NOM", "9"}, {"ROWSTAMP", "2"}}),
                      });
    dbtest::LogCapture log;
    RunWorker(ImportRFID);
    EXPECT_EQ(Report("rfid"), (std::vector<std::string>{
                                  "I|-1|RFID: полный импорт||0|0|",
                                  "E|-6|Не удалось определить период RFID-меток 9 направления 5005||0|0|",
                                  "I|-1|Импортировано RFID-меток: 0 из 2||0|0|",
                              }));
    const auto errors = log.Lines(1);
    EXPECT_TRUE(Contains(errors,
                         L"Не удалось определить период RFID-меток 9 направления 5005. RFID-метки этого "
                         L"пути не загружены."));
    // The server's own message goes to the log while the report has only the general sentence. It
    // is sought inside the lines, since other text may surround it.
    EXPECT_TRUE(std::any_of(errors.begin(), errors.end(), [](const std::wstring& line) {
        return line.find(L"no new ways") != std::wstring::npos;
    }));
}

// The two sizes lie on either side of the limit: 10001 inserts pass without an intermediate
// commit, 10002 bring exactly one. The second run finds the marks of the first on the same way
// and, being a full load, clears them before it inserts.
TEST_F(PointImport, TheTransactionIsCommittedRetainingAfterEvery10002ndInsert) {
    AddWay(L"1001", L"1");
    for (int rows : {10001, 10002}) {
        SCOPED_TRACE(rows);
        std::string body = "<RFID_result VersionDate=\"2024-03-01 10:00\">\n";
        // The counter serves as RFIDID and as metre, so no two marks share a place although ID and
        // ROWSTAMP are the same throughout, and each row counts as an insert.
        for (int i = 0; i < rows; ++i)
            body += "<rfid SITEID=\"17\" RFIDID=\"" + std::to_string(i) +
                    "\" UP_NOM=\"1001\" PUT_NOM=\"1\" KM=\"1\" M=\"" + std::to_string(i) +
                    "\" ID=\"n\" ROWSTAMP=\"1\"/>\n";
        package_.Write("RFID.xml", implibtest::Utf8Xml(body + "</RFID_result>\n"));
        // A new capture for each size keeps the commits of one run out of the other's count.
        dbtest::LogCapture log;
        const auto context = RunWorker(ImportRFID);
        const auto debug = log.Lines(4);
        // A retaining commit makes the work lasting but leaves the transaction open for the next
        // inserts. The test knows it by the start of its log line and ignores the rest.
        const auto retaining = std::count_if(debug.begin(), debug.end(), [](const std::wstring& line) {
            return line.rfind(L"Подтверждение транзакции без закрытия: ", 0) == 0;
        });
        EXPECT_EQ(retaining, rows == 10001 ? 0 : 1);
        // The totals run on across the intermediate commit, so the rows before and after it are
        // all counted.
        EXPECT_EQ(context->m_importSummary,
                  L" • RFID-меток: " + std::to_wstring(rows) + L" из " + std::to_wstring(rows) + L"\n");
    }
}

}  // namespace
