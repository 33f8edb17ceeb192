// The grid links on a passport database made by the program's creation
// scripts, with grids that run their SELECTs there: selecting parents gives
// each child its rows, and every child of these links takes a new row, shows
// it, changes it and deletes it again through the texts its link gave it, each
// statement touching exactly one stored row.
#include <gtest/gtest.h>

#include <functional>
#include <regex>

#include "app/gridlinks.h"
#include "app/link_test_support.h"
#include "baselib/exceptions.h"
#include "common/dbsupport.h"
#include "dblib/database.h"
#include "dblib/recordcounts.h"
#include "uilib/gridstatements.h"

namespace {

using linktest::DatabaseHost;
using linktest::Joined;
using linktest::Texts;

// The tables below a period whose rows cover stretches of the way, the
// columns and values of their own in the fixture rows, and for the long
// rails one set per rail.
struct SectionRows {
    // Also the stem of two other names: the period table is this name with _PERIOD, and the column
    // that refers to it adds _PERIOD_ID.
    const wchar_t* table;
    // Appended right after end_m in the column list, so it starts with a comma, or is empty when
    // the table has no columns of its own.
    const wchar_t* columns;
    // Each entry is appended after the end_m value and must match the columns in number and order,
    // with the same leading comma. One entry serves all the rows of its table; three give
    // different rows, as the row calls in FixtureStatements show.
    std::vector<const wchar_t*> values;
};

const SectionRows Sections[] = {
    {L"APR_WAYCAT", L", ENU_WAYCAT_ID", {L", 1"}},
    {L"APR_WAYCLASS", L", ENU_WAYCLASS_ID", {L", 1"}},
    {L"APR_NORMA_WIDTH", L", ENU_NORMA_WIDTH_ID", {L", 1"}},
    {L"APR_NORMA_LEVEL", L", ENU_NORMA_LEVEL_ID", {L", 1"}},
    {L"APR_CROSSTIE", L", ENU_CROSSTIE_TYPE_ID", {L", 1"}},
    {L"APR_RAILS_BRACE", L", enu_brace_type_id", {L", 4"}},
    {L"APR_RAILS_SECTIONS", L", enu_rails_type_id", {L", 1"}},
    {L"APR_CROSSINGS", L", name, enu_point_object_type_id, enu_side_id", {L", 'Переезд', 38, -1"}},
    {L"APR_BOLTSLOT", L", ENU_NORMA_DIAMETER_ID", {L", 1"}},
    {L"APR_STRAIGHT_SIDE", L", ENU_SIDE_ID", {L", -1"}},
    {L"APR_CHAM_JOINT", L"", {L""}},
    {L"APR_DEFORM_SUBGRADE", L", comment", {L", 'Пучина'"}},
    {L"APR_TRAFFIC", L", traffic", {L", 20.5"}},
    // The left rail twice in the newer period, the right rail once.
    {L"APR_LONG_RAILS", L", ENU_SIDE_ID, num", {L", -1, 'П1'", L", -1, 'П2'", L", 1, 'П3'"}},
};

// The statements run in this order, parents before the rows that refer to them. The ids are given
// outright so that later statements can name them. Some parents are left without children on
// purpose of the counts below: the second NOD has no distance, the second distance no ПЧУ, the
// second ПЧУ no ПД and the second way no period. The apostrophe in the second road's code checks
// that links work with such a code.
std::vector<std::wstring> FixtureStatements() {
    std::vector<std::wstring> s = {
        L"insert into ADM_ROAD (id, code, name) values (901, '01', 'Северная')",
        L"insert into ADM_ROAD (id, code, name) values (902, 'O''Brien', 'Южная')",
        L"insert into ADM_NOD (id, adm_road_id, code, name) values (901, 901, '11', 'НОД-1')",
        L"insert into ADM_NOD (id, adm_road_id, code, name) values (902, 901, '12', 'НОД-2')",
        L"insert into ADM_NOD (id, adm_road_id, code, name) values (903, 902, '21', 'НОД-3')",
        L"insert into ADM_DISTANTION (id, adm_road_id, adm_nod_id, code, name, enu_dist_name_id) "
        L"values (901, 901, 901, '05', 'ПЧ-5', 1)",
        L"insert into ADM_DISTANTION (id, adm_road_id, adm_nod_id, code, name) values (902, 901, 901, '06', 'ПЧ-6')",
        L"insert into ADM_DISTANTION (id, adm_road_id, adm_nod_id, code, name, enu_dist_name_id) "
        L"values (903, 902, 903, '09', 'ПЧ-9', 1)",
        L"insert into ADM_PCHU (id, adm_distantion_id, code, fio) values (901, 901, '1', 'Иванов')",
        L"insert into ADM_PCHU (id, adm_distantion_id, code, fio) values (902, 901, '2', 'Петров')",
        L"insert into ADM_PD (id, adm_pchu_id, code, fio) values (901, 901, '1', 'Сидоров')",
        L"insert into ADM_PDB (id, adm_pd_id, code) values (901, 901, '1')",
        L"insert into ADM_PDB (id, adm_pd_id, code) values (902, 901, '2')",
        L"insert into ADM_STATION (adm_road_id, adm_nod_id, code, name, enu_station_type_id) "
        L"values (901, 901, 'S1', 'Анино', 1)",
        L"insert into ADM_STATION (adm_road_id, adm_nod_id, code, name, enu_station_type_id) "
        L"values (902, 903, 'S2', 'Борки', 1)",
        L"insert into ADM_DIRECTION (id, code, name, enu_dir_type_id) values (901, '100', 'Москва - Тверь', 0)",
        L"insert into ADM_WAY (id, adm_direction_id, code) values (901, 901, '1')",
        L"insert into ADM_WAY (id, adm_direction_id, code) values (902, 901, '2')",
        L"insert into ENU_MANAGE_UKLON (id, name, uklon) values (901, 'Уклон', -9999)",
    };
    // Way 1 has an older and a newer period in each section table; the newer
    // one holds a row at km 10 and one at km 20, the older one a row at km 30.
    for (const auto& section : Sections) {
        const std::wstring t = section.table;
        // Both periods belong to way 901 and meet at 2020-01-01. Period 901 is the older and 902
        // the newer, under the same ids in each period table.
        for (const wchar_t* period : {L"(901, 901, '2019-01-01', '2020-01-01')", L"(902, 901, '2020-01-01', '2099-12-31')"})
            s.push_back(L"insert into " + t + L"_PERIOD (id, adm_way_id, start_date, end_date) values " + period);
        // For APR_TRAFFIC, period 902 and km 10 this gives: insert into APR_TRAFFIC
        // (APR_TRAFFIC_PERIOD_ID, start_km, start_m, end_km, end_m, traffic) values (902, 10, 0,
        // 10, 500, 20.5). Each row is thus a stretch of 500 m.
        auto row = [&](int period, int km, const wchar_t* values) {
            s.push_back(L"insert into " + t + L" (" + t + L"_PERIOD_ID, start_km, start_m, end_km, end_m" +
                        section.columns + L") values (" + std::to_wstring(period) + L", " + std::to_wstring(km) +
                        L", 0, " + std::to_wstring(km) + L", 500" + values + L")");
        };
        const auto& values = section.values;
        row(902, 10, values[0]);
        // A table with a single value set uses it again at km 20. The long rails have three: П1 at
        // km 10 and П2 at km 20 on the left rail, then П3 at km 10 on the right. The older period
        // gets only the first set, a left rail, so its right rail stays empty.
        row(902, 20, values.size() > 1 ? values[1] : values[0]);
        if (values.size() > 2) row(902, 10, values[2]);
        row(901, 30, values[0]);
    }
    return s;
}

// The database and its fixture rows are made once for the suite and committed. A test works in a
// transaction of its own that is rolled back at the end, so what it inserts, changes or deletes
// does not reach the next test, and the row counts stay valid in whatever order the tests run.
class LinkedGridsOnADatabase : public testing::Test {
protected:
    static void SetUpTestSuite() {
        folder_ = std::make_unique<dbtest::ServerFolder>();
        db_ = dbtest::CreatePassportDatabase("", folder_->File("links.fdb"));
        for (const auto& statement : FixtureStatements()) {
            // Each statement is committed on its own, so the rows are there for the transactions
            // that the tests start later.
            VIBTransaction t = db_->StartTransaction();
            db_->ExecuteImmediate(t, statement);
            db_->Commit(t);
        }
    }
    static void TearDownTestSuite() {
        db_.reset();
        folder_.reset();
    }

