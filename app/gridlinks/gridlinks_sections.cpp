// The links of the per-period a-priori tables whose rows each cover a stretch
// of the way: the selected period of the upper grid gives the lower grid its
// rows. Every text takes the period's start date, the way code and the
// direction code.
#include "app/gridlinks/gridlinkparts.h"

namespace {

using namespace linkparts;

// A stretch whose fifth column is an enumeration chosen by its text; a row is
// identified within its period by its start alone.
VSectionTexts Enumerated(const std::wstring& column, const std::wstring& choice, const VColumn& shown,
                         const std::wstring& from) {
    // Grid columns 0 to 3 hold the stretch, so the enumeration is column 4 and the caller's choice
    // has to read $NEW_#4. The same choice text serves both the update and the insert.
    VSectionTexts p;
    p.rowKey = StartKey;
    p.setList = StretchSet + L", " + column + L"=" + choice;
    p.insertColumns = StretchColumns + L", " + column;
    p.insertValues = StretchValues + L", " + choice;
    // Stretch gets an empty prefix here, so the joined enumeration table must have no start_km,
    // start_m, end_km or end_m of its own, or the names become ambiguous.
    p.columns = Stretch(L"") + L", " + ColumnList({shown});
    p.from = from;
    p.order = L"start_km, start_m";
    return p;
}

// The long rails of one rail: the rail is fixed by the grid, not by a column.
VLinkChild LongRails(int twin, const std::wstring& side) {
    const std::wstring t = L"APR_LONG_RAILS";
    // The side is pasted into the SQL as it stands, so it has to be a plain literal that equals a
    // name in ENU_SIDE.
    const std::wstring rail = L"(select ID from ENU_SIDE where name='" + side + L"')";
    // Column 0 is the number in these grids, which moves the stretch to columns 1 to 4. A row is
    // found by its rail and old number, and the statements below add the period, so changing a
    // stretch does not affect how its row is found.
    const std::wstring key = L"ENU_SIDE_ID=" + rail + L" and num='$OLD_#0'";
    VLinkChild child;
    // Both rails use grid number 146, and twin, 0 or 1, tells the two grids apart.
    child.grid = {146, twin};
    child.name = twin == 0 ? "APR_LONG_RAILS/left" : "APR_LONG_RAILS/right";
    child.widths = {{0, 90}};
    // The prefix "s." is joined directly to the text of PeriodCondition, so that text must open
    // with the bare name of a column of APR_LONG_RAILS. The number is selected first to match
    // $NEW_#0 and $OLD_#0.
    child.select = {L"select " + ColumnList({{L"s.num", L"Номер"}}) + L", " + Stretch(L"s.") +
                        L" from APR_LONG_RAILS s inner join APR_LONG_RAILS_PERIOD d on s.APR_LONG_RAILS_PERIOD_ID=d.id "
                        L"inner join ENU_SIDE o on s.ENU_SIDE_ID=o.ID where o.NAME='" +
                        side + L"' AND s." + PeriodCondition(t) + L"  order by s.start_km, s.start_m",
                    PeriodSlots};
    // The rail comes from the side argument and not from a cell, so a row added in the left grid
    // is stored for the left rail.
    child.insert = {L"insert into " + t + L" (" + t + L"_PERIOD_ID, ENU_SIDE_ID, num, start_km, start_m, end_km, "
                        L"end_m) values (" + PeriodSubquery(t) + L", " + rail +
                        L", '$NEW_#0', '$NEW_#1', '$NEW_#2', '$NEW_#3', '$NEW_#4')",
                    PeriodSlots};
    // $NEW_ stands for the edited cell and $OLD_ for its content before the edit: renumbering 5 to
    // 6 sets num='6' where num='5'.
    child.update = {L"update " + t + L" set ENU_SIDE_ID=" + rail +
                        L", num='$NEW_#0', start_km='$NEW_#1', start_m='$NEW_#2', end_km='$NEW_#3', end_m='$NEW_#4' "
                        L"where " + key + L" and " + PeriodCondition(t),
                    PeriodSlots};
    child.remove = {L"delete from " + t + L" where " + key + L" and " + PeriodCondition(t), PeriodSlots};
    return child;
}

}  // namespace

