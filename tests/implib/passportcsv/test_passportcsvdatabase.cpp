// The passport CSV import on a passport database made by the creation
// scripts: fixture sections of the test's own, files of every kind, two runs.
#include <gtest/gtest.h>

#include <algorithm>
#include <cwchar>
#include <regex>
#include <stdexcept>

#include "baselib/text.h"
#include "common/test_support.h"
#include "implib/passportcsv/passportcsvimport.h"
#include "implib/passportsuite.h"
#include "implib/progresslog.h"
#include "implib/xmlfixture.h"

namespace {

const std::string kPassportHeader = "ПЧ-7\nНаправление: Москва - Петушки (12345);Путь 1\n";

// Fixture with one road, one distance and two ways of direction 12345. Rows are set up, imported
// and read back on the suite's transaction t_, so a test sees what the import stored although
// nothing has been committed.
class PassportCsvDatabase : public implibtest::PassportSuite {
protected:
    void SetUp() override {
        PassportSuite::SetUp();
        // The road goes in first, because the distance finds its adm_road_id by the road's code.
        // Code 7 of the distance is what the line «ПЧ-7» in the files refers to.
        Exec(L"insert into adm_road (code, name) values ('17', 'Московская')");
        Exec(L"insert into adm_distantion (adm_road_id, code, name) values ((select id from adm_road where code = "
             L"'17'), '7', 'ПЧ-7')");
        // The ids are kept as text, ready to be joined into SQL statements and compared with the
        // rows read back.
        way1_ = AddWay(L"12345", L"1");
        way2_ = AddWay(L"12345", L"2");
    }
    // A distance section period of the way and its sections of ПЧ-7.
    void AddSections(const std::wstring& way, const std::wstring& start, std::initializer_list<const wchar_t*> ranges) {
        // The start goes into the statement as it stands, so the caller passes a whole SQL literal
        // with its quotes, such as '1980-01-01'. The end date 9999-12-31 leaves the period open.
        Exec(L"insert into tpl_dist_section_period (adm_way_id, start_date, end_date) values (" + way + L", " + start +
             L", '9999-12-31')");
        // A range is the text "start_km, start_m, end_km, end_m", so "100, 0, 110, 0" runs from
        // 100:0 to 110:0. The sections join the period with the highest id, which has to be the
        // one just inserted.
        for (const wchar_t* range : ranges)
            Exec(L"insert into tpl_dist_section (tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, "
                 L"end_km, end_m) values ((select max(id) from tpl_dist_section_period), (select id from "
                 L"adm_distantion where code = '7'), " +
                 std::wstring(range) + L")");
    }
    // The files are passed on in the order given; tests that expect log lines of several files
    // depend on it.
    void Import(const std::vector<std::string>& names) {
        std::vector<std::wstring> paths;
        for (const std::string& name : names) paths.push_back(UTF8ToWString(folder_.File(name)));
        // The import takes a shared pointer, but t_ is a member of the fixture. The empty deleter
        // keeps the pointer from destroying it when the import lets go, and the test goes on with
        // the same transaction.
        ImportPassportCSV(db_, std::shared_ptr<VIBTransaction>(&t_, [](VIBTransaction*) {}), paths);
    }
    void Write(const std::string& name, const std::string& bytes) {
        testing_support::WriteBytes(folder_.File(name), bytes);
    }
    // The count comes back as text, as other values do, and is turned into a number here. An empty
    // condition counts the whole table.
    long Count(const std::wstring& table, const std::wstring& where = L"") {
        return std::stol(Value(L"select count(*) from " + table + (where.empty() ? L"" : L" where " + where)));
    }
    // The date is the database server's, so that periods made "today" and the dates in the log
    // agree with the current_date that the statements see.
    std::wstring Today() { return Value(L"select cast(current_date as varchar(10)) from rdb$database"); }

    std::wstring way1_, way2_;
    testing_support::TempFolder folder_;
};

// The tables that the set of files in the first test fills. Period tables are checked apart from
// these, since a period is shared by the rows of its way.
const char* const kTables[] = {
    "tpl_nst_km",     "bld_bridge_section", "bld_tunnel_section", "apr_crossings",   "apr_zline_plan",
    "apr_zline_level", "apr_speed",         "apr_speed_tr",       "tpl_switch",      "apr_cham_joint",
    "apr_crosstie",   "apr_norma_width",    "apr_norma_level",    "apr_straight_side", "apr_check_sections",
    "apr_insulated_joint", "repair_project", "apr_boltslot",      "apr_waycat",
};

// The rows the files below bring into a table.
long Expected(const std::string& table) {
    // Two rows each: kilometre 105 and the missing 108; the bridges at 105 and 107; the plain
    // speed row and the one with train speeds; and the 250 and 200 of that second row. With one
    // row for each of the other 15 tables this makes 4 * 2 + 15 = 23, the total in the log.
    for (const char* two : {"tpl_nst_km", "bld_bridge_section", "apr_speed", "apr_speed_tr"})
        if (table == two) return 2;
    return 1;
}

}  // namespace

