// The texts of the administrative structure and of the station ways.
#include "grid_templates_build.h"

namespace gridtemplates {

// Registers the texts of the administrative grids and the lookups of their chosen columns. Two
// kinds of placeholder must stay in step. Each '%s' takes one entry of the key list, in order of
// appearance, so a list is as long as its text has '%s' marks. $NEW_#n and $OLD_#n stand for the
// new and old value of grid column n, counted from 0 along the select list: in ADM_STATION #0 is
// the code and #3 the ADM_NOD name.
void AddAdministrative(Table& table) {
    // The family of the children addressed by their code within the parent:
    // T, F, the parent subquery S, select list, insert columns and values, set list.
    auto family = [&](const std::string& grid, const Keys& keys, const std::wstring& t, const std::wstring& f,
                      const std::wstring& s, const std::wstring& select, const std::wstring& columns,
                      const std::wstring& values, const std::wstring& set) {
        // The parent subquery s occurs once in each of the four texts, so one key list fits them
        // all; a '%s' in the set list would shift the keys of the update. The row is found by its
        // old code within the parent, so the code itself can be edited: A1 changed to A2 gives set
        // code='A2' where code='A1'.
        table.Four(grid, keys, L"select " + select + L" from " + t + L" where " + f + L"=(" + s + L") order by code",
                   L"insert into " + t + L" (" + f + L", " + columns + L") values ((" + s + L"), " + values + L")",
                   L"update " + t + L" set " + set + L" where code='$OLD_#0' and " + f + L"=(" + s + L")",
                   L"delete from " + t + L" where " + f + L"=(" + s + L") and code='$OLD_#0'");
    };
    // Shared by ADM_PCHU, ADM_PD and ADM_PDB. The order of these two columns fixes the numbers in
    // unitSet and in the insert values: code is 0, fio is 1.
    const std::wstring unitSelect = LR"~(code as "Код", fio as "Руководитель")~";
    const std::wstring unitSet = L"code='$NEW_#0', fio='$NEW_#1'";
    family("ADM_NOD", {Key::Road}, L"ADM_NOD", L"ADM_ROAD_ID", L"select id from ADM_ROAD where code='%s'",
           LR"~(code as "Код", name as "Название")~", L"code, name", L"'$NEW_#0', '$NEW_#1'",
           L"code='$NEW_#0', name='$NEW_#1'");
    // With a single column, the update sets the same field that it searches by, once with the new
    // and once with the old value.
    family("ADM_WAY", {Key::Direction}, L"ADM_WAY", L"ADM_DIRECTION_ID",
           L"select id from ADM_DIRECTION where code='%s'", LR"~(code as "Код")~", L"code", L"'$NEW_#0'",
           L"code='$NEW_#0'");
    // The keys run from the nearest parent outwards, as the where clause compares d, n and r in
    // that order; the ADM_DISTANTION row takes two keys, code and name. The subquery is used as a
    // single value, so the four together must pick at most one row: Firebird rejects such a
    // subquery when it returns several.
    family("ADM_PCHU", {Key::DistanceCode, Key::DistanceName, Key::Nod, Key::Road}, L"ADM_PCHU",
           L"ADM_DISTANTION_ID",
           L"select d.id from ADM_DISTANTION d inner join ADM_NOD n on d.adm_nod_id=n.id inner join ADM_ROAD r on "
           L"n.adm_road_id=r.id where d.code='%s' and d.name='%s' and n.code='%s' and r.code='%s'",
           unitSelect, L"code, fio", L"'$NEW_#0', '$NEW_#1'", unitSet);
    // One level deeper than ADM_PCHU: the join gains a table and Key::Pchu goes in front. Two keys
    // swapped would still give valid SQL, but compare a code with the wrong table.
    family("ADM_PD", {Key::Pchu, Key::DistanceCode, Key::DistanceName, Key::Nod, Key::Road}, L"ADM_PD",
           L"ADM_PCHU_ID",
           L"select u.id from ADM_PCHU u inner join ADM_DISTANTION d on u.adm_distantion_id=d.id inner join ADM_NOD "
           L"n on d.adm_nod_id=n.id inner join ADM_ROAD r on n.adm_road_id=r.id where u.code='%s' and d.code='%s' "
           L"and d.name='%s' and n.code='%s' and r.code='%s'",
           unitSelect, L"code, fio", L"'$NEW_#0', '$NEW_#1'", unitSet);
    family("ADM_PDB", {Key::Pd, Key::Pchu, Key::DistanceCode, Key::DistanceName, Key::Nod, Key::Road}, L"ADM_PDB",
           L"ADM_PD_ID",
           L"select p.id from ADM_PD p inner join ADM_PCHU u on p.adm_pchu_id=u.id inner join ADM_DISTANTION d on "
           L"u.adm_distantion_id=d.id inner join ADM_NOD n on d.adm_nod_id=n.id inner join ADM_ROAD r on "
           L"n.adm_road_id=r.id where p.code='%s' and u.code='%s' and d.code='%s' and d.name='%s' and n.code='%s' "
           L"and r.code='%s'",
           unitSelect, L"code, fio", L"'$NEW_#0', '$NEW_#1'", unitSet);

    // These texts stand whole because type and ADM_NOD are stored as ids and shown as names, and
    // because the key counts differ: one road for select and delete, two for insert and update.
    // The ADM_NOD name comes from a subquery, so a station without one is still listed, with null
    // there; the inner join leaves out a station whose type has no match.
    table.Add("ADM_STATION", "select", {Key::Road},
              LR"~(select s.code as "Код", s.name as "Название", st.stype as "Тип", (select name from adm_nod where id=s.adm_nod_id and adm_nod.adm_road_id=s.adm_road_id) as "НОД" from ADM_STATION s inner join ENU_STATION_TYPE st on st.id=s.ENU_STATION_TYPE_ID where s.ADM_ROAD_ID=(select id from ADM_ROAD where code='%s') order by name)~");
    // The first road key fills ADM_ROAD_ID, the second limits the search for the ADM_NOD name to
    // that road. A name without a match stores null, since an empty scalar subquery yields null.
    table.Add("ADM_STATION", "insert", {Key::Road, Key::Road},
              LR"~(insert into ADM_STATION (ADM_ROAD_ID, adm_nod_id, code, name, ENU_STATION_TYPE_ID) values ((select id from ADM_ROAD where code='%s'), (select id from adm_nod where name='$NEW_#3' and adm_road_id=(select id from ADM_ROAD where code='%s')), '$NEW_#0', '$NEW_#1', (select id from ENU_STATION_TYPE where stype='$NEW_#2')))~");
    // The ADM_NOD subquery sits in the set list, so its road key comes before the one of the where
    // clause. Both are the same road, yet both are listed because the text has two '%s' marks.
    table.Add("ADM_STATION", "update", {Key::Road, Key::Road},
              LR"~(update ADM_STATION set code='$NEW_#0', name='$NEW_#1', ENU_STATION_TYPE_ID=(select id from ENU_STATION_TYPE where stype='$NEW_#2'), adm_nod_id=(select id from adm_nod where name='$NEW_#3' and adm_road_id=(select id from ADM_ROAD where code='%s')) where code='$OLD_#0' and ADM_ROAD_ID=(select id from ADM_ROAD where code='%s'))~");
    table.Add("ADM_STATION", "delete", {Key::Road},
              LR"~(delete from ADM_STATION where ADM_ROAD_ID=(select id from ADM_ROAD where code='%s') and code='$OLD_#0')~");
    // A lookup has to offer the very texts that insert and update search for; column 2 is compared
    // with stype there.
    table.Lookup("ADM_STATION", 2, L"select stype from ENU_STATION_TYPE");
    // Limited to the current road like the subquery in the insert, so a name offered here is one
    // that the insert can find.
    table.Lookup("ADM_STATION", 3, L"select name from ADM_NOD where adm_road_id=(select id from adm_road where code='%s')",
                 {Key::Road});

    // The left join keeps a row whose type is null or has no match; an inner join would hide it.
    // The ADM_NOD code is sought inside its road, so Nod comes before Road.
    table.Add("ADM_DISTANTION", "select", {Key::Nod, Key::Road},
              LR"~(select a.code as "Код", a.name as "Название", e.name as "Тип" from ADM_DISTANTION a left join ENU_DIST_NAME e on a.enu_dist_name_id = e.id where a.ADM_NOD_ID=(select id from ADM_NOD where code='%s' and ADM_ROAD_ID=(select id from ADM_ROAD where code='%s')) order by a.code)~");
    // The row stores its road as well as its ADM_NOD, so the road is passed twice: for road 1 and
    // ADM_NOD 2 the keys read 1, 2, 1.
    table.Add("ADM_DISTANTION", "insert", {Key::Road, Key::Nod, Key::Road},
              LR"~(insert into ADM_DISTANTION (ADM_ROAD_ID, ADM_NOD_ID, code, name, enu_dist_name_id) values ((select id from ADM_ROAD where code='%s'), (select id from ADM_NOD where code='%s' and ADM_ROAD_ID=(select id from ADM_ROAD where code='%s')), '$NEW_#0', '$NEW_#1', (select id from ENU_DIST_NAME where name='$NEW_#2')))~");
    table.Add("ADM_DISTANTION", "update", {Key::Nod, Key::Road},
              LR"~(update ADM_DISTANTION set code='$NEW_#0', name='$NEW_#1', enu_dist_name_id=(select id from ENU_DIST_NAME where name='$NEW_#2') where code='$OLD_#0' and name='$OLD_#1' and ADM_NOD_ID=(select id from ADM_NOD where code='%s' and ADM_ROAD_ID=(select id from ADM_ROAD where code='%s') and enu_dist_name_id=(select id from ENU_DIST_NAME where name='$OLD_#2')))~");
    table.Add("ADM_DISTANTION", "delete", {Key::Nod, Key::Road},
              LR"~(delete from ADM_DISTANTION where ADM_NOD_ID=(select id from ADM_NOD where code='%s' and ADM_ROAD_ID=(select id from ADM_ROAD where code='%s')) and code='$OLD_#0' and name='$OLD_#1' and enu_dist_name_id=(select id from ENU_DIST_NAME where name='$OLD_#2'))~");
    table.Lookup("ADM_DISTANTION", 2, L"select name from ENU_DIST_NAME");
}

// Registers the grids below a station, from its parks down to the functions of a point. Type
// columns are shown as text and stored as ids, so insert and update turn the text back into an id
// with a subquery, and a lookup supplies the texts to choose from. The key lists again run from
// the nearest parent outwards.
void AddStationWays(Table& table) {
    // The insert names the type id first, so $NEW_#1 stands before $NEW_#0: the number follows the
    // grid column, not the place in the statement.
    table.Four("STW_PARK", {Key::Station},
               LR"~(select p.name  as "Имя", pt.ptype as "Тип" from STW_PARK p inner join ENU_PARK_TYPE pt on pt.id=p.ENU_PARK_TYPE_ID where p.ADM_STATION_ID=(select id from ADM_STATION where code='%s') )~",
               LR"~(insert into STW_PARK (ENU_PARK_TYPE_ID, ADM_STATION_ID, name) values ((select id from ENU_PARK_TYPE where ptype='$NEW_#1'),(select id from ADM_STATION where code='%s'), '$NEW_#0'))~",
               LR"~(update STW_PARK set ENU_PARK_TYPE_ID=(select id from ENU_PARK_TYPE where ptype='$NEW_#1'), name='$NEW_#0' where ENU_PARK_TYPE_ID=(select id from ENU_PARK_TYPE where ptype='$OLD_#1') and ADM_STATION_ID=(select id from ADM_STATION where code='%s') and name='$OLD_#0')~",
               LR"~(delete from STW_PARK where ENU_PARK_TYPE_ID=(select id from ENU_PARK_TYPE where ptype='$OLD_#1') and ADM_STATION_ID=(select id from ADM_STATION where code='%s') and name='$OLD_#0')~");
    table.Lookup("STW_PARK", 1, L"select ptype from ENU_PARK_TYPE");

    // A park is sought by name within its station, so the two keys go together; the name is first
    // because its '%s' precedes the nested one.
    const Keys park = {Key::Park, Key::Station};
    // The old row is matched on code and type, so two ways of one park with equal codes but
    // different types are told apart.
    table.Four("STW_WAY", park,
               LR"~(select sw.code as "Код", wt.wtype as "Тип"  from STW_WAY sw inner join ENU_WAY_TYPE wt on wt.id=sw.ENU_WAY_TYPE_ID where sw.STW_PARK_ID=(select id from STW_PARK p where p.name='%s' and p.ADM_STATION_ID=(select id from ADM_STATION where code='%s')) )~",
               LR"~(insert into STW_WAY (code, ENU_WAY_TYPE_ID, STW_PARK_ID) values ('$NEW_#0', (select id from ENU_WAY_TYPE where wtype='$NEW_#1'),(select id from STW_PARK where name='%s' and ADM_STATION_ID=(select id from ADM_STATION where code='%s'))))~",
               LR"~(update STW_WAY set code='$NEW_#0', ENU_WAY_TYPE_ID=(select id from ENU_WAY_TYPE where wtype='$NEW_#1') where code='$OLD_#0' and ENU_WAY_TYPE_ID=(select id from ENU_WAY_TYPE where wtype='$OLD_#1') and STW_PARK_ID=(select id from STW_PARK where name='%s' and ADM_STATION_ID=(select id from ADM_STATION where code='%s')))~",
               LR"~(delete from STW_WAY where ENU_WAY_TYPE_ID=(select id from ENU_WAY_TYPE where wtype='$OLD_#1') and STW_PARK_ID=(select id from STW_PARK where name='%s' and ADM_STATION_ID=(select id from ADM_STATION where code='%s')) and code='$OLD_#0')~");
    table.Lookup("STW_WAY", 1, L"select wtype from ENU_WAY_TYPE");

    // The length, column 2, is written but not compared: update and delete find the row by old
    // name and old type within the park.
    table.Four("STW_OBJECT", park,
               LR"~(select so.name as "Имя", ot.stype as "Тип", so.len as "Длина" from STW_OBJECT so, ENU_OBJECT_TYPE ot where ot.id=so.ENU_OBJECT_TYPE_ID and so.STW_PARK_ID=(select id from STW_PARK where name='%s' and ADM_STATION_ID=(select id from ADM_STATION where code='%s')))~",
               LR"~(insert into STW_OBJECT (name, ENU_OBJECT_TYPE_ID, STW_PARK_ID, len) values ('$NEW_#0',(select id from ENU_OBJECT_TYPE where stype='$NEW_#1'),(select id from STW_PARK where name='%s' and ADM_STATION_ID=(select id from ADM_STATION where code='%s')), '$NEW_#2'))~",
               LR"~(update STW_OBJECT set name='$NEW_#0', ENU_OBJECT_TYPE_ID=(select id from ENU_OBJECT_TYPE where stype='$NEW_#1'), len='$NEW_#2' where name='$OLD_#0' and ENU_OBJECT_TYPE_ID=(select id from ENU_OBJECT_TYPE where stype='$OLD_#1') and STW_PARK_ID=(select id from STW_PARK where name='%s' and ADM_STATION_ID=(select id from ADM_STATION where code='%s')))~",
               LR"~(delete from STW_OBJECT where name='$OLD_#0' and ENU_OBJECT_TYPE_ID=(select id from ENU_OBJECT_TYPE where stype='$OLD_#1') and STW_PARK_ID=(select id from STW_PARK where name='%s' and ADM_STATION_ID=(select id from ADM_STATION where code='%s')))~");
    table.Lookup("STW_OBJECT", 1, L"select stype from ENU_OBJECT_TYPE");

    const Keys way = {Key::StationWay, Key::Park, Key::Station};
    // The way takes three keys, and the object, sought in the same park, takes park and station
    // once more: way 5, park P and station S give 5, P, S, P, S.
    const Keys twice = {Key::StationWay, Key::Park, Key::Station, Key::Park, Key::Station};
    // The ~ in the raw string delimiter is needed here: the last alias ends in a parenthesis
    // followed by a quote, which would close a literal without it. The object is shown as name,
    // blank and type, so name A and type B read as A B, and the other texts of this grid compare
    // that joined form. A point without a matching side, type or object is left out.
    table.Add("STW_POINT_TO_OBJECT", "select", way,
              LR"~(select pto.km as "Км", pto.m as "М", so.name || ' ' || ot.stype as "Объект", pot.stype as"Отображать как", o.name as "Сторона", pto.height_apr as "Высота апр. (см)" from STW_POINT_TO_OBJECT pto, ENU_POINT_OBJECT_TYPE pot, STW_OBJECT so, ENU_OBJECT_TYPE ot, STW_WAY sw, ENU_SIDE o where pot.id=pto.ENU_POINT_OBJECT_TYPE_ID and so.id=pto.STW_OBJECT_ID and ot.id=so.ENU_OBJECT_TYPE_ID and sw.id=pto.STW_WAY_ID and sw.code='%s' and so.STW_PARK_ID=sw.STW_PARK_ID and o.ID=pto.ENU_SIDE_ID and sw.STW_PARK_ID=(select id from STW_PARK where name='%s' and ADM_STATION_ID=(select id from ADM_STATION where code='%s')))~");
    // The object is found by comparing its joined name and type with $NEW_#2, so the separator
    // must be the same single blank as in the select and the lookup; otherwise no object would
    // match.
    table.Add("STW_POINT_TO_OBJECT", "insert", twice,
              LR"~(insert into STW_POINT_TO_OBJECT (km,m,STW_WAY_ID,STW_OBJECT_ID,ENU_POINT_OBJECT_TYPE_ID, ENU_SIDE_ID, height_apr) values ('$NEW_#0', '$NEW_#1',(select id from STW_WAY where code='%s' and STW_PARK_ID=(select id from STW_PARK where name='%s' and ADM_STATION_ID=(select id from ADM_STATION where code='%s'))),(select so.id from STW_OBJECT so, ENU_OBJECT_TYPE ot where ot.id=so.ENU_OBJECT_TYPE_ID and (so.name || ' ' || ot.stype)='$NEW_#2' and STW_PARK_ID=(select id from STW_PARK where name='%s' and ADM_STATION_ID=(select id from ADM_STATION where code='%s'))),(select id from ENU_POINT_OBJECT_TYPE where stype='$NEW_#3'), (select ID from ENU_SIDE where name='$NEW_#4'), '$NEW_#5'))~");
    // The set list holds the new object and comes before the where clause, so this text needs its
    // own key order: keys 1 and 2 locate the new object, 3 to 5 the way, 6 and 7 the old object.
    // The row is found by way, old object and old column 3; km, m, side and height are not
    // compared.
    table.Add("STW_POINT_TO_OBJECT", "update",
              {Key::Park, Key::Station, Key::StationWay, Key::Park, Key::Station, Key::Park, Key::Station},
              LR"~(update STW_POINT_TO_OBJECT set km='$NEW_#0', m='$NEW_#1', STW_OBJECT_ID=(select so.id from STW_OBJECT so, ENU_OBJECT_TYPE ot where ot.id=so.ENU_OBJECT_TYPE_ID and (so.name || ' ' || ot.stype)='$NEW_#2' and STW_PARK_ID=(select id from STW_PARK where name='%s' and ADM_STATION_ID=(select id from ADM_STATION where code='%s'))), ENU_POINT_OBJECT_TYPE_ID=(select id from ENU_POINT_OBJECT_TYPE where stype='$NEW_#3'), ENU_SIDE_ID=(select ID from ENU_SIDE where name='$NEW_#4'), height_apr='$NEW_#5' where STW_WAY_ID=(select id from STW_WAY where code='%s' and STW_PARK_ID=(select id from STW_PARK where name='%s' and ADM_STATION_ID=(select id from ADM_STATION where code='%s'))) and STW_OBJECT_ID=(select so.id from STW_OBJECT so, ENU_OBJECT_TYPE ot where ot.id=so.ENU_OBJECT_TYPE_ID and (so.name || ' ' || ot.stype)='$OLD_#2' and STW_PARK_ID=(select id from STW_PARK where name='%s' and ADM_STATION_ID=(select id from ADM_STATION where code='%s'))) and ENU_POINT_OBJECT_TYPE_ID=(select id from ENU_POINT_OBJECT_TYPE where stype='$OLD_#3'))~");
    // With no set list in front, the way comes first again and the object second, so the list of
    // the insert fits.
    table.Add("STW_POINT_TO_OBJECT", "delete", twice,
              LR"~(delete from STW_POINT_TO_OBJECT where STW_WAY_ID=(select id from STW_WAY where code='%s' and STW_PARK_ID=(select id from STW_PARK where name='%s' and ADM_STATION_ID=(select id from ADM_STATION where code='%s'))) and STW_OBJECT_ID=(select so.id from STW_OBJECT so, ENU_OBJECT_TYPE ot where ot.id=so.ENU_OBJECT_TYPE_ID and (so.name || ' ' || ot.stype)='$OLD_#2' and STW_PARK_ID=(select id from STW_PARK where name='%s' and ADM_STATION_ID=(select id from ADM_STATION where code='%s'))) and ENU_POINT_OBJECT_TYPE_ID=(select id from ENU_POINT_OBJECT_TYPE where stype='$OLD_#3'))~");
    // Offers objects of the current park only, which is where the insert looks for them. The
    // station is reached by a join instead of a nested subquery, but park is still compared before
    // station, so the order of the keys holds.
    table.Lookup("STW_POINT_TO_OBJECT", 2,
                 LR"~(select so.name || ' ' || ot.stype from STW_OBJECT so, ENU_OBJECT_TYPE ot where ot.id=so.ENU_OBJECT_TYPE_ID and so.STW_PARK_ID=(select p.id from STW_PARK p inner join ADM_STATION s on s.ID=p.ADM_STATION_ID where p.name='%s' and s.code='%s') order by 1)~",
                 park);
    table.Lookup("STW_POINT_TO_OBJECT", 3, L"select stype from ENU_POINT_OBJECT_TYPE order by number");
    table.Lookup("STW_POINT_TO_OBJECT", 4, L"select name from ENU_SIDE");

    // Whether by joins or by nested subqueries, each text names way, park and station once and in
    // this order, so one list serves all four. Within a way the old km and piket find the row; the
    // length is only written.
    table.Four("STW_NST_PICKET", way,
               LR"~(select pk.km as "Километр", pk.piket as "Пикет", pk.len as "Длина" from STW_NST_PICKET pk inner join STW_WAY w on pk.STW_WAY_ID=w.ID inner join STW_PARK p on w.STW_PARK_ID=p.ID inner join ADM_STATION s on p.ADM_STATION_ID=s.ID where w.CODE='%s' and p.NAME='%s' and s.CODE='%s')~",
               LR"~(insert into STW_NST_PICKET (STW_WAY_ID, KM, PIKET, LEN) values ((select id from STW_WAY where code='%s' and STW_PARK_ID=(select id from STW_PARK where name='%s' and ADM_STATION_ID=(select id from ADM_STATION where code='%s'))), '$NEW_#0', '$NEW_#1', '$NEW_#2'))~",
               LR"~(update STW_NST_PICKET set KM='$NEW_#0', PIKET='$NEW_#1', LEN='$NEW_#2' where STW_WAY_ID=(select id from STW_WAY where code='%s' and STW_PARK_ID=(select id from STW_PARK where name='%s' and ADM_STATION_ID=(select id from ADM_STATION where code='%s'))) and KM='$OLD_#0' and PIKET='$OLD_#1')~",
               LR"~(delete from STW_NST_PICKET where STW_WAY_ID=(select id from STW_WAY where code='%s' and STW_PARK_ID=(select id from STW_PARK where name='%s' and ADM_STATION_ID=(select id from ADM_STATION where code='%s'))) and KM='$OLD_#0' and PIKET='$OLD_#1')~");

    // The first four keys find the point, the last three the way that the function row also stores
    // itself. Object A B on way 5, park P and station S gives A B, 5, P, S, 5, P, S.
    const Keys seven = {Key::ObjectText, Key::StationWay, Key::Park, Key::Station,
                        Key::StationWay, Key::Park, Key::Station};
    // The object text is a '%s' key and not a $ mark because it names the parent row, not a column
    // of this grid. Four keys suffice: point and function row are both tied to the same sw, so the
    // way is named once.
    table.Add("STW_FUNCTION_TO_POINT", "select", {Key::ObjectText, Key::StationWay, Key::Park, Key::Station},
              LR"~(select pt.name as "Функция привязки" from STW_FUNCTION_TO_POINT ptp inner join ENU_POINT_TYPE pt on pt.ID=ptp.ENU_POINT_TYPE_ID inner join STW_POINT_TO_OBJECT pto on pto.id=ptp.STW_POINT_TO_OBJECT_ID inner join STW_OBJECT so on so.id=pto.STW_OBJECT_ID inner join ENU_OBJECT_TYPE ot on ot.id=so.ENU_OBJECT_TYPE_ID inner join STW_WAY sw on sw.id=pto.STW_WAY_ID where sw.id=ptp.STW_WAY_ID and (so.name || ' ' || ot.stype)='%s' and sw.code='%s' and so.STW_PARK_ID=sw.STW_PARK_ID and sw.STW_PARK_ID=(select id from STW_PARK where name='%s' and ADM_STATION_ID=(select id from ADM_STATION where code='%s')))~");
    // Only the function comes from the grid, as $NEW_#0. The point subquery supplies a single
    // value, so the object may match no more than one point on the way.
    table.Add("STW_FUNCTION_TO_POINT", "insert", seven,
              LR"~(insert into STW_FUNCTION_TO_POINT (STW_POINT_TO_OBJECT_ID,ENU_POINT_TYPE_ID,STW_WAY_ID) values ((select pto.id from STW_POINT_TO_OBJECT pto inner join STW_OBJECT so on so.id=pto.STW_OBJECT_ID inner join ENU_OBJECT_TYPE ot on ot.id=so.ENU_OBJECT_TYPE_ID where (so.name || ' ' || ot.stype)='%s' and pto.STW_WAY_ID=(select id from STW_WAY where code='%s' and STW_PARK_ID=(select id from STW_PARK where name='%s' and ADM_STATION_ID=(select id from ADM_STATION where code='%s')))),(select ID from ENU_POINT_TYPE where name='$NEW_#0'), (select id from STW_WAY where code='%s' and STW_PARK_ID=(select id from STW_PARK where name='%s' and ADM_STATION_ID=(select id from ADM_STATION where code='%s')))))~");
    table.Add("STW_FUNCTION_TO_POINT", "update", seven,
              LR"~(update STW_FUNCTION_TO_POINT set ENU_POINT_TYPE_ID=(select ID from ENU_POINT_TYPE where name='$NEW_#0') where ENU_POINT_TYPE_ID=(select ID from ENU_POINT_TYPE where name='$OLD_#0') and STW_POINT_TO_OBJECT_ID=(select pto.id from STW_POINT_TO_OBJECT pto inner join STW_OBJECT so on so.id=pto.STW_OBJECT_ID inner join ENU_OBJECT_TYPE ot on ot.id=so.ENU_OBJECT_TYPE_ID where (so.name || ' ' || ot.stype)='%s' and pto.STW_WAY_ID=(select id from STW_WAY where code='%s' and STW_PARK_ID=(select id from STW_PARK where name='%s' and ADM_STATION_ID=(select id from ADM_STATION where code='%s'))) and STW_WAY_ID=(select id from STW_WAY where code='%s' and STW_PARK_ID=(select id from STW_PARK where name='%s' and ADM_STATION_ID=(select id from ADM_STATION where code='%s')))))~");
    // Point and way are both compared next to the old function, in the same order as in the
    // insert, so the list of seven keys applies unchanged.
    table.Add("STW_FUNCTION_TO_POINT", "delete", seven,
              LR"~(delete from STW_FUNCTION_TO_POINT where ENU_POINT_TYPE_ID=(select ID from ENU_POINT_TYPE where name='$OLD_#0') and STW_POINT_TO_OBJECT_ID=(select pto.id from STW_POINT_TO_OBJECT pto inner join STW_OBJECT so on so.id=pto.STW_OBJECT_ID inner join ENU_OBJECT_TYPE ot on ot.id=so.ENU_OBJECT_TYPE_ID where (so.name || ' ' || ot.stype)='%s' and pto.STW_WAY_ID=(select id from STW_WAY where code='%s' and STW_PARK_ID=(select id from STW_PARK where name='%s' and ADM_STATION_ID=(select id from ADM_STATION where code='%s')))) and STW_WAY_ID=(select id from STW_WAY where code='%s' and STW_PARK_ID=(select id from STW_PARK where name='%s' and ADM_STATION_ID=(select id from ADM_STATION where code='%s'))))~");
    // Column 0 is the only column of this grid, so every value entered here is a text from
    // ENU_POINT_TYPE that the insert turns into an id.
    table.Lookup("STW_FUNCTION_TO_POINT", 0, L"select name from ENU_POINT_TYPE");
}

}  // namespace gridtemplates
