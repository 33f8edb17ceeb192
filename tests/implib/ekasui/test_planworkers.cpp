// The plan workers: curve break points.
#include <gtest/gtest.h>

#include "common/dbsupport.h"
#include "implib/ekasui/ekasuiplanworkers.h"
#include "implib/importfixture.h"

namespace {

using implibtest::PackageRow;
using Table = std::vector<std::vector<std::wstring>>;
using Lines = std::vector<std::string>;

// A given attribute replaces the default of the same name. The id also sets the metre and
// ROWSTAMP, so Point("3") lies at 12 km 30 m, and its number turns up again in bpd_id and in the
// last column of a report row.
PackageRow Point(const std::string& id, const PackageRow& given = {}) {
    return implibtest::Merged({{"SITEID", "17"},
                               {"PLANID", id},
                               {"UP_NOM", "1001"},
                               {"PUT_NOM", "1"},
                               {"KM", "12"},
                               {"M", id + "0"},
                               {"IZN", "5"},
                               {"RIHT", "600"},
                               {"SHAB", "1520"},
                               {"TYPE", "0"},
                               {"UROV", "85,5"},
                               {"ROWSTAMP", id}},
                              given);
}

// Each test starts with road 17 and way 1001 - 1, the one a default Point names. way_ holds that
// way's database id as text, ready to be put into SQL.
class CurvePoints : public implibtest::ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
        way_ = AddWay(L"1001", L"1");
    }
    void AddStoredPoint(const std::wstring& way, int bpdId) {
        Exec(L"insert into APR_CRV_POINTS(adm_way_id, ptype, km, m, bpd_id) values(" + way + L", 0, 1, 1, " +
             std::to_wstring(bpdId) + L")");
    }
    std::wstring way_;
};

// A measure such as RIHT or UROV becomes NULL without a word when it is absent, blank or not
// convertible, as 6.5 is for RIHT. A TYPE that is no number drops the row with a log line only,
// while a bad metre drops it with a report.
TEST_F(CurvePoints, MeasuresThatDoNotConvertAreNullWithoutAReport) {
    PackageRow bare = Point("2");
    std::erase_if(bare, [](const auto& a) { return a.first == "IZN" || a.first == "UROV"; });
    WriteFile("PLAN", {Point("1"), bare, Point("3", {{"RIHT", "6.5"}, {"SHAB", ""}}), Point("4", {{"TYPE", "a"}}),
                       Point("5", {{"M", "12.5"}})});
    dbtest::LogCapture log;
    RunWorker(ImportCrvPoints);
    EXPECT_EQ(Rows(L"select bpd_id, km, m, izn, riht, shab, ptype, urov from APR_CRV_POINTS order by bpd_id"),
              (Table{{L"1", L"12", L"10", L"5", L"600", L"1520", L"0", L"85.50"},
                     {L"2", L"12", L"20", L"NULL", L"600", L"1520", L"0", L"NULL"},
                     {L"3", L"12", L"30", L"5", L"NULL", L"NULL", L"0", L"85.50"}}));
    // Row 5 is reported at 12 km 40 m: its own metre could not be read, so that of row 4 still
    // stands, although row 4 was dropped for its type. Only row 5 enters the count of bad numbers.
    EXPECT_EQ(Report("plan"), (Lines{
                                  "I|-1|Точки излома кривых: полный импорт||0|0|",
                                  "E|-7|Ошибочный метр: 12.5 Направление-путь: 1001 - 1|1001 - 1|12|40|5",
                                  "I|-1|Импортировано точек излома кривых: 3 из 5, с ошибочным числом: 1||12|40|",
                              }));
    const auto errors = log.Lines(1);
    EXPECT_NE(std::find(errors.begin(), errors.end(), L"Неверное значение типа: a"), errors.end());
}

// Rows 1 and 3 visit way 1001 - 1 with another way in between. Point 90 must go and point 1 must
// survive the second visit, which holds only if a way is cleared once per run. The file does not
// name way 1001 - 2, so point 91 stays.
TEST_F(CurvePoints, WaysAreFoundOrMadeAndClearedOnce) {
    AddStoredPoint(way_, 90);
    const std::wstring untouched = AddWay(L"1001", L"2");
    AddStoredPoint(untouched, 91);
    WriteFile("PLAN", {Point("1"), Point("2", {{"UP_NOM", "2002"}}), Point("3"), Point("4", {{"UP_NOM", "3003"}}),
                       Point("5", {{"UP_NOM", "3003"}})});
    auto context = MakeContext();
    // The database lacks both 2002 and 3003. The package names 2002, so it is made together with
    // its way; 3003 has no name, so rows 4 and 5 fail with a single report between them.
    context->m_directionNames = {{L"2002", L"Новое направление"}};
    RunWorker(ImportCrvPoints, *context);
    EXPECT_EQ(Rows(L"select d.code, w.code, p.bpd_id from APR_CRV_POINTS p join ADM_WAY w on w.id = p.adm_way_id "
                   L"join ADM_DIRECTION d on d.id = w.adm_direction_id order by p.bpd_id"),
              (Table{{L"1001", L"1", L"1"}, {L"2002", L"1", L"2"}, {L"1001", L"1", L"3"}, {L"1001", L"2", L"91"}}));
    EXPECT_EQ(Report("plan"), (Lines{
                                  "I|-1|Точки излома кривых: полный импорт||0|0|",
                                  "E|-17|Не удалось определить ID пути 1 направления 3003||12|30|",
                                  "I|-1|Импортировано точек излома кривых: 3 из 5||12|30|",
                              }));
}