// Appends to links and leaves the entries already there alone. Each block fills a fresh
// VSectionTexts, so a member set for one table cannot carry over into the next.
void AddSectionLinks(std::vector<VGridLink>& links) {
    // In this function the tables that give a from text take leave, while those that give an
    // alias, and the long rails, take substitute.
    const VEmptyStart leave = VEmptyStart::Leave, substitute = VEmptyStart::Substitute;

    {
        // Passed through Enumerated, the set list ends in ENU_WAYCAT_ID=(select ID from ENU_WAYCAT
        // where name='$NEW_#4'). A text that matches no category makes the subquery NULL.
        VSectionTexts p = Enumerated(L"ENU_WAYCAT_ID", L"(select ID from ENU_WAYCAT where name='$NEW_#4')",
                                     {L"name", L"Категория"},
                                     L"APR_WAYCAT inner join ENU_WAYCAT on ENU_WAYCAT.ID=APR_WAYCAT.ENU_WAYCAT_ID");
        // The braces hold the period grid, the section grid, the empty-start choice, the column
        // widths and the lookups. Both 4s mean the same fifth column as $NEW_#4, so all three must
        // change together if a column is put before it.
        AddSection(links, {113, 114, leave, {{4, 130}}, {Lookup(4, L"select name from ENU_WAYCAT")}}, L"APR_WAYCAT", p);
    }
    {
        VSectionTexts p = Enumerated(
            L"ENU_WAYCLASS_ID", L"(select ID from ENU_WAYCLASS where name='$NEW_#4')", {L"name", L"Класс"},
            L"APR_WAYCLASS inner join ENU_WAYCLASS on ENU_WAYCLASS.ID=APR_WAYCLASS.ENU_WAYCLASS_ID");
        AddSection(links, {225, 226, leave, {{4, 130}}, {Lookup(4, L"select name from ENU_WAYCLASS")}}, L"APR_WAYCLASS", p);
    }
    {
        VSectionTexts p = Enumerated(
            L"ENU_NORMA_WIDTH_ID", L"(select id from ENU_NORMA_WIDTH where norma='$NEW_#4')",
            {L"ENU_NORMA_WIDTH.norma", L"Норма (мм)"},
            L"APR_NORMA_WIDTH inner join ENU_NORMA_WIDTH on APR_NORMA_WIDTH.ENU_NORMA_WIDTH_ID=ENU_NORMA_WIDTH.id");
        // The lookup offers two widths only, but the row text has no such filter, so a section
        // with another width is still listed.
        AddSection(links,
            {107, 108, leave, {}, {Lookup(4, L"select norma from ENU_NORMA_WIDTH where norma in (1520, 1524)")}},
            L"APR_NORMA_WIDTH", p);
    }
    {
        VSectionTexts p = Enumerated(
            L"ENU_NORMA_LEVEL_ID", L"(select id from ENU_NORMA_LEVEL where side='$NEW_#4')",
            {L"ENU_NORMA_LEVEL.side", L"Нить"},
            L"APR_NORMA_LEVEL inner join ENU_NORMA_LEVEL on ENU_NORMA_LEVEL.id=APR_NORMA_LEVEL.ENU_NORMA_LEVEL_ID");
        // Without the ordering by id the database may return the sides in any order.
        AddSection(links, {110, 111, leave, {}, {Lookup(4, L"select side from ENU_NORMA_LEVEL order by id")}},
            L"APR_NORMA_LEVEL", p);
    }
    {
        // The enumeration goes by the alias t in the from text, so the shown column has to be
        // written t.name and not with the full table name.
        VSectionTexts p = Enumerated(
            L"ENU_CROSSTIE_TYPE_ID", L"(select ID from ENU_CROSSTIE_TYPE where name='$NEW_#4')", {L"t.name", L"Тип"},
            L"APR_CROSSTIE inner join ENU_CROSSTIE_TYPE t on t.ID=APR_CROSSTIE.ENU_CROSSTIE_TYPE_ID");
        AddSection(links, {125, 126, leave, {{4, 160}}, {Lookup(4, L"select name from ENU_CROSSTIE_TYPE")}},
            L"APR_CROSSTIE", p);
    }
    {
        VSectionTexts p = Enumerated(
            L"enu_brace_type_id", L"(select id from ENU_BRACE_TYPE where type_of_brace='$NEW_#4')",
            {L"type_of_brace", L"Тип"},
            L"APR_RAILS_BRACE inner join ENU_BRACE_TYPE on ENU_BRACE_TYPE.id=APR_RAILS_BRACE.enu_brace_type_id");
        AddSection(links, {142, 143, leave, {{4, 60}}, {Lookup(4, L"select type_of_brace from ENU_BRACE_TYPE")}},
            L"APR_RAILS_BRACE", p);
    }
    {
        VSectionTexts p = Enumerated(
            L"enu_rails_type_id", L"(select id from ENU_RAILS_TYPE where type_of_rail='$NEW_#4')",
            {L"type_of_rail", L"Тип"},
            L"APR_RAILS_SECTIONS inner join ENU_RAILS_TYPE on ENU_RAILS_TYPE.id=APR_RAILS_SECTIONS.enu_rails_type_id");
        AddSection(links, {139, 140, leave, {{4, 60}}, {Lookup(4, L"select type_of_rail from ENU_RAILS_TYPE")}},
            L"APR_RAILS_SECTIONS", p);
    }
    {
        // The type and the side are outer joins: a crossing without them is
        // listed with empty cells.
        VSectionTexts p;
        // The whole old stretch identifies a crossing, where the enumerated sections use the start
        // alone. Two crossings that start at the same point but end differently remain separate
        // rows.
        p.rowKey = L"start_km='$OLD_#0' and start_m='$OLD_#1' and end_km='$OLD_#2' and END_M='$OLD_#3'";
        // A type or side text without a match gives NULL, and the outer joins then list the row
        // again with that cell empty.
        p.setList = StretchSet +
                    L", name='$NEW_#4', ENU_POINT_OBJECT_TYPE_ID=(select id from ENU_POINT_OBJECT_TYPE where "
                    L"stype='$NEW_#5'), ENU_SIDE_ID=(select id from ENU_SIDE where name='$NEW_#6')";
        p.insertColumns = StretchColumns + L", name, enu_point_object_type_id, enu_side_id";
        p.insertValues = StretchValues +
                         L", '$NEW_#4', (select ID from ENU_POINT_OBJECT_TYPE where stype='$NEW_#5'), (select ID from "
                         L"ENU_SIDE where name='$NEW_#6')";
        // These follow the four stretch columns, so the name is column 4, the type 5 and the side
        // 6. The placeholders and the lookups rely on these numbers.
        p.columns = Stretch(L"c.") + L", " + ColumnList({{L"c.name", L"Переезд"}, {L"pot.stype", L"Отображать как"}}) +
                    L", sd.name \"Сторона\"";
        p.from = L"APR_CROSSINGS c left join ENU_POINT_OBJECT_TYPE pot on pot.id=c.ENU_POINT_OBJECT_TYPE_ID left join "
                 L"ENU_SIDE sd on sd.id=c.ENU_SIDE_ID";
        p.order = L"start_km, start_m";
        // The list of types is narrowed to five numbers while the row text is not, so a crossing
        // of another type still shows it.
        AddSection(links,
            {136,
             137,
             leave,
             {{0, 40}, {1, 40}, {2, 70}},
             {Lookup(5, L"select stype from ENU_POINT_OBJECT_TYPE where number in (38,39,40,41,100)"),
              Lookup(6, L"select name from ENU_SIDE")}},
            L"APR_CROSSINGS", p);
    }
    {
        VSectionTexts p;
        // The old diameter is part of the key, so rows with the same stretch but different
        // diameters are told apart.
        p.rowKey = StretchKey + L" and ENU_NORMA_DIAMETER_ID=(select id from ENU_NORMA_DIAMETER where norma='$OLD_#4')";
        p.setList = StretchSet + L", ENU_NORMA_DIAMETER_ID=(select id from ENU_NORMA_DIAMETER where norma='$NEW_#4')";
        // The diameter comes first here, so insertValues must start with it too. Its placeholder
        // is still $NEW_#4, because that number counts grid columns and not places in the insert.
        p.insertColumns = L"ENU_NORMA_DIAMETER_ID, " + StretchColumns;
        p.insertValues = L"(select id from ENU_NORMA_DIAMETER where norma='$NEW_#4'), " + StretchValues;
        p.columns = Stretch(L"b.") + L", " + ColumnList({{L"n.norma", L"Диаметр"}});
        // The columns, the joins and the order spell out "b." themselves, so a new alias has to be
        // changed in each of them.
        p.alias = L"b";
        p.periodAlias = L"bp";
        p.joins = L" inner join ENU_NORMA_DIAMETER n on n.id=b.ENU_NORMA_DIAMETER_ID";
        p.order = L"b.start_km, b.start_m";
        AddSection(links, {167, 168, substitute, {}, {Lookup(4, L"select norma from ENU_NORMA_DIAMETER order by norma")}},
            L"APR_BOLTSLOT", p);
    }
    {
        VSectionTexts p;
        // With the old side in the key, one stretch can have a row for each side and an edit
        // touches just the one that was selected.
        p.rowKey = StretchKey + L" and ENU_SIDE_ID=(select ID from ENU_SIDE where name='$OLD_#4')";
        p.setList = StretchSet + L", ENU_SIDE_ID=(select ID from ENU_SIDE where name='$NEW_#4')";
        p.insertColumns = L"ENU_SIDE_ID, " + StretchColumns;
        p.insertValues = L"(select ID from ENU_SIDE where name='$NEW_#4'), " + StretchValues;
        p.insertBlank = false;
        p.columns = Stretch(L"s.") + L", " + ColumnList({{L"o.name", L"Нить"}});
        p.alias = L"s";
        p.periodAlias = L"sp";
        // This is an inner join, so a row is listed only if its side is found, unlike the
        // crossings above.
        p.joins = L" inner join ENU_SIDE o on o.ID=s.ENU_SIDE_ID";
        p.order = L"s.start_km, s.start_m";
        AddSection(links, {170, 171, substitute, {{4, 80}}, {Lookup(4, L"select name from ENU_SIDE")}}, L"APR_STRAIGHT_SIDE",
            p);
    }
    {
        VSectionTexts p;
        // A row here is nothing but its stretch, so the four old values are all there is to find
        // it by.
        p.rowKey = StretchKey;
        // The set list ends with a blank.
        p.setList = StretchSet + L" ";
        p.insertColumns = StretchColumns;
        // The values must keep the order of StretchColumns: start km, start m, end km, end m.
        p.insertValues = L"'$NEW_#0', '$NEW_#1','$NEW_#2', '$NEW_#3'";
        p.columns = Stretch(L"s.");
        p.alias = L"s";
        p.periodAlias = L"sp";
        p.order = L"s.start_km, s.start_m";
        AddSection(links, {182, 183, substitute, {{0, 30}, {1, 30}}, {}}, L"APR_CHAM_JOINT", p);
    }
    {
        VSectionTexts p;
        // The comment stays out of the key, so a row is found by its stretch whatever its comment
        // held before, NULL included.
        p.rowKey = StretchKey;
        p.setList = StretchSet + L", comment='$NEW_#4'";
        p.insertColumns = L"comment, " + StretchColumns;
        p.insertValues = L"'$NEW_#4', " + StretchValues;
        p.columns = Stretch(L"ds.") + L", " + ColumnList({{L"ds.comment", L"Комментарий"}});
        p.alias = L"ds";
        p.periodAlias = L"dsp";
        p.order = L"ds.start_km, ds.start_m";
        AddSection(links, {221, 222, substitute, {}, {}}, L"APR_DEFORM_SUBGRADE", p);
    }
    {
        // The traffic shows at its stored scale, with room for every stored value.
        VSectionTexts p;
        // The old traffic is compared as the grid showed it, so the shown text must equal the
        // stored value. If 12.53 were shown as 12.5, the key would find no row and the edit would
        // change nothing.
        p.rowKey = StretchKey + L" and traffic='$OLD_#4'";
        p.setList = StretchSet + L", traffic='$NEW_#4'";
        p.insertColumns = StretchColumns + L", traffic";
        p.insertValues = StretchValues + L", '$NEW_#4'";
        p.insertBlank = false;
        // Nine digits with two after the point leave seven before it, so the largest value that
        // fits is 9999999.99.
        p.columns = Stretch(L"s.") + L", " + ColumnList({{L"cast(s.traffic as numeric(9, 2))", L"Грузонапр."}});
        p.alias = L"s";
        p.periodAlias = L"sp";
        p.order = L"s.start_km, s.start_m";
        AddSection(links, {173, 174, substitute, {{4, 80}}, {}}, L"APR_TRAFFIC", p);
    }

    // The long rails: one grid per rail, the left one first.
    VGridLink longRails = PeriodLink(145, "APR_LONG_RAILS_PERIOD", substitute);
    // The twin number and the side name belong together: 0 is the left rail, 1 the right. The
    // children must be set before push_back, which stores a copy.
    longRails.children = {LongRails(0, L"Левая"), LongRails(1, L"Правая")};
    links.push_back(longRails);
}
