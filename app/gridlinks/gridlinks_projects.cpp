// The links of what is planned for a way: the speeds of a speed project's
// variant, and the seven tables of a repair project with the speeds of its
// high-speed trains. A variant is found by its name and way, a repair project
// by its start and end kilometre, its start date and its way, a train row by
// its train type within the project.
#include "app/gridlinks/gridlinkparts.h"

namespace {

using namespace linkparts;
using K = VLinkKey;

// The order of the %s in ProjectSubquery and ProjectFilter: both kilometres, the date, then the
// way and direction of WayCondition. Swapping the two kilometres would still give a valid
// statement, but one that looks for a different project.
const Slots ProjectSlots{K::ProjectStartKm, K::ProjectEndKm, K::PeriodStart, K::Way, K::Direction};
// The train type leads because its %s stands before those of the project, both in the subquery and
// in the SELECT of ProjectTrainSpeeds.
const Slots TrainSlots{K::TrainType, K::ProjectStartKm, K::ProjectEndKm, K::PeriodStart, K::Way, K::Direction};

// Used as a single value after = and in VALUES, so it may yield one id at most: two projects of a
// way with the same kilometres and start date would make the statement fail.
const std::wstring ProjectSubquery =
    L"(select id from REPAIR_PROJECT where start_km='%s' and end_km='%s' and start_date='%s' and " + WayCondition +
    L")";
// The same conditions for a SELECT that joins the project as r. The prefix before WayCondition
// qualifies only the first name in it, so that condition has to begin with a column of the
// project.
const std::wstring ProjectFilter = L"r.start_km='%s' and r.end_km='%s' and r.start_date='%s' and r." + WayCondition;
// The end belongs to the key too, so a stretch from 10 km 0 m to 12 km 0 m and another from the
// same start to 15 km 0 m are told apart.
const std::wstring WideStretchKey =
    L"start_km='$OLD_#0' and start_m = '$OLD_#1' and end_km='$OLD_#2' and end_m='$OLD_#3'";

// What a child of a project has of its own.
struct VProjectTexts {
    // Separate from updateKey because RepairCurves finds the row differently for the two
    // statements; the others set both at once. Each key is followed by " and " and the parent
    // condition, so an empty one would break the statement.
    std::wstring deleteKey;
    std::wstring updateKey;
    // Must hold no %s: it stands before the parent subquery, and a further %s here would shift
    // every slot after it.
    std::wstring setList;
    // Without the parent's column, which ProjectChild puts in front together with its value.
    std::wstring insertColumns;
    std::wstring insertValues;
    // The position of a column here is its number in the $NEW_# and $OLD_# fields and in the
    // lookups.
    std::wstring columns;
    std::wstring from;
    // Needs the same %s in the same order as the parent subquery, since one slot list fills all
    // four statements.
    std::wstring where;
    std::wstring order;
};

// The child grid of table T hanging on its parent through the column L, the
// parent found by the subquery S; the DELETE ends with deleteTail, the
// UPDATE and the INSERT with tail.
VLinkChild ProjectChild(int id, const std::wstring& t, const Slots& slots, const std::wstring& l,
                        const std::wstring& s, const VProjectTexts& p, const std::wstring& deleteTail,
                        const std::wstring& tail) {
    VLinkChild child;
    child.grid = {id};
    child.name = Narrow(t);
    // The keywords and the blanks around them are added here, so the parts come without "where"
    // and "order by".
    child.select = {L"select " + p.columns + L" from " + p.from + L" where " + p.where + L" order by " + p.order,
                    slots};
    // The new row gets its parent through the subquery, so the grid never has to show or carry the
    // parent's id.
    child.insert = {L"insert into " + t + L" (" + l + L", " + p.insertColumns + L") values (" + s + L", " +
                        p.insertValues + L")" + tail,
                    slots};
    // The row key is unique within one parent at best; without the parent condition an edit would
    // also reach rows of other projects that start at the same place. If the parent isn't found,
    // the comparison with null matches no row.
    child.update = {L"update " + t + L" set " + p.setList + L" where " + p.updateKey + L" and " + l + L"=" + s + tail,
                    slots};
    child.remove = {L"delete from " + t + L" where " + p.deleteKey + L" and " + l + L"=" + s + deleteTail, slots};
    return child;
}

// A child of the repair project: its DELETE, UPDATE and INSERT end with a blank.
VLinkChild RepairChild(int id, const std::wstring& t, const VProjectTexts& p) {
    // Fixes the slots, the parent column and the subquery for the children of a repair project, so
    // each of them has to build its where text from ProjectFilter.
    return ProjectChild(id, t, ProjectSlots, L"REPAIR_PROJECT_ID", ProjectSubquery, p, L" ", L" ");
}

VLinkChild PlannedSpeeds() {
    // Serves both as the SELECT's condition and as the parent subquery of the other statements,
    // which keeps their %s alike: variant name, way, direction.
    const std::wstring variant = L"(select id from SPEED_PROJECT where var_name='%s' and " + WayCondition + L")";
    VProjectTexts p;
    p.deleteKey = p.updateKey = StartKey;
    // The four stretch fields take numbers 0 to 3, so the speeds go on from 4.
    p.setList = StretchSet + L", speed1='$NEW_#4', speed2='$NEW_#5'";
    p.insertColumns = StretchColumns + L", speed1, speed2";
    p.insertValues = StretchValues + L", '$NEW_#4', '$NEW_#5'";
    p.columns = Stretch(L"") + L", " + ColumnList({{L"speed1", L"Пасс"}, {L"speed2", L"Груз"}});
    p.from = L"SPEED_SPEEDS";
    // The variant is found by the subquery and not by a join, so the SELECT has one table and its
    // columns need no alias.
    p.where = L"SPEED_PROJECT_ID=" + variant;
    p.order = L"start_km, start_m";
    return ProjectChild(134, L"SPEED_SPEEDS", {K::Variant, K::Way, K::Direction}, L"SPEED_PROJECT_ID", variant, p,
                        L"", L"");
}

VLinkChild RepairSpeeds() {
    VProjectTexts p;
    p.deleteKey = p.updateKey = WideStretchKey;
    p.setList = StretchSet + L", speed1='$NEW_#4', speed2='$NEW_#5'";
    p.insertColumns = StretchColumns + L", speed1, speed2";
    p.insertValues = StretchValues + L", '$NEW_#4', '$NEW_#5'";
    // The positions 0 and 2 handed to ColumnList are those of the two kilometre columns and have
    // to follow if the columns are moved.
    p.columns = ColumnList({{L"s.start_km", L"Начало (км)"},
                            {L"s.start_m", L"Начало (м)"},
                            {L"s.end_km", L"Конец (км)"},
                            {L"s.end_m", L"Конец (м)"},
                            {L"s.speed1", L"Ск. пасс."},
                            {L"s.speed2", L"Ск. груз."}},
                           {0, 2});
    // The project must be joined under the alias r, which ProjectFilter uses.
    p.from = L"repair_speeds s inner join REPAIR_PROJECT r on s.REPAIR_PROJECT_ID=r.id";
    p.where = ProjectFilter;
    p.order = L"s.start_km, s.start_m";
    return RepairChild(151, L"repair_speeds", p);
}

VLinkChild RepairTrains() {
    VProjectTexts p;
    // The train type is the row's whole key within the project. The grid holds its name and the
    // table its id, so the old name is translated before the comparison.
    p.deleteKey = p.updateKey = L"enu_type_train_id=(select id from enu_type_train where name='$OLD_#0')";
    // Changes the type but not the row's own id. The speeds in repair_speed_tr hang on that id, so
    // they stay with the train when its type is changed.
    p.setList = L"enu_type_train_id=(select id from enu_type_train where name='$NEW_#0')";
    p.insertColumns = L"enu_type_train_id";
    p.insertValues = L"(select id from enu_type_train where name='$NEW_#0')";
    p.columns = ColumnList({{L"ett.name", L"Тип поезда"}});
    p.from = L"repair_train t inner join REPAIR_PROJECT r on t.REPAIR_PROJECT_ID=r.id inner join enu_type_train ett on "
             L"t.enu_type_train_id = ett.id";
    p.where = ProjectFilter;
    // Sorts by the id of the type, so the names don't come out in alphabetical order.
    p.order = L"t.enu_type_train_id";
    VLinkChild child = RepairChild(232, L"repair_train", p);
    // Types 1, 2 and 3 aren't offered for choice, but the SELECT has no such condition, so a row
    // that already holds one of them still shows.
    child.lookups = {Lookup(0, L"select name from enu_type_train where id not in (1,2,3)")};
    return child;
}

VLinkChild RepairOversteps() {
    VProjectTexts p;
    // The kilometre alone is the key, so a project is expected to have one row for each: two rows
    // for kilometre 12 would be edited and deleted together.
    p.deleteKey = p.updateKey = L"km='$OLD_#0'";
    p.setList = L"km='$NEW_#0', ove2='$NEW_#1', ove3='$NEW_#2', ove4='$NEW_#3', enu_grade_id=(select id from enu_grade "
                L"where cmark='$NEW_#4')";
    p.insertColumns = L"km, ove2, ove3, ove4, enu_grade_id";
    p.insertValues = L"'$NEW_#0', '$NEW_#1', '$NEW_#2', '$NEW_#3', (select id from enu_grade where cmark = '$NEW_#4')";
    p.columns = ColumnList({{L"o.km", L"Км"},
                            {L"o.ove2", L"2-й степени"},
                            {L"o.ove3", L"3-й степени"},
                            {L"o.ove4", L"4-й степени"},
                            {L"eg.cmark", L"Оценка"}},
                           {0});
    // The inner join to enu_grade leaves out a row without a grade.
    p.from = L"repair_oversteps o inner join REPAIR_PROJECT r on o.REPAIR_PROJECT_ID=r.id inner join enu_grade eg on "
             L"o.enu_grade_id = eg.id";
    p.where = ProjectFilter;
    p.order = L"o.km";
    VLinkChild child = RepairChild(152, L"repair_oversteps", p);
    child.lookups = {Lookup(4, L"select cmark from enu_grade")};
    return child;
}

VLinkChild RepairCurves() {
    VProjectTexts p;
    // Only the start counts here: deleting a curve removes each curve of the project that begins
    // at the same kilometre and metre, whatever its end.
    p.deleteKey = L"start_km='$OLD_#0' and start_m = '$OLD_#1'";
    p.updateKey = StartKey;
    // After the stretch in fields 0 to 3 come the curve's own values in 4 to 11. Fields 6 and 9
    // arrive as the shown gauge norm and side name and are turned into ids by subselects.
    p.setList = StretchSet +
                L", prradius='$NEW_#4', prlevel='$NEW_#5', enu_norma_width_id=(select id from enu_norma_width where "
                L"norma='$NEW_#6'), prlength1='$NEW_#7', prlength2='$NEW_#8', enu_side_id=(select id from enu_side "
                L"where name='$NEW_#9'), num_curve='$NEW_#10', col_radius='$NEW_#11'";
    p.insertColumns = StretchColumns +
                      L", prradius, prlevel, enu_norma_width_id, prlength1, prlength2, enu_side_id, num_curve, "
                      L"col_radius";
    p.insertValues = StretchValues +
                     L", '$NEW_#4', '$NEW_#5', (select id from enu_norma_width where norma='$NEW_#6'), '$NEW_#7', "
                     L"'$NEW_#8', (select id from enu_side where name='$NEW_#9'), '$NEW_#10', '$NEW_#11'";
    // The gauge norm and the side are fetched by subselects and not by inner joins, so a curve
    // that lacks either still shows, with that cell empty.
    p.columns = ColumnList({{L"s.start_km", L"Начало (км)"},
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
    VLinkChild child = RepairChild(153, L"repair_curves", p);
    // Columns 6 and 9 are the two whose text is looked up again when a row is written, so their
    // choices come from those same tables.
    child.lookups = {Lookup(6, L"select norma from ENU_NORMA_WIDTH"), Lookup(9, L"select name from ENU_SIDE")};
    return child;
}

VLinkChild RepairLevels() {
    VProjectTexts p;
    p.deleteKey = p.updateKey = WideStretchKey;
    p.setList = StretchSet + L", enu_norma_level_id=(select id from enu_norma_level where side='$NEW_#4')";
    p.insertColumns = StretchColumns + L", enu_norma_level_id";
    p.insertValues = StretchValues + L", (select id from enu_norma_level where side='$NEW_#4')";
    p.columns = ColumnList({{L"l.start_km", L"Начало (км)"},
                            {L"l.start_m", L"Начало (м)"},
                            {L"l.end_km", L"Конец (км)"},
                            {L"l.end_m", L"Конец (м)"},
                            {L"e.side", L"Нить"}},
                           {0, 2});
    // A left join, so a stretch whose level norm isn't set stays visible with an empty last
    // column.
    p.from = L"repair_norma_level l inner join REPAIR_PROJECT r on l.REPAIR_PROJECT_ID=r.id left join enu_norma_level "
             L"e on e.id=l.enu_norma_level_id";
    p.where = ProjectFilter;
    p.order = L"l.start_km, l.start_m";
    VLinkChild child = RepairChild(154, L"repair_norma_level", p);
    // Sorted by id so that the choices keep the order of the table's ids.
    child.lookups = {Lookup(4, L"select side from ENU_NORMA_LEVEL order by id")};
    return child;
}

// The design and the reference profile marks. The profile shows as stored
// (a whole-centimetre cast would write rounded marks back with every edit).
VLinkChild RepairProfileMarks(int id, const std::wstring& t) {
    VProjectTexts p;
    // Both coordinates make the key, so several marks can stand on one kilometre: 5 km 100 m and 5
    // km 200 m are two rows.
    p.deleteKey = p.updateKey = L"km='$OLD_#0' and m='$OLD_#1'";
    p.setList = L"km='$NEW_#0', m='$NEW_#1', profile='$NEW_#2'";
    p.insertColumns = L"km, m, profile";
    p.insertValues = L"'$NEW_#0', '$NEW_#1', '$NEW_#2'";
    p.columns = ColumnList(
        {{L"s.km", L"Координата (км)"}, {L"s.m", L"Координата (м)"}, {L"s.profile", L"Профиль (см)"}}, {0});
    // The table's name comes from the caller, so a column added to the texts must exist in both
    // repair_profmarks and repair_opmarks.
    p.from = t + L" s inner join REPAIR_PROJECT r on s.REPAIR_PROJECT_ID=r.id";
    p.where = ProjectFilter;
    p.order = L"s.km, s.m";
    return RepairChild(id, t, p);
}

// The speeds of the selected train type within the project; its DELETE ends
// without a blank.
VLinkChild ProjectTrainSpeeds() {
    // Finds the train row in two steps: the type's id by its name, then the row with that type in
    // the project. It brings six %s, the train type and then the five of the project, just as
    // TrainSlots lists them.
    const std::wstring train = L"(select id from repair_train where enu_type_train_id=(select id from enu_type_train "
                               L"where name='%s') and repair_project_id=" +
                               ProjectSubquery + L")";
    VProjectTexts p;
    p.deleteKey = p.updateKey = WideStretchKey;
    p.setList = StretchSet + L", speed='$NEW_#4'";
    p.insertColumns = StretchColumns + L", speed";
    p.insertValues = StretchValues + L", '$NEW_#4'";
    p.columns = ColumnList({{L"s.start_km", L"Начало (км)"},
                            {L"s.start_m", L"Начало (м)"},
                            {L"s.end_km", L"Конец (км)"},
                            {L"s.end_m", L"Конец (м)"},
                            {L"s.speed", L"Скорость"}},
                           {0, 2});
    // A speed row knows only its train row, so the project is reached through repair_train.
    p.from = L"repair_speed_tr s inner join repair_train t on s.repair_train_id=t.id inner join REPAIR_PROJECT r on "
             L"t.REPAIR_PROJECT_ID=r.id";
    // The condition on the type has to stand before ProjectFilter, because TrainSlots begins with
    // the train type.
    p.where = L"t.enu_type_train_id=(select id from enu_type_train where name='%s') and " + ProjectFilter;
    p.order = L"s.start_km, s.start_m";
    return ProjectChild(233, L"repair_speed_tr", TrainSlots, L"repair_train_id", train, p, L"", L" ");
}

// This read and the next are shared by the three links below, so they all take the way from column
// 0 of grid 99 and the direction from column 0 of grid 98.
const VKeyRead WayOfSelected{K::Way, 99, 0, VKeyRow::Selected};
const VKeyRead DirectionOfSelected{K::Direction, 98, 0, VKeyRow::Selected};

}  // namespace

void AddProjectLinks(std::vector<VGridLink>& links) {
    // The variant's name is the only key taken from grid 133. No period start is among the keys,
    // so emptyStart is left at its default.
    VGridLink speeds{.parent = 133,
                     .name = "SPEED_PROJECT",
                     .test = VLinkTest::Ancestors,
                     .ancestors = {98, 99},
                     .keys = {{K::Variant, 133, 0, VKeyRow::Selected}, WayOfSelected, DirectionOfSelected},
                     .required = {K::Variant}};
    speeds.children = {PlannedSpeeds()};
    links.push_back(speeds);

    // A project without its start or end kilometre leaves the children as
    // they are.
    VGridLink repairs{.parent = 150,
                      .name = "REPAIR_PROJECT",
                      .test = VLinkTest::Period,
                      .keys = {{K::ProjectStartKm, 150, 8, VKeyRow::Event},
                               {K::ProjectEndKm, 150, 10, VKeyRow::Event},
                               {K::PeriodStart, 150, 1, VKeyRow::Current},
                               WayOfSelected,
                               DirectionOfSelected},
                      .emptyStart = VEmptyStart::Substitute,
                      .required = {K::ProjectStartKm, K::ProjectEndKm}};
    // All seven are filled with the same five keys, read from the project row in grid 150: the
    // kilometres from columns 8 and 10, the start date from column 1.
    repairs.children = {RepairSpeeds(),
                        RepairTrains(),
                        RepairOversteps(),
                        RepairCurves(),
                        RepairLevels(),
                        RepairProfileMarks(155, L"repair_profmarks"),
                        RepairProfileMarks(156, L"repair_opmarks")};
    links.push_back(repairs);

    // The train grid 232 is itself a child of the project grid, so the keys come from two levels:
    // the type from its single column, the project's kilometres and date from the same columns of
    // grid 150 as in the link above. A column moved in that grid must be changed in both links.
    VGridLink trains{.parent = 232,
                     .name = "repair_train",
                     .test = VLinkTest::Period,
                     .keys = {{K::TrainType, 232, 0, VKeyRow::Current},
                              {K::ProjectStartKm, 150, 8, VKeyRow::Current},
                              {K::ProjectEndKm, 150, 10, VKeyRow::Current},
                              {K::PeriodStart, 150, 1, VKeyRow::Selected},
                              WayOfSelected,
                              DirectionOfSelected},
                     .emptyStart = VEmptyStart::Substitute,
                     .required = {K::ProjectStartKm, K::ProjectEndKm}};
    trains.children = {ProjectTrainSpeeds()};
    links.push_back(trains);
}
