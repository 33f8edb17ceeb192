// The links of the per-period speeds of a way (set speeds, temporary
// restrictions, the speeds of one train type) and of its check sections.
#include "app/gridlinks/gridlinkparts.h"

namespace {

using namespace linkparts;
using K = VLinkKey;

// The text opens with a comma so that it can follow StretchSet directly. The speeds are grid
// columns 4 to 6, after the four stretch columns.
const std::wstring Speeds = L", speed1='$NEW_#4', speed2='$NEW_#5', speed3='$NEW_#6'";
// The captions must stay in the order speed1, speed2, speed3, because the placeholders in Speeds
// go by column position and not by name.
const std::wstring SpeedColumns =
    L", " + ColumnList({{L"speed1", L"Пасс"}, {L"speed2", L"Груз"}, {L"speed3", L"Прж"}});

// The speeds are not part of the key: a row is found by its old start within the period, so its
// end and speeds can be edited freely.
VSectionTexts SetSpeeds() {
    VSectionTexts p;
    p.rowKey = StartKey;
    p.setList = StretchSet + Speeds;
    p.insertColumns = StretchColumns + L", speed1, speed2, speed3";
    p.insertValues = StretchValues + L", '$NEW_#4', '$NEW_#5', '$NEW_#6'";
    p.columns = Stretch(L"") + SpeedColumns;
    p.from = L"APR_SPEED";
    p.order = L"start_km, start_m";
    return p;
}

// A restriction without a reason is listed too.
VSectionTexts Restrictions() {
    // The reason is column 7, after four stretch columns and three speeds. A text that matches no
    // reason makes the subquery NULL, and the outer join below still lists such a row.
    const std::wstring reason = L"(select id from ENU_TEMPSPEED_REASON where name = '$NEW_#7')";
    VSectionTexts p;
    p.rowKey = StartKey;
    p.setList = StretchSet + Speeds + L", enu_tempspeed_reason_id=" + reason;
    p.insertColumns = StretchColumns + L", speed1, speed2, speed3, enu_tempspeed_reason_id";
    p.insertValues = StretchValues + L", '$NEW_#4', '$NEW_#5', '$NEW_#6', " + reason;
    p.columns = Stretch(L"") + SpeedColumns + L", " + ColumnList({{L"name", L"Причина"}});
    // Neither ENU_TEMPSPEED_REASON_ID nor the shown name carries a table prefix, so each of them
    // must exist in only one of the two tables.
    p.from = L"APR_TEMPSPEED left join ENU_TEMPSPEED_REASON on ENU_TEMPSPEED_REASON.ID=ENU_TEMPSPEED_REASON_ID";
    p.order = L"start_km, start_m";
    return p;
}

// The speeds of one train type: its period is found by the train type as
// well as by its start date and way.
VLinkChild TrainSpeeds() {
    // The slots fill the '%s' marks from left to right, so their order has to follow the period
    // text: start date, train type, then the way and direction that WayCondition takes.
    const Slots slots{K::PeriodStart, K::TrainType, K::Way, K::Direction};
    // The train type is matched by its name, which is what the period grid shows, and not by its
    // id.
    const std::wstring period = L"(select id from APR_SPEED_TR_PERIOD where start_date='%s' and enu_type_train_id = "
                                L"(select id from enu_type_train where name = '%s') and " +
                                WayCondition + L")";
    // The period subquery is already inside the key, so update and remove use each slot exactly
    // once and must not add the period again.
    const std::wstring key = StartKey + L" and APR_SPEED_TR_PERIOD_ID=" + period;
    VLinkChild child;
    child.grid = {197};
    child.name = "APR_SPEED_TR";
    child.widths = {{0, 30}, {1, 30}};
    child.select = {L"select " + Stretch(L"") + L", " + ColumnList({{L"speed", L"Скорость (км/ч)"}}) +
                        L" from APR_SPEED_TR where APR_SPEED_TR_PERIOD_ID=" + period + L" order by start_km, start_m",
                    slots};
    // The period's id comes first in both lists, followed by the stretch as columns 0 to 3 and the
    // speed as column 4.
    child.insert = {L"insert into APR_SPEED_TR (APR_SPEED_TR_PERIOD_ID, " + StretchColumns + L", speed) values (" +
                        period + L", " + StretchValues + L", '$NEW_#4')",
                    slots};
    child.update = {L"update APR_SPEED_TR set " + StretchSet + L", speed='$NEW_#4' where " + key, slots};
    child.remove = {L"delete from APR_SPEED_TR where " + key, slots};
    return child;
}

// The check sections with their 28 measures. The gauge measures show at
// their stored scale, the level ones as stored, so that an edit of one field
// writes no rounded value back into another.
VSectionTexts CheckSections() {
    // One entry describes one grid column. A null expression means the column is selected as it
    // is, while the column name alone is used for writing.
    struct Measure {
        const wchar_t* column;
        const wchar_t* expression;
        const wchar_t* caption;
    };
    // The position in this array is the grid column and also the placeholder number. The stretch
    // has to stay in the first four places, where StartKey expects the start, and a new measure
    // shifts the numbers of those after it.
    const Measure measures[] = {
        {L"start_km", nullptr, L"Начало (км)"},
        {L"start_m", nullptr, L"Начало (м)"},
        {L"end_km", nullptr, L"Конец (км)"},
        {L"end_m", nullptr, L"Конец (м)"},
        {L"avg_width", L"cast(avg_width as numeric(9,2))", L"ШК (МО)"},
        {L"sko_width", L"cast(sko_width as numeric(9,2))", L"ШК (СКО)"},
        {L"avg_level", nullptr, L"Возвышение (МО)"},
        {L"sko_level", nullptr, L"Возвышение (СКО)"},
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
    VSectionTexts p;
    p.rowKey = StartKey;
    std::vector<VColumn> columns;
    // One pass builds the set list, both insert lists and the shown columns, so they cannot get
    // out of step. For n = 4 it adds ", avg_width='$NEW_#4'" to the set list, and for n = 0 there
    // is no leading comma.
    for (size_t n = 0; n < std::size(measures); ++n) {
        const Measure& m = measures[n];
        const std::wstring column = m.column;
        const std::wstring separator = n == 0 ? L"" : L", ";
        // The numbers run up to 31, so whatever fills the placeholders must not take $NEW_#1 for
        // the beginning of $NEW_#10.
        const std::wstring placeholder = L"'$NEW_#" + std::to_wstring(n) + L"'";
        // The comparison is by content because column is a std::wstring. The blanks around this
        // one equals sign make no difference to SQL.
        p.setList += separator + column + (column == L"sko_width" ? L" = " : L"=") + placeholder;
        p.insertColumns += separator + column;
        p.insertValues += separator + placeholder;
        // The null test has to come first, since a std::wstring must not be built from a null
        // pointer.
        columns.push_back({m.expression ? m.expression : column, m.caption});
    }
    p.columns = ColumnList(columns) + L" ";
    p.from = L"APR_CHECK_SECTIONS";
    p.order = L"start_km, start_m";
    return p;
}

}  // namespace

void AddSpeedLinks(std::vector<VGridLink>& links) {
    AddSection(links, {100, 101, VEmptyStart::Leave, {}, {}}, L"APR_SPEED", SetSpeeds());
    // Lookup column 7 is the reason, the same number as in $NEW_#7 of Restrictions.
    AddSection(links,
               {103, 104, VEmptyStart::Leave, {}, {Lookup(7, L"select name from enu_tempspeed_reason")}},
               L"APR_TEMPSPEED", Restrictions());

    VGridLink trains = PeriodLink(196, "APR_SPEED_TR_PERIOD", VEmptyStart::Substitute);
    // TrainSpeeds needs the train type to find its period, so the link also reads column 2 of the
    // current row of the period grid. Without this key the second '%s' of its texts would have no
    // value.
    trains.keys.push_back({K::TrainType, 196, 2, VKeyRow::Current});
    trains.children = {TrainSpeeds()};
    links.push_back(trains);

    AddSection(links, {122, 123, VEmptyStart::Leave, {}, {}}, L"APR_CHECK_SECTIONS", CheckSections());
}
