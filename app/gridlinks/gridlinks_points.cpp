// The links of the per-period a-priori tables whose rows each sit at one
// point of the way: GNSS points, insulated joints, named point objects,
// profile marks and RFID tags. Every text takes the period's start date, the
// way code and the direction code.
#include "app/gridlinks/gridlinkparts.h"

namespace {

using namespace linkparts;

const std::wstring PointKey = L"km='$OLD_#0' and m='$OLD_#1'";

// The coordinates and the height show as stored: a cast to a fixed width
// refused longitudes from 100° on, and a rounding one wrote rounded values
// back with every edit of a row.
VSectionTexts Gnss() {
    VSectionTexts p;
    p.rowKey = PointKey;
    p.setList = L"km='$NEW_#0', m='$NEW_#1', latitude='$NEW_#2', longitude='$NEW_#3', altitude='$NEW_#4'";
    p.insertColumns = L"km, m, latitude, longitude, altitude";
    p.insertValues = L"'$NEW_#0', '$NEW_#1', '$NEW_#2', '$NEW_#3', '$NEW_#4'";
    p.columns = Point(L"g.") + L", " +
                ColumnList({{L"g.latitude", L"Широта"}, {L"g.longitude", L"Долгота"}, {L"g.altitude", L"Высота (м)"}});
    p.alias = L"g";
    p.periodAlias = L"gp";
    p.order = L"g.km, g.m";
    return p;
}

VSectionTexts InsulatedJoints() {
    VSectionTexts p;
    p.rowKey = PointKey;
    p.setList = L"km='$NEW_#0', m='$NEW_#1', ENU_POINT_OBJECT_TYPE_ID=(select id from ENU_POINT_OBJECT_TYPE where "
                L"stype='$NEW_#2')";
    p.insertColumns = L"km, m, ENU_POINT_OBJECT_TYPE_ID";
    p.insertValues = L"'$NEW_#0', '$NEW_#1', (select ID from ENU_POINT_OBJECT_TYPE where stype='$NEW_#2')";
    p.columns = Point(L"s.") + L", " + ColumnList({{L"pot.stype", L"Отображать как"}});
    p.alias = L"s";
    p.periodAlias = L"sp";
    p.joins = L" inner join ENU_POINT_OBJECT_TYPE pot on pot.id=s.ENU_POINT_OBJECT_TYPE_ID";
    p.order = L"s.km, s.m";
    return p;
}

VSectionTexts PointObjects() {
    const std::wstring type =
        L"(select p_o_t.id from ENU_POINT_OBJECT_TYPE p_o_t where p_o_t.stype = '$NEW_#3')";
    const std::wstring side = L"(select s.id from ENU_SIDE s where s.NAME = '$NEW_#4')";
    VSectionTexts p;
    p.rowKey = PointKey;
    p.setList = L"km='$NEW_#0', m='$NEW_#1', name='$NEW_#2', enu_point_object_type_id=" + type +
                L", enu_side_id=" + side;
    p.insertColumns = L"km, m, name, enu_point_object_type_id, enu_side_id";
    p.insertValues = L"'$NEW_#0', '$NEW_#1', '$NEW_#2', " + type + L", " + side;
    p.columns = ColumnList(
        {{L"p_o.km", L"км"},
         {L"p_o.m", L"м"},
         {L"p_o.name", L"Имя"},
         {L"(select p_o_t.STYPE from enu_point_object_type p_o_t where p_o_t.id=p_o.enu_point_object_type_id)",
          L"Тип объекта"},
         {L"(select s.NAME from enu_side s where s.id=p_o.enu_side_id)", L"Сторона"}});
    p.from = L"APR_POINT_TO_OBJECT p_o";
    p.order = L"km, m";
    return p;
}

// The profile shows as stored, not rounded to whole centimetres.
VSectionTexts ProfileMarks() {
    VSectionTexts p;
    p.rowKey = PointKey;
    p.setList = L"km='$NEW_#0', m='$NEW_#1', profil='$NEW_#2'";
    p.insertColumns = L"km, m, profil";
    p.insertValues = L"'$NEW_#0', '$NEW_#1', '$NEW_#2'";
    p.columns = Point(L"") + L", " + ColumnList({{L"profil", L"Профиль (см)"}});
    p.from = L"APR_PROFMARKS";
    p.order = L"km, m";
    return p;
}

// Two tags at one point are told apart by their identifiers.
VSectionTexts RfidTags() {
    VSectionTexts p;
    p.rowKey = L"km='$OLD_#0' and m='$OLD_#1' and name='$OLD_#2'";
    p.setList = L"km='$NEW_#0', m='$NEW_#1', name='$NEW_#2'";
    p.insertColumns = L"km, m, name";
    p.insertValues = L"'$NEW_#0', '$NEW_#1', '$NEW_#2'";
    p.columns = Point(L"r.") + L", " + ColumnList({{L"r.name", L"ID"}});
    p.alias = L"r";
    p.periodAlias = L"rp";
    p.order = L"r.km, r.m";
    return p;
}

}  // namespace

void AddPointLinks(std::vector<VGridLink>& links) {
    AddSection(links, {227, 228, VEmptyStart::Substitute, {}, {}}, L"APR_GNSS", Gnss());
    AddSection(links,
               {215,
                216,
                VEmptyStart::Substitute,
                {{0, 30}, {1, 30}},
                {Lookup(2, L"select stype from ENU_POINT_OBJECT_TYPE where number in (26, 27, 100)")}},
               L"APR_INSULATED_JOINT", InsulatedJoints());
    AddSection(links,
               {200,
                201,
                VEmptyStart::Substitute,
                {{0, 30}, {1, 30}},
                {Lookup(3, L"select stype from ENU_POINT_OBJECT_TYPE"), Lookup(4, L"select name from ENU_SIDE")}},
               L"APR_POINT_TO_OBJECT", PointObjects());
    AddSection(links, {119, 120, VEmptyStart::Leave, {}, {}}, L"APR_PROFMARKS", ProfileMarks());

    // The tags' period start is read from the texts the period grid cached of
    // its selected row, and the test looks at the way's and the direction's
    // grids instead of the period grid's current row.
    VGridLink tags = PeriodLink(218, "APR_RFID_PERIOD", VEmptyStart::Substitute);
    tags.test = VLinkTest::Ancestors;
    tags.ancestors = {98, 99};
    tags.keys.front().row = VKeyRow::Selected;
    VLinkChild child = Section(219, L"APR_RFID", RfidTags());
    child.widths = {{0, 30}, {1, 30}, {2, 100}};
    tags.children = {child};
    links.push_back(tags);
}
