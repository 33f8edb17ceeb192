// The KVL-P administrative structure: units of PODR in the order of their
// hierarchy under the road's default node, and their sections of PODRGR.
#include <gtest/gtest.h>

#include <algorithm>

#include "baselib/text.h"
#include "common/dbsupport.h"
#include "implib/kvlp/kvlpadmworker.h"
#include "implib/kvlpfixture.h"

namespace {

using implibtest::PackageRow;
using Table = std::vector<std::vector<std::wstring>>;

// Runs KVLP_ImportAdm on PODR and PODRGR tables written by the test and compares the stored units,
// their sections and the report. Units refer to their parent by id, while the database keeps their
// number as the code, so the expected tables show numbers and the package links show ids.
class KVLPImportAdm : public implibtest::KvlpImportTest {
protected:
    void SetUp() override {
        KvlpImportTest::SetUp();
        context_ = MakeKvlpContext();
        // Package rows name direction 1001 with way 1 or 2, so both ways must exist before a run.
        // Direction 9999 is not added, which is why its row is refused.
        AddKvlpWay(*context_, L"1001", L"1");
        AddKvlpWay(*context_, L"1001", L"2");
    }
    // Without a parent the parent_id attribute is left out altogether rather than written empty.
    static PackageRow Unit(const std::string& type, const std::string& id, const std::string& number,
                           const std::string& parent = "", const std::string& climate = "1") {
        PackageRow row = {{"type", type}, {"num", number}, {"climate", climate}, {"id", id}};
        if (!parent.empty()) row.push_back({"parent_id", parent});
        return row;
    }
    // The section begins and ends in the same kilometre, running from beginM to metre 900. up_nom
    // has to stay the first attribute, because the test with hostile texts replaces the direction
    // through front().
    static PackageRow Section(const std::string& type, const std::string& id, const std::string& way,
                              const std::string& beginKm, const std::string& beginM = "0") {
        return {{"up_nom", "1001"}, {"type", type},         {"put_nom", way}, {"begin_km", beginKm},
                {"begin_m", beginM}, {"end_km", beginKm}, {"end_m", "900"}, {"id", id}};
    }
    // The units of the road, one text a row: level, code, name, fio, climate,
    // the parent's code.
    Table Units() {
        // For a distance the last cell holds enu_dist_name_id instead of a parent: the expected
        // rows have 2 for an ИЧ and 1 for a ПЧ. The inner joins show a lower unit only if its
        // parent is stored. Rows are ordered by level and then by code, and codes compare as text.
        return Rows(
            L"select 'dist', code, name, coalesce(fio, 'NULL'), enu_climate_id, cast(enu_dist_name_id as "
            L"varchar(20)) from ADM_DISTANTION union all select 'pchu', u.code, '', coalesce(u.fio, 'NULL'), u.enu_climate_id, d.code "
            L"from ADM_PCHU u join ADM_DISTANTION d on d.id = u.adm_distantion_id union all select 'pd', p.code, "
            L"'', coalesce(p.fio, 'NULL'), p.enu_climate_id, u.code from ADM_PD p join ADM_PCHU u on u.id = "
            L"p.adm_pchu_id union all select 'pdb', b.code, '', coalesce(b.fio, 'NULL'), b.enu_climate_id, p.code "
            L"from ADM_PDB b join ADM_PD p on p.id = b.adm_pd_id order by 1, 2");
    }
    // The sections: table, unit code, way, start kilometre.
    Table Sections() {
        // The way is reached through the section's period, so a section attached to the wrong
        // period shows up under the wrong way. The direction is not among the cells; ways with the
        // same code in different directions look alike here.
        return Rows(
            L"select 'dist', d.code, w.code, s.start_km from TPL_DIST_SECTION s join ADM_DISTANTION d on d.id = "
            L"s.adm_distantion_id join TPL_DIST_SECTION_PERIOD p on p.id = s.tpl_dist_section_period_id join "
            L"ADM_WAY w on w.id = p.adm_way_id union all select 'pchu', u.code, w.code, s.start_km from "
            L"TPL_PCHU_SECTION s join ADM_PCHU u on u.id = s.adm_pchu_id join TPL_PCHU_SECTION_PERIOD p on p.id = "
            L"s.tpl_pchu_section_period_id join ADM_WAY w on w.id = p.adm_way_id union all select 'pd', u.code, "
            L"w.code, s.start_km from TPL_PD_SECTION s join ADM_PD u on u.id = s.adm_pd_id join TPL_PD_SECTION_PERIOD "
            L"p on p.id = s.tpl_pd_section_period_id join ADM_WAY w on w.id = p.adm_way_id union all select 'pdb', "
            L"u.code, w.code, s.start_km from TPL_PDB_SECTION s join ADM_PDB u on u.id = s.adm_pdb_id join "
            L"TPL_PDB_SECTION_PERIOD p on p.id = s.tpl_pdb_section_period_id join ADM_WAY w on w.id = p.adm_way_id "
            L"order by 1, 2, 3, 4");
    }
    void WritePackage() {
        // Units 1, 10, 21 and 31 form a chain that can be stored whole. Unit 11 names the missing
        // parent id 99, so 20 below it and 30 below 20 fall with it. The second ИЧ with id 1 has
        // the number 99, but that does not make it the parent sought, since parents are found by
        // id. The last four rows fail by themselves: unknown type, bad id, bad parent id, no
        // number.
        WriteTable("PODR", {Unit("ИЧ", "1", "1"),
                            {{"type", "ПЧ"}, {"num", "3"}, {"climate", "-1"}, {"id", "3"}},
                            Unit("ИЧ", "1", "99"),
                            Unit("ПЧ", "2", "2", "", "300"),
                            Unit("ПЧУ", "10", "10", "1"),
                            Unit("ПЧУ", "11", "11", "99"),
                            Unit("ПД", "20", "20", "11"),
                            Unit("ПД", "21", "21", "10"),
                            Unit("ПДБ", "30", "30", "20"),
                            Unit("ПДБ", "31", "31", "21"),
                            Unit("ЦЧ", "40", "40"),
                            Unit("ПЧ", "x", "41"),
                            Unit("ПЧУ", "12", "12", "y"),
                            {{"type", "ПД"}, {"climate", "1"}, {"id", "22"}, {"parent_id", "10"}}});
        // Eleven rows, of which eight count as sections to process. The ПД row with metre x, the
        // unknown type ЦЧ and the unknown direction 9999 drop out while reading. Two of the eight
        // find no stored unit, ПЧУ 11 and ИЧ 5, so six are stored.
        WriteTable("PODRGR", {Section("ИЧ", "1", "1", "100"), Section("ИЧ", "1", "2", "100"),
                              Section("ПЧ", "3", "1", "100"), Section("ПЧУ", "10", "1", "101"),
                              Section("ПЧУ", "11", "1", "102"), Section("ИЧ", "5", "1", "103"),
                              Section("ПД", "21", "1", "104", "x"), Section("ПД", "21", "2", "105"),
                              Section("ПДБ", "31", "2", "106"), Section("ЦЧ", "1", "1", "107"),
                              {{"up_nom", "9999"}, {"type", "ИЧ"}}});
        context_->m_directionNames.clear();
    }

