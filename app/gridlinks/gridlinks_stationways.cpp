// The links of the station ways: the parks of a station, the ways and the
// objects of a park, the bindings of a way's points to objects, the
// non-standard pickets of a way and the binding functions of a point. A park
// is addressed by its name within the station, a way by its code within the
// park, an object by its name and type, a binding by its object's text
// (name, a blank and type) within the way.
#include "app/gridlinks/gridlinks.h"

namespace {

using K = VLinkKey;
using Slots = std::vector<VLinkKey>;

// The '%s' marks are filled from left to right, so each list has to follow the order of the marks
// in its SQL. The Park text asks for the park name first and the station code second.
const Slots ParkSlots{K::Park, K::Station};
const Slots StationWaySlots{K::StationWay, K::Park, K::Station};
// For a text that contains Way, with three marks, followed by an object lookup, which needs the
// park and the station once more: five values in all.
const Slots WayTwiceSlots{K::StationWay, K::Park, K::Station, K::Park, K::Station};
// For a text with the binding subquery, which takes the object text and one Way, followed by a
// second Way: 1 + 3 + 3 = 7 values.
const Slots PointSlots{K::ObjectText, K::StationWay, K::Park, K::Station, K::StationWay, K::Park, K::Station};

// A key is read from a column of a grid's current row. Here it is column 0 of grid 97, which must
// hold the station code, because the texts compare it with ADM_STATION.code.
const VKeyRead StationOfCurrent{K::Station, 97, 0, VKeyRow::Current};
// Column 0 of grid 190 is the park name only because Parks selects it first.
const VKeyRead ParkOfCurrent{K::Park, 190, 0, VKeyRow::Current};
// In the same way, column 0 of grid 191 is the way code, the first column that Ways selects.
const VKeyRead WayOfCurrent{K::StationWay, 191, 0, VKeyRow::Current};

VLinkChild Parks() {
    const Slots station{K::Station};
    VLinkChild child;
    child.grid = {190};
    child.name = "STW_PARK";
    child.widths = {{0, 100}, {1, 140}};
    // The name is column 0 and the type column 1, which the placeholders, the widths and the
    // lookup below depend on. The inner join lists a park only if its type is found.
    child.select = {L"select p.name  as \"Имя\", pt.ptype as \"Тип\" from STW_PARK p inner join ENU_PARK_TYPE pt on "
                    L"pt.id=p.ENU_PARK_TYPE_ID where p.ADM_STATION_ID=(select id from ADM_STATION where code='%s') ",
                    station};
    // The type's placeholder stands before the name's because the numbers mean grid columns and
    // not places in the insert.
    child.insert = {L"insert into STW_PARK (ENU_PARK_TYPE_ID, ADM_STATION_ID, name) values ((select id from "
                    L"ENU_PARK_TYPE where ptype='$NEW_#1'),(select id from ADM_STATION where code='%s'), '$NEW_#0')",
                    station};
    // Both the old name and the old type take part in finding the park, so two parks of a station
    // may share a name if their types differ and an edit still reaches the right one.
    child.update = {L"update STW_PARK set ENU_PARK_TYPE_ID=(select id from ENU_PARK_TYPE where ptype='$NEW_#1'), "
                    L"name='$NEW_#0' where ENU_PARK_TYPE_ID=(select id from ENU_PARK_TYPE where ptype='$OLD_#1') and "
                    L"ADM_STATION_ID=(select id from ADM_STATION where code='%s') and name='$OLD_#0'",
                    station};
    child.remove = {L"delete from STW_PARK where ENU_PARK_TYPE_ID=(select id from ENU_PARK_TYPE where "
                    L"ptype='$OLD_#1') and ADM_STATION_ID=(select id from ADM_STATION where code='%s') and "
                    L"name='$OLD_#0'",
                    station};
    child.lookups = {{1, {L"select ptype from ENU_PARK_TYPE", {}}}};
    return child;
}

// The park of the selected station, taking the park name and the station code.
const std::wstring Park =
    L"(select id from STW_PARK where name='%s' and ADM_STATION_ID=(select id from ADM_STATION where code='%s'))";

// Park, which stands above, is put into these texts as a complete subquery in parentheses, and
// each use of it takes two slots.
VLinkChild Ways() {
    VLinkChild child;
    child.grid = {191};
    child.name = "STW_WAY";
    child.widths = {{0, 40}, {1, 140}};
    // The park condition is written out here with the alias p, but it takes the name and the
    // station code in the same order as Park, so ParkSlots fits all four texts.
    child.select = {L"select sw.code as \"Код\", wt.wtype as \"Тип\"  from STW_WAY sw inner join ENU_WAY_TYPE wt on "
                    L"wt.id=sw.ENU_WAY_TYPE_ID where sw.STW_PARK_ID=(select id from STW_PARK p where p.name='%s' and "
                    L"p.ADM_STATION_ID=(select id from ADM_STATION where code='%s')) ",
                    ParkSlots};
    child.insert = {L"insert into STW_WAY (code, ENU_WAY_TYPE_ID, STW_PARK_ID) values ('$NEW_#0', (select id from "
                    L"ENU_WAY_TYPE where wtype='$NEW_#1')," +
                        Park + L")",
                    ParkSlots};
    // The set list uses the new code and type, the condition the old ones. Changing code 3 to 4
    // gives code='4' where code='3', within the selected park.
    child.update = {L"update STW_WAY set code='$NEW_#0', ENU_WAY_TYPE_ID=(select id from ENU_WAY_TYPE where "
                    L"wtype='$NEW_#1') where code='$OLD_#0' and ENU_WAY_TYPE_ID=(select id from ENU_WAY_TYPE where "
                    L"wtype='$OLD_#1') and STW_PARK_ID=" +
                        Park,
                    ParkSlots};
    child.remove = {L"delete from STW_WAY where ENU_WAY_TYPE_ID=(select id from ENU_WAY_TYPE where wtype='$OLD_#1') "
                    L"and STW_PARK_ID=" +
                        Park + L" and code='$OLD_#0'",
                    ParkSlots};
    child.lookups = {{1, {L"select wtype from ENU_WAY_TYPE", {}}}};
    return child;
}

VLinkChild Objects() {
    // An object is found by its old name, old type and park. The length is left out, so it can be
    // edited without affecting the search. The column names carry no alias because the key serves
    // an update and a delete on the bare table.
    const std::wstring key = L"name='$OLD_#0' and ENU_OBJECT_TYPE_ID=(select id from ENU_OBJECT_TYPE where "
                             L"stype='$OLD_#1') and STW_PARK_ID=" +
                             Park;
    VLinkChild child;
    child.grid = {192};
    child.name = "STW_OBJECT";
    child.widths = {{0, 70}, {1, 160}};
    // The type is joined through the where clause, so an object whose type is not found is not
    // listed.
    child.select = {L"select so.name as \"Имя\", ot.stype as \"Тип\", so.len as \"Длина\" from STW_OBJECT so, "
                    L"ENU_OBJECT_TYPE ot where ot.id=so.ENU_OBJECT_TYPE_ID and so.STW_PARK_ID=" +
                        Park,
                    ParkSlots};
    // The length is column 2 and the last value, after the park subquery, to match the column list
    // of the insert.
    child.insert = {L"insert into STW_OBJECT (name, ENU_OBJECT_TYPE_ID, STW_PARK_ID, len) values ('$NEW_#0',(select "
                    L"id from ENU_OBJECT_TYPE where stype='$NEW_#1')," +
                        Park + L", '$NEW_#2')",
                    ParkSlots};
    child.update = {L"update STW_OBJECT set name='$NEW_#0', ENU_OBJECT_TYPE_ID=(select id from ENU_OBJECT_TYPE "
                    L"where stype='$NEW_#1'), len='$NEW_#2' where " +
                        key,
                    ParkSlots};
    child.remove = {L"delete from STW_OBJECT where " + key, ParkSlots};
    child.lookups = {{1, {L"select stype from ENU_OBJECT_TYPE", {}}}};
    return child;
}

// The selected station way, taking the way code, the park name and the
// station code.
const std::wstring Way = L"(select id from STW_WAY where code='%s' and STW_PARK_ID=" + Park + L")";

// The object of a binding found by its text within the park: "$NEW_" or
// "$OLD_" for the placeholder; taking the park name and the station code.
std::wstring ObjectByText(const wchar_t* placeholder) {
    // The object text is name, one blank and type, so name A with type B is looked up as "A B". It
    // must be put together exactly as in the select of PointBindings, whose column 2 supplies it.
    // Way above is built from Park when the program starts, so Park has to stay defined before it.
    return L"(select so.id from STW_OBJECT so, ENU_OBJECT_TYPE ot where ot.id=so.ENU_OBJECT_TYPE_ID and (so.name || "
           L"' ' || ot.stype)='" +
           std::wstring(placeholder) + L"#2' and STW_PARK_ID=" + Park + L")";
}

// A binding is identified by its way, its object and its display type.
VLinkChild PointBindings() {
    // The marks in this key come from Way first and ObjectByText second, which gives the order of
    // WayTwiceSlots. Km and m are not part of the key, so a binding can be moved along its way by
    // an edit.
    const std::wstring key = L"STW_WAY_ID=" + Way + L" and STW_OBJECT_ID=" + ObjectByText(L"$OLD_") +
                             L" and ENU_POINT_OBJECT_TYPE_ID=(select id from ENU_POINT_OBJECT_TYPE where "
                             L"stype='$OLD_#3')";
    VLinkChild child;
    child.grid = {193};
    child.name = "STW_POINT_TO_OBJECT";
    child.widths = {{0, 40}, {1, 40}, {2, 190}, {3, 270}, {4, 100}};
    // Column 2 is the object text that ObjectByText looks up and that the functions' link reads as
    // its key. The tables are joined by plain conditions, so a binding is listed only if its
    // object, display type and side are all found.
    child.select = {L"select pto.km as \"Км\", pto.m as \"М\", so.name || ' ' || ot.stype as \"Объект\", pot.stype "
                    L"as\"Отображать как\", o.name as \"Сторона\", pto.height_apr as \"Высота апр. (см)\" from "
                    L"STW_POINT_TO_OBJECT pto, ENU_POINT_OBJECT_TYPE pot, STW_OBJECT so, ENU_OBJECT_TYPE ot, STW_WAY "
                    L"sw, ENU_SIDE o where pot.id=pto.ENU_POINT_OBJECT_TYPE_ID and so.id=pto.STW_OBJECT_ID and "
                    L"ot.id=so.ENU_OBJECT_TYPE_ID and sw.id=pto.STW_WAY_ID and sw.code='%s' and "
                    L"so.STW_PARK_ID=sw.STW_PARK_ID and o.ID=pto.ENU_SIDE_ID and sw.STW_PARK_ID=" +
                        Park,
                    StationWaySlots};
    // Way comes before the object here, as in the key, so the same five slots fit.
    child.insert = {L"insert into STW_POINT_TO_OBJECT (km,m,STW_WAY_ID,STW_OBJECT_ID,ENU_POINT_OBJECT_TYPE_ID, "
                    L"ENU_SIDE_ID, height_apr) values ('$NEW_#0', '$NEW_#1'," +
                        Way + L"," + ObjectByText(L"$NEW_") +
                        L",(select id from ENU_POINT_OBJECT_TYPE where stype='$NEW_#3'), (select ID from ENU_SIDE "
                        L"where name='$NEW_#4'), '$NEW_#5')",
                    WayTwiceSlots};
    // The set list looks up the new object before the key begins, so two park slots come ahead of
    // the key's five. The order is park and station, then way, park and station, then park and
    // station for the old object.
    child.update = {L"update STW_POINT_TO_OBJECT set km='$NEW_#0', m='$NEW_#1', STW_OBJECT_ID=" +
                        ObjectByText(L"$NEW_") +
                        L", ENU_POINT_OBJECT_TYPE_ID=(select id from ENU_POINT_OBJECT_TYPE where stype='$NEW_#3'), "
                        L"ENU_SIDE_ID=(select ID from ENU_SIDE where name='$NEW_#4'), height_apr='$NEW_#5' where " +
                        key,
                    {K::Park, K::Station, K::StationWay, K::Park, K::Station, K::Park, K::Station}};
    child.remove = {L"delete from STW_POINT_TO_OBJECT where " + key, WayTwiceSlots};
    // This list has to build its texts in the same form as ObjectByText, or a picked object would
    // not be found when the row is saved. It covers only the objects of the selected park.
    child.lookups = {{2,
                      {L"select so.name || ' ' || ot.stype from STW_OBJECT so, ENU_OBJECT_TYPE ot where "
                       L"ot.id=so.ENU_OBJECT_TYPE_ID and so.STW_PARK_ID=(select p.id from STW_PARK p inner join "
                       L"ADM_STATION s on s.ID=p.ADM_STATION_ID where p.name='%s' and s.code='%s') order by 1",
                       ParkSlots}},
                     {3, {L"select stype from ENU_POINT_OBJECT_TYPE order by number", {}}},
                     {4, {L"select name from ENU_SIDE", {}}}};
    return child;
}

VLinkChild Pickets() {
    // A picket is found by its old km and number within the way, and its length can be edited
    // freely.
    const std::wstring key = L"STW_WAY_ID=" + Way + L" and KM='$OLD_#0' and PIKET='$OLD_#1'";
    VLinkChild child;
    child.grid = {209};
    child.name = "STW_NST_PICKET";
    // The marks stand in the order way code, park name, station code, the same as in Way, so
    // StationWaySlots serves all the texts of this child.
    child.select = {L"select pk.km as \"Километр\", pk.piket as \"Пикет\", pk.len as \"Длина\" from STW_NST_PICKET "
                    L"pk inner join STW_WAY w on pk.STW_WAY_ID=w.ID inner join STW_PARK p on w.STW_PARK_ID=p.ID inner "
                    L"join ADM_STATION s on p.ADM_STATION_ID=s.ID where w.CODE='%s' and p.NAME='%s' and s.CODE='%s'",
                    StationWaySlots};
    child.insert = {L"insert into STW_NST_PICKET (STW_WAY_ID, KM, PIKET, LEN) values (" + Way +
                        L", '$NEW_#0', '$NEW_#1', '$NEW_#2')",
                    StationWaySlots};
    child.update = {L"update STW_NST_PICKET set KM='$NEW_#0', PIKET='$NEW_#1', LEN='$NEW_#2' where " + key, StationWaySlots};
    child.remove = {L"delete from STW_NST_PICKET where " + key, StationWaySlots};
    return child;
}

// The binding functions of the selected binding. The binding is found by its
// object's text within the way: it takes the object text, the way code, the
// park name and the station code.
VLinkChild Functions() {
    // The parenthesis opened here is left open on purpose of use: every statement that takes this
    // text has to add the closing one itself, and may add a further condition before it.
    const std::wstring binding =
        L"(select pto.id from STW_POINT_TO_OBJECT pto inner join STW_OBJECT so on so.id=pto.STW_OBJECT_ID inner join "
        L"ENU_OBJECT_TYPE ot on ot.id=so.ENU_OBJECT_TYPE_ID where (so.name || ' ' || ot.stype)='%s' and "
        L"pto.STW_WAY_ID=" +
        Way;
    // A function is found by its old name, and the statements below narrow it to the selected
    // binding.
    const std::wstring oldFunction = L"ENU_POINT_TYPE_ID=(select ID from ENU_POINT_TYPE where name='$OLD_#0')";
    VLinkChild child;
    child.grid = {194};
    child.name = "STW_FUNCTION_TO_POINT";
    child.widths = {{0, 180}};
    // This text needs a single set of way slots, since the way is compared by its code and the
    // park just once. That is why it has four slots where the writing texts have seven.
    child.select = {L"select pt.name as \"Функция привязки\" from STW_FUNCTION_TO_POINT ptp inner join ENU_POINT_TYPE "
                    L"pt on pt.ID=ptp.ENU_POINT_TYPE_ID inner join STW_POINT_TO_OBJECT pto on "
                    L"pto.id=ptp.STW_POINT_TO_OBJECT_ID inner join STW_OBJECT so on so.id=pto.STW_OBJECT_ID inner "
                    L"join ENU_OBJECT_TYPE ot on ot.id=so.ENU_OBJECT_TYPE_ID inner join STW_WAY sw on "
                    L"sw.id=pto.STW_WAY_ID where sw.id=ptp.STW_WAY_ID and (so.name || ' ' || ot.stype)='%s' and "
                    L"sw.code='%s' and so.STW_PARK_ID=sw.STW_PARK_ID and sw.STW_PARK_ID=" +
                        Park,
                    {K::ObjectText, K::StationWay, K::Park, K::Station}};
    // The parenthesis right after binding closes its subquery. The marks then run through the
    // binding's four and the three of the second Way, as PointSlots lists them.
    child.insert = {L"insert into STW_FUNCTION_TO_POINT (STW_POINT_TO_OBJECT_ID,ENU_POINT_TYPE_ID,STW_WAY_ID) values "
                    L"(" +
                        binding + L"),(select ID from ENU_POINT_TYPE where name='$NEW_#0'), " + Way + L")",
                    PointSlots};
    // The way's condition stands inside the binding's subquery here.
    child.update = {L"update STW_FUNCTION_TO_POINT set ENU_POINT_TYPE_ID=(select ID from ENU_POINT_TYPE where "
                    L"name='$NEW_#0') where " +
                        oldFunction + L" and STW_POINT_TO_OBJECT_ID=" + binding + L" and STW_WAY_ID=" + Way + L")",
                    PointSlots};
    // Here the subquery is closed before the condition on the way, which therefore applies to the
    // row of STW_FUNCTION_TO_POINT itself.
    child.remove = {L"delete from STW_FUNCTION_TO_POINT where " + oldFunction + L" and STW_POINT_TO_OBJECT_ID=" +
                        binding + L") and STW_WAY_ID=" + Way,
                    PointSlots};
    child.lookups = {{0, {L"select name from ENU_POINT_TYPE", {}}}};
    return child;
}

}  // namespace