// Imports one file set twice on the same transaction. The second run has to replace the rows of
// the first: equal counts after both runs show that nothing was doubled and nothing lost.
TEST_F(PassportCsvDatabase, FilesOfEveryKindTwiceLeaveEachRowOnceAndNothingCommitted) {
    // The sections of way 1 leave out kilometres 110 to 120. The rows of the files for way 1 lie
    // on either side of that gap.
    AddSections(way1_, L"'1980-01-01'", {L"100, 0, 110, 0", L"120, 0, 130, 0"});
    AddSections(way2_, L"'1980-01-01'", {L"100, 0, 130, 0"});
    // A file's kind is told by its title line, so the file names are free and one of them is
    // Cyrillic with a blank. One structures file fills three tables, as the type cell picks
    // bridge, tunnel or crossing. The stations file adds no row to the expected total.
    const std::pair<const char*, std::string> files[] = {
        {"structures.csv", "Мосты и тоннели\n" + kPassportHeader +
                               "x;1;105;990;40;б/б;x\nx;1;107;990;40;б;x\nx;1;103;500;20;тоннель;x\n"
                               "x;1;109;500;10;переезд;x\n"},
        {"кривые участки.csv",
         "Кривые участки пути\n" + kPassportHeader + "120;350;121;40;600;x;50;60;120;400;121;10;80;20;20;1524;3;прав;x\n"},
        {"km.csv", "Нестандартные километры\n" + kPassportHeader + "x;1;105;1100;x\n"},
        {"missing.csv", "Несуществующие километры\r\n" + kPassportHeader + "x;1;108;\r\n"},
        {"stations.csv", "Раздельные пункты\n" + kPassportHeader + "1;Петушки;Станция;120;300;x\n"},
        {"speeds.csv", "Установленные по приказу начальника дороги скорости движения\n" + kPassportHeader +
                           "x;1;101;200;102;300;60;60;120;90;80;x\n1;103.200;104.300;250;0;0;200;120;90;80;x\n"},
        {"switches.csv", "Стрелочные переводы\n" + kPassportHeader + "x;x;3';123;456;1/11П;пш;Влево;x\n"},
        {"cham.csv", "Уравнительные приборы\n" + kPassportHeader + "x;1;101;100;101;200;УП;x\n"},
        {"crosstie.csv", "Участки пути с железобетонными шпалами\n" + kPassportHeader + "x;1;102.100;102.900;до 1996;x\n"},
        {"width.csv", "Содержание прямых участков пути по шаблону\n" + kPassportHeader + "x;1;103;100;103;900;1520;x\n"},
        {"level.csv", "Прямые участки пути с \"возвышенной\" нитью\n" + kPassportHeader + "x;1;104;100;104;900;лев;x\n"},
        {"straight.csv", "Прямые участки пути с левой рихтовочной нитью\n" + kPassportHeader + "x;1;105;100;105;900;x\n"},
        {"check.csv", "Контрольные участки\n" + kPassportHeader + "x;1;106;100;106;900;3,5;0,25;1520,5;1,25;контрольный;x\n"},
        {"joints.csv", "Изостыки\n" + kPassportHeader + ";2;105.12;x\n"},
        {"repairs.csv", "Виды ремонта\n" + kPassportHeader + ";1;107.100;109.200;Средний ремонт пути;01.03.2021;x\n"},
        {"bolts.csv", "Стыковые скрепления\n" + kPassportHeader + ";;101.100;102.0;болт 36мм;x\n"},
        {"waycat.csv", "Категория пути\n" + kPassportHeader + ";;121.100;122.0;3;x\n"},
    };
    std::vector<std::string> names;
    for (const auto& [name, bytes] : files) {
        Write(name, bytes);
        names.push_back(name);
    }
    // A repair with estimates survives the deletion; one without goes.
    Exec(L"insert into repair_project (adm_way_id, start_date, end_date, start_km, start_m, end_km, end_m) values (" +
         way1_ + L", '2019-01-01', '2019-02-01', 107, 50, 108, 0)");
    // This repair covers 107:100 to 109:200, the same stretch as the one in repairs.csv. It must
    // neither be removed nor keep the imported one out.
    Exec(L"insert into repair_project (adm_way_id, start_date, end_date, start_km, start_m, end_km, end_m) values (" +
         way1_ + L", '2020-01-01', '2020-02-01', 107, 100, 109, 200)");
    // The estimate is tied to the repair by its start date, which is unlike that of the other
    // repair inserted above.
    Exec(L"insert into repair_estim (repair_project_id) values ((select id from repair_project where start_date = "
         L"'2020-01-01'))");
    // Handle and flag are noted after the fixture's own statements, so that the checks at the end
    // speak of the import alone.
    const std::uint32_t before = t_.GetHandle();
    t_.changed = false;

    for (int run = 1; run <= 2; ++run) {
        // Both recorders live for one run, so the second run is judged by its own windows and log
        // lines and not by those of the first.
        const implibtest::ProgressWindows progress;
        dbtest::LogCapture log;
        Import(names);
        // The text after << is evaluated only when the check fails, and then there is a first line
        // to take.
        EXPECT_TRUE(log.Lines(1).empty()) << run << ": " << WStringToUTF8(log.Lines(1).front());
        EXPECT_EQ(log.Lines(3).back(), L"Всего занесено 23 записей") << run;
        EXPECT_EQ(progress.Calls().front(), "window 1 Импорт паспортных данных КВЛП (CSV)");
        EXPECT_EQ(progress.Calls()[1], "message 0 Загрузка административной структуры");
        EXPECT_EQ(progress.Calls().back(), "closed");

        // The repair with estimates from 2020 stays in repair_project and would make the count 2.
        // The condition leaves just the imported one, which starts on 2021-02-28.
        for (const char* table : kTables)
            EXPECT_EQ(Count(StringToWString(table), table == std::string("repair_project") ? L"start_date > '2021-01-01'"
                                                                                            : L""),
                      Expected(table))
                << run << ": " << table;
        // The dates read back with two-digit years: 12/31/99 is the open end 9999-12-31, and
        // 01/01/80 the start of the sections from the setup. Still one row after the second run
        // means that no further period was added.
        for (const wchar_t* period : {L"tpl_nst_km_period", L"bld_tunnel_section_period", L"apr_zline_period",
                                      L"apr_speed_period", L"tpl_switch_period", L"apr_waycat_period"})
            EXPECT_EQ(Rows(L"select adm_way_id, start_date, end_date from " + std::wstring(period)),
                      (std::vector<std::vector<std::wstring>>{{way1_, L"01/01/80", L"12/31/99"}}))
                << run << ": one period a way, over the dates of the way's distance sections";
        // Periods of train speeds are kept by way and train type, so the one row with 250 and 200
        // needs two of them.
        EXPECT_EQ(Count(L"apr_speed_tr_period"), 2) << run;
        // The joint's row has 2 in its way cell while the direction line above it says way 1: the
        // row's own cell wins.
        EXPECT_EQ(Count(L"apr_insulated_joint_period", L"adm_way_id = " + way2_), 1) << run;
    }
    // The apostrophe in the number must reach the table as part of the value and not end a literal
    // in the insert.
    EXPECT_EQ(Value(L"select num from tpl_switch"), L"3'");
    // A bridge is given by its axis and length: 990 - 20 = 970 and 990 + 20 = 1010. On kilometre
    // 105 the end stays at 1010, as 1010 is less than 1100. On kilometre 107, of 1000 m, 10 m are
    // left over, and with 108 missing they fall on 109:10. The kilometre files must therefore take
    // effect before positions are worked out, although structures.csv comes first in the list.
    EXPECT_EQ(Rows(L"select name, start_km, start_m, end_km, end_m from bld_bridge_section order by start_km"),
              (std::vector<std::vector<std::wstring>>{{L"12345_1 мост б/б 105 км", L"105", L"970", L"105", L"1010"},
                                                      {L"12345_1 мост б 107 км", L"107", L"970", L"109", L"10"}}))
        << "kilometre 105 is 1100 m long and kilometre 108 does not exist";
    // The elevation 80 of a curve marked «прав» is stored as -80 with side -1. Each table holds
    // one row here, so the join without a condition gives one row.
    EXPECT_EQ(Rows(L"select lvl, enu_side_id from apr_zline_level, apr_zline_plan"),
              (std::vector<std::vector<std::wstring>>{{L"-80", L"-1"}}));
    // The repair from 2019 is gone and the one from 2020 stays, its type NULL as it was inserted.
    // The file's date 01.03.2021 becomes the end of the repair, and the start is the day before,
    // 28 February.
    EXPECT_EQ(Rows(L"select start_date, end_date, enu_repair_type_id from repair_project order by start_date"),
              (std::vector<std::vector<std::wstring>>{{L"01/01/20", L"02/01/20", L"NULL"},
                                                      {L"02/28/21", L"03/01/21", L"7"}}));
    EXPECT_TRUE(t_.changed);
    EXPECT_EQ(t_.GetHandle(), before) << "the import neither ends nor replaces the caller's transaction";

    // A second transaction sees committed rows only, so it tells what the import left in t_ from
    // what it might have committed.
    VIBTransaction other = db_->StartTransaction();
    const auto committed = implibtest::TextRows(*db_, other, L"select count(*) from apr_speed");
    db_->Rollback(other);
    EXPECT_EQ(committed.front().front(), L"0") << "nothing is committed";
}

// The second of three rows has a speed of 200, which the database refuses. The refusal must not
// stop the run: the rows before and after it are stored, and the log tells which one was left out.
TEST_F(PassportCsvDatabase, EachFailingInsertIsLoggedAndCounted) {
    AddSections(way1_, L"'1980-01-01'", {L"100, 0, 130, 0"});
    Write("speeds.csv", "Установленные по приказу начальника дороги скорости движения\n" + kPassportHeader +
                            "x;1;101;200;102;300;60;60;120;90;80;x\nx;1;103;200;104;300;60;60;200;90;80;x\n"
                            "x;1;105;200;106;300;60;60;100;90;80;x\n");
    dbtest::LogCapture log;
    Import({"speeds.csv"});
    EXPECT_EQ(Count(L"apr_speed"), 2);
    EXPECT_EQ(log.Lines(2).back(), L"При занесении данных неудачей закончились 1 операций из 3 [33%]");
    const std::vector<std::wstring> errors = log.Lines(1);
    // ASSERT rather than EXPECT, because front() and back() below need lines to read.
    ASSERT_GE(errors.size(), 2u) << "the row's place and the server's text, then the statement";
    // The place is made of the file's path, the line in the file (title, two header lines, then
    // the second row: 5), the way with its section, and the row's own range and speeds.
    const std::wstring place = UTF8ToWString(folder_.File("speeds.csv")) +
                               L", строка 5, 12345-1 ПЧ-7 (100:0-130:0) прк. скорости 103:200-104:300 200/90/80: "
                               L"строка не занесена: ";
    // rfind with position 0 can match at the start only, so a result of 0 means that the line
    // begins with this text.
    EXPECT_EQ(errors.front().rfind(place, 0), 0u) << WStringToUTF8(errors.front());
    EXPECT_NE(errors.front().find(L"Скорость не должна превышать 160 км/ч"), std::wstring::npos)
        << WStringToUTF8(errors.front());
    // The period is looked up by a subselect inside the insert, so the logged statement can be
    // read without knowing the period's id.
    EXPECT_EQ(errors.back().rfind(L"insert into apr_speed (apr_speed_period_id, end_km, end_m, speed1, speed2, "
                                  L"speed3, start_km, start_m) values ((select id from apr_speed_period where ",
                                  0),
              0u)
        << WStringToUTF8(errors.back());
    // The values follow the column list of the statement: end 104:300, then the speeds 200, 90 and
    // 80, then start 103:200. The order differs from that of the cells in the file.
    EXPECT_NE(errors.back().find(L"('104'), ('300'), ('200'), ('90'), ('80'), ('103'), ('200'));"), std::wstring::npos)
        << "the logged statement shows the row's values";
}

