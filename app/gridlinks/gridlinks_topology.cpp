// The links of the topology tables (the distances, maintenance units and
// stations a way's stretches belong to, its non-standard kilometres, its
// switches and diamond crossings) and of the structures (bridges, tunnels).
// Every text takes the period's start date, the way code and the direction
// code. Administrative units are shown and chosen as texts and found again
// by them under the road and the distance or NOD chosen in the same row.
#include "app/gridlinks/gridlinkparts.h"

namespace {

using namespace linkparts;

// Roads fills the choices of column 0 and Distances those of column 1. The text "code - name"
// built here has to equal the one the key, SET and INSERT subqueries compare with, down to the
// blanks around the dash, or a chosen unit would not be found again. These strings are built
// during static initialisation, so the functions below must not run from another file's static
// initialiser.
const std::wstring Roads = L"select code || ' - ' || name from ADM_ROAD order by name";
// '%0' stands for the text of column 0 in the same row, so the distances offered are those of the
// road already chosen there. With no matching road the inner select yields null and the list stays
// empty.
const std::wstring Distances =
    L"select code || ' - ' || name from ADM_DISTANTION where ADM_ROAD_ID=(select id from ADM_ROAD where (code || ' - "
    L"' || name)='%0') order by name";

// The inner braces leave the query's slot list empty, which fits because the lookup queries hold
// no '%s'. They refer to the row's own columns as %0 and %1 instead.
VLinkLookup LookupOf(unsigned column, const std::wstring& query) { return {column, {query, {}}}; }

// Columns 3 to 6 of a unit's or a station's section.
const std::wstring UnitStretchKey =
    L"start_km='$OLD_#3' and start_m='$OLD_#4' and end_km='$OLD_#5' and end_m='$OLD_#6'";
// The counterpart of UnitStretchKey for the SET list: the same four columns, joined by commas and
// taken from the new values. Both count on the stretch starting at column 3, so a column put
// before it means renumbering both.
const std::wstring UnitStretchSet =
    L"start_km='$NEW_#3', start_m='$NEW_#4', end_km='$NEW_#5', end_m='$NEW_#6'";

// Turns a subquery written for the new values into the same subquery for the old ones, so that the
// SET list and the row key can share one text. For example, "mark='$NEW_#2'" becomes
// "mark='$OLD_#2'". A text without the placeholder comes back unchanged.
std::wstring Old(std::wstring text) {
    // The search goes on from the place just replaced. It now reads "$OLD_" and cannot match
    // again, so the loop ends after one step per placeholder.
    for (size_t at = text.find(L"$NEW_"); at != std::wstring::npos; at = text.find(L"$NEW_", at))
        text.replace(at, 5, L"$OLD_");
    // Both markers are five characters long, so the column number after the marker stays where it
    // was.
    return text;
}

// The sections of the track distances; a distance is found by its text
// under the road of column 0.
VLinkChild DistanceSections() {
    // The road belongs to the condition because the subquery is used as a single value: if the
    // same distance text stood under two roads, it would return two rows and the statement would
    // fail.
    const std::wstring distance = L"(select id from ADM_DISTANTION where (code || ' - ' || name)='$NEW_#1' and "
                                  L"ADM_ROAD_ID=(select id from ADM_ROAD where (code || ' - ' || name)='$NEW_#0'))";
    // Columns of this grid: 0 road, 1 distance, 2 to 5 the stretch. The placeholders, widths and
    // lookups below all count by this order.
    VSectionTexts p;
    // The old distance is part of the key, so an update that moves a section to another distance
    // finds the row by the old one and stores the new one.
    p.rowKey = L"start_km='$OLD_#2' and start_m='$OLD_#3' and end_km='$OLD_#4' and end_m='$OLD_#5' and "
               L"ADM_DISTANTION_ID=" +
               Old(distance);
    p.setList = L"start_km='$NEW_#2', start_m='$NEW_#3', end_km='$NEW_#4', end_m='$NEW_#5', ADM_DISTANTION_ID=" +
                distance;
    // Paired with insertValues by position: the distance comes first here although it is column 1
    // of the grid.
    p.insertColumns = L"ADM_DISTANTION_ID, start_km, start_m, end_km, end_m";
    // The same subquery as in "distance", written out again with a second blank before "and". A
    // change to the way a distance is found has to be made in both places.
    p.insertValues = L"(select id from ADM_DISTANTION where (code || ' - ' || name)='$NEW_#1'  and "
                     L"ADM_ROAD_ID=(select id from ADM_ROAD where (code || ' - ' || name)='$NEW_#0')), '$NEW_#2', "
                     L"'$NEW_#3', '$NEW_#4', '$NEW_#5'";
    // Road and distance are shown as "code - name" in the very form the subqueries compare with.
    // The road is not stored in the section itself; it is reached through the distance.
    p.columns = ColumnList({{L"r.code || ' - ' || r.name", L"Дорога"}, {L"d.code || ' - ' || d.name", L"Дистанция"}}) +
                L", " + Stretch(L"s.");
    p.from = L"TPL_DIST_SECTION s inner join ADM_DISTANTION d on s.ADM_DISTANTION_ID=d.id inner join ADM_ROAD r on "
             L"d.ADM_ROAD_ID=r.id";
    // Matches the alias s that the FROM text gives to the section table.
    p.periodPrefix = L"s.";
    p.beforeOrder = L" ";
    p.order = L"s.start_km, s.start_m";
    VLinkChild child = Section(129, L"TPL_DIST_SECTION", p);
    child.widths = {{0, 180}, {1, 180}};
    // Column 0 has to be chosen before column 1, as the query for the distances reads the road
    // from the same row.
    child.lookups = {LookupOf(0, Roads), LookupOf(1, Distances)};
    return child;
}

// A section of a maintenance unit (ПЧУ, ПД, ПДБ): the unit is found by its
// text under the road and the distance of columns 0 and 1.
struct VUnit {
    // The number of the section grid. PchuSections, PdSections and PdbSections fill this struct by
    // position, so the order of the fields must not change without changing those lists.
    int id;
    const wchar_t* table;
    // The column of the section table that refers to the unit. It receives the result of the
    // subquery below.
    const wchar_t* column;
    // The unit subquery with "$NEW_" placeholders.
    std::wstring subquery;
    // The unit's text and the FROM text of the SELECT.
    std::wstring text;
    // Has to name the section table s, the distance d and the road r, because UnitSections uses
    // these aliases in its columns, period prefix and order. The unit's own aliases must match
    // those in "text".
    std::wstring from;
    // The stretch captions without a blank before the bracket (ПЧУ).
    bool tightCaptions;
    // Goes straight to the field of the same name in VSectionTexts: empty for ПЧУ, one blank for
    // the other two.
    std::wstring beforeOrder;
    // The choices of column 2.
    std::wstring lookup;
};

// Builds the section grid of one unit level. The three levels differ in the joins that lead from
// the unit up to its distance and in the unit's text; the columns are the same for all: 0 road, 1
// distance, 2 unit, 3 to 6 the stretch.
VLinkChild UnitSections(const VUnit& u) {
    const std::wstring t = u.table;
    const std::wstring column = u.column;
    VSectionTexts p;
    // Old() changes all three placeholders of the subquery, so the row is looked up under its
    // former road, distance and unit together, while the SET list below resolves the new ones.
    p.rowKey = UnitStretchKey + L" and " + column + L"=" + Old(u.subquery);
    p.setList = UnitStretchSet + L", " + column + L"=" + u.subquery;
    p.insertColumns = column + L", start_km, start_m, end_km, end_m";
    // The unit comes first to match insertColumns. Road and distance are not stored; they only
    // serve the subquery that finds the unit's id.
    p.insertValues = u.subquery + L", '$NEW_#3', '$NEW_#4', '$NEW_#5', '$NEW_#6'";
    // The blank belongs to the caption itself: the start column is "Начало(км)" for ПЧУ and
    // "Начало (км)" for ПД and ПДБ.
    const wchar_t* km = u.tightCaptions ? L"(км)" : L" (км)";
    const wchar_t* m = u.tightCaptions ? L"(м)" : L" (м)";
    p.columns = ColumnList({{L"r.code || ' - ' || r.name", L"Дорога"},
                            {L"d.code || ' - ' || d.name", L"Дистанция"},
                            {u.text, L"Подразделение"},
                            {L"s.start_km", std::wstring(L"Начало") + km},
                            {L"s.start_m", std::wstring(L"Начало") + m},
                            {L"s.end_km", std::wstring(L"Конец") + km},
                            {L"s.end_m", std::wstring(L"Конец") + m}});
    p.from = u.from;
    p.periodPrefix = L"s.";
    p.beforeOrder = u.beforeOrder;
    p.order = L"s.start_km, s.start_m";
    // Section() has to run first, as the line below replaces the UPDATE format in the child it
    // returns. "where" can follow directly because the SET list ends with the closing bracket of
    // the unit's subquery; a list ending in a bare name would run into it.
    VLinkChild child = Section(u.id, t, p);
    // No blank between the SET list and "where".
    child.update.format = L"update " + t + L" set " + p.setList + L"where " + p.rowKey + L" and " + PeriodCondition(t);
    child.widths = {{0, 180}, {1, 180}};
    // The choices narrow from left to right: the distances depend on the road, and the units on
    // both the road and the distance.
    child.lookups = {LookupOf(0, Roads), LookupOf(1, Distances), LookupOf(2, u.lookup)};
    return child;
}

// The tail shared by the unit subqueries. It expects the ПЧУ table under the alias u before it and
// ends with "and ", so the caller has to add the condition on the unit's own text and the closing
// bracket.
const std::wstring UnitJoins = L" inner join ADM_DISTANTION d on u.ADM_DISTANTION_ID=d.id inner join ADM_ROAD r on "
                               L"d.ADM_ROAD_ID=r.id where (r.code || ' - ' || r.name)='$NEW_#0' and (d.code || ' - ' || "
                               L"d.name)='$NEW_#1' and ";
// The same path from ПЧУ to road for the choices of column 2. It uses the row placeholders %0 and
// %1 instead of $NEW_ and is complete as it stands, so nothing needs to be added after it.
const std::wstring UnitLookupJoins = L" inner join ADM_DISTANTION d on u.adm_distantion_id=d.id inner join adm_road r "
                                     L"on d.adm_road_id=r.id where (r.code || ' - ' || r.name)='%0' and (d.code || ' - "
                                     L"' || d.name)='%1'";

// ПЧУ is the level directly below the distance, so UnitJoins follows its table without a further
// join. The unit's text is the prefix and the code: code 3 is shown, chosen and searched for as
// "ПЧУ-3".
VLinkChild PchuSections() {
    VLinkChild child = UnitSections(
        {237, L"TPL_PCHU_SECTION", L"ADM_PCHU_ID",
         L"(select u.id from ADM_PCHU u" + UnitJoins + L"('ПЧУ-' || u.code)='$NEW_#2')", L"'ПЧУ-' || u.code",
         L"TPL_PCHU_SECTION s inner join ADM_PCHU u on s.adm_pchu_id=u.id inner join ADM_DISTANTION d on "
         L"u.ADM_DISTANTION_ID=d.id inner join ADM_ROAD r on d.ADM_ROAD_ID=r.id",
         true, L"", L"select 'ПЧУ-' || u.code from ADM_PCHU u" + UnitLookupJoins});
    // Its INSERT has its own spacing.
    child.insert.format =
        L"insert into TPL_PCHU_SECTION (TPL_PCHU_SECTION_PERIOD_ID, ADM_PCHU_ID, start_km, start_m, end_km, end_m) "
        L"values((select id from TPL_PCHU_SECTION_PERIOD where start_date = '%s' and ADM_WAY_ID = (select id from "
        L"ADM_WAY where code = '%s' and ADM_DIRECTION_ID = (select id from ADM_DIRECTION where code = '%s'))), "
        L"(select u.id from ADM_PCHU u" +
        UnitJoins + L"('ПЧУ-' || u.code)='$NEW_#2'), '$NEW_#3', '$NEW_#4', '$NEW_#5', '$NEW_#6')";
    // Only the INSERT's format was replaced, and its slots stay as Section() set them. The three
    // '%s' therefore have to keep the order start date, way code, direction code.
    return child;
}

// A ПД code is qualified by its ПЧУ, as in "ПЧУ-3/ПД-2", so equal ПД codes under two ПЧУ stay
// distinct. The same expression stands in the subquery, the shown column and the lookup, and must
// be changed in all three together.
VLinkChild PdSections() {
    return UnitSections(
        {240, L"TPL_PD_SECTION", L"ADM_PD_ID",
         L"(select p.id from ADM_PD p inner join ADM_PCHU u on p.adm_pchu_id=u.id" + UnitJoins +
             L"('ПЧУ-' || u.code || '/ПД-' || p.code)='$NEW_#2')",
         L"'ПЧУ-' || u.code || '/ПД-' || p.code",
         L"TPL_PD_SECTION s inner join ADM_PD p on s.adm_pd_id=p.id inner join ADM_PCHU u on p.adm_pchu_id=u.id "
         L"inner join ADM_DISTANTION d on u.ADM_DISTANTION_ID=d.id inner join ADM_ROAD r on d.ADM_ROAD_ID=r.id",
         false, L" ",
         L"select 'ПЧУ-' || u.code || '/ПД-' || p.code from ADM_PD p inner join ADM_PCHU u on p.adm_pchu_id=u.id" +
             UnitLookupJoins});
}

// One level deeper than ПД: the text has three parts, as in "ПЧУ-3/ПД-2/ПДБ-1", and the joins
// climb from b through p to u, where UnitJoins takes over.
VLinkChild PdbSections() {
    return UnitSections(
        {208, L"TPL_PDB_SECTION", L"ADM_PDB_ID",
         L"(select b.id from ADM_PDB b inner join ADM_PD p on b.adm_pd_id=p.id inner join ADM_PCHU u on "
         L"p.adm_pchu_id=u.id" +
             UnitJoins + L"('ПЧУ-' || u.code || '/ПД-' || p.code || '/ПДБ-' || b.code)='$NEW_#2')",
         L"'ПЧУ-' || u.code || '/ПД-' || p.code || '/ПДБ-' || b.code",
         L"TPL_PDB_SECTION s inner join ADM_PDB b on s.adm_pdb_id=b.id inner join ADM_PD p on b.adm_pd_id=p.id inner "
         L"join ADM_PCHU u on p.adm_pchu_id=u.id inner join ADM_DISTANTION d on u.ADM_DISTANTION_ID=d.id inner join "
         L"ADM_ROAD r on d.ADM_ROAD_ID=r.id",
         false, L" ",
         L"select 'ПЧУ-' || u.code || '/ПД-' || p.code || '/ПДБ-' || b.code from ADM_PDB b inner join ADM_PD p on "
         L"b.adm_pd_id=p.id inner join ADM_PCHU u on p.adm_pchu_id=u.id" +
             UnitLookupJoins});
}

// The sections of stations. The display type and the side are outer joins,
// so that a section without them is listed and can be reached.
VLinkChild StationSections() {
    const std::wstring t = L"TPL_STATION_SECTION";
    // The station is found by three nested subqueries: road by column 0, NOD within that road by
    // column 1, station within that NOD by column 2. If one of them finds nothing, the comparison
    // above it meets null and no station results.
    const std::wstring station =
        L"(select id from ADM_STATION where (code || ' - ' || name)='$NEW_#2' and ADM_NOD_ID=(select id from ADM_NOD "
        L"where (code || ' - ' || name)='$NEW_#1' and ADM_ROAD_ID=(select id from ADM_ROAD where (code || ' - ' || "
        L"name)='$NEW_#0')))";
    VSectionTexts p;
    // The UPDATE also compares the old axis, so two sections with the same stretch and station but
    // different axes are told apart.
    p.rowKey = UnitStretchKey + L" and axis_km='$OLD_#7' and axis_m='$OLD_#8' and ADM_STATION_ID=" + Old(station);
    // A display type or side text that matches no row gives a null reference. The outer joins of
    // the SELECT keep such a section in the list.
    p.setList = UnitStretchSet + L", axis_km='$NEW_#7', axis_m='$NEW_#8', ADM_STATION_ID=" + station +
                L", ENU_POINT_OBJECT_TYPE_ID=(select id from ENU_POINT_OBJECT_TYPE where stype='$NEW_#9'), "
                L"ENU_SIDE_ID=(select id from ENU_SIDE where name='$NEW_#10')";
    // Nine columns for nine values: the station's id, the stretch from columns 3 to 6, the axis
    // from 7 and 8, then the display type from 9 and the side from 10.
    p.insertColumns =
        L"ADM_STATION_ID, start_km, start_m, end_km, end_m, axis_km, axis_m, enu_point_object_type_id, enu_side_id";
    p.insertValues = station +
                     L", '$NEW_#3', '$NEW_#4', '$NEW_#5', '$NEW_#6', '$NEW_#7', '$NEW_#8', (select ID from "
                     L"ENU_POINT_OBJECT_TYPE where stype='$NEW_#9'), (select ID from ENU_SIDE where name='$NEW_#10')";
    // Grid columns: 0 road, 1 NOD, 2 station, 3 to 6 the stretch, 7 and 8 the axis, 9 display
    // type, 10 side. UnitStretchKey and UnitStretchSet fit here because the stretch starts at
    // column 3, as it does for the units.
    p.columns = L"r.code || ' - ' || r.name as \"Дорога\", n.code || ' - ' || n.name as\"Отделение\", d.code || ' - "
                L"' || d.name as\"Станция\", " +
                Stretch(L"s.") + L", " +
                ColumnList({{L"s.axis_km", L"Ось (км)"}, {L"s.axis_m", L"Ось (м)"}, {L"pot.stype", L"Отображать как"}}) +
                L", sd.name \"Сторона\"";
    p.from = L"TPL_STATION_SECTION s inner join ADM_STATION d on s.ADM_STATION_ID=d.id inner join ADM_NOD n on "
             L"d.ADM_NOD_ID=n.id inner join ADM_ROAD r on n.ADM_ROAD_ID=r.id left join ENU_POINT_OBJECT_TYPE pot on "
             L"pot.id=s.ENU_POINT_OBJECT_TYPE_ID left join ENU_SIDE sd on sd.id=s.ENU_SIDE_ID";
    p.periodPrefix = L"s.";
    p.beforeOrder = L" ";
    p.order = L"s.start_km, s.start_m";
    // Has to come before the DELETE is replaced, widths and lookups are set, since all of these
    // change the finished child. The new DELETE takes its three '%s' from PeriodCondition(t),
    // after the row's own placeholders.
    VLinkChild child = Section(132, t, p);
    // The DELETE finds the section without its axis, the NOD within its road.
    child.remove.format = L"delete from " + t + L" where " + UnitStretchKey +
                          L" and ADM_STATION_ID=(select id from ADM_STATION where (code || ' - ' || name)='$OLD_#2' "
                          L"and ADM_NOD_ID=(select n.id from ADM_NOD n inner join ADM_ROAD r on r.id=n.ADM_ROAD_ID "
                          L"where (n.code || ' - ' || n.name)='$OLD_#1' and (r.code || ' - ' || r.name)='$OLD_#0')) "
                          L"and " +
                          PeriodCondition(t);
    child.widths = {{0, 180}, {1, 160}, {2, 180}, {9, 180}};
    // The same narrowing as for the units, through the NOD instead of the distance. The station
    // query needs both %1 and %0, because a NOD text is searched for within its road.
    child.lookups = {
        LookupOf(0, Roads),
        LookupOf(1, L"select code || ' - ' || name from ADM_NOD where ADM_ROAD_ID=(select id from ADM_ROAD where (code "
                    L"|| ' - ' || name)='%0') order by name"),
        LookupOf(2, L"select code || ' - ' || name from ADM_STATION where ADM_NOD_ID=(select id from ADM_NOD where (code "
                    L"|| ' - ' || name)='%1' and ADM_ROAD_ID=(select id from ADM_ROAD where (code || ' - ' || "
                    L"name)='%0')) order by name"),
        LookupOf(9, L"select stype from ENU_POINT_OBJECT_TYPE where number in (1,2,3,4,5,6,7,8,100)"),
        LookupOf(10, L"select name from ENU_SIDE")};
    return child;
}

// The kilometres of non-standard length, each identified by its number.
VLinkChild NonStandardKilometres() {
    VSectionTexts p;
    // The old number alone finds the row, so a kilometre can be renumbered and have its metres and
    // length changed in one update. The number has to be unique within a period, as update and
    // delete reach each row that carries it.
    p.rowKey = L"km='$OLD_#0'";
    p.setList = L"km='$NEW_#0', start_m='$NEW_#1', end_m='$NEW_#2', len='$NEW_#3'";
    p.insertColumns = L"km, start_m, end_m, len";
    p.insertValues = L"'$NEW_#0', '$NEW_#1', '$NEW_#2', '$NEW_#3'";
    p.columns = ColumnList({{L"km", L"Километр"},
                            {L"start_m", L"Начальный метр"},
                            {L"end_m", L"Конечный метр"},
                            {L"len", L"Длина (м)"}});
    p.from = L"TPL_NST_KM";
    p.order = L"km";
    return Section(117, L"TPL_NST_KM", p);
}

// One table on two pages: switches (cross marks below 10 or above 12) and
// diamond crossings (10 to 12). The SELECT finds the period through joins.
VLinkChild Switches(bool crossings) {
    const std::wstring t = L"TPL_SWITCH";
    // Holds the three '%s' in the order start date, way code, direction code and ends with "and ",
    // so each branch has to add its cross mark condition. It expects the switch table under the
    // alias s.
    const std::wstring periodJoins =
        L" inner join TPL_SWITCH_PERIOD sp on sp.id=s.TPL_SWITCH_PERIOD_ID inner join ADM_WAY w on w.id=sp.ADM_WAY_ID "
        L"inner join ADM_DIRECTION d on d.id=w.ADM_DIRECTION_ID where sp.start_date='%s' and w.code='%s' and "
        L"d.code='%s' and ";
    // Written as an assignment for the SET list. Through Old() the same text serves as a
    // comparison in the row key of the switches.
    const std::wstring mark = L"ENU_CROSS_MARK_ID=(select id from ENU_CROSS_MARK where mark='$NEW_#2')";
    const std::wstring insertColumns =
        L"km, m, ENU_CROSS_MARK_ID, ENU_SIDE_ID, ENU_SWITCH_DIR_ID, num, ENU_POINT_OBJECT_TYPE_ID";
    VSectionTexts p;
    p.insertColumns = insertColumns;
    VLinkChild child;
    if (!crossings) {
        // The two parts are joined with "and", which fits only the key; the SET list below spells
        // them out again with a comma.
        const std::wstring sideAndDirection = L"ENU_SIDE_ID=(select ID from ENU_SIDE where name='$NEW_#3') and "
                                              L"ENU_SWITCH_DIR_ID=(select id from ENU_SWITCH_DIR where name='$NEW_#4')";
        // Number and display type are left out of the key, so a switch is found by its place,
        // mark, side and direction, whatever its number.
        p.rowKey = L"km='$OLD_#0' and m='$OLD_#1' and " + Old(mark) + L" and " + Old(sideAndDirection);
        p.setList = L"km='$NEW_#0', m='$NEW_#1', " + mark +
                    L", ENU_SIDE_ID=(select ID from ENU_SIDE where name='$NEW_#3'), ENU_SWITCH_DIR_ID=(select id from "
                    L"ENU_SWITCH_DIR where name='$NEW_#4'), num='$NEW_#5', ENU_POINT_OBJECT_TYPE_ID=(select id from "
                    L"ENU_POINT_OBJECT_TYPE where stype='$NEW_#6')";
        p.insertValues = L"'$NEW_#0', '$NEW_#1', (select id from ENU_CROSS_MARK where mark='$NEW_#2'), (select ID from "
                         L"ENU_SIDE where name='$NEW_#3'), (select id from ENU_SWITCH_DIR where name='$NEW_#4'), "
                         L"'$NEW_#5', (select ID from ENU_POINT_OBJECT_TYPE where stype='$NEW_#6')";
        // Columns: 0 km, 1 m, 2 mark, 3 side, 4 direction, 5 number, 6 display type. The joins are
        // inner ones, so a switch is listed only if its mark, side, direction and display type all
        // exist.
        p.select = L"select " +
                   ColumnList({{L"s.km", L"Км"},
                               {L"s.m", L"М"},
                               {L"cm.mark", L"Марка крестовины"},
                               {L"o.name", L"Сторона"},
                               {L"ds.name", L"Направление"},
                               {L"s.num", L"Номер"},
                               {L"pot.stype", L"Отображать как"}}) +
                   L" from TPL_SWITCH s inner join ENU_CROSS_MARK cm on cm.id=s.ENU_CROSS_MARK_ID inner "
                   L"join ENU_SIDE o on o.ID=s.ENU_SIDE_ID inner join ENU_SWITCH_DIR ds on "
                   L"ds.id=s.ENU_SWITCH_DIR_ID inner join ENU_POINT_OBJECT_TYPE pot on "
                   L"pot.id=s.ENU_POINT_OBJECT_TYPE_ID" +
                   periodJoins + L"(s.ENU_CROSS_MARK_ID < 10 or s.ENU_CROSS_MARK_ID > 12) order by s.km, s.m";
        child = Section(177, t, p);
        // Both pages work on the same table, so the name carries the page to keep the two children
        // apart.
        child.name = "TPL_SWITCH/switches";
        // The choices follow the same limits as the SELECT: 9 and 13 belong here, 10, 11 and 12 to
        // the crossings. If other marks were offered, a saved row would leave this page and appear
        // on the other one.
        child.lookups = {LookupOf(2, L"select mark from ENU_CROSS_MARK where ID < 10 or ID > 12 order by ID"),
                         LookupOf(3, L"select name from ENU_SIDE"),
                         LookupOf(4, L"select name from ENU_SWITCH_DIR"),
                         LookupOf(6, L"select stype from ENU_POINT_OBJECT_TYPE where number in "
                                     L"(9,10,11,12,13,14,15,100)")};
    } else {
        // Side and direction are not edited here: a new crossing gets side 0
        // and direction 0.
        p.rowKey = L"km='$OLD_#0' and m='$OLD_#1'";
        // Without side and direction the number moves from column 5 to 3 and the display type from
        // 6 to 4. An update leaves the stored side and direction as they are.
        p.setList = L"km='$NEW_#0', m='$NEW_#1', " + mark +
                    L", num='$NEW_#3', ENU_POINT_OBJECT_TYPE_ID=(select id from ENU_POINT_OBJECT_TYPE where "
                    L"stype='$NEW_#4')";
        p.insertValues = L"'$NEW_#0', '$NEW_#1', (select id from ENU_CROSS_MARK where mark='$NEW_#2'), 0, 0, "
                         L"'$NEW_#3', (select ID from ENU_POINT_OBJECT_TYPE where stype='$NEW_#4')";
        // Side and direction are not joined here, so crossings are listed whatever those two
        // columns hold, including the 0 that the INSERT stores.
        p.select = L"select " +
                   ColumnList({{L"s.km", L"Км"},
                               {L"s.m", L"М"},
                               {L"cm.mark", L"Марка крестовины"},
                               {L"s.num", L"Номер"},
                               {L"pot.stype", L"Отображать как"}}) +
                   L" from TPL_SWITCH s inner join ENU_CROSS_MARK cm on cm.id=s.ENU_CROSS_MARK_ID inner "
                   L"join ENU_POINT_OBJECT_TYPE pot on pot.id=s.ENU_POINT_OBJECT_TYPE_ID" +
                   periodJoins + L"s.ENU_CROSS_MARK_ID >= 10 and s.ENU_CROSS_MARK_ID <= 12 order by s.km, s.m";
        child = Section(180, t, p);
        child.name = "TPL_SWITCH/crossings";
        child.lookups = {LookupOf(2, L"select mark from ENU_CROSS_MARK where ID >= 10 and ID <= 12 order by ID"),
                         LookupOf(4, L"select stype from ENU_POINT_OBJECT_TYPE where number in "
                                     L"(9,10,11,12,13,14,15,100) order by ID desc")};
    }
    // Shared by both pages, though columns 3 and 4 mean side and direction on the one, number and
    // display type on the other.
    child.widths = {{0, 30}, {1, 30}, {2, 100}, {3, 100}, {4, 100}};
    return child;
}

// Bridges: a new one is stored with the bridge type 1; identified by its four
// coordinates, not by its name.
VLinkChild Bridges() {
    const std::wstring t = L"BLD_BRIDGE_SECTION";
    VSectionTexts p;
    // The name takes column 0, which shifts the stretch to columns 1 to 4. That is why the key and
    // the SET list are written out here, while the tunnels can use the shared stretch texts.
    p.rowKey = L"start_km='$OLD_#1' and start_m='$OLD_#2' and end_km='$OLD_#3' and end_m='$OLD_#4'";
    p.setList = L"name='$NEW_#0', start_km='$NEW_#1', start_m='$NEW_#2', end_km='$NEW_#3', end_m='$NEW_#4', "
                L"ENU_POINT_OBJECT_TYPE_ID=(select id from ENU_POINT_OBJECT_TYPE where stype='$NEW_#5')";
    p.insertColumns = L"name, start_km, start_m, end_km, end_m, enu_point_object_type_id, enu_bridge_type_id";
    p.insertValues = L"'$NEW_#0', '$NEW_#1', '$NEW_#2', '$NEW_#3', '$NEW_#4', (select ID from ENU_POINT_OBJECT_TYPE "
                     L"where stype='$NEW_#5'), 1";
    // The whole SELECT is given, with its own period joins, in place of the columns, FROM and
    // order texts. Its '%s' must keep the order start date, way code, direction code.
    p.select =
        L"select " + ColumnList({{L"bs.name", L"Название моста"}}) + L", " + Stretch(L"bs.") + L", " +
        ColumnList({{L"pot.stype", L"Отображать как"}}) +
        L" from BLD_BRIDGE_SECTION bs inner join BLD_BRIDGE_SECTION_PERIOD bsp on bsp.id=bs.BLD_BRIDGE_SECTION_PERIOD_ID "
        L"inner join ENU_POINT_OBJECT_TYPE pot on bs.enu_point_object_type_id = pot.id inner join ADM_WAY w on "
        L"w.id=bsp.ADM_WAY_ID inner join ADM_DIRECTION d on d.id=w.ADM_DIRECTION_ID where bsp.start_date='%s' and "
        L"w.code='%s' and d.code='%s' order by bs.start_km, bs.start_m";
    VLinkChild child = Section(162, t, p);
    // The INSERT ends with a blank.
    child.insert.format += L" ";
    child.widths = {{0, 180}};
    child.lookups = {LookupOf(5, L"select stype from ENU_POINT_OBJECT_TYPE where number in (33,34,35,36,45,100)")};
    return child;
}

// Tunnels: a new one is stored with the display type 35, which the grid
// neither shows nor changes.
VLinkChild Tunnels() {
    VSectionTexts p;
    // The shared stretch texts cover columns 0 to 3, so the name has to stay last, as column 4.
    p.rowKey = StretchKey;
    p.setList = StretchSet + L", name='$NEW_#4'";
    p.insertColumns = L"name, " + StretchColumns + L", enu_point_object_type_id";
    // The name comes first in the INSERT although it is the last column of the grid; this matches
    // insertColumns above.
    p.insertValues = L"'$NEW_#4', " + StretchValues + L", 35";
    p.select = L"select " + Stretch(L"ts.") + L", " + ColumnList({{L"ts.name", L"Название туннеля"}}) +
               L" from BLD_TUNNEL_SECTION ts inner join BLD_TUNNEL_SECTION_PERIOD tsp on "
               L"tsp.id=ts.BLD_TUNNEL_SECTION_PERIOD_ID inner join ADM_WAY w on w.id=tsp.ADM_WAY_ID inner "
               L"join ADM_DIRECTION d on d.id=w.ADM_DIRECTION_ID where tsp.start_date='%s' and w.code='%s' "
               L"and d.code='%s' order by ts.start_km, ts.start_m";
    return Section(165, L"BLD_TUNNEL_SECTION", p);
}

// Joins one section grid to the grid of its periods. The child is taken by value and moved on, and
// the assignment replaces the whole list, so the link ends up with exactly this one child.
void Add(std::vector<VGridLink>& links, int period, const std::string& name, VEmptyStart rule, VLinkChild child) {
    VGridLink link = PeriodLink(period, name, rule);
    link.children = {std::move(child)};
    links.push_back(std::move(link));
}

}  // namespace

