// The texts of the speed and repair projects and of the curves.
#include "grid_templates_build.h"

namespace gridtemplates {

namespace {

// Pieces of SQL for one grid whose rows belong to a parent row. Child and the zline lambda wrap
// them into the four statements and add the link to the parent themselves, so neither the insert
// lists nor the row keys may name it. In $OLD_#n and $NEW_#n, n is the zero-based position of a
// column in the select list, so moving a column means renumbering the markers in all the other
// pieces.
struct Parts {
    // Finds the row by $OLD_ values, because the database still holds what the row contained
    // before the edit. It is separate from updateKey so that the two texts may differ, as they do
    // for repair_curves.
    std::wstring deleteKey;
    std::wstring updateKey;
    std::wstring set;
    // Must name the same columns in the same order as insertValues; the parent link is put in
    // front of both lists.
    std::wstring insertColumns;
    std::wstring insertValues;
    std::wstring columns;
    std::wstring from;
    // The parent filter of the select and the one piece that carries %s markers. The zline lambda
    // does not read it, as it writes its own period filter.
    std::wstring where;
    std::wstring order;
};

// A child of a project: T, its link column L and its parent subquery S; tail
// ends the DELETE, UPDATE and INSERT.
void Child(Table& table, const std::string& grid, const Keys& keys, const std::wstring& t, const std::wstring& l,
           const std::wstring& s, const Parts& p, const std::wstring& deleteTail, const std::wstring& tail) {
    // The select reaches the parent through p.where, the other three statements through the
    // subquery s. One key list serves all four, so both must hold the same %s markers in the same
    // order. For SPEED_SPEEDS that is variant, way, direction in each.
    table.Add(grid, "select", keys,
              L"select " + p.columns + L" from " + p.from + L" where " + p.where + L" order by " + p.order);
    // The link column and the parent subquery lead both lists, which keeps the remaining pairs
    // aligned: "REPAIR_PROJECT_ID, km" meets "(select id ...), '$NEW_#0'". When no parent matches,
    // the subquery yields null, so the link would be null too.
    table.Add(grid, "insert", keys,
              L"insert into " + t + L" (" + l + L", " + p.insertColumns + L") values (" + s + L", " + p.insertValues +
                  L")" + tail);
    // The row key alone is too wide, since another parent may have a row at the same kilometre;
    // the link condition confines the change to this parent. The set list leaves the link out, so
    // an update cannot move a row to another parent.
    table.Add(grid, "update", keys,
              L"update " + t + L" set " + p.set + L" where " + p.updateKey + L" and " + l + L"=" + s + tail);
    // A blank at the end means nothing to SQL. The separate deleteTail exists because
    // repair_speed_tr ends its DELETE without the blank that closes its INSERT and UPDATE.
    table.Add(grid, "delete", keys, L"delete from " + t + L" where " + p.deleteKey + L" and " + l + L"=" + s + deleteTail);
}

// Finds the id of the project from five markers in this order: start km, end km, start date, then
// the way and direction inside WayCondition. ProjectKeys has to list its keys in the same order.
const std::wstring ProjectSubquery =
    L"(select id from REPAIR_PROJECT where start_km='%s' and end_km='%s' and start_date='%s' and " + WayCondition +
    L")";
// The same five conditions for selects that join REPAIR_PROJECT under the alias r. The prefix "r."
// qualifies just the first word of WayCondition, which therefore has to begin with the column
// name. Reorder the markers here and in ProjectSubquery together, or the select and the writes
// will address different projects.
const std::wstring ProjectFilter = L"r.start_km='%s' and r.end_km='%s' and r.start_date='%s' and r." + WayCondition;
// Row key for grids whose positions 0 to 3 are start km, start m, end km and end m. Taking both
// ends separates rows that share a start: 12/300 to 14/0 becomes start_km='12' and start_m = '300'
// and end_km='14' and end_m='0'.
const std::wstring Stretch = L"start_km='$OLD_#0' and start_m = '$OLD_#1' and end_km='$OLD_#2' and end_m='$OLD_#3'";

// The cast drops the time of day, so a period that begins at any hour of the given day matches.
// The argument is the name of the period table; the markers are date, way and direction.
std::wstring DateCastSubquery(const std::wstring& p) {
    return L"(select id from " + p + L" where cast(start_date as date)='%s' and " + WayCondition + L")";
}
// Takes the same markers in the same order as DateCastSubquery, but compares start_date as stored,
// without a cast.
std::wstring PlainSubquery(const std::wstring& p) {
    return L"(select id from " + p + L" where start_date='%s' and " + WayCondition + L")";
}

}  // namespace

// Registers the speeds of a speed project and the child grids of a repair project. Each block
// fills a fresh Parts, so no piece of one grid can leak into the next, and a lookup is added for a
// column that shows a name or value kept in a reference table.
void AddSpeedAndRepair(Table& table) {
    {
        Parts p;
        // The start alone identifies a row, so no two rows of one variant may begin at the same km
        // and metre.
        p.deleteKey = p.updateKey = L"start_km='$OLD_#0' and start_m='$OLD_#1'";
        p.set = L"start_km='$NEW_#0', start_m='$NEW_#1', end_km='$NEW_#2', end_m='$NEW_#3', speed1='$NEW_#4', "
                L"speed2='$NEW_#5'";
        p.insertColumns = L"start_km, start_m, end_km, end_m, speed1, speed2";
        p.insertValues = L"'$NEW_#0', '$NEW_#1', '$NEW_#2', '$NEW_#3', '$NEW_#4', '$NEW_#5'";
        // Coordinates has to supply exactly the four start and end columns, because the speeds
        // that follow are addressed as positions 4 and 5.
        p.columns = Coordinates(L"") + L", " + Columns({{L"speed1", L"Пасс"}, {L"speed2", L"Груз"}});
        p.from = L"SPEED_SPEEDS";
        // Used in the select filter and again as the parent link of the writes, so all four
        // statements resolve the same project.
        const std::wstring variant = L"(select id from SPEED_PROJECT where var_name='%s' and " + WayCondition + L")";
        p.where = L"SPEED_PROJECT_ID=" + variant;
        p.order = L"start_km, start_m";
        Child(table, "SPEED_SPEEDS", {Key::Variant, Key::Way, Key::Direction}, L"SPEED_SPEEDS", L"SPEED_PROJECT_ID",
              variant, p, L"", L"");
    }

    // Four takes the select, insert, update and delete texts in that order under one key list.
    // These texts are written out in full, so a change to ProjectSubquery, ProjectFilter or
    // Stretch does not reach them and has to be repeated here by hand.
    table.Four("repair_speeds", ProjectKeys,
               LR"~(select s.start_km as "Начало (км)" , s.start_m as "Начало (м)", s.end_km as "Конец (км)" , s.end_m as "Конец (м)", s.speed1 as "Ск. пасс.", s.speed2 as "Ск. груз." from repair_speeds s inner join REPAIR_PROJECT r on s.REPAIR_PROJECT_ID=r.id where r.start_km='%s' and r.end_km='%s' and r.start_date='%s' and r.ADM_WAY_ID=(select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s')) order by s.start_km, s.start_m)~",
               LR"~(insert into repair_speeds (REPAIR_PROJECT_ID, start_km, start_m, end_km, end_m, speed1, speed2) values ((select id from REPAIR_PROJECT where start_km='%s' and end_km='%s' and start_date='%s' and ADM_WAY_ID=(select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s'))), '$NEW_#0', '$NEW_#1', '$NEW_#2', '$NEW_#3', '$NEW_#4', '$NEW_#5') )~",
               LR"~(update repair_speeds set start_km='$NEW_#0', start_m='$NEW_#1', end_km='$NEW_#2', end_m='$NEW_#3', speed1='$NEW_#4', speed2='$NEW_#5' where start_km='$OLD_#0' and start_m = '$OLD_#1' and end_km='$OLD_#2' and end_m='$OLD_#3' and REPAIR_PROJECT_ID=(select id from REPAIR_PROJECT where start_km='%s' and end_km='%s' and start_date='%s' and ADM_WAY_ID=(select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s'))) )~",
               LR"~(delete from repair_speeds where start_km='$OLD_#0' and start_m = '$OLD_#1' and end_km='$OLD_#2' and end_m='$OLD_#3' and REPAIR_PROJECT_ID=(select id from REPAIR_PROJECT where start_km='%s' and end_km='%s' and start_date='%s' and ADM_WAY_ID=(select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s'))) )~");

    // Fixes what the direct children of a repair project have in common: the key list, the link
    // column and the parent subquery. The grid name is narrow and the table name wide, hence two
    // arguments for what is the same word.
    auto repairChild = [&](const std::string& grid, const std::wstring& t, const Parts& p) {
        Child(table, grid, ProjectKeys, t, L"REPAIR_PROJECT_ID", ProjectSubquery, p, L" ", L" ");
    };
    {
        Parts p;
        // The grid shows the name of the train type while the table stores its id, so the old name
        // is translated back before comparing. A subquery after "=" may return one row at most,
        // which requires unique names in enu_type_train.
        p.deleteKey = p.updateKey = L"enu_type_train_id=(select id from enu_type_train where name='$OLD_#0')";
        p.set = L"enu_type_train_id=(select id from enu_type_train where name='$NEW_#0')";
        p.insertColumns = L"enu_type_train_id";
        p.insertValues = L"(select id from enu_type_train where name='$NEW_#0')";
        p.columns = Columns({{L"ett.name", L"Тип поезда"}});
        // ProjectFilter relies on the alias r, so it must stay in the from piece of each grid that
        // uses that filter.
        p.from = L"repair_train t inner join REPAIR_PROJECT r on t.REPAIR_PROJECT_ID=r.id inner join enu_type_train "
                 L"ett on t.enu_type_train_id = ett.id";
        p.where = ProjectFilter;
        // Sorts by the id of the train type, not by the name on display.
        p.order = L"t.enu_type_train_id";
        repairChild("repair_train", L"repair_train", p);
        // Types with ids 1, 2 and 3 are not offered for choice. A row that already holds one of
        // them is still listed, since the select has no such limit.
        table.Lookup("repair_train", 0, L"select name from enu_type_train where id not in (1,2,3)");
    }
    {
        Parts p;
        // One row per kilometre is assumed within a project; the kilometre is the whole row key.
        p.deleteKey = p.updateKey = L"km='$OLD_#0'";
        // The digit in the column name is one higher than its position: ove2 is $NEW_#1, ove3 is
        // $NEW_#2, ove4 is $NEW_#3. Position 4 holds the grade mark, which is turned into the id
        // of its enu_grade row.
        p.set = L"km='$NEW_#0', ove2='$NEW_#1', ove3='$NEW_#2', ove4='$NEW_#3', enu_grade_id=(select id from "
                L"enu_grade where cmark='$NEW_#4')";
        p.insertColumns = L"km, ove2, ove3, ove4, enu_grade_id";
        p.insertValues = L"'$NEW_#0', '$NEW_#1', '$NEW_#2', '$NEW_#3', (select id from enu_grade where cmark = "
                         L"'$NEW_#4')";
        p.columns = Columns({{L"o.km", L"Км"},
                             {L"o.ove2", L"2-й степени"},
                             {L"o.ove3", L"3-й степени"},
                             {L"o.ove4", L"4-й степени"},
                             {L"eg.cmark", L"Оценка"}},
                            {0});
        // Both joins are inner, so a row without a matching enu_grade entry does not appear in the
        // grid.
        p.from = L"repair_oversteps o inner join REPAIR_PROJECT r on o.REPAIR_PROJECT_ID=r.id inner join enu_grade "
                 L"eg on o.enu_grade_id = eg.id";
        p.where = ProjectFilter;
        p.order = L"o.km";
        repairChild("repair_oversteps", L"repair_oversteps", p);
        // The 4 is the position of the mark in p.columns and the number in $NEW_#4; a column added
        // before it shifts all three.
        table.Lookup("repair_oversteps", 4, L"select cmark from enu_grade");
    }
    {
        Parts p;
        // Differs from updateKey just in the blanks around "=", so both pick the same row. The end
        // of the curve is not part of the key.
        p.deleteKey = L"start_km='$OLD_#0' and start_m = '$OLD_#1'";
        p.updateKey = L"start_km='$OLD_#0' and start_m='$OLD_#1'";
        // Positions 6 and 9 arrive as display texts and are replaced by ids from enu_norma_width
        // and enu_side; the other ten are stored as given.
        p.set = L"start_km='$NEW_#0', start_m='$NEW_#1', end_km='$NEW_#2', end_m='$NEW_#3', prradius='$NEW_#4', "
                L"prlevel='$NEW_#5', enu_norma_width_id=(select id from enu_norma_width where norma='$NEW_#6'), "
                L"prlength1='$NEW_#7', prlength2='$NEW_#8', enu_side_id=(select id from enu_side where "
                L"name='$NEW_#9'), num_curve='$NEW_#10', col_radius='$NEW_#11'";
        p.insertColumns = L"start_km, start_m, end_km, end_m, prradius, prlevel, enu_norma_width_id, prlength1, "
                          L"prlength2, enu_side_id, num_curve, col_radius";
        p.insertValues = L"'$NEW_#0', '$NEW_#1', '$NEW_#2', '$NEW_#3', '$NEW_#4', '$NEW_#5', (select id from "
                         L"enu_norma_width where norma='$NEW_#6'), '$NEW_#7', '$NEW_#8', (select id from enu_side "
                         L"where name='$NEW_#9'), '$NEW_#10', '$NEW_#11'";
        // Twelve columns, positions 0 to 11, in step with the $NEW_ numbers above. The width norm
        // and the side come from subqueries in the column list, so a curve lacking either is still
        // listed with a null there, which an inner join would hide.
        p.columns = Columns({{L"s.start_km", L"Начало (км)"},
                             {L"s.start_m", L"Начало (м)"},
                             {L"s.end_km", L"Конец (км)"},
                             {L"s.end_m", L"Конец (м)"},
                             {L"s.prradius", L"Радиус (м)"},
                             {L"s.prlevel", L"Возвышение (мм)"},
                             {L"(select norma from enu_norma_width where id=s.enu_norma_width_id)", L"Норма ШК (мм)"},
                             {L"s.prlength1", L"1-я переходная (м)"},
                             {L"s.prlength2", L"2-я переходная (м)"},
                             {L"(select name from enu_side where enu_side.id=s.enu_side_id)", L"Ориентация"},
                             {L"s.num_curve", L"Номер кривой"},
                             {L"s.col_radius", L"Число радиусов"}},
                            {0, 2});
        p.from = L"repair_curves s inner join REPAIR_PROJECT r on s.REPAIR_PROJECT_ID=r.id";
        p.where = ProjectFilter;
        p.order = L"s.start_km, s.start_m ";
        repairChild("repair_curves", L"repair_curves", p);
        // Offers the same norma texts that the insert and update search for, so a chosen value
        // leads back to its id.
        table.Lookup("repair_curves", 6, L"select norma from ENU_NORMA_WIDTH");
        table.Lookup("repair_curves", 9, L"select name from ENU_SIDE");
    }
    {
        Parts p;
        // Stretch fits because positions 0 to 3 are the two ends; position 4, the side, takes no
        // part in finding the row.
        p.deleteKey = p.updateKey = Stretch;
        p.set = L"start_km='$NEW_#0', start_m='$NEW_#1', end_km='$NEW_#2', end_m='$NEW_#3', "
                L"enu_norma_level_id=(select id from enu_norma_level where side='$NEW_#4')";
        p.insertColumns = L"start_km, start_m, end_km, end_m, enu_norma_level_id";
        p.insertValues = L"'$NEW_#0', '$NEW_#1', '$NEW_#2', '$NEW_#3', (select id from enu_norma_level where "
                         L"side='$NEW_#4')";
        p.columns = Columns({{L"l.start_km", L"Начало (км)"},
                             {L"l.start_m", L"Начало (м)"},
                             {L"l.end_km", L"Конец (км)"},
                             {L"l.end_m", L"Конец (м)"},
                             {L"e.side", L"Нить"}},
                            {0, 2});
        // The left join keeps rows that have no enu_norma_level entry; their last column is null.
        p.from = L"repair_norma_level l inner join REPAIR_PROJECT r on l.REPAIR_PROJECT_ID=r.id left join "
                 L"enu_norma_level e on e.id=l.enu_norma_level_id";
        p.where = ProjectFilter;
        p.order = L"l.start_km, l.start_m";
        repairChild("repair_norma_level", L"repair_norma_level", p);
        // The explicit order matters because SQL promises no row order without it.
        table.Lookup("repair_norma_level", 4, L"select side from ENU_NORMA_LEVEL order by id");
    }
    // The two tables have the same columns, so one set of pieces serves both, and t supplies the
    // grid name, the table name and the start of the from piece.
    for (const wchar_t* t : {L"repair_profmarks", L"repair_opmarks"}) {
        Parts p;
        p.deleteKey = p.updateKey = L"km='$OLD_#0' and m='$OLD_#1'";
        p.set = L"km='$NEW_#0', m='$NEW_#1', profile='$NEW_#2'";
        p.insertColumns = L"km, m, profile";
        p.insertValues = L"'$NEW_#0', '$NEW_#1', '$NEW_#2'";
        // The cast shows the profile without decimals. The row key uses km and m alone, so the
        // rounded value is not compared with the stored one.
        p.columns = Columns({{L"s.km", L"Координата (км)"},
                             {L"s.m", L"Координата (м)"},
                             {L"cast(s.profile as numeric(6,0))", L"Профиль (см)"}},
                            {0});
        p.from = std::wstring(t) + L" s inner join REPAIR_PROJECT r on s.REPAIR_PROJECT_ID=r.id";
        p.where = ProjectFilter;
        p.order = L"s.km, s.m";
        // Grid names are std::string, so the wide table name has to be narrowed here.
        repairChild(Narrow(t), t, p);
    }
    {
        Parts p;
        p.deleteKey = p.updateKey = Stretch;
        p.set = L"start_km='$NEW_#0', start_m='$NEW_#1', end_km='$NEW_#2', end_m='$NEW_#3', speed='$NEW_#4'";
        p.insertColumns = L"start_km, start_m, end_km, end_m, speed";
        p.insertValues = L"'$NEW_#0', '$NEW_#1', '$NEW_#2', '$NEW_#3', '$NEW_#4'";
        p.columns = Columns({{L"s.start_km", L"Начало (км)"},
                             {L"s.start_m", L"Начало (м)"},
                             {L"s.end_km", L"Конец (км)"},
                             {L"s.end_m", L"Конец (м)"},
                             {L"s.speed", L"Скорость"}},
                            {0, 2});
        // A speed row refers to a train row and not to the project, so it takes two joins to reach
        // r.
        p.from = L"repair_speed_tr s inner join repair_train t on s.repair_train_id=t.id inner join REPAIR_PROJECT r "
                 L"on t.REPAIR_PROJECT_ID=r.id";
        // The marker for the train type stands before the five of ProjectFilter, which is why
        // Key::TrainType leads the six keys below.
        p.where = L"t.enu_type_train_id=(select id from enu_type_train where name='%s') and " + ProjectFilter;
        p.order = L"s.start_km, s.start_m";
        // The parent is the repair_train row, found by train type and project. A project must hold
        // each type once at most, otherwise the subquery returns several rows and the comparison
        // fails.
        const std::wstring train =
            L"(select id from repair_train where enu_type_train_id=(select id from enu_type_train where name='%s') "
            L"and repair_project_id=" +
            ProjectSubquery + L")";
        // Goes to Child directly because the key list, the link column and the DELETE ending all
        // differ from those fixed in repairChild.
        Child(table, "repair_speed_tr",
              {Key::TrainType, Key::ProjectStartKm, Key::ProjectEndKm, Key::Date, Key::Way, Key::Direction},
              L"repair_speed_tr", L"repair_train_id", train, p, L"", L" ");
    }
}

// Registers the curves of a period, the elements of one curve, and the plan and level lines of a
// period. Curves and lines are addressed by date, way and direction; elements need the start of
// their curve as well, placed before those three.
void AddCurves(Table& table) {
    // Position 0 is the side, so the start of the curve sits at positions 1 and 2 and the row key
    // reads $OLD_#1 and $OLD_#2. ANGLE is set to '0' by the insert and is absent from the select
    // and the update, so editing a row leaves it unchanged.
    table.Four("APR_CURVE", PeriodKeys,
               LR"~(SELECT s.NAME as "Ориентация", a.CRV_START_KM as "Начало (км)", a.CRV_START_M as "Начало (м)", a.CRV_END_KM as "Конец (км)", a.CRV_END_M as "Конец (м)", a.LVL_START_KM as "Начало возв. (км)", a.LVL_START_M as "Начало возв. (м)", a.LVL_END_KM as "Конец возв. (км)", a.LVL_END_M as "Конец возв. (м)" FROM APR_CURVE a inner join ENU_SIDE s on s.ID=a.ENU_SIDE_ID inner join APR_CURVE_PERIOD p on p.id=a.APR_CURVE_PERIOD_ID inner join ADM_WAY w on w.id=p.ADM_WAY_ID inner join ADM_DIRECTION d on d.id=w.ADM_DIRECTION_ID where cast(p.start_date as date)='%s' and w.code='%s' and d.code='%s' order by a.CRV_START_KM, a.CRV_START_M )~",
               LR"~(insert into APR_CURVE (APR_CURVE_PERIOD_ID, ENU_SIDE_ID, ANGLE, CRV_START_KM, CRV_START_M, CRV_END_KM, CRV_END_M, LVL_START_KM, LVL_START_M, LVL_END_KM, LVL_END_M) values ((select id from APR_CURVE_PERIOD where cast(start_date as date)='%s' and ADM_WAY_ID=(select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s'))), (select ID from ENU_SIDE where name='$NEW_#0'), '0', '$NEW_#1', '$NEW_#2', '$NEW_#3', '$NEW_#4', '$NEW_#5', '$NEW_#6', '$NEW_#7', '$NEW_#8'))~",
               LR"~(update APR_CURVE set ENU_SIDE_ID=(select ID from ENU_SIDE where name='$NEW_#0'), CRV_START_KM='$NEW_#1', CRV_START_M='$NEW_#2', CRV_END_KM='$NEW_#3', CRV_END_M='$NEW_#4', LVL_START_KM='$NEW_#5', LVL_START_M='$NEW_#6', LVL_END_KM='$NEW_#7', LVL_END_M='$NEW_#8' where CRV_START_KM='$OLD_#1' and CRV_START_M='$OLD_#2' and APR_CURVE_PERIOD_ID=(select id from APR_CURVE_PERIOD where cast(start_date as date)='%s' and ADM_WAY_ID=(select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s'))))~",
               LR"~(delete from APR_CURVE where CRV_START_KM='$OLD_#1' and CRV_START_M='$OLD_#2' and APR_CURVE_PERIOD_ID=(select id from APR_CURVE_PERIOD where cast(start_date as date)='%s' and ADM_WAY_ID=(select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s'))))~");
    table.Lookup("APR_CURVE", 0, L"select name from ENU_SIDE");

    // Follows the markers from left to right: the start of the curve, then the date, way and
    // direction of its period.
    const Keys element = {Key::CurveStartKm, Key::CurveStartM, Key::Date, Key::Way, Key::Direction};
    // Finds the parent curve by its start within the period. Two markers stand here and
    // DateCastSubquery adds three; the last parenthesis closes the outer select.
    const std::wstring curve = L"(select id from apr_curve where crv_start_km='%s' and crv_start_m='%s' and "
                               L"apr_curve_period_id=" +
                               DateCastSubquery(L"APR_CURVE_PERIOD") + L")";
    // c.crv_start_km and c.crv_start_m belong to the parent curve and come from the keys. The
    // element's own start is at positions 4 and 5, hence $OLD_#4 and $OLD_#5. Inside the curve
    // subquery the same unqualified names mean the columns of apr_curve, because the inner scope
    // wins. The insert and the update both write radius_number as '0', and the grid does not show
    // it.
    table.Four(
        "apr_elcurve", element,
        L"select " +
            Columns({{L"cast(e.radius as numeric(6,0))", L"Радиус (м)"},
                     {L"cast(e.lvl as numeric(3,0))", L"Уровень"},
                     {L"cast(e.wear as numeric(3,1))", L"Износ"},
                     {L"cast(e.width as numeric(4,0))", L"Ширина колеи"},
                     {L"e.crv_start_km", L"Начало (км)"},
                     {L"e.crv_start_m", L"Начало (м)"},
                     {L"e.crv_len", L"Длина (м)"},
                     {L"e.lvl_start_km", L"Начало возв. (км)"},
                     {L"e.lvl_start_m", L"Начало возв. (м)"},
                     {L"e.lvl_len", L"Длина возв. (м)"}}) +
            L" from apr_elcurve e inner join apr_curve c on e.apr_curve_id=c.id inner join apr_curve_period p on "
            L"p.id=c.APR_CURVE_PERIOD_ID inner join ADM_WAY w on w.id=p.ADM_WAY_ID inner join ADM_DIRECTION d on "
            L"d.id=w.ADM_DIRECTION_ID where c.crv_start_km='%s' and c.crv_start_m='%s' and cast(p.start_date as "
            L"date)='%s' and w.code='%s' and d.code='%s' order by e.crv_start_km, e.crv_start_m",
        L"insert into apr_elcurve (apr_curve_id, radius_number, radius, lvl, wear, width, crv_start_km, crv_start_m, "
        L"crv_len, lvl_start_km, lvl_start_m, lvl_len) values ( " +
            curve +
            L",  '0', '$NEW_#0', '$NEW_#1', '$NEW_#2', '$NEW_#3', '$NEW_#4', '$NEW_#5', '$NEW_#6', '$NEW_#7', "
            L"'$NEW_#8', '$NEW_#9')",
        L"update apr_elcurve set radius_number='0', radius='$NEW_#0', lvl='$NEW_#1', wear='$NEW_#2', "
        L"width='$NEW_#3', crv_start_km='$NEW_#4', crv_start_m='$NEW_#5', crv_len='$NEW_#6', "
        L"lvl_start_km='$NEW_#7', lvl_start_m='$NEW_#8', lvl_len='$NEW_#9' where crv_start_km='$OLD_#4' and "
        L"crv_start_m='$OLD_#5' and apr_curve_id=" +
            curve,
        L"delete from apr_elcurve where crv_start_km='$OLD_#4' and crv_start_m='$OLD_#5' and apr_curve_id=" + curve);
    // Here the norm is stored in the width column as a value, not as an id, so the lookup merely
    // supplies choices.
    table.Lookup("apr_elcurve", 3, L"select norma from ENU_NORMA_WIDTH");

    // Plan and level elements: the period condition before the row key.
    auto zline = [&](const std::string& grid, const std::wstring& t, const Parts& p) {
        table.Four(grid, PeriodKeys,
                   L"select " + p.columns + L" from " + p.from +
                       L" where cast(p.start_date as date)='%s' and w.code='%s' and d.code='%s' order by " + p.order +
                       L" ",
                   L"insert into " + t + L" (APR_ZLINE_PERIOD_ID, " + p.insertColumns + L") values (" +
                       DateCastSubquery(L"APR_ZLINE_PERIOD") + L", " + p.insertValues + L")",
                   L"update " + t + L" set " + p.set + L" where APR_ZLINE_PERIOD_ID=" +
                       PlainSubquery(L"APR_ZLINE_PERIOD") + L" and " + p.updateKey,
                   L"delete from " + t + L" where APR_ZLINE_PERIOD_ID=" + PlainSubquery(L"APR_ZLINE_PERIOD") +
                       L" and " + p.deleteKey);
    };
    {
        Parts p;
        // The side takes position 0, so the start is read from positions 1 and 2.
        p.deleteKey = p.updateKey = L"CRV_START_KM='$OLD_#1' and CRV_START_M='$OLD_#2'";
        p.set = L"ENU_SIDE_ID=(select id from enu_side where name='$NEW_#0'), CRV_START_KM='$NEW_#1', "
                L"CRV_START_M='$NEW_#2', CRV_END_KM='$NEW_#3', CRV_END_M='$NEW_#4', CRV_LEN_1='$NEW_#5', "
                L"CRV_LEN_2='$NEW_#6', RADIUS='$NEW_#7', WEAR='$NEW_#8', WIDTH='$NEW_#9'";
        p.insertColumns =
            L"ENU_SIDE_ID, CRV_START_KM, CRV_START_M, CRV_END_KM, CRV_END_M, CRV_LEN_1, CRV_LEN_2, RADIUS, WEAR, WIDTH";
        p.insertValues = L"(select id from enu_side where name='$NEW_#0'), '$NEW_#1', '$NEW_#2', '$NEW_#3', "
                         L"'$NEW_#4', '$NEW_#5', '$NEW_#6', '$NEW_#7', '$NEW_#8', '$NEW_#9'";
        // Most names carry no alias, so each must exist in just one of the joined tables. The
        // casts show radius and width without decimals and wear with one; none of these three is
        // used to find a row.
        p.columns = Columns({{L"s.NAME", L"Отвод"},
                             {L"CRV_START_KM", L"Начало (км)"},
                             {L"CRV_START_M", L"Начало (м)"},
                             {L"CRV_END_KM", L"Конец (км)"},
                             {L"CRV_END_M", L"Конец (м)"},
                             {L"CRV_LEN_1", L"Дл. 1-й пер."},
                             {L"CRV_LEN_2", L"Дл. 2-й пер."},
                             {L"cast(RADIUS as numeric(6,0))", L"Радиус"},
                             {L"cast(WEAR as numeric(3,1))", L"Износ"},
                             {L"cast(WIDTH as numeric(4,0))", L"Ширина колеи"}});
        p.from = L"APR_ZLINE_PLAN a inner join ENU_SIDE s on s.ID=a.ENU_SIDE_ID inner join APR_ZLINE_PERIOD p on "
                 L"p.id=a.APR_ZLINE_PERIOD_ID inner join ADM_WAY w on w.id=p.ADM_WAY_ID inner join ADM_DIRECTION d on "
                 L"d.id=w.ADM_DIRECTION_ID";
        p.order = L"a.CRV_START_KM, a.CRV_START_M";
        zline("APR_ZLINE_PLAN", L"APR_ZLINE_PLAN", p);
        table.Lookup("APR_ZLINE_PLAN", 0, L"select name from ENU_SIDE");
    }
    {
        Parts p;
        // There is no side column here, so the start is at positions 0 and 1, one lower than in
        // APR_ZLINE_PLAN.
        p.deleteKey = p.updateKey = L"LVL_START_KM='$OLD_#0' and LVL_START_M='$OLD_#1'";
        p.set = L"LVL_START_KM='$NEW_#0', LVL_START_M='$NEW_#1', LVL_END_KM='$NEW_#2', LVL_END_M='$NEW_#3', "
                L"LVL_LEN_1='$NEW_#4', LVL_LEN_2='$NEW_#5', LVL='$NEW_#6'";
        p.insertColumns = L"LVL_START_KM, LVL_START_M, LVL_END_KM, LVL_END_M, LVL_LEN_1, LVL_LEN_2, LVL";
        p.insertValues = L"'$NEW_#0', '$NEW_#1', '$NEW_#2', '$NEW_#3', '$NEW_#4', '$NEW_#5', '$NEW_#6'";
        p.columns = Columns({{L"LVL_START_KM", L"Начало (км)"},
                             {L"LVL_START_M", L"Начало (м)"},
                             {L"LVL_END_KM", L"Конец (км)"},
                             {L"LVL_END_M", L"Конец (м)"},
                             {L"LVL_LEN_1", L"Дл. 1-й пер."},
                             {L"LVL_LEN_2", L"Дл. 2-й пер."},
                             {L"cast(LVL as numeric(3,0))", L"Уровень"}});
        // Needs no join to ENU_SIDE and no lookup, as the seven columns are plain values of the
        // line itself.
        p.from = L"APR_ZLINE_LEVEL a inner join APR_ZLINE_PERIOD p on p.id=a.APR_ZLINE_PERIOD_ID inner join ADM_WAY "
                 L"w on w.id=p.ADM_WAY_ID inner join ADM_DIRECTION d on d.id=w.ADM_DIRECTION_ID";
        p.order = L"a.LVL_START_KM, a.LVL_START_M";
        zline("APR_ZLINE_LEVEL", L"APR_ZLINE_LEVEL", p);
    }
}

}  // namespace gridtemplates
