// The texts of the per-period a-priori tables: sections, points, speeds and
// check sections.
#include "grid_templates_build.h"

namespace gridtemplates {

namespace {

// The pieces from which Link builds the four texts of one grid. Leaving alias empty picks the
// nested form, which reads from; setting it picks the joined form, which reads alias, periodAlias
// and joins instead. Cells are numbered from 0 in the order of columns, so '$NEW_#4' is the new
// value of the fifth selected column and '$OLD_#4' the value it had before the edit.
struct Parts {
    // Goes into the where clause of both update and delete. Those statements give the table no
    // alias, so the key has to use bare column names even when the select is in joined form.
    std::wstring key;
    std::wstring set;
    // Leaves out the period id column, because Link puts that one in front itself. The order here
    // must match insertValues item by item, but it need not follow the order of the grid's
    // columns.
    std::wstring insertColumns;
    std::wstring insertValues;
    // The order of this list fixes the cell numbers that key, set, insertValues and the lookups
    // rely on. Inserting a column in the middle means renumbering all of them.
    std::wstring columns;
    std::wstring from;  // nested form: the FROM text
    std::wstring order;
    // Joined form: the table alias, the period alias and the extra joins.
    std::wstring alias;
    // Read just in the joined form, where it names the <table>_PERIOD row that carries the start
    // date and the way.
    std::wstring periodAlias;
    // Appended directly after the alias, so a non-empty value has to begin with a blank. It may
    // stay empty when the grid needs no other table.
    std::wstring joins;
    bool insertBlank = true;  // a blank between the table name and "(" in the INSERT
};

// Registers select, insert, update and delete for the table t under a grid of the same name, all
// four with PeriodKeys. It relies on the naming rule that the periods of table X are in X_PERIOD
// and that X points to them through X_PERIOD_ID. A grid whose name differs from its table, or
// whose period needs a further key, can't go through here and calls Four itself.
void Link(Table& table, const std::wstring& t, const Parts& p) {
    const std::string grid = Narrow(t);
    std::wstring select = L"select " + p.columns + L" from ";
    // In the nested form the period is a condition on the table's own column, so from may hold
    // joins of its own but must not bring its own where.
    if (p.alias.empty()) {
        select += p.from + L" where " + PeriodCondition(t);
    } else {
        const std::wstring& a = p.alias;
        const std::wstring& s = p.periodAlias;
        // For APR_BOLTSLOT with aliases b and bp this gives "from APR_BOLTSLOT b inner join
        // ENU_NORMA_DIAMETER n ... inner join APR_BOLTSLOT_PERIOD bp on
        // bp.id=b.APR_BOLTSLOT_PERIOD_ID", then the way and its direction. The aliases w and d are
        // taken by this text, so a grid must not use them for itself. The three %s stand for start
        // date, way code and direction code, in the same order as in the written-out nested texts.
        select += t + L" " + a + p.joins + L" inner join " + t + L"_PERIOD " + s + L" on " + s + L".id=" + a + L"." +
                  t + L"_PERIOD_ID inner join ADM_WAY w on w.id=" + s +
                  L".ADM_WAY_ID inner join ADM_DIRECTION d on d.id=w.ADM_DIRECTION_ID where " + s +
                  L".start_date='%s' and w.code='%s' and d.code='%s'";
    }
    // Follows the where clause in both forms. In the joined form the names in order need the
    // table's alias, since several tables are in scope there.
    select += L" order by " + p.order;
    table.Add(grid, "select", PeriodKeys, select);
    // The period id comes first in both lists, which keeps columns and values in step whatever the
    // grid adds. With insertBlank off the text begins "insert into
    // APR_TRAFFIC(APR_TRAFFIC_PERIOD_ID, ", with it on there is a blank before the bracket; SQL
    // reads both alike, so the flag changes the text and not the meaning.
    table.Add(grid, "insert", PeriodKeys,
              L"insert into " + t + (p.insertBlank ? L" (" : L"(") + t + L"_PERIOD_ID, " + p.insertColumns +
                  L") values (" + PeriodSubquery(t) + L", " + p.insertValues + L")");
    // The row is found by its old cells and by the period, so an equal stretch in another period
    // of the same way stays as it is. The key part comes first, which puts the $OLD_ marks ahead
    // of the period's %s.
    table.Add(grid, "update", PeriodKeys,
              L"update " + t + L" set " + p.set + L" where " + p.key + L" and " + PeriodCondition(t));
    table.Add(grid, "delete", PeriodKeys, L"delete from " + t + L" where " + p.key + L" and " + PeriodCondition(t));
}

// Finds a row by its old start alone, for grids where the start is enough to tell the rows of one
// period apart. These strings are built at run time during static initialisation, in the order
// written, so the Add functions must not be called from another file's static initialiser.
const std::wstring StartKey = L"start_km='$OLD_#0' and start_m='$OLD_#1'";
// The stricter key, for grids that tell rows apart by both ends of the stretch. Some grids add a
// fifth cell to it.
const std::wstring StretchKey = L"start_km='$OLD_#0' and start_m='$OLD_#1' and end_km='$OLD_#2' and end_m='$OLD_#3'";
// This string and the three around it share one numbering: cells 0 to 3 are start km, start m, end
// km and end m. Changing the order in one of them means changing all of them.
const std::wstring StretchSet = L"start_km='$NEW_#0', start_m='$NEW_#1', end_km='$NEW_#2', end_m='$NEW_#3'";
const std::wstring StretchValues = L"'$NEW_#0', '$NEW_#1', '$NEW_#2', '$NEW_#3'";
const std::wstring StretchColumns = L"start_km, start_m, end_km, end_m";

// A section whose fifth column is an enumeration chosen by its text.
void Enumerated(Table& table, const std::wstring& t, const std::wstring& column, const std::wstring& choice,
                const std::wstring& shown, const std::wstring& caption, const std::wstring& from) {
    // Alias stays empty, so Link takes the nested form and from has to join the enumeration that
    // shown is read from. For APR_WAYCLASS the set part ends in "ENU_WAYCLASS_ID=(select ID from
    // ENU_WAYCLASS where name='$NEW_#4')", and the same subquery becomes the fifth insert value.
    // The choice must therefore refer to cell 4 and yield one id; a text that matches no row
    // yields NULL.
    Parts p;
    p.key = StartKey;
    p.set = StretchSet + L", " + column + L"=" + choice;
    p.insertColumns = StretchColumns + L", " + column;
    p.insertValues = StretchValues + L", " + choice;
    p.columns = Coordinates(L"") + L", " + Columns({{shown, caption}});
    p.from = from;
    p.order = L"start_km, start_m";
    Link(table, t, p);
}

}  // namespace

void AddSections(Table& table) {
    // Written out in full, with the arguments in the order select, insert, update, delete. It has
    // the shape that Enumerated gives the grids below: the period id comes from a nested subquery,
    // and the category is shown by name but stored by id.
    table.Four("APR_WAYCAT", PeriodKeys,
               LR"~(select start_km as "Начало (км)", start_m as "Начало (м)", end_km as "Конец (км)", end_m as "Конец (м)", name as "Категория" from APR_WAYCAT inner join ENU_WAYCAT on ENU_WAYCAT.ID=APR_WAYCAT.ENU_WAYCAT_ID where APR_WAYCAT_PERIOD_ID=(select id from APR_WAYCAT_PERIOD where start_date='%s' and ADM_WAY_ID=(select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s'))) order by start_km, start_m)~",
               LR"~(insert into APR_WAYCAT (APR_WAYCAT_PERIOD_ID, start_km, start_m, end_km, end_m, ENU_WAYCAT_ID) values ((select id from APR_WAYCAT_PERIOD where start_date='%s' and ADM_WAY_ID=(select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s'))), '$NEW_#0', '$NEW_#1', '$NEW_#2', '$NEW_#3', (select ID from ENU_WAYCAT where name='$NEW_#4')))~",
               LR"~(update APR_WAYCAT set start_km='$NEW_#0', start_m='$NEW_#1', end_km='$NEW_#2', end_m='$NEW_#3', ENU_WAYCAT_ID=(select ID from ENU_WAYCAT where name='$NEW_#4') where start_km='$OLD_#0' and start_m='$OLD_#1' and APR_WAYCAT_PERIOD_ID=(select id from APR_WAYCAT_PERIOD where start_date='%s' and ADM_WAY_ID=(select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s'))))~",
               LR"~(delete from APR_WAYCAT where start_km='$OLD_#0' and start_m='$OLD_#1' and APR_WAYCAT_PERIOD_ID=(select id from APR_WAYCAT_PERIOD where start_date='%s' and ADM_WAY_ID=(select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s'))))~");
    // The column number counts from 0, so 4 is the category. The query has to return the same
    // column that the insert and update match on, here name, or a chosen text would not lead back
    // to an id.
    table.Lookup("APR_WAYCAT", 4, L"select name from ENU_WAYCAT");

    Enumerated(table, L"APR_WAYCLASS", L"ENU_WAYCLASS_ID", L"(select ID from ENU_WAYCLASS where name='$NEW_#4')",
               L"name", L"Класс", L"APR_WAYCLASS inner join ENU_WAYCLASS on ENU_WAYCLASS.ID=APR_WAYCLASS.ENU_WAYCLASS_ID");
    table.Lookup("APR_WAYCLASS", 4, L"select name from ENU_WAYCLASS");
    Enumerated(table, L"APR_NORMA_WIDTH", L"ENU_NORMA_WIDTH_ID",
               L"(select id from ENU_NORMA_WIDTH where norma='$NEW_#4')", L"ENU_NORMA_WIDTH.norma", L"Норма (мм)",
               L"APR_NORMA_WIDTH inner join ENU_NORMA_WIDTH on APR_NORMA_WIDTH.ENU_NORMA_WIDTH_ID=ENU_NORMA_WIDTH.id");
    // Narrows the list to two norms, while the select still shows whichever norm a row refers to
    // and the update still finds an id among all norms.
    table.Lookup("APR_NORMA_WIDTH", 4, L"select norma from ENU_NORMA_WIDTH where norma in (1520, 1524)");
    Enumerated(table, L"APR_NORMA_LEVEL", L"ENU_NORMA_LEVEL_ID",
               L"(select id from ENU_NORMA_LEVEL where side='$NEW_#4')", L"ENU_NORMA_LEVEL.side", L"Нить",
               L"APR_NORMA_LEVEL inner join ENU_NORMA_LEVEL on ENU_NORMA_LEVEL.id=APR_NORMA_LEVEL.ENU_NORMA_LEVEL_ID");
    // Sorted by id, so the rails come in the order of the enumeration table and not by their text.
    table.Lookup("APR_NORMA_LEVEL", 4, L"select side from ENU_NORMA_LEVEL order by id");
    // The t in these strings is an SQL alias for the enumeration, written inside from. It does not
    // set the alias of Parts, so this grid keeps the nested form.
    Enumerated(table, L"APR_CROSSTIE", L"ENU_CROSSTIE_TYPE_ID",
               L"(select ID from ENU_CROSSTIE_TYPE where name='$NEW_#4')", L"t.name", L"Тип",
               L"APR_CROSSTIE inner join ENU_CROSSTIE_TYPE t on t.ID=APR_CROSSTIE.ENU_CROSSTIE_TYPE_ID");
    table.Lookup("APR_CROSSTIE", 4, L"select name from ENU_CROSSTIE_TYPE");
    Enumerated(table, L"APR_RAILS_BRACE", L"enu_brace_type_id",
               L"(select id from ENU_BRACE_TYPE where type_of_brace='$NEW_#4')", L"type_of_brace", L"Тип",
               L"APR_RAILS_BRACE inner join ENU_BRACE_TYPE on ENU_BRACE_TYPE.id=APR_RAILS_BRACE.enu_brace_type_id");
    table.Lookup("APR_RAILS_BRACE", 4, L"select type_of_brace from ENU_BRACE_TYPE");
    Enumerated(table, L"APR_RAILS_SECTIONS", L"enu_rails_type_id",
               L"(select id from ENU_RAILS_TYPE where type_of_rail='$NEW_#4')", L"type_of_rail", L"Тип",
               L"APR_RAILS_SECTIONS inner join ENU_RAILS_TYPE on ENU_RAILS_TYPE.id=APR_RAILS_SECTIONS.enu_rails_type_id");
    table.Lookup("APR_RAILS_SECTIONS", 4, L"select type_of_rail from ENU_RAILS_TYPE");

    {
        Parts p;
        // The same four comparisons as StretchKey, with END_M in capitals. Unquoted SQL names
        // ignore case, so the same rows match.
        p.key = L"start_km='$OLD_#0' and start_m='$OLD_#1' and end_km='$OLD_#2' and END_M='$OLD_#3'";
        // Cells 4 to 6 follow the stretch: the name is stored as typed, while type and side are
        // turned into ids by subqueries. The adjacent literals join without a separator, which is
        // why each piece carries its own blank at the break.
        p.set = StretchSet +
                L", name='$NEW_#4', ENU_POINT_OBJECT_TYPE_ID=(select id from ENU_POINT_OBJECT_TYPE where "
                L"stype='$NEW_#5'), ENU_SIDE_ID=(select id from ENU_SIDE where name='$NEW_#6')";
        p.insertColumns = StretchColumns + L", name, enu_point_object_type_id, enu_side_id";
        p.insertValues = StretchValues +
                         L", '$NEW_#4', (select ID from ENU_POINT_OBJECT_TYPE where stype='$NEW_#5'), (select ID "
                         L"from ENU_SIDE where name='$NEW_#6')";
        // The last caption is added by hand and has no "as". SQL allows that before a column name,
        // so the cell order is unaffected and the side is cell 6.
        p.columns = Coordinates(L"c.") + L", " +
                    Columns({{L"c.name", L"Переезд"}, {L"pot.stype", L"Отображать как"}}) + L", sd.name \"Сторона\"";
        p.from = L"APR_CROSSINGS c inner join ENU_POINT_OBJECT_TYPE pot on pot.id=c.ENU_POINT_OBJECT_TYPE_ID or "
                 L"pot.id is null inner join ENU_SIDE sd on sd.id=c.ENU_SIDE_ID";
        p.order = L"start_km, start_m";
        Link(table, L"APR_CROSSINGS", p);
        // Offers some of the object types, chosen by number. The subqueries in insert and update
        // search all types by stype, so a text outside this list still resolves if the table has
        // it.
        table.Lookup("APR_CROSSINGS", 5,
                     L"select stype from ENU_POINT_OBJECT_TYPE where number in (38,39,40,41,100)");
        table.Lookup("APR_CROSSINGS", 6, L"select name from ENU_SIDE");
    }
    {
        Parts p;
        // The old diameter is part of the key, so two rows on one stretch with different diameters
        // can be changed separately. If '$OLD_#4' matches no diameter, the subquery is NULL, the
        // comparison is not true and no row is touched.
        p.key = StretchKey + L" and ENU_NORMA_DIAMETER_ID=(select id from ENU_NORMA_DIAMETER where norma='$OLD_#4')";
        p.set = StretchSet + L", ENU_NORMA_DIAMETER_ID=(select id from ENU_NORMA_DIAMETER where norma='$NEW_#4')";
        // The diameter id comes before the coordinates here, so its subquery has to come first in
        // insertValues too, although it uses cell 4.
        p.insertColumns = L"ENU_NORMA_DIAMETER_ID, " + StretchColumns;
        p.insertValues = L"(select id from ENU_NORMA_DIAMETER where norma='$NEW_#4'), " + StretchValues;
        p.columns = Coordinates(L"b.") + L", " + Columns({{L"n.norma", L"Диаметр"}});
        // Setting the alias switches Link to the joined form. The prefix "b." in columns and
        // order, and the "b." inside joins, must agree with it.
        p.alias = L"b";
        p.periodAlias = L"bp";
        p.joins = L" inner join ENU_NORMA_DIAMETER n on n.id=b.ENU_NORMA_DIAMETER_ID";
        p.order = L"b.start_km, b.start_m";
        Link(table, L"APR_BOLTSLOT", p);
        table.Lookup("APR_BOLTSLOT", 4, L"select norma from ENU_NORMA_DIAMETER order by norma");
    }
    {
        Parts p;
        // The side belongs to the key, so stretches with equal ends on the two rails remain
        // separate rows.
        p.key = StretchKey + L" and ENU_SIDE_ID=(select ID from ENU_SIDE where name='$OLD_#4')";
        p.set = StretchSet + L", ENU_SIDE_ID=(select ID from ENU_SIDE where name='$NEW_#4')";
        p.insertColumns = L"ENU_SIDE_ID, " + StretchColumns;
        p.insertValues = L"(select ID from ENU_SIDE where name='$NEW_#4'), " + StretchValues;
        // Gives "insert into APR_STRAIGHT_SIDE(APR_STRAIGHT_SIDE_PERIOD_ID, ENU_SIDE_ID, start_km,
        // ...".
        p.insertBlank = false;
        p.columns = Coordinates(L"s.") + L", " + Columns({{L"o.name", L"Нить"}});
        p.alias = L"s";
        p.periodAlias = L"sp";
        p.joins = L" inner join ENU_SIDE o on o.ID=s.ENU_SIDE_ID";
        p.order = L"s.start_km, s.start_m";
        Link(table, L"APR_STRAIGHT_SIDE", p);
        table.Lookup("APR_STRAIGHT_SIDE", 4, L"select name from ENU_SIDE");
    }
    {
        Parts p;
        p.key = StretchKey;
        // The added blank leaves two blanks before "where" in the update. SQL ignores it, but a
        // comparison of whole texts would not.
        p.set = StretchSet + L" ";
        p.insertColumns = StretchColumns;
        // Spelled out because it lacks the blank after the second comma that StretchValues has;
        // the values and their order are the same. The grid has no fifth cell, so the four
        // coordinates are the whole row.
        p.insertValues = L"'$NEW_#0', '$NEW_#1','$NEW_#2', '$NEW_#3'";
        p.columns = Coordinates(L"s.");
        p.alias = L"s";
        p.periodAlias = L"sp";
        p.order = L"s.start_km, s.start_m";
        Link(table, L"APR_CHAM_JOINT", p);
    }
    {
        Parts p;
        p.key = StretchKey;
        // The comment can be edited but is not part of the key, so a row is found by its stretch
        // whatever its old comment was. No extra join is needed, as the text is stored in the row
        // itself.
        p.set = StretchSet + L", comment='$NEW_#4'";
        p.insertColumns = L"comment, " + StretchColumns;
        p.insertValues = L"'$NEW_#4', " + StretchValues;
        p.columns = Coordinates(L"ds.") + L", " + Columns({{L"ds.comment", L"Комментарий"}});
        p.alias = L"ds";
        p.periodAlias = L"dsp";
        p.order = L"ds.start_km, ds.start_m";
        Link(table, L"APR_DEFORM_SUBGRADE", p);
    }
    {
        Parts p;
        // The old traffic figure is compared along with the stretch, so rows with equal ends and
        // different figures are told apart.
        p.key = StretchKey + L" and traffic='$OLD_#4'";
        p.set = StretchSet + L", traffic='$NEW_#4'";
        p.insertColumns = StretchColumns + L", traffic";
        p.insertValues = StretchValues + L", '$NEW_#4'";
        p.insertBlank = false;
        // The cast fixes the shown value at two digits after the point; insert and update pass the
        // cell on without a cast.
        p.columns = Coordinates(L"s.") + L", " + Columns({{L"cast(s.traffic as numeric(6, 2))", L"Грузонапр."}});
        p.alias = L"s";
        p.periodAlias = L"sp";
        p.order = L"s.start_km, s.start_m";
        Link(table, L"APR_TRAFFIC", p);
    }
    // Long rails: one grid per rail, the rail fixed in the texts.
    for (const auto& [grid, side] : {std::pair<std::string, std::wstring>{"APR_LONG_RAILS/left", L"Левая"},
                                     std::pair<std::string, std::wstring>{"APR_LONG_RAILS/right", L"Правая"}}) {
        // Both grids work on this one table. Link would derive the grid name from the table and
        // register both under the same name, so the texts are put together here, each under its
        // own grid name.
        const std::wstring t = L"APR_LONG_RAILS";
        // The rail is a literal in the text and not a cell: the left grid gets "(select ID from
        // ENU_SIDE where name='Левая')". A row added there is stored with that rail, and an update
        // writes the same rail back, so editing a row can't move it to the other grid.
        const std::wstring rail = L"(select ID from ENU_SIDE where name='" + side + L"')";
        // The number is cell 0 here, which shifts the coordinates to cells 1 to 4. StretchKey and
        // its companions, which count from 0, therefore don't fit this grid. A row is known by
        // rail and old number within its period.
        const std::wstring key = L"ENU_SIDE_ID=" + rail + L" and num='$OLD_#0'";
        // The select joins the period table under the alias d and puts "s." in front of
        // PeriodCondition, so the condition must begin with the bare period id column of the rail
        // table.
        table.Four(grid, PeriodKeys,
                   L"select s.num as \"Номер\", s.start_km as \"Начало (км)\", s.start_m as \"Начало (м)\", s.end_km "
                   L"as \"Конец (км)\", s.end_m as \"Конец (м)\" from APR_LONG_RAILS s inner join "
                   L"APR_LONG_RAILS_PERIOD d on s.APR_LONG_RAILS_PERIOD_ID=d.id inner join ENU_SIDE o on "
                   L"s.ENU_SIDE_ID=o.ID where o.NAME='" +
                       side + L"' AND s." + PeriodCondition(t) + L"  order by s.start_km, s.start_m",
                   L"insert into " + t + L" (" + t + L"_PERIOD_ID, ENU_SIDE_ID, num, start_km, start_m, end_km, end_m) "
                   L"values (" + PeriodSubquery(t) + L", " + rail +
                       L", '$NEW_#0', '$NEW_#1', '$NEW_#2', '$NEW_#3', '$NEW_#4')",
                   L"update " + t + L" set ENU_SIDE_ID=" + rail +
                       L", num='$NEW_#0', start_km='$NEW_#1', start_m='$NEW_#2', end_km='$NEW_#3', end_m='$NEW_#4' "
                       L"where " + key + L" and " + PeriodCondition(t),
                   L"delete from " + t + L" where " + key + L" and " + PeriodCondition(t));
    }
}

void AddPoints(Table& table) {
    // The select has the joined form and the other three the nested one, the same mix that Link
    // makes when an alias is set. Latitude is shown with six decimals of a degree, where the last
    // digit is about 0.1 m on the ground. Position in km and m is the key; the measured values are
    // not compared.
    table.Four("APR_GNSS", PeriodKeys,
               LR"~(select g.km as "Координата (км)", g.m as "Координата (м)", cast(g.latitude as numeric(8,6)) as "Широта", cast(g.longitude as numeric(8,6)) as "Долгота", cast(g.altitude as numeric(7,2)) as "Высота (м)" from APR_GNSS g inner join APR_GNSS_PERIOD gp on gp.id=g.APR_GNSS_PERIOD_ID inner join ADM_WAY w on w.id=gp.ADM_WAY_ID inner join ADM_DIRECTION d on d.id=w.ADM_DIRECTION_ID where gp.start_date='%s' and w.code='%s' and d.code='%s' order by g.km, g.m)~",
               LR"~(insert into APR_GNSS (APR_GNSS_PERIOD_ID, km, m, latitude, longitude, altitude) values ((select id from APR_GNSS_PERIOD where start_date='%s' and ADM_WAY_ID=(select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s'))), '$NEW_#0', '$NEW_#1', '$NEW_#2', '$NEW_#3', '$NEW_#4'))~",
               LR"~(update APR_GNSS set km='$NEW_#0', m='$NEW_#1', latitude='$NEW_#2', longitude='$NEW_#3', altitude='$NEW_#4' where km='$OLD_#0' and m='$OLD_#1' and APR_GNSS_PERIOD_ID=(select id from APR_GNSS_PERIOD where start_date='%s' and ADM_WAY_ID=(select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s'))))~",
               LR"~(delete from APR_GNSS where km='$OLD_#0' and m='$OLD_#1' and APR_GNSS_PERIOD_ID=(select id from APR_GNSS_PERIOD where start_date='%s' and ADM_WAY_ID=(select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s'))))~");
    // Points have one coordinate pair, cells 0 and 1, so further cells start at 2 and not at 4 as
    // for stretches.
    const std::wstring pointKey = L"km='$OLD_#0' and m='$OLD_#1'";
    {
        Parts p;
        p.key = pointKey;
        p.set = L"km='$NEW_#0', m='$NEW_#1', ENU_POINT_OBJECT_TYPE_ID=(select id from ENU_POINT_OBJECT_TYPE where "
                L"stype='$NEW_#2')";
        p.insertColumns = L"km, m, ENU_POINT_OBJECT_TYPE_ID";
        p.insertValues = L"'$NEW_#0', '$NEW_#1', (select ID from ENU_POINT_OBJECT_TYPE where stype='$NEW_#2')";
        p.columns = Point(L"s.") + L", " + Columns({{L"pot.stype", L"Отображать как"}});
        p.alias = L"s";
        p.periodAlias = L"sp";
        // An inner join, so a joint appears in the grid when its object type is found in the
        // enumeration.
        p.joins = L" inner join ENU_POINT_OBJECT_TYPE pot on pot.id=s.ENU_POINT_OBJECT_TYPE_ID";
        p.order = L"s.km, s.m";
        Link(table, L"APR_INSULATED_JOINT", p);
        // Cell 2 is the type. The list is cut down by number, whereas insert and update look up
        // the text among all types.
        table.Lookup("APR_INSULATED_JOINT", 2, L"select stype from ENU_POINT_OBJECT_TYPE where number in (26, 27, 100)");
    }
    {
        Parts p;
        p.key = pointKey;
        // Type and side are found by text in cells 3 and 4. The aliases p_o_t and s live inside
        // their own subqueries and don't clash with the table being updated.
        p.set = L"km='$NEW_#0', m='$NEW_#1', name='$NEW_#2', enu_point_object_type_id=(select p_o_t.id from "
                L"ENU_POINT_OBJECT_TYPE p_o_t where p_o_t.stype = '$NEW_#3'), enu_side_id=(select s.id from ENU_SIDE "
                L"s where s.NAME = '$NEW_#4')";
        p.insertColumns = L"km, m, name, enu_point_object_type_id, enu_side_id";
        p.insertValues = L"'$NEW_#0', '$NEW_#1', '$NEW_#2', (select p_o_t.id from ENU_POINT_OBJECT_TYPE p_o_t where "
                         L"p_o_t.stype = '$NEW_#3'), (select s.id from ENU_SIDE s where s.NAME = '$NEW_#4')";
        // Type and side are read by subqueries for each row and not by joins. A point without a
        // type or side is thus still listed, with that cell empty, where an inner join would drop
        // it.
        p.columns = Columns(
            {{L"p_o.km", L"км"},
             {L"p_o.m", L"м"},
             {L"p_o.name", L"Имя"},
             {L"(select p_o_t.STYPE from enu_point_object_type p_o_t where p_o_t.id=p_o.enu_point_object_type_id)",
              L"Тип объекта"},
             {L"(select s.NAME from enu_side s where s.id=p_o.enu_side_id)", L"Сторона"}});
        p.from = L"APR_POINT_TO_OBJECT p_o";
        p.order = L"km, m";
        Link(table, L"APR_POINT_TO_OBJECT", p);
        table.Lookup("APR_POINT_TO_OBJECT", 3, L"select stype from ENU_POINT_OBJECT_TYPE");
        table.Lookup("APR_POINT_TO_OBJECT", 4, L"select name from ENU_SIDE");
    }
    {
        Parts p;
        p.key = pointKey;
        p.set = L"km='$NEW_#0', m='$NEW_#1', profil='$NEW_#2'";
        p.insertColumns = L"km, m, profil";
        p.insertValues = L"'$NEW_#0', '$NEW_#1', '$NEW_#2'";
        // Shown in whole centimetres because of the cast to no decimals; what is typed into the
        // cell is written as it stands.
        p.columns = Point(L"") + L", " + Columns({{L"cast(profil as numeric(6,0))", L"Профиль (см)"}});
        p.from = L"APR_PROFMARKS";
        p.order = L"km, m";
        Link(table, L"APR_PROFMARKS", p);
    }
    {
        Parts p;
        // The name is added to the point key, so two tags at one coordinate can be changed or
        // deleted one at a time.
        p.key = L"km='$OLD_#0' and m='$OLD_#1' and name='$OLD_#2'";
        p.set = L"km='$NEW_#0', m='$NEW_#1', name='$NEW_#2'";
        p.insertColumns = L"km, m, name";
        p.insertValues = L"'$NEW_#0', '$NEW_#1', '$NEW_#2'";
        p.columns = Point(L"r.") + L", " + Columns({{L"r.name", L"ID"}});
        p.alias = L"r";
        p.periodAlias = L"rp";
        p.order = L"r.km, r.m";
        Link(table, L"APR_RFID", p);
    }
}

void AddSpeeds(Table& table) {
    // These periods also depend on the train type, so the four keys must stand in the order of the
    // four %s: start date, train type name, way code, direction code. Link uses PeriodKeys and has
    // no place for the train type, so this grid is written out in full.
    const Keys train = {Key::Date, Key::TrainType, Key::Way, Key::Direction};
    table.Four("APR_SPEED_TR", train,
               LR"~(select start_km as "Начало (км)", start_m as "Начало (м)", end_km as "Конец (км)", end_m as "Конец (м)", speed as "Скорость (км/ч)" from APR_SPEED_TR where APR_SPEED_TR_PERIOD_ID=(select id from APR_SPEED_TR_PERIOD where start_date='%s' and enu_type_train_id = (select id from enu_type_train where name = '%s') and ADM_WAY_ID=(select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s'))) order by start_km, start_m)~",
               LR"~(insert into APR_SPEED_TR (APR_SPEED_TR_PERIOD_ID, start_km, start_m, end_km, end_m, speed) values ((select id from APR_SPEED_TR_PERIOD where start_date='%s' and enu_type_train_id = (select id from enu_type_train where name = '%s') and ADM_WAY_ID=(select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s'))), '$NEW_#0', '$NEW_#1', '$NEW_#2', '$NEW_#3', '$NEW_#4'))~",
               LR"~(update APR_SPEED_TR set start_km='$NEW_#0', start_m='$NEW_#1', end_km='$NEW_#2', end_m='$NEW_#3', speed='$NEW_#4' where start_km='$OLD_#0' and start_m='$OLD_#1' and APR_SPEED_TR_PERIOD_ID=(select id from APR_SPEED_TR_PERIOD where start_date='%s' and enu_type_train_id = (select id from enu_type_train where name = '%s') and ADM_WAY_ID=(select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s'))))~",
               LR"~(delete from APR_SPEED_TR where start_km='$OLD_#0' and start_m='$OLD_#1' and APR_SPEED_TR_PERIOD_ID=(select id from APR_SPEED_TR_PERIOD where start_date='%s' and enu_type_train_id = (select id from enu_type_train where name = '%s') and ADM_WAY_ID=(select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s'))))~");

    // Begins with a comma because it is appended to StretchSet. Both speed grids share it, so in
    // each of them the three speeds must remain cells 4 to 6.
    const std::wstring speeds = L", speed1='$NEW_#4', speed2='$NEW_#5', speed3='$NEW_#6'";
    const std::wstring speedColumns = L", " + Columns({{L"speed1", L"Пасс"}, {L"speed2", L"Груз"}, {L"speed3", L"Прж"}});
    {
        Parts p;
        p.key = StartKey;
        p.set = StretchSet + speeds;
        p.insertColumns = StretchColumns + L", speed1, speed2, speed3";
        p.insertValues = StretchValues + L", '$NEW_#4', '$NEW_#5', '$NEW_#6'";
        p.columns = Coordinates(L"") + speedColumns;
        p.from = L"APR_SPEED";
        p.order = L"start_km, start_m";
        Link(table, L"APR_SPEED", p);
    }
    {
        Parts p;
        p.key = StartKey;
        // The reason follows the three speeds as cell 7, and the lookup below uses the same
        // number.
        p.set = StretchSet + speeds +
                L", enu_tempspeed_reason_id=(select id from ENU_TEMPSPEED_REASON where name = '$NEW_#7')";
        p.insertColumns = StretchColumns + L", speed1, speed2, speed3, enu_tempspeed_reason_id";
        p.insertValues = StretchValues +
                         L", '$NEW_#4', '$NEW_#5', '$NEW_#6', (select id from ENU_TEMPSPEED_REASON where name = "
                         L"'$NEW_#7')";
        p.columns = Coordinates(L"") + speedColumns + L", " + Columns({{L"name", L"Причина"}});
        // A left join, so a restriction without a reason stays visible with an empty cell. An
        // inner join would hide it.
        p.from = L"APR_TEMPSPEED left join ENU_TEMPSPEED_REASON on ENU_TEMPSPEED_REASON.ID=ENU_TEMPSPEED_REASON_ID";
        p.order = L"start_km, start_m";
        Link(table, L"APR_TEMPSPEED", p);
        table.Lookup("APR_TEMPSPEED", 7, L"select name from enu_tempspeed_reason");
    }
}

void AddCheckSections(Table& table) {
    // One row of the list from which all four column lists are made, which keeps them in step with
    // each other.
    struct Measure {
        const wchar_t* column;
        // What the select shows in place of the bare column; null means the column itself. It
        // affects the select alone, as insert and update use the column name.
        const wchar_t* expression;
        const wchar_t* caption;
    };
    // The position in this list is the cell number: 32 entries give cells 0 to 31. StartKey
    // compares cells 0 and 1 with start_km and start_m, so those two must stay first; the rest can
    // be reordered, and every text follows.
    const Measure measures[] = {
        {L"start_km", nullptr, L"Начало (км)"},
        {L"start_m", nullptr, L"Начало (м)"},
        {L"end_km", nullptr, L"Конец (км)"},
        {L"end_m", nullptr, L"Конец (м)"},
        {L"avg_width", L"cast(avg_width as numeric(6,1))", L"ШК (МО)"},
        {L"sko_width", L"cast(sko_width as numeric(6,1))", L"ШК (СКО)"},
        {L"avg_level", L"cast(avg_level as numeric(6,1))", L"Возвышение (МО)"},
        {L"sko_level", L"cast(sko_level as numeric(6,1))", L"Возвышение (СКО)"},
        {L"gab_mo", nullptr, L"Габ.прибл.лв.(МО)"},
        {L"r_gab_mo", nullptr, L"Габ.прибл.пр.(МО)"},
        {L"dkol_mo", nullptr, L"ДК (МО)"},
        {L"box_mo", nullptr, L"Зап.ШЯ(МО)"},
        {L"izn_ng_mo", nullptr, L"Изн.Нгр.лв.(МО)"},
        {L"r_izn_ng_mo", nullptr, L"Изн.Нгр.пр.(МО)"},
        {L"podukl_mo", nullptr, L"Подукл.лв.(МО)"},
        {L"r_podukl_mo", nullptr, L"Подукл.пр.(МО)"},
        {L"plecho_mo", nullptr, L"Плечо БП лв.(МО)"},
        {L"r_plecho_mo", nullptr, L"Плечо БП пр.(МО)"},
        {L"shgr_mo", nullptr, L"ШГР лв.(МО)"},
        {L"r_shgr_mo", nullptr, L"ШГР пр.(МО)"},
        {L"gab_sko", nullptr, L"Габ.прибл.лв.(СКО)"},
        {L"r_gab_sko", nullptr, L"Габ.прибл.пр(СКО)"},
        {L"dkol_sko", nullptr, L"ДК (СКО)"},
        {L"box_sko", nullptr, L"Зап.ШЯ(СКО)"},
        {L"izn_ng_sko", nullptr, L"Изн.Нгр.лв.(СКО)"},
        {L"r_izn_ng_sko", nullptr, L"Изн.Нгр.пр.(СКО)"},
        {L"podukl_sko", nullptr, L"Подукл.лв.(СКО)"},
        {L"r_podukl_sko", nullptr, L"Подукл.пр.(СКО)"},
        {L"plecho_sko", nullptr, L"Плечо БП лв.(СКО)"},
        {L"r_plecho_sko", nullptr, L"Плечо БП пр.(СКО)"},
        {L"shgr_sko", nullptr, L"ШГР лв.(СКО)"},
        {L"r_shgr_sko", nullptr, L"ШГР пр.(СКО)"},
    };
    Parts p;
    p.key = StartKey;
    size_t n = 0;
    for (const auto& m : measures) {
        // Empty before the first entry, so none of the lists begins with a comma. Link adds the
        // one between the period id and the first column.
        const std::wstring sep = n == 0 ? L"" : L", ";
        // The closing quote ends the number, so '$NEW_#1' and '$NEW_#10' differ as quoted texts
        // although one number begins with the other.
        const std::wstring placeholder = L"'$NEW_#" + std::to_wstring(n) + L"'";
        // The copy to a wstring makes the comparison with "sko_width" below compare characters; on
        // the raw pointers it would compare addresses.
        const std::wstring column = m.column;
        // For cell 5 this gives "sko_width = '$NEW_#5'", for the others the form
        // "avg_width='$NEW_#4'". SQL reads both the same way.
        p.set += sep + column + (column == L"sko_width" ? L" = " : L"=") + placeholder;
        p.insertColumns += sep + column;
        p.insertValues += sep + placeholder;
        // Cell 4 becomes "cast(avg_width as numeric(6,1)) as "ШК (МО)"", rounded to one decimal,
        // while cell 8 is simply "gab_mo as "Габ.прибл.лв.(МО)"".
        p.columns += sep + (m.expression ? m.expression : column) + L" as \"" + m.caption + L"\"";
        ++n;
    }
    // Leaves two blanks before "from", which matters to the exact text and not to SQL.
    p.columns += L" ";
    p.from = L"APR_CHECK_SECTIONS";
    p.order = L"start_km, start_m";
    Link(table, L"APR_CHECK_SECTIONS", p);
}

}  // namespace gridtemplates