    void SetUp() override {
        ASSERT_TRUE(db_ && db_->IsConnected());
        t_ = db_->StartTransaction();
        // The host gets the test's own transaction, the one the tests also pass to their
        // statements, so a reloaded grid shows rows that are not committed.
        host_ = std::make_unique<DatabaseHost>(*db_, t_);
        host_->FillRoots();
    }
    void TearDown() override {
        // A failed assertion in SetUp skips the test body but not TearDown, so there may be no
        // host. Where there is one, errors it gathered fail the test even if the counts were
        // right.
        if (host_) {
            EXPECT_EQ(host_->errors, std::vector<std::wstring>{});
        }
        // The host goes first, because it was made with the transaction that is rolled back next.
        host_.reset();
        if (t_.IsActive()) db_->Rollback(t_);
    }

    linktest::Grid& Grid(VGridRef ref) { return host_->At(ref); }
    linktest::Grid& Grid(int id) { return host_->At(id); }

    // A text as the grid shows it: a date typed as YYYY-MM-DD in the grid's
    // date form, any other text as it is.
    std::wstring Shown(const std::wstring& text) {
        static const std::wregex date(L"\\d{4}-\\d{2}-\\d{2}");
        if (!std::regex_match(text, date)) return text;
        // The database formats the date through the same Load that fills the grids, so the
        // expected text follows the grid's form without this test spelling it out. Without a row
        // the result is "?", which matches no shown date.
        const auto rows = host_->Load({}, L"select cast('" + text + L"' as date) from rdb$database");
        return rows.empty() ? L"?" : rows[0][0];
    }
    Texts Shown(const Texts& texts) {
        Texts shown;
        for (const auto& text : texts) shown.push_back(Shown(text));
        return shown;
    }

