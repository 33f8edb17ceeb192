// The way link's texts: the period grids below a way and the way's own grids.
#include "grid_templates_build.h"

namespace gridtemplates {

void AddWayPeriods(Table& table) {
    // Finds the way's id by two %s, the way code and then the direction code, in that order. The
    // direction is needed because the way is looked up by its code within one direction. These
    // grids list the periods themselves, so no date key is involved.
    const std::wstring way = L"(select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from "
                             L"ADM_DIRECTION where code='%s'))";
    // Registers the four texts of one period grid. Grid name and table are separate parameters
    // because two grids may share a table. With ownChanges set, update and delete compare the
    // dates in another way; select and insert are the same in both cases. It captures way by
    // reference, which holds because it is called within this function alone.
    auto family = [&](const std::string& grid, const std::wstring& t, bool ownChanges) {
        // The latest period comes first. Cells 0 and 1 are the start and end date, which the other
        // three texts refer to.
        table.Add(grid, "select", WayKeys,
                  L"select start_date as \"Дата начала\", end_date as \"Дата конца\" from " + t +
                      L" where ADM_WAY_ID=" + way + L" order by start_date descending");
        table.Add(grid, "insert", WayKeys,
                  L"insert into " + t + L" (ADM_WAY_ID, start_date, end_date) values (" + way +
                      L", '$NEW_#0', '$NEW_#1')");
        // Here the stored dates are cut to the day before the comparison. A stored start of
        // 2020-01-01 10:30 thus matches an old cell of '2020-01-01', which a plain comparison
        // would miss.
        if (ownChanges) {
            table.Add(grid, "update", WayKeys,
                      L"update " + t +
                          L" set start_date='$NEW_#0', end_date='$NEW_#1' where cast(start_date as date)='$OLD_#0' "
                          L"and cast(end_date as date)='$OLD_#1' and ADM_WAY_ID=" +
                          way);
            table.Add(grid, "delete", WayKeys,
                      L"delete from " + t +
                          L" where cast(start_date as date)='$OLD_#0' and cast(end_date as date)='$OLD_#1' and "
                          L"ADM_WAY_ID=" +
                          way);
        } else {
            // Compares the stored dates as they are, so the old cells must equal them in full.
            // Both dates and the way together pick the row.
            table.Add(grid, "update", WayKeys,
                      L"update " + t +
                          L" set start_date='$NEW_#0', end_date='$NEW_#1' where start_date='$OLD_#0' and "
                          L"end_date='$OLD_#1' and ADM_WAY_ID=" +
                          way);
            table.Add(grid, "delete", WayKeys,
                      L"delete from " + t + L" where start_date='$OLD_#0' and end_date='$OLD_#1' and ADM_WAY_ID=" +
                          way);
        }
    };
    // For these tables the grid is named like its table, so Narrow of the table name serves as the
    // grid name. A new period table of this kind needs just one more entry here.
    for (const wchar_t* t :
         {L"TPL_DIST_SECTION_PERIOD", L"TPL_PCHU_SECTION_PERIOD", L"TPL_PD_SECTION_PERIOD", L"TPL_PDB_SECTION_PERIOD",
          L"TPL_STATION_SECTION_PERIOD", L"APR_SPEED_PERIOD", L"APR_TEMPSPEED_PERIOD", L"APR_NORMA_WIDTH_PERIOD",
          L"APR_NORMA_LEVEL_PERIOD", L"APR_WAYCAT_PERIOD", L"APR_WAYCLASS_PERIOD", L"TPL_NST_KM_PERIOD",
          L"APR_PROFMARKS_PERIOD", L"APR_CHECK_SECTIONS_PERIOD", L"APR_CROSSTIE_PERIOD", L"APR_CROSSINGS_PERIOD",
          L"APR_RAILS_SECTIONS_PERIOD", L"APR_RAILS_BRACE_PERIOD", L"APR_LONG_RAILS_PERIOD",
          L"BLD_BRIDGE_SECTION_PERIOD", L"BLD_TUNNEL_SECTION_PERIOD", L"APR_BOLTSLOT_PERIOD",
          L"APR_STRAIGHT_SIDE_PERIOD", L"APR_TRAFFIC_PERIOD"})
        family(Narrow(t), t, false);
    // Two grids over one table with identical texts: a period added through one of them is also
    // listed by the other. The part after the slash keeps their names apart and does not reach the
    // SQL.
    family("TPL_SWITCH_PERIOD/switches", L"TPL_SWITCH_PERIOD", false);
    family("TPL_SWITCH_PERIOD/crossings", L"TPL_SWITCH_PERIOD", false);
    for (const wchar_t* t : {L"APR_CHAM_JOINT_PERIOD", L"APR_INSULATED_JOINT_PERIOD", L"APR_RFID_PERIOD",
                             L"APR_POINT_TO_OBJECT_PERIOD", L"APR_DEFORM_SUBGRADE_PERIOD", L"APR_GNSS_PERIOD"})
        family(Narrow(t), t, false);
    // The two tables whose update and delete compare whole days.
    family("APR_CURVE_PERIOD", L"APR_CURVE_PERIOD", true);
    family("APR_ZLINE_PERIOD", L"APR_ZLINE_PERIOD", true);

    // The variant name is cell 0, so the coordinates are cells 1 to 4, one later than in the
    // stretch grids. The update finds its row by the old variant and the old start. The rows hang
    // directly on the way, without a period, so WayKeys with its two %s is enough.
    table.Four("SPEED_PROJECT", WayKeys,
               LR"~(select var_name as "Вариант", start_km as "Начало (км)", start_m as "Начало (м)", end_km as "Конец (км)", end_m as "Конец (м)"  from SPEED_PROJECT where ADM_WAY_ID=(select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s')) order by var_name)~",
               LR"~(insert into SPEED_PROJECT (ADM_WAY_ID, var_name, start_km, start_m, end_km, end_m) values ((select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s')), '$NEW_#0', '$NEW_#1', '$NEW_#2', '$NEW_#3', '$NEW_#4'))~",
               LR"~(update SPEED_PROJECT set var_name='$NEW_#0', start_km='$NEW_#1', start_m='$NEW_#2', end_km='$NEW_#3', end_m='$NEW_#4' where var_name='$OLD_#0' and start_km='$OLD_#1' and start_m='$OLD_#2' and ADM_WAY_ID=(select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s')))~",
               LR"~(delete from SPEED_PROJECT where var_name='$OLD_#0' and ADM_WAY_ID=(select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s')))~");

    // Twelve cells, 0 to 11. ENU_WAYCAT is joined twice, as cb for the category before the work
    // and ca for the one after, since one row needs two names from it. The slope in cell 6 is
    // shown as a composed text: name A with uklon 9 reads "A (9)", and with uklon 0 just "A".
    // Insert and update compose the same text for each enumeration row to find its id. A row is
    // recognised by both dates and both kilometres, cells 1, 2, 8 and 10.
    table.Four("REPAIR_PROJECT", WayKeys,
               LR"~(select t.name as "Тип", start_date as "Начало работ", end_date as "Окончание работ", cb.name as "Категория до", ca.name as "Категория после", speed_br as "Скорость до", u.name || (case u.uklon when 0 then '' else ' (' || cast(u.uklon as varchar(5))  || ')'end) as "Рук. уклон", pms as "ПМС", start_km as "Начало (км)", start_m as "Начало (м)", end_km as "Конец (км)", end_m as "Конец (м)" from REPAIR_PROJECT inner join ENU_REPAIR_TYPE t on REPAIR_PROJECT.ENU_REPAIR_TYPE_ID=t.ID inner join ENU_WAYCAT cb on cb.ID=REPAIR_PROJECT.category_br inner join ENU_WAYCAT ca on ca.ID=REPAIR_PROJECT.category_ar inner join ENU_MANAGE_UKLON u on u.id=enu_manage_uklon_id where ADM_WAY_ID=(select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s')) order by start_date descending)~",
               LR"~(insert into REPAIR_PROJECT (ADM_WAY_ID, ENU_REPAIR_TYPE_ID, start_date, end_date, category_br, category_ar, speed_br, enu_manage_uklon_id, pms, start_km, start_m, end_km, end_m) values ((select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s')), (select ID from ENU_REPAIR_TYPE where name='$NEW_#0'), '$NEW_#1', '$NEW_#2', (select ID from ENU_WAYCAT where name='$NEW_#3'), (select ID from ENU_WAYCAT where name='$NEW_#4'), '$NEW_#5', (select ID from ENU_MANAGE_UKLON where (name || (case uklon when 0 then '' else ' (' || cast(uklon as varchar(5))  || ')'end))='$NEW_#6'), '$NEW_#7', '$NEW_#8', '$NEW_#9', '$NEW_#10', '$NEW_#11'))~",
               LR"~(update REPAIR_PROJECT set ENU_REPAIR_TYPE_ID=(select ID from ENU_REPAIR_TYPE where name='$NEW_#0'), start_date='$NEW_#1', end_date='$NEW_#2', category_br=(select cb.ID from ENU_WAYCAT cb where cb.name='$NEW_#3'), category_ar=(select ca.ID from ENU_WAYCAT ca where ca.name='$NEW_#4'), speed_br='$NEW_#5', enu_manage_uklon_id=(select ID from ENU_MANAGE_UKLON where (name || (case uklon when 0 then '' else ' (' || cast(uklon as varchar(10))  || ')'end))='$NEW_#6'), pms='$NEW_#7', start_km='$NEW_#8', start_m='$NEW_#9', end_km='$NEW_#10', end_m='$NEW_#11' where start_date='$OLD_#1' and end_date='$OLD_#2' and start_km='$OLD_#8' and end_km='$OLD_#10' and ADM_WAY_ID=(select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s')))~",
               LR"~(delete from REPAIR_PROJECT where start_date='$OLD_#1' and end_date='$OLD_#2' and start_km='$OLD_#8' and end_km='$OLD_#10' and ADM_WAY_ID=(select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s')))~");
    table.Lookup("REPAIR_PROJECT", 0, L"select name from ENU_REPAIR_TYPE");
    // Columns 3 and 4 take their names from the same enumeration, because the category before and
    // after the work are both ids in ENU_WAYCAT.
    table.Lookup("REPAIR_PROJECT", 3, L"select name from ENU_WAYCAT");
    table.Lookup("REPAIR_PROJECT", 4, L"select name from ENU_WAYCAT");
    // Must compose the slope text just as the insert and update of this grid do, bracket and blank
    // included. If the format changed here alone, a chosen text would match no row and the id
    // would come out as NULL.
    table.Lookup("REPAIR_PROJECT", 6,
                 LR"~(select name || (case uklon when 0 then '' else ' (' || cast(uklon as varchar(10))  || ')'end) from ENU_MANAGE_UKLON)~");

    // Left joins keep a stretch in the list when its class or specialisation is not set. In the
    // sort, "descending" applies to start_m alone: starts at 5 km 100 m, 5 km 900 m and 6 km 0 m
    // are listed as 5/900, 5/100, 6/0. Update and delete find the row by its old start on the way.
    table.Four("APR_LINECLASS", WayKeys,
               LR"~(select start_km as "Начало (км)", start_m as "Начало (м)", end_km as "Конец (км)", end_m as "Конец (м)", c.name as "Класс", s.name as "Специализация" from APR_LINECLASS left join ENU_LINECLASS c on c.ID=ENU_LINECLASS_ID left join ENU_SPECIAL_LINES s on s.ID=ENU_SPECIAL_LINES_ID where ADM_WAY_ID=(select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s')) order by start_km, start_m descending)~",
               LR"~(insert into APR_LINECLASS (ADM_WAY_ID, start_km, start_m, end_km, end_m, enu_lineclass_id, enu_special_lines_id) values ((select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s')), '$NEW_#0', '$NEW_#1', '$NEW_#2', '$NEW_#3', (select ID from ENU_LINECLASS where name='$NEW_#4'), (select ID from ENU_SPECIAL_LINES where name='$NEW_#5')))~",
               LR"~(update APR_LINECLASS set start_km='$NEW_#0', start_m='$NEW_#1', end_km='$NEW_#2', end_m='$NEW_#3', enu_lineclass_id=(select ID from ENU_LINECLASS where name='$NEW_#4'), enu_special_lines_id=(select ID from ENU_SPECIAL_LINES where name='$NEW_#5')where start_km='$OLD_#0' and start_m='$OLD_#1' and ADM_WAY_ID=(select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s')))~",
               LR"~(delete from APR_LINECLASS where start_km='$OLD_#0' and start_m='$OLD_#1' and ADM_WAY_ID=(select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s')))~");
    table.Lookup("APR_LINECLASS", 4, L"select name from ENU_LINECLASS");
    table.Lookup("APR_LINECLASS", 5, L"select name from ENU_SPECIAL_LINES");

    // The train type is part of what identifies a period here, so periods with the same dates can
    // exist side by side for different types. Update and delete therefore compare cell 2 as well
    // as the dates. The grid APR_SPEED_TR later picks its period by start date, train type, way
    // and direction.
    table.Four("APR_SPEED_TR_PERIOD", WayKeys,
               LR"~(select start_date as "Дата начала", end_date as "Дата конца", (select NAME from ENU_TYPE_TRAIN where ENU_TYPE_TRAIN.ID=ENU_TYPE_TRAIN_ID) as "Тип поезда" from APR_SPEED_TR_PERIOD where ADM_WAY_ID=(select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s')) order by start_date descending)~",
               LR"~(insert into APR_SPEED_TR_PERIOD (ADM_WAY_ID, start_date, end_date, ENU_TYPE_TRAIN_ID) values ((select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s')), '$NEW_#0', '$NEW_#1', (select ID from ENU_TYPE_TRAIN where ENU_TYPE_TRAIN.NAME='$NEW_#2')))~",
               LR"~(update APR_SPEED_TR_PERIOD set start_date='$NEW_#0', end_date='$NEW_#1', ENU_TYPE_TRAIN_ID=(select ID from ENU_TYPE_TRAIN where ENU_TYPE_TRAIN.NAME='$NEW_#2') where start_date='$OLD_#0' and end_date='$OLD_#1' and ENU_TYPE_TRAIN_ID=(select ID from ENU_TYPE_TRAIN where ENU_TYPE_TRAIN.NAME='$OLD_#2') and ADM_WAY_ID=(select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s')))~",
               LR"~(delete from APR_SPEED_TR_PERIOD where start_date='$OLD_#0' and end_date='$OLD_#1' and ENU_TYPE_TRAIN_ID=(select ID from ENU_TYPE_TRAIN where ENU_TYPE_TRAIN.NAME='$OLD_#2') and ADM_WAY_ID=(select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s')))~");
    // Three ids are left out of the list by number. The select still shows the name of such a type
    // if a period refers to it.
    table.Lookup("APR_SPEED_TR_PERIOD", 2, L"select name from enu_type_train where id not in (1,2,3)");

    // Plan and level points share one table and are divided by ptype, 0 for plan and 1 for level.
    // The value is a literal in all four texts, so a row added in this grid is listed here and not
    // in the other. Update and delete compare all five old cells, which tells apart points at the
    // same coordinate with different values. The update also sets rowstamp to NULL, a column that
    // the insert does not name.
    table.Four("APR_CRV_POINTS/plan", WayKeys,
               LR"~(select km as "Координата (км)", m as "Координата (м)", izn as "Износ", riht as "Радиус", shab as "ШК" from APR_CRV_POINTS where ptype = 0 and ADM_WAY_ID=(select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s')) order by km, m)~",
               LR"~(insert into APR_CRV_POINTS(ptype, ADM_WAY_ID, km, m, izn, riht, shab) values (0, (select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s')), '$NEW_#0', '$NEW_#1', '$NEW_#2', '$NEW_#3', '$NEW_#4'))~",
               LR"~(update APR_CRV_POINTS set km='$NEW_#0', m='$NEW_#1', izn='$NEW_#2', riht='$NEW_#3', shab='$NEW_#4', rowstamp=NULL where ptype=0 and km='$OLD_#0' and m='$OLD_#1' and izn='$OLD_#2' and riht='$OLD_#3' and shab='$OLD_#4' and ADM_WAY_ID=(select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s')))~",
               LR"~(delete from APR_CRV_POINTS where ptype = 0 and km='$OLD_#0' and m='$OLD_#1' and izn='$OLD_#2' and riht='$OLD_#3' and shab='$OLD_#4' and ADM_WAY_ID=(select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s')))~");
    // The counterpart for ptype 1, with the level in cell 2 as its one value. The key again takes
    // in all the shown cells, here three. Any change to the ptype literal has to be made in all
    // four texts together, or rows would be written where this grid doesn't read them.
    table.Four("APR_CRV_POINTS/level", WayKeys,
               LR"~(select km as "Координата (км)", m as "Координата (м)", urov as "Уровень" from APR_CRV_POINTS where ptype = 1 and ADM_WAY_ID=(select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s')) order by km, m)~",
               LR"~(insert into APR_CRV_POINTS(ptype, ADM_WAY_ID, km, m, urov) values (1, (select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s')), '$NEW_#0', '$NEW_#1', '$NEW_#2'))~",
               LR"~(update APR_CRV_POINTS set km='$NEW_#0', m='$NEW_#1', urov='$NEW_#2', rowstamp=NULL where ptype=1 and km='$OLD_#0' and m='$OLD_#1' and urov='$OLD_#2' and ADM_WAY_ID=(select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s')))~",
               LR"~(delete from APR_CRV_POINTS where ptype = 1 and km='$OLD_#0' and m='$OLD_#1' and urov='$OLD_#2' and ADM_WAY_ID=(select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s')))~");
}

}  // namespace gridtemplates