    // One context serves all runs of a test, so a flag or way mode set before one run also applies
    // to the next unless the run changes it.
    std::unique_ptr<VKVLPImportContext> context_;
};

// A chief's name longer than the column is cut to 256 bytes, as the EKASUI
// import cuts it, and the cut is reported: the unit and the units below it
// are stored.
TEST_F(KVLPImportAdm, AnOverLongChiefsNameIsCutAndReportedAndItsUnitKept) {
    // The letter takes two bytes in UTF-8, so the file holds 1000 bytes for the name, while the
    // message gives its length as 500 characters.
    std::string chief;
    for (int i = 0; i < 500; ++i) chief += "ч";
    PackageRow distance = Unit("ИЧ", "1", "1");
    distance.push_back({"chief_name", chief});
    WriteTable("PODR", {distance, Unit("ПЧУ", "10", "10", "1"), Unit("ПД", "20", "20", "10"),
                        Unit("ПДБ", "30", "30", "20")});
    WriteTable("PODRGR", {Section("ИЧ", "1", "1", "100")});
    context_->m_directionNames.clear();
    dbtest::LogCapture log;
    RunKvlpWorker(KVLP_ImportAdm, *context_);
    const std::wstring cut(256, L'ч');
    // Just the distance carries a chief's name, so the units below it have NULL there. Their
    // presence shows that the cut did not make the import drop their parent.
    EXPECT_EQ(Units(), (Table{{L"dist", L"1", L"Не определено", cut, L"1", L"2"},
                              {L"pchu", L"10", L"", L"NULL", L"1", L"1"},
                              {L"pd", L"20", L"", L"NULL", L"1", L"10"},
                              {L"pdb", L"30", L"", L"NULL", L"1", L"20"}}));
    const std::wstring told = L"Значение «" + std::wstring(500, L'ч') + L"» записано как «" + cut +
                              L"»: длина 500 знаков, допустимо 256.";
    EXPECT_EQ(log.Lines(2), std::vector<std::wstring>{told});
    const auto report = Report("adm");
    // The row is looked for among the others because the run also reports its counts. The four
    // bars at its end stand around the empty way, kilometre, metre and rowstamp.
    EXPECT_NE(std::find(report.begin(), report.end(), "W|-7|" + WStringToUTF8(told) + "||||"), report.end())
        << testing::PrintToString(report);
}

TEST_F(KVLPImportAdm, UnitsInTheirHierarchyAndTheirSections) {
    WritePackage();
    dbtest::LogCapture log;
    const auto cells = RunKvlpWorker(KVLP_ImportAdm, *context_);
    EXPECT_TRUE(cells.started);
    // The units are 1, 3, 10, 11, 20, 21, 30 and 31. Units and sections that are later refused for
    // want of a parent are counted as processed too, so the two counters meet although five units
    // and six sections are stored.
    EXPECT_EQ(cells.total, 16u) << "eight units and eight sections";
    EXPECT_EQ(cells.processed, cells.total);

    // No node existed before the run, so the default one gets code 1.
    EXPECT_EQ(Rows(L"select code, name from ADM_NOD"), (Table{{L"1", L"По умолчанию"}}));
    // Distance 1 keeps the number of its first row; the repeated id with number 99 changes
    // nothing. Climate -1 is accepted, whereas 300 is refused.
    EXPECT_EQ(Units(), (Table{{L"dist", L"1", L"Не определено", L"NULL", L"1", L"2"},
                              {L"dist", L"3", L"Не определено", L"NULL", L"-1", L"1"},
                              {L"pchu", L"10", L"", L"NULL", L"1", L"1"},
                              {L"pd", L"21", L"", L"NULL", L"1", L"10"},
                              {L"pdb", L"31", L"", L"NULL", L"1", L"21"}}));
    EXPECT_EQ(Value(L"select count(*) from ADM_DISTANTION where adm_nod_id = (select id from ADM_NOD)"), L"2");
    EXPECT_EQ(Sections(), (Table{{L"dist", L"1", L"1", L"100"},
                                 {L"dist", L"1", L"2", L"100"},
                                 {L"dist", L"3", L"1", L"100"},
                                 {L"pchu", L"10", L"1", L"101"},
                                 {L"pd", L"21", L"2", L"105"},
                                 {L"pdb", L"31", L"2", L"106"}}))
        << "an ИЧ and a ПЧ over one stretch are both stored";

    const auto report = Report("adm");
    const std::vector<std::string> expected = {
        "E|-7|Ошибочный номер климата: 300||||",
        "E|-18|Неизвестный тип единицы адм. структуры: ЦЧ||||",
        "E|-4|Ошибочный ID: x||||",
        "E|-7|У ПЧУ некорректный PARENT_ID: y||||",
        "E|-7|Поле «num (PODR.00.xml)», строка 16: нет значения. Код ПД не должен быть пустым символом или "
        "пробелом||||",
        "D|-32768|В PODR.xml найдено: 2 ИЧ; 0 ПЧ; 2 ПЧУ; 2 ПД; 2 ПДБ.||||",
        "E|-7|PODRGR.00.xml, строка 9: У ПД некорректный начальный метр: x|1001 - 1|||",
        "W|-27|Не удалось определить тип направления 9999. Направление не загружено.||||",
        "E|-11|Нет ПЧ ID99. ПЧУ №11 не загружен.||||",
        "D|-32768|dist.id = 99; PChU.id = 11||||",
        "E|-11|Нет ПЧУ №11. ПД №20 не загружен.||||",
        "D|-32768|dist.id = 99; PChU.id = 11; PD.id = 20||||",
        "E|-11|Нет ПД №20. ПДБ №30 не загружен.||||",
        "E|-11|Дистанция отсутствует в базе (id = 5). Границы этой дистанции не загружены.||||",
        "I|-1|Импортировано ИЧ: 1 из 2 (границ 2 из 3)||||",
        "I|-1|Импортировано ПЧ: 1 из 3 (границ 1 из 1)||||",
        "I|-1|Импортировано ПЧУ: 1 из 3 (границ 1 из 2)||||",
        "I|-1|Импортировано ПД: 1 из 3 (границ 1 из 2, с ошибочным числом: 1)||||",
        "I|-1|Импортировано ПДБ: 1 из 2 (границ 1 из 1)||||",
    };
    EXPECT_EQ(report, expected);
    EXPECT_EQ(context_->m_importSummary,
              L" • строки направления 9999 не загружены: направления нет в базе данных\n"
              L" • Элементов адм. структуры:\n     • ИЧ: 1 из 2 (границ 2 из 3)\n     • ПЧ: 1 из 3 (границ 1 из 1)\n"
              L"     • ПЧУ: 1 из 3 (границ 1 из 2)\n     • ПД: 1 из 3 (границ 1 из 2, с ошибочным числом: 1)\n"
              L"     • ПДБ: 1 из 2 (границ 1 из 1)\n");
    // The bad id is worded differently in the log and in the report. The lost sections of ПЧУ 11
    // appear in the log alone, while those of the missing distance 5 are reported as well.
    const auto errors = log.Lines(1);
    EXPECT_NE(std::find(errors.begin(), errors.end(), L"Некорректный ID: x"), errors.end());
    EXPECT_NE(std::find(errors.begin(), errors.end(),
                        L"ПЧУ отсутствует в базе (id = 11). Границы этого ПЧУ не загружены."),
              errors.end())
        << "logged only";
    EXPECT_FALSE(context_->m_clearData);
}

TEST_F(KVLPImportAdm, AFullImportReplacesTheRoadsUnitsAPartialOneFindsThem) {
    WriteTable("PODR", {Unit("ИЧ", "1", "1"), Unit("ПЧУ", "10", "1'0", "1")});
    // The ИЧ has two sections on the same way, so they share one period. That exposes an import
    // that empties the period again for each section.
    WriteTable("PODRGR", {Section("ИЧ", "1", "1", "100"), Section("ИЧ", "1", "1", "200"),
                          Section("ПЧУ", "10", "1", "101"), Section("ПЧУ", "10", "2", "102")});
    // The new node takes the code after 7, hence the default node's 8 below.
    Exec(L"insert into ADM_NOD(code, name, adm_road_id) select '7', 'Другой', id from ADM_ROAD");
    context_->m_clearData = true;
    RunKvlpWorker(KVLP_ImportAdm, *context_);
    // The second full run has to remove what the first one stored: two distances would mean the
    // old units stayed, and a node 9 that the default node was not found again.
    RunKvlpWorker(KVLP_ImportAdm, *context_);
    EXPECT_EQ(Rows(L"select code, name from ADM_NOD order by code"),
              (Table{{L"7", L"Другой"}, {L"8", L"По умолчанию"}}))
        << "the default node is made once, after the largest code";
    EXPECT_EQ(Value(L"select count(*) from ADM_DISTANTION"), L"1");
    EXPECT_EQ(Sections(), (Table{{L"dist", L"1", L"1", L"100"},
                                 {L"dist", L"1", L"1", L"200"},
                                 {L"pchu", L"1'0", L"1", L"101"},
                                 {L"pchu", L"1'0", L"2", L"102"}}));
    EXPECT_TRUE(context_->m_clearData) << "the flag is back";

    // A partial import: the units exist (found by their keys, a number with
    // an apostrophe too), their sections are replaced in each period once.
    Exec(L"delete from SRV_REPORT");
    // PODR stays as written above. Sections 100 and 200 of the ИЧ give way to 300 and 400;
    // emptying the period for each row would leave 400 alone. The ПЧУ has a new section for way 2
    // only, so 102 becomes 103 and 101 on way 1 remains.
    WriteTable("PODRGR", {Section("ИЧ", "1", "1", "300"), Section("ИЧ", "1", "1", "400"),
                          Section("ПЧУ", "10", "2", "103")});
    // The way mode is what makes this run partial, for m_clearData is still true from the full
    // import.
    context_->m_wayMode = MAIN_WAYS;
    RunKvlpWorker(KVLP_ImportAdm, *context_);
    EXPECT_EQ(Value(L"select count(*) from ADM_DISTANTION"), L"1");
    EXPECT_EQ(Sections(), (Table{{L"dist", L"1", L"1", L"300"},
                                 {L"dist", L"1", L"1", L"400"},
                                 {L"pchu", L"1'0", L"1", L"101"},
                                 {L"pchu", L"1'0", L"2", L"103"}}));
    const auto report = Report("adm");
    // The last five rows are the counts of ИЧ, ПЧ, ПЧУ, ПД and ПДБ, so the fifth from the end is
    // that of the ИЧ.
    EXPECT_EQ(report[report.size() - 5], "I|-1|Импортировано ИЧ: 0 из 1 (границ 2 из 2)||||")
        << "a unit found does not count as written";

    // A delete the database refuses ends the run, reported, with the flag back.
    Exec(L"create exception SECTIONS_KEPT 'sections kept'");
    // Replacing the distance's sections needs a delete on this table, so the trigger stops the run
    // in the middle of its work.
    Exec(L"create trigger SECTIONS_KEEP for TPL_DIST_SECTION before delete as begin exception SECTIONS_KEPT; end");
    Exec(L"delete from SRV_REPORT");
    RunKvlpWorker(KVLP_ImportAdm, *context_);
    const auto failed = Report("adm");
    ASSERT_FALSE(failed.empty());
    // The database's message is in the last row, so no closing counts follow it: the run really
    // ended there.
    EXPECT_NE(failed.back().find("sections kept"), std::string::npos) << failed.back();
    EXPECT_TRUE(context_->m_clearData) << "the flag is back after a failure";
}

// Distances of another road written with IDs just above the identity hold
// the IDs a full import's units take next: the import stores its units past
// them, with their sections, and the other road's distances stay.
TEST_F(KVLPImportAdm, AFullImportStoresItsUnitsPastIdsWrittenAboveTheIdentity) {
    Exec(L"insert into ADM_ROAD(code, name) values('18', 'Другая')");
    Exec(L"insert into ADM_DISTANTION(adm_road_id, code, name) select id, '50', 'Д' from ADM_ROAD where code = '18'");
    const long last = std::stol(Value(L"select max(id) from ADM_DISTANTION"));
    // If last is 5, the ids 6 and 7 are taken by hand. The import has two distances to store, and
    // the next ids for both are occupied.
    for (long id = last + 1; id <= last + 2; ++id)
        Exec(L"insert into ADM_DISTANTION(id, adm_road_id, code, name) select " + std::to_wstring(id) + L", id, '" +
             std::to_wstring(id) + L"', 'Д' from ADM_ROAD where code = '18'");
    WriteTable("PODR", {Unit("ИЧ", "1", "1"), {{"type", "ПЧ"}, {"num", "3"}, {"climate", "1"}, {"id", "3"}},
                        Unit("ПЧУ", "10", "10", "1")});
    WriteTable("PODRGR", {Section("ИЧ", "1", "1", "100"), Section("ПЧ", "3", "1", "100"),
                          Section("ПЧУ", "10", "1", "101")});
    context_->m_clearData = true;
    RunKvlpWorker(KVLP_ImportAdm, *context_);
    EXPECT_EQ(Sections(), (Table{{L"dist", L"1", L"1", L"100"}, {L"dist", L"3", L"1", L"100"},
                                 {L"pchu", L"10", L"1", L"101"}}));
    // Three distances remain: the one with code 50 and the two written with explicit ids. Clearing
    // for a full import must therefore stop at its own road.
    EXPECT_EQ(Value(L"select count(*) from ADM_DISTANTION d join ADM_ROAD r on r.id = d.adm_road_id where r.code = "
                    L"'18' and d.name = 'Д'"),
              L"3");
    // Searching backwards from position 0 can match only at the start, so the result is 0 just for
    // a row of type E.
    for (const std::string& row : Report("adm")) EXPECT_NE(row.rfind("E|", 0), 0u) << row;
}

TEST_F(KVLPImportAdm, HostileUnitNumbersAndWayCodesReachTheDatabaseAsData) {
    // Each text is a unit number and a direction code of the package; the
    // partial import must find the unit by it and the way's period by the code.
    const std::string texts[] = {"1'0", "x';delete from X;--", "?", "' or '1'='1"};
    // The ИЧ is the common parent; without it none of the ПЧУ below could be stored.
    std::vector<PackageRow> units = {Unit("ИЧ", "1", "1")}, sections;
    Table stored;
    for (size_t i = 0; i < std::size(texts); ++i) {
        // The four texts get ids 10 to 13 and start kilometres 101 to 104, so a section stored
        // under the wrong unit is noticed by its kilometre.
        const std::string id = std::to_string(10 + i);
        const std::wstring text = UTF8ToWString(texts[i]);
        AddKvlpWay(*context_, text, L"1");
        units.push_back(Unit("ПЧУ", id, texts[i], "1"));
        PackageRow section = Section("ПЧУ", id, "1", std::to_string(101 + i));
        section.front().second = texts[i];
        sections.push_back(section);
        stored.push_back({L"pchu", text, L"1", std::to_wstring(101 + i)});
    }
    WriteTable("PODR", units);
    WriteTable("PODRGR", sections);
    RunKvlpWorker(KVLP_ImportAdm, *context_);
    // Sections returns its rows ordered by code, so the expected rows are put in order too: the
    // text starting with an apostrophe, then 1, ? and x.
    std::sort(stored.begin(), stored.end());
    EXPECT_EQ(Sections(), stored);

    Exec(L"delete from SRV_REPORT");
    context_->m_wayMode = MAIN_WAYS;
    RunKvlpWorker(KVLP_ImportAdm, *context_);
    EXPECT_EQ(Value(L"select count(*) from ADM_PCHU"), std::to_wstring(std::size(texts)))
        << "every unit found again by its number";
    // Sections equal to those of the first run show replacement: had the period not been found by
    // its direction code, the rows would appear twice.
    EXPECT_EQ(Sections(), stored) << "each way's sections replaced in its own period";
    // One period for each text means that the second run reused the periods of the first.
    EXPECT_EQ(Value(L"select count(*) from TPL_PCHU_SECTION_PERIOD"), std::to_wstring(std::size(texts)));
    for (const std::string& row : Report("adm")) EXPECT_EQ(row.rfind("E|", 0), std::string::npos) << row;
}

TEST_F(KVLPImportAdm, MissingAndBrokenTables) {
    // PODRGR is not written yet, and its absence is noticed before the worker reports its start.
    WriteTable("PODR", {Unit("ИЧ", "1", "1")});
    auto cells = RunKvlpWorker(KVLP_ImportAdm, *context_);
    EXPECT_FALSE(cells.started);
    EXPECT_EQ(Report("adm"), (std::vector<std::string>{"E|-2|Файл PODRGR.00.xml не существует.||||"}));

    Exec(L"delete from SRV_REPORT");
    // The tag is never closed, so the file exists but cannot be parsed. PODR is read before it,
    // which is why the counts found precede the error.
    package_.Write("PODRGR.00.xml", "<objects");
    cells = RunKvlpWorker(KVLP_ImportAdm, *context_);
    EXPECT_TRUE(cells.started) << "the start comes before the tables are read";
    EXPECT_EQ(Report("adm"), (std::vector<std::string>{"D|-32768|В PODR.xml найдено: 1 ИЧ; 0 ПЧ; 0 ПЧУ; 0 ПД; 0 "
                                                      "ПДБ.||||",
                                                      "E|-3|Файл PODRGR.00.xml не загружен||||"}));
    EXPECT_EQ(Value(L"select count(*) from ADM_DISTANTION"), L"0");
    // Not even the default node is made, so nothing is written to the database until both tables
    // have been read.
    EXPECT_EQ(Value(L"select count(*) from ADM_NOD"), L"0");

    // Every row refused, a code too long for its column among them: the
    // kind still ends normally.
    Exec(L"delete from SRV_REPORT");
    WriteTable("PODR", {Unit("ИЧ", "x", "1"), Unit("ПЧ", "2", std::string(300, '9'))});
    WriteTable("PODRGR", {Section("ЦЧ", "1", "1", "1")});
    cells = RunKvlpWorker(KVLP_ImportAdm, *context_);
    EXPECT_TRUE(cells.started);
    // The one item is the ПЧ with the long number. Its id and type are valid, so it is counted,
    // and it is refused later; the ИЧ with id x and the section of type ЦЧ are not counted at all.
    EXPECT_EQ(cells.total, 1u);
    EXPECT_EQ(cells.processed, 1u);
    const auto report = Report("adm");
    // The row is matched by its beginning and its end, which leaves out the long value between
    // them. The closing bar ties the limit of 20 to the end of the description.
    EXPECT_NE(std::find_if(report.begin(), report.end(),
                           [](const std::string& row) {
                               return row.rfind("E|-7|Поле «num (PODR.00.xml)»: значение «9999", 0) == 0 &&
                                      row.find("» длиннее допустимого: 300 знаков при допустимых 20|") !=
                                          std::string::npos;
                           }),
              report.end());
    // The count of the ПДБ is the last line a complete run reports, so finding it at the end shows
    // that the run was not broken off.
    EXPECT_EQ(report.back(), "I|-1|Импортировано ПДБ: 0 из 0 (границ 0 из 0)||||");
    EXPECT_EQ(Value(L"select count(*) from ADM_DISTANTION"), L"0");
}

}  // namespace