    // The row of the grid with those texts; -1 when there is none.
    static int RowOf(const linktest::Grid& grid, const Texts& texts) {
        // All cells must match, and the first such row wins. Rows are looked up by their texts
        // because a reload may put a new or changed row at any place.
        for (int row = 0; row < grid.GetNumberRows(); ++row)
            if (grid.rows[size_t(row)] == texts) return row;
        return -1;
    }

    static std::unique_ptr<dbtest::ServerFolder> folder_;
    static std::shared_ptr<VIBDatabase> db_;
    VIBTransaction t_;
    std::unique_ptr<DatabaseHost> host_;
};
std::unique_ptr<dbtest::ServerFolder> LinkedGridsOnADatabase::folder_;
std::shared_ptr<VIBDatabase> LinkedGridsOnADatabase::db_;

// The period grids of the section tables and the grids below them.
const std::vector<std::pair<int, std::vector<VGridRef>>> SectionGrids{
    {113, {{114}}}, {225, {{226}}}, {107, {{108}}}, {110, {{111}}}, {125, {{126}}},
    {142, {{143}}}, {139, {{140}}}, {136, {{137}}}, {167, {{168}}}, {170, {{171}}},
    {182, {{183}}}, {221, {{222}}}, {173, {{174}}}, {145, {{146, 0}, {146, 1}}},
};

TEST_F(LinkedGridsOnADatabase, SelectingParentsGivesEachChildItsRows) {
    using Counts = std::map<VGridRef, int>;
    // The expected counts of the way's grids: periods for each period grid, rows for the grids
    // below them and rightRails for the right rail, which is twin 1 of grid 146. The other grids
    // of the way are expected to be empty.
    auto sections = [](int periods, int rows, int rightRails) {
        Counts counts;
        for (const auto& [period, children] : SectionGrids) {
            counts[{period}] = periods;
            for (const auto& child : children) counts[child] = child.twin == 1 ? rightRails : rows;
        }
        // The way link's other grids have no rows for these ways.
        for (int id : {128, 236, 239, 207, 131, 100, 103, 133, 116, 119, 122, 150, 199, 161, 164, 176, 179, 215, 196,
                       218, 200, 227, 185, 211, 230, 231})
            counts[{id}] = 0;
        return counts;
    };
    // Takes the counts by value and sets the given ones in that copy, replacing a count already
    // there.
    auto with = [](Counts counts, const Counts& more) {
        for (const auto& [grid, rows] : more) counts[grid] = rows;
        return counts;
    };
    // A step checks only the grids named in its counts. The steps share one host, so each starts
    // from the selections the earlier ones left, and their order matters.
    struct Step {
        const char* what;
        std::function<void(DatabaseHost&)> select;
        Counts counts;
    };
    const Step steps[] = {
        {"the first road, direction and way, loaded with the roots", [](DatabaseHost&) {},
         with(sections(2, 2, 1), {{{94}, 2}, {{95}, 2}, {{96}, 2}, {{203}, 2}, {{204}, 1}, {{205}, 2}, {{97}, 1},
                                  {{98}, 1}, {{99}, 2}})},
        {"the road O'Brien, its units and its station",
         [](DatabaseHost& h) { h.Select({94}, 1); },
         {{{95}, 1}, {{96}, 1}, {{203}, 0}, {{204}, 0}, {{205}, 0}, {{97}, 1}}},
        {"the second NOD of the first road, without distances",
         [](DatabaseHost& h) {
             // The second NOD has no distance, so the grids from 96 down to 205 empty. The station
             // grid still shows its one row, although that station belongs to the first NOD: it
             // follows the road.
             h.Select({94}, 0);
             h.Select({95}, 1);
         },
         {{{96}, 0}, {{203}, 0}, {{204}, 0}, {{205}, 0}, {{97}, 1}}},
        {"the distance without a type",
         [](DatabaseHost& h) {
             // Back at the first NOD both distances return. The second has no ПЧУ, so nothing is
             // left below it.
             h.Select({95}, 0);
             h.Select({96}, 1);
         },
         {{{96}, 2}, {{203}, 0}, {{204}, 0}, {{205}, 0}}},
        {"the second ПЧУ",
         [](DatabaseHost& h) {
             // Selecting the first distance brings back its two ПЧУ. The second of them has no ПД,
             // which empties grids 204 and 205.
             h.Select({96}, 0);
             h.Select({203}, 1);
         },
         {{{203}, 2}, {{204}, 0}, {{205}, 0}}},
        {"the second way, without periods", [](DatabaseHost& h) { h.Select({99}, 1); }, sections(0, 0, 0)},
        {"the older period of each section table",
         [](DatabaseHost& h) {
             // The step before left the way without periods, so the first way is selected again
             // before the period grids have a second row to choose. Row 1 is the older period,
             // with one stretch at km 30 and none on the right rail.
             h.Select({99}, 0);
             for (const auto& entry : SectionGrids) h.Select({entry.first}, 1);
         },
         with(sections(2, 1, 0), {{{99}, 2}})},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.select(*host_);
        for (const auto& [grid, rows] : step.counts)
            EXPECT_EQ(Grid(grid).GetNumberRows(), rows) << grid.id << "/" << grid.twin;
        // The step is recognised by its address, which works only while the loop takes its steps
        // by reference.
        if (&step == &steps[0]) {
            // Newest period first; the rows of the selected road, NOD and distance.
            EXPECT_EQ(Grid(113).GetCellValue(0, 0), Shown(L"2020-01-01"));
            EXPECT_EQ(Grid(113).GetCellValue(1, 0), Shown(L"2019-01-01"));
            // This distance was stored without a type, so its last cell is empty and the joined
            // text ends with the separator.
            EXPECT_EQ(Joined(Grid(96).rows[1]), L"06|ПЧ-6|");
            EXPECT_EQ(Joined(Grid(97).rows[0]), L"S1|Анино|Станция|НОД-1");
            EXPECT_EQ(Joined(Grid({146, 1}).rows[0]), L"П3|10|0|10|500");
            // The stored 20.5 is shown with two decimals.
            EXPECT_EQ(Joined(Grid(174).rows[0]), L"10|0|10|500|20.50");
        }
        if (&step == &steps[1]) {
            EXPECT_EQ(Joined(Grid(95).rows[0]), L"21|НОД-3");
            EXPECT_EQ(Joined(Grid(97).rows[0]), L"S2|Борки|Станция|НОД-3");
            // The station's NOD choices, filled as the row editor fills them.
            const auto choices = host_->Load({}, FillLookupQuery(Grid(97).lookups.at(3), Grid(97).rows[0]));
            // The lookup is filled from the selected station's row and offers only the NOD of that
            // station's road, not the two of the first road.
            EXPECT_EQ(choices, (linktest::Rows{{L"НОД-3"}}));
        }
    }
    // The newer period again.
    host_->Select({113}, 0);
    // The last step left this grid with the single row of the older period, so two rows show that
    // it was loaded anew.
    EXPECT_EQ(Grid(114).GetNumberRows(), 2);
}

// The two rails are twin grids over one table, so a row stored with the wrong rail would turn up
// in the other twin.
TEST_F(LinkedGridsOnADatabase, ARowOfTheRightRailIsStoredWithItsRail) {
    auto& left = Grid({146, 0});
    auto& right = Grid({146, 1});
    ASSERT_EQ(left.GetNumberRows(), 2);
    // The texts follow the grid's columns: the name, then km and m of the start, then km and m of
    // the end. The statement texts below hold only a pointer to them, so they must live until the
    // statement is filled.
    const Texts typed{L"П9", L"100", L"0", L"101", L"0"};
    VRowStatementTexts texts;
    texts.newTexts = &typed;
    db_->ExecuteSQL(t_, FillRowStatement(right.queries.insert, texts));
    left.Reload();
    right.Reload();
    // The left twin keeps its two fixture rows after the reload, so the new row was not stored for
    // the left rail or for both.
    EXPECT_EQ(left.GetNumberRows(), 2);
    EXPECT_NE(RowOf(right, typed), -1);
}

// One row's life in one grid: the texts it is inserted with and those it is then changed to, both
// in the order of the grid's columns. The name becomes part of the test's name, so it must be
// unique and hold only letters, digits and underscores.
struct EditCase {
    std::string name;
    VGridRef grid;
    Texts insert;
    Texts update;
    // As the grid shows the rows, where that differs from the typed texts.
    Texts shownInsert = {};
    // Left empty, this and the field above mean that the grid shows the typed texts, dates aside.
    // They are needed where the form changes: a typed 12.5 is shown as 12.50.
    Texts shownUpdate = {};
};

std::vector<EditCase> EditCases() {
    // Lookup cells hold the name the user sees, such as "Левая", and not its id; an empty text
    // there leaves the choice open. The rows lie at km 100 or carry codes and dates that the
    // fixture does not use, so they can be told from the rows already there.
    std::vector<EditCase> cases = {
        {"ADM_NOD", {95}, {L"13", L"НОД-4"}, {L"13", L"НОД-5"}},
        {"ADM_STATION", {97}, {L"S9", L"Вязьма", L"Станция", L"НОД-2"}, {L"S9", L"Вязьма-2", L"Станция", L""}},
        {"ADM_DISTANTION", {96}, {L"07", L"ПЧ-7", L"ПЧ"}, {L"07", L"ПЧ-7а", L"ИЧ"}},
        {"ADM_DISTANTION_without_type", {96}, {L"08", L"ПЧ-8", L""}, {L"08", L"ПЧ-8а", L""}},
        {"ADM_PCHU", {203}, {L"3", L"Кузнецов"}, {L"3", L"Смирнов"}},
        {"ADM_PD", {204}, {L"2", L"Орлов"}, {L"2", L"Волков"}},
        {"ADM_PDB", {205}, {L"3", L"Зайцев"}, {L"4", L"Зайцев"}},
        {"ADM_WAY", {99}, {L"3"}, {L"4"}},
        {"SPEED_PROJECT", {133}, {L"Вариант 1", L"100", L"0", L"120", L"0"},
         {L"Вариант 1", L"100", L"0", L"125", L"500"}},
        {"REPAIR_PROJECT",
         {150},
         {L"Капремонт пути на новых материалах", L"2030-01-01", L"2030-02-01", L"1", L"2", L"80", L"Не задан", L"ПМС-1",
          L"100", L"0", L"101", L"500"},
         {L"Капремонт пути на старых материалах", L"2030-01-01", L"2030-02-01", L"2", L"3", L"60", L"Уклон (-9999)",
          L"ПМС-2", L"100", L"200", L"101", L"900"}},
        {"APR_LINECLASS", {199}, {L"100", L"0", L"110", L"0", L"1", L"Скоростная"}, {L"100", L"0", L"110", L"0", L"2", L""}},
        {"APR_SPEED_TR_PERIOD", {196}, {L"2030-01-01", L"2031-01-01", L"Сапсан"}, {L"2030-01-01", L"2032-01-01", L"Сапсан"}},
        {"APR_CRV_POINTS_plan", {230}, {L"100", L"50", L"3", L"650", L"1524"}, {L"100", L"50", L"4", L"650", L"1524"}},
        {"APR_CRV_POINTS_level", {231}, {L"100", L"50", L"12.5"}, {L"100", L"50", L"-3"}, {L"100", L"50", L"12.50"},
         {L"100", L"50", L"-3.00"}},
        {"APR_WAYCAT", {114}, {L"100", L"0", L"101", L"0", L"1"}, {L"100", L"0", L"102", L"0", L"2"}},
        {"APR_WAYCLASS", {226}, {L"100", L"0", L"101", L"0", L"1"}, {L"100", L"0", L"102", L"0", L"2"}},
        {"APR_NORMA_WIDTH", {108}, {L"100", L"0", L"101", L"0", L"1520"}, {L"100", L"0", L"101", L"0", L"1524"}},
        {"APR_NORMA_LEVEL", {111}, {L"100", L"0", L"101", L"0", L"Левая"}, {L"100", L"0", L"101", L"0", L"Правая"}},
        {"APR_CROSSTIE", {126}, {L"100", L"0", L"101", L"0", L"ЖБ"}, {L"100", L"0", L"101", L"0", L"ЖБ (до 96)"}},
        {"APR_RAILS_BRACE", {143}, {L"100", L"0", L"101", L"0", L"Тип скреплений 4"},
         {L"100", L"0", L"101", L"0", L"Тип скреплений 7"}},
        {"APR_RAILS_SECTIONS", {140}, {L"100", L"0", L"101", L"0", L"Тип рельсов 1"},
         {L"100", L"0", L"101", L"0", L"Тип рельсов 2"}},
        {"APR_CROSSINGS", {137}, {L"100", L"0", L"100", L"20", L"Переезд 1", L"Переезд", L"Левая"},
         {L"100", L"0", L"100", L"20", L"Переезд 2", L"Переезд, вид 38", L"Правая"}},
        {"APR_CROSSINGS_without_type_and_side", {137}, {L"100", L"0", L"100", L"20", L"Переезд 3", L"", L""},
         {L"100", L"0", L"100", L"30", L"Переезд 3", L"", L""}},
        {"APR_BOLTSLOT", {168}, {L"100", L"0", L"101", L"0", L"36"}, {L"100", L"0", L"101", L"0", L"40"}},
        {"APR_STRAIGHT_SIDE", {171}, {L"100", L"0", L"101", L"0", L"Левая"}, {L"100", L"0", L"101", L"0", L"Правая"}},
        {"APR_CHAM_JOINT", {183}, {L"100", L"0", L"101", L"0"}, {L"100", L"0", L"101", L"300"}},
        {"APR_DEFORM_SUBGRADE", {222}, {L"100", L"0", L"101", L"0", L"Промоина"}, {L"100", L"0", L"101", L"0", L"Выплеск"}},
        // More than the old display cast held.
        {"APR_TRAFFIC", {174}, {L"100", L"0", L"101", L"0", L"12345.67"}, {L"100", L"0", L"101", L"0", L"99999.5"}, {},
         {L"100", L"0", L"101", L"0", L"99999.50"}},
        {"APR_LONG_RAILS_left", {146, 0}, {L"П9", L"100", L"0", L"101", L"0"}, {L"П9", L"100", L"0", L"102", L"0"}},
        {"APR_LONG_RAILS_right", {146, 1}, {L"П9", L"100", L"0", L"101", L"0"}, {L"П9", L"100", L"0", L"102", L"0"}},
    };
    // The period grids of the way, each keyed by its dates.
    const std::pair<const char*, int> periods[] = {
        {"TPL_DIST_SECTION_PERIOD", 128}, {"TPL_PCHU_SECTION_PERIOD", 236}, {"TPL_PD_SECTION_PERIOD", 239},
        {"TPL_PDB_SECTION_PERIOD", 207},  {"TPL_STATION_SECTION_PERIOD", 131}, {"APR_SPEED_PERIOD", 100},
        {"APR_TEMPSPEED_PERIOD", 103},    {"APR_NORMA_WIDTH_PERIOD", 107},  {"APR_NORMA_LEVEL_PERIOD", 110},
        {"APR_WAYCAT_PERIOD", 113},       {"APR_WAYCLASS_PERIOD", 225},     {"TPL_NST_KM_PERIOD", 116},
        {"APR_PROFMARKS_PERIOD", 119},    {"APR_CHECK_SECTIONS_PERIOD", 122}, {"APR_CROSSTIE_PERIOD", 125},
        {"APR_CROSSINGS_PERIOD", 136},    {"APR_RAILS_SECTIONS_PERIOD", 139}, {"APR_RAILS_BRACE_PERIOD", 142},
        {"APR_LONG_RAILS_PERIOD", 145},   {"BLD_BRIDGE_SECTION_PERIOD", 161}, {"BLD_TUNNEL_SECTION_PERIOD", 164},
        {"APR_BOLTSLOT_PERIOD", 167},     {"APR_STRAIGHT_SIDE_PERIOD", 170}, {"APR_TRAFFIC_PERIOD", 173},
        {"TPL_SWITCH_PERIOD_switches", 176}, {"TPL_SWITCH_PERIOD_crossings", 179}, {"APR_CHAM_JOINT_PERIOD", 182},
        {"APR_INSULATED_JOINT_PERIOD", 215}, {"APR_RFID_PERIOD", 218},      {"APR_POINT_TO_OBJECT_PERIOD", 200},
        {"APR_DEFORM_SUBGRADE_PERIOD", 221}, {"APR_GNSS_PERIOD", 227},      {"APR_CURVE_PERIOD", 185},
        {"APR_ZLINE_PERIOD", 211},
    };
    for (const auto& [name, id] : periods)
        cases.push_back({name, {id}, {L"2030-01-01", L"2031-01-01"}, {L"2030-01-01", L"2032-01-01"}});
    return cases;
}

// Takes the database and the per-test transaction from the fixture and one edit case as its
// parameter, so each case starts from the untouched fixture rows.
class ChildLinkEdit : public LinkedGridsOnADatabase, public testing::WithParamInterface<EditCase> {};

TEST_P(ChildLinkEdit, InsertShowsUpdateAndDeleteTouchOneRow) {
    const EditCase& c = GetParam();
    auto& grid = Grid(c.grid);
    // The texts come from the link, not from the test. Without this check a grid that was given
    // none would fail later with a less telling message.
    ASSERT_FALSE(grid.queries.insert.empty()) << "the link gave the grid its texts";
    // Counts are compared with this one, because a grid may hold fixture rows already.
    const int before = grid.GetNumberRows();

    VRowStatementTexts texts;
    texts.newTexts = &c.insert;
    // Filled from the new texts only, as there is no old row yet.
    db_->ExecuteSQL(t_, FillRowStatement(grid.queries.insert, texts));
    grid.Reload();
    ASSERT_EQ(grid.GetNumberRows(), before + 1);
    // The shown form is used if the case gives one, otherwise the typed texts; either way dates
    // are put in the grid's form.
    const Texts inserted = Shown(c.shownInsert.empty() ? c.insert : c.shownInsert);
    int row = RowOf(grid, inserted);
    ASSERT_NE(row, -1) << "not shown: " << testing::PrintToString(Joined(inserted));

    grid.Select(row);
    // The old texts are read from the grid, in their shown form, because the update must find its
    // row by what the grid holds: 12.50 and not the typed 12.5. It is a copy, so the texts stay as
    // they were when the grid is reloaded.
    const Texts old = grid.rows[size_t(row)];
    texts.newTexts = &c.update;
    texts.oldTexts = &old;
    // The count must be exactly one. Zero would mean that the old texts did not lead back to the
    // stored row, and more than one that the statement's condition is too wide.
    EXPECT_EQ(db_->ExecuteSQLCounted(t_, FillRowStatement(grid.queries.update, texts)).updated, 1u);
    grid.Reload();
    const Texts updated = Shown(c.shownUpdate.empty() ? c.update : c.shownUpdate);
    row = RowOf(grid, updated);
    ASSERT_NE(row, -1) << "not shown: " << testing::PrintToString(Joined(updated));
    // The row was changed in place: the update added none and lost none.
    EXPECT_EQ(grid.GetNumberRows(), before + 1);

    const Texts current = grid.rows[size_t(row)];
    // A fresh set of texts, so the new texts of the update do not reach the delete. It is filled
    // with the row as it is shown after the update.
    VRowStatementTexts removal;
    removal.oldTexts = &current;
    removal.bareOld = true;
    // The same rule as for the update: one stored row goes, and the grid is then back at the count
    // it started with.
    EXPECT_EQ(db_->ExecuteSQLCounted(t_, FillRowStatement(grid.queries.remove, removal)).deleted, 1u);
    grid.Reload();
    EXPECT_EQ(grid.GetNumberRows(), before);
    EXPECT_EQ(RowOf(grid, updated), -1);
}

// The case's own name serves as the test's name. Cases on one table therefore carry endings such
// as _left and _right, or _switches and _crossings, to stay apart.
INSTANTIATE_TEST_SUITE_P(Edits, ChildLinkEdit, testing::ValuesIn(EditCases()),
                         [](const testing::TestParamInfo<EditCase>& info) { return info.param.name; });

}  // namespace