// Switch numbers written with combining marks: Ё arrives as the letter; a
// number with a stress accent would reach the database as another switch's
// and refuses its line, named by the file's column, once, and counted.
TEST_F(PassportCsvDatabase, TextsAreStoredComposedAndAnAlteredNumberIsRefused) {
    AddSections(way1_, L"'1980-01-01'", {L"100, 0, 130, 0"});
    // The bytes CC 88 are U+0308, which joins the letter before it into Ё. CC 81 is U+0301; it has
    // no composed letter with «а», so the mark would be lost in the database and «2а» stored in
    // its place.
    Write("switches.csv", "Стрелочные переводы\n" + kPassportHeader +
                              "x;x;Е\xCC\x88-1;123;456;1/11П;пш;Влево;x\n"
                              "x;x;2а\xCC\x81;124;456;1/11П;пш;Влево;x\n");
    dbtest::LogCapture log;
    Import({"switches.csv"});
    // Rows holds the first switch alone: the refused number is not stored in a shortened form
    // either.
    EXPECT_EQ(Rows(L"select num from tpl_switch order by km"), (std::vector<std::vector<std::wstring>>{{L"Ё-1"}}));
    // Comparing the whole list shows that the refusal is logged once. The cells in parentheses end
    // in "; " because the separator follows the last cell too.
    EXPECT_EQ(log.Lines(1), (std::vector<std::wstring>{
                                UTF8ToWString(folder_.File("switches.csv")) +
                                L", строка 5: Поле «Номер (switches.csv)»: значение «2а\u0301» не записано: в базе "
                                L"данных оно стало бы «2а», в кодировке базы данных нет знаков U+0301 (x; x; "
                                L"2а\u0301; 124; 456; 1/11П; пш; Влево; x; )"}));
    EXPECT_EQ(log.Lines(2).back(), L"При занесении данных неудачей закончились 1 операций из 2 [50%]");
}

// Three files meet periods that are already in the database: one that starts today, ones that are
// current without matching the sections' dates, and one that has ended. The first two sorts must
// be used as they are; the last must keep its rows out.
TEST_F(PassportCsvDatabase, PeriodsOfTodayAreFoundAndNoRowLandsUnderNoPeriod) {
    const std::wstring today = L"'" + Today() + L"'";
    // Another import made these periods today: the distance sections of way
    // 1 and its non-standard kilometres (kilometre 101 is 1100 m long, 102
    // has no length), and the speeds of way 1.
    AddSections(way1_, today, {L"100, 0, 130, 0"});
    // A period that starts today counts as current today. If the search wanted an earlier start,
    // the length of kilometre 101 would be missed and the crossing below would end at another
    // place.
    Exec(L"insert into tpl_nst_km_period (adm_way_id, start_date, end_date) values (" + way1_ + L", " + today +
         L", '9999-12-31')");
    Exec(L"insert into tpl_nst_km (tpl_nst_km_period_id, km, start_m, end_m, len) values ((select max(id) from "
         L"tpl_nst_km_period), 101, 1, 1101, 1100)");
    Exec(L"insert into tpl_nst_km (tpl_nst_km_period_id, km) values ((select max(id) from tpl_nst_km_period), 102)");
    // With this period found, the speed row goes into it, and the count of speed periods further
    // down stays 1.
    Exec(L"insert into apr_speed_period (adm_way_id, start_date, end_date) values (" + way1_ + L", " + today +
         L", '9999-12-31')");
    // The switches of way 1 have a period that ended long ago.
    Exec(L"insert into tpl_switch_period (adm_way_id, start_date, end_date) values (" + way1_ +
         L", '1970-01-01', '2000-01-01')");
    // Sapsan has its period to 9999, Allegro a current one to 2099.
    Exec(L"insert into apr_speed_tr_period (adm_way_id, start_date, end_date, enu_type_train_id) values (" + way1_ +
         L", '1970-01-01', '9999-12-31', 4)");
    // This period is current because today lies between its dates, although it does not end at
    // 9999-12-31. A search by that end date alone would miss it and add a second period for train
    // type 7.
    Exec(L"insert into apr_speed_tr_period (adm_way_id, start_date, end_date, enu_type_train_id) values (" + way1_ +
         L", '2000-01-01', '2099-12-31', 7)");

    // The axis 101:1090 lies beyond the usual 1000 m and makes sense only with the stored length
    // of 1100.
    Write("structures.csv", "Мосты и тоннели\n" + kPassportHeader + "x;1;101;1090;20;переезд;x\n");
    // One line that brings three rows: a plain speed 120/90/80 and the train speeds 250 and 200.
    // They are three of the six operations in the summary.
    Write("speeds.csv", "Установленные по приказу начальника дороги скорости движения\n" + kPassportHeader +
                            "1;103.200;104.300;250;0;0;200;120;90;80;x\n");
    Write("switches.csv", "Стрелочные переводы\n" + kPassportHeader + "x;x;1;123;456;1/9;пш;Влево;x\n"
                                                                "x;x;2;124;456;1/9;пш;Влево;x\n");
    dbtest::LogCapture log;
    Import({"switches.csv", "speeds.csv", "structures.csv"});

    // 1090 - 10 = 1080 and 1090 + 10 = 1100. As 1100 is the full length of kilometre 101, the end
    // is written as the start of the next one, 102:0.
    EXPECT_EQ(Rows(L"select start_km, start_m, end_km, end_m from apr_crossings"),
              (std::vector<std::vector<std::wstring>>{{L"101", L"1080", L"102", L"0"}}))
        << "the lengths of today's period are used; a kilometre without one is 1000 m long";
    EXPECT_EQ(Count(L"apr_speed"), 1);
    EXPECT_EQ(Count(L"apr_speed_period"), 1) << "today's period is the way's current one";
    EXPECT_EQ(Count(L"apr_speed_tr"), 2);
    EXPECT_EQ(Count(L"apr_speed_tr_period"), 2) << "no second current period for Allegro";
    // The period that ended in 2000 is neither prolonged nor used, and no new one is made beside
    // it, as the next check shows. Both switches are left out.
    EXPECT_EQ(Count(L"tpl_switch"), 0) << "no switch without a period";
    EXPECT_EQ(Count(L"tpl_switch_period"), 1);

    // The rows left out may have error lines of their own, so the lines about periods are picked
    // by their first word before they are counted.
    std::vector<std::wstring> ended;
    for (const std::wstring& line : log.Lines(1))
        if (line.rfind(L"Период ", 0) == 0) ended.push_back(line);
    // Two switches need this period, but the message is about the period and is expected a single
    // time, with the server's date of today.
    EXPECT_EQ(ended, std::vector<std::wstring>{L"Период tpl_switch_period пути с id " + way1_ +
                                               L" действует с 1970-01-01 по 2000-01-01 и не действует на " + Today() +
                                               L": строки этого периода не будут занесены"})
        << "logged once for the key";
    // Six operations: two switches, one speed, two train speeds and one crossing. The two switches
    // failed, and 2 of 6 is given as 33%.
    EXPECT_EQ(log.Lines(2).back(), L"При занесении данных неудачей закончились 2 операций из 6 [33%]");
}

