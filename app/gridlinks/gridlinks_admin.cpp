// The links of the administrative structure: the units of a road down to the
// ПДБ, the stations of a road and the main ways of a direction. Every row is
// addressed by the texts the grids show, never by a hidden id.
#include "app/gridlinks/gridlinks.h"

namespace {

using K = VLinkKey;
using Slots = std::vector<VLinkKey>;

// A child whose rows are keyed by their code within the parent row: the
// table, its foreign-key column, the parent subquery and the table's own
// parts; every text takes the keys in the same order.
struct VCodeChild {
    const wchar_t* table;
    // Filled from the parent subquery on INSERT and compared with it in the other three texts.
    const wchar_t* foreignKey;
    // A bare SELECT of one id, without parentheses, which CodeChild adds. The order of its "%s"
    // markers sets the order of the slots.
    const wchar_t* parent;
    // The code has to come first, since the UPDATE and DELETE find the row by '$OLD_#0'.
    const wchar_t* selectList;
    // Without the foreign key, which CodeChild puts in front; insertValues must follow the same
    // order.
    const wchar_t* insertColumns;
    const wchar_t* insertValues;
    // Must hold no "%s": the slots cover the parent subquery alone, and a marker here would come
    // before it in the UPDATE and shift every key.
    const wchar_t* setList;
};

// Each of the four texts contains the parent subquery exactly once, which is why one list of slots
// serves them all. For grid 95 the DELETE becomes "delete from ADM_NOD where ADM_ROAD_ID=(select
// id from ADM_ROAD where code='%s') and code='$OLD_#0'", with Road as its one slot.
VLinkChild CodeChild(int id, const VCodeChild& c, const Slots& slots) {
    const std::wstring t = c.table, f = c.foreignKey, s = c.parent;
    VLinkChild child;
    child.grid = {id};
    // Narrows character by character, which is right only for plain ASCII table names.
    child.name = std::string(t.begin(), t.end());
    child.select = {L"select " + std::wstring(c.selectList) + L" from " + t + L" where " + f + L"=(" + s +
                        L") order by code",
                    slots};
    child.insert = {L"insert into " + t + L" (" + f + L", " + c.insertColumns + L") values ((" + s + L"), " +
                        c.insertValues + L")",
                    slots};
    // The parent condition keeps the change from reaching a row with the same code under another
    // parent. The foreign key is not set, so an edit never moves a row to another parent.
    child.update = {L"update " + t + L" set " + c.setList + L" where code='$OLD_#0' and " + f + L"=(" + s + L")",
                    slots};
    child.remove = {L"delete from " + t + L" where " + f + L"=(" + s + L") and code='$OLD_#0'", slots};
    return child;
}

// The units below a distance show their code and their head.
const wchar_t* const UnitSelectList = L"code as \"Код\", fio as \"Руководитель\"";
// The columns, values and set list follow the order of UnitSelectList: the code is column 0 and
// the head is column 1.
const wchar_t* const UnitColumns = L"code, fio";
const wchar_t* const UnitValues = L"'$NEW_#0', '$NEW_#1'";
const wchar_t* const UnitSetList = L"code='$NEW_#0', fio='$NEW_#1'";

// The markers run from the unit itself outwards: distance code, distance name, NOD, road. A
// distance needs both its code and its name to be identified.
const wchar_t* const DistanceParent =
    L"select d.id from ADM_DISTANTION d inner join ADM_NOD n on d.adm_nod_id=n.id inner join ADM_ROAD r on "
    L"n.adm_road_id=r.id where d.code='%s' and d.name='%s' and n.code='%s' and r.code='%s'";
// The chain of DistanceParent with the code of the unit in front, so five slots are needed, the
// first of them Pchu.
const wchar_t* const PchuParent =
    L"select u.id from ADM_PCHU u inner join ADM_DISTANTION d on u.adm_distantion_id=d.id inner join ADM_NOD n on "
    L"d.adm_nod_id=n.id inner join ADM_ROAD r on n.adm_road_id=r.id where u.code='%s' and d.code='%s' and "
    L"d.name='%s' and n.code='%s' and r.code='%s'";
// One level deeper again: six slots, Pd and Pchu followed by the four of a distance.
const wchar_t* const PdParent =
    L"select p.id from ADM_PD p inner join ADM_PCHU u on p.adm_pchu_id=u.id inner join ADM_DISTANTION d on "
    L"u.adm_distantion_id=d.id inner join ADM_NOD n on d.adm_nod_id=n.id inner join ADM_ROAD r on "
    L"n.adm_road_id=r.id where p.code='%s' and u.code='%s' and d.code='%s' and d.name='%s' and n.code='%s' and "
    L"r.code='%s'";

// The stations of a road; a station's NOD is shown, chosen and stored by its
// name within the road.
VLinkChild StationChild() {
    VLinkChild child;
    child.grid = {97};
    child.name = "ADM_STATION";
    child.widths = {{0, 50}, {1, 140}, {2, 90}, {3, 140}};
    // The NOD comes from a subquery, so a station without one is still listed with an empty cell,
    // whereas the inner join drops a station without a type. The four columns are the #0 to #3 of
    // the texts below.
    child.select = {L"select s.code as \"Код\", s.name as \"Название\", st.stype as \"Тип\", (select name from "
                    L"adm_nod where id=s.adm_nod_id and adm_nod.adm_road_id=s.adm_road_id) as \"НОД\" from "
                    L"ADM_STATION s inner join ENU_STATION_TYPE st on st.id=s.ENU_STATION_TYPE_ID where "
                    L"s.ADM_ROAD_ID=(select id from ADM_ROAD where code='%s') order by name",
                    {K::Road}};
    // The road code appears twice, for the station's own road and for finding the NOD within that
    // road, so Road fills both slots. A NOD name that is not found in the road gives a null id.
    child.insert = {L"insert into ADM_STATION (ADM_ROAD_ID, adm_nod_id, code, name, ENU_STATION_TYPE_ID) values "
                    L"((select id from ADM_ROAD where code='%s'), (select id from adm_nod where name='$NEW_#3' and "
                    L"adm_road_id=(select id from ADM_ROAD where code='%s')), '$NEW_#0', '$NEW_#1', (select id from "
                    L"ENU_STATION_TYPE where stype='$NEW_#2'))",
                    {K::Road, K::Road}};
    // The first Road slot belongs to the NOD lookup in the set list and the second to the
    // condition that picks the station.
    child.update = {L"update ADM_STATION set code='$NEW_#0', name='$NEW_#1', ENU_STATION_TYPE_ID=(select id from "
                    L"ENU_STATION_TYPE where stype='$NEW_#2'), adm_nod_id=(select id from adm_nod where "
                    L"name='$NEW_#3' and adm_road_id=(select id from ADM_ROAD where code='%s')) where "
                    L"code='$OLD_#0' and ADM_ROAD_ID=(select id from ADM_ROAD where code='%s')",
                    {K::Road, K::Road}};
    child.remove = {L"delete from ADM_STATION where ADM_ROAD_ID=(select id from ADM_ROAD where code='%s') and "
                    L"code='$OLD_#0'",
                    {K::Road}};
    // The NOD names offered are limited to the selected road, the same limit under which the
    // INSERT and UPDATE look the name up. The list of types needs no key and so has no slots.
    child.lookups = {{2, {L"select stype from ENU_STATION_TYPE", {}}},
                     {3, {L"select name from ADM_NOD where adm_road_id=(select id from adm_road where code='%s')",
                          {K::Road}}}};
    return child;
}

// The distances of a NOD, identified by code, name and type. The type is an
// outer join, and a distance without one is matched whatever its type when
// it is changed or deleted.
VLinkChild DistanceChild() {
    // Starts with the bare column name so that the SELECT can put its alias "a." directly in
    // front, while the UPDATE and DELETE use it without one. It brings two slots, Nod and then
    // Road.
    const std::wstring nod = L"ADM_NOD_ID=(select id from ADM_NOD where code='%s' and ADM_ROAD_ID=(select id from "
                             L"ADM_ROAD where code='%s'))";
    // The outer parentheses are needed: this is joined to the other conditions with "and", and a
    // bare "or" would let the type alone match distances of other NODs.
    const std::wstring oldType =
        L"('$OLD_#2'='' or enu_dist_name_id=(select id from ENU_DIST_NAME where name='$OLD_#2'))";
    VLinkChild child;
    child.grid = {96};
    child.name = "ADM_DISTANTION";
    child.select = {L"select a.code as \"Код\", a.name as \"Название\", e.name as \"Тип\" from ADM_DISTANTION a left "
                    L"join ENU_DIST_NAME e on a.enu_dist_name_id = e.id where a." +
                        nod + L" order by a.code",
                    {K::Nod, K::Road}};
    // The row stores the road id beside the NOD id, so the road is looked up on its own first. The
    // slots are therefore Road, Nod, Road, unlike the Nod, Road of the other three texts.
    child.insert = {L"insert into ADM_DISTANTION (ADM_ROAD_ID, ADM_NOD_ID, code, name, enu_dist_name_id) values "
                    L"((select id from ADM_ROAD where code='%s'), (select id from ADM_NOD where code='%s' and "
                    L"ADM_ROAD_ID=(select id from ADM_ROAD where code='%s')), '$NEW_#0', '$NEW_#1', (select id from "
                    L"ENU_DIST_NAME where name='$NEW_#2'))",
                    {K::Road, K::Nod, K::Road}};
    // The type lookup in the set list works on '$NEW_#2' and takes no slot, so the two keys both
    // belong to the NOD condition.
    child.update = {L"update ADM_DISTANTION set code='$NEW_#0', name='$NEW_#1', enu_dist_name_id=(select id from "
                    L"ENU_DIST_NAME where name='$NEW_#2') where code='$OLD_#0' and name='$OLD_#1' and " +
                        nod + L" and " + oldType,
                    {K::Nod, K::Road}};
    child.remove = {L"delete from ADM_DISTANTION where " + nod + L" and code='$OLD_#0' and name='$OLD_#1' and " + oldType,
                    {K::Nod, K::Road}};
    child.lookups = {{2, {L"select name from ENU_DIST_NAME", {}}}};
    return child;
}

}  // namespace

