// The texts of the topology sections and of the structures (bridges, tunnels).
#include "grid_templates_build.h"

namespace gridtemplates {

namespace {

// The parts of a link whose templates follow the section shapes.
struct Parts {
    // Condition that finds the row to delete. Changes puts it between "where " and " and ", so it
    // must not be empty and must not carry its own leading or trailing "and".
    std::wstring deleteKey;
    // Kept apart from deleteKey because the station link compares more old cells on update than on
    // delete; the other links give both the same text.
    std::wstring updateKey;
    // Assignments without the word "set" and without a trailing comma, because the where clause
    // follows them directly.
    std::wstring set;
    // Columns without the period column, which Changes puts first. insertValues must list its
    // values in this same order, since SQL pairs the two lists by position alone.
    std::wstring insertColumns;
    std::wstring insertValues;
};

// Wraps the parts of one link into its insert, update and delete texts and ties each of them to
// the chosen period. The grid key and the table name t are separate arguments because one table
// can stand behind two grids, as TPL_SWITCH does. afterSet is the joint between the assignments
// and the update condition.
void Changes(Table& table, const std::string& grid, const std::wstring& t, const Parts& p,
             const std::wstring& afterSet = L" where ") {
    // The period subquery fills the first value, so the "%s" slots come from it and PeriodKeys
    // fits them in order. A "%s" inside the parts would add a slot without a key.
    table.Add(grid, "insert", PeriodKeys,
              L"insert into " + t + L" (" + t + L"_PERIOD_ID, " + p.insertColumns + L") values (" + PeriodSubquery(t) +
                  L", " + p.insertValues + L")");
    // The period condition is joined to the row key because the same stretch can be stored under
    // several periods; without it a change would reach the rows of the other periods too.
    table.Add(grid, "update", PeriodKeys,
              L"update " + t + L" set " + p.set + afterSet + p.updateKey + L" and " + PeriodCondition(t));
    table.Add(grid, "delete", PeriodKeys,
              L"delete from " + t + L" where " + p.deleteKey + L" and " + PeriodCondition(t));
}

// Turns a subquery written for the new cells into the same subquery for the old ones: '$NEW_#2'
// becomes '$OLD_#2'. A row's stored id can so be found from the texts it showed before the edit.
std::wstring Old(const std::wstring& text) { return Repeat(text, L"$NEW_", L"$OLD_"); }

// Row key for grids whose columns 0 to 2 name the owner and whose columns 3 to 6 hold the stretch.
// A grid with another column layout needs its own text, as the distance, bridge and tunnel grids
// have.
const std::wstring Coordinates3 = L"start_km='$OLD_#3' and start_m='$OLD_#4' and end_km='$OLD_#5' and end_m='$OLD_#6'";
// Ends with a comma and a space, so another assignment must follow it; used last, it would leave
// broken SQL before the where clause.
const std::wstring Set3 = L"start_km='$NEW_#3', start_m='$NEW_#4', end_km='$NEW_#5', end_m='$NEW_#6', ";
// The list gives the joined text, for example "1 - North" for code 1 and name North. The insert
// and update texts compare the same expression with the cell, so the separator must be identical
// in both.
const std::wstring Roads = L"select code || ' - ' || name from ADM_ROAD order by name";
// Here %0 stands for the road text of column 0, so the list holds the distances of that road. The
// literal is split inside the ' - ' separator; the two halves join into the same three characters.
const std::wstring Distances =
    L"select code || ' - ' || name from ADM_DISTANTION where ADM_ROAD_ID=(select id from ADM_ROAD where (code || ' "
    L"- ' || name)='%0') order by name";

// A link that stores a unit (ПЧУ, ПД, ПДБ) found by its text under the chosen road and distance.
void Unit(Table& table, const std::wstring& t, const std::wstring& column, const std::wstring& unit,
          const std::wstring& unitText, const std::wstring& from, const std::wstring& beforeOrder,
          const std::wstring& lookup) {
    const std::string grid = Narrow(t);
    // The order of the selected columns fixes the numbers used in the other texts: 0 is the road,
    // 1 the distance, 2 the unit, 3 to 6 the stretch. The from text must therefore supply the
    // aliases r, d and s, and whatever unitText uses. Putting "s." before the period condition
    // works because that condition starts with the period column.
    const std::wstring select =
        L"select " +
        Columns({{L"r.code || ' - ' || r.name", L"Дорога"}, {L"d.code || ' - ' || d.name", L"Дистанция"},
                 {unitText, L"Подразделение"}}) +
        L", " + Coordinates(L"s.") + L" from " + from + L" where s." + PeriodCondition(t) + beforeOrder +
        L" order by s.start_km, s.start_m";
    table.Add(grid, "select", PeriodKeys, select);
    Parts p;
    // The row is found by its old stretch and its old unit. Old(unit) looks the unit up through
    // the old road, distance and unit texts, so the key still holds when all three cells were
    // changed in one edit.
    p.deleteKey = p.updateKey = Coordinates3 + L" and " + column + L"=" + Old(unit);
    p.set = Set3 + column + L"=" + unit;
    // The unit column comes first here, so the unit subquery must also come first in insertValues,
    // ahead of cells 3 to 6.
    p.insertColumns = column + L", start_km, start_m, end_km, end_m";
    p.insertValues = unit + L", '$NEW_#3', '$NEW_#4', '$NEW_#5', '$NEW_#6'";
    // The joint has no leading space because the assignments end with the closing parenthesis of
    // the unit subquery. The text reads ")where start_km=...", which SQL still splits into
    // separate tokens.
    Changes(table, grid, t, p, L"where ");
    // Columns 0 to 2 get lists that narrow from left to right: the distances depend on the chosen
    // road, and the units depend on both.
    table.Lookup(grid, 0, Roads);
    table.Lookup(grid, 1, Distances);
    table.Lookup(grid, 2, lookup);
}

}  // namespace

// Adds the templates of the distance, unit, station, kilometre and switch grids. Each block has to
// keep its select column order, its cell numbers and its lookup column numbers in step; moving one
// selected column means renumbering the rest of that block.
void AddTopology(Table& table) {
    // Four takes the select, insert, update and delete texts in that order. This grid has no unit
    // column, so the stretch sits in cells 2 to 5 and the shared texts for cells 3 to 6 do not
    // fit. The distance is looked up within its road, because the same code and name may occur
    // under two roads. The raw strings need the ~ delimiter: a caption such as "Начало (км)"
    // contains a parenthesis followed by a quote, which would end a plain raw string.
    table.Four("TPL_DIST_SECTION", PeriodKeys,
               LR"~(select r.code || ' - ' || r.name as "Дорога", d.code || ' - ' || d.name as "Дистанция", s.start_km as "Начало (км)", s.start_m as "Начало (м)", s.end_km as "Конец (км)", s.end_m as "Конец (м)" from TPL_DIST_SECTION s inner join ADM_DISTANTION d on s.ADM_DISTANTION_ID=d.id inner join ADM_ROAD r on d.ADM_ROAD_ID=r.id where s.TPL_DIST_SECTION_PERIOD_ID=(select id from TPL_DIST_SECTION_PERIOD where start_date='%s' and ADM_WAY_ID=(select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s')))  order by s.start_km, s.start_m)~",
               LR"~(insert into TPL_DIST_SECTION (TPL_DIST_SECTION_PERIOD_ID, ADM_DISTANTION_ID, start_km, start_m, end_km, end_m) values ((select id from TPL_DIST_SECTION_PERIOD where start_date='%s' and ADM_WAY_ID=(select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s'))), (select id from ADM_DISTANTION where (code || ' - ' || name)='$NEW_#1'  and ADM_ROAD_ID=(select id from ADM_ROAD where (code || ' - ' || name)='$NEW_#0')), '$NEW_#2', '$NEW_#3', '$NEW_#4', '$NEW_#5'))~",
               LR"~(update TPL_DIST_SECTION set start_km='$NEW_#2', start_m='$NEW_#3', end_km='$NEW_#4', end_m='$NEW_#5', ADM_DISTANTION_ID=(select id from ADM_DISTANTION where (code || ' - ' || name)='$NEW_#1' and ADM_ROAD_ID=(select id from ADM_ROAD where (code || ' - ' || name)='$NEW_#0')) where start_km='$OLD_#2' and start_m='$OLD_#3' and end_km='$OLD_#4' and end_m='$OLD_#5' and ADM_DISTANTION_ID=(select id from ADM_DISTANTION where (code || ' - ' || name)='$OLD_#1' and ADM_ROAD_ID=(select id from ADM_ROAD where (code || ' - ' || name)='$OLD_#0')) and TPL_DIST_SECTION_PERIOD_ID=(select id from TPL_DIST_SECTION_PERIOD where start_date='%s' and ADM_WAY_ID=(select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s'))))~",
               LR"~(delete from TPL_DIST_SECTION where start_km='$OLD_#2' and start_m='$OLD_#3' and end_km='$OLD_#4' and end_m='$OLD_#5' and ADM_DISTANTION_ID=(select id from ADM_DISTANTION where (code || ' - ' || name)='$OLD_#1' and ADM_ROAD_ID=(select id from ADM_ROAD where (code || ' - ' || name)='$OLD_#0')) and TPL_DIST_SECTION_PERIOD_ID=(select id from TPL_DIST_SECTION_PERIOD where start_date='%s' and ADM_WAY_ID=(select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s'))))~");
    table.Lookup("TPL_DIST_SECTION", 0, Roads);
    table.Lookup("TPL_DIST_SECTION", 1, Distances);

    // The ПЧУ link: its own SELECT captions and an INSERT with its own spacing.
    {
        const std::wstring t = L"TPL_PCHU_SECTION";
        // Finds the unit id by climbing from the unit to its distance and road and comparing all
        // three shown texts. The prefix is part of the comparison: code 3 matches the cell
        // "ПЧУ-3", not "3". As a scalar subquery it must give at most one row, and it yields null
        // when nothing matches.
        const std::wstring unit =
            L"(select u.id from ADM_PCHU u inner join ADM_DISTANTION d on u.ADM_DISTANTION_ID=d.id inner join "
            L"ADM_ROAD r on d.ADM_ROAD_ID=r.id where (r.code || ' - ' || r.name)='$NEW_#0' and (d.code || ' - ' || "
            L"d.name)='$NEW_#1' and ('ПЧУ-' || u.code)='$NEW_#2')";
        // Columns 0 to 2 are road, distance and unit, and 3 to 6 the stretch, which is what lets
        // this block use Set3 and Coordinates3.
        table.Add("TPL_PCHU_SECTION", "select", PeriodKeys,
                  L"select " +
                      Columns({{L"r.code || ' - ' || r.name", L"Дорога"},
                               {L"d.code || ' - ' || d.name", L"Дистанция"},
                               {L"'ПЧУ-' || u.code", L"Подразделение"},
                               {L"s.start_km", L"Начало(км)"},
                               {L"s.start_m", L"Начало(м)"},
                               {L"s.end_km", L"Конец(км)"},
                               {L"s.end_m", L"Конец(м)"}}) +
                      L" from TPL_PCHU_SECTION s inner join ADM_PCHU u on s.adm_pchu_id=u.id inner join "
                      L"ADM_DISTANTION d on u.ADM_DISTANTION_ID=d.id inner join ADM_ROAD r on d.ADM_ROAD_ID=r.id "
                      L"where s." +
                      PeriodCondition(t) + L" order by s.start_km, s.start_m");
        // The three slots stand in the order date, way code, direction code, and the unit subquery
        // after them has none, so PeriodKeys fills this text like the others.
        table.Add("TPL_PCHU_SECTION", "insert", PeriodKeys,
                  L"insert into TPL_PCHU_SECTION (TPL_PCHU_SECTION_PERIOD_ID, ADM_PCHU_ID, start_km, start_m, "
                  L"end_km, end_m) values((select id from TPL_PCHU_SECTION_PERIOD where start_date = '%s' and "
                  L"ADM_WAY_ID = (select id from ADM_WAY where code = '%s' and ADM_DIRECTION_ID = (select id from "
                  L"ADM_DIRECTION where code = '%s'))), " +
                      unit + L", '$NEW_#3', '$NEW_#4', '$NEW_#5', '$NEW_#6')");
        // Set3 supplies the comma before the unit assignment, and the parenthesis that closes the
        // unit subquery separates it from "where ". The unit is written from the new cells and
        // compared through the old ones.
        table.Add("TPL_PCHU_SECTION", "update", PeriodKeys,
                  L"update TPL_PCHU_SECTION set " + Set3 + L"ADM_PCHU_ID=" + unit + L"where " + Coordinates3 +
                      L" and ADM_PCHU_ID=" + Old(unit) + L" and " + PeriodCondition(t));
        // The old unit is part of the key, so two units that share the same stretch in one period
        // remain separate rows for the delete.
        table.Add("TPL_PCHU_SECTION", "delete", PeriodKeys,
                  L"delete from TPL_PCHU_SECTION where " + Coordinates3 + L" and ADM_PCHU_ID=" + Old(unit) +
                      L" and " + PeriodCondition(t));
        table.Lookup("TPL_PCHU_SECTION", 0, Roads);
        table.Lookup("TPL_PCHU_SECTION", 1, Distances);
        // %0 and %1 are the road and distance texts of the row. The list must build the unit text
        // exactly as the select and the unit subquery do, otherwise a picked value would match no
        // unit.
        table.Lookup("TPL_PCHU_SECTION", 2,
                     L"select 'ПЧУ-' || u.code from ADM_PCHU u inner join ADM_DISTANTION d on "
                     L"u.adm_distantion_id=d.id inner join adm_road r on d.adm_road_id=r.id where (r.code || ' - ' "
                     L"|| r.name)='%0' and (d.code || ' - ' || d.name)='%1'");
    }

    // The unit text carries the whole chain: with u.code 3 and p.code 2 it reads "ПЧУ-3/ПД-2".
    // This keeps a ПД with the same code under another ПЧУ apart. The expression appears in the
    // subquery, the select and the lookup, and has to change in all three together. The " "
    // argument merely doubles the space before "order by".
    Unit(table, L"TPL_PD_SECTION", L"ADM_PD_ID",
         L"(select p.id from ADM_PD p inner join ADM_PCHU u on p.adm_pchu_id=u.id inner join ADM_DISTANTION d on "
         L"u.ADM_DISTANTION_ID=d.id inner join ADM_ROAD r on d.ADM_ROAD_ID=r.id where (r.code || ' - ' || "
         L"r.name)='$NEW_#0' and (d.code || ' - ' || d.name)='$NEW_#1' and ('ПЧУ-' || u.code || '/ПД-' || "
         L"p.code)='$NEW_#2')",
         L"'ПЧУ-' || u.code || '/ПД-' || p.code",
         L"TPL_PD_SECTION s inner join ADM_PD p on s.adm_pd_id=p.id inner join ADM_PCHU u on p.adm_pchu_id=u.id "
         L"inner join ADM_DISTANTION d on u.ADM_DISTANTION_ID=d.id inner join ADM_ROAD r on d.ADM_ROAD_ID=r.id",
         L" ",
         L"select 'ПЧУ-' || u.code || '/ПД-' || p.code from ADM_PD p inner join ADM_PCHU u on p.adm_pchu_id=u.id "
         L"inner join ADM_DISTANTION d on u.adm_distantion_id=d.id inner join adm_road r on d.adm_road_id=r.id "
         L"where (r.code || ' - ' || r.name)='%0' and (d.code || ' - ' || d.name)='%1'");
    // One level deeper than the ПД link: codes 3, 2 and 1 give "ПЧУ-3/ПД-2/ПДБ-1". The joins climb
    // from b through p and u to d and r, so the aliases that Unit selects, r and d, are there as
    // well.
    Unit(table, L"TPL_PDB_SECTION", L"ADM_PDB_ID",
         L"(select b.id from ADM_PDB b inner join ADM_PD p on b.adm_pd_id=p.id inner join ADM_PCHU u on "
         L"p.adm_pchu_id=u.id inner join ADM_DISTANTION d on u.ADM_DISTANTION_ID=d.id inner join ADM_ROAD r on "
         L"d.ADM_ROAD_ID=r.id where (r.code || ' - ' || r.name)='$NEW_#0' and (d.code || ' - ' || d.name)='$NEW_#1' "
         L"and ('ПЧУ-' || u.code || '/ПД-' || p.code || '/ПДБ-' || b.code)='$NEW_#2')",
         L"'ПЧУ-' || u.code || '/ПД-' || p.code || '/ПДБ-' || b.code",
         L"TPL_PDB_SECTION s inner join ADM_PDB b on s.adm_pdb_id=b.id inner join ADM_PD p on b.adm_pd_id=p.id "
         L"inner join ADM_PCHU u on p.adm_pchu_id=u.id inner join ADM_DISTANTION d on u.ADM_DISTANTION_ID=d.id "
         L"inner join ADM_ROAD r on d.ADM_ROAD_ID=r.id",
         L" ",
         L"select 'ПЧУ-' || u.code || '/ПД-' || p.code || '/ПДБ-' || b.code from ADM_PDB b inner join ADM_PD p on "
         L"b.adm_pd_id=p.id inner join ADM_PCHU u on p.adm_pchu_id=u.id inner join ADM_DISTANTION d on "
         L"u.adm_distantion_id=d.id inner join adm_road r on d.adm_road_id=r.id where (r.code || ' - ' || "
         L"r.name)='%0' and (d.code || ' - ' || d.name)='%1'");

    // Stations.
    {
        const std::wstring t = L"TPL_STATION_SECTION";
        // The station is sought inside its ADM_NOD, and that inside its road, by the texts of
        // cells 2, 1 and 0. The nesting picks the right station when two of them share a code and
        // name.
        const std::wstring station =
            L"(select id from ADM_STATION where (code || ' - ' || name)='$NEW_#2' and ADM_NOD_ID=(select id from "
            L"ADM_NOD where (code || ' - ' || name)='$NEW_#1' and ADM_ROAD_ID=(select id from ADM_ROAD where (code "
            L"|| ' - ' || name)='$NEW_#0')))";
        // Cells run 0 to 2 for road, ADM_NOD and station, 3 to 6 for the stretch, 7 and 8 for the
        // axis, 9 for the display type and 10 for the side. A caption directly after "as" without
        // a space is valid, since the quote starts a new token.
        table.Add("TPL_STATION_SECTION", "select", PeriodKeys,
                  L"select r.code || ' - ' || r.name as \"Дорога\", n.code || ' - ' || n.name as\"Отделение\", "
                  L"d.code || ' - ' || d.name as\"Станция\", " +
                      Coordinates(L"s.") + L", " +
                      Columns({{L"s.axis_km", L"Ось (км)"},
                               {L"s.axis_m", L"Ось (м)"},
                               {L"pot.stype", L"Отображать как"}}) +
                      L", sd.name \"Сторона\" from TPL_STATION_SECTION s inner join ADM_STATION d on "
                      L"s.ADM_STATION_ID=d.id inner join ADM_NOD n on d.ADM_NOD_ID=n.id inner join ADM_ROAD r on "
                      L"n.ADM_ROAD_ID=r.id inner join ENU_POINT_OBJECT_TYPE pot on pot.id=s.ENU_POINT_OBJECT_TYPE_ID "
                      L"or pot.id is null inner join ENU_SIDE sd on sd.id=s.ENU_SIDE_ID where s." +
                      PeriodCondition(t) + L"  order by s.start_km, s.start_m");
        Parts p;
        // Finds the station through a join where the update uses nested subqueries; both compare
        // the same three old texts. The axis cells are left out of this key.
        p.deleteKey = Coordinates3 +
                      L" and ADM_STATION_ID=(select id from ADM_STATION where (code || ' - ' || name)='$OLD_#2' and "
                      L"ADM_NOD_ID=(select n.id from ADM_NOD n inner join ADM_ROAD r on r.id=n.ADM_ROAD_ID where "
                      L"(n.code || ' - ' || n.name)='$OLD_#1' and (r.code || ' - ' || r.name)='$OLD_#0'))";
        // Besides stretch and station, the old axis must match too, so the update applies to a row
        // whose axis is still the one that was shown.
        p.updateKey = Coordinates3 + L" and axis_km='$OLD_#7' and axis_m='$OLD_#8' and ADM_STATION_ID=" + Old(station);
        // Type and side are shown by name but stored by id, so each name is turned back into its
        // id. A name that is not found yields null for the column.
        p.set = Set3 + L"axis_km='$NEW_#7', axis_m='$NEW_#8', ADM_STATION_ID=" + station +
                L", ENU_POINT_OBJECT_TYPE_ID=(select id from ENU_POINT_OBJECT_TYPE where stype='$NEW_#9'), "
                L"ENU_SIDE_ID=(select id from ENU_SIDE where name='$NEW_#10')";
        p.insertColumns =
            L"ADM_STATION_ID, start_km, start_m, end_km, end_m, axis_km, axis_m, enu_point_object_type_id, enu_side_id";
        // The values follow insertColumns one for one: the station subquery, cells 3 to 8, then
        // the type and side ids.
        p.insertValues = station +
                         L", '$NEW_#3', '$NEW_#4', '$NEW_#5', '$NEW_#6', '$NEW_#7', '$NEW_#8', (select ID from "
                         L"ENU_POINT_OBJECT_TYPE where stype='$NEW_#9'), (select ID from ENU_SIDE where "
                         L"name='$NEW_#10')";
        Changes(table, "TPL_STATION_SECTION", t, p);
        table.Lookup("TPL_STATION_SECTION", 0, Roads);
        // The second list depends on the road in %0. The station list below needs %1 and %0
        // together, because the text in %1 alone could occur under several roads.
        table.Lookup("TPL_STATION_SECTION", 1,
                     L"select code || ' - ' || name from ADM_NOD where ADM_ROAD_ID=(select id from ADM_ROAD where "
                     L"(code || ' - ' || name)='%0') order by name");
        table.Lookup("TPL_STATION_SECTION", 2,
                     L"select code || ' - ' || name from ADM_STATION where ADM_NOD_ID=(select id from ADM_NOD where "
                     L"(code || ' - ' || name)='%1' and ADM_ROAD_ID=(select id from ADM_ROAD where (code || ' - ' || "
                     L"name)='%0')) order by name");
        // Offers just the listed numbers of the shared type table; the switch and bridge grids
        // pick other numbers from it. The cell keeps the stype text, which the insert and update
        // turn into an id.
        table.Lookup("TPL_STATION_SECTION", 9,
                     L"select stype from ENU_POINT_OBJECT_TYPE where number in (1,2,3,4,5,6,7,8,100)");
        table.Lookup("TPL_STATION_SECTION", 10, L"select name from ENU_SIDE");
    }

    // Non-standard kilometres.
    {
        const std::wstring t = L"TPL_NST_KM";
        table.Add("TPL_NST_KM", "select", PeriodKeys,
                  L"select " +
                      Columns({{L"km", L"Километр"},
                               {L"start_m", L"Начальный метр"},
                               {L"end_m", L"Конечный метр"},
                               {L"len", L"Длина (м)"}}) +
                      L" from TPL_NST_KM where " + PeriodCondition(t) + L" order by km");
        Parts p;
        // The old kilometre alone is the key within a period, and the new one goes into the
        // assignments. Renumbering 12 to 13 gives "set km='13', ..." with "where km='12'", so the
        // row is found by what is stored.
        p.deleteKey = p.updateKey = L"km='$OLD_#0'";
        p.set = L"km='$NEW_#0', start_m='$NEW_#1', end_m='$NEW_#2', len='$NEW_#3'";
        p.insertColumns = L"km, start_m, end_m, len";
        p.insertValues = L"'$NEW_#0', '$NEW_#1', '$NEW_#2', '$NEW_#3'";
        Changes(table, "TPL_NST_KM", t, p);
    }

    // Switches and diamond crossings, one table on two pages.
    {
        const std::wstring t = L"TPL_SWITCH";
        // Ends with " and ", so the caller must append a condition. It takes the aliases sp, w and
        // d; d is the direction of the way here, which is why the switch direction table is joined
        // as ds. Its slots come in the order date, way code, direction code, as PeriodKeys
        // expects.
        const std::wstring periodJoins =
            L" inner join TPL_SWITCH_PERIOD sp on sp.id=s.TPL_SWITCH_PERIOD_ID inner join ADM_WAY w on "
            L"w.id=sp.ADM_WAY_ID inner join ADM_DIRECTION d on d.id=w.ADM_DIRECTION_ID where sp.start_date='%s' and "
            L"w.code='%s' and d.code='%s' and ";
        // The cross mark id decides the page: 9 and 13 belong here, while 10, 11 and 12 belong to
        // the crossings. The two conditions complement each other and must be changed together, or
        // a row would show on both pages or on neither.
        table.Add("TPL_SWITCH/switches", "select", PeriodKeys,
                  L"select " +
                      Columns({{L"s.km", L"Км"},
                               {L"s.m", L"М"},
                               {L"cm.mark", L"Марка крестовины"},
                               {L"o.name", L"Сторона"},
                               {L"ds.name", L"Направление"},
                               {L"s.num", L"Номер"},
                               {L"pot.stype", L"Отображать как"}}) +
                      L" from TPL_SWITCH s inner join ENU_CROSS_MARK cm on cm.id=s.ENU_CROSS_MARK_ID inner join "
                      L"ENU_SIDE o on o.ID=s.ENU_SIDE_ID inner join ENU_SWITCH_DIR ds on ds.id=s.ENU_SWITCH_DIR_ID "
                      L"inner join ENU_POINT_OBJECT_TYPE pot on pot.id=s.ENU_POINT_OBJECT_TYPE_ID" +
                      periodJoins + L"(s.ENU_CROSS_MARK_ID < 10 or s.ENU_CROSS_MARK_ID > 12) order by s.km, s.m");
        Parts p;
        // Mark, side and switch direction are compared by id through their old names. The number
        // and the display type are not part of the key.
        p.deleteKey = p.updateKey =
            L"km='$OLD_#0' and m='$OLD_#1' and ENU_CROSS_MARK_ID=(select id from ENU_CROSS_MARK where "
            L"mark='$OLD_#2') and ENU_SIDE_ID=(select ID from ENU_SIDE where name='$OLD_#3') and "
            L"ENU_SWITCH_DIR_ID=(select id from ENU_SWITCH_DIR where name='$OLD_#4')";
        p.set = L"km='$NEW_#0', m='$NEW_#1', ENU_CROSS_MARK_ID=(select id from ENU_CROSS_MARK where mark='$NEW_#2'), "
                L"ENU_SIDE_ID=(select ID from ENU_SIDE where name='$NEW_#3'), ENU_SWITCH_DIR_ID=(select id from "
                L"ENU_SWITCH_DIR where name='$NEW_#4'), num='$NEW_#5', ENU_POINT_OBJECT_TYPE_ID=(select id from "
                L"ENU_POINT_OBJECT_TYPE where stype='$NEW_#6')";
        p.insertColumns = L"km, m, ENU_CROSS_MARK_ID, ENU_SIDE_ID, ENU_SWITCH_DIR_ID, num, ENU_POINT_OBJECT_TYPE_ID";
        p.insertValues =
            L"'$NEW_#0', '$NEW_#1', (select id from ENU_CROSS_MARK where mark='$NEW_#2'), (select ID from ENU_SIDE "
            L"where name='$NEW_#3'), (select id from ENU_SWITCH_DIR where name='$NEW_#4'), '$NEW_#5', (select ID "
            L"from ENU_POINT_OBJECT_TYPE where stype='$NEW_#6')";
        // The grid name carries the page, but t stays the plain table name, as the SQL and the
        // period column are built from it.
        Changes(table, "TPL_SWITCH/switches", t, p);
        // Uses the same id range as the select above. A mark from 10 to 12 picked here would move
        // the row to the other page.
        table.Lookup("TPL_SWITCH/switches", 2, L"select mark from ENU_CROSS_MARK where ID < 10 or ID > 12 order by ID");
        table.Lookup("TPL_SWITCH/switches", 3, L"select name from ENU_SIDE");
        table.Lookup("TPL_SWITCH/switches", 4, L"select name from ENU_SWITCH_DIR");
        table.Lookup("TPL_SWITCH/switches", 6,
                     L"select stype from ENU_POINT_OBJECT_TYPE where number in (9,10,11,12,13,14,15,100)");

        // This page shows neither side nor switch direction, so the number is cell 3 and the
        // display type cell 4, against 5 and 6 on the switches page. The side and direction tables
        // are not joined, so the stored ids need no match there.
        table.Add("TPL_SWITCH/crossings", "select", PeriodKeys,
                  L"select " +
                      Columns({{L"s.km", L"Км"},
                               {L"s.m", L"М"},
                               {L"cm.mark", L"Марка крестовины"},
                               {L"s.num", L"Номер"},
                               {L"pot.stype", L"Отображать как"}}) +
                      L" from TPL_SWITCH s inner join ENU_CROSS_MARK cm on cm.id=s.ENU_CROSS_MARK_ID inner join "
                      L"ENU_POINT_OBJECT_TYPE pot on pot.id=s.ENU_POINT_OBJECT_TYPE_ID" +
                      periodJoins + L"s.ENU_CROSS_MARK_ID >= 10 and s.ENU_CROSS_MARK_ID <= 12 order by s.km, s.m");
        Parts c;
        c.deleteKey = c.updateKey = L"km='$OLD_#0' and m='$OLD_#1'";
        c.set = L"km='$NEW_#0', m='$NEW_#1', ENU_CROSS_MARK_ID=(select id from ENU_CROSS_MARK where mark='$NEW_#2'), "
                L"num='$NEW_#3', ENU_POINT_OBJECT_TYPE_ID=(select id from ENU_POINT_OBJECT_TYPE where "
                L"stype='$NEW_#4')";
        // Reuses the column list of the switches, so the values must fill the side and switch
        // direction positions as well. They get the fixed 0, 0, and the update leaves both columns
        // alone.
        c.insertColumns = p.insertColumns;
        c.insertValues = L"'$NEW_#0', '$NEW_#1', (select id from ENU_CROSS_MARK where mark='$NEW_#2'), 0, 0, "
                         L"'$NEW_#3', (select ID from ENU_POINT_OBJECT_TYPE where stype='$NEW_#4')";
        Changes(table, "TPL_SWITCH/crossings", t, c);
        // Keeps new marks within 10 to 12, the range this page selects, so an added crossing shows
        // up again after a reload.
        table.Lookup("TPL_SWITCH/crossings", 2,
                     L"select mark from ENU_CROSS_MARK where ID >= 10 and ID <= 12 order by ID");
        table.Lookup("TPL_SWITCH/crossings", 4,
                     L"select stype from ENU_POINT_OBJECT_TYPE where number in (9,10,11,12,13,14,15,100) order by "
                     L"ID desc");
    }
}

// Adds the bridge and tunnel grids. Both find a row by its four old coordinates within the period,
// so a name can be changed without affecting the key.
void AddStructures(Table& table) {
    // Cell 0 is the name, 1 to 4 the stretch and 5 the display type. The insert also stores a
    // fixed 1 as the bridge type, which the grid does not show and the update does not touch. The
    // select reaches the period through joins instead of a subquery, yet its slots keep the order
    // date, way, direction.
    table.Four("BLD_BRIDGE_SECTION", PeriodKeys,
               LR"~(select bs.name as "Название моста", bs.start_km as "Начало (км)", bs.start_m as "Начало (м)", bs.end_km as "Конец (км)", bs.end_m as "Конец (м)", pot.stype as "Отображать как" from BLD_BRIDGE_SECTION bs inner join BLD_BRIDGE_SECTION_PERIOD bsp on bsp.id=bs.BLD_BRIDGE_SECTION_PERIOD_ID inner join ENU_POINT_OBJECT_TYPE pot on bs.enu_point_object_type_id = pot.id inner join ADM_WAY w on w.id=bsp.ADM_WAY_ID inner join ADM_DIRECTION d on d.id=w.ADM_DIRECTION_ID where bsp.start_date='%s' and w.code='%s' and d.code='%s' order by bs.start_km, bs.start_m)~",
               LR"~(insert into BLD_BRIDGE_SECTION (BLD_BRIDGE_SECTION_PERIOD_ID, name, start_km, start_m, end_km, end_m, enu_point_object_type_id, enu_bridge_type_id) values ((select id from BLD_BRIDGE_SECTION_PERIOD where start_date='%s' and ADM_WAY_ID=(select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s'))), '$NEW_#0', '$NEW_#1', '$NEW_#2', '$NEW_#3', '$NEW_#4', (select ID from ENU_POINT_OBJECT_TYPE where stype='$NEW_#5'), 1) )~",
               LR"~(update BLD_BRIDGE_SECTION set name='$NEW_#0', start_km='$NEW_#1', start_m='$NEW_#2', end_km='$NEW_#3', end_m='$NEW_#4', ENU_POINT_OBJECT_TYPE_ID=(select id from ENU_POINT_OBJECT_TYPE where stype='$NEW_#5') where start_km='$OLD_#1' and start_m='$OLD_#2' and end_km='$OLD_#3' and end_m='$OLD_#4' and BLD_BRIDGE_SECTION_PERIOD_ID=(select id from BLD_BRIDGE_SECTION_PERIOD where start_date='%s' and ADM_WAY_ID=(select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s'))))~",
               LR"~(delete from BLD_BRIDGE_SECTION where start_km='$OLD_#1' and start_m='$OLD_#2' and end_km='$OLD_#3' and end_m='$OLD_#4' and BLD_BRIDGE_SECTION_PERIOD_ID=(select id from BLD_BRIDGE_SECTION_PERIOD where start_date='%s' and ADM_WAY_ID=(select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s'))))~");
    table.Lookup("BLD_BRIDGE_SECTION", 5,
                 L"select stype from ENU_POINT_OBJECT_TYPE where number in (33,34,35,36,45,100)");

    const std::wstring t = L"BLD_TUNNEL_SECTION";
    // The stretch comes first here, in cells 0 to 3, and the name last in cell 4, the reverse of
    // the bridge grid.
    table.Add("BLD_TUNNEL_SECTION", "select", PeriodKeys,
              L"select " + Coordinates(L"ts.") + L", " + Columns({{L"ts.name", L"Название туннеля"}}) +
                  L" from BLD_TUNNEL_SECTION ts inner join BLD_TUNNEL_SECTION_PERIOD tsp on "
                  L"tsp.id=ts.BLD_TUNNEL_SECTION_PERIOD_ID inner join ADM_WAY w on w.id=tsp.ADM_WAY_ID inner join "
                  L"ADM_DIRECTION d on d.id=w.ADM_DIRECTION_ID where tsp.start_date='%s' and w.code='%s' and "
                  L"d.code='%s' order by ts.start_km, ts.start_m");
    Parts p;
    p.deleteKey = p.updateKey = L"start_km='$OLD_#0' and start_m='$OLD_#1' and end_km='$OLD_#2' and end_m='$OLD_#3'";
    p.set = L"start_km='$NEW_#0', start_m='$NEW_#1', end_km='$NEW_#2', end_m='$NEW_#3', name='$NEW_#4'";
    // The name leads this list, so '$NEW_#4' leads the values, ahead of cells 0 to 3. The closing
    // 35 fills the type column, which has no cell in this grid and is not changed by the update.
    p.insertColumns = L"name, start_km, start_m, end_km, end_m, enu_point_object_type_id";
    p.insertValues = L"'$NEW_#4', '$NEW_#0', '$NEW_#1', '$NEW_#2', '$NEW_#3', 35";
    Changes(table, "BLD_TUNNEL_SECTION", t, p);
}

}  // namespace gridtemplates