// A way an earlier build left with two current periods of its kilometres:
// the log names the way, the table and what the clerk can do, once, and
// the file's rows of the way are counted as failures in Russian, without the
// server's words.
TEST_F(PassportCsvDatabase, AWayWithTwoCurrentPeriodsIsNamedOnce) {
    AddSections(way1_, L"'1980-01-01'", {L"100, 0, 130, 0"});
    // Both periods are open to 9999-12-31 and have begun, so today lies in both and there is no
    // telling which one new rows belong to.
    for (const wchar_t* start : {L"1970-01-01", L"2020-01-01"})
        Exec(L"insert into tpl_nst_km_period (adm_way_id, start_date, end_date) values (" + way1_ + L", '" + start +
             L"', '9999-12-31')");
    Write("km.csv", "Нестандартные километры\n" + kPassportHeader + "x;1;105;1100;x\nx;1;106;900;x\n");
    dbtest::LogCapture log;
    Import({"km.csv"});
    const std::vector<std::wstring> errors = log.Lines(1);
    // One line about the way and one for each of its two rows in the file.
    ASSERT_EQ(errors.size(), 3u) << testing::PrintToString(errors);
    EXPECT_EQ(errors[0], L"путь 12345-1: в таблице tpl_nst_km_period у него несколько текущих периодов, и данные этого "
                         L"пути в неё не загружены; оставьте текущим один период (у лишних поставьте дату конца раньше "
                         L"сегодняшней или удалите их) и повторите импорт");
    for (size_t i = 1; i < errors.size(); ++i)
        EXPECT_NE(errors[i].find(L": строка не занесена: у пути несколько текущих периодов в таблице tpl_nst_km_period"),
                  std::wstring::npos)
            << WStringToUTF8(errors[i]);
    EXPECT_EQ(Count(L"tpl_nst_km"), 0);
    EXPECT_EQ(log.Lines(2).back(), L"При занесении данных неудачей закончились 2 операций из 2 [100%]");
}

// 2147483648 is one more than a cell's number may be: it passes as digits and throws
// std::out_of_range when its value is read. The exception reaches the caller.
TEST_F(PassportCsvDatabase, AnExceptionWhileReadingEndsTheRunBeforeAnyStatement) {
    AddSections(way1_, L"'1980-01-01'", {L"100, 0, 130, 0"});
    Write("km.csv", "Нестандартные километры\n" + kPassportHeader + "x;1;105;1100;x\n");
    Write("check.csv", "Контрольные участки\n" + kPassportHeader + "x;1;106;100;106;900;2147483648;0;1520;1;контрольный;x\n");
    // Cleared after the setup, so that a statement of the import that changes data would show in
    // the flag.
    t_.changed = false;
    const implibtest::ProgressWindows progress;
    EXPECT_THROW(Import({"km.csv", "check.csv"}), std::out_of_range);
    // km.csv is sound and stands first in the list, yet neither its row nor its period is there:
    // the files are read before the first change to the database.
    EXPECT_EQ(Count(L"tpl_nst_km"), 0);
    EXPECT_EQ(Count(L"tpl_nst_km_period"), 0);
    EXPECT_FALSE(t_.changed);
    // The progress window is closed on the way out through the exception as well, so it does not
    // stay open after a failed run.
    EXPECT_EQ(progress.Calls().back(), "closed");
}

// The import is given a transaction that was never started. It must come back without throwing,
// and the log has to say why nothing was loaded.
TEST_F(PassportCsvDatabase, WithoutATransactionEveryStepFailsAloud) {
    AddSections(way1_, L"'1980-01-01'", {L"100, 0, 130, 0"});
    Write("km.csv", "Нестандартные километры\n" + kPassportHeader + "x;1;105;1100;x\n");
    dbtest::LogCapture log;
    // A transaction object made by its default constructor is not active, which is what the error
    // text below reports.
    ImportPassportCSV(db_, std::make_shared<VIBTransaction>(), {UTF8ToWString(folder_.File("km.csv"))});
    const std::vector<std::wstring> errors = log.Lines(1);
    ASSERT_FALSE(errors.empty());
    EXPECT_EQ(errors.front(), L"Ошибка БД: select adm_direction.code, adm_way.code, adm_distantion.code, adm_way.id, ");
    // The cause is logged once and not again at each later step that depends on the same missing
    // transaction.
    EXPECT_EQ(std::count(errors.begin(), errors.end(), L"Нет активной транзакции."), 1);
    // The last line gives the outcome in the user's terms: the direction is not loaded, because it
    // could not be locked against other imports.
    EXPECT_EQ(errors.back(), L"Направление 12345 не загружено: не удалось закрыть его для других импортов: запрос к БД "
                             L"не выполнен (подробности в журнале).");
}

// A set written with Й and Ё decomposed (a letter and its combining mark)
// stores exactly what its twin written composed stores, and the log says the
// same: the titles, attribute words, repair types and bridge kinds are
// recognised in both.
TEST_F(PassportCsvDatabase, AnNfdSetStoresWhatItsNfcTwinStores) {
    AddSections(way1_, L"'1980-01-01'", {L"100, 0, 130, 0"});
    // Each file has at least one Й or Ё where it matters: in the title (возвышенной, левой), in a
    // type word (безбалластный, контрольный, Средний) or in a stored value (Ё-1й). A table that
    // compared raw text would fail for the decomposed form.
    const std::pair<const char*, std::string> files[] = {
        {"03_bridges.csv", "Мосты и тоннели\n" + kPassportHeader +
                               "x;1;105;500;40;безбалластный;x\nx;1;107;500;40;балластный;x\n"},
        {"07_switches.csv", "Стрелочные переводы\n" + kPassportHeader + "x;x;Ё-1й;123;456;1/11П;пш;Влево;x\n"},
        {"11_level.csv",
         "Прямые участки пути с \"возвышенной\" нитью\n" + kPassportHeader + "x;1;104;100;104;900;лев;x\n"},
        {"12_left.csv", "Прямые участки пути с левой рихтовочной нитью\n" + kPassportHeader + "x;1;105;100;105;900;x\n"},
        {"13_check.csv", "Контрольные участки\n" + kPassportHeader +
                             "x;1;106;100;106;900;3,5;0,25;1520,5;1,25;контрольный;x\n"},
        {"15_repairs.csv",
         "Виды ремонта\n" + kPassportHeader + ";1;107.100;109.200;Средний ремонт пути;01.03.2021;x\n"},
    };
    // The tables that these six files fill; stored and composed results are matched by position in
    // this list.
    const wchar_t* const tables[] = {L"bld_bridge_section", L"tpl_switch",         L"apr_norma_level",
                                     L"apr_straight_side",  L"apr_check_sections", L"repair_project"};
    // What one run leaves behind: the contents of each table in the order of the list above, and
    // the log lines of levels 1 to 3 one after another.
    struct Outcome {
        std::vector<std::vector<std::vector<std::wstring>>> stored;
        std::vector<std::wstring> log;
    };
    // Writes the files in one of the two forms under the same names, imports them, collects the
    // outcome and undoes the run. The same names matter, since the log may quote paths and is
    // compared between the runs.
    const auto importForm = [&](bool decomposed) {
        std::vector<std::string> names;
        for (const auto& [name, bytes] : files) {
            Write(name, decomposed ? implibtest::Decomposed(bytes) : bytes);
            names.push_back(name);
        }
        dbtest::LogCapture log;
        Import(names);
        Outcome outcome;
        // The contents are read before the rollback below, which would leave nothing of this run
        // to read.
        for (const wchar_t* table : tables) outcome.stored.push_back(implibtest::TableContents(*db_, t_, table));
        for (int level = 1; level <= 3; ++level)
            for (const std::wstring& line : log.Lines(level)) outcome.log.push_back(line);
        // Both forms go into the same tables, as they were before.
        Exec(L"rollback to savepoint before_import");
        return outcome;
    };
    // Set before the first run and used by both: rolling back to a savepoint keeps the savepoint
    // itself, so the second run can go back to it again.
    Exec(L"savepoint before_import");
    const Outcome composed = importForm(false);
    // Two empty results would be equal as well, so the composed run is first checked to have
    // stored something: two bridges and one row in each other table.
    for (size_t i = 0; i < std::size(tables); ++i)
        EXPECT_EQ(composed.stored[i].size(), std::wcscmp(tables[i], L"bld_bridge_section") == 0 ? 2u : 1u)
            << WStringToUTF8(tables[i]);
    // Two bridges and five single rows make 7. No kilometre table is among the files, so the log
    // also says that the kilometre grid was filled from the database. With just these two lines
    // there is no error in the run.
    EXPECT_EQ(composed.log, (std::vector<std::wstring>{L"12345-1 ПЧ-7 (100:0-130:0): заполнение км сетки из базы данных",
                                                       L"Всего занесено 7 записей"}));
    const Outcome decomposed = importForm(true);
    for (size_t i = 0; i < std::size(tables); ++i)
        EXPECT_EQ(decomposed.stored[i], composed.stored[i]) << WStringToUTF8(tables[i]);
    EXPECT_EQ(decomposed.log, composed.log);
}

