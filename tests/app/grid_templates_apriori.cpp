// The texts of the per-period a-priori tables of points, speeds and check
// sections.
#include "grid_templates_build.h"

namespace gridtemplates {

namespace {

// Builds the select, insert, update, delete and lookup templates of child grids whose rows hang on
// a dated period of a way. For most tables an Add function fills a Parts with SQL fragments and
// passes it to Link, which adds the period condition and stores four texts in the Table; APR_GNSS
// and APR_SPEED_TR are given whole instead. The texts mix two kinds of slots: "%s" takes the
// parent grid's keys in key order, while $OLD_#n and $NEW_#n count the child grid's cells from 0.
// So the order of the selected columns, the cell numbers and the lookup numbers must change
// together.
struct Parts {
    // Condition that finds the edited row inside its period; Link appends the period condition, so
    // the fragment holds neither "where" nor a "%s".
    std::wstring key;
    std::wstring set;
    // Leaves out the period id column, which Link puts first. The names must stand in the same
    // order as insertValues.
    std::wstring insertColumns;
    std::wstring insertValues;
    // The position in this list is the cell number: the third column is $NEW_#2 and takes "lookup
    // 2".
    std::wstring columns;
    std::wstring from;  // nested form: the FROM text
    std::wstring order;
    // Joined form: the table alias, the period alias and the extra joins.
    std::wstring alias;
    // Needed only when alias is set. It must differ from alias and from w and d, which Link itself
    // gives to ADM_WAY and ADM_DIRECTION.
    std::wstring periodAlias;
    // Starts with a blank when filled, because Link sets it directly after the alias; it may stay
    // empty.
    std::wstring joins;
    bool insertBlank = true;  // a blank between the table name and "(" in the INSERT
};

// Derives the period names from the table name: APR_SPEED gives the table APR_SPEED_PERIOD and the
// column APR_SPEED_PERIOD_ID. Each text gets exactly three "%s" slots, in the order date, way,
// direction, to match PeriodKeys; a fragment with a "%s" of its own would shift them.
void Link(Table& table, const std::wstring& t, const Parts& p) {
    // Narrow converts character by character, which suits ASCII table names but would spoil the
    // Cyrillic captions.
    const std::string grid = Narrow(t);
    std::wstring select = L"select " + p.columns + L" from ";
    // An empty alias chooses the nested form, where the period is found by a subquery. Only the
    // select has two forms; the other three texts use the subquery in both.
    if (p.alias.empty()) {
        select += p.from + L" where " + PeriodCondition(t);
    } else {
        const std::wstring& a = p.alias;
        const std::wstring& s = p.periodAlias;
        // Here the slots are plain conditions on the joined tables, yet they keep the order date,
        // way, direction, so the same keys fit both forms.
        select += t + L" " + a + p.joins + L" inner join " + t + L"_PERIOD " + s + L" on " + s + L".id=" + a + L"." +
                  t + L"_PERIOD_ID inner join ADM_WAY w on w.id=" + s +
                  L".ADM_WAY_ID inner join ADM_DIRECTION d on d.id=w.ADM_DIRECTION_ID where " + s +
                  L".start_date='%s' and w.code='%s' and d.code='%s'";
    }
    select += L" order by " + p.order;
    table.Add(grid, "select", PeriodKeys, select);
    // The period subquery is the first value, matching the period id column in front of
    // insertColumns. When no period matches the keys, it yields null.
    table.Add(grid, "insert", PeriodKeys,
              L"insert into " + t + (p.insertBlank ? L" (" : L"(") + t + L"_PERIOD_ID, " + p.insertColumns +
                  L") values (" + PeriodSubquery(t) + L", " + p.insertValues + L")");
    // The period condition keeps the change inside one period, since the same coordinates may
    // occur in another. The set list leaves the period id alone, so an update never moves a row to
    // another period.
    table.Add(grid, "update", PeriodKeys,
              L"update " + t + L" set " + p.set + L" where " + p.key + L" and " + PeriodCondition(t));
    table.Add(grid, "delete", PeriodKeys, L"delete from " + t + L" where " + p.key + L" and " + PeriodCondition(t));
}

// Uses the old cells, so a row is still found when its start is edited: moving it from km 5 to km
// 6 sets '6' where start_km='5'.
const std::wstring StartKey = L"start_km='$OLD_#0' and start_m='$OLD_#1'";
// Takes cells 0 to 3, so the columns that a table adds after the stretch begin at $NEW_#4.
const std::wstring StretchSet = L"start_km='$NEW_#0', start_m='$NEW_#1', end_km='$NEW_#2', end_m='$NEW_#3'";
const std::wstring StretchValues = L"'$NEW_#0', '$NEW_#1', '$NEW_#2', '$NEW_#3'";
const std::wstring StretchColumns = L"start_km, start_m, end_km, end_m";

}  // namespace

void AddPoints(Table& table) {
    // The raw strings need the ~ delimiter: captions such as "Координата (км)" contain a bracket
    // followed by a quote, which would end a plain raw string.
    table.Four("APR_GNSS", PeriodKeys,
               LR"~(select g.km as "Координата (км)", g.m as "Координата (м)", cast(g.latitude as numeric(8,6)) as "Широта", cast(g.longitude as numeric(8,6)) as "Долгота", cast(g.altitude as numeric(7,2)) as "Высота (м)" from APR_GNSS g inner join APR_GNSS_PERIOD gp on gp.id=g.APR_GNSS_PERIOD_ID inner join ADM_WAY w on w.id=gp.ADM_WAY_ID inner join ADM_DIRECTION d on d.id=w.ADM_DIRECTION_ID where gp.start_date='%s' and w.code='%s' and d.code='%s' order by g.km, g.m)~",
               LR"~(insert into APR_GNSS (APR_GNSS_PERIOD_ID, km, m, latitude, longitude, altitude) values ((select id from APR_GNSS_PERIOD where start_date='%s' and ADM_WAY_ID=(select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s'))), '$NEW_#0', '$NEW_#1', '$NEW_#2', '$NEW_#3', '$NEW_#4'))~",
               LR"~(update APR_GNSS set km='$NEW_#0', m='$NEW_#1', latitude='$NEW_#2', longitude='$NEW_#3', altitude='$NEW_#4' where km='$OLD_#0' and m='$OLD_#1' and APR_GNSS_PERIOD_ID=(select id from APR_GNSS_PERIOD where start_date='%s' and ADM_WAY_ID=(select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s'))))~",
               LR"~(delete from APR_GNSS where km='$OLD_#0' and m='$OLD_#1' and APR_GNSS_PERIOD_ID=(select id from APR_GNSS_PERIOD where start_date='%s' and ADM_WAY_ID=(select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s'))))~");
    const std::wstring pointKey = L"km='$OLD_#0' and m='$OLD_#1'";
    {
        // Each block starts with a fresh Parts, so a fragment it does not set is empty and not
        // left over from the table before.
        Parts p;
        p.key = pointKey;
        // The grid shows the type's text but the table stores its id, so the subquery turns cell 2
        // back into an id; a text without a match gives null.
        p.set = L"km='$NEW_#0', m='$NEW_#1', ENU_POINT_OBJECT_TYPE_ID=(select id from ENU_POINT_OBJECT_TYPE where "
                L"stype='$NEW_#2')";
        p.insertColumns = L"km, m, ENU_POINT_OBJECT_TYPE_ID";
        p.insertValues = L"'$NEW_#0', '$NEW_#1', (select ID from ENU_POINT_OBJECT_TYPE where stype='$NEW_#2')";
        p.columns = Point(L"s.") + L", " + Columns({{L"pot.stype", L"Отображать как"}});
        p.alias = L"s";
        p.periodAlias = L"sp";
        // An inner join, so a joint without an object type does not appear in the grid.
        p.joins = L" inner join ENU_POINT_OBJECT_TYPE pot on pot.id=s.ENU_POINT_OBJECT_TYPE_ID";
        p.order = L"s.km, s.m";
        Link(table, L"APR_INSULATED_JOINT", p);
        // Column 2 is the type text after km and m. The list is narrowed to three type numbers,
        // while the set and insert subqueries accept any stype of the table.
        table.Lookup("APR_INSULATED_JOINT", 2, L"select stype from ENU_POINT_OBJECT_TYPE where number in (26, 27, 100)");
    }
    {
        Parts p;
        p.key = pointKey;
        p.set = L"km='$NEW_#0', m='$NEW_#1', name='$NEW_#2', enu_point_object_type_id=(select p_o_t.id from "
                L"ENU_POINT_OBJECT_TYPE p_o_t where p_o_t.stype = '$NEW_#3'), enu_side_id=(select s.id from ENU_SIDE "
                L"s where s.NAME = '$NEW_#4')";
        p.insertColumns = L"km, m, name, enu_point_object_type_id, enu_side_id";
        p.insertValues = L"'$NEW_#0', '$NEW_#1', '$NEW_#2', (select p_o_t.id from ENU_POINT_OBJECT_TYPE p_o_t where "
                         L"p_o_t.stype = '$NEW_#3'), (select s.id from ENU_SIDE s where s.NAME = '$NEW_#4')";
        // Type and side come from subqueries in the column list, so a row that lacks either id is
        // still listed, with that cell null.
        p.columns = Columns(
            {{L"p_o.km", L"км"},
             {L"p_o.m", L"м"},
             {L"p_o.name", L"Имя"},
             {L"(select p_o_t.STYPE from enu_point_object_type p_o_t where p_o_t.id=p_o.enu_point_object_type_id)",
              L"Тип объекта"},
             {L"(select s.NAME from enu_side s where s.id=p_o.enu_side_id)", L"Сторона"}});
        // The alias p_o stands inside the FROM text and Parts::alias stays empty, so Link takes
        // the nested form.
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
        // The cast rounds only the shown value to a whole number; the insert and update write to
        // the bare column.
        p.columns = Point(L"") + L", " + Columns({{L"cast(profil as numeric(6,0))", L"Профиль (см)"}});
        p.from = L"APR_PROFMARKS";
        p.order = L"km, m";
        Link(table, L"APR_PROFMARKS", p);
    }
    {
        Parts p;
        // The name is part of the key, so rows at the same km and m are told apart by it.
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
    // The period of APR_SPEED_TR also depends on the train type, whose slot comes second in each
    // of the four texts. Link supplies only the three PeriodKeys, so these texts are passed whole
    // with their own keys.
    const Keys train = {Key::Date, Key::TrainType, Key::Way, Key::Direction};
    table.Four("APR_SPEED_TR", train,
               LR"~(select start_km as "Начало (км)", start_m as "Начало (м)", end_km as "Конец (км)", end_m as "Конец (м)", speed as "Скорость (км/ч)" from APR_SPEED_TR where APR_SPEED_TR_PERIOD_ID=(select id from APR_SPEED_TR_PERIOD where start_date='%s' and enu_type_train_id = (select id from enu_type_train where name = '%s') and ADM_WAY_ID=(select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s'))) order by start_km, start_m)~",
               LR"~(insert into APR_SPEED_TR (APR_SPEED_TR_PERIOD_ID, start_km, start_m, end_km, end_m, speed) values ((select id from APR_SPEED_TR_PERIOD where start_date='%s' and enu_type_train_id = (select id from enu_type_train where name = '%s') and ADM_WAY_ID=(select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s'))), '$NEW_#0', '$NEW_#1', '$NEW_#2', '$NEW_#3', '$NEW_#4'))~",
               LR"~(update APR_SPEED_TR set start_km='$NEW_#0', start_m='$NEW_#1', end_km='$NEW_#2', end_m='$NEW_#3', speed='$NEW_#4' where start_km='$OLD_#0' and start_m='$OLD_#1' and APR_SPEED_TR_PERIOD_ID=(select id from APR_SPEED_TR_PERIOD where start_date='%s' and enu_type_train_id = (select id from enu_type_train where name = '%s') and ADM_WAY_ID=(select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s'))))~",
               LR"~(delete from APR_SPEED_TR where start_km='$OLD_#0' and start_m='$OLD_#1' and APR_SPEED_TR_PERIOD_ID=(select id from APR_SPEED_TR_PERIOD where start_date='%s' and enu_type_train_id = (select id from enu_type_train where name = '%s') and ADM_WAY_ID=(select id from ADM_WAY where code='%s' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION where code='%s'))))~");

    // Begins with a comma because it is appended to StretchSet, and continues its numbering with
    // cells 4 to 6.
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
        p.set = StretchSet + speeds +
                L", enu_tempspeed_reason_id=(select id from ENU_TEMPSPEED_REASON where name = '$NEW_#7')";
        p.insertColumns = StretchColumns + L", speed1, speed2, speed3, enu_tempspeed_reason_id";
        p.insertValues = StretchValues +
                         L", '$NEW_#4', '$NEW_#5', '$NEW_#6', (select id from ENU_TEMPSPEED_REASON where name = "
                         L"'$NEW_#7')";
        p.columns = Coordinates(L"") + speedColumns + L", " + Columns({{L"name", L"Причина"}});
        // The left join keeps speed limits that have no reason. ID is qualified by its table
        // because both joined tables may have such a column.
        p.from = L"APR_TEMPSPEED left join ENU_TEMPSPEED_REASON on ENU_TEMPSPEED_REASON.ID=ENU_TEMPSPEED_REASON_ID";
        p.order = L"start_km, start_m";
        Link(table, L"APR_TEMPSPEED", p);
        // Cell 7 follows four coordinates (0 to 3) and three speeds (4 to 6).
        table.Lookup("APR_TEMPSPEED", 7, L"select name from enu_tempspeed_reason");
    }
}

// Builds all column lists from one array in a single pass, so the select, insert and update cannot
// disagree about a column's number.
void AddCheckSections(Table& table) {
    struct Measure {
        const wchar_t* column;
        // Null means that the column is selected as it is; otherwise this text replaces it in the
        // select only.
        const wchar_t* expression;
        const wchar_t* caption;
    };
    // The order sets the cell numbers. start_km and start_m must stay first, since StartKey looks
    // for them in $OLD_#0 and $OLD_#1; the other rows can move, and their numbers follow.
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
        // The separator goes before each item but the first, so no list ends in a stray comma.
        const std::wstring sep = n == 0 ? L"" : L", ";
        const std::wstring placeholder = L"'$NEW_#" + std::to_wstring(n) + L"'";
        // A wstring, so that the comparison with "sko_width" below checks the characters and not
        // the pointers.
        const std::wstring column = m.column;
        // For avg_width, the fifth entry, n is 4 and this adds ", avg_width='$NEW_#4'". The blanks
        // around "=" for sko_width change the text but not its meaning in SQL.
        p.set += sep + column + (column == L"sko_width" ? L" = " : L"=") + placeholder;
        p.insertColumns += sep + column;
        p.insertValues += sep + placeholder;
        // avg_width gives cast(avg_width as numeric(6,1)) as "ШК (МО)", while start_km, with a
        // null expression, is named directly.
        p.columns += sep + (m.expression ? m.expression : column) + L" as \"" + m.caption + L"\"";
        ++n;
    }
    // Link adds " from " with its own blank, so this text has two blanks before "from".
    p.columns += L" ";
    p.from = L"APR_CHECK_SECTIONS";
    p.order = L"start_km, start_m";
    Link(table, L"APR_CHECK_SECTIONS", p);
}

}  // namespace gridtemplates
