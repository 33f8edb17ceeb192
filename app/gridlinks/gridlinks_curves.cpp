// The links of the a-priori curves: the curves of a period, the elementary
// curves of a curve, and the plan and level elements of a zero-line period.
// A curve is found again by its start kilometre and metre within its period.
// The curve and element statements compare the period's start as a date; the
// zero-line UPDATE and DELETE compare it as it is. The measures (radius,
// level, wear, gauge) show as stored: a rounding cast would write rounded
// values back into the other fields with every edit of a row.
#include "app/gridlinks/gridlinkparts.h"

namespace {

using namespace linkparts;
using K = VLinkKey;

// The id of the period that starts on the given day. The cast drops a time of day, so a row stored
// as 2020-05-01 13:00 is found by '2020-05-01'. The text brings the date's %s first and
// WayCondition's after it, so a statement that puts further %s in front must list their slots
// first.
std::wstring DateCastSubquery(const std::wstring& period) {
    return L"(select id from " + period + L" where cast(start_date as date)='%s' and " + WayCondition + L")";
}
// The same lookup on the uncast column: a start_date that carries a time of day matches only a
// text with that same time. Callers compare with =, so the subquery may yield one id at most, and
// when it yields none the comparison is null and no row is touched.
std::wstring PlainSubquery(const std::wstring& period) {
    return L"(select id from " + period + L" where start_date='%s' and " + WayCondition + L")";
}

// Ends with "where ", so a condition has to follow at once. The FROM text before it must name the
// period table p, and must leave the aliases w and d free.
const std::wstring PeriodJoins = L" inner join ADM_WAY w on w.id=p.ADM_WAY_ID inner join ADM_DIRECTION d on "
                                 L"d.id=w.ADM_DIRECTION_ID where ";
// Date, way, direction: the same order as in the two subqueries above, which lets one slot list
// fill the SELECT as well as the INSERT, UPDATE and DELETE of a child.
const std::wstring PeriodFilter = L"cast(p.start_date as date)='%s' and w.code='%s' and d.code='%s'";

// A new curve gets the angle '0'.
VLinkChild Curves() {
    const std::wstring period = L"APR_CURVE_PERIOD_ID=" + DateCastSubquery(L"APR_CURVE_PERIOD");
    // The $OLD_ fields carry the values from before the edit, so a row whose start is being moved
    // is still found: going from metre 300 to 350 searches for 300 and writes 350. Fields 1 and 2
    // are the start because column 0 is the side. Two curves of one period with the same start
    // would both be changed or deleted.
    const std::wstring key = L"CRV_START_KM='$OLD_#1' and CRV_START_M='$OLD_#2' and " + period;
    VLinkChild child;
    child.grid = {186};
    child.name = "APR_CURVE";
    // The order of these pairs gives the columns their numbers, from 0 for the side to 8 for the
    // last level metre. The $NEW_# and $OLD_# fields, the lookup and the keys that AddCurveLinks
    // reads from grid 186 all count by it, so a moved column must be moved in all of them. The
    // inner join to ENU_SIDE leaves out a curve without a matching side.
    child.select = {L"SELECT " +
                        ColumnList({{L"s.NAME", L"Ориентация"},
                                    {L"a.CRV_START_KM", L"Начало (км)"},
                                    {L"a.CRV_START_M", L"Начало (м)"},
                                    {L"a.CRV_END_KM", L"Конец (км)"},
                                    {L"a.CRV_END_M", L"Конец (м)"},
                                    {L"a.LVL_START_KM", L"Начало возв. (км)"},
                                    {L"a.LVL_START_M", L"Начало возв. (м)"},
                                    {L"a.LVL_END_KM", L"Конец возв. (км)"},
                                    {L"a.LVL_END_M", L"Конец возв. (м)"}}) +
                        L" FROM APR_CURVE a inner join ENU_SIDE s on s.ID=a.ENU_SIDE_ID inner join APR_CURVE_PERIOD p "
                        L"on p.id=a.APR_CURVE_PERIOD_ID" +
                        PeriodJoins + PeriodFilter + L" order by a.CRV_START_KM, a.CRV_START_M ",
                    PeriodSlots};
    // The grid shows the side's name but the table keeps its id, so the name is translated on the
    // way in; an unknown name gives null. ANGLE has no grid column, which is why the values after
    // it run on from $NEW_#1 without a gap.
    child.insert = {L"insert into APR_CURVE (APR_CURVE_PERIOD_ID, ENU_SIDE_ID, ANGLE, CRV_START_KM, CRV_START_M, "
                    L"CRV_END_KM, CRV_END_M, LVL_START_KM, LVL_START_M, LVL_END_KM, LVL_END_M) values (" +
                        DateCastSubquery(L"APR_CURVE_PERIOD") +
                        L", (select ID from ENU_SIDE where name='$NEW_#0'), '0', '$NEW_#1', '$NEW_#2', '$NEW_#3', "
                        L"'$NEW_#4', '$NEW_#5', '$NEW_#6', '$NEW_#7', '$NEW_#8')",
                    PeriodSlots};
    // ANGLE is left out of the SET list, so an edit keeps whatever angle the row has. The SET list
    // holds no %s either: the slots are used up by the period condition inside the key.
    child.update = {L"update APR_CURVE set ENU_SIDE_ID=(select ID from ENU_SIDE where name='$NEW_#0'), "
                    L"CRV_START_KM='$NEW_#1', CRV_START_M='$NEW_#2', CRV_END_KM='$NEW_#3', CRV_END_M='$NEW_#4', "
                    L"LVL_START_KM='$NEW_#5', LVL_START_M='$NEW_#6', LVL_END_KM='$NEW_#7', LVL_END_M='$NEW_#8' where " +
                        key,
                    PeriodSlots};
    child.remove = {L"delete from APR_CURVE where " + key, PeriodSlots};
    // The names for column 0 come from the same table in which the INSERT and the UPDATE look the
    // id up, so a chosen name can be resolved.
    child.lookups = {Lookup(0, L"select name from ENU_SIDE")};
    return child;
}

// The elementary curves of the selected curve; every INSERT and UPDATE writes
// the radius number '0'.
VLinkChild ElementaryCurves() {
    // One slot for each %s, in the order of the texts: the two of the curve's start, then the
    // three of its period. The values are put in by position, so swapping two of them would search
    // for a different curve.
    const Slots slots{K::CurveStartKm, K::CurveStartM, K::PeriodStart, K::Way, K::Direction};
    // Two steps down: the innermost query finds the period, the outer one finds the curve by its
    // start within that period.
    const std::wstring curve = L"(select id from apr_curve where crv_start_km='%s' and crv_start_m='%s' and "
                               L"apr_curve_period_id=" +
                               DateCastSubquery(L"APR_CURVE_PERIOD") + L")";
    // Two starts meet here under the same column names. The $OLD_ fields are the start of the
    // elementary curve, in columns 4 and 5 of its own grid, while the %s inside the subquery are
    // the start of the curve it belongs to. The names inside the subquery resolve to apr_curve,
    // those outside to apr_elcurve.
    const std::wstring key = L"crv_start_km='$OLD_#4' and crv_start_m='$OLD_#5' and apr_curve_id=" + curve;
    VLinkChild child;
    child.grid = {187};
    child.name = "apr_elcurve";
    // The start columns exist in both e and c, so they need their alias. The condition on the
    // curve's start stands before PeriodFilter to keep the %s in the order of the slot list.
    child.select = {L"select " +
                        ColumnList({{L"e.radius", L"Радиус (м)"},
                                    {L"e.lvl", L"Уровень"},
                                    {L"e.wear", L"Износ"},
                                    {L"e.width", L"Ширина колеи"},
                                    {L"e.crv_start_km", L"Начало (км)"},
                                    {L"e.crv_start_m", L"Начало (м)"},
                                    {L"e.crv_len", L"Длина (м)"},
                                    {L"e.lvl_start_km", L"Начало возв. (км)"},
                                    {L"e.lvl_start_m", L"Начало возв. (м)"},
                                    {L"e.lvl_len", L"Длина возв. (м)"}}) +
                        L" from apr_elcurve e inner join apr_curve c on e.apr_curve_id=c.id inner join "
                        L"apr_curve_period p on p.id=c.APR_CURVE_PERIOD_ID" +
                        PeriodJoins + L"c.crv_start_km='%s' and c.crv_start_m='%s' and " + PeriodFilter +
                        L" order by e.crv_start_km, e.crv_start_m",
                    slots};
    // The fixed '0' for radius_number takes no grid column, so the fields lag the column list by
    // two: radius is the third column but takes $NEW_#0.
    child.insert = {L"insert into apr_elcurve (apr_curve_id, radius_number, radius, lvl, wear, width, crv_start_km, "
                    L"crv_start_m, crv_len, lvl_start_km, lvl_start_m, lvl_len) values ( " +
                        curve +
                        L",  '0', '$NEW_#0', '$NEW_#1', '$NEW_#2', '$NEW_#3', '$NEW_#4', '$NEW_#5', '$NEW_#6', "
                        L"'$NEW_#7', '$NEW_#8', '$NEW_#9')",
                    slots};
    child.update = {L"update apr_elcurve set radius_number='0', radius='$NEW_#0', lvl='$NEW_#1', wear='$NEW_#2', "
                    L"width='$NEW_#3', crv_start_km='$NEW_#4', crv_start_m='$NEW_#5', crv_len='$NEW_#6', "
                    L"lvl_start_km='$NEW_#7', lvl_start_m='$NEW_#8', lvl_len='$NEW_#9' where " +
                        key,
                    slots};
    child.remove = {L"delete from apr_elcurve where " + key, slots};
    // The gauge is stored as the value itself and not as an id, so the chosen norm goes into width
    // as it is, with no subselect as for a side.
    child.lookups = {Lookup(3, L"select norma from ENU_NORMA_WIDTH")};
    return child;
}

// A plan or level element of a zero-line period: the period condition
// stands before the row key.
VLinkChild ZeroLine(int id, const std::wstring& t, const std::wstring& key, const std::wstring& setList,
                    const std::wstring& insertColumns, const std::wstring& insertValues, const std::wstring& columns,
                    const std::wstring& from, const std::wstring& order) {
    // Begins with " where", so setList must not bring its own. All the %s of the UPDATE and DELETE
    // are in this text; a %s in setList or key would upset the order of the three slots.
    const std::wstring period = L" where APR_ZLINE_PERIOD_ID=" + PlainSubquery(L"APR_ZLINE_PERIOD") + L" and " + key;
    VLinkChild child;
    child.grid = {id};
    child.name = Narrow(t);
    // The from text must call the period table p, since PeriodJoins and PeriodFilter refer to it
    // by that alias.
    child.select = {L"select " + columns + L" from " + from + PeriodJoins + PeriodFilter + L" order by " + order + L" ",
                    PeriodSlots};
    // The period's id goes in first, so insertColumns and insertValues hold only the element's own
    // columns and must pair up by position.
    child.insert = {L"insert into " + t + L" (APR_ZLINE_PERIOD_ID, " + insertColumns + L") values (" +
                        DateCastSubquery(L"APR_ZLINE_PERIOD") + L", " + insertValues + L")",
                    PeriodSlots};
    child.update = {L"update " + t + L" set " + setList + period, PeriodSlots};
    child.remove = {L"delete from " + t + period, PeriodSlots};
    return child;
}

VLinkChild PlanElements() {
    // The side takes column 0, so the key reads the start from fields 1 and 2, and the ten fields
    // run from 0 to 9 in the order of the column list.
    VLinkChild child = ZeroLine(
        213, L"APR_ZLINE_PLAN", L"CRV_START_KM='$OLD_#1' and CRV_START_M='$OLD_#2'",
        L"ENU_SIDE_ID=(select id from enu_side where name='$NEW_#0'), CRV_START_KM='$NEW_#1', CRV_START_M='$NEW_#2', "
        L"CRV_END_KM='$NEW_#3', CRV_END_M='$NEW_#4', CRV_LEN_1='$NEW_#5', CRV_LEN_2='$NEW_#6', RADIUS='$NEW_#7', "
        L"WEAR='$NEW_#8', WIDTH='$NEW_#9'",
        L"ENU_SIDE_ID, CRV_START_KM, CRV_START_M, CRV_END_KM, CRV_END_M, CRV_LEN_1, CRV_LEN_2, RADIUS, WEAR, WIDTH",
        L"(select id from enu_side where name='$NEW_#0'), '$NEW_#1', '$NEW_#2', '$NEW_#3', '$NEW_#4', '$NEW_#5', "
        L"'$NEW_#6', '$NEW_#7', '$NEW_#8', '$NEW_#9'",
        ColumnList({{L"s.NAME", L"Отвод"},
                    {L"CRV_START_KM", L"Начало (км)"},
                    {L"CRV_START_M", L"Начало (м)"},
                    {L"CRV_END_KM", L"Конец (км)"},
                    {L"CRV_END_M", L"Конец (м)"},
                    {L"CRV_LEN_1", L"Дл. 1-й пер."},
                    {L"CRV_LEN_2", L"Дл. 2-й пер."},
                    {L"RADIUS", L"Радиус"},
                    {L"WEAR", L"Износ"},
                    {L"WIDTH", L"Ширина колеи"}}),
        L"APR_ZLINE_PLAN a inner join ENU_SIDE s on s.ID=a.ENU_SIDE_ID inner join APR_ZLINE_PERIOD p on "
        L"p.id=a.APR_ZLINE_PERIOD_ID",
        L"a.CRV_START_KM, a.CRV_START_M");
    // ZeroLine sets no lookups, so the list of sides is added to the finished child.
    child.lookups = {Lookup(0, L"select name from ENU_SIDE")};
    return child;
}

VLinkChild LevelElements() {
    // With no side column in front, the start sits in columns 0 and 1 and the key counts from
    // there. No column holds a name to be translated, so no lookup is added.
    return ZeroLine(214, L"APR_ZLINE_LEVEL", L"LVL_START_KM='$OLD_#0' and LVL_START_M='$OLD_#1'",
                    L"LVL_START_KM='$NEW_#0', LVL_START_M='$NEW_#1', LVL_END_KM='$NEW_#2', LVL_END_M='$NEW_#3', "
                    L"LVL_LEN_1='$NEW_#4', LVL_LEN_2='$NEW_#5', LVL='$NEW_#6'",
                    L"LVL_START_KM, LVL_START_M, LVL_END_KM, LVL_END_M, LVL_LEN_1, LVL_LEN_2, LVL",
                    L"'$NEW_#0', '$NEW_#1', '$NEW_#2', '$NEW_#3', '$NEW_#4', '$NEW_#5', '$NEW_#6'",
                    ColumnList({{L"LVL_START_KM", L"Начало (км)"},
                                {L"LVL_START_M", L"Начало (м)"},
                                {L"LVL_END_KM", L"Конец (км)"},
                                {L"LVL_END_M", L"Конец (м)"},
                                {L"LVL_LEN_1", L"Дл. 1-й пер."},
                                {L"LVL_LEN_2", L"Дл. 2-й пер."},
                                {L"LVL", L"Уровень"}}),
                    L"APR_ZLINE_LEVEL a inner join APR_ZLINE_PERIOD p on p.id=a.APR_ZLINE_PERIOD_ID",
                    L"a.LVL_START_KM, a.LVL_START_M");
}

}  // namespace

