// The way link: the selected main way gives forty grids their texts, the
// periods of every per-period table, the way's projects, its line classes and
// its curve break points. Every text takes the way code and the direction
// code.
#include "app/gridlinks/gridlinkparts.h"
#include "app/gridlinks/gridlinks.h"

namespace {

using K = VLinkKey;
using linkparts::Narrow;
// Names the values for the '%s' of each text, in order: way code first, then direction code. The
// two are both plain texts, so swapping them would raise no error but would find the wrong way or
// none.
const std::vector<VLinkKey> WaySlots{K::Way, K::Direction};

// Contains both '%s' of a statement. Each select, insert, update and delete below therefore has to
// include it exactly once; leaving it out or repeating it would no longer match the two entries of
// WaySlots.
const std::wstring WayId =
    L"(select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s'))";

// Gives all four statements the same slots, so the builders below only need to supply texts.
// Widths and lookups are left for the caller to add.
VLinkChild Texts(int id, const std::string& name, const std::wstring& select, const std::wstring& insert,
                 const std::wstring& update, const std::wstring& remove) {
    VLinkChild child;
    child.grid = {id};
    child.name = name;
    child.select = {select, WaySlots};
    child.insert = {insert, WaySlots};
    child.update = {update, WaySlots};
    child.remove = {remove, WaySlots};
    return child;
}

// A grid of the periods of a table, newest first; a period is identified by
// its start and end date texts, compared as they are, or as dates when
// asDates is set.
VLinkChild Periods(int id, const std::wstring& t, const std::string& page = "", bool asDates = false) {
    // The casts apply only to the comparison that finds the old row. The SELECT, the inserted
    // values and the SET list use the plain columns in either case.
    const std::wstring start = asDates ? L"cast(start_date as date)" : L"start_date";
    const std::wstring end = asDates ? L"cast(end_date as date)" : L"end_date";
    const std::wstring oldDates = start + L"='$OLD_#0' and " + end + L"='$OLD_#1'";
    // A page is appended to the name when one table feeds two grids: TPL_SWITCH_PERIOD with
    // "switches" becomes "TPL_SWITCH_PERIOD/switches". The statements do not depend on the page,
    // so both grids show and change the same periods.
    return Texts(id, page.empty() ? Narrow(t) : Narrow(t) + "/" + page,
                 L"select start_date as \"Дата начала\", end_date as \"Дата конца\" from " + t +
                     L" where ADM_WAY_ID=" + WayId + L" order by start_date descending",
                 L"insert into " + t + L" (ADM_WAY_ID, start_date, end_date) values (" + WayId +
                     L", '$NEW_#0', '$NEW_#1')",
                 L"update " + t + L" set start_date='$NEW_#0', end_date='$NEW_#1' where " + oldDates +
                     L" and ADM_WAY_ID=" + WayId,
                 L"delete from " + t + L" where " + oldDates + L" and ADM_WAY_ID=" + WayId);
}

// Planned speeds: the project variants of the way; a variant is deleted by
// its name alone and changed by its name and start.
VLinkChild SpeedProjects() {
    // Columns: 0 variant name, 1 and 2 the start, 3 and 4 the end. The end is no part of the
    // UPDATE's key, so it can be changed freely without affecting how the row is found.
    return Texts(133, "SPEED_PROJECT",
                 L"select var_name as \"Вариант\", start_km as \"Начало (км)\", start_m as \"Начало (м)\", end_km as "
                 L"\"Конец (км)\", end_m as \"Конец (м)\"  from SPEED_PROJECT where ADM_WAY_ID=" +
                     WayId + L" order by var_name",
                 L"insert into SPEED_PROJECT (ADM_WAY_ID, var_name, start_km, start_m, end_km, end_m) values (" + WayId +
                     L", '$NEW_#0', '$NEW_#1', '$NEW_#2', '$NEW_#3', '$NEW_#4')",
                 L"update SPEED_PROJECT set var_name='$NEW_#0', start_km='$NEW_#1', start_m='$NEW_#2', "
                 L"end_km='$NEW_#3', end_m='$NEW_#4' where var_name='$OLD_#0' and start_km='$OLD_#1' and "
                 L"start_m='$OLD_#2' and ADM_WAY_ID=" +
                     WayId,
                 L"delete from SPEED_PROJECT where var_name='$OLD_#0' and ADM_WAY_ID=" + WayId);
}

// The ruling gradient as the repairs show and choose it: its name, and the
// gradient in brackets unless it is 0.
std::wstring GradientText(const std::wstring& prefix) {
    // With the prefix "u." a gradient of 9 gives the name followed by " (9)", and 0 gives the name
    // alone. The prefix goes only before uklon, so a caller that joins several tables has to put
    // "u." before the result itself to qualify the name. A null gradient makes the whole text
    // null.
    return L"name || (case " + prefix + L"uklon when 0 then '' else ' (' || cast(" + prefix +
           L"uklon as varchar(10))  || ')'end)";
}

// The repairs of the way, identified by their dates and their start and end
// kilometres (columns 1, 2, 8 and 10).
VLinkChild Repairs() {
    // Used by both UPDATE and DELETE. The metres in columns 9 and 11 are not compared, so two
    // repairs with equal dates and kilometres on one way count as the same row.
    const std::wstring key =
        L"start_date='$OLD_#1' and end_date='$OLD_#2' and start_km='$OLD_#8' and end_km='$OLD_#10' and ADM_WAY_ID=" +
        WayId;
    // Columns: 0 type, 1 and 2 the dates, 3 and 4 the category before and after, 5 speed, 6
    // gradient, 7 pms, 8 to 11 the stretch. ENU_WAYCAT is joined twice, as cb and ca, because one
    // repair refers to two categories. All joins are inner ones, so a repair is listed only if its
    // type, both categories and its gradient exist.
    VLinkChild child = Texts(
        150, "REPAIR_PROJECT",
        L"select t.name as \"Тип\", start_date as \"Начало работ\", end_date as \"Окончание работ\", cb.name as "
        L"\"Категория до\", ca.name as \"Категория после\", speed_br as \"Скорость до\", u." +
            GradientText(L"u.") +
            L" as \"Рук. уклон\", pms as \"ПМС\", start_km as \"Начало (км)\", start_m as \"Начало (м)\", end_km as "
            L"\"Конец (км)\", end_m as \"Конец (м)\" from REPAIR_PROJECT inner join ENU_REPAIR_TYPE t on "
            L"REPAIR_PROJECT.ENU_REPAIR_TYPE_ID=t.ID inner join ENU_WAYCAT cb on cb.ID=REPAIR_PROJECT.category_br "
            L"inner join ENU_WAYCAT ca on ca.ID=REPAIR_PROJECT.category_ar inner join ENU_MANAGE_UKLON u on "
            L"u.id=enu_manage_uklon_id where ADM_WAY_ID=" +
            WayId + L" order by start_date descending",
        L"insert into REPAIR_PROJECT (ADM_WAY_ID, ENU_REPAIR_TYPE_ID, start_date, end_date, category_br, "
        L"category_ar, speed_br, enu_manage_uklon_id, pms, start_km, start_m, end_km, end_m) values (" +
            WayId +
            L", (select ID from ENU_REPAIR_TYPE where name='$NEW_#0'), '$NEW_#1', '$NEW_#2', (select ID from "
            L"ENU_WAYCAT where name='$NEW_#3'), (select ID from ENU_WAYCAT where name='$NEW_#4'), '$NEW_#5', (select "
            L"ID from ENU_MANAGE_UKLON where (" +
            GradientText(L"") +
            L")='$NEW_#6'), '$NEW_#7', '$NEW_#8', '$NEW_#9', '$NEW_#10', '$NEW_#11')",
        L"update REPAIR_PROJECT set ENU_REPAIR_TYPE_ID=(select ID from ENU_REPAIR_TYPE where name='$NEW_#0'), "
        L"start_date='$NEW_#1', end_date='$NEW_#2', category_br=(select cb.ID from ENU_WAYCAT cb where "
        L"cb.name='$NEW_#3'), category_ar=(select ca.ID from ENU_WAYCAT ca where ca.name='$NEW_#4'), "
        L"speed_br='$NEW_#5', enu_manage_uklon_id=(select ID from ENU_MANAGE_UKLON where (" +
            GradientText(L"") +
            L")='$NEW_#6'), pms='$NEW_#7', start_km='$NEW_#8', start_m='$NEW_#9', end_km='$NEW_#10', "
            L"end_m='$NEW_#11' where " +
            key,
        L"delete from REPAIR_PROJECT where " + key);
    child.widths = {{0, 220}, {3, 120}};
    // The choices must give exactly the texts that the INSERT and UPDATE search for. For column 6
    // this holds because the shown value, the choice and both subqueries are all built by
    // GradientText.
    child.lookups = {{0, {L"select name from ENU_REPAIR_TYPE", {}}},
                     {3, {L"select name from ENU_WAYCAT", {}}},
                     {4, {L"select name from ENU_WAYCAT", {}}},
                     {6, {L"select " + GradientText(L"") + L" from ENU_MANAGE_UKLON", {}}}};
    return child;
}

// Line class and specialisation of stretches of the way, not per period.
VLinkChild LineClasses() {
    // A stretch is found by its start alone, so its end, class and specialisation can be changed
    // in place. Two stretches of one way must not share a start, as an update would reach both.
    const std::wstring key = L"start_km='$OLD_#0' and start_m='$OLD_#1' and ADM_WAY_ID=" + WayId;
    // The outer joins keep a stretch in the list when it has no class or specialisation. Such a
    // row can arise from a text that matches no name, since the subqueries of INSERT and UPDATE
    // then store null. In the UPDATE "where" follows the closing bracket of the last subquery
    // directly.
    VLinkChild child = Texts(
        199, "APR_LINECLASS",
        L"select start_km as \"Начало (км)\", start_m as \"Начало (м)\", end_km as \"Конец (км)\", end_m as "
        L"\"Конец (м)\", c.name as \"Класс\", s.name as \"Специализация\" from APR_LINECLASS left join ENU_LINECLASS "
        L"c on c.ID=ENU_LINECLASS_ID left join ENU_SPECIAL_LINES s on s.ID=ENU_SPECIAL_LINES_ID where ADM_WAY_ID=" +
            WayId + L" order by start_km, start_m descending",
        L"insert into APR_LINECLASS (ADM_WAY_ID, start_km, start_m, end_km, end_m, enu_lineclass_id, "
        L"enu_special_lines_id) values (" +
            WayId +
            L", '$NEW_#0', '$NEW_#1', '$NEW_#2', '$NEW_#3', (select ID from ENU_LINECLASS where name='$NEW_#4'), "
            L"(select ID from ENU_SPECIAL_LINES where name='$NEW_#5'))",
        L"update APR_LINECLASS set start_km='$NEW_#0', start_m='$NEW_#1', end_km='$NEW_#2', end_m='$NEW_#3', "
        L"enu_lineclass_id=(select ID from ENU_LINECLASS where name='$NEW_#4'), enu_special_lines_id=(select ID "
        L"from ENU_SPECIAL_LINES where name='$NEW_#5')where " +
            key,
        L"delete from APR_LINECLASS where " + key);
    child.lookups = {{4, {L"select name from ENU_LINECLASS", {}}}, {5, {L"select name from ENU_SPECIAL_LINES", {}}}};
    return child;
}

// Periods of speeds for high-speed trains, one per train type.
VLinkChild TrainSpeedPeriods() {
    // The train type belongs to the key because periods of two types may have the same dates;
    // without it, changing one would change the other as well.
    const std::wstring key = L"start_date='$OLD_#0' and end_date='$OLD_#1' and ENU_TYPE_TRAIN_ID=(select ID from "
                             L"ENU_TYPE_TRAIN where ENU_TYPE_TRAIN.NAME='$OLD_#2') and ADM_WAY_ID=" +
                             WayId;
    // The SELECT reads the type's name through a subquery per row instead of a join, so a period
    // whose type is not found is still listed, with an empty type.
    VLinkChild child = Texts(
        196, "APR_SPEED_TR_PERIOD",
        L"select start_date as \"Дата начала\", end_date as \"Дата конца\", (select NAME from ENU_TYPE_TRAIN where "
        L"ENU_TYPE_TRAIN.ID=ENU_TYPE_TRAIN_ID) as \"Тип поезда\" from APR_SPEED_TR_PERIOD where ADM_WAY_ID=" +
            WayId + L" order by start_date descending",
        L"insert into APR_SPEED_TR_PERIOD (ADM_WAY_ID, start_date, end_date, ENU_TYPE_TRAIN_ID) values (" + WayId +
            L", '$NEW_#0', '$NEW_#1', (select ID from ENU_TYPE_TRAIN where ENU_TYPE_TRAIN.NAME='$NEW_#2'))",
        L"update APR_SPEED_TR_PERIOD set start_date='$NEW_#0', end_date='$NEW_#1', ENU_TYPE_TRAIN_ID=(select ID "
        L"from ENU_TYPE_TRAIN where ENU_TYPE_TRAIN.NAME='$NEW_#2') where " +
            key,
        L"delete from APR_SPEED_TR_PERIOD where " + key);
    // Types 1, 2 and 3 are only kept out of the choices. The SELECT does not filter them, so an
    // existing period of such a type would still be shown.
    child.lookups = {{2, {L"select name from enu_type_train where id not in (1,2,3)", {}}}};
    return child;
}

// Curve break points of one kind (0: wear, radius and gauge; 1: level); an
// update clears the point's row stamp.
VLinkChild CurvePoints(int id, int kind) {
    // Any kind other than 0 gets the level columns, while the number itself goes into the
    // statements as ptype. A third kind would need its own columns, values, SET list and key.
    const bool plan = kind == 0;
    const std::wstring k = std::to_wstring(kind);
    // The columns, values, SET list, key and captions are parallel lists in grid order. A new
    // column has to be added to all five at the same position, with matching placeholder numbers.
    const std::wstring columns = plan ? L"km, m, izn, riht, shab" : L"km, m, urov";
    const std::wstring values =
        plan ? L"'$NEW_#0', '$NEW_#1', '$NEW_#2', '$NEW_#3', '$NEW_#4'" : L"'$NEW_#0', '$NEW_#1', '$NEW_#2'";
    const std::wstring set = plan ? L"km='$NEW_#0', m='$NEW_#1', izn='$NEW_#2', riht='$NEW_#3', shab='$NEW_#4'"
                                  : L"km='$NEW_#0', m='$NEW_#1', urov='$NEW_#2'";
    // The key compares every shown column, not only the place, so two points at the same kilometre
    // and metre are told apart by their measured values.
    const std::wstring key =
        plan ? L"km='$OLD_#0' and m='$OLD_#1' and izn='$OLD_#2' and riht='$OLD_#3' and shab='$OLD_#4'"
             : L"km='$OLD_#0' and m='$OLD_#1' and urov='$OLD_#2'";
    // Both grids use one table. The ptype condition in the SELECT, UPDATE and DELETE keeps each
    // grid to its own points, and the INSERT stores the kind so that a new point appears in the
    // grid where it was entered.
    return Texts(id, plan ? "APR_CRV_POINTS/plan" : "APR_CRV_POINTS/level",
                 L"select km as \"Координата (км)\", m as \"Координата (м)\", " +
                     std::wstring(plan ? L"izn as \"Износ\", riht as \"Радиус\", shab as \"ШК\""
                                       : L"urov as \"Уровень\"") +
                     L" from APR_CRV_POINTS where ptype = " + k + L" and ADM_WAY_ID=" + WayId + L" order by km, m",
                 L"insert into APR_CRV_POINTS(ptype, ADM_WAY_ID, " + columns + L") values (" + k + L", " + WayId +
                     L", " + values + L")",
                 L"update APR_CRV_POINTS set " + set + L", rowstamp=NULL where ptype=" + k + L" and " + key +
                     L" and ADM_WAY_ID=" + WayId,
                 L"delete from APR_CRV_POINTS where ptype = " + k + L" and " + key + L" and ADM_WAY_ID=" + WayId);
}

}  // namespace