// A level point of type 1 on way `way` of direction 1001, at km 5.
PackageRow Level(const std::string& way, int m, const std::string& level) {
    return {{"SITEID", "17"}, {"PLANID", "1"},         {"UP_NOM", "1001"}, {"PUT_NOM", way}, {"TYPE", "1"},
            {"KM", "5"},      {"M", std::to_string(m)}, {"UROV", level},    {"ROWSTAMP", "1"}};
}

// Sets up a road, a unit (ADM_NOD) under it and four ways, then renews the interface's transaction
// so that it sees them. ways_ counts from zero: ways_[1] is the id of way 2.
class LevelNorms : public implibtest::ImportTest {
protected:
    void SetUp() override {
        ImportTest::SetUp();
        Exec(L"insert into ADM_ROAD(code, name) values('17', 'Московская')");
        Exec(L"insert into ADM_NOD(adm_road_id, code, name) select id, '1', 'По умолчанию' from ADM_ROAD");
        for (const wchar_t* way : {L"1", L"2", L"3", L"4"}) ways_.push_back(AddWay(L"1001", way));
        RenewUiTransaction();
    }
    // The road checks run in the user interface's transaction, which sees
    // what was committed before it started.
    void RenewUiTransaction() {
        db_->Commit(*ui_);
        *ui_ = db_->StartTransaction();
    }
    // A current period of the way holding one section from km 1 to 2.
    void AddStoredSection(const std::wstring& way) {
        Exec(L"insert into APR_NORMA_LEVEL_PERIOD(adm_way_id, start_date, end_date) values(" + way +
             L", '1970-01-01', '9999-12-31')");
        Exec(L"insert into APR_NORMA_LEVEL(apr_norma_level_period_id, enu_norma_level_id, start_km, start_m, end_km, "
             L"end_m) select id, 3, 1, 0, 2, 0 from APR_NORMA_LEVEL_PERIOD where adm_way_id = " + way);
    }
    // Sorting by way and start makes the result independent of the order of insertion. In these
    // tests level 6 comes out as norm id 3 and level -6 as 2.
    Table Sections() {
        return Rows(L"select w.code, n.enu_norma_level_id, n.start_km, n.start_m, n.end_km, n.end_m from "
                    L"APR_NORMA_LEVEL n join APR_NORMA_LEVEL_PERIOD p on p.id = n.apr_norma_level_period_id join "
                    L"ADM_WAY w on w.id = p.adm_way_id order by w.code, n.start_km, n.start_m");
    }
    std::vector<std::wstring> ways_;
};

// On ways 1 to 3 the points pair up along the way, and level 0 opens no pair. A second point of
// the same level closes a section; one of another level gives a warning at its own place, and both
// are spent. Way 1 with 0, 6, 0, 6, 6 at metres 10 to 50 warns at 30 and stores 40 to 50; way 3
// warns at 20 and 40 and stores nothing.
TEST_F(LevelNorms, ConsecutivePointsOfOneLevelMakeTheSections) {
    AddStoredSection(ways_[1]);
    AddStoredSection(ways_[3]);
    std::vector<PackageRow> rows;
    struct Group {
        std::string way;
        std::vector<std::string> levels;
    } groups[] = {
        {"3", {"6", "-6", "-6", "6"}},
        {"1", {"0", "6", "0", "6", "6"}},
        {"2", {"6", "5,6", "-6", "-5.5"}},
        {"4", {"6", "0", "6"}},
    };
    // The file lists each way's points from the last metre to the first, and the ways out of
    // order, so the worker has to sort by way and place itself. Way 1 is written as 50, 40, 30,
    // 20, 10.
    for (const Group& g : groups)
        for (size_t i = g.levels.size(); i-- > 0;) rows.push_back(Level(g.way, int(10 * (i + 1)), g.levels[i]));
    // Curve points and levels that are no number take no part.
    rows.push_back(implibtest::Merged(Level("1", 25, "6"), {{"TYPE", "0"}}));
    // ROWSTAMP 7 tells this row from the others in the report, as they carry 1. The curve point at
    // metre 25 would close a section with the point at 20 if it were taken.
    rows.push_back(implibtest::Merged(Level("1", 26, "x"), {{"ROWSTAMP", "7"}}));
    WriteFile("PLAN", rows);
    const auto context = RunWorker(ImportNormaLevel);
    // 5,6 closes the section begun by 6, and -5.5 the one begun by -6, so the levels need not be
    // written alike. Way 2's stored section is replaced; way 4 yields no new one and keeps what it
    // had.
    EXPECT_EQ(Sections(), (Table{{L"1", L"3", L"5", L"40", L"5", L"50"},
                                 {L"2", L"3", L"5", L"10", L"5", L"20"},
                                 {L"2", L"2", L"5", L"30", L"5", L"40"},
                                 {L"4", L"3", L"1", L"0", L"2", L"0"}}));
    EXPECT_EQ(Value(L"select count(*) from APR_NORMA_LEVEL_PERIOD"), L"3") << "way 3, without a closed section, has none";
    EXPECT_EQ(Report("plan_nl"), (Lines{
                                     "I|-1|Нормы уровня: полный импорт||||",
                                     "E|-7|Ошибочное значение уровня: x|1001 - 1|||7",
                                     "W|-16|Нет конечной точки нормы уровня|1001 - 1|5|30|",
                                     "W|-16|Нет конечной точки нормы уровня|1001 - 3|5|20|",
                                     "W|-16|Нет конечной точки нормы уровня|1001 - 3|5|40|",
                                     "I|-1|Импортировано норм уровня: 3 из 3||||",
                                 }));
    EXPECT_EQ(context->m_processedRows, 0u);
}