// A chosen file whose title is none of the tables', and a structure of a kind
// the import does not know, are named in the log.
TEST_F(PassportCsvDatabase, AFileOrAStructureTheImportDoesNotKnowIsNamed) {
    AddSections(way1_, L"'1980-01-01'", {L"100, 0, 130, 0"});
    // «мост» is a word for a structure but not one of the type words the import knows; «б» is one
    // and its bridge is stored. The unknown type costs its own row and not the file.
    Write("03_bridges.csv", "Мосты и тоннели\n" + kPassportHeader + "x;1;105;500;40;мост;x\nx;1;107;500;40;б;x\n");
    // The title lacks the last word of «Кривые участки пути». A title has to match as a whole; a
    // beginning that agrees is not enough.
    Write("99_other.csv", "Кривые участки\n" + kPassportHeader + "x;1;105;100;105;900;x\n");
    dbtest::LogCapture log;
    Import({"99_other.csv", "03_bridges.csv"});
    EXPECT_EQ(Rows(L"select name from bld_bridge_section"),
              (std::vector<std::vector<std::wstring>>{{L"12345_1 мост б 107 км"}}));
    EXPECT_EQ(log.Lines(1),
              (std::vector<std::wstring>{
                  UTF8ToWString(folder_.File("99_other.csv")) +
                      L": неизвестная таблица CSV «Кривые участки», файл не загружен",
                  UTF8ToWString(folder_.File("03_bridges.csv")) +
                      L", строка 4: 12345-1 ПЧ-7 (100:0-130:0): неизвестный тип сооружения «мост», оно не занесено "
                      L"(x; 1; 105; 500; 40; мост; x; )"}));
}

// A row another program stored with an ID of its own above the table's
// identity makes none of the run's rows older: a line written twice is still
// the file's repeat, and the row with the high ID stays as it was.
TEST_F(PassportCsvDatabase, ARowStoredWithAHighIdLeavesTheRunsRowsItsOwn) {
    AddSections(way1_, L"'1980-01-01'", {L"100, 0, 130, 0"});
    // The period belongs to way 2, which the file does not touch, so an import of way 1 has no
    // reason to remove its row.
    Exec(L"insert into apr_speed_period (adm_way_id, start_date, end_date) values (" + way2_ +
         L", '1980-01-01', '9999-12-31')");
    // The subselect without a condition works because this is the one speed period so far; a
    // second would make it return two rows.
    Exec(L"insert into apr_speed (id, apr_speed_period_id, start_km, start_m, end_km, end_m, speed1) values "
         L"(1000000, (select id from apr_speed_period), 1, 0, 2, 0, 40)");
    const std::string line = "x;1;101;200;102;300;60;60;120;90;80;x\n";
    // The same line twice gives one stored row and one repeat. A run that took rows with an id
    // above some earlier maximum for its own would be misled by the row with id 1000000.
    Write("speeds.csv", "Установленные по приказу начальника дороги скорости движения\n" + kPassportHeader + line + line);
    // The second run finds the rows of the first. It must report the same numbers, so a row left
    // by an earlier run is not taken for a repeat inside the file.
    for (int run = 1; run <= 2; ++run) {
        dbtest::LogCapture log;
        Import({"speeds.csv"});
        EXPECT_EQ(log.Lines(3).back(), L"Всего занесено 1 записей, повторяются в файлах: 1") << "run " << run;
        EXPECT_EQ(Rows(L"select start_km, speed1 from apr_speed where id = 1000000"),
                  (std::vector<std::vector<std::wstring>>{{L"1", L"40"}}))
            << "run " << run;
        EXPECT_EQ(Count(L"apr_speed", L"start_km = 101"), 1) << "run " << run;
    }
}

// Every line the import leaves out counts among the failures of the summary,
// whatever its reason: a line of unknown format, a way without a PCH section,
// a switch without a type, a structure of an unknown type.
TEST_F(PassportCsvDatabase, EveryLineLeftOutCountsAsAFailure) {
    AddSections(way1_, L"'1980-01-01'", {L"100, 0, 130, 0"});
    // The first line is sound. The second has one cell more than the format allows, and the third
    // is for way 2, for which this test adds no sections.
    Write("speeds.csv", "Установленные по приказу начальника дороги скорости движения\n" + kPassportHeader +
                            "x;1;101;200;102;300;60;60;120;90;80;x\nx;1;103;200;104;300;60;60;120;90;80;x;x\n"
                            "x;2;105;200;106;300;60;60;120;90;80;x\n");
    // «нет» stands in the cell where other tests have «пш», so no switch type can be found for the
    // row.
    Write("switches.csv", "Стрелочные переводы\n" + kPassportHeader + "x;x;1;123;456;1/11П;нет;Влево;x\n");
    Write("bridges.csv", "Мосты и тоннели\n" + kPassportHeader + "x;1;107;500;40;мост;x\n");
    dbtest::LogCapture log;
    Import({"speeds.csv", "switches.csv", "bridges.csv"});
    EXPECT_EQ(Count(L"apr_speed"), 1);
    // One error line for each row left out: two in the speeds file, one switch and one structure.
    EXPECT_EQ(log.Lines(1).size(), 4u);
    // Rows that never reached an insert count in both numbers: 4 left out and 1 stored make 5, and
    // 4 of 5 is 80%.
    EXPECT_EQ(log.Lines(2).back(), L"При занесении данных неудачей закончились 4 операций из 5 [80%]");
}

// A value longer than its column is named by the file and the file's column
// as the clerk reads them, with the row, and without the statement; the other
// rows are stored.
TEST_F(PassportCsvDatabase, AnOverLongValueIsNamedByItsFileAndColumn) {
    AddSections(way1_, L"'1980-01-01'", {L"100, 0, 130, 0"});
    // One character more than the 32 that the column of switch numbers takes, the smallest length
    // that must be refused.
    const std::string number(33, '7');
    Write("07_switches.csv", "Стрелочные переводы\n" + kPassportHeader + "x;x;" + number +
                                 ";123;456;1/11П;пш;Влево;x\nx;x;12;124;456;1/11П;пш;Влево;x\n");
    dbtest::LogCapture log;
    Import({"07_switches.csv"});
    EXPECT_EQ(Rows(L"select num from tpl_switch"), (std::vector<std::vector<std::wstring>>{{L"12"}}));
    // The whole list is this single line, so no statement follows it. A refusal by the server, as
    // in the test of failing inserts, is logged together with its SQL.
    EXPECT_EQ(log.Lines(1),
              (std::vector<std::wstring>{UTF8ToWString(folder_.File("07_switches.csv")) +
                                         L", строка 4, 12345-1 ПЧ-7 (100:0-130:0) стрелка " + std::wstring(33, L'7') +
                                         L" 123:456 1/11П пш Влево: строка не занесена: Поле «Номер "
                                         L"(07_switches.csv)»: значение «" +
                                         std::wstring(33, L'7') + L"» длиннее допустимого: 33 знаков при допустимых 32"}));
    EXPECT_EQ(log.Lines(2).back(), L"При занесении данных неудачей закончились 1 операций из 2 [50%]");
}