void AddCurveLinks(std::vector<VGridLink>& links) {
    // Adds three links. Grid 186 is the child here and the parent in the next link, so the
    // selection runs from period 185 through curve 186 to elementary curve 187. push_back copies
    // the link, so its children must be set before it.
    VGridLink curves = PeriodLink(185, "APR_CURVE_PERIOD", VEmptyStart::Substitute);
    curves.children = {Curves()};
    links.push_back(curves);

    // The keys supply each slot that ElementaryCurves lists. The curve's start comes from columns
    // 1 and 2 of grid 186, matching the SELECT of Curves, where column 0 is the side; the period's
    // start comes from the grid one level above.
    VGridLink elements{.parent = 186,
                       .name = "APR_CURVE",
                       .test = VLinkTest::Ancestors,
                       .ancestors = {98, 99, 185},
                       .keys = {{K::CurveStartKm, 186, 1, VKeyRow::Event},
                                {K::CurveStartM, 186, 2, VKeyRow::Event},
                                {K::PeriodStart, 185, 0, VKeyRow::Current},
                                {K::Way, 99, 0, VKeyRow::Selected},
                                {K::Direction, 98, 0, VKeyRow::Selected}},
                       .emptyStart = VEmptyStart::Substitute};
    elements.children = {ElementaryCurves()};
    links.push_back(elements);

    VGridLink zeroLines = PeriodLink(211, "APR_ZLINE_PERIOD", VEmptyStart::Substitute);
    // Both element grids, 213 and 214, hang on the same period and take the same three slots, so
    // one link serves them.
    zeroLines.children = {PlanElements(), LevelElements()};
    links.push_back(zeroLines);
}