// Appends one link whose parent is grid 99. The direction code is taken from the selected row of
// grid 98 and the way code from that of grid 99. The direction stands first in this list of keys,
// but the texts take their values in the order of WaySlots, way first.
void AddWayLink(std::vector<VGridLink>& links) {
    VGridLink way{.parent = 99,
                  .name = "ADM_WAY",
                  .test = VLinkTest::Ancestors,
                  .ancestors = {98, 94},
                  .keys = {{K::Direction, 98, 0, VKeyRow::Selected}, {K::Way, 99, 0, VKeyRow::Selected}},
                  .updatesWayInfo = true};
    // Several of these period grids are in turn the parents of the section grids added by
    // AddTopologyLinks, for example 128 and 176, so number and name have to agree in both places.
    // The two switch entries share a table and differ in grid and page. Grids 185 and 211 are the
    // two that compare their periods as dates.
    way.children = {
        Periods(128, L"TPL_DIST_SECTION_PERIOD"),
        Periods(236, L"TPL_PCHU_SECTION_PERIOD"),
        Periods(239, L"TPL_PD_SECTION_PERIOD"),
        Periods(207, L"TPL_PDB_SECTION_PERIOD"),
        Periods(131, L"TPL_STATION_SECTION_PERIOD"),
        Periods(100, L"APR_SPEED_PERIOD"),
        Periods(103, L"APR_TEMPSPEED_PERIOD"),
        SpeedProjects(),
        Periods(107, L"APR_NORMA_WIDTH_PERIOD"),
        Periods(110, L"APR_NORMA_LEVEL_PERIOD"),
        Periods(113, L"APR_WAYCAT_PERIOD"),
        Periods(225, L"APR_WAYCLASS_PERIOD"),
        Periods(116, L"TPL_NST_KM_PERIOD"),
        Periods(119, L"APR_PROFMARKS_PERIOD"),
        Periods(122, L"APR_CHECK_SECTIONS_PERIOD"),
        Periods(125, L"APR_CROSSTIE_PERIOD"),
        Periods(136, L"APR_CROSSINGS_PERIOD"),
        Periods(139, L"APR_RAILS_SECTIONS_PERIOD"),
        Periods(142, L"APR_RAILS_BRACE_PERIOD"),
        Periods(145, L"APR_LONG_RAILS_PERIOD"),
        Repairs(),
        LineClasses(),
        Periods(161, L"BLD_BRIDGE_SECTION_PERIOD"),
        Periods(164, L"BLD_TUNNEL_SECTION_PERIOD"),
        Periods(167, L"APR_BOLTSLOT_PERIOD"),
        Periods(170, L"APR_STRAIGHT_SIDE_PERIOD"),
        Periods(173, L"APR_TRAFFIC_PERIOD"),
        Periods(176, L"TPL_SWITCH_PERIOD", "switches"),
        Periods(179, L"TPL_SWITCH_PERIOD", "crossings"),
        Periods(182, L"APR_CHAM_JOINT_PERIOD"),
        Periods(215, L"APR_INSULATED_JOINT_PERIOD"),
        TrainSpeedPeriods(),
        Periods(218, L"APR_RFID_PERIOD"),
        Periods(200, L"APR_POINT_TO_OBJECT_PERIOD"),
        Periods(221, L"APR_DEFORM_SUBGRADE_PERIOD"),
        Periods(227, L"APR_GNSS_PERIOD"),
        Periods(185, L"APR_CURVE_PERIOD", "", true),
        Periods(211, L"APR_ZLINE_PERIOD", "", true),
        CurvePoints(230, 0),
        CurvePoints(231, 1),
    };
    links.push_back(way);
}