// In each pair the section grid's number is one above that of its period grid, for example 128 and
// 129. The period grids are themselves filled by the way link under the same numbers, so a choice
// runs from way to period to sections.
void AddTopologyLinks(std::vector<VGridLink>& links) {
    Add(links, 128, "TPL_DIST_SECTION_PERIOD", VEmptyStart::Substitute, DistanceSections());
    Add(links, 236, "TPL_PCHU_SECTION_PERIOD", VEmptyStart::Substitute, PchuSections());
    Add(links, 239, "TPL_PD_SECTION_PERIOD", VEmptyStart::Substitute, PdSections());
    Add(links, 207, "TPL_PDB_SECTION_PERIOD", VEmptyStart::Substitute, PdbSections());
    Add(links, 131, "TPL_STATION_SECTION_PERIOD", VEmptyStart::Substitute, StationSections());
    // The one link here with the rule Leave; the others all pass Substitute.
    Add(links, 116, "TPL_NST_KM_PERIOD", VEmptyStart::Leave, NonStandardKilometres());
    Add(links, 176, "TPL_SWITCH_PERIOD/switches", VEmptyStart::Substitute, Switches(false));
    Add(links, 179, "TPL_SWITCH_PERIOD/crossings", VEmptyStart::Substitute, Switches(true));
    Add(links, 161, "BLD_BRIDGE_SECTION_PERIOD", VEmptyStart::Substitute, Bridges());
    Add(links, 164, "BLD_TUNNEL_SECTION_PERIOD", VEmptyStart::Substitute, Tunnels());
}
