// The grid links on a passport database made by the program's creation
// scripts, with grids that run their SELECTs there: selecting parents gives
// each child its rows, and every child of these links takes a new row, shows
// it, changes it and deletes it again through the texts its link gave it, each
// statement touching exactly one stored row.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <regex>

#include "app/gridlinks/gridlinks.h"
#include "app/gridlinks/link_test_support.h"
#include "baselib/exceptions.h"
#include "common/dbsupport.h"
#include "dblib/dblib.h"
#include "uilib/grid/gridstatements.h"

namespace {

using linktest::DatabaseHost;
using linktest::Joined;
using linktest::Texts;

// The tables below a period whose rows cover stretches of the way, the
// columns and values of their own in the fixture rows, and for the long
// rails one set per rail.
struct SectionRows {
    // Base name from which FixtureStatements builds two more: "_PERIOD" appended gives the period
    // table and "_PERIOD_ID" the column that points to it. An entry works only for a table that
    // follows this naming.
    const wchar_t* table;
    // Pasted straight after "end_m" in the column list, so a non-empty text must begin with a
    // comma. It is empty for a table that needs nothing besides its period and stretch, as
    // APR_CHAM_JOINT.
    const wchar_t* columns;
    // One to three value lists, each beginning with a comma and matching the order of the columns
    // text. FixtureStatements reads the first entry without looking at the size, so a table
    // without columns of its own still needs one empty text here.
    std::vector<const wchar_t*> values;
};

// The grids of these tables are listed in SectionGrids in the same order, and the row counts
// expected there follow from the rows made here. A table added here needs its pair of grids there
// too, or no count covers it.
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

// Builds the statements in the order they must run: roads before NODs, NODs before distances, and
// so on down, because later rows name the ids of earlier ones. The tests depend on the gaps as
// much as on the rows: НОД-2 has no distance, ПЧ-6 has neither a type nor a ПЧУ, ПЧУ 902 has no
// ПД, and way 902 has no periods. The doubled quote stores the code O'Brien, so one road carries a
// quote in its key text. Stations get no id here, so other fixture rows look them up by code.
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
        // A std::wstring rather than the bare pointer, because the concatenations below need a
        // string object on one side of the plus.
        const std::wstring t = section.table;
        // Both periods go in before any section row that names them. Period 901 is the older one
        // and ends on the day 902 begins. Each period table numbers its own rows, so the same two
        // ids serve for all the section tables.
        for (const wchar_t* period : {L"(901, 901, '2019-01-01', '2020-01-01')", L"(902, 901, '2020-01-01', '2099-12-31')"})
            s.push_back(L"insert into " + t + L"_PERIOD (id, adm_way_id, start_date, end_date) values " + period);
        // Appends one section row covering metres 0 to 500 of a single kilometre. For APR_WAYCAT,
        // row(902, 10, L", 1") gives "insert into APR_WAYCAT (APR_WAYCAT_PERIOD_ID, start_km,
        // start_m, end_km, end_m, ENU_WAYCAT_ID) values (902, 10, 0, 10, 500, 1)". The lambda
        // captures the loop's section by reference, so it must not outlive the pass.
        auto row = [&](int period, int km, const wchar_t* values) {
            s.push_back(L"insert into " + t + L" (" + t + L"_PERIOD_ID, start_km, start_m, end_km, end_m" +
                        section.columns + L") values (" + std::to_wstring(period) + L", " + std::to_wstring(km) +
                        L", 0, " + std::to_wstring(km) + L", 500" + values + L")");
        };
        const auto& values = section.values;
        // With one value list, all three rows share it: two in period 902 and one in 901. The long
        // rails have three lists: П1 and П2 on side -1 and П3 on side 1 go to the newer period,
        // and П1 again to the older. That makes two left and one right row in the newer period,
        // but one left and no right row in the older, which is what the selection test counts.
        row(902, 10, values[0]);
        row(902, 20, values.size() > 1 ? values[1] : values[0]);
        if (values.size() > 2) row(902, 10, values[2]);
        row(901, 30, values[0]);
    }
    return s;
}

