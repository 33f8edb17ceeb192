// The speed workers: permitted speeds with the fast train kinds.
#include <gtest/gtest.h>

#include <algorithm>

#include "baselib/text.h"
#include "common/dbsupport.h"
#include "implib/ekasui/ekasuispeedworkers.h"
#include "implib/importfixture.h"

namespace {

using implibtest::PackageRow;
using Table = std::vector<std::vector<std::wstring>>;
using Lines = std::vector<std::string>;

// A stretch of way 1001 - 1 with all eight speeds, the fast ones "0".
PackageRow Stretch(const std::string& id, const std::string& km, const PackageRow& given) {
    // The id fills both VUSID and ROWSTAMP, so an expected row normally ends in the same number
    // twice, as rowstamp and bpd_id. The section runs from metre 0 to metre 900 of one kilometre.
    // A value in given replaces the default; an empty string keeps the attribute in the row but
    // leaves it without a value.
    return implibtest::Merged({{"SITEID", "17"},
                               {"VUSID", id},
                               {"UP_NOM", "1001"},
                               {"PUT_NOM", "1"},
                               {"BEGIN_KM", km},
                               {"BEGIN_M", "0"},
                               {"END_KM", km},
                               {"END_M", "900"},
                               {"VPASS", "120"},
                               {"VGR", "80"},
                               {"VPOR", "60"},
                               {"VSAPS", "0"},
                               {"VLAST", "0"},
                               {"VSTRIJ", "0"},
                               {"VALLEGRO", "0"},
                               {"VALLEGRO_NK", "0"},
                               {"ROWSTAMP", id}},
                              given);
}

// The row without the named attributes.
PackageRow WithoutAny(PackageRow row, std::initializer_list<std::string> names) {
    // Takes the attributes out altogether, where an override in Stretch can only blank them. The
    // row is a copy, so the caller's stays as it was, and a name the row does not have changes
    // nothing.
    std::erase_if(row, [&](const auto& a) { return std::find(names.begin(), names.end(), a.first) != names.end(); });
    return row;
}

// Fixture with one road and one way, 1001 - 1, which is the way Stretch names. A test writes a
// package file, runs the worker and compares the tables and the report read back from the
// database. Cells are compared as text, and a database null appears as the word NULL.
class Speeds : public implibtest::ImportTest {
protected:
    void SetUp() override {
        // The base fixture goes first, because the statements below already use its helpers and
        // its database.
        ImportTest::SetUp();
        // The road code has to agree with the SITEID of the rows that Stretch and Restriction
        // build.
        Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
        way_ = AddWay(L"1001", L"1");
    }
    // speed1, speed2 and speed3 hold VPASS, VGR and VPOR, so an unchanged Stretch reads back as
    // 120, 80, 60. Sorting by bpd_id, which comes from VUSID, gives a fixed order to compare with.
    Table Ordinary() { return Rows(L"select start_km, speed1, speed2, speed3, rowstamp, bpd_id from APR_SPEED order by bpd_id"); }
    // Fast train rows with the train type of their period.
    Table Fast() {
        // The train type is stored on the period and not on the speed, hence the join. In the
        // expected rows type 4 comes from VSAPS, 5 from VSTRIJ and 6 from VLAST. The second sort
        // key settles the order when one stretch has speeds of several kinds.
        return Rows(
            L"select p.enu_type_train_id, s.start_km, s.start_m, s.end_km, s.end_m, s.speed, s.rowstamp, s.bpd_id "
            L"from APR_SPEED_TR s join APR_SPEED_TR_PERIOD p on p.id = s.apr_speed_tr_period_id "
            L"order by s.bpd_id, p.enu_type_train_id");
    }
    // Id of way 1001 - 1 as text, ready to be put into the SQL of tests that store periods before
    // the import.
    std::wstring way_;
};

// The total counts attempts, not file rows: four ordinary rows, plus 200, 220, x and 180 as fast
// speeds, make 8. Three ordinary rows and three fast speeds are stored, which gives 6. The two
// left over are x and 6.5, the numbers in error. A fast speed of "0" or an empty one adds nothing
// to either figure.
TEST_F(Speeds, OrdinaryAndFastSpeedsGoToTheirTablesAndBothCount) {
    // Stretch 2 pairs a good fast speed with a bad one and blanks VPASS; stretch 3 mixes blank and
    // missing attributes. Stretch 4 has a bad ordinary speed beside a good VALLEGRO_NK, to show
    // that the 150 is neither stored nor counted.
    WriteFile("VUS", {
                         Stretch("1", "10", {{"VSAPS", "200"}}),
                         Stretch("2", "11", {{"VSAPS", "220"}, {"VPASS", ""}, {"VLAST", "x"}}),
                         WithoutAny(Stretch("3", "12", {{"VSTRIJ", "180"}, {"VALLEGRO", ""}}), {"VGR", "VALLEGRO_NK"}),
                         Stretch("4", "13", {{"VPOR", "6.5"}, {"VALLEGRO_NK", "150"}, {"ROWSTAMP", "r"}}),
                     });
    dbtest::LogCapture log;
    const auto context = RunWorker(ImportSpeeds);
    // An absent speed is no speed; one that is no count refuses its row,
    // the fast speeds of that row with it.
    EXPECT_EQ(Ordinary(), (Table{{L"10", L"120", L"80", L"60", L"1", L"1"},
                                 {L"11", L"NULL", L"80", L"60", L"2", L"2"},
                                 {L"12", L"120", L"NULL", L"60", L"3", L"3"}}));
    // The x of stretch 2 costs just that one speed: its ordinary row and its 220 are stored all
    // the same. Stretch 4 has no row here because its ordinary speeds were refused first.
    EXPECT_EQ(Fast(), (Table{{L"4", L"10", L"0", L"10", L"900", L"200", L"1", L"1"},
                             {L"4", L"11", L"0", L"11", L"900", L"220", L"2", L"2"},
                             {L"5", L"12", L"0", L"12", L"900", L"180", L"3", L"3"}}));
    // One period per kind that had a value, "x" of the Lastochka included.
    EXPECT_EQ(Rows(L"select enu_type_train_id from APR_SPEED_TR_PERIOD order by 1"), (Table{{L"4"}, {L"5"}, {L"6"}}));
    // Fields are severity, code, text, way, kilometre, metre and rowstamp. The last one is empty
    // for stretch 4, whose ROWSTAMP is the letter r. The closing line keeps the position of the
    // last stretch, 13 km.
    EXPECT_EQ(Report("vus"),
              (Lines{
                  "I|-1|Скорости: полный импорт||0|0|",
                  "E|-7|Ошибочная скорость (Ласточка): x Направление-путь: 1001 - 1|1001 - 1|11|0|2",
                  "E|-7|Ошибочная скорость (прж): 6.5 Направление-путь: 1001 - 1|1001 - 1|13|0|",
                  "I|-1|Импортировано скоростей: 6 из 8, с ошибочным числом: 2||13|0|",
              }));
    EXPECT_EQ(context->m_importSummary, L" • скоростей: 6 из 8, с ошибочным числом: 2\n");
    // Refused values do not hold back the version: the package's is recorded for the entity once
    // the import is through.
    EXPECT_EQ(Value(L"select ekasui_ver from SRV_EKASUI where entity = 'vus'"), L"2024-03-01 10:00");
}

// A speed or a kilometre the passport CSV refuses refuses its row here too,
// named by its attribute and counted under its reason: below zero, or with a
// letter in it.
TEST_F(Speeds, ANegativeOrLetteredSpeedOrKilometreRefusesItsRowAndIsCounted) {
    // The first value has a letter O between its digits. Stretches 1 to 3 fail in the ordinary
    // part and are refused whole, while stretch 4 fails in a fast speed and keeps its ordinary
    // row.
    WriteFile("VUS", {
                         Stretch("1", "10", {{"VPASS", "1O0"}}),
                         Stretch("2", "11", {{"VGR", "-80"}}),
                         Stretch("3", "-12", {}),
                         Stretch("4", "13", {{"VLAST", "-5"}}),
                         Stretch("5", "14", {}),
                     });
    const auto context = RunWorker(ImportSpeeds);
    EXPECT_EQ(Ordinary(), (Table{{L"13", L"120", L"80", L"60", L"4", L"4"}, {L"14", L"120", L"80", L"60", L"5", L"5"}}));
    EXPECT_EQ(Fast(), Table{});
    // The bad kilometre of stretch 3 is reported at 11 km, the position left by the stretch before
    // it, since its own could not be read. Five ordinary rows and the one fast speed -5 make 6
    // attempts; stretches 4 and 5 are the 2 imported.
    EXPECT_EQ(Report("vus"),
              (Lines{
                  "I|-1|Скорости: полный импорт||0|0|",
                  "E|-7|Ошибочная скорость (пасс): 1O0 Направление-путь: 1001 - 1|1001 - 1|10|0|1",
                  "E|-7|Ошибочная скорость (груз): -80 Направление-путь: 1001 - 1|1001 - 1|11|0|2",
                  "E|-7|Ошибочный начальный километр: -12 Направление-путь: 1001 - 1|1001 - 1|11|0|3",
                  "E|-7|Ошибочная скорость (Ласточка): -5 Направление-путь: 1001 - 1|1001 - 1|13|0|4",
                  "I|-1|Импортировано скоростей: 2 из 6, с ошибочным числом: 4||14|0|",
              }));
    EXPECT_EQ(context->m_importSummary, L" • скоростей: 2 из 6, с ошибочным числом: 4\n");
}

// A metre is any whole number, one below zero or with a sign included (a
// post a little before its kilometre's): the fast speeds of its row take the
// section the ordinary row took.
TEST_F(Speeds, AMetreBelowZeroOrSignedGoesToTheFastSpeedsAsToTheOrdinary) {
    // One stretch begins at metre -5, the other ends at "+900", which has to come back as plain
    // 900. Each has one fast speed, so that both tables can be compared for the same section.
    WriteFile("VUS", {
                         Stretch("1", "10", {{"BEGIN_M", "-5"}, {"VSAPS", "200"}}),
                         Stretch("2", "11", {{"END_M", "+900"}, {"VLAST", "150"}}),
                     });
    RunWorker(ImportSpeeds);
    // Ordinary() leaves out the metres, so the section is read here directly.
    EXPECT_EQ(Rows(L"select start_km, start_m, end_km, end_m from APR_SPEED order by bpd_id"),
              (Table{{L"10", L"-5", L"10", L"900"}, {L"11", L"0", L"11", L"900"}}));
    EXPECT_EQ(Fast(), (Table{{L"4", L"10", L"-5", L"10", L"900", L"200", L"1", L"1"},
                             {L"6", L"11", L"0", L"11", L"900", L"150", L"2", L"2"}}));
}

TEST_F(Speeds, AFileWithoutFastSpeedsLeavesTheStoredOnesAlone) {
    // A Sapsan period and one speed in it are stored beforehand. The speed gets bpd_id 77, a
    // number that does not occur in the file, so it can be told from anything the import might
    // add.
    Exec(L"insert into APR_SPEED_TR_PERIOD(adm_way_id, start_date, end_date, enu_type_train_id) values(" + way_ +
         L", '1970-01-01', '9999-12-31', 4)");
    Exec(
        L"insert into APR_SPEED_TR(apr_speed_tr_period_id, start_km, start_m, end_km, end_m, speed, bpd_id) "
        L"values((select id from APR_SPEED_TR_PERIOD), 1, 0, 2, 0, 250, 77)");
    // The five fast attributes are missing from the file, not merely "0" or blank. This is a full
    // import, and the stored fast speed must still survive it.
    WriteFile("VUS", {WithoutAny(Stretch("1", "10", {}), {"VSAPS", "VLAST", "VSTRIJ", "VALLEGRO", "VALLEGRO_NK"})});
    RunWorker(ImportSpeeds);
    EXPECT_EQ(Fast(), (Table{{L"4", L"1", L"0", L"2", L"0", L"250", L"NULL", L"77"}}));
    // The count is 1 of 1: the missing fast speeds are not attempts.
    EXPECT_EQ(Report("vus"), (Lines{"I|-1|Скорости: полный импорт||0|0|",
                                    "I|-1|Импортировано скоростей: 1 из 1||10|0|"}));
}

// A speed that cannot be read takes the fast speeds of its row with it, but a row the database
// refuses does not. Here 200 breaks the passenger limit and the ordinary insert fails, yet 250 is
// still stored for the Sapsan; 400 then fails on its own limit. That makes 1 of 3.
TEST_F(Speeds, FastSpeedsFollowAFailedRowInsertAndReportTheirOwnQuery) {
    // The database takes no passenger speed above 160 and no fast one above 350.
    WriteFile("VUS", {Stretch("1", "10", {{"VPASS", "200"}, {"VSAPS", "250"}, {"VLAST", "400"}})});
    RunWorker(ImportSpeeds);
    EXPECT_TRUE(Ordinary().empty());
    EXPECT_EQ(Fast(), (Table{{L"4", L"10", L"0", L"10", L"900", L"250", L"1", L"1"}}));
    const auto report = Report("vus");
    // An assertion and not an expectation, since the lines below index the report up to its fourth
    // entry.
    ASSERT_EQ(report.size(), 4u) << testing::PrintToString(report);
    EXPECT_EQ(report[1].rfind("E|", 0), 0u) << report[1];
    EXPECT_EQ(report[2].rfind("E|", 0), 0u) << report[2];
    // Sorted by id, the queries come in the order in which the errors were reported: the ordinary
    // insert, then the fast one.
    const auto sql = Rows(L"select sql_string from SRV_REPORT where type_bug = 'E' order by id");
    ASSERT_EQ(sql.size(), 2u);
    // The opening bracket is part of the search: APR_SPEED alone would also be found in a query on
    // APR_SPEED_TR.
    EXPECT_NE(sql[0][0].find(L"APR_SPEED("), std::wstring::npos) << WStringToUTF8(sql[0][0]);
    EXPECT_NE(sql[1][0].find(L"APR_SPEED_TR("), std::wstring::npos) << WStringToUTF8(sql[1][0]);
    EXPECT_EQ(report[3], "I|-1|Импортировано скоростей: 1 из 3||10|0|");
}

// Both stored periods run to 9999-12-31, so the worker cannot pick one for type 4. The attempts
// are two ordinary rows, two Sapsan speeds and one of 180, 5 in all; without the two Sapsan speeds
// 3 are imported.
TEST_F(Speeds, AnUnresolvedFastPeriodIsReportedOnceAndSilencesOnlyItsKind) {
    // Two current periods of type 4 make the way's Sapsan period ambiguous.
    for (const wchar_t* start : {L"'1970-01-01'", L"'2000-01-01'"})
        Exec(L"insert into APR_SPEED_TR_PERIOD(adm_way_id, start_date, end_date, enu_type_train_id) values(" +
             way_ + L", " + start + L", '9999-12-31', 4)");
    // The second stretch asks for the same Sapsan period again, which shows that the error is not
    // repeated for it.
    WriteFile("VUS", {Stretch("1", "10", {{"VSAPS", "200"}, {"VSTRIJ", "180"}}),
                      Stretch("2", "11", {{"VSAPS", "200"}})});
    RunWorker(ImportSpeeds);
    EXPECT_EQ(Fast(), (Table{{L"5", L"10", L"0", L"10", L"900", L"180", L"1", L"1"}}));
    EXPECT_EQ(Report("vus"),
              (Lines{"I|-1|Скорости: полный импорт||0|0|",
                     "E|-6|Не удалось определить период скоростей Сапсана пути 1 направления 1001|1001 - 1|10|0|",
                     "I|-1|Импортировано скоростей: 3 из 5||11|0|"}));
}

// Number 5 is deleted by the file, 6 is not mentioned in it and 7 is new. In update mode 6 has to
// stay in both tables, where a clearing import would have removed it.
TEST_F(Speeds, AnUpdateDeletesFromBothTablesAndClearsNothing) {
    Exec(L"insert into APR_SPEED_PERIOD(adm_way_id, start_date, end_date) values(" + way_ +
         L", '1970-01-01', '9999-12-31')");
    Exec(L"insert into APR_SPEED_TR_PERIOD(adm_way_id, start_date, end_date, enu_type_train_id) values(" + way_ +
         L", '1970-01-01', '9999-12-31', 4)");
    // The id serves as start kilometre and as bpd_id. The speeds and the rowstamp are not given,
    // so they read back as NULL, apart from the fast speed of 200.
    for (const wchar_t* id : {L"5", L"6"}) {
        Exec(std::wstring(L"insert into APR_SPEED(apr_speed_period_id, start_km, start_m, end_km, end_m, bpd_id) "
                          L"values((select id from APR_SPEED_PERIOD), ") +
             id + L", 0, 30, 0, " + id + L")");
        Exec(std::wstring(L"insert into APR_SPEED_TR(apr_speed_tr_period_id, start_km, start_m, end_km, end_m, "
                          L"speed, bpd_id) values((select id from APR_SPEED_TR_PERIOD), ") +
             id + L", 0, 30, 0, 200, " + id + L")");
    }
    // The ordinary table refuses every delete: the fast rows still go.
    Exec(L"create exception SPEED_KEPT 'kept'");
    // The exception raised before the delete makes the database reject it, so row 5 stays in
    // APR_SPEED. The worker must warn and go on to the fast table, not stop at the first failure.
    Exec(L"create trigger APR_SPEED_KEEP for APR_SPEED before delete as begin exception SPEED_KEPT; end");
    WriteFile("VUS", {Stretch("5", "10", {{"ISDELETE", "1"}}), Stretch("7", "11", {{"ISDELETE", "0"}, {"VSAPS", "210"}})});
    auto context = MakeContext();
    context->m_updateMode = true;
    RunWorker(ImportSpeeds, *context);
    EXPECT_EQ(Ordinary(), (Table{{L"5", L"NULL", L"NULL", L"NULL", L"NULL", L"5"},
                                 {L"6", L"NULL", L"NULL", L"NULL", L"NULL", L"6"},
                                 {L"11", L"120", L"80", L"60", L"7", L"7"}}));
    EXPECT_EQ(Fast(), (Table{{L"4", L"6", L"0", L"30", L"0", L"200", L"NULL", L"6"},
                             {L"4", L"11", L"0", L"11", L"900", L"210", L"7", L"7"}}));
    // The failed deletion counts as an attempt beside the two inserts of stretch 7, hence 2 of 3.
    // Its warning has position 0 and 0 and names the row by its ROWSTAMP.
    EXPECT_EQ(Report("vus"), (Lines{"I|-1|Скорости: обновление||0|0|",
                                    "W|-5|Ошибка удаления записи с ROWSTAMP = 5|1001 - 1|0|0|5",
                                    "I|-1|Импортировано скоростей: 2 из 3||11|0|"}));
}

// Two stretches with one fast speed each give four inserts, so the third brings one commit and the
// fourth none. If the ordinary inserts alone were counted there would be two, and no commit at
// all.
TEST_F(Speeds, FastInsertsCountTowardsTheCommit) {
    // Interval 1: a commit after every third insert that was tried.
    WriteFile("VUS", {Stretch("1", "10", {{"VSAPS", "200"}}), Stretch("2", "11", {{"VSAPS", "200"}})});
    auto context = MakeContext();
    context->m_commitInterval = 1;
    dbtest::LogCapture log;
    RunWorker(ImportSpeeds, *context);
    const auto debug = log.Lines(4);
    EXPECT_EQ(std::count_if(debug.begin(), debug.end(),
                            [](const std::wstring& l) {
                                return l.starts_with(L"Подтверждение транзакции без закрытия");
                            }),
              1);
}

PackageRow Restriction(const std::string& id, const std::string& km, const PackageRow& given) {
    // The default period is May 2024, with times of day that the stored dates drop. One SPEED
    // fills speed1, speed2 and speed3 alike. CODE is the id after a c, which makes it easy to
    // recognise in a report.
    return implibtest::Merged({{"SITEID", "17"},
                               {"WRNID", id},
                               {"UP_NOM", "1001"},
                               {"PUT_NOM", "1"},
                               {"B_DATE", "2024-05-01T00:00:00"},
                               {"E_DATE", "2024-05-31T23:59:59"},
                               {"KOD", "440"},
                               {"CODE", "c" + id},
                               {"BEGIN_KM", km},
                               {"BEGIN_M", "0"},
                               {"END_KM", km},
                               {"END_M", "500"},
                               {"SPEED", "40"},
                               {"ROWSTAMP", id}},
                              given);
}

// Takes over the road and the way of Speeds, since Restriction names the same ones.
class TempSpeeds : public Speeds {
protected:
    // Restrictions with the dates of their period.
    Table Stored() {
        // The casts give dates as text such as 2024-05-01, so they compare as plain strings.
        return Rows(
            L"select t.bpd_id, cast(p.start_date as varchar(10)), cast(p.end_date as varchar(10)), t.enu_tempspeed_reason_id, t.start_km, t.speed1, "
            L"t.speed2, t.speed3 from APR_TEMPSPEED t join APR_TEMPSPEED_PERIOD p on p.id = "
            L"t.apr_tempspeed_period_id order by t.bpd_id");
    }
};

// KOD 440 becomes reason 2, 562 becomes 14 and the unknown 999 becomes 0. Rows 1 and 2 share the
// stored May period, and row 3 gets a new one for July. Row 5, with cancelled "0", is left out
// without a message but still counts in the total of 6.
TEST_F(TempSpeeds, RowsShareThePeriodOfTheirDatesAndMapTheirReasons) {
    // An older restriction of the May period goes; the June one stays.
    for (const wchar_t* dates : {L"'2024-05-01', '2024-05-31'", L"'2024-06-01', '2024-06-30'"})
        Exec(L"insert into APR_TEMPSPEED_PERIOD(adm_way_id, start_date, end_date) values(" + way_ + L", " + dates +
             L")");
    // One restriction per period, numbered 90 plus the period's id: 91 lies in May and is cleared,
    // 92 lies in June, which no row of the file reaches.
    Exec(L"insert into APR_TEMPSPEED(apr_tempspeed_period_id, start_km, start_m, end_km, end_m, bpd_id) select id, "
         L"1, 0, 2, 0, 90 + id from APR_TEMPSPEED_PERIOD");
    WriteFile("WRN", {
                         Restriction("1", "10", {}),
                         Restriction("2", "11", {{"KOD", "562"}, {"cancelled", "1"}}),
                         Restriction("3", "12", {{"KOD", "999"}, {"B_DATE", "2024-07-01"}, {"E_DATE", "2024-07-02"}}),
                         Restriction("4", "13", {{"KOD", "abc"}, {"SPEED", "x"}}),
                         Restriction("5", "14", {{"cancelled", "0"}}),
                         Restriction("6", "15", {{"KOD", "-3"}, {"BEGIN_M", "125.5"}}),
                     });
    RunWorker(ImportTempSpeed);
    EXPECT_EQ(Stored(), (Table{{L"1", L"2024-05-01", L"2024-05-31", L"2", L"10", L"40", L"40", L"40"},
                               {L"2", L"2024-05-01", L"2024-05-31", L"14", L"11", L"40", L"40", L"40"},
                               {L"3", L"2024-07-01", L"2024-07-02", L"0", L"12", L"40", L"40", L"40"},
                               {L"92", L"2024-06-01", L"2024-06-30", L"NULL", L"1", L"NULL", L"NULL", L"NULL"}}))
        << "a speed that is no count refuses its row";
    // Row 4 is reported twice, for its reason and for its speed, but counts once among the numbers
    // in error; row 6 is the other. The reason is checked before the position is taken, so its
    // message still shows 12 km, and it quotes the CODE, c4.
    EXPECT_EQ(Report("wrn"),
              (Lines{
                  "I|-1|Временные ограничения: полный импорт||0|0|",
                  "E|-7|Ошибочный код причины: c4 Направление-путь: 1001 - 1|1001 - 1|12|0|4",
                  "E|-7|Ошибочная скорость: x Направление-путь: 1001 - 1|1001 - 1|13|0|4",
                  "E|-7|Ошибочный начальный метр: 125.5 Направление-путь: 1001 - 1|1001 - 1|15|0|6",
                  "I|-1|Импортировано временных ограничений: 3 из 6, с ошибочным числом: 2||15|0|",
              }));
}

TEST_F(TempSpeeds, ADateThatIsNoneOrRefusedFailsOnlyItsRow) {
    // The beginning shared by the expected errors. They end in position 0 and 0, as the period is
    // looked up before the kilometre of the row is taken.
    const std::string failure = "E|-6|Не удалось определить период временных ограничений 1 направления 1001|1001 - 1|";
    std::vector<PackageRow> rows = {
        Restriction("1", "10", {{"B_DATE", "2023-02-30"}}),
        Restriction("2", "11", {{"E_DATE", "31.05.2024"}}),
        // Read as a date, refused by the database as one.
        Restriction("3", "12", {{"B_DATE", "2024'05-01"}}),
        // The database refuses an end before the start.
        Restriction("4", "13", {{"B_DATE", "2024-06-01"}}),
        Restriction("5", "14", {}),
    };
    // Index 4 is the row with id 5: it loses its end date altogether, a further way to have no
    // usable period.
    std::erase_if(rows[4], [](const auto& a) { return a.first == "E_DATE"; });
    // The good row comes last, so it is stored only if none of the five failures before it ended
    // the import.
    rows.push_back(Restriction("6", "15", {}));
    WriteFile("WRN", rows);
    RunWorker(ImportTempSpeed);
    EXPECT_EQ(Rows(L"select bpd_id from APR_TEMPSPEED"), (Table{{L"6"}}));
    EXPECT_EQ(Report("wrn"), (Lines{
                                 "I|-1|Временные ограничения: полный импорт||0|0|",
                                 failure + "0|0|",
                                 failure + "0|0|",
                                 failure + "0|0|",
                                 failure + "0|0|",
                                 failure + "0|0|",
                                 "I|-1|Импортировано временных ограничений: 1 из 6||15|0|",
                             }));
    // A period that cannot be determined must not lead the worker to create a second way.
    EXPECT_EQ(Value(L"select count(*) from ADM_WAY"), L"1");
}

TEST_F(TempSpeeds, ACancelledDeletionDeletesNothing) {
    Exec(L"insert into APR_TEMPSPEED_PERIOD(adm_way_id, start_date, end_date) values(" + way_ +
         L", '2024-05-01', '2024-05-31')");
    // rdb$database is a system table with a single row, so the union yields the numbers 1 and 2.
    // Each becomes the kilometre and the bpd_id of one restriction.
    Exec(L"insert into APR_TEMPSPEED(apr_tempspeed_period_id, start_km, start_m, end_km, end_m, bpd_id) select id, "
         L"km, 0, km, 500, km from APR_TEMPSPEED_PERIOD, (select 1 km from rdb$database union select 2 from "
         L"rdb$database)");
    // Both rows ask for a deletion. The first has cancelled "0" and leaves restriction 1 in place;
    // the second lacks the attribute and removes restriction 2.
    WriteFile("WRN", {Restriction("1", "1", {{"ISDELETE", "1"}, {"cancelled", "0"}}),
                      Restriction("2", "2", {{"ISDELETE", "1"}})});
    auto context = MakeContext();
    context->m_updateMode = true;
    RunWorker(ImportTempSpeed, *context);
    EXPECT_EQ(Rows(L"select bpd_id from APR_TEMPSPEED"), (Table{{L"1"}}));
}

}  // namespace