// Eight points make four sections, 10-20, 30-40, 50-60 and 70-80: equal levels in a row are cut in
// twos, not merged. The trigger refuses the one starting at 30, the later ones are still stored,
// and the count reads 3 of 4.
TEST_F(LevelNorms, AFailedInsertCountsAsFoundNotInserted) {
    Exec(L"create exception SECTION_REFUSED 'refused'");
    Exec(L"create trigger NORMA_REFUSE for APR_NORMA_LEVEL before insert as begin if (new.start_m = 30) then "
         L"exception SECTION_REFUSED; end");
    std::vector<PackageRow> rows;
    for (int i = 1; i <= 8; ++i) rows.push_back(Level("1", 10 * i, i <= 4 ? "6" : "-6"));
    WriteFile("PLAN", rows);
    RunWorker(ImportNormaLevel);
    EXPECT_EQ(Sections().size(), 3u);
    const auto report = Report("plan_nl");
    ASSERT_EQ(report.size(), 3u) << testing::PrintToString(report);
    EXPECT_NE(report[1].find("refused"), std::string::npos) << report[1];
    EXPECT_EQ(report[2], "I|-1|Импортировано норм уровня: 3 из 4||||");
}

// The cases share one database and their set-ups add up. The unit deleted for the second case is
// still missing in the third, yet the road is what is reported there, so the road is checked
// before the unit.
TEST_F(LevelNorms, AnUpdateAndMissingRoadOrUnitStopBeforeAnyPoint) {
    struct Case {
        PackageRow first;
        const wchar_t* setup;
        Lines report;
    } cases[] = {
        {{{"ISDELETE", "0"}},
         L"",
         {"I|-1|Нормы уровня: обновление||||", "D|-32768|Обновление норм уровня пока не поддерживается||||"}},
        {{},
         L"delete from ADM_NOD",
         {"I|-1|Нормы уровня: полный импорт||||", "E|-9|НОД отсутствует в БД ЗЕМТ-7||||"}},
        // A road code that is no number never reaches the unquoted query.
        {{{"SITEID", "17 or 1=1"}},
         L"insert into ADM_ROAD(code, name) values('17 or 1=1', 'Другая')",
         {"I|-1|Нормы уровня: полный импорт||||", "E|-8|Дорога с номером 17 or 1=1 отсутствует в БД ЗЕМТ-7||||"}},
    };
    for (const Case& c : cases) {
        if (*c.setup) Exec(c.setup);
        Exec(L"delete from SRV_REPORT");
        // Has to follow the set-up, or the worker's checks would still see the roads and units as
        // they were before it.
        RenewUiTransaction();
        std::vector<PackageRow> rows;
        for (int i = 1; i <= 4; ++i) rows.push_back(Level("1", 10 * i, "6"));
        // Changing the first row is enough: the kind of load and the road are taken from it.
        rows[0] = implibtest::Merged(rows[0], c.first);
        WriteFile("PLAN", rows);
        RunWorker(ImportNormaLevel);
        EXPECT_EQ(Report("plan_nl"), c.report) << testing::PrintToString(c.report);
        EXPECT_TRUE(Sections().empty());
        // A stopped load records no version. Had it gone on, the four points would have made two
        // sections.
        EXPECT_EQ(Value(L"select count(*) from SRV_EKASUI where entity = 'plan_nl'"), L"0");
    }
}

}  // namespace