// The tables below the other period and project grids of way 1, each with
// the period that starts on 2020-01-01, and the station ways of station S1.
// The measures carry more decimals than the old display casts showed.
std::vector<std::wstring> DetailFixtureStatements() {
    // These statements rely on rows of FixtureStatements, such as way 901, distance 901 and
    // station S1, so they must run after it.
    std::vector<std::wstring> s;
    // Every table here takes the same period columns, which is why one loop can serve them.
    // APR_SPEED_TR is not in the list because its period also needs a train type; its two periods
    // are written out below. TPL_SWITCH gets a single period although two pairs of grids, for
    // switches and for diamond crossings, read it.
    for (const wchar_t* t :
         {L"TPL_DIST_SECTION", L"TPL_PCHU_SECTION", L"TPL_PD_SECTION", L"TPL_PDB_SECTION", L"TPL_STATION_SECTION",
          L"TPL_NST_KM", L"TPL_SWITCH", L"BLD_BRIDGE_SECTION", L"BLD_TUNNEL_SECTION", L"APR_CURVE", L"APR_ZLINE",
          L"APR_GNSS", L"APR_INSULATED_JOINT", L"APR_POINT_TO_OBJECT", L"APR_PROFMARKS", L"APR_RFID", L"APR_SPEED",
          L"APR_TEMPSPEED", L"APR_CHECK_SECTIONS"})
        s.push_back(L"insert into " + std::wstring(t) +
                    L"_PERIOD (id, adm_way_id, start_date, end_date) values (902, 901, '2020-01-01', '2099-12-31')");
    // Order matters here as well: a curve stands before its elementary curves, a repair project
    // before its speeds and trains, a park before its ways and objects, and a station object
    // before the points bound to it. Rows below a station take its id by a select on code 'S1',
    // since the fixture never fixes that id. Several rows come in pairs, one with its optional
    // columns filled and one without, so that both forms reach the grids.
    const wchar_t* const rows[] = {
        L"insert into ENU_POINT_TYPE (id, name) values (901, 'Начало')",
        L"insert into ENU_POINT_TYPE (id, name) values (902, 'Конец')",
        L"insert into ENU_POINT_TYPE (id, name) values (903, 'Середина')",
        L"insert into TPL_DIST_SECTION (tpl_dist_section_period_id, adm_distantion_id, start_km, start_m, end_km, "
        L"end_m) values (902, 901, 10, 0, 10, 500)",
        L"insert into TPL_PCHU_SECTION (tpl_pchu_section_period_id, adm_pchu_id, start_km, start_m, end_km, end_m) "
        L"values (902, 901, 10, 0, 10, 500)",
        L"insert into TPL_PD_SECTION (tpl_pd_section_period_id, adm_pd_id, start_km, start_m, end_km, end_m) "
        L"values (902, 901, 10, 0, 10, 500)",
        L"insert into TPL_PDB_SECTION (tpl_pdb_section_period_id, adm_pdb_id, start_km, start_m, end_km, end_m) "
        L"values (902, 901, 10, 0, 10, 500)",
        // A station section with its display type and side, and one without.
        L"insert into TPL_STATION_SECTION (tpl_station_section_period_id, adm_station_id, start_km, start_m, end_km, "
        L"end_m, axis_km, axis_m, enu_point_object_type_id, enu_side_id) select 902, id, 10, 0, 10, 500, 10, 250, 1, "
        L"-1 from ADM_STATION where code = 'S1'",
        L"insert into TPL_STATION_SECTION (tpl_station_section_period_id, adm_station_id, start_km, start_m, end_km, "
        L"end_m, axis_km, axis_m, enu_point_object_type_id, enu_side_id) select 902, id, 20, 0, 20, 500, 20, 250, "
        L"NULL, NULL from ADM_STATION where code = 'S1'",
        L"insert into TPL_NST_KM (tpl_nst_km_period_id, km, start_m, end_m, len) values (902, 10, 0, 1100, 1100)",
        // A switch and a diamond crossing in one period.
        L"insert into TPL_SWITCH (tpl_switch_period_id, km, m, enu_cross_mark_id, enu_side_id, enu_switch_dir_id, "
        L"num, enu_point_object_type_id) values (902, 10, 100, 3, -1, -1, '1', 9)",
        L"insert into TPL_SWITCH (tpl_switch_period_id, km, m, enu_cross_mark_id, enu_side_id, enu_switch_dir_id, "
        L"num, enu_point_object_type_id) values (902, 10, 200, 10, 0, 0, '2', 15)",
        L"insert into BLD_BRIDGE_SECTION (bld_bridge_section_period_id, name, start_km, start_m, end_km, end_m, "
        L"enu_point_object_type_id, enu_bridge_type_id) values (902, 'Мост через Волгу', 10, 0, 10, 300, 33, 1)",
        L"insert into BLD_TUNNEL_SECTION (bld_tunnel_section_period_id, name, start_km, start_m, end_km, end_m) "
        L"values (902, 'Тоннель', 10, 0, 10, 400)",
        L"insert into APR_CURVE (id, apr_curve_period_id, enu_side_id, angle, crv_start_km, crv_start_m, crv_end_km, "
        L"crv_end_m, lvl_start_km, lvl_start_m, lvl_end_km, lvl_end_m) values (901, 902, -1, 0, 10, 0, 11, 0, 9, "
        L"900, 11, 100)",
        L"insert into APR_ELCURVE (apr_curve_id, radius_number, radius, lvl, wear, width, crv_start_km, crv_start_m, "
        L"crv_len, lvl_start_km, lvl_start_m, lvl_len) values (901, 0, 650.5, 12.5, 0.35, 1520.4, 10, 100, 200.5, "
        L"10, 50, 50.25)",
        L"insert into APR_ELCURVE (apr_curve_id, radius_number, radius, lvl, wear, width, crv_start_km, crv_start_m, "
        L"crv_len, lvl_start_km, lvl_start_m, lvl_len) values (901, 2, 1200, 80, 0, 1520, 10, 400, 300, 10, 350, 50)",
        L"insert into APR_ZLINE_PLAN (apr_zline_period_id, enu_side_id, crv_start_km, crv_start_m, crv_end_km, "
        L"crv_end_m, crv_len_1, crv_len_2, radius, wear, width) values (902, -1, 10, 0, 11, 0, 50.5, 60, 650.5, "
        L"0.35, 1520.4)",
        L"insert into APR_ZLINE_LEVEL (apr_zline_period_id, lvl_start_km, lvl_start_m, lvl_end_km, lvl_end_m, "
        L"lvl_len_1, lvl_len_2, lvl) values (902, 10, 0, 11, 0, 50, 60, 12.5)",
        // East of 100°, beyond what a numeric(8,6) cast holds.
        L"insert into APR_GNSS (apr_gnss_period_id, km, m, latitude, longitude, altitude) values (902, 10, 250.5, "
        L"43.115536, 131.885485, 12.125)",
        L"insert into APR_INSULATED_JOINT (apr_insulated_joint_period_id, km, m, enu_point_object_type_id) values "
        L"(902, 10, 100, 26)",
        L"insert into APR_POINT_TO_OBJECT (apr_point_to_object_period_id, km, m, name, enu_point_object_type_id, "
        L"enu_side_id) values (902, 10, 100, 'Светофор Н1', 37, -1)",
        L"insert into APR_PROFMARKS (apr_profmarks_period_id, km, m, profil) values (902, 10, 100, 12.5)",
        L"insert into APR_RFID (apr_rfid_period_id, km, m, name) values (902, 10, 100.25, 'RFID-0001')",
        L"insert into APR_SPEED (apr_speed_period_id, start_km, start_m, end_km, end_m, speed1, speed2, speed3) "
        L"values (902, 10, 0, 11, 0, 120, 80, 60)",
        // A restriction with its reason, and one without.
        L"insert into APR_TEMPSPEED (apr_tempspeed_period_id, start_km, start_m, end_km, end_m, speed1, speed2, "
        L"speed3, enu_tempspeed_reason_id) values (902, 10, 0, 10, 500, 60, 60, 40, 0)",
        L"insert into APR_TEMPSPEED (apr_tempspeed_period_id, start_km, start_m, end_km, end_m, speed1, speed2, "
        L"speed3) values (902, 10, 500, 11, 0, 50, 50, 40)",
        // Two train types with periods of one start date.
        L"insert into APR_SPEED_TR_PERIOD (id, adm_way_id, start_date, end_date, enu_type_train_id) values (902, "
        L"901, '2020-01-01', '2099-12-31', 4)",
        L"insert into APR_SPEED_TR_PERIOD (id, adm_way_id, start_date, end_date, enu_type_train_id) values (903, "
        L"901, '2020-01-01', '2099-12-31', 5)",
        L"insert into APR_SPEED_TR (apr_speed_tr_period_id, start_km, start_m, end_km, end_m, speed) values (902, "
        L"10, 0, 11, 0, 200)",
        L"insert into APR_SPEED_TR (apr_speed_tr_period_id, start_km, start_m, end_km, end_m, speed) values (903, "
        L"10, 0, 12, 0, 160)",
        L"insert into APR_CHECK_SECTIONS (apr_check_sections_period_id, start_km, start_m, end_km, end_m, avg_width, "
        L"sko_width, avg_level, sko_level, gab_mo, podukl_mo, shgr_mo, podukl_sko, shgr_sko) values (902, 10, 0, 11, "
        L"0, 1520.46, 1.25, 12.5, 3.5, 7, 0.05, 2.5, 0.25, 1.5)",
        L"insert into SPEED_PROJECT (id, adm_way_id, var_name, start_km, start_m, end_km, end_m) values (901, 901, "
        L"'Вариант А', 10, 0, 20, 0)",
        L"insert into SPEED_SPEEDS (speed_project_id, start_km, start_m, end_km, end_m, speed1, speed2) values (901, "
        L"10, 0, 11, 0, 100, 80)",
        // The newer repair project with its stretch, an older one without.
        L"insert into REPAIR_PROJECT (id, adm_way_id, enu_repair_type_id, start_date, end_date, category_br, "
        L"category_ar, speed_br, enu_manage_uklon_id, pms, start_km, start_m, end_km, end_m) values (901, 901, 2, "
        L"'2021-01-01', '2021-02-01', 1, 2, 80, 0, 'ПМС-1', 10, 0, 11, 0)",
        L"insert into REPAIR_PROJECT (id, adm_way_id, enu_repair_type_id, start_date, end_date, category_br, "
        L"category_ar, speed_br, enu_manage_uklon_id, pms) values (902, 901, 3, '2020-01-01', '2020-02-01', 1, 2, 80, "
        L"0, 'ПМС-2')",
        L"insert into REPAIR_SPEEDS (repair_project_id, start_km, start_m, end_km, end_m, speed1, speed2) values "
        L"(901, 10, 0, 11, 0, 100, 80)",
        L"insert into REPAIR_SPEEDS (repair_project_id, start_km, start_m, end_km, end_m, speed1, speed2) values "
        L"(902, 30, 0, 31, 0, 60, 40)",
        L"insert into REPAIR_TRAIN (id, repair_project_id, enu_type_train_id) values (901, 901, 4)",
        L"insert into REPAIR_TRAIN (id, repair_project_id, enu_type_train_id) values (902, 901, 5)",
        L"insert into REPAIR_SPEED_TR (repair_train_id, start_km, start_m, end_km, end_m, speed) values (901, 10, 0, "
        L"11, 0, 200)",
        L"insert into REPAIR_SPEED_TR (repair_train_id, start_km, start_m, end_km, end_m, speed) values (902, 10, 0, "
        L"10, 500, 160)",
        L"insert into REPAIR_OVERSTEPS (repair_project_id, km, ove2, ove3, ove4, enu_grade_id) values (901, 10, 1, "
        L"2, 3, 2)",
        L"insert into REPAIR_CURVES (repair_project_id, start_km, start_m, end_km, end_m, prradius, prlevel, "
        L"enu_norma_width_id, prlength1, prlength2, enu_side_id, num_curve, col_radius) values (901, 10, 0, 11, 0, "
        L"650.5, 120, 1, 50, 60, -1, 'К1', 1)",
        L"insert into REPAIR_NORMA_LEVEL (repair_project_id, start_km, start_m, end_km, end_m, enu_norma_level_id) "
        L"values (901, 10, 0, 11, 0, 1)",
        L"insert into REPAIR_PROFMARKS (repair_project_id, km, m, profile) values (901, 10, 100, 12.5)",
        L"insert into REPAIR_OPMARKS (repair_project_id, km, m, profile) values (901, 10, 100, 7.25)",
        L"insert into STW_PARK (id, adm_station_id, name, enu_park_type_id) select 901, id, 'Главный', 3 from "
        L"ADM_STATION where code = 'S1'",
        L"insert into STW_WAY (id, stw_park_id, code, enu_way_type_id) values (901, 901, '3', 2)",
        L"insert into STW_OBJECT (id, stw_park_id, name, enu_object_type_id, len) values (901, 901, 'Н1', 1, 20)",
        L"insert into STW_OBJECT (id, stw_park_id, name, enu_object_type_id) values (902, 901, 'Ч2', 3)",
        L"insert into STW_POINT_TO_OBJECT (id, stw_way_id, stw_object_id, enu_point_object_type_id, enu_side_id, km, "
        L"m, height_apr) values (901, 901, 901, 9, -1, 1, 50, 12.5)",
        L"insert into STW_FUNCTION_TO_POINT (stw_point_to_object_id, stw_way_id, enu_point_type_id) values (901, "
        L"901, 901)",
        L"insert into STW_NST_PICKET (stw_way_id, km, piket, len) values (901, 1, 3, 95)",
    };
    s.insert(s.end(), std::begin(rows), std::end(rows));
    return s;
}