// The links go from the station down to the point, and each level passes on the keys of the levels
// above it, because a park name or a way code identifies nothing without them.
void AddStationWayLinks(std::vector<VGridLink>& links) {
    // Designated initializers have to follow the order in which VGridLink declares its members.
    // Only the station key is needed, as it is the one slot that Parks uses.
    VGridLink stations{.parent = 97,
                       .name = "ADM_STATION",
                       .test = VLinkTest::Ancestors,
                       .ancestors = {95, 94},
                       .keys = {StationOfCurrent}};
    stations.children = {Parks()};
    links.push_back(stations);

    // The ancestors gain the grid of the level above at each step: here the station grid 97 joins
    // 95 and 94.
    VGridLink parks{.parent = 190,
                    .name = "STW_PARK",
                    .test = VLinkTest::Ancestors,
                    .ancestors = {95, 94, 97},
                    .keys = {ParkOfCurrent, StationOfCurrent}};
    // Ways and Objects hang on the same park selection and take the same two keys.
    parks.children = {Ways(), Objects()};
    links.push_back(parks);

    VGridLink ways{.parent = 191,
                   .name = "STW_WAY",
                   .test = VLinkTest::Ancestors,
                   .ancestors = {95, 94, 97, 190},
                   .keys = {WayOfCurrent, ParkOfCurrent, StationOfCurrent}};
    // The children are set before push_back because links receives a copy, and later changes to
    // ways would not reach it.
    ways.children = {PointBindings(), Pickets()};
    links.push_back(ways);

    // Any selection of an object shows the bindings with the objects' texts
    // as they now stand, also while that grid is hidden.
    links.push_back({.parent = 192, .name = "STW_OBJECT", .test = VLinkTest::Always, .reloaded = {{193}}});

    // The object text is read from column 2 of the bindings grid, where the select puts name,
    // blank and type together. With the way, park and station keys this covers the slots of
    // Functions, which repeats the last three.
    VGridLink bindings{.parent = 193,
                       .name = "STW_POINT_TO_OBJECT",
                       .test = VLinkTest::Ancestors,
                       .ancestors = {95, 94, 97, 190, 191},
                       .keys = {{K::ObjectText, 193, 2, VKeyRow::Current}, WayOfCurrent, ParkOfCurrent,
                                StationOfCurrent}};
    bindings.children = {Functions()};
    links.push_back(bindings);
}