// A typo in a number («1O6» for 106) leaves its line out, told by the file's
// path, the line's number as an editor shows it and its cells, and counted
// among the failures; the column titles are no data, and the lines around
// the typo are stored as they are.
TEST_F(PassportCsvDatabase, ALineWithATypoIsToldByItsLineAndCounted) {
    AddSections(way1_, L"'1980-01-01'", {L"100, 0, 130, 0"});
    Write("01_nst_km.csv", "Нестандартные километры;;;;\nПЧ;Путь;Км;Длина;Примечание\n" + kPassportHeader +
                               "x;1;105;1100;x\nx;1;1O6;900;x\nx;1;107;900;x\n");
    dbtest::LogCapture log;
    Import({"01_nst_km.csv"});
    EXPECT_EQ(Rows(L"select km, len from tpl_nst_km order by km"),
              (std::vector<std::vector<std::wstring>>{{L"105", L"1100"}, {L"107", L"900"}}));
    // The message names the column by number and title and repeats the cell, so that the letter O
    // among the digits can be found in an editor.
    EXPECT_EQ(log.Lines(1), (std::vector<std::wstring>{
                                UTF8ToWString(folder_.File("01_nst_km.csv")) +
                                L", строка 6: не число в столбце 3 «Километр»: «1O6» (x; 1; 1O6; 900; x; )"}));
    // The list of level 2 has the summary and nothing else; 1 of 3 is given as 33%.
    EXPECT_EQ(log.Lines(2), std::vector<std::wstring>{L"При занесении данных неудачей закончились 1 операций из 3 [33%]"});
}

// Digits past what their column holds (a speed or a length of eleven
// digits) leave their line out told in Russian by the file and line, and
// counted; the sound lines are stored.
TEST_F(PassportCsvDatabase, DigitsPastTheirColumnAreToldByTheirLine) {
    AddSections(way1_, L"'1980-01-01'", {L"100, 0, 130, 0"});
    // 99999999999 consists of digits, so it passes a check for digits and is refused only because
    // of its size. It stands in a speed here and in a kilometre's length in the next file.
    Write("06_speeds.csv", "Установленные по приказу начальника дороги скорости движения\n" + kPassportHeader +
                               "x;1;101;200;102;300;60;60;120;90;80;x\n"
                               "x;1;103;200;104;300;60;60;99999999999;90;80;x\n");
    Write("01_km.csv", "Нестандартные километры\n" + kPassportHeader + "x;1;105;1100;x\nx;1;106;99999999999;x\n");
    dbtest::LogCapture log;
    Import({"06_speeds.csv", "01_km.csv"});
    EXPECT_EQ(Count(L"apr_speed"), 1);
    EXPECT_EQ(Count(L"tpl_nst_km"), 1);
    const auto errors = log.Lines(1);
    ASSERT_EQ(errors.size(), 2u) << testing::PrintToString(errors);
    // The check is the same for both files, so it looks at what they share: a place with a line
    // number, and a text without foreign words.
    for (const std::wstring& error : errors) {
        const size_t place = error.find(L", строка ");
        ASSERT_NE(place, std::wstring::npos) << WStringToUTF8(error);
        // The path is cut off, since it holds Latin letters of its own, and so is anything after a
        // line break. If there is no break, find returns npos, the count becomes very large, and
        // substr stops at the end of the string.
        const std::string told = WStringToUTF8(error.substr(place, error.find(L'\n') - place));
        // Four Latin letters in a row would be a word of SQL or of the server's English message.
        // Shorter runs, such as the cell «x», are allowed.
        EXPECT_FALSE(std::regex_search(told, std::regex("[A-Za-z]{4,}"))) << told;
    }
    EXPECT_EQ(log.Lines(2).back(), L"При занесении данных неудачей закончились 2 операций из 4 [50%]");
}

// A repair's date that is no calendar day (31 February), or no date at all,
// leaves its line out told in Russian by the file and line, and counted;
// the sound line is stored.
TEST_F(PassportCsvDatabase, ARepairDateThatIsNoDayIsToldByItsLine) {
    AddSections(way1_, L"'1980-01-01'", {L"100, 0, 130, 0"});
    Write("15_repairs.csv", "Виды ремонта\n" + kPassportHeader +
                                ";1;107.100;109.200;Средний ремонт пути;01.03.2021;x\n"
                                ";1;110.100;111.200;Средний ремонт пути;31.02.2021;x\n"
                                ";1;112.100;113.200;Средний ремонт пути;1б.03.2021;x\n");
    dbtest::LogCapture log;
    Import({"15_repairs.csv"});
    EXPECT_EQ(Count(L"repair_project"), 1);
    const std::wstring file = UTF8ToWString(folder_.File("15_repairs.csv"));
    const auto errors = log.Lines(1);
    ASSERT_EQ(errors.size(), 2u) << testing::PrintToString(errors);
    for (size_t i = 0; i < errors.size(); ++i) {
        const std::wstring place = file + L", строка " + std::to_wstring(i + 5);
        EXPECT_EQ(errors[i].rfind(place, 0), 0u) << WStringToUTF8(errors[i]);
        // What follows the place is checked up to the first line break; the path before it has
        // Latin letters and would match the pattern.
        const std::string told = WStringToUTF8(errors[i].substr(0, errors[i].find(L'\n')).substr(place.size()));
        EXPECT_FALSE(std::regex_search(told, std::regex("[A-Za-z]{4,}"))) << told;
    }
    // 2 of 3 is 66.67%, and the log shows 66: the percentage is cut, not rounded.
    EXPECT_EQ(log.Lines(2).back(), L"При занесении данных неудачей закончились 2 операций из 3 [66%]");
}

// Rows written with IDs of their own just above the identities of a period
// table and of a data table (another way's) hold the IDs the identities give
// next: the import's period and rows take IDs past them, every row stored
// and none told as another value at its place; the rows written before stay.
TEST_F(PassportCsvDatabase, RowsWrittenWithIdsAboveTheIdentityTakeNoRowOfTheRun) {
    AddSections(way1_, L"'1980-01-01'", {L"100, 0, 130, 0"});
    // This period gets its id from the identity. It belongs to way 2, so the import of way 1 has
    // to leave it and its rows alone.
    Exec(L"insert into apr_speed_period (adm_way_id, start_date, end_date) values (" + way2_ +
         L", '1980-01-01', '9999-12-31')");
    const std::wstring period = Value(L"select max(id) from apr_speed_period");
    // The id is given by hand as the next one. That does not move the identity on, so the next id
    // it hands out is already taken.
    Exec(L"insert into apr_speed_period (id, adm_way_id, start_date, end_date) values (" +
         std::to_wstring(std::stol(period) + 1) + L", " + way2_ + L", '1970-01-01', '1980-01-01')");
    Exec(L"insert into apr_speed (apr_speed_period_id, start_km, start_m, end_km, end_m, speed1) values (" + period +
         L", 1, 0, 2, 0, 40)");
    const long speed = std::stol(Value(L"select max(id) from apr_speed"));
    // Takes the next three ids of apr_speed in the same way. For speed + 1 the range is 3:0 to
    // 4:0, for speed + 3 it is 5:0 to 6:0, so the rows do not overlap each other or the first one
    // at 1:0 to 2:0.
    for (long id = speed + 1; id <= speed + 3; ++id)
        Exec(L"insert into apr_speed (id, apr_speed_period_id, start_km, start_m, end_km, end_m, speed1) values (" +
             std::to_wstring(id) + L", " + period + L", " + std::to_wstring(id - speed + 2) + L", 0, " +
             std::to_wstring(id - speed + 3) + L", 0, 40)");
    Write("speeds.csv", "Установленные по приказу начальника дороги скорости движения\n" + kPassportHeader +
                            "x;1;101;200;102;300;60;60;120;90;80;x\nx;1;103;200;104;300;60;60;120;90;80;x\n");
    dbtest::LogCapture log;
    Import({"speeds.csv"});
    // Each error line becomes a failure with its own text, which says more than a check that the
    // list is empty.
    for (const std::wstring& line : log.Lines(1)) ADD_FAILURE() << WStringToUTF8(line);
    EXPECT_EQ(log.Lines(3), std::vector<std::wstring>{L"Всего занесено 2 записей"});
    // Counted through the period of way 1, which shows that the two rows hang on the import's own
    // period and not on one of way 2 whose id it met.
    EXPECT_EQ(Count(L"apr_speed", L"apr_speed_period_id = (select id from apr_speed_period where adm_way_id = " +
                                      way1_ + L")"),
              2);
    // One row written with the identity's id and three with ids set by hand.
    EXPECT_EQ(Count(L"apr_speed", L"apr_speed_period_id = " + period), 4) << "the rows written before stay";
}