// One database serves the whole suite and holds the committed fixture rows, while each test works
// in a transaction of its own that is rolled back at the end. Tests may therefore insert, change
// and delete freely, and none sees the rows of another. A test that committed t_ would break this
// for those running after it. The grids belong to a DatabaseHost built afresh for each test.
class LinkedGridsOnADatabase : public testing::Test {
protected:
    // GoogleTest calls this once for a suite, before its first test. ChildLinkEdit inherits it and
    // is a suite of its own, so the database is built a second time for it, into the same static
    // members that TearDownTestSuite has cleared in between.
    static void SetUpTestSuite() {
        // The folder comes first because the database file is placed inside it.
        folder_ = std::make_unique<dbtest::ServerFolder>();
        db_ = dbtest::NewPassportDatabase("", folder_->File("links.fdb"));
        // The detail statements are appended after the basic ones, as they name rows which those
        // create.
        auto statements = FixtureStatements();
        for (auto& statement : DetailFixtureStatements()) statements.push_back(std::move(statement));
        for (const auto& statement : statements) {
            // Each statement is committed in its own transaction before the next one starts. The
            // rows are thus stored for good, visible to the transactions of the tests, and
            // untouched by the rollback in TearDown.
            VIBTransaction t = db_->StartTransaction();
            db_->ExecuteImmediate(t, statement);
            db_->Commit(t);
        }
    }
    static void TearDownTestSuite() {
        // Reverse of the creation order: this class lets go of the database before the folder that
        // contains its file.
        db_.reset();
        folder_.reset();
    }

    void SetUp() override {
        // The suite's setup can fail and leave db_ empty, so the pointer is tested before the
        // connection. A fatal failure here skips the test body, but GoogleTest still runs
        // TearDown, which is why that method checks host_ and the transaction.
        ASSERT_TRUE(db_ && db_->IsConnected());
        t_ = db_->StartTransaction();
        host_ = std::make_unique<DatabaseHost>(db_, t_);
        // After this the first road, direction and way are current and the grids below them are
        // loaded. Tests start from that state, and the first step of the selection test pins it
        // down.
        host_->FillRoots();
    }
    void TearDown() override {
        if (host_) {
            // Errors that the host collected while the links ran fail the test here, even when its
            // own expectations all held. A test need not look at the list itself.
            EXPECT_EQ(host_->errors, std::vector<std::wstring>{});
        }
        // The host was built on t_, so it goes before the transaction ends.
        host_.reset();
        // Undoes whatever the test stored, which keeps the fixture rows as the next test expects
        // them. The check covers a setup that stopped before starting the transaction.
        if (t_.IsActive()) db_->Rollback(t_);
    }

    // Both overloads hand out a reference to the host's own grid. Tests keep such references
    // across Select and Reload and read the new rows through them.
    linktest::Grid& Grid(VGridRef ref) { return host_->At(ref); }
    linktest::Grid& Grid(int id) { return host_->At(id); }

    // A text as the grid shows it: a date typed as YYYY-MM-DD in the grid's
    // date form, any other text as it is.
    std::wstring Shown(const std::wstring& text) {
        // Built once and kept, since the function runs for every cell that is compared.
        // regex_match needs the whole text to fit, so "2030-01-01" is converted while "1/9",
        // "-1234.75" or a name passes through.
        static const std::wregex date(L"\\d{4}-\\d{2}-\\d{2}");
        if (!std::regex_match(text, date)) return text;
        // Sends the date through the database and back by the same Load that serves the tests'
        // other queries, so no date format is written down here. rdb$database is Firebird's table
        // of one row, which makes the select return one value. Only digits and hyphens can reach
        // the quoted text, because of the match above.
        const auto rows = host_->Load({}, L"select cast('" + text + L"' as date) from rdb$database");
        // Without a row the result is "?", which should equal no shown date, so the comparison
        // that follows fails with a readable text instead of reading a missing row.
        return rows.empty() ? L"?" : rows[0][0];
    }
    // Converts cell by cell and keeps the number and order of the texts, so the result can be
    // compared with a whole grid row.
    Texts Shown(const Texts& texts) {
        Texts shown;
        for (const auto& text : texts) shown.push_back(Shown(text));
        return shown;
    }

    // The row of the grid with those texts; -1 when there is none.
    static int RowOf(const linktest::Grid& grid, const Texts& texts) {
        // Compares all cells of a row at once, so the texts must have exactly as many entries as
        // the grid has columns. With equal rows the first one is returned. The index belongs to
        // the rows as loaded now and has to be looked up again after a Reload.
        for (int row = 0; row < grid.GetNumberRows(); ++row)
            if (grid.rows[size_t(row)] == texts) return row;
        return -1;
    }

