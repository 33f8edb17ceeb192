// The administrative structure worker: units and their boundaries.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>

#include "baselib/text.h"
#include "common/letgo.h"
#include "implib/ekasui/ekasuiadmworker.h"
#include "implib/importfixture.h"

namespace {

using implibtest::PackageRow;
using Table = std::vector<std::vector<std::wstring>>;
using Lines = std::vector<std::string>;

// Builds a PODR.xml row that loads as it stands, with numbers derived from the ID: ID 11 gets
// PODRID 111 and ROWSTAMP 211, which is how the tables and report lines below can be traced back
// to their unit. Fields in given replace the defaults, so a test names just what it spoils.
PackageRow Unit(const std::string& type, const std::string& id, const std::string& number,
                const std::string& parent = "", const PackageRow& given = {}) {
    PackageRow row = {{"SITEID", "17"},   {"TYPE", type},          {"ID", id},
                      {"NUM", number},    {"CLIMATE", "1"},        {"CHIEF_NAME", "Начальник " + id},
                      {"PODRID", "1" + id}, {"ROWSTAMP", "2" + id}};
    // A top unit has no PARENT_ID field at all, rather than an empty one.
    if (!parent.empty()) row.emplace_back("PARENT_ID", parent);
    return implibtest::Merged(row, given);
}

// Builds a PODRGR.xml row for the first 500 m of one kilometre. The kilometre also gives the row
// its PODRGRID and ROWSTAMP: km 5 becomes 905 and 5, so a stored boundary shows by its numbers
// which row it came from.
PackageRow Bound(const std::string& type, const std::string& id, const std::string& way, int km,
                 const PackageRow& given = {}) {
    return implibtest::Merged({{"SITEID", "17"},
                               {"TYPE", type},
                               {"ID", id},
                               {"UP_NOM", "1001"},
                               {"PUT_NOM", way},
                               {"BEGIN_KM", std::to_string(km)},
                               {"BEGIN_M", "0"},
                               {"END_KM", std::to_string(km)},
                               {"END_M", "500"},
                               {"PODRGRID", std::to_string(900 + km)},
                               {"ROWSTAMP", std::to_string(km)}},
                              given);
}

// Every test starts with one road, code 17, which is the SITEID the row builders write, and with
// three ways: 1 and 2 of direction 1001 and way 1 of 2002. Directions such as 3003 and 5005 are
// left out on purpose of this list, so rows naming them test an unknown direction.
class AdmStructure : public implibtest::ImportTest {
protected:
    void SetUp() override {
        // The base class goes first, as the inserts below need its database.
        ImportTest::SetUp();
        Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
        road_ = Value(L"select id from ADM_ROAD");
        AddWay(L"1001", L"1");
        AddWay(L"1001", L"2");
        // Direction 2002 is given a third argument that the ways of 1001 do without; the test of
        // partial imports expects MAIN_WAYS to leave the boundaries of 2002 as they are.
        AddWay(L"2002", L"1", 1);
    }
    // Reads the boundaries of one level as unit code, "direction - way", start kilometre, row
    // stamp and package row id. The level becomes part of the table and column names: pchu reads
    // TPL_PCHU_SECTION and its period table. The way hangs on the period, not on the boundary,
    // hence the chain of joins; being inner joins, they leave out a boundary whose unit or period
    // is gone.
    Table Sections(const std::wstring& level, const std::wstring& unitTable, const std::wstring& unitColumn) {
        return Rows(L"select u.code, d.code || ' - ' || w.code, s.start_km, s.rowstamp, s.bpd_id from tpl_" + level +
                    L"_section s join " + unitTable + L" u on u.id = s." + unitColumn + L" join tpl_" + level +
                    L"_section_period p on p.id = s.tpl_" + level + L"_section_period_id join ADM_WAY w on w.id = "
                    L"p.adm_way_id join ADM_DIRECTION d on d.id = w.adm_direction_id order by u.code, 2, s.start_km");
    }
    Table PChUSections() { return Sections(L"pchu", L"ADM_PCHU", L"adm_pchu_id"); }
    std::wstring road_;
};

// A chief's name the row lacks is the empty name, as a blank one is: never
// the text "NULL".
TEST_F(AdmStructure, AnAbsentChiefsNameIsTheEmptyName) {
    for (const bool absent : {true, false}) {
        SCOPED_TRACE(absent ? "absent" : "blank");
        // The units below go before the distances they refer to. Emptying both tables lets the
        // second round be judged by its own import alone.
        Exec(L"delete from ADM_PCHU");
        Exec(L"delete from ADM_DISTANTION");
        const PackageRow chief = Unit("ИЧ", "1", "10", "", {{"CHIEF_NAME", " "}});
        // The first round drops the field from the row, the second sends it holding one space.
        WriteFile("PODR", {absent ? implibtest::Without(chief, "CHIEF_NAME") : chief, Unit("ПЧУ", "11", "1", "1")});
        WriteFile("PODRGR", {Bound("ИЧ", "1", "1", 1)});
        RunWorker(ImportAdm);
        // A null and a blank both read as empty here, so the query accepts either way of storing
        // no name.
        EXPECT_EQ(Rows(L"select d.code, trim(coalesce(d.fio, '')) from ADM_DISTANTION d"), (Table{{L"10", L""}}));
    }
}

// A chief's name longer than the column is cut to 256 bytes and the cut is
// reported once; the unit and the units below it are stored.
TEST_F(AdmStructure, AnOverLongChiefsNameIsCutAndReported) {
    std::string chief;
    // Each letter takes two bytes in UTF-8, so this string is 1000 bytes long, while the cut and
    // the message expected below count letters: 500 given, 256 kept.
    for (int i = 0; i < 500; ++i) chief += "ч";
    WriteFile("PODR", {Unit("ИЧ", "1", "10", "", {{"CHIEF_NAME", chief}}), Unit("ПЧУ", "11", "1", "1")});
    WriteFile("PODRGR", {Bound("ИЧ", "1", "1", 1)});
    dbtest::LogCapture log;
    RunWorker(ImportAdm);
    const std::wstring cut(256, L'ч');
    // The join shows more than the cut name: ПЧУ 1 is listed only if it was stored under this very
    // distance.
    EXPECT_EQ(Rows(L"select d.code, d.fio, u.code from ADM_DISTANTION d join ADM_PCHU u on u.adm_distantion_id = d.id"),
              (Table{{L"10", cut, L"1"}}));
    const std::wstring told = L"Значение «" + std::wstring(500, L'ч') + L"» записано как «" + cut +
                              L"»: длина 500 знаков, допустимо 256.";
    EXPECT_EQ(log.Lines(2), std::vector<std::wstring>{told});
    const auto report = Report("adm");
    // The same sentence that went to the log must open exactly one warning row of the import's
    // report; W is the row's kind and -7 its code.
    EXPECT_EQ(std::count_if(report.begin(), report.end(),
                            [&](const std::string& row) {
                                return row.rfind("W|-7|" + WStringToUTF8(told) + "|", 0) == 0;
                            }),
              1)
        << testing::PrintToString(report);
}

// One import of a road that already has units, fed with good rows and with one row for each way of
// being refused. The checks follow the tables from the top level down, then the boundaries, the
// report, the summary and the versions. The road's ADM_NOD row survives the rebuild, its distances
// and their boundaries do not.
TEST_F(AdmStructure, AFullImportOfAllWaysRebuildsTheRoadsUnits) {
    // What the road had: a distance with a boundary, and a boundary period without boundaries.
    Exec(L"insert into ADM_NOD(adm_road_id, code, name) values(" + road_ + L", '7', 'Старый')");
    Exec(L"insert into ADM_DISTANTION(adm_road_id, code, name) values(" + road_ + L", 'OLD', 'Старая')");
    Exec(L"insert into TPL_DIST_SECTION_PERIOD(adm_way_id, start_date, end_date) select id, '1990-01-01', "
         L"'1999-12-31' from ADM_WAY where code = '2'");
    // The select pairs every period with every distance. At this point there is one of each, so
    // exactly one boundary is made.
    Exec(L"insert into TPL_DIST_SECTION(tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, end_km, "
         L"end_m) select p.id, d.id, 1, 0, 2, 0 from TPL_DIST_SECTION_PERIOD p, ADM_DISTANTION d");
    Exec(L"insert into TPL_PCHU_SECTION_PERIOD(adm_way_id, start_date, end_date) select id, '1990-01-01', "
         L"'1999-12-31' from ADM_WAY where code = '2'");

    // Of the ИЧ, 41 belongs to another road and 44 has no numeric PODRID; of the ПЧ, 42 has
    // climate 300 and x is no ID. ПЧУ 14, ПД 22 and ПДБ 32 name parents that are not there, ПД 45
    // a parent that is no number, and 31 comes twice. That leaves 1 of 3 ИЧ, 1 of 3 ПЧ, 3 of 4
    // ПЧУ, 1 of 3 ПД and 1 of 3 ПДБ. ПЧУ 12 is loaded in spite of its ROWSTAMP.
    WriteFile("PODR", {
                          Unit("ИЧ", "1", "10"),
                          Unit("ПЧ", "2", "20", "", {{"CLIMATE", "-128"}}),
                          Unit("ПЧУ", "11", "1", "2"),
                          Unit("ПЧУ", "12", "2", "2", {{"ROWSTAMP", "12a"}}),
                          Unit("ПЧУ", "13", "3", "1"),
                          Unit("ПЧУ", "14", "4", "99"),
                          Unit("ПД", "21", "1", "11"),
                          Unit("ПД", "22", "2", "98"),
                          Unit("ПДБ", "31", "1", "21"),
                          Unit("ПДБ", "31", "9", "21"),
                          Unit("ПДБ", "32", "2", "97"),
                          Unit("ПЧЧ", "40", "1"),
                          Unit("ИЧ", "41", "1", "", {{"SITEID", "18"}}),
                          Unit("ПЧ", "42", "1", "", {{"CLIMATE", "300"}}),
                          Unit("ПЧ", "x", "1"),
                          Unit("ИЧ", "44", "1", "", {{"PODRID", "y"}}),
                          Unit("ПД", "45", "1", "z"),
                      });
    // A bad PODRGRID refuses a boundary, as with km 2, while a bad ROWSTAMP only costs it the
    // stamp, as with km 6 of the ПДБ. Km 4 names a ПЧ that PODR.xml does not have.
    std::vector<PackageRow> bounds = {Bound("ИЧ", "1", "1", 1), Bound("ИЧ", "1", "1", 2, {{"PODRGRID", "q"}}),
                                      Bound("ПЧ", "2", "1", 3), Bound("ПЧ", "3", "1", 4),
                                      Bound("ПД", "21", "1", 5), Bound("ПДБ", "31", "2", 6, {{"ROWSTAMP", "12a"}})};
    // Ten good boundaries spread over three units and two ways: km 10 gives unit 11 + 1 = 12 on
    // way 2, km 11 gives 13 on way 1, km 12 gives 11 on way 2.
    for (int km = 10; km < 20; ++km)
        bounds.push_back(Bound("ПЧУ", std::to_string(11 + km % 3), km % 2 ? "1" : "2", km));
    // Together with the next row this makes the 12 ПЧУ boundaries of the totals, of which 10 are
    // stored: this one has no readable kilometre, and the next belongs to ПЧУ 14, which was
    // refused for its parent.
    bounds.push_back(Bound("ПЧУ", "11", "1", 20, {{"BEGIN_KM", "abc"}}));
    bounds.push_back(Bound("ПЧУ", "14", "1", 21));
    WriteFile("PODRGR", bounds);
    dbtest::LogCapture log;
    const auto context = RunWorker(ImportAdm);

    // The new distances are put under an ADM_NOD row of their own, made by the import with code 7
    // + 1 = 8; the old row stays beside it.
    EXPECT_EQ(Rows(L"select code, name from ADM_NOD where adm_road_id = " + road_ + L" order by code"),
              (Table{{L"7", L"Старый"}, {L"8", L"По умолчанию"}}))
        << "the largest code plus one";
    // The first column tells the kinds apart, 2 for an ИЧ and 1 for a ПЧ, both kept in this one
    // table. The package ID lands in ekasui_id and PODRID in bpd_id, so unit 1 reads 1 and 11.
    // Climate -128 is stored as given.
    EXPECT_EQ(Rows(L"select d.enu_dist_name_id, d.code, d.name, n.name, cast(d.start_date as varchar(10)), "
                   L"cast(d.end_date as varchar(10)), d.fio, "
                   L"d.enu_climate_id, d.rowstamp, d.ekasui_id, d.bpd_id from ADM_DISTANTION d join ADM_NOD n on n.id = "
                   L"d.adm_nod_id order by d.code"),
              (Table{{L"2", L"10", L"Не определено", L"По умолчанию", L"1970-01-01", L"9999-12-31", L"Начальник 1", L"1",
                      L"21", L"1", L"11"},
                     {L"1", L"20", L"Не определено", L"По умолчанию", L"1970-01-01", L"9999-12-31", L"Начальник 2",
                      L"-128", L"22", L"2", L"12"}}))
        << "the old distance is gone";
    // ПЧУ 12 has lost its stamp, 12a, and is there all the same. ПЧУ 3 hangs under distance 10, as
    // its parent is ID 1 and not code 1.
    EXPECT_EQ(Rows(L"select d.code, u.code, u.rowstamp, u.bpd_id from ADM_PCHU u join ADM_DISTANTION d on d.id = "
                   L"u.adm_distantion_id order by u.code"),
              (Table{{L"20", L"1", L"211", L"111"}, {L"20", L"2", L"NULL", L"112"}, {L"10", L"3", L"213", L"113"}}));
    EXPECT_EQ(Rows(L"select u.code, p.code from ADM_PD p join ADM_PCHU u on u.id = p.adm_pchu_id"),
              (Table{{L"1", L"1"}}));
    // Had the second row with ID 31 replaced the first, the code would read 9.
    EXPECT_EQ(Rows(L"select p.code, b.code, b.ekasui_id, b.bpd_id from ADM_PDB b join ADM_PD p on p.id = b.adm_pd_id"),
              (Table{{L"1", L"1", L"31", L"131"}}))
        << "the first row of an ID wins";
    // ИЧ and ПЧ share the boundary table as they share the unit table, so km 1 and km 3 come back
    // from one query.
    EXPECT_EQ(Sections(L"dist", L"ADM_DISTANTION", L"adm_distantion_id"),
              (Table{{L"10", L"1001 - 1", L"1", L"1", L"901"}, {L"20", L"1001 - 1", L"3", L"3", L"903"}}));
    EXPECT_EQ(PChUSections().size(), 10u);
    EXPECT_EQ(Sections(L"pdb", L"ADM_PDB", L"adm_pdb_id"), (Table{{L"1", L"1001 - 2", L"6", L"NULL", L"906"}}));
    // This period held the old distance's boundary, so it can go only once that boundary has gone.
    EXPECT_EQ(Value(L"select count(*) from TPL_DIST_SECTION_PERIOD where start_date = '1990-01-01'"), L"0");
    EXPECT_EQ(Value(L"select count(*) from TPL_PCHU_SECTION_PERIOD where start_date = '1990-01-01'"), L"0")
        << "boundary periods left without boundaries are gone";

    // The rows come in the order of the work: reading PODR.xml, its count, reading PODRGR.xml,
    // joining units to parents, writing boundaries, totals. The count gives 2 ПДБ, because the
    // repeated 31 is already dropped, and 4 ПЧУ, because parents are looked up later. A unit
    // without its parent gets two rows, a sentence with blanks for the unknown numbers and a D row
    // with the IDs. The last field, where filled, is the ROWSTAMP: 240 is the ПЧЧ with ID 40.
    EXPECT_EQ(Report("adm"),
              (Lines{
                  "I|-1|Административная структура: полный импорт||||",
                  "W|-7|PODR: Некорректный ROWSTAMP: 12a||||",
                  "E|-18|Неизвестный тип единицы адм. структуры: ПЧЧ||||240",
                  "E|-8|Ошибочный код дороги: 18||||",
                  "E|-7|Ошибочный номер климата: 300||||",
                  "E|-7|Некорректный ID (PODR.xml): x||||",
                  "E|-4|Ошибочный ID у записи с ROWSTAMP = 244||||",
                  "E|-7|У ПД некорректный PARENT_ID: z||||",
                  "D|-32768|В PODR.xml найдено: 1 ИЧ; 1 ПЧ; 4 ПЧУ; 2 ПД; 2 ПДБ.||||",
                  "E|-4|Некорректный PODRGRID: q|1001 - 1|||",
                  "W|-7|PODRGR: ROWSTAMP не является целым числом: 12a|1001 - 2|||",
                  "E|-7|У ПЧУ некорректный начальный километр: abc|1001 - 1|||",
                  "E|-11|На дороге №17 нет дистанции №. ПЧУ №4 не загружен.||||",
                  "D|-32768|dist.id = 99; PChU.id = 14||||",
                  "E|-11|На дороге №17 дист. № нет ПЧУ №. ПД №2 не загружен.||||",
                  "D|-32768|dist.id = 0; PChU.id = 98; PD.id = 22||||",
                  "E|-11|На дороге №17 дист. № ПЧУ № нет ПД №. ПДБ №2 не загружен.||||",
                  "D|-32768|dist.id = 0; PChU.id = 0; PD.id = 97; PDB.id = 32||||",
                  "E|-11|Дистанция отсутствует в базе (id = 3). Границы этой дистанции не загружены.|1001 - 1|||",
                  "I|-1|Импортировано ИЧ: 1 из 3 (границ 1 из 2)||||",
                  "I|-1|Импортировано ПЧ: 1 из 3 (границ 1 из 2)||||",
                  "I|-1|Импортировано ПЧУ: 3 из 4 (границ 10 из 12)||||",
                  "I|-1|Импортировано ПД: 1 из 3 (границ 1 из 1)||||",
                  "I|-1|Импортировано ПДБ: 1 из 3 (границ 1 из 1)||||",
              }));
    EXPECT_EQ(context->m_importSummary,
              L" • Элементов адм. структуры:\n     • ИЧ: 1 из 3 (границ 1 из 2)\n     • ПЧ: 1 из 3 (границ 1 из 2)\n"
              L"     • ПЧУ: 3 из 4 (границ 10 из 12)\n     • ПД: 1 из 3 (границ 1 из 1)\n"
              L"     • ПДБ: 1 из 3 (границ 1 из 1)\n");
    // The report above has a row for the missing ПЧ's boundary but none for ПЧУ 14's; that one is
    // found among the lines of the log.
    const auto errors = log.Lines(1);
    EXPECT_NE(std::find(errors.begin(), errors.end(), L"ПЧУ отсутствует в базе (id = 14). Границы этого ПЧУ не загружены."),
              errors.end())
        << "a missing ПЧУ's boundaries are only logged";
    EXPECT_EQ(Rows(L"select entity, ekasui_ver from SRV_EKASUI order by entity"),
              (Table{{L"podr", L"2024-03-01 10:00"}, {L"podrgr", L"2024-03-01 10:00"}}));
    // Refused rows count as processed too, otherwise the progress would stop short of its end in
    // an import like this one.
    EXPECT_EQ(context->m_processedRows, context->m_totalRows);
}

TEST_F(AdmStructure, PartialImportsReuseTheUnitsAndReplaceTheBoundariesOfEachWayTheyWrite) {
    // Codes with apostrophes: the look-ups of the units that are there already quote them.
    WriteFile("PODR", {Unit("ПЧ", "2", "2'0"), Unit("ПЧУ", "11", "1'", "2")});
    WriteFile("PODRGR", {Bound("ПЧУ", "11", "1", 1), Bound("ПЧУ", "11", "2", 2),
                         Bound("ПЧУ", "11", "1", 3, {{"UP_NOM", "2002"}}), Bound("ПЧУ", "11", "1", 4, {{"UP_NOM", "3003"}})});
    RunWorker(ImportAdm);
    EXPECT_EQ(PChUSections(), (Table{{L"1'", L"1001 - 1", L"1", L"1", L"901"},
                                     {L"1'", L"1001 - 2", L"2", L"2", L"902"},
                                     {L"1'", L"2002 - 1", L"3", L"3", L"903"}}))
        << "all ways; 3003 has no way to make";
    // With no ADM_NOD row to count on from, the one made for the distances gets code 1.
    EXPECT_EQ(Rows(L"select code, name from ADM_NOD"), (Table{{L"1", L"По умолчанию"}})) << "the first unit of all";
    // An import of all ways does not ask for a direction's type, so 3003 brings no such warning
    // here, unlike in the next run.
    for (const std::string& line : Report("adm")) EXPECT_EQ(line.find("W|-27"), std::string::npos) << line;

    // Two boundaries on way 2 make the order of work visible: if the old ones were deleted before
    // each write instead of once per way, km 7 would take km 6 away again.
    WriteFile("PODRGR", {Bound("ПЧУ", "11", "1", 5), Bound("ПЧУ", "11", "2", 6), Bound("ПЧУ", "11", "2", 7),
                         Bound("ПЧУ", "11", "1", 8, {{"UP_NOM", "2002"}}), Bound("ПЧУ", "11", "1", 9, {{"UP_NOM", "3003"}})});
    auto context = MakeContext();
    context->m_wayMode = MAIN_WAYS;
    // The report grows from run to run, so its length now marks where the rows of the next run
    // begin.
    const size_t before = Report("adm").size();
    RunWorker(ImportAdm, *context);
    EXPECT_EQ(Value(L"select count(*) from ADM_PCHU"), L"1") << "the unit is found again, not doubled";
    // Km 1 and 2 have given way to 5, 6 and 7. On 2002 km 3 is still there and km 8 was not
    // written, as that direction is outside this import.
    EXPECT_EQ(PChUSections(), (Table{{L"1'", L"1001 - 1", L"5", L"5", L"905"},
                                     {L"1'", L"1001 - 2", L"6", L"6", L"906"},
                                     {L"1'", L"1001 - 2", L"7", L"7", L"907"},
                                     {L"1'", L"2002 - 1", L"3", L"3", L"903"}}))
        << "main ways: the old boundaries of the unit on every way it writes go, once per way";
    const Lines all = Report("adm");
    const Lines report(all.begin() + long(before), all.end());
    // MAIN_WAYS has to know the type of a direction to decide on it; 3003 is unknown and is
    // skipped with a single warning.
    EXPECT_EQ(std::count(report.begin(), report.end(),
                         "W|-27|Не удалось определить тип направления 3003. Направление не загружено.||||"),
              1);
    EXPECT_EQ(std::count_if(report.begin(), report.end(),
                            [](const std::string& line) { return line.rfind("E|-32766", 0) == 0; }),
              0)
        << "a refused unit that is there already is taken silently";
    // The unit was there already, so 0 of 1 is imported. The boundaries of 2002 and 3003 are left
    // out of the total as well, which makes it 3 and not 5.
    EXPECT_NE(std::find(report.begin(), report.end(), "I|-1|Импортировано ПЧУ: 0 из 1 (границ 3 из 3)||||"),
              report.end());

    // Km 11 lies on the way that is not chosen and must neither be stored nor push out km 5.
    WriteFile("PODRGR", {Bound("ПЧУ", "11", "2", 10), Bound("ПЧУ", "11", "1", 11)});
    context = MakeContext();
    context->m_wayMode = ONE_WAY;
    context->m_chosenDirection = L"1001";
    context->m_chosenWay = L"2";
    RunWorker(ImportAdm, *context);
    // Km 10 has replaced both 6 and 7, the old boundaries of the unit on the chosen way.
    EXPECT_EQ(PChUSections(), (Table{{L"1'", L"1001 - 1", L"5", L"5", L"905"},
                                     {L"1'", L"1001 - 2", L"10", L"10", L"910"},
                                     {L"1'", L"2002 - 1", L"3", L"3", L"903"}}))
        << "one way: only its boundaries";
}

// The first import gives three boundaries of different levels the same PODRGRID, 17, to show that
// a deletion keeps to its level. The update then comes without PODR.xml, so a unit has to be found
// by what the database itself holds.
TEST_F(AdmStructure, AnUpdateAppliesBoundariesByTheirRowsAndUnitsByTheirEKASUIIds) {
    WriteFile("PODR", {Unit("ИЧ", "1", "10"), Unit("ПЧ", "2", "20"), Unit("ПЧУ", "11", "1", "2"),
                       Unit("ПД", "21", "1", "11"), Unit("ПДБ", "31", "1", "21")});
    WriteFile("PODRGR", {Bound("ПЧУ", "11", "1", 1, {{"PODRGRID", "17"}}), Bound("ПД", "21", "1", 2, {{"PODRGRID", "17"}}),
                         Bound("ПДБ", "31", "1", 3, {{"PODRGRID", "17"}})});
    RunWorker(ImportAdm);
    // From here on the database is the only source of units: distances and ПДБ keep their EKASUI
    // ID there, ПЧУ and ПД do not.
    std::filesystem::remove(package_.File("PODR.xml"));
    // The ПЧУ's key in the database, sent below as if it were a package ID. A look-up that mixed
    // the two up would find a unit and store km 7.
    const std::wstring pchuRow = Value(L"select id from ADM_PCHU");

    // These two fields turn a row into one of an update: ISDELETE 0 means store it, 1 means delete
    // the row with this PODRGRID.
    const PackageRow update = {{"ISDELETE", "0"}, {"HRONODATE", "2024-03-01 10:00"}};
    // In order: a good deletion, one whose PODRGRID is no number, three boundaries whose units can
    // be found by their ID, one ПЧУ that cannot, and two on direction 5005, which the road does
    // not have.
    WriteFile("PODRGR", {
                            Bound("ПД", "21", "1", 1, {{"ISDELETE", "1"}, {"PODRGRID", "17"}}),
                            Bound("ПД", "21", "1", 1, {{"ISDELETE", "1"}, {"PODRGRID", "abc"}}),
                            Bound("ПЧ", "2", "1", 4, update),
                            Bound("ИЧ", "1", "2", 5, update),
                            Bound("ПДБ", "31", "2", 6, update),
                            Bound("ПЧУ", WStringToUTF8(pchuRow), "1", 7, update),
                            Bound("ИЧ", "1", "1", 8, implibtest::Merged(update, {{"UP_NOM", "5005"}})),
                            Bound("ПЧ", "2", "1", 9, implibtest::Merged(update, {{"UP_NOM", "5005"}})),
                        });
    const auto context = RunWorker(ImportAdm);
    EXPECT_EQ(Value(L"select count(*) from TPL_PD_SECTION"), L"0") << "ПД 17 deleted";
    // 906 is the ПДБ's new km 6. A 907 would mean that the ПЧУ's row had been tied to a unit by
    // the database key.
    EXPECT_EQ(Rows(L"select bpd_id from (select bpd_id from TPL_PCHU_SECTION union all select bpd_id from "
                   L"TPL_PDB_SECTION) order by 1"),
              (Table{{L"17"}, {L"17"}, {L"906"}}))
        << "the other levels' rows of that id stay; the ПЧУ's row is not tied to a unit by its package id";
    // The kind stands on the distance, 1 or 2, and stays null on the boundary.
    EXPECT_EQ(Rows(L"select d.code, d.enu_dist_name_id, s.enu_dist_name_id, w.code, s.start_km from "
                   L"TPL_DIST_SECTION s join ADM_DISTANTION d on d.id = s.adm_distantion_id join "
                   L"TPL_DIST_SECTION_PERIOD p on p.id = s.tpl_dist_section_period_id join ADM_WAY w on w.id = "
                   L"p.adm_way_id order by s.start_km"),
              (Table{{L"20", L"1", L"NULL", L"1", L"4"}, {L"10", L"2", L"NULL", L"2", L"5"}}))
        << "each distance of its kind found by its EKASUI id; the boundary written as the full import writes it";
    const Lines report = Report("adm");
    // Nine rows are exactly those of the update: its heading, three refusals and five totals. The
    // first import's rows come before them.
    const Lines tail(report.end() - 9, report.end());
    // Without units in the package, the ПЧУ, ПД and ПДБ totals speak of boundaries alone.
    // Deletions do not count there, hence 0 of 0 for the ПД. Both rows on 5005 lower the totals of
    // their kind, though the missing period is told for just one of them.
    EXPECT_EQ(tail, (Lines{
                        "I|-1|Административная структура: обновление||||",
                        "E|-4|Ошибочный ID у записи с ROWSTAMP = 1||||1",
                        "E|-11|PODRGR.xml, путь 1 направления 1001, граница ПЧУ с ID ЕКАСУИ " +
                            WStringToUTF8(pchuRow) +
                            ", 7 км 0 м – 7 км 500 м: в пакете нет PODR.xml со строкой этого ПЧУ, а в базе нет "
                            "границы ПЧУ с этим PODRGRID: в режиме обновления граница не загружена.|1001 - 1|||7",
                        "E|-6|Не удалось определить период границ дистанции (id = 1). Границы этой дистанции не "
                        "загружены.||||",
                        "I|-1|Импортировано ИЧ: 0 из 0 (границ 1 из 2)||||",
                        "I|-1|Импортировано ПЧ: 0 из 0 (границ 1 из 2)||||",
                        "I|-1|Импортировано границ ПЧУ: 0 из 1, не загружены, их единицы нет в пакете: 1||||",
                        "I|-1|Импортировано границ ПД: 0 из 0||||",
                        "I|-1|Импортировано границ ПДБ: 1 из 1||||",
                    }));
    EXPECT_EQ(context->m_importSummary.rfind(L" • Элементов адм. структуры:\n     • ИЧ: 0 из 0 (границ 1 из 2)\n", 0), 0u);
}

// A package sent again as an update finds every boundary of every level
// there by its unit, way and place, also where an earlier build wrote the
// distance's kind on the boundary; the ПЧУ and the ПД, which the database
// keeps without their EKASUI ids, are found through the package's PODR.xml,
// and a boundary the update adds goes to them.
TEST_F(AdmStructure, AnUnchangedUpdateFindsEveryBoundaryOfEveryLevelThere) {
    WriteFile("PODR", {Unit("ИЧ", "1", "10"), Unit("ПЧ", "2", "20"), Unit("ПЧУ", "11", "1", "2"),
                       Unit("ПД", "21", "1", "11"), Unit("ПДБ", "31", "1", "21")});
    // One boundary per level, each on its own kilometre, so that every level has exactly one to
    // find again.
    const std::vector<PackageRow> bounds = {Bound("ИЧ", "1", "1", 1), Bound("ПЧ", "2", "1", 2),
                                            Bound("ПЧУ", "11", "1", 3), Bound("ПД", "21", "1", 4),
                                            Bound("ПДБ", "31", "1", 5)};
    WriteFile("PODRGR", bounds);
    RunWorker(ImportAdm);
    const PackageRow update = {{"ISDELETE", "0"}, {"HRONODATE", "2024-03-01 10:00"}};
    std::vector<PackageRow> again;
    // The same unit, place, PODRGRID and ROWSTAMP as before; the update's fields are all that is
    // added.
    for (const PackageRow& bound : bounds) again.push_back(implibtest::Merged(bound, update));
    WriteFile("PODRGR", again);

    // Both rounds send the same package. Before the second, the stored distance boundaries are
    // changed to carry the kind, which the import itself leaves null, and the search has to find
    // them in either form.
    const struct {
        const char* name;
        const wchar_t* writtenBefore;
    } cases[] = {
        {"as this build writes them", L""},
        {"as an earlier build wrote them: the distance's kind on the boundary",
         L"update TPL_DIST_SECTION s set ENU_DIST_NAME_ID = (select d.ENU_DIST_NAME_ID from ADM_DISTANTION d where "
         L"d.id = s.ADM_DISTANTION_ID)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An empty statement means that the boundaries stay as the import wrote them.
        if (*c.writtenBefore) Exec(c.writtenBefore);
        const size_t before = Report("adm").size();
        const auto context = RunWorker(ImportAdm);
        // Nothing is written again: each level has 0 stored of 1 sent and 1 that was already
        // there.
        EXPECT_EQ(context->m_importSummary, L" • Элементов адм. структуры:\n"
                                            L"     • ИЧ: 0 из 0 (границ 0 из 1, уже были в базе: 1)\n"
                                            L"     • ПЧ: 0 из 0 (границ 0 из 1, уже были в базе: 1)\n"
                                            L"     • границ ПЧУ: 0 из 1, уже были в базе: 1\n"
                                            L"     • границ ПД: 0 из 1, уже были в базе: 1\n"
                                            L"     • границ ПДБ: 0 из 1, уже были в базе: 1\n");
        const Lines report = Report("adm");
        const Lines added(report.begin() + long(before), report.end());
        EXPECT_TRUE(std::none_of(added.begin(), added.end(), [](const std::string& row) { return row[0] != 'I'; }))
            << testing::PrintToString(added);
    }

    // The same units on way 2, where they have no boundary yet. ПЧУ 11 and ПД 21 can be found
    // through PODR.xml, which is still in the package.
    WriteFile("PODRGR", {implibtest::Merged(Bound("ПЧУ", "11", "2", 8), update),
                         implibtest::Merged(Bound("ПД", "21", "2", 9), update)});
    const auto context = RunWorker(ImportAdm);
    EXPECT_NE(context->m_importSummary.find(L"границ ПЧУ: 1 из 1\n     • границ ПД: 1 из 1\n"), std::wstring::npos)
        << WStringToUTF8(context->m_importSummary);
    // The old boundary on way 1 stays beside the new one: an update adds to a unit's boundaries,
    // where a full import replaces them.
    EXPECT_EQ(PChUSections(), (Table{{L"1", L"1001 - 1", L"3", L"3", L"903"}, {L"1", L"1001 - 2", L"8", L"8", L"908"}}));
    EXPECT_EQ(Sections(L"pd", L"ADM_PD", L"adm_pd_id"),
              (Table{{L"1", L"1001 - 1", L"4", L"4", L"904"}, {L"1", L"1001 - 2", L"9", L"9", L"909"}}));
}

// An update resends stored boundaries, some under new row ids: each found
// present takes the row id and row stamp sent, so that the package's delete
// by that id finds it. A ПЧУ renamed since is found by its PODR.xml row id;
// one whose row the update's PODR.xml leaves out (only changed units sent),
// by its boundary's row id; a boundary found by neither is refused and
// counted.
TEST_F(AdmStructure, AnUpdateFindsUnitsAndBoundariesByTheirPackageIds) {
    WriteFile("PODR", {Unit("ПЧ", "2", "20"), Unit("ПЧУ", "11", "1", "2"), Unit("ПЧУ", "12", "2", "2"),
                       Unit("ПД", "21", "1", "11")});
    WriteFile("PODRGR", {Bound("ПЧ", "2", "1", 1), Bound("ПЧУ", "11", "1", 2), Bound("ПЧУ", "12", "1", 3),
                         Bound("ПД", "21", "1", 4)});
    RunWorker(ImportAdm);
    const PackageRow update = {{"ISDELETE", "0"}, {"HRONODATE", "2024-03-01 10:00"}};
    // Sends a stored boundary again at the same place with the row id given and a stamp 1000
    // higher: row 951 gets ROWSTAMP 1951, where the first import wrote 901 and 1.
    const auto resent = [&](const std::string& type, const std::string& id, int km, int row) {
        return implibtest::Merged(Bound(type, id, "1", km),
                                  implibtest::Merged(update, {{"PODRGRID", std::to_string(row)},
                                                              {"ROWSTAMP", std::to_string(row + 1000)}}));
    };
    // ПЧУ 11 renamed in EKASUI; ПЧУ 12 and ПД 21 unchanged and left out.
    WriteFile("PODR", {implibtest::Merged(Unit("ПЧУ", "11", "1А", "2"), update)});
    // ПЧ 2 and ПЧУ 11 come under new row ids and can be matched by unit and place. ПЧУ 12 and ПД
    // 21 have no row in PODR.xml, so they keep their old ids, 903 and 904, to be found by. ПЧУ 13
    // is in neither the package nor the database.
    WriteFile("PODRGR", {resent("ПЧ", "2", 1, 951), resent("ПЧУ", "11", 2, 952), resent("ПЧУ", "12", 3, 903),
                         resent("ПД", "21", 4, 904), resent("ПЧУ", "13", 5, 955)});
    auto context = RunWorker(ImportAdm);
    // Of the three ПЧУ boundaries two were there and one has no unit, so the parts add up to the
    // total and no boundary drops out unnoticed.
    EXPECT_EQ(context->m_importSummary, L" • Элементов адм. структуры:\n"
                                        L"     • ИЧ: 0 из 0 (границ 0 из 0)\n"
                                        L"     • ПЧ: 0 из 0 (границ 0 из 1, уже были в базе: 1)\n"
                                        L"     • границ ПЧУ: 0 из 3, уже были в базе: 2, не загружены, их единицы нет "
                                        L"в пакете: 1\n"
                                        L"     • границ ПД: 0 из 1, уже были в базе: 1\n"
                                        L"     • границ ПДБ: 0 из 0\n");
    // Km 3 and 4 keep their row ids but take the new stamps, so a boundary found by its id is
    // brought up to date as well. No km 5 appears, as ПЧУ 13 was refused.
    EXPECT_EQ(Rows(L"select start_km, rowstamp, bpd_id from (select start_km, rowstamp, bpd_id from "
                   L"TPL_DIST_SECTION union all select start_km, rowstamp, bpd_id from TPL_PCHU_SECTION union all "
                   L"select start_km, rowstamp, bpd_id from TPL_PD_SECTION) order by 1"),
              (Table{{L"1", L"1951", L"951"}, {L"2", L"1952", L"952"}, {L"3", L"1903", L"903"},
                     {L"4", L"1904", L"904"}}))
        << "every boundary found present holds the update's row id and row stamp";
    const Lines report = Report("adm");
    EXPECT_EQ(std::count_if(report.begin(), report.end(),
                            [](const std::string& row) { return row.rfind("E|-11|PODRGR.xml", 0) == 0; }),
              1)
        << "only ПЧУ 13, which the database does not hold: " << testing::PrintToString(report);

    // A deletion goes by the boundary's row id and needs no unit, so PODR.xml can be gone.
    std::filesystem::remove(package_.File("PODR.xml"));
    WriteFile("PODRGR", {implibtest::Merged(resent("ПЧ", "2", 1, 951), {{"ISDELETE", "1"}}),
                         implibtest::Merged(resent("ПЧУ", "11", 2, 952), {{"ISDELETE", "1"}})});
    RunWorker(ImportAdm);
    // 951 and 952 exist only if the update before stored them; had the boundaries kept 901 and
    // 902, these deletions would have found nothing. 903 is ПЧУ 12's, which was not sent.
    EXPECT_EQ(Rows(L"select bpd_id from TPL_DIST_SECTION union all select bpd_id from TPL_PCHU_SECTION"),
              (Table{{L"903"}}))
        << "deleted by the row ids the update gave them";
}

// An update's PODR.xml cut in half is told as any package file not read;
// the boundaries go on, those of units found without it stored.
TEST_F(AdmStructure, AnUpdatesCutUnitsFileIsToldAsNotRead) {
    WriteFile("PODR", {Unit("ПЧ", "2", "20"), Unit("ПЧУ", "11", "1", "2")});
    WriteFile("PODRGR", {Bound("ПЧ", "2", "1", 1), Bound("ПЧУ", "11", "1", 2)});
    RunWorker(ImportAdm);
    const std::string units = implibtest::PackageFileXml(
        "PODR", {implibtest::Merged(Unit("ПЧУ", "11", "1", "2"), {{"ISDELETE", "0"}})});
    // Half of a well-formed file ends in the middle of its elements, so the parser must give up on
    // it.
    package_.Write("PODR.xml", units.substr(0, units.size() / 2));
    const PackageRow update = {{"ISDELETE", "0"}, {"HRONODATE", "2024-03-01 10:00"}};
    // The ПЧ's km 3 is new and the ПЧ is found by its EKASUI ID. The ПЧУ's row is sent as it is
    // stored, so its row id 902 leads to it without PODR.xml.
    WriteFile("PODRGR", {implibtest::Merged(Bound("ПЧ", "2", "1", 3), update),
                         implibtest::Merged(Bound("ПЧУ", "11", "1", 2), update)});
    const auto context = MakeContext();
    // The kind being imported is noted with an unread file, and the check below looks for this
    // very name.
    context->m_currentKind = L"Административная структура";
    RunWorker(ImportAdm, *context);
    // Stops the test when the file is not noted, since at() on a missing key would throw.
    ASSERT_EQ(context->m_unreadFiles.count(L"PODR.xml"), 1u);
    EXPECT_EQ(context->m_unreadFiles.at(L"PODR.xml").reason, L"файл повреждён или обрезан: это не правильный XML");
    EXPECT_EQ(context->m_unreadFiles.at(L"PODR.xml").kinds, std::vector<std::wstring>{L"Административная структура"});
    EXPECT_NE(context->m_importSummary.find(L"ПЧ: 0 из 0 (границ 1 из 1)"), std::wstring::npos)
        << WStringToUTF8(context->m_importSummary);
    EXPECT_NE(context->m_importSummary.find(L"границ ПЧУ: 0 из 1, уже были в базе: 1"), std::wstring::npos)
        << "found by its boundary's row id: " << WStringToUTF8(context->m_importSummary);
}

}  // namespace

namespace {

// A unit of any level whose NUM is blank or absent is refused before its
// insert, told in Russian by field, file and ROWSTAMP with the schema's
// sentence, and counted in the results box; the server's CHECK is never
// met, and the other units and their boundaries are stored.
TEST_F(AdmStructure, AUnitWithoutItsCodeIsRefusedBeforeItsInsertAtEveryLevel) {
    // One faulty unit per level, its parent taken from the good units below, so that the code is
    // the one thing wrong with it, and the sentence its level must be refused with.
    struct Case {
        const char* type;
        const char* id;
        const char* parent;
        const wchar_t* sentence;
    };
    const Case cases[] = {
        {"ПЧ", "3", "", L"Код дистанции не должен быть пустым"},
        {"ПЧУ", "13", "2", L"Код ПЧУ не должен быть пустым"},
        {"ПД", "23", "11", L"Код ПД не должен быть пустым"},
        {"ПДБ", "33", "21", L"Код ПДБ не должен быть пустым"},
    };
    // The NUM given (none: absent) and how the refusal names it: a tab or a
    // no-break space is as blank as a space, though the server's CHECK takes
    // them.
    const struct {
        // A null pointer stands for a row without the NUM field, as opposed to a field that holds
        // blanks.
        const char* number;
        const wchar_t* told;
    } numbers[] = {
        {nullptr, L"нет значения. "},
        {" ", L"значение « » пусто. "},
        {"\t", L"значение из одних пробельных знаков (U+0009) пусто. "},
        {"\u00A0", L"значение из одних пробельных знаков (U+00A0) пусто. "},
        {" \u00A0\t\u3000", L"значение из одних пробельных знаков (U+0020 U+00A0 U+0009 U+3000) пусто. "},
    };
    // Five full imports into the same database. Each rebuilds the road's units, so the counts stay
    // at one per level instead of growing.
    for (const auto& number : numbers) {
        const bool absent = !number.number;
        SCOPED_TRACE(absent ? "NUM absent" : number.number);
        std::vector<PackageRow> units = {Unit("ПЧ", "2", "20"), Unit("ПЧУ", "11", "1", "2"), Unit("ПД", "21", "1", "11"),
                                         Unit("ПДБ", "31", "1", "21")};
        for (const Case& c : cases) {
            // The empty text stands in for the null pointer, from which no string may be made; the
            // field is then dropped from the row.
            const PackageRow unit = Unit(c.type, c.id, absent ? "" : number.number, c.parent);
            units.push_back(absent ? implibtest::Without(unit, "NUM") : unit);
        }
        WriteFile("PODR", units);
        // ПДБ 33 is the refused unit of its level, so its boundary cannot be stored either and 1
        // of 2 remains.
        WriteFile("PODRGR", {Bound("ПЧ", "2", "1", 1), Bound("ПДБ", "31", "1", 2), Bound("ПДБ", "33", "1", 3)});
        const auto context = RunWorker(ImportAdm);

        // RDB$DATABASE has a single row, which brings the four counts back together in one line.
        EXPECT_EQ(Rows(L"select (select count(*) from ADM_DISTANTION), (select count(*) from ADM_PCHU), (select "
                       L"count(*) from ADM_PD), (select count(*) from ADM_PDB) from RDB$DATABASE"),
                  (Table{{L"1", L"1", L"1", L"1"}}));
        EXPECT_EQ(Value(L"select count(*) from TPL_PDB_SECTION"), L"1") << "the boundary of the stored ПДБ";
        const Lines report = Report("adm");
        for (const Case& c : cases) {
            // The wording differs from round to round, so rows that earlier rounds left in the
            // report are not counted again.
            const std::wstring told = std::wstring(L"Поле «NUM (PODR.xml)»: ") + number.told + c.sentence;
            // The ROWSTAMP is 2 and the ID, 23 for unit 3. The closing full stop keeps 23 from
            // matching 233, the stamp of the ПДБ.
            const std::string rowstamp = std::string(" ROWSTAMP = 2") + c.id + ".";
            EXPECT_EQ(std::count_if(report.begin(), report.end(),
                                    [&](const std::string& row) {
                                        return row.rfind("E|-7|" + WStringToUTF8(told), 0) == 0 &&
                                               row.find(rowstamp) != std::string::npos;
                                    }),
                      1)
                << c.type << ": " << testing::PrintToString(report);
        }
        // Looks through the whole report for the marks of a server message or of a null printed as
        // text.
        for (const std::string& row : report) {
            EXPECT_EQ(row.find("CHECK"), std::string::npos) << row;
            EXPECT_EQ(row.find("NULL"), std::string::npos) << row;
        }
        const std::wstring& summary = context->m_importSummary;
        // The last text leaves its bracket open, because the ПДБ line has more to say after the
        // count about the boundary it could not store.
        for (const wchar_t* line : {L"ПЧ: 1 из 2, не загружены, нет кода (NUM): 1 (границ 1 из 1)",
                                    L"ПЧУ: 1 из 2, не загружены, нет кода (NUM): 1", L"ПД: 1 из 2, не загружены, нет кода (NUM): 1",
                                    L"ПДБ: 1 из 2, не загружены, нет кода (NUM): 1 (границ 1 из 2"})
            EXPECT_NE(summary.find(line), std::wstring::npos) << WStringToUTF8(line) << "\n" << WStringToUTF8(summary);
    }
}

// A unit table whose identity has given the last ID of its INTEGER column:
// the units past it are told in Russian with their file, unit and ROWSTAMP,
// never in the server's English, and counted as not loaded; the units before
// them and the other levels are stored.
TEST_F(AdmStructure, AUnitPastTheRangeOfItsTablesIdentityIsToldInRussian) {
    // Each round exhausts the identity of one table and leaves the other three as they are. The
    // parent is the good unit one level up, so the two extra units fail for want of an ID and
    // nothing else.
    const struct {
        const wchar_t* table;
        const char* type;
        const char* parent;
        const wchar_t* name;
    } levels[] = {
        {L"ADM_DISTANTION", "ПЧ", "", L"ПЧ"},
        {L"ADM_PCHU", "ПЧУ", "2", L"ПЧУ"},
        {L"ADM_PD", "ПД", "11", L"ПД"},
        {L"ADM_PDB", "ПДБ", "21", L"ПДБ"},
    };
    for (const auto& level : levels) {
        SCOPED_TRACE(WStringToUTF8(level.table));
        // An INTEGER ends at 2147483647, so at most two IDs are left for the three units this
        // level is going to get.
        Exec(L"alter table " + std::wstring(level.table) + L" alter column ID restart with 2147483646");
        std::vector<PackageRow> units = {Unit("ПЧ", "2", "20"), Unit("ПЧУ", "11", "1", "2"), Unit("ПД", "21", "1", "11"),
                                         Unit("ПДБ", "31", "1", "21")};
        // Two more units of the level: whichever takes the last ID, the
        // third of the level has none.
        for (const char* id : {"40", "41"})
            units.push_back(Unit(level.type, id, std::string("7") + id, level.parent));
        // The extra units have the codes 740 and 741. The one with ID 41 comes last and is the one
        // refused, with ROWSTAMP 241.
        WriteFile("PODR", units);
        WriteFile("PODRGR", {Bound("ПЧ", "2", "1", 1)});
        const size_t reported = Report("adm").size();
        const auto context = RunWorker(ImportAdm);

        const Lines all = Report("adm");
        const Lines report(all.begin() + long(reported), all.end());
        const std::string told = WStringToUTF8(L"Таблица " + std::wstring(level.table) +
                                               L" выдала все ID, какие вмещает её столбец ID");
        const std::string lastUnit = WStringToUTF8(L"PODR.xml, " + std::wstring(level.name) + L" №741");
        // Exactly one refusal in this run's rows: it opens with file, unit and stamp and ends with
        // the stamp as its own field. The length is tested first because subtracting 4 from a
        // shorter one would wrap round.
        EXPECT_EQ(std::count_if(report.begin(), report.end(),
                                [&](const std::string& row) {
                                    return row.rfind("E|-32766|" + lastUnit + ", ROWSTAMP = 241: " + told, 0) == 0 &&
                                           row.size() > 4 && row.substr(row.size() - 4) == "|241";
                                }),
                  1)
            << testing::PrintToString(report);
        for (const std::string& row : report)
            for (const char* english : {"arithmetic", "out of range", "overflow"})
                EXPECT_EQ(row.find(english), std::string::npos) << row;
        EXPECT_EQ(Value(L"select count(*) from " + std::wstring(level.table) + L" where code = '741'"), L"0");
        // The ПЧ comes first in the file and must have got an ID even in the round that exhausts
        // its own table.
        EXPECT_EQ(Value(L"select count(*) from ADM_DISTANTION where code = '20'"), L"1");
        EXPECT_NE(context->m_importSummary.find(std::wstring(level.name) + L": "), std::wstring::npos);
        // The exact number is left open, since one or two of the three units may have been stored;
        // three would mean that the limit was not met.
        EXPECT_EQ(context->m_importSummary.find(std::wstring(level.name) + L": 3 из 3"), std::wstring::npos)
            << WStringToUTF8(context->m_importSummary);
        // The next level's run finds room in this table again, once the
        // clerk has saved this run's deletions.
        db_->Commit(*ui_);
        *ui_ = db_->StartTransaction();
        // Later rounds write to this table too. Were ADM_DISTANTION still exhausted, the ПЧ at the
        // top of the next round would get no ID and the units under it no parent.
        Exec(L"alter table " + std::wstring(level.table) + L" alter column ID restart with 1000000");
    }
}

// An update's new boundary of a ПД the database holds, whose row (and its
// ПЧУ's) the package's PODR.xml does not carry: the box says the package
// lacks its unit, as the log does, not that the database lacks it.
TEST_F(AdmStructure, ABoundaryWhoseUnitThePackageLacksIsToldSo) {
    WriteFile("PODR", {Unit("ПЧ", "2", "20"), Unit("ПЧУ", "11", "1", "2"), Unit("ПД", "21", "1", "11")});
    WriteFile("PODRGR", {Bound("ПЧ", "2", "1", 1), Bound("ПД", "21", "1", 2)});
    RunWorker(ImportAdm);
    const PackageRow update = {{"ISDELETE", "0"}, {"HRONODATE", "2024-03-01 10:00"}};
    // PODR.xml is there but carries the ПЧ alone, so the way from ПД 21 over its ПЧУ to the
    // distance cannot be followed in the package.
    WriteFile("PODR", {implibtest::Merged(Unit("ПЧ", "2", "20"), update)});
    // Another kilometre and a PODRGRID of its own, 77, so that neither the place nor the row id
    // leads to the stored boundary, which has km 2 and 902.
    WriteFile("PODRGR", {implibtest::Merged(Bound("ПД", "21", "1", 5), implibtest::Merged(update, {{"PODRGRID", "77"}}))});
    const auto context = RunWorker(ImportAdm);
    // The line break at the end makes sure that no second reason follows on the same line.
    EXPECT_NE(context->m_importSummary.find(L"границ ПД: 0 из 1, не загружены, их единицы нет в пакете: 1\n"),
              std::wstring::npos)
        << WStringToUTF8(context->m_importSummary);
    EXPECT_EQ(context->m_importSummary.find(L"не найдена в базе"), std::wstring::npos)
        << WStringToUTF8(context->m_importSummary);
    // The unit that the package lacks is still in the database and was neither deleted nor
    // doubled.
    EXPECT_EQ(Value(L"select count(*) from ADM_PD"), L"1");
}

// The units' and the boundaries' versions are stored each in a short
// transaction of its own: a row another import holds is waited for, and one
// held past the patience is told in the results box with its file.
TEST_F(AdmStructure, AVersionRowAnotherImportHoldsIsWaitedForOrToldInTheResults) {
    WriteFile("PODR", {Unit("ПЧ", "2", "20")});
    WriteFile("PODRGR", {Bound("ПЧ", "2", "1", 3)});
    // The version rows must exist beforehand, as the other connection can hold only rows that it
    // updates.
    for (const wchar_t* entity : {L"podr", L"podrgr"})
        Exec(L"insert into SRV_EKASUI(adm_road_id, entity, ekasui_ver) select id, '" + std::wstring(entity) +
             L"', '2020-01-01 00:00' from ADM_ROAD");
    const std::wstring versions = L"select entity, ekasui_ver from SRV_EKASUI order by entity";
    const auto other = OtherConnection();
    {
        // The other import commits its versions once this one has reached them.
        VIBTransaction held = other->StartTransaction();
        // Without a condition the update takes both version rows, and it holds them until its
        // transaction ends.
        other->ExecuteImmediate(held, "update SRV_EKASUI set ekasui_ver = '2021-01-01 00:00'");
        // Set up before the import starts, because RunWorker does not come back while it waits for
        // the held rows. The commit then has to happen from the side, once the import has run into
        // them.
        testing_support::LetGoOnceMet release([&] { other->Commit(held); });
        const auto context = RunWorker(ImportAdm);
        // A true result proves that the two really met; otherwise the import could have passed
        // without waiting, and the test would show nothing.
        EXPECT_TRUE(release.Join()) << "the import never met the other's versions; the log:\n" << release.Seen();
        // The import's own versions stand in the end, written over those the other connection
        // committed while it waited.
        EXPECT_EQ(Rows(versions), (Table{{L"podr", L"2024-03-01 10:00"}, {L"podrgr", L"2024-03-01 10:00"}}));
        EXPECT_EQ(context->m_importSummary.find(L"не записана"), std::wstring::npos) << WStringToUTF8(context->m_importSummary);
    }
    {
        VIBTransaction held = other->StartTransaction();
        other->ExecuteImmediate(held, "update SRV_EKASUI set ekasui_ver = '2022-01-01 00:00'");
        const auto context = MakeContext();
        // One second is enough here, as the other connection does not let go until the import has
        // returned.
        context->m_heldPatience = std::chrono::seconds(1);
        RunWorker(ImportAdm, *context);
        // Undoes the other's update before the table is read, so what shows is the versions stored
        // by the first part of the test.
        other->Rollback(held);
        EXPECT_EQ(Rows(versions), (Table{{L"podr", L"2024-03-01 10:00"}, {L"podrgr", L"2024-03-01 10:00"}}));
        const std::wstring& summary = context->m_importSummary;
        // Both files must be named, as each version is stored on its own and each ran out of
        // patience.
        for (const wchar_t* file : {L"PODR.xml", L"PODRGR.xml"})
            EXPECT_NE(summary.find(L" • Версия файла " + std::wstring(file) + L" не записана: "), std::wstring::npos)
                << WStringToUTF8(summary);
    }
    // Comes after both of the connection's transactions have ended, one by commit and one by
    // rollback.
    other->Disconnect();
}

}  // namespace