// Another import made the period after this run began: its creation meets the
// period's unique key. The run says so in Russian, and each row left without
// the period is told by its file and line, counted, without SQL.
TEST_F(PassportCsvDatabase, APeriodAnotherImportMadeMeanwhileIsToldInRussianWithItsRows) {
    AddSections(way1_, L"'1980-01-01'", {L"100, 0, 130, 0"});
    // The commit makes the way and its sections visible to other transactions; without it the
    // period inserted below could not refer to the way. The new t_ starts before that period is
    // committed. What is committed here outlives the test.
    db_->Commit(t_);
    t_ = db_->StartTransaction();
    // The run's transaction sees no period yet; the other import's is committed.
    ASSERT_EQ(Count(L"tpl_nst_km_period"), 0);
    // This period is committed after t_ began, so a query in t_ does not find it, while the unique
    // key still rejects a second one like it.
    VIBTransaction other = db_->StartTransaction();
    db_->ExecuteImmediate(other, L"insert into tpl_nst_km_period (adm_way_id, start_date, end_date) values (" + way1_ +
                                     L", '1980-01-01', '9999-12-31')");
    db_->Commit(other);
    Write("km.csv", "Нестандартные километры\n" + kPassportHeader + "x;1;105;1100;x\nx;1;106;900;x\n");
    dbtest::LogCapture log;
    Import({"km.csv"});
    const std::wstring file = UTF8ToWString(folder_.File("km.csv"));
    const auto errors = log.Lines(1);
    std::string seen;
    // The lines joined into one text, shown by the checks below when they fail.
    for (const std::wstring& line : errors) seen += WStringToUTF8(line) + "\n";
    // One line about the period and one for each of the two rows of the file.
    ASSERT_EQ(errors.size(), 3u) << seen;
    EXPECT_EQ(errors[0], L"Период tpl_nst_km_period пути с id " + way1_ +
                             L" создал другой импорт, идущий одновременно с этим: строки этого периода не будут "
                             L"занесены, повторите импорт");
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(errors[i].rfind(file + L", строка " + std::to_wstring(i + 3), 0), 0u) << seen;
        EXPECT_NE(errors[i].find(L"строка не занесена: нет периода действия в таблице"), std::wstring::npos) << seen;
    }
    // None of the lines may carry the statement or the server's English words for the clash of
    // keys.
    for (const std::wstring& line : errors) {
        EXPECT_EQ(line.find(L"insert into"), std::wstring::npos) << seen;
        EXPECT_EQ(line.find(L"validation error"), std::wstring::npos) << seen;
    }
    // The comparison covers the start of the line, which has the two numbers; the percentage after
    // them is left open.
    EXPECT_EQ(log.Lines(2).back().rfind(L"При занесении данных неудачей закончились 2 операций из 2", 0), 0u)
        << WStringToUTF8(log.Lines(2).back());
}

namespace {

// A set of all seventeen kinds as the passport program exports them: the
// title, a line of column captions, the PCH and direction lines, the data;
// CR LF at every line end, UTF-8.
struct ExportFile {
    // The name decides nothing about the kind of table; that comes from the title, the first of
    // the lines below.
    const char* name;
    // Kept without line ends; the test adds CR LF when it writes the file.
    std::vector<std::string> lines;
};

std::vector<ExportFile> ExportSet() {
    // The line is filled up with empty cells, as a spreadsheet export does, and must still be read
    // as «ПЧ-7». The direction line below ends in the same way.
    const std::string pch = "ПЧ-7;;;;";
    const std::string direction = "Направление: Москва - Петушки (12345);Путь 1;;;";
    // Some tables mix two forms of a place: the first curve has kilometre and metre in cells of
    // their own (120;350), the second has both in one cell (122.100), and the switches do the
    // same. Stations, and the bolt row «бесстык.», bring no row, yet must cause no refusal or
    // warning either.
    return {
        {"01_nst_km.csv",
         {"Нестандартные километры;;;;", "№ п/п;Путь;Километр;Длина, м;Примечание", pch, direction, "1;1;105;1100;",
          "2;2;125;1050;"}},
        {"02_no_km.csv", {"Несуществующие километры;;;", "№ п/п;Путь;Километр;Примечание", pch, direction, "1;1;108;"}},
        {"03_bridges.csv",
         {"Мосты и тоннели", ";Путь;Ось, км;Ось, м;Длина, м;Тип;Название", pch, direction, "1;1;105;990;40;б/б;Клязьма",
          "2;1;103;500;20;тоннель;", "3;1;109;500;10;переезд;"}},
        {"04_curves.csv",
         {"Кривые участки пути",
          "Начало, км;Начало, м;Конец, км;Конец, м;Радиус;Длина;Переходная 1;Переходная 2;Начало, км;Начало, м;"
          "Конец, км;Конец, м;Возвышение;Отвод 1;Отвод 2;Ширина колеи;Износ;Сторона;Примечание",
          pch, direction, "120;350;121;40;600;690;50;60;120;400;121;10;80;20;20;1524;3;прав;",
          "122.100;122.900;800;;;;;;;;;;;лев;"}},
        {"05_stations.csv",
         {"Раздельные пункты", "№ п/п;Название;Тип;Км;М;Примечание", pch, direction, "1;Петушки;Станция;120;300;"}},
        {"06_speeds.csv",
         {"Установленные по приказу начальника дороги скорости движения",
          "№ п/п;Путь;Начало, км;Начало, м;Конец, км;Конец, м;Длина;Кат.;Пасс.;Груз.;Порожн.;Примечание", pch,
          direction, "1;1;101;200;102;300;1100;1;120;90;80;", "1;103.200;104.300;250;0;0;200;120;90;80;"}},
        {"07_switches.csv",
         {"Стрелочные переводы", "№ п/п;Станция;Номер;Км;М;Марка;Направление;Сторона;Примечание", pch, direction,
          "1;Петушки;3;123;456;1/11;пш;Влево;", "2;Петушки;5;124.100;1/9;прш;Вправо;"}},
        {"08_cham.csv",
         {"Уравнительные приборы", "№ п/п;Путь;Начало, км;Начало, м;Конец, км;Конец, м;Тип;Примечание", pch,
          direction, "1;1;101;100;101;200;УП;"}},
        {"09_crosstie.csv",
         {"Участки пути с железобетонными шпалами", "№ п/п;Путь;Начало;Конец;Тип шпал;Примечание", pch, direction,
          "1;1;102.100;102.900;до 1996;"}},
        {"10_width.csv",
         {"Содержание прямых участков пути по шаблону",
          "№ п/п;Путь;Начало, км;Начало, м;Конец, км;Конец, м;Норма, мм;Примечание", pch, direction,
          "1;1;103;100;103;900;1520;"}},
        {"11_level.csv",
         {"Прямые участки пути с \"возвышенной\" нитью",
          "№ п/п;Путь;Начало, км;Начало, м;Конец, км;Конец, м;Нить;Примечание", pch, direction,
          "1;1;104;100;104;900;лев;"}},
        {"12_straight.csv",
         {"Прямые участки пути с левой рихтовочной нитью",
          "№ п/п;Путь;Начало, км;Начало, м;Конец, км;Конец, м;Примечание", pch, direction, "1;1;105;100;105;900;"}},
        {"13_check.csv",
         {"Контрольные участки",
          "№ п/п;Путь;Начало, км;Начало, м;Конец, км;Конец, м;Ур. ср.;Ур. СКО;ШК ср.;ШК СКО;Вид;Примечание", pch,
          direction, "1;1;106;100;106;900;3,5;0,25;1520,5;1,25;контрольный;"}},
        {"14_joints.csv", {"Изостыки", ";Путь;Положение;Примечание", pch, direction, ";2;105.12;"}},
        {"15_repairs.csv",
         {"Виды ремонта", ";Путь;Начало;Конец;Вид ремонта;Дата;Примечание", pch, direction,
          ";1;107.100;109.200;Средний ремонт пути;01.03.2021;"}},
        {"16_bolts.csv",
         {"Стыковые скрепления", ";Путь;Начало;Конец;Скрепления;Примечание", pch, direction,
          ";;101.100;102.0;болт 36мм;", ";;102.0;103.0;бесстык.;"}},
        {"17_waycat.csv",
         {"Категория пути", "Начало, км;Путь;Начало;Конец;Категория;Примечание", pch, direction, ";;121.100;122.0;3;"}},
    };
}

using Table = std::vector<std::vector<std::wstring>>;

// A database of its own, whatever the suite above committed.
class PassportCsvExport : public PassportCsvDatabase {};

}  // namespace