// Builds the chain of grids 94, 95, 96, 203, 204, 205, with the stations in 97 filled from the
// road, and the separate pair 98 and 99. Each level adds its own key to those above it, since a
// row is found only by the codes and names on the path to it.
void AddAdministrativeLinks(std::vector<VGridLink>& links) {
    // The event's row number belongs to the parent grid alone, so the keys of the grids above it
    // come from their current rows. These four reads are shared by the links below.
    const VKeyRead roadOfCurrent{K::Road, 94, 0, VKeyRow::Current};
    const VKeyRead nodOfCurrent{K::Nod, 95, 0, VKeyRow::Current};
    const VKeyRead distanceCodeOfCurrent{K::DistanceCode, 96, 0, VKeyRow::Current};
    const VKeyRead distanceNameOfCurrent{K::DistanceName, 96, 1, VKeyRow::Current};

    VGridLink roads{.parent = 94, .name = "ADM_ROAD", .test = VLinkTest::Root, .keys = {{K::Road, 94, 0, VKeyRow::Event}}};
    roads.children = {CodeChild(95,
                                {L"ADM_NOD", L"ADM_ROAD_ID", L"select id from ADM_ROAD where code='%s'",
                                 L"code as \"Код\", name as \"Название\"", L"code, name", L"'$NEW_#0', '$NEW_#1'",
                                 L"code='$NEW_#0', name='$NEW_#1'"},
                                {K::Road}),
                      StationChild()};
    roads.emptied = {{95}};
    links.push_back(roads);

    // The road key comes from the current row of grid 94, so the test makes sure that this row
    // lies below the row count of that grid.
    VGridLink nods{.parent = 95,
                   .name = "ADM_NOD",
                   .test = VLinkTest::Ancestors,
                   .ancestors = {94},
                   .keys = {{K::Nod, 95, 0, VKeyRow::Event}, roadOfCurrent}};
    nods.children = {DistanceChild()};
    // The stations are filled by the road link, yet an invalid selection here empties them
    // together with the distances.
    nods.emptied = {{96}, {97}};
    links.push_back(nods);

    // Must follow the marker order of DistanceParent. The order of the key reads is free, because
    // they go into a map and are looked up by name.
    const Slots distanceSlots{K::DistanceCode, K::DistanceName, K::Nod, K::Road};
    VGridLink distances{
        .parent = 96,
        .name = "ADM_DISTANTION",
        .test = VLinkTest::Ancestors,
        .ancestors = {94},
        .keys = {{K::DistanceCode, 96, 0, VKeyRow::Event}, distanceNameOfCurrent, nodOfCurrent, roadOfCurrent}};
    distances.children = {CodeChild(203,
                                    {L"ADM_PCHU", L"ADM_DISTANTION_ID", DistanceParent, UnitSelectList, UnitColumns,
                                     UnitValues, UnitSetList},
                                    distanceSlots)};
    links.push_back(distances);

    // AnyMode checks only the event's row, not the grids above. If one of those has no valid
    // current row, its key is read as an empty text and the link still runs.
    VGridLink pchu{.parent = 203,
                   .name = "ADM_PCHU",
                   .test = VLinkTest::AnyMode,
                   .keys = {{K::Pchu, 203, 0, VKeyRow::Event}, distanceCodeOfCurrent, distanceNameOfCurrent,
                            nodOfCurrent, roadOfCurrent}};
    pchu.children = {CodeChild(
        204, {L"ADM_PD", L"ADM_PCHU_ID", PchuParent, UnitSelectList, UnitColumns, UnitValues, UnitSetList},
        {K::Pchu, K::DistanceCode, K::DistanceName, K::Nod, K::Road})};
    links.push_back(pchu);

    // The Pchu key, read from the event's row in the link above, now comes from the current row of
    // grid 203, since the event belongs to grid 204.
    VGridLink pd{.parent = 204,
                 .name = "ADM_PD",
                 .test = VLinkTest::AnyMode,
                 .keys = {{K::Pd, 204, 0, VKeyRow::Event}, {K::Pchu, 203, 0, VKeyRow::Current}, distanceCodeOfCurrent,
                          distanceNameOfCurrent, nodOfCurrent, roadOfCurrent}};
    pd.children = {
        CodeChild(205, {L"ADM_PDB", L"ADM_PD_ID", PdParent, UnitSelectList, UnitColumns, UnitValues, UnitSetList},
                  {K::Pd, K::Pchu, K::DistanceCode, K::DistanceName, K::Nod, K::Road})};
    links.push_back(pd);

    VGridLink directions{.parent = 98,
                         .name = "ADM_DIRECTION",
                         .test = VLinkTest::Root,
                         .keys = {{K::Direction, 98, 0, VKeyRow::Event}}};
    // A way shows and stores nothing but its code, so all its parts name that one column and the
    // direction is the only key.
    directions.children = {CodeChild(99,
                                     {L"ADM_WAY", L"ADM_DIRECTION_ID", L"select id from ADM_DIRECTION where code='%s'",
                                      L"code as \"Код\"", L"code", L"'$NEW_#0'", L"code='$NEW_#0'"},
                                     {K::Direction})};
    links.push_back(directions);
}
