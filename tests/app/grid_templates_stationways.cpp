// The texts of the station ways.
#include "grid_templates_build.h"

namespace gridtemplates {

// Registers the grids from a station's parks down to the ways, objects, pickets and points in
// them. No ids are passed in: each statement finds its parent through nested subqueries on names
// and codes. Key lists follow the %s markers from left to right, so a key is repeated wherever its
// marker occurs again, and statements with different marker orders are added one by one instead of
// through Four.
void AddStationWays(Table& table) {
    // Position 0 is the name and position 1 the type. The insert names the type first, so $NEW_#1
    // comes before $NEW_#0 there; the numbers follow the select list, not the order in the
    // statement. Name and old type together identify a park within its station.
    table.Four("STW_PARK", {Key::Station},
               LR"~(select p.name  as "Имя", pt.ptype as "Тип" from STW_PARK p inner join ENU_PARK_TYPE pt on pt.id=p.ENU_PARK_TYPE_ID where p.ADM_STATION_ID=(select id from ADM_STATION where code='%s') )~",
               LR"~(insert into STW_PARK (ENU_PARK_TYPE_ID, ADM_STATION_ID, name) values ((select id from ENU_PARK_TYPE where ptype='$NEW_#1'),(select id from ADM_STATION where code='%s'), '$NEW_#0'))~",
               LR"~(update STW_PARK set ENU_PARK_TYPE_ID=(select id from ENU_PARK_TYPE where ptype='$NEW_#1'), name='$NEW_#0' where ENU_PARK_TYPE_ID=(select id from ENU_PARK_TYPE where ptype='$OLD_#1') and ADM_STATION_ID=(select id from ADM_STATION where code='%s') and name='$OLD_#0')~",
               LR"~(delete from STW_PARK where ENU_PARK_TYPE_ID=(select id from ENU_PARK_TYPE where ptype='$OLD_#1') and ADM_STATION_ID=(select id from ADM_STATION where code='%s') and name='$OLD_#0')~");
    // Offers the ptype texts that the writes translate back into ENU_PARK_TYPE ids.
    table.Lookup("STW_PARK", 1, L"select ptype from ENU_PARK_TYPE");

    // The park comes before the station because the station condition is nested inside the park
    // subquery, so its marker is met second.
    const Keys park = {Key::Park, Key::Station};
    // A park name is looked up within its station, so equal names at two stations do not clash.
    // Two parks of one station with the same name would make the subquery return two rows and the
    // statement fail.
    table.Four("STW_WAY", park,
               LR"~(select sw.code as "Код", wt.wtype as "Тип"  from STW_WAY sw inner join ENU_WAY_TYPE wt on wt.id=sw.ENU_WAY_TYPE_ID where sw.STW_PARK_ID=(select id from STW_PARK p where p.name='%s' and p.ADM_STATION_ID=(select id from ADM_STATION where code='%s')) )~",
               LR"~(insert into STW_WAY (code, ENU_WAY_TYPE_ID, STW_PARK_ID) values ('$NEW_#0', (select id from ENU_WAY_TYPE where wtype='$NEW_#1'),(select id from STW_PARK where name='%s' and ADM_STATION_ID=(select id from ADM_STATION where code='%s'))))~",
               LR"~(update STW_WAY set code='$NEW_#0', ENU_WAY_TYPE_ID=(select id from ENU_WAY_TYPE where wtype='$NEW_#1') where code='$OLD_#0' and ENU_WAY_TYPE_ID=(select id from ENU_WAY_TYPE where wtype='$OLD_#1') and STW_PARK_ID=(select id from STW_PARK where name='%s' and ADM_STATION_ID=(select id from ADM_STATION where code='%s')))~",
               LR"~(delete from STW_WAY where ENU_WAY_TYPE_ID=(select id from ENU_WAY_TYPE where wtype='$OLD_#1') and STW_PARK_ID=(select id from STW_PARK where name='%s' and ADM_STATION_ID=(select id from ADM_STATION where code='%s')) and code='$OLD_#0')~");
    table.Lookup("STW_WAY", 1, L"select wtype from ENU_WAY_TYPE");

    // The length is not part of the row key; name and old type find the object, and the update can
    // change all three columns.
    table.Four("STW_OBJECT", park,
               LR"~(select so.name as "Имя", ot.stype as "Тип", so.len as "Длина" from STW_OBJECT so, ENU_OBJECT_TYPE ot where ot.id=so.ENU_OBJECT_TYPE_ID and so.STW_PARK_ID=(select id from STW_PARK where name='%s' and ADM_STATION_ID=(select id from ADM_STATION where code='%s')))~",
               LR"~(insert into STW_OBJECT (name, ENU_OBJECT_TYPE_ID, STW_PARK_ID, len) values ('$NEW_#0',(select id from ENU_OBJECT_TYPE where stype='$NEW_#1'),(select id from STW_PARK where name='%s' and ADM_STATION_ID=(select id from ADM_STATION where code='%s')), '$NEW_#2'))~",
               LR"~(update STW_OBJECT set name='$NEW_#0', ENU_OBJECT_TYPE_ID=(select id from ENU_OBJECT_TYPE where stype='$NEW_#1'), len='$NEW_#2' where name='$OLD_#0' and ENU_OBJECT_TYPE_ID=(select id from ENU_OBJECT_TYPE where stype='$OLD_#1') and STW_PARK_ID=(select id from STW_PARK where name='%s' and ADM_STATION_ID=(select id from ADM_STATION where code='%s')))~",
               LR"~(delete from STW_OBJECT where name='$OLD_#0' and ENU_OBJECT_TYPE_ID=(select id from ENU_OBJECT_TYPE where stype='$OLD_#1') and STW_PARK_ID=(select id from STW_PARK where name='%s' and ADM_STATION_ID=(select id from ADM_STATION where code='%s')))~");
    table.Lookup("STW_OBJECT", 1, L"select stype from ENU_OBJECT_TYPE");

    // Runs from the inside out: way code, park name, station code. A code is looked up within its
    // park, and a park within its station.
    const Keys way = {Key::StationWay, Key::Park, Key::Station};
    // For texts that resolve the way first, with three markers, and then an object of the same
    // park, which takes the park and station again.
    const Keys twice = {Key::StationWay, Key::Park, Key::Station, Key::Park, Key::Station};
    // The object is shown as name, blank, type: "A1" of type "B" reads "A1 B". The insert, update,
    // delete and lookup build the same expression to find the object again, so a change of the
    // separator has to be made in all of them. The condition so.STW_PARK_ID=sw.STW_PARK_ID limits
    // the list to objects in the park of the way, as the insert does.
    table.Add("STW_POINT_TO_OBJECT", "select", way,
              LR"~(select pto.km as "Км", pto.m as "М", so.name || ' ' || ot.stype as "Объект", pot.stype as"Отображать как", o.name as "Сторона", pto.height_apr as "Высота апр. (см)" from STW_POINT_TO_OBJECT pto, ENU_POINT_OBJECT_TYPE pot, STW_OBJECT so, ENU_OBJECT_TYPE ot, STW_WAY sw, ENU_SIDE o where pot.id=pto.ENU_POINT_OBJECT_TYPE_ID and so.id=pto.STW_OBJECT_ID and ot.id=so.ENU_OBJECT_TYPE_ID and sw.id=pto.STW_WAY_ID and sw.code='%s' and so.STW_PARK_ID=sw.STW_PARK_ID and o.ID=pto.ENU_SIDE_ID and sw.STW_PARK_ID=(select id from STW_PARK where name='%s' and ADM_STATION_ID=(select id from ADM_STATION where code='%s')))~");
    // The markers come as way, park, station for STW_WAY_ID and then park, station for
    // STW_OBJECT_ID, which is the order of twice. The columns filled from $NEW_ values need no
    // key.
    table.Add("STW_POINT_TO_OBJECT", "insert", twice,
              LR"~(insert into STW_POINT_TO_OBJECT (km,m,STW_WAY_ID,STW_OBJECT_ID,ENU_POINT_OBJECT_TYPE_ID, ENU_SIDE_ID, height_apr) values ('$NEW_#0', '$NEW_#1',(select id from STW_WAY where code='%s' and STW_PARK_ID=(select id from STW_PARK where name='%s' and ADM_STATION_ID=(select id from ADM_STATION where code='%s'))),(select so.id from STW_OBJECT so, ENU_OBJECT_TYPE ot where ot.id=so.ENU_OBJECT_TYPE_ID and (so.name || ' ' || ot.stype)='$NEW_#2' and STW_PARK_ID=(select id from STW_PARK where name='%s' and ADM_STATION_ID=(select id from ADM_STATION where code='%s'))),(select id from ENU_POINT_OBJECT_TYPE where stype='$NEW_#3'), (select ID from ENU_SIDE where name='$NEW_#4'), '$NEW_#5'))~");
    // Seven markers: park and station for the new object in the set list, then way, park and
    // station for the way, then park and station for the old object. The set list precedes the
    // where clause, so the list begins with the park and twice cannot be used. The row is found by
    // way, old object and old display type; km and m are not compared.
    table.Add("STW_POINT_TO_OBJECT", "update",
              {Key::Park, Key::Station, Key::StationWay, Key::Park, Key::Station, Key::Park, Key::Station},
              LR"~(update STW_POINT_TO_OBJECT set km='$NEW_#0', m='$NEW_#1', STW_OBJECT_ID=(select so.id from STW_OBJECT so, ENU_OBJECT_TYPE ot where ot.id=so.ENU_OBJECT_TYPE_ID and (so.name || ' ' || ot.stype)='$NEW_#2' and STW_PARK_ID=(select id from STW_PARK where name='%s' and ADM_STATION_ID=(select id from ADM_STATION where code='%s'))), ENU_POINT_OBJECT_TYPE_ID=(select id from ENU_POINT_OBJECT_TYPE where stype='$NEW_#3'), ENU_SIDE_ID=(select ID from ENU_SIDE where name='$NEW_#4'), height_apr='$NEW_#5' where STW_WAY_ID=(select id from STW_WAY where code='%s' and STW_PARK_ID=(select id from STW_PARK where name='%s' and ADM_STATION_ID=(select id from ADM_STATION where code='%s'))) and STW_OBJECT_ID=(select so.id from STW_OBJECT so, ENU_OBJECT_TYPE ot where ot.id=so.ENU_OBJECT_TYPE_ID and (so.name || ' ' || ot.stype)='$OLD_#2' and STW_PARK_ID=(select id from STW_PARK where name='%s' and ADM_STATION_ID=(select id from ADM_STATION where code='%s'))) and ENU_POINT_OBJECT_TYPE_ID=(select id from ENU_POINT_OBJECT_TYPE where stype='$OLD_#3'))~");
    // The where clause names the way before the object, so the order of twice fits here as well.
    table.Add("STW_POINT_TO_OBJECT", "delete", twice,
              LR"~(delete from STW_POINT_TO_OBJECT where STW_WAY_ID=(select id from STW_WAY where code='%s' and STW_PARK_ID=(select id from STW_PARK where name='%s' and ADM_STATION_ID=(select id from ADM_STATION where code='%s'))) and STW_OBJECT_ID=(select so.id from STW_OBJECT so, ENU_OBJECT_TYPE ot where ot.id=so.ENU_OBJECT_TYPE_ID and (so.name || ' ' || ot.stype)='$OLD_#2' and STW_PARK_ID=(select id from STW_PARK where name='%s' and ADM_STATION_ID=(select id from ADM_STATION where code='%s'))) and ENU_POINT_OBJECT_TYPE_ID=(select id from ENU_POINT_OBJECT_TYPE where stype='$OLD_#3'))~");
    // The one lookup here that depends on the parent: it lists the objects of the current park and
    // so carries two markers and a key list. Ordering by 1 sorts by the combined text.
    table.Lookup("STW_POINT_TO_OBJECT", 2,
                 LR"~(select so.name || ' ' || ot.stype from STW_OBJECT so, ENU_OBJECT_TYPE ot where ot.id=so.ENU_OBJECT_TYPE_ID and so.STW_PARK_ID=(select p.id from STW_PARK p inner join ADM_STATION s on s.ID=p.ADM_STATION_ID where p.name='%s' and s.code='%s') order by 1)~",
                 park);
    // Sorted by the number column of the table, so the choices keep the order set there instead of
    // an alphabetical one.
    table.Lookup("STW_POINT_TO_OBJECT", 3, L"select stype from ENU_POINT_OBJECT_TYPE order by number");
    table.Lookup("STW_POINT_TO_OBJECT", 4, L"select name from ENU_SIDE");

    // Km and picket identify a row within its way, and the length is just data. The select reaches
    // the station by joins and the writes by subqueries, but both meet the markers as way, park,
    // station, so one key list does for all four.
    table.Four("STW_NST_PICKET", way,
               LR"~(select pk.km as "Километр", pk.piket as "Пикет", pk.len as "Длина" from STW_NST_PICKET pk inner join STW_WAY w on pk.STW_WAY_ID=w.ID inner join STW_PARK p on w.STW_PARK_ID=p.ID inner join ADM_STATION s on p.ADM_STATION_ID=s.ID where w.CODE='%s' and p.NAME='%s' and s.CODE='%s')~",
               LR"~(insert into STW_NST_PICKET (STW_WAY_ID, KM, PIKET, LEN) values ((select id from STW_WAY where code='%s' and STW_PARK_ID=(select id from STW_PARK where name='%s' and ADM_STATION_ID=(select id from ADM_STATION where code='%s'))), '$NEW_#0', '$NEW_#1', '$NEW_#2'))~",
               LR"~(update STW_NST_PICKET set KM='$NEW_#0', PIKET='$NEW_#1', LEN='$NEW_#2' where STW_WAY_ID=(select id from STW_WAY where code='%s' and STW_PARK_ID=(select id from STW_PARK where name='%s' and ADM_STATION_ID=(select id from ADM_STATION where code='%s'))) and KM='$OLD_#0' and PIKET='$OLD_#1')~",
               LR"~(delete from STW_NST_PICKET where STW_WAY_ID=(select id from STW_WAY where code='%s' and STW_PARK_ID=(select id from STW_PARK where name='%s' and ADM_STATION_ID=(select id from ADM_STATION where code='%s'))) and KM='$OLD_#0' and PIKET='$OLD_#1')~");

    // The object text and the way, park and station lead to the point; the second group of three
    // resolves the way again for the row's own STW_WAY_ID or a further way condition.
    const Keys seven = {Key::ObjectText, Key::StationWay, Key::Park, Key::Station,
                        Key::StationWay, Key::Park, Key::Station};
    // The way is stored in the function row and in its point, and the select lists a row just when
    // both agree. It resolves the way once, so four keys are enough.
    table.Add("STW_FUNCTION_TO_POINT", "select", {Key::ObjectText, Key::StationWay, Key::Park, Key::Station},
              LR"~(select pt.name as "Функция привязки" from STW_FUNCTION_TO_POINT ptp inner join ENU_POINT_TYPE pt on pt.ID=ptp.ENU_POINT_TYPE_ID inner join STW_POINT_TO_OBJECT pto on pto.id=ptp.STW_POINT_TO_OBJECT_ID inner join STW_OBJECT so on so.id=pto.STW_OBJECT_ID inner join ENU_OBJECT_TYPE ot on ot.id=so.ENU_OBJECT_TYPE_ID inner join STW_WAY sw on sw.id=pto.STW_WAY_ID where sw.id=ptp.STW_WAY_ID and (so.name || ' ' || ot.stype)='%s' and sw.code='%s' and so.STW_PARK_ID=sw.STW_PARK_ID and sw.STW_PARK_ID=(select id from STW_PARK where name='%s' and ADM_STATION_ID=(select id from ADM_STATION where code='%s')))~");
    // Writes the same way into the row that it used to find the point, which is what the select
    // checks. The point is sought by object text and way, and that pair may match one point at
    // most, because a subquery used as a value cannot return several rows.
    table.Add("STW_FUNCTION_TO_POINT", "insert", seven,
              LR"~(insert into STW_FUNCTION_TO_POINT (STW_POINT_TO_OBJECT_ID,ENU_POINT_TYPE_ID,STW_WAY_ID) values ((select pto.id from STW_POINT_TO_OBJECT pto inner join STW_OBJECT so on so.id=pto.STW_OBJECT_ID inner join ENU_OBJECT_TYPE ot on ot.id=so.ENU_OBJECT_TYPE_ID where (so.name || ' ' || ot.stype)='%s' and pto.STW_WAY_ID=(select id from STW_WAY where code='%s' and STW_PARK_ID=(select id from STW_PARK where name='%s' and ADM_STATION_ID=(select id from ADM_STATION where code='%s')))),(select ID from ENU_POINT_TYPE where name='$NEW_#0'), (select id from STW_WAY where code='%s' and STW_PARK_ID=(select id from STW_PARK where name='%s' and ADM_STATION_ID=(select id from ADM_STATION where code='%s')))))~");
    // Position 0 is the single column, so the old function name finds the row and the new one
    // replaces its type.
    table.Add("STW_FUNCTION_TO_POINT", "update", seven,
              LR"~(update STW_FUNCTION_TO_POINT set ENU_POINT_TYPE_ID=(select ID from ENU_POINT_TYPE where name='$NEW_#0') where ENU_POINT_TYPE_ID=(select ID from ENU_POINT_TYPE where name='$OLD_#0') and STW_POINT_TO_OBJECT_ID=(select pto.id from STW_POINT_TO_OBJECT pto inner join STW_OBJECT so on so.id=pto.STW_OBJECT_ID inner join ENU_OBJECT_TYPE ot on ot.id=so.ENU_OBJECT_TYPE_ID where (so.name || ' ' || ot.stype)='%s' and pto.STW_WAY_ID=(select id from STW_WAY where code='%s' and STW_PARK_ID=(select id from STW_PARK where name='%s' and ADM_STATION_ID=(select id from ADM_STATION where code='%s'))) and STW_WAY_ID=(select id from STW_WAY where code='%s' and STW_PARK_ID=(select id from STW_PARK where name='%s' and ADM_STATION_ID=(select id from ADM_STATION where code='%s')))))~");
    // Removes one function of the point: the old name gives the type, the first four markers the
    // point, and the last three the way held in the row itself.
    table.Add("STW_FUNCTION_TO_POINT", "delete", seven,
              LR"~(delete from STW_FUNCTION_TO_POINT where ENU_POINT_TYPE_ID=(select ID from ENU_POINT_TYPE where name='$OLD_#0') and STW_POINT_TO_OBJECT_ID=(select pto.id from STW_POINT_TO_OBJECT pto inner join STW_OBJECT so on so.id=pto.STW_OBJECT_ID inner join ENU_OBJECT_TYPE ot on ot.id=so.ENU_OBJECT_TYPE_ID where (so.name || ' ' || ot.stype)='%s' and pto.STW_WAY_ID=(select id from STW_WAY where code='%s' and STW_PARK_ID=(select id from STW_PARK where name='%s' and ADM_STATION_ID=(select id from ADM_STATION where code='%s')))) and STW_WAY_ID=(select id from STW_WAY where code='%s' and STW_PARK_ID=(select id from STW_PARK where name='%s' and ADM_STATION_ID=(select id from ADM_STATION where code='%s'))))~");
    // The names offered are those that the writes look up in ENU_POINT_TYPE; a name not found
    // there would give a null id.
    table.Lookup("STW_FUNCTION_TO_POINT", 0, L"select name from ENU_POINT_TYPE");
}

}  // namespace gridtemplates