// A sound export of every kind imports with no refusal and no warning: the
// lines above the first direction line are captions, passed over; every row
// lands in its table at its place on its way; the summary counts the rows.
// A second run of the same set leaves the same rows.
TEST_F(PassportCsvExport, ASoundExportOfEveryKindImportsWithoutARefusal) {
    // The kilometre file has a row for way 2 as well, and the joints file has its only one there,
    // so both ways need sections.
    AddSections(way1_, L"'1980-01-01'", {L"100, 0, 110, 0", L"120, 0, 130, 0"});
    AddSections(way2_, L"'1980-01-01'", {L"100, 0, 130, 0"});
    std::vector<std::string> names;
    // Each line, the last one too, ends in CR LF. A reader that kept the CR would have it in the
    // last cell of each row.
    for (const ExportFile& file : ExportSet()) {
        std::string bytes;
        for (const std::string& line : file.lines) bytes += line + "\r\n";
        Write(file.name, bytes);
        names.push_back(file.name);
    }
    const std::wstring w1 = way1_, w2 = way2_;
    // Queries with the rows they must give. Places follow from axis and length: the tunnel at
    // 103:500 with 20 m runs from 490 to 510, the crossing at 109:500 with 10 m from 495 to 505.
    // Kilometre 105 of 1100 m is stored as 1 to 1101, and the missing 108 with zeros. The decimals
    // of the check section are compared as hundredths, 3,5 as 350, so the text form of a fraction
    // plays no part.
    const struct {
        const wchar_t* sql;
        Table rows;
    } expected[] = {
        {L"select p.adm_way_id, t.km, t.len, t.start_m, t.end_m from tpl_nst_km t join tpl_nst_km_period p on p.id = "
         L"t.tpl_nst_km_period_id order by t.km",
         {{w1, L"105", L"1100", L"1", L"1101"}, {w1, L"108", L"0", L"0", L"0"}, {w2, L"125", L"1050", L"1", L"1051"}}},
        {L"select name, start_km, start_m, end_km, end_m from bld_bridge_section",
         {{L"12345_1 мост б/б 105 км", L"105", L"970", L"105", L"1010"}}},
        {L"select name, start_km, start_m, end_km, end_m from bld_tunnel_section",
         {{L"12345_1 тоннель 103 км", L"103", L"490", L"103", L"510"}}},
        {L"select name, start_km, start_m, end_km, end_m, len from apr_crossings",
         {{L"12345_1 переезд 109 км", L"109", L"495", L"109", L"505", L"10"}}},
        {L"select crv_start_km, crv_start_m, crv_end_km, crv_end_m, radius, crv_len_1, crv_len_2, width, wear from "
         L"apr_zline_plan order by crv_start_km",
         {{L"120", L"350", L"121", L"40", L"600", L"50", L"60", L"1524", L"3"},
          {L"122", L"100", L"122", L"900", L"800", L"0", L"0", L"0", L"0"}}},
        {L"select lvl_start_km, lvl_start_m, lvl_end_km, lvl_end_m, lvl, lvl_len_1, lvl_len_2 from apr_zline_level",
         {{L"120", L"400", L"121", L"10", L"-80", L"20", L"20"}}},
        {L"select start_km, start_m, end_km, end_m, speed1, speed2, speed3 from apr_speed order by start_km",
         {{L"101", L"200", L"102", L"300", L"120", L"90", L"80"},
          {L"103", L"200", L"104", L"300", L"120", L"90", L"80"}}},
        {L"select p.enu_type_train_id, t.start_km, t.end_km, t.speed from apr_speed_tr t join apr_speed_tr_period p on "
         L"p.id = t.apr_speed_tr_period_id order by p.enu_type_train_id",
         {{L"4", L"103", L"104", L"250"}, {L"7", L"103", L"104", L"200"}}},
        {L"select num, km, m from tpl_switch order by km", {{L"3", L"123", L"456"}, {L"5", L"124", L"100"}}},
        {L"select start_km, start_m, end_km, end_m from apr_cham_joint", {{L"101", L"100", L"101", L"200"}}},
        {L"select start_km, start_m, end_km, end_m, enu_crosstie_type_id from apr_crosstie",
         {{L"102", L"100", L"102", L"900", L"1"}}},
        {L"select t.start_km, t.end_m, n.norma from apr_norma_width t join enu_norma_width n on n.id = "
         L"t.enu_norma_width_id",
         {{L"103", L"900", L"1520"}}},
        {L"select start_km, end_m, enu_norma_level_id from apr_norma_level", {{L"104", L"900", L"3"}}},
        {L"select start_km, end_m, enu_side_id from apr_straight_side", {{L"105", L"900", L"-1"}}},
        {L"select start_km, end_m, cast(avg_level * 100 as integer), cast(sko_width * 100 as integer) from "
         L"apr_check_sections",
         {{L"106", L"900", L"350", L"125"}}},
        {L"select p.adm_way_id, t.km, t.m from apr_insulated_joint t join apr_insulated_joint_period p on p.id = "
         L"t.apr_insulated_joint_period_id",
         {{w2, L"105", L"12"}}},
        {L"select adm_way_id, start_km, start_m, end_km, end_m, enu_repair_type_id from repair_project",
         {{w1, L"107", L"100", L"109", L"200", L"7"}}},
        {L"select start_km, start_m, end_km, end_m, enu_norma_diameter_id from apr_boltslot",
         {{L"101", L"100", L"102", L"0", L"1"}}},
        {L"select start_km, start_m, end_km, end_m, enu_waycat_id from apr_waycat",
         {{L"121", L"100", L"122", L"0", L"3"}}},
    };
    // The expected rows have no ids and are the same for both runs, so rows that the second run
    // stored anew still compare equal.
    for (int run = 1; run <= 2; ++run) {
        SCOPED_TRACE(run);
        dbtest::LogCapture log;
        Import(names);
        EXPECT_TRUE(log.Lines(1).empty()) << WStringToUTF8(log.Lines(1).empty() ? L"" : log.Lines(1).front());
        // Level 2 carries the failure summary in other tests; here it must stay empty, so not one
        // row was counted as left out.
        EXPECT_TRUE(log.Lines(2).empty()) << WStringToUTF8(log.Lines(2).empty() ? L"" : log.Lines(2).front());
        // The total equals the rows listed above: 3 kilometres, 3 structures, 2 curves and 1
        // level, 2 speeds and 2 train speeds, 2 switches, and one row in each of the last ten
        // tables.
        EXPECT_EQ(log.Lines(3), std::vector<std::wstring>{L"Всего занесено 25 записей"});
        // Whole row lists are compared, so an additional row fails the check as a missing one
        // does.
        for (const auto& table : expected) EXPECT_EQ(Rows(table.sql), table.rows) << WStringToUTF8(table.sql);
    }
}