    // Static because they outlive the single test; the transaction and the host below them are
    // made anew for each.
    static std::unique_ptr<dbtest::ServerFolder> folder_;
    static std::shared_ptr<VIBDatabase> db_;
    // Declared before host_, so that members being destroyed in reverse order also removes the
    // host before the transaction it was built on.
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

// The rows of the other grids below way 1 when the first row of each parent
// is selected.
const std::vector<std::pair<VGridRef, int>> DetailCounts{
    {{128}, 1}, {{129}, 1}, {{236}, 1}, {{237}, 1}, {{239}, 1}, {{240}, 1}, {{207}, 1}, {{208}, 1},
    {{131}, 1}, {{132}, 2}, {{116}, 1}, {{117}, 1}, {{176}, 1}, {{177}, 1}, {{179}, 1}, {{180}, 1},
    {{161}, 1}, {{162}, 1}, {{164}, 1}, {{165}, 1}, {{133}, 1}, {{134}, 1}, {{150}, 2}, {{151}, 1},
    {{232}, 2}, {{233}, 1}, {{152}, 1}, {{153}, 1}, {{154}, 1}, {{155}, 1}, {{156}, 1}, {{185}, 1},
    {{186}, 1}, {{187}, 2}, {{211}, 1}, {{213}, 1}, {{214}, 1}, {{227}, 1}, {{228}, 1}, {{215}, 1},
    {{216}, 1}, {{200}, 1}, {{201}, 1}, {{119}, 1}, {{120}, 1}, {{218}, 1}, {{219}, 1}, {{100}, 1},
    {{101}, 1}, {{103}, 1}, {{104}, 2}, {{196}, 2}, {{197}, 1}, {{122}, 1}, {{123}, 1},
};

// Walks through a series of selections and compares the row counts of the grids after each. The
// steps build on one another: each starts from the selection the previous one left, so they cannot
// be reordered or dropped singly without checking those that follow.
TEST_F(LinkedGridsOnADatabase, SelectingParentsGivesEachChildItsRows) {
    using Counts = std::map<VGridRef, int>;
    // Expected counts for the section grids: periods for each period grid, rows for the grid below
    // it, and rightRails for the grid whose twin is 1. With sections(2, 2, 1), grid 113 has 2
    // rows, 114 has 2, {146, 0} has 2 and {146, 1} has 1.
    auto sections = [](int periods, int rows, int rightRails) {
        Counts counts;
        for (const auto& [period, children] : SectionGrids) {
            counts[{period}] = periods;
            for (const auto& child : children) counts[child] = child.twin == 1 ? rightRails : rows;
        }
        // The way link's grids without fixture rows.
        for (int id : {199, 230, 231}) counts[{id}] = 0;
        return counts;
    };
    // The other grids below the way, filled for the first way or emptied.
    auto details = [](bool filled) {
        // A way without periods or projects must empty these grids, not leave the rows of the
        // former way standing; the false branch expects 0 for each of them.
        Counts counts;
        for (const auto& [grid, rows] : DetailCounts) counts[grid] = filled ? rows : 0;
        return counts;
    };
    // Takes the counts by value and returns the merged copy. An entry in the second map replaces
    // one already there and is added otherwise.
    auto with = [](Counts counts, const Counts& more) {
        for (const auto& [grid, rows] : more) counts[grid] = rows;
        return counts;
    };
    // The select function runs first and the counts are compared afterwards. A grid missing from
    // the counts is simply not checked in that step, so a step names the grids its selection is
    // meant to affect.
    struct Step {
        const char* what;
        std::function<void(DatabaseHost&)> select;
        Counts counts;
    };
    // Each count can be traced to the fixture rows. Road 902, for example, has one NOD, one
    // distance and one station, and nothing below them, hence 1 for grids 95, 96 and 97 and 0 for
    // the grids of the ПЧУ and of the station's parks.
    const Step steps[] = {
        {"the first road, direction and way, loaded with the roots", [](DatabaseHost&) {},
         with(with(sections(2, 2, 1), details(true)),
              {{{94}, 2}, {{95}, 2}, {{96}, 2}, {{203}, 2}, {{204}, 1}, {{205}, 2}, {{97}, 1}, {{98}, 1}, {{99}, 2},
               {{190}, 1}, {{191}, 1}, {{192}, 2}, {{193}, 1}, {{194}, 1}, {{209}, 1}})},
        {"the road O'Brien, its units and its station without parks",
         [](DatabaseHost& h) { h.Select({94}, 1); },
         {{{95}, 1}, {{96}, 1}, {{203}, 0}, {{204}, 0}, {{205}, 0}, {{97}, 1}, {{190}, 0}, {{191}, 0}, {{192}, 0},
          {{193}, 0}, {{194}, 0}, {{209}, 0}}},
        {"the second NOD of the first road, without distances",
         [](DatabaseHost& h) {
             // The step before left road O'Brien current, so the first road is chosen again before
             // its second NOD. The station count stays at 1 although S1 belongs to НОД-1, which
             // shows that the station grid follows the road and not the NOD.
             h.Select({94}, 0);
             h.Select({95}, 1);
         },
         {{{96}, 0}, {{203}, 0}, {{204}, 0}, {{205}, 0}, {{97}, 1}}},
        {"the distance without a type",
         [](DatabaseHost& h) {
             // Goes back to the first NOD, which has both distances, and picks ПЧ-6. That distance
             // has no ПЧУ, so grids 203, 204 and 205 must all end up empty.
             h.Select({95}, 0);
             h.Select({96}, 1);
         },
         {{{96}, 2}, {{203}, 0}, {{204}, 0}, {{205}, 0}}},
        {"the second ПЧУ",
         [](DatabaseHost& h) {
             // The first distance has two ПЧУ but only the first has a ПД. Choosing the second
             // keeps grid 203 at 2 rows and must clear the two grids below it.
             h.Select({96}, 0);
             h.Select({203}, 1);
         },
         {{{203}, 2}, {{204}, 0}, {{205}, 0}}},
        {"the second way, without periods", [](DatabaseHost& h) { h.Select({99}, 1); },
         with(sections(0, 0, 0), details(false))},
        {"the older period of each section table",
         [](DatabaseHost& h) {
             // The previous step moved to the way without periods, so way 1 is selected again
             // before its periods can be. Periods are listed newest first, so row 1 is the one
             // from 2019. It holds a single row at km 30, on the left rail for the long rails,
             // hence sections(2, 1, 0).
             h.Select({99}, 0);
             for (const auto& entry : SectionGrids) h.Select({entry.first}, 1);
         },
         with(sections(2, 1, 0), {{{99}, 2}})},
    };
    // The loop variable has to stay a reference: the checks further down recognise a step by
    // comparing its address with an element of steps, which a copy would never match.
    for (const auto& step : steps) {
        SCOPED_TRACE(step.what);
        step.select(*host_);
        for (const auto& [grid, rows] : step.counts)
            EXPECT_EQ(Grid(grid).GetNumberRows(), rows) << grid.id << "/" << grid.twin;
        if (&step == &steps[0]) {
            // Newest period first; the rows of the selected road, NOD and distance.
            EXPECT_EQ(Grid(113).GetCellValue(0, 0), Shown(L"2020-01-01"));
            EXPECT_EQ(Grid(113).GetCellValue(1, 0), Shown(L"2019-01-01"));
            // The last cell is empty because ПЧ-6 was stored without a type. The row must be
            // listed all the same, so the type may not be a condition for showing a distance.
            EXPECT_EQ(Joined(Grid(96).rows[1]), L"06|ПЧ-6|");
            EXPECT_EQ(Joined(Grid(97).rows[0]), L"S1|Анино|Станция|НОД-1");
            EXPECT_EQ(Joined(Grid({146, 1}).rows[0]), L"П3|10|0|10|500");
            // Stored as 20.5 and shown with two decimals.
            EXPECT_EQ(Joined(Grid(174).rows[0]), L"10|0|10|500|20.50");
        }
        if (&step == &steps[1]) {
            // These rows can be found only if the quote in O'Brien survived being put into the
            // statements of the child grids.
            EXPECT_EQ(Joined(Grid(95).rows[0]), L"21|НОД-3");
            EXPECT_EQ(Joined(Grid(97).rows[0]), L"S2|Борки|Станция|НОД-3");
            // The station's NOD choices, filled as the row editor fills them.
            const auto choices = host_->Load({}, FillLookupQuery(Grid(97).lookups.at(3), Grid(97).rows[0]));
            // Road 902 has one NOD, so a list that also offered НОД-1 or НОД-2 would not be
            // limited to the selected road.
            EXPECT_EQ(choices, (linktest::Rows{{L"НОД-3"}}));
        }
    }
    // The newer period again.
    host_->Select({113}, 0);
    // Two rows again, the ones at km 10 and km 20 of the period from 2020. The other section grids
    // still stand on their older period.
    EXPECT_EQ(Grid(114).GetNumberRows(), 2);
}

// The typed texts name no rail, because neither long rails grid has a column for it. The side has
// to come from the INSERT text that the link gave each of the twin grids.
TEST_F(LinkedGridsOnADatabase, ARowOfTheRightRailIsStoredWithItsRail) {
    auto& left = Grid({146, 0});
    auto& right = Grid({146, 1});
    ASSERT_EQ(left.GetNumberRows(), 2);
    // In the order of the grid's columns: number, start kilometre and metre, end kilometre and
    // metre. RowOf later compares the same texts with the shown row.
    const Texts typed{L"П9", L"100", L"0", L"101", L"0"};
    // Holds pointers to the texts, not copies, so the vectors assigned to it must stay alive until
    // FillRowStatement has used them. The other tests here follow the same pattern.
    VRowStatementTexts texts;
    texts.newTexts = &typed;
    linktest::Run(db_, t_, FillRowStatement(right.queries.insert, texts));
    // The statement went directly to the database, so both grids still show their former rows.
    // Both are reloaded, since the proof lies in the right one gaining the row and the left one
    // staying at 2.
    left.Reload();
    right.Reload();
    EXPECT_EQ(left.GetNumberRows(), 2);
    EXPECT_NE(RowOf(right, typed), -1);
}

// Runs the grid's UPDATE for its row with one text changed; the number of
// stored rows it changed.
std::uint64_t UpdateOneCell(const std::shared_ptr<VIBDatabase>& db, VIBTransaction& t, const linktest::Grid& grid, int row, size_t column,
                            const std::wstring& text) {
    // The old texts are copied from the grid as shown, because they are what tells the UPDATE
    // which stored row is meant. The grid is not reloaded here and keeps the old text, so a second
    // edit of the same row needs a Reload first. A row or column outside the grid throws through
    // at().
    const Texts old = grid.rows.at(size_t(row));
    Texts changed = old;
    changed.at(column) = text;
    VRowStatementTexts texts;
    texts.newTexts = &changed;
    texts.oldTexts = &old;
    return linktest::Run(db, t, FillRowStatement(grid.queries.update, texts)).updated;
}

// An UPDATE writes back the whole row, not just the edited cell. A measure shown with fewer
// decimals than stored would thus be cut by an edit of some other cell. Each case therefore
// changes a harmless kilometre, metre or length and then reads the measures beside it. The cases
// share one transaction but use different grids and tables, so they do not disturb each other.
TEST_F(LinkedGridsOnADatabase, MeasuresShowAsStoredAndAnEditWritesNoRoundedValueBack) {
    struct Case {
        const char* what;
        VGridRef grid;
        // The start of the first row as the grid shows it.
        std::wstring shown;
        // Index of the edited cell among the grid's columns, counted from 0.
        size_t column;
        std::wstring text;
        // The stored measures after the edit of that one cell.
        std::wstring query;
        // The texts of the one row the query returns, joined by "|" in the order of its select
        // list. The edited value stands last, so that the case also proves the edit was stored.
        std::wstring stored;
    };
    // In the first case column 6 is the curve length: 200.5 becomes 210, while the radius 650.5,
    // level 12.5, wear 0.35 and width 1520.4 must come back unchanged. Its query asks for
    // crv_start_m = 100 because the fixture has a second elementary curve, starting at metre 400.
    const Case cases[] = {
        {"elementary curve", {187}, L"650.5|12.5|0.35|1520.4|10|100|200.5|10|50|50.25", 6, L"210",
         L"select radius, lvl, wear, width, crv_len from apr_elcurve where crv_start_m = 100",
         L"650.5|12.5|0.35|1520.4|210"},
        {"plan element", {213}, L"Левая|10|0|11|0|50.5|60|650.5|0.35|1520.4", 4, L"100",
         L"select radius, wear, width, crv_end_m from APR_ZLINE_PLAN", L"650.5|0.35|1520.4|100"},
        {"level element", {214}, L"10|0|11|0|50|60|12.5", 3, L"100", L"select lvl, lvl_end_m from APR_ZLINE_LEVEL",
         L"12.5|100"},
        {"GNSS point east of 100°", {228}, L"10|250.50|43.115536|131.885485|12.125", 0, L"11",
         L"select latitude, longitude, altitude, km from APR_GNSS", L"43.115536|131.885485|12.125|11"},
        {"profile mark", {120}, L"10|100|12.5", 1, L"110", L"select profil, m from APR_PROFMARKS", L"12.5|110"},
        {"design profile mark", {155}, L"10|100|12.5", 1, L"110", L"select profile, m from REPAIR_PROFMARKS",
         L"12.5|110"},
        {"reference profile mark", {156}, L"10|100|7.25", 1, L"110", L"select profile, m from REPAIR_OPMARKS",
         L"7.25|110"},
        {"check section", {123}, L"10|0|11|0|1520.46|1.25|12.5|3.5|7||||||0.050||||2.5", 3, L"100",
         L"select avg_width, sko_width, avg_level, sko_level, podukl_mo, shgr_mo, podukl_sko, shgr_sko, end_m from "
         L"APR_CHECK_SECTIONS",
         L"1520.46|1.25|12.5|3.5|0.050|2.5|0.25|1.5|100"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto& grid = Grid(c.grid);
        ASSERT_FALSE(grid.rows.empty());
        // rfind with position 0 can only match at the very start, so this tests whether the row
        // begins with the expected text. Trailing columns may be left out; the check section case
        // gives the first 19 of 32.
        EXPECT_EQ(Joined(grid.rows[0]).rfind(c.shown, 0), 0u) << testing::PrintToString(Joined(grid.rows[0]));
        // Exactly one row changed means the shown texts were precise enough to find the stored
        // row. If a rounded text no longer matched its measure, the UPDATE would reach nothing and
        // return 0.
        EXPECT_EQ(UpdateOneCell(db_, t_, grid, 0, c.column, c.text), 1u);
        const auto stored = host_->Load({}, c.query);
        // The queries without a condition rely on the fixture holding a single row in their table.
        ASSERT_EQ(stored.size(), 1u);
        EXPECT_EQ(Joined(stored[0]), c.stored);
    }
}

// Switches and diamond crossings lie in one table, TPL_SWITCH, and are shown on two pages. The
// fixture stores one of each in the same period: at metre 100 a switch and at metre 200 a
// crossing. Each page must list its own kind, and the crossings page has no columns for side and
// direction, so its statements have to supply them.
TEST_F(LinkedGridsOnADatabase, TheDiamondCrossingPageShowsItsMarksAndStoresNoSideOrDirection) {
    auto& switches = Grid(177);
    auto& crossings = Grid(180);
    EXPECT_EQ(switches.rows, (linktest::Rows{{L"10", L"100", L"1/9", L"Левая", L"пш", L"1", L"Стрелка прш"}}));
    EXPECT_EQ(crossings.rows, (linktest::Rows{{L"10", L"200", L"Гл.пер.2/6", L"2", L"Глухое пересечение"}}));
    // Each page offers the marks of its own range.
    EXPECT_EQ(host_->Load({}, crossings.lookups.at(2)),
              (linktest::Rows{{L"Гл.пер.2/6"}, {L"Гл.пер.2/9"}, {L"Гл.пер.2/11"}}));
    // The list must not be empty, or the loop below would pass without having compared anything.
    const auto marks = host_->Load({}, switches.lookups.at(2));
    EXPECT_FALSE(marks.empty());
    for (const auto& mark : marks) EXPECT_EQ(mark[0].find(L"Гл.пер."), std::wstring::npos);

    // Five texts for a crossing against seven for a switch: side and direction are missing here.
    // The query after the INSERT expects 0 in both columns, the same values the fixture gave its
    // own crossing.
    const Texts typed{L"10", L"300", L"Гл.пер.2/9", L"3", L"Глухое пересечение"};
    VRowStatementTexts texts;
    texts.newTexts = &typed;
    linktest::Run(db_, t_, FillRowStatement(crossings.queries.insert, texts));
    EXPECT_EQ(host_->Load({}, L"select enu_side_id, enu_switch_dir_id from TPL_SWITCH where m = 300"),
              (linktest::Rows{{L"0", L"0"}}));
    crossings.Reload();
    switches.Reload();
    // The new row joins the crossing of the fixture on this page and must not turn up among the
    // switches, although both read the same period.
    EXPECT_EQ(crossings.GetNumberRows(), 2);
    EXPECT_EQ(switches.GetNumberRows(), 1);
}

// Selecting a project without a stretch must change nothing in the grids below it: neither their
// rows nor the statements they would run. The older project has a speed row at km 30 in the
// fixture, so a grid that did reload for it would show a different row and be caught.
TEST_F(LinkedGridsOnADatabase, ARepairProjectWithoutItsKilometresLeavesTheGridsBelowIt) {
    const std::vector<VGridRef> children{{151}, {232}, {152}, {153}, {154}, {155}, {156}, {233}};
    ASSERT_EQ(Grid(150).GetNumberRows(), 2);
    // Column 8 is the start kilometre. The test means nothing unless row 1 is the project without
    // one.
    ASSERT_EQ(Grid(150).GetCellValue(1, 8), L"") << "the older project has no stretch";
    // Copies of the rows and texts, taken before the selection, because the grids are compared
    // with them after they may have been refilled.
    std::map<VGridRef, std::pair<linktest::Rows, VGridQueries>> before;
    for (const auto& ref : children) {
        // The comparison counts as 1 when true: two trains are expected in grid 232 and a single
        // row in each of the others.
        ASSERT_EQ(Grid(ref).GetNumberRows(), 1 + (ref.id == 232)) << ref.id;
        before[ref] = {Grid(ref).rows, Grid(ref).queries};
    }
    // From here on the current project row and the rows shown below it belong to different
    // projects.
    host_->Select({150}, 1);
    // The train link, with that project current, leaves its speeds too.
    host_->Select({232}, 1);
    // The second train has a speed row of its own, km 10 from metre 0 to 500, which would replace
    // the first train's row in grid 233 if its link ran. The INSERT text is compared too, since a
    // new row must still go where the shown rows come from.
    for (const auto& ref : children) {
        EXPECT_EQ(Grid(ref).rows, before[ref].first) << ref.id;
        EXPECT_EQ(Grid(ref).queries.select, before[ref].second.select) << ref.id;
        EXPECT_EQ(Grid(ref).queries.insert, before[ref].second.insert) << ref.id;
    }
    host_->Select({150}, 0);
    // Returning to the project with a stretch has to bring its own speeds, so the links must not
    // stay blocked after having been skipped.
    EXPECT_EQ(Joined(Grid(151).rows.at(0)), L"10|0|11|0|100|80");
}

// The speeds grid hangs on a row that shows nothing but a train type. Both its rows and its INSERT
// text must change with the selected train.
TEST_F(LinkedGridsOnADatabase, TheTrainRepairSpeedsFollowTheTrainRow) {
    auto& trains = Grid(232);
    auto& speeds = Grid(233);
    // The order is asserted because the selections below go by row number: row 0 is repair train
    // 901 and row 1 is 902.
    ASSERT_EQ(trains.rows, (linktest::Rows{{L"Сапсан"}, {L"Стриж"}}));
    EXPECT_EQ(speeds.rows, (linktest::Rows{{L"10", L"0", L"11", L"0", L"200"}}));
    host_->Select({232}, 1);
    EXPECT_EQ(speeds.rows, (linktest::Rows{{L"10", L"0", L"10", L"500", L"160"}}));
    // A new speed goes to that train.
    const Texts typed{L"20", L"0", L"21", L"0", L"120"};
    VRowStatementTexts texts;
    texts.newTexts = &typed;
    // The typed texts do not mention the train. The stored id 902 can only come from the text that
    // the link filled in when row 1 was selected.
    linktest::Run(db_, t_, FillRowStatement(speeds.queries.insert, texts));
    EXPECT_EQ(host_->Load({}, L"select repair_train_id from REPAIR_SPEED_TR where start_km = 20"),
              (linktest::Rows{{L"902"}}));
    host_->Select({232}, 0);
    // Back on the first train just its own speed is shown; a count of 2 would mean that the new
    // row had been stored for it.
    EXPECT_EQ(speeds.GetNumberRows(), 1);
}

// Two periods of one way share their dates and differ only in the train type, so a link that
// looked up the period by its dates alone would mix their speeds.
TEST_F(LinkedGridsOnADatabase, TheTrainSpeedTablePicksItsPeriodByTrainType) {
    auto& periods = Grid(196);
    ASSERT_EQ(periods.GetNumberRows(), 2);
    // Precondition of the test: with different start dates the type would not be needed to tell
    // the periods apart.
    ASSERT_EQ(periods.GetCellValue(0, 0), periods.GetCellValue(1, 0)) << "one start date";
    // Keyed by the type text and not by the row number, so the test does not depend on which of
    // two periods with equal dates is listed first.
    const std::map<std::wstring, std::wstring> speeds{{L"Сапсан", L"10|0|11|0|200"}, {L"Стриж", L"10|0|12|0|160"}};
    // Coming back to row 0 shows that the selection works in both directions and that the first
    // rows were not just left over from the initial load.
    for (int row : {0, 1, 0}) {
        host_->Select({196}, row);
        const std::wstring type = periods.GetCellValue(row, 2);
        SCOPED_TRACE(std::string(type.begin(), type.end()));
        ASSERT_EQ(Grid(197).GetNumberRows(), 1);
        EXPECT_EQ(Joined(Grid(197).rows[0]), speeds.at(type));
    }
}

// A binding shows its object as the name and the type in one text, "Н1 Стрелочный перевод". After
// a rename that text is out of date, so selecting the object has to load the bindings again, also
// while their grid is not on screen.
TEST_F(LinkedGridsOnADatabase, SelectingAStationObjectReloadsItsBindingsEvenWhenHidden) {
    auto& objects = Grid(192);
    auto& bindings = Grid(193);
    ASSERT_EQ(Joined(bindings.rows.at(0)), L"1|50|Н1 Стрелочный перевод|Стрелка прш|Левая|12.5");
    int row = RowOf(objects, {L"Н1", L"Стрелочный перевод", L"20"});
    ASSERT_NE(row, -1);
    // Hidden before the selection, because a grid that is not shown is the case in which a reload
    // could be left out.
    bindings.shown = false;
    // The object is renamed through its grid, which still shows the old name.
    EXPECT_EQ(UpdateOneCell(db_, t_, objects, row, 0, L"Н5"), 1u);
    // Counted only after the rename, so that the difference below belongs to the selection alone.
    // Exactly one reload is expected, neither none nor several.
    const int reloads = bindings.reloads;
    host_->Select({192}, row);
    EXPECT_EQ(bindings.reloads, reloads + 1);
    EXPECT_EQ(Joined(bindings.rows.at(0)), L"1|50|Н5 Стрелочный перевод|Стрелка прш|Левая|12.5");
    // The bindings' own link found the binding again by its new text.
    EXPECT_EQ(Grid(194).rows, (linktest::Rows{{L"Начало"}}));
}

// The choices of a column depend on the texts already standing in the edited row. FillLookupQuery
// puts that row into the column's lookup query, and the result must be limited to the road and the
// distance or NOD named there.
TEST_F(LinkedGridsOnADatabase, ChoicesFollowTheRoadAndTheDistanceOrNodOfTheEditedRow) {
    struct Case {
        VGridRef grid;
        // Key into the grid's lookups, which are stored by column number; at() fails loudly for a
        // column that has none.
        unsigned column;
        linktest::Rows choices;
    };
    // For grid 237 the first row names road 01 and distance 05, so both ПЧУ of that distance are
    // offered. For grid 132 the NOD is 11, which leaves station S1 and excludes S2, whose NOD lies
    // on the other road.
    const Case cases[] = {
        {{129}, 1, {{L"05 - ПЧ-5"}, {L"06 - ПЧ-6"}}},
        {{237}, 2, {{L"ПЧУ-1"}, {L"ПЧУ-2"}}},
        {{240}, 2, {{L"ПЧУ-1/ПД-1"}}},
        {{208}, 2, {{L"ПЧУ-1/ПД-1/ПДБ-1"}, {L"ПЧУ-1/ПД-1/ПДБ-2"}}},
        {{132}, 1, {{L"11 - НОД-1"}, {L"12 - НОД-2"}}},
        {{132}, 2, {{L"S1 - Анино"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.grid.id << " column " << c.column);
        const auto& grid = Grid(c.grid);
        ASSERT_FALSE(grid.rows.empty());
        auto choices = host_->Load({}, FillLookupQuery(grid.lookups.at(c.column), grid.rows[0]));
        // Sorted because the test is about which choices are offered, not their order. The
        // expected lists must be written in sorted order as well.
        std::sort(choices.begin(), choices.end());
        EXPECT_EQ(choices, c.choices);
    }
}

// Some columns of these tables appear in no grid column, yet the statements must fill them or
// leave them alone. The test reads them from the table, since the grids cannot show them.
TEST_F(LinkedGridsOnADatabase, InsertsAndChangesStoreTheConstantsOfTheirTables) {
    struct Case {
        const char* what;
        VGridRef grid;
        // Typed texts for an INSERT, or a cell changed in row 0 by an UPDATE.
        Texts insert;
        // Used together with the text below only when insert is empty; the cases that insert give
        // 0 and an empty text.
        size_t column;
        std::wstring text;
        std::wstring query;
        linktest::Rows stored;
    };
    // The last two cases form a pair: an INSERT of a tunnel stores display type 35, while an
    // UPDATE must not write that constant over a type that is already there.
    const Case cases[] = {
        {"a new curve has the angle 0", {186}, {L"Левая", L"100", L"0", L"101", L"0", L"99", L"900", L"101", L"100"}, 0,
         L"", L"select angle from APR_CURVE where crv_start_km = 100", {{L"0"}}},
        {"a changed elementary curve has the radius number 0", {187}, {}, 6, L"250",
         L"select radius_number from APR_ELCURVE where crv_start_m = 100", {{L"0"}}},
        {"a new bridge has the bridge type 1", {162}, {L"Мост 1", L"100", L"0", L"100", L"50", L"Мост, вид 33"}, 0, L"",
         L"select enu_bridge_type_id from BLD_BRIDGE_SECTION where start_km = 100", {{L"1"}}},
        {"a new tunnel has the display type 35", {165}, {L"100", L"0", L"100", L"300", L"Тоннель 1"}, 0, L"",
         L"select enu_point_object_type_id from BLD_TUNNEL_SECTION where start_km = 100", {{L"35"}}},
        {"a changed tunnel keeps a display type set elsewhere", {165}, {}, 4, L"Тоннель 2",
         L"select enu_point_object_type_id from BLD_TUNNEL_SECTION where name = 'Тоннель 2'", {{L"36"}}},
    };
    // Both changes set values that differ from the constants before any case runs. Radius number 0
    // was already in the fixture row, so without the 7 an UPDATE that ignored the column would
    // pass unnoticed. Likewise 36 differs from the 35 of a new tunnel. Neither column is shown, so
    // the rows in the grids still match. The rollback in TearDown takes both changes back.
    db_->ExecuteImmediate(t_, "update APR_ELCURVE set radius_number = 7");
    db_->ExecuteImmediate(t_, "update BLD_TUNNEL_SECTION set enu_point_object_type_id = 36");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto& grid = Grid(c.grid);
        // An empty insert list is what marks a case as an UPDATE of row 0.
        if (c.insert.empty()) {
            ASSERT_FALSE(grid.rows.empty());
            EXPECT_EQ(UpdateOneCell(db_, t_, grid, 0, c.column, c.text), 1u);
        } else {
            VRowStatementTexts texts;
            texts.newTexts = &c.insert;
            linktest::Run(db_, t_, FillRowStatement(grid.queries.insert, texts));
        }
        EXPECT_EQ(host_->Load({}, c.query), c.stored);
    }
}

struct EditCase {
    // Becomes the last part of the test name, so it may hold only letters, digits and underscores
    // and must be unique. Two cases on one table therefore carry a suffix, as in
    // APR_LONG_RAILS_left and APR_LONG_RAILS_right.
    std::string name;
    VGridRef grid;
    // One text per grid column, in the grid's order. Columns with a lookup take the choice's text,
    // which has to exist in the script or fixture rows.
    Texts insert;
    // The complete row after the change, not just the changed cells. At least one text should
    // differ from insert, or finding the row again proves nothing about the UPDATE.
    Texts update;
    // As the grid shows the rows, where that differs from the typed texts.
    Texts shownInsert = {};
    // Left empty, it stands for the typed texts; a case may fill one of the two lists and not the
    // other. Dates need no entry here, because the test converts them itself.
    Texts shownUpdate = {};
};

// The 32 texts of a check section with the end kilometre and the mean gauge
// given, every measure at its stored scale.
Texts CheckSectionTexts(const wchar_t* endKm, const wchar_t* gauge) {
    // Columns 0 to 7: the stretch, then mean and deviation of gauge and level. The loop below
    // supplies the other 24.
    Texts texts{L"100", L"0", endKm, L"0", gauge, L"1.25", L"12.5", L"3.5"};
    // Each column gets its own number as its value, so a statement that swapped two of them would
    // store a row that is not found again. Columns with decimals are overwritten afterwards.
    for (int n = 8; n < 32; ++n) texts.push_back(std::to_wstring(n));
    // The measures kept with decimals: the underclearances (three and two
    // decimals) and the shoulders (one).
    for (const auto& [column, text] : {std::pair(14, L"0.050"), std::pair(15, L"1.125"), std::pair(18, L"2.5"),
                                       std::pair(19, L"3.5"), std::pair(26, L"0.25"), std::pair(27, L"0.75"),
                                       std::pair(30, L"1.5"), std::pair(31, L"4.5")})
        texts[size_t(column)] = text;
    return texts;
}

// One entry for each grid whose row is to be inserted, changed and deleted. Typed rows stay clear
// of the fixture: stretches lie at km 100 where the fixture uses 10 to 31, and periods start in
// 2030. RowOf can then find only the row of the test. The parent of each grid is the first row
// selected at load, so choices such as "05 - ПЧ-5" must belong to that road and distance.
std::vector<EditCase> EditCases() {
    // Where the database shows more decimals than were typed, the shown texts are given as well:
    // "12.5" in APR_CRV_POINTS_level comes back as "12.50". APR_TRAFFIC differs in the update
    // alone, so its list for the insert is an empty placeholder. Empty texts stand for optional
    // values that are not set and must still allow the row to be listed, changed and deleted.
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
        // Topology, structures.
        {"TPL_DIST_SECTION", {129}, {L"01 - Северная", L"05 - ПЧ-5", L"100", L"0", L"101", L"0"},
         {L"01 - Северная", L"06 - ПЧ-6", L"100", L"0", L"102", L"0"}},
        {"TPL_PCHU_SECTION", {237}, {L"01 - Северная", L"05 - ПЧ-5", L"ПЧУ-1", L"100", L"0", L"101", L"0"},
         {L"01 - Северная", L"05 - ПЧ-5", L"ПЧУ-2", L"100", L"0", L"102", L"0"}},
        {"TPL_PD_SECTION", {240}, {L"01 - Северная", L"05 - ПЧ-5", L"ПЧУ-1/ПД-1", L"100", L"0", L"101", L"0"},
         {L"01 - Северная", L"05 - ПЧ-5", L"ПЧУ-1/ПД-1", L"100", L"0", L"102", L"0"}},
        {"TPL_PDB_SECTION", {208}, {L"01 - Северная", L"05 - ПЧ-5", L"ПЧУ-1/ПД-1/ПДБ-1", L"100", L"0", L"101", L"0"},
         {L"01 - Северная", L"05 - ПЧ-5", L"ПЧУ-1/ПД-1/ПДБ-2", L"100", L"0", L"102", L"0"}},
        {"TPL_STATION_SECTION", {132},
         {L"01 - Северная", L"11 - НОД-1", L"S1 - Анино", L"100", L"0", L"101", L"0", L"100", L"500", L"Станция, вид 1",
          L"Левая"},
         {L"01 - Северная", L"11 - НОД-1", L"S1 - Анино", L"100", L"0", L"102", L"0", L"101", L"0", L"Станция, вид 2",
          L"Правая"}},
        // Listed through the outer joins, so that it can be changed and deleted.
        {"TPL_STATION_SECTION_without_type_and_side", {132},
         {L"01 - Северная", L"11 - НОД-1", L"S1 - Анино", L"100", L"0", L"101", L"0", L"100", L"500", L"", L""},
         {L"01 - Северная", L"11 - НОД-1", L"S1 - Анино", L"100", L"0", L"102", L"0", L"100", L"500", L"", L""}},
        {"TPL_NST_KM", {117}, {L"100", L"0", L"1100", L"1100"}, {L"100", L"0", L"1200", L"1200"}},
        {"TPL_SWITCH_switches", {177}, {L"100", L"500", L"1/9", L"Левая", L"пш", L"12", L"Стрелка прш"},
         {L"100", L"500", L"1/11", L"Правая", L"прш", L"13", L"Стрелка пш"}},
        {"TPL_SWITCH_crossings", {180}, {L"100", L"600", L"Гл.пер.2/6", L"7", L"Глухое пересечение"},
         {L"100", L"600", L"Гл.пер.2/9", L"8", L"Глухое пересечение"}},
        {"BLD_BRIDGE_SECTION", {162}, {L"Мост 1", L"100", L"0", L"100", L"50", L"Мост, вид 33"},
         {L"Мост 2", L"100", L"0", L"100", L"60", L"Мост, вид 34"}},
        {"BLD_TUNNEL_SECTION", {165}, {L"100", L"0", L"100", L"300", L"Тоннель 1"},
         {L"100", L"0", L"100", L"300", L"Тоннель 2"}},
        // Planned speeds, repairs.
        {"SPEED_SPEEDS", {134}, {L"100", L"0", L"101", L"0", L"120", L"80"}, {L"100", L"0", L"101", L"0", L"100", L"70"}},
        {"repair_speeds", {151}, {L"100", L"0", L"101", L"0", L"120", L"80"}, {L"100", L"0", L"102", L"0", L"100", L"70"}},
        {"repair_train", {232}, {L"Ласточка"}, {L"Аллегро"}},
        {"repair_oversteps", {152}, {L"105", L"1", L"2", L"3", L"Отлично"}, {L"105", L"0", L"1", L"2", L"Хорошо"}},
        {"repair_curves", {153},
         {L"100", L"0", L"101", L"0", L"650.5", L"120", L"1520", L"50", L"60", L"Левая", L"К2", L"1"},
         {L"100", L"0", L"101", L"500", L"700.25", L"110", L"1524", L"55", L"65", L"Правая", L"К3", L"2"}},
        {"repair_norma_level", {154}, {L"100", L"0", L"101", L"0", L"Левая"}, {L"100", L"0", L"101", L"0", L"Правая"}},
        {"repair_profmarks", {155}, {L"100", L"50", L"12.5"}, {L"100", L"50", L"-3.25"}},
        {"repair_opmarks", {156}, {L"100", L"50", L"12.5"}, {L"100", L"60", L"-3.25"}},
        {"repair_speed_tr", {233}, {L"100", L"0", L"101", L"0", L"200"}, {L"100", L"0", L"102", L"0", L"220"}},
        // Curves.
        {"APR_CURVE", {186}, {L"Левая", L"100", L"0", L"101", L"0", L"99", L"900", L"101", L"100"},
         {L"Правая", L"100", L"0", L"102", L"0", L"99", L"900", L"102", L"100"}},
        {"apr_elcurve", {187},
         {L"650.5", L"12.5", L"0.35", L"1520.4", L"10", L"600", L"200.5", L"10", L"550", L"50.25"},
         {L"700.75", L"-2.5", L"1.25", L"1524", L"10", L"600", L"210", L"10", L"550", L"50"}},
        {"APR_ZLINE_PLAN", {213},
         {L"Левая", L"100", L"0", L"101", L"0", L"50.5", L"60", L"650.5", L"0.35", L"1520.4"},
         {L"Правая", L"100", L"0", L"101", L"500", L"50", L"60.25", L"700", L"1.5", L"1524"}},
        {"APR_ZLINE_LEVEL", {214}, {L"100", L"0", L"101", L"0", L"50", L"60", L"12.5"},
         {L"100", L"0", L"101", L"500", L"50", L"60", L"-130"}},
        // Point tables; the metre of a GNSS point and of a tag has two decimals.
        {"APR_GNSS", {228}, {L"100", L"250.5", L"43.115536", L"131.885485", L"12.75"},
         {L"100", L"250.5", L"55.755826", L"179.999999", L"-28"}, {L"100", L"250.50", L"43.115536", L"131.885485", L"12.75"},
         {L"100", L"250.50", L"55.755826", L"179.999999", L"-28"}},
        {"APR_INSULATED_JOINT", {216}, {L"100", L"50", L"Изостык"}, {L"100", L"60", L"Изостык, вид 2"}},
        {"APR_POINT_TO_OBJECT", {201}, {L"100", L"50", L"Объект", L"Мост", L"Левая"},
         {L"100", L"50", L"Объект 2", L"Переезд", L"Правая"}},
        {"APR_PROFMARKS", {120}, {L"100", L"50", L"12.5"}, {L"100", L"50", L"-1234.75"}},
        {"APR_RFID", {219}, {L"100", L"50.25", L"RFID-2"}, {L"100", L"50.25", L"RFID-3"}},
        // Speeds and check sections.
        {"APR_SPEED", {101}, {L"100", L"0", L"101", L"0", L"120", L"80", L"60"},
         {L"100", L"0", L"101", L"0", L"100", L"70", L"50"}},
        {"APR_TEMPSPEED", {104}, {L"100", L"0", L"101", L"0", L"60", L"60", L"40", L"Прочие"},
         {L"100", L"0", L"101", L"0", L"50", L"50", L"40", L""}},
        {"APR_SPEED_TR", {197}, {L"100", L"0", L"101", L"0", L"200"}, {L"100", L"0", L"101", L"0", L"250"}},
        {"APR_CHECK_SECTIONS", {123}, CheckSectionTexts(L"101", L"1520.46"), CheckSectionTexts(L"102", L"1524.04")},
        // Station ways.
        {"STW_PARK", {190}, {L"Парк Б", L"Парк"}, {L"Парк В", L"Парк"}},
        {"STW_WAY", {191}, {L"5", L"Прочий"}, {L"6", L"Приемо-отправочный"}},
        {"STW_OBJECT", {192}, {L"Н9", L"Стрелочный перевод", L"25"}, {L"Н9", L"Искусственное сооружение", L"30"}},
        {"STW_POINT_TO_OBJECT", {193}, {L"1", L"100", L"Ч2 Изолирующий стык", L"Стрелка прш", L"Левая", L"12.5"},
         {L"2", L"150", L"Ч2 Изолирующий стык", L"Стрелка прш", L"Правая", L"-3.75"}},
        {"STW_NST_PICKET", {209}, {L"2", L"4", L"90"}, {L"2", L"5", L"95.5"}, {L"2", L"4", L"90.00"},
         {L"2", L"5", L"95.50"}},
        {"STW_FUNCTION_TO_POINT", {194}, {L"Конец"}, {L"Середина"}},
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
    // These grids show just a start and an end date, so one pattern fits them all: the period
    // starts on 2030-01-01 and the change moves its end from 2031 to 2032. The train speed periods
    // also show a train type and have their own entry above.
    for (const auto& [name, id] : periods)
        cases.push_back({name, {id}, {L"2030-01-01", L"2031-01-01"}, {L"2030-01-01", L"2032-01-01"}});
    // The list is returned by value and read once, when the tests are registered.
    return cases;
}

// Runs one test per EditCase on the fixture above, so each case has its own transaction and host
// and starts from the same rows as the others.
class ChildLinkEdit : public LinkedGridsOnADatabase, public testing::WithParamInterface<EditCase> {};

// Takes one row through its whole life using only the texts the link gave the grid. After every
// statement the grid is reloaded and the row is looked for by its shown texts, because the next
// statement needs exactly those to find it in the database. A step that fails to show the row
// stops the case there, as the following ones would have no row to work on.
TEST_P(ChildLinkEdit, InsertShowsUpdateAndDeleteTouchOneRow) {
    const EditCase& c = GetParam();
    auto& grid = Grid(c.grid);
    ASSERT_FALSE(grid.queries.insert.empty()) << "the link gave the grid its texts";
    // The row count is compared with this number throughout, so the fixture may gain rows in a
    // table without the cases having to change.
    const int before = grid.GetNumberRows();

    VRowStatementTexts texts;
    texts.newTexts = &c.insert;
    linktest::Run(db_, t_, FillRowStatement(grid.queries.insert, texts));
    grid.Reload();
    // Fatal, because a row that was stored but is filtered out by the SELECT could be neither
    // changed nor deleted through the grid.
    ASSERT_EQ(grid.GetNumberRows(), before + 1);
    // Explicit shown texts win over the typed ones, and Shown then turns dates into the grid's
    // form. For STW_NST_PICKET "90" is typed and "90.00" is looked for.
    const Texts inserted = Shown(c.shownInsert.empty() ? c.insert : c.shownInsert);
    int row = RowOf(grid, inserted);
    ASSERT_NE(row, -1) << "not shown: " << testing::PrintToString(Joined(inserted));

    grid.Select(row);
    // A copy, since the Reload further down replaces the rows. It is taken from the grid and not
    // from the typed texts, because the statement has to match what is shown.
    const Texts old = grid.rows[size_t(row)];
    // The same structure is used again: the new texts now point to the update row, and the old
    // ones name the row to change.
    texts.newTexts = &c.update;
    texts.oldTexts = &old;
    EXPECT_EQ(linktest::Run(db_, t_, FillRowStatement(grid.queries.update, texts)).updated, 1u);
    grid.Reload();
    const Texts updated = Shown(c.shownUpdate.empty() ? c.update : c.shownUpdate);
    // The row is looked up again, as a changed text can move it to another place in the list.
    row = RowOf(grid, updated);
    ASSERT_NE(row, -1) << "not shown: " << testing::PrintToString(Joined(updated));
    // Still one more than at the start: the UPDATE changed the row in place, without adding one or
    // dropping it from the list.
    EXPECT_EQ(grid.GetNumberRows(), before + 1);

    // The row as it stands after the UPDATE; the texts in old no longer describe anything stored.
    const Texts current = grid.rows[size_t(row)];
    // A separate structure without new texts, since a DELETE only needs to know which row to
    // remove. It sets bareOld, which the UPDATE above leaves at its default.
    VRowStatementTexts removal;
    removal.oldTexts = &current;
    removal.bareOld = true;
    EXPECT_EQ(linktest::Run(db_, t_, FillRowStatement(grid.queries.remove, removal)).deleted, 1u);
    grid.Reload();
    // Both checks are needed: the count shows that one row went, and the search after it that it
    // was the right one.
    EXPECT_EQ(grid.GetNumberRows(), before);
    EXPECT_EQ(RowOf(grid, updated), -1);
}

// Each case becomes a test of its own, such as
// "Edits/ChildLinkEdit.InsertShowsUpdateAndDeleteTouchOneRow/ADM_NOD", so a single grid can be run
// by filter and a failure names its table.
INSTANTIATE_TEST_SUITE_P(Edits, ChildLinkEdit, testing::ValuesIn(EditCases()),
                         [](const testing::TestParamInfo<EditCase>& info) { return info.param.name; });

}  // namespace
