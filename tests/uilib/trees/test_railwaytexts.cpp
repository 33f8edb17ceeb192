// The texts of the railway trees, level by level: the exact section and ride
// queries with their values and captions, the fill queries, values that never
// reach an SQL text, and the period dates that go back into SQL.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <sstream>
#include <string>
#include <variant>
#include <vector>

#include "baselib/exceptions.h"

#include "common/test_support.h"
#include "dblib/dblib.h"
#include "uilib/railway_fixture.h"
#include "uilib/trees/railwaytexts.h"

namespace {

// The statement as it reads with each value in its marker's place: a text
// between apostrophes with its own doubled, a number as a stream writes it.
std::wstring WithValues(const VBoundSql& sql) {
    // One pass over the statement: a character other than '?' is copied, and each '?' takes the
    // next value, so the values must stand in the order of their markers. For example "a=? and
    // b=?" with the text O'B and the number 5 gives "a='O''B' and b=5". The result serves for
    // comparison only; the database tests use the text with its markers.
    std::wstring text;
    size_t value = 0;
    for (wchar_t c : sql.text) {
        if (c != L'?') {
            text += c;
            continue;
        }
        // A marker without a value must not read past the end of the vector. The text returned
        // instead equals no expected statement, so the comparison fails and shows which statement
        // it was.
        if (value >= sql.values.size()) return L"too few values for " + sql.text;
        std::wostringstream out;
        // A new stream takes the global locale, under which 24601 could be written with a group
        // separator and 150.5 with a comma. The classic locale keeps the digits plain.
        out.imbue(std::locale::classic());
        std::visit(
            [&](const auto& v) {
                // The lambda's parameter is a const reference, so decltype(v) has to be stripped
                // by decay_t before it can equal a plain type. Thanks to "if constexpr" each
                // alternative compiles just its own branch; with a plain "if", the stream output
                // at the end would also have to compile for monostate.
                if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::wstring>) {
                    out << L'\'';
                    // SQL writes an apostrophe inside a text as two, so O'Brien becomes
                    // 'O''Brien'.
                    for (wchar_t k : v) out << (k == L'\'' ? L"''" : std::wstring(1, k));
                    out << L'\'';
                } else if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::monostate>) {
                    out << L"NULL";
                } else if constexpr (std::is_same_v<std::decay_t<decltype(v)>, std::string>) {
                    // A narrow string here is a failure of the calling test. ADD_FAILURE does not
                    // stop it, so the rest of the statement is still put together and compared.
                    ADD_FAILURE() << "a tree's text binds no database-encoded value";
                } else {
                    // The numbers end up here. A metre of 150.5 is written as "150.5" and one of
                    // 150 as "150", without a decimal point, which is how the expected fill
                    // queries read.
                    out << v;
                }
            },
            sql.values[value++]);
        text += out.str();
    }
    // Values left over are reported as well, so comparing the result with an expected text also
    // proves that markers and values are equal in number.
    if (value != sql.values.size()) return L"too many values for " + sql.text;
    return text;
}

// A section whose start metre shows "%0.0f" rounding against "%d" truncation.
VDataSourceEntry Section() {
    VDataSourceEntry entry;
    entry.direction_code = L"24601";
    entry.way_code = L"1";
    // 125.7 gives 126 when rounded and 125 when cut, so a query that uses the wrong form no longer
    // equals its expected text. In the cases below, the queries that look up a stored section by
    // its start use 126, and the list queries write 125. The end metre 0.4 gives 0 in both forms
    // and cannot tell them apart.
    entry.range = VKmRange(100, 125.7f, 200, 0.4f);
    return entry;
}

// A list named "Мой список" with the first `count` of three sections, added
// in reverse of their sorted order.
VDataSourceList SourceList(size_t count) {
    // All three start as the same section and are then changed, so the first remains 24601-1, the
    // second becomes 24601-2 and the third 9-1. As texts the codes sort in this order, since
    // "24601" comes before "9", though as numbers they would not.
    VDataSourceEntry entries[3] = {Section(), Section(), Section()};
    entries[1].way_code = L"2";
    // 999.9 must be cut to 999 in a list query; rounding would give 1000.
    entries[1].range = VKmRange(3, 999.9f, 4, 0);
    entries[2].direction_code = L"9";
    // A negative start: the kilometre stays -1, and the metre -0.5 is cut toward zero and appears
    // as 0 in the expected query.
    entries[2].range = VKmRange(-1, -0.5f, 0, 10);
    VDataSourceList list;
    list.SetName(L"Мой список");
    // Adding from the last to the first means that a list which merely kept the order of adding
    // would give the sections reversed and fail. The index is unsigned, so the loop runs from
    // count down to 1 and uses i - 1; with count 0 it is not entered, and the list stays empty.
    for (size_t i = count; i > 0; --i) list.Add(entries[i - 1]);
    return list;
}

// Each case builds the queries of one tree level and compares the section query, the ride query
// and the caption with complete literals. Spacing counts: the doubled and trailing blanks in some
// literals belong to the expected texts and must not be tidied on one side alone.
TEST(RailwayTexts, EachLevelGivesItsQueriesAndCaption) {
    // The kind numbers do not mean the same in every builder. For WayKindQueries, 0 and 2 give the
    // same condition, a type below or equal to 0, with the caption "Главные пути", and 1 gives a
    // type above 0 with "Станционные пути". For DirectionQueries, kind 2 selects a type above 0. A
    // change to one mapping must not be copied to the other.
    const struct {
        // Names the case in failure messages; it is not compared with anything.
        const char* level;
        // A function and not a ready value, so the queries are built inside the loop, where a
        // failure reported while building them carries the name of the level.
        std::function<VRailwayQueries()> make;
        // Section queries share the result columns ADM_WAY_ID, the start and end in kilometres and
        // metres, and start_abs and end_abs; the list queries put the two codes in front. The root
        // query works out the absolute coordinates for the section's own end date, the others for
        // current_date. An empty list still needs a valid statement, so its condition is 1<0,
        // which no row meets.
        std::wstring section;
        // Where a ride query is limited to a stretch, it keeps rides that overlap it: not (ride
        // start after section end, or ride end before section start). With a section from 100 to
        // 200, a ride from 150 to 250 stays, because 150 > 200 and 250 < 100 are both false, while
        // one from 210 to 250 is dropped by 210 > 200. Rides that just touch an end stay too, as
        // the comparisons are strict. Such joins can meet a ride through several sections, hence
        // "distinct".
        std::wstring ride;
        // Captions are shown to the user and are not SQL, so values stand in them as they are. A
        // single section of a list carries the name of its list, not its own codes.
        std::wstring caption;
    } cases[] = {
    {"root", [] { return WholeDatabaseQueries(); },
        L"select s.ADM_WAY_ID as ADM_WAY_ID, s.start_km as start_km, s.start_m as start_m, s.end_km "
        L"as end_km, s.end_m as end_m, cast(sa.abscoord as integer) as start_abs,  cast(ea.abscoord "
        L"as integer) as end_abs  from GET_WAY_COORD_DATE_PERIOD s inner join ADM_WAY w on w.id=s.ADM_WAY_ID "
        L"inner join ADM_DIRECTION d on d.id=w.ADM_DIRECTION_ID left join get_abscoord_fast(s.ADM_WAY_ID, "
        L"s.start_km, s.start_m, s.end_date) sa on 1=1 left join get_abscoord_fast(s.ADM_WAY_ID, s.end_km, "
        L"s.end_m, s.end_date) ea on 1=1 where s.end_date = (select max(p.end_date) from TPL_DIST_SECTION_PERIOD "
        L"p where p.adm_way_id=w.id) order by d.code, w.code",
        L"select t.filename, t.nvps, cast(t.date_trail as date), (select cast(km as varchar(8)) || ' "
        L"км ' || cast(m as varchar(8)) || ' м' from get_realcoord_fast(t.ADM_WAY_ID, t.start_abs, t.date_trail)), "
        L"(select cast(km as varchar(8)) || ' км ' || cast(m as varchar(8)) || ' м' from get_realcoord_fast(t.ADM_WAY_ID, "
        L"t.end_abs, t.date_trail)) from MSR_TRAIL t order by t.date_trail descending",
        L"Вся БД"},
    {"road", [] { return RoadQueries(L"10", L"Октябрьская"); },
        L"select w.id as ADM_WAY_ID, s.start_km as start_km, s.start_m as start_m, s.end_km as end_km, "
        L"s.end_m as end_m, cast((select abscoord from get_abscoord_fast(w.id, s.start_km, s.start_m, "
        L"current_date)) as integer) as start_abs, cast((select abscoord from get_abscoord_fast(w.id, "
        L"s.end_km, s.end_m, current_date)) as integer) as end_abs from TPL_DIST_SECTION s inner join "
        L"TPL_DIST_SECTION_PERIOD dsp on TPL_DIST_SECTION_PERIOD_ID=dsp.id inner join ADM_WAY w on ADM_WAY_ID=w.id "
        L"inner join ADM_DIRECTION on ADM_DIRECTION_ID=ADM_DIRECTION.id inner join ADM_DISTANTION on "
        L"ADM_DISTANTION_ID=adm_distantion.id inner join ADM_ROAD on ADM_ROAD_ID=adm_road.id where adm_road.code='10' "
        L"and dsp.end_date=(select max(tdp.end_date) from TPL_DIST_SECTION_PERIOD tdp inner join adm_way "
        L"ad on tdp.adm_way_id = ad.id and ad.id = w.id) order by adm_distantion.code",
        L"select distinct t.filename, t.nvps, cast(t.date_trail as date), (select cast(km as varchar(8)) "
        L"|| ' км ' || cast(m as varchar(8)) || ' м' from get_realcoord_fast(t.ADM_WAY_ID, t.start_abs, "
        L"t.date_trail)), (select cast(km as varchar(8)) || ' км ' || cast(m as varchar(8)) || ' м' "
        L"from get_realcoord_fast(t.ADM_WAY_ID, t.end_abs, t.date_trail)) from MSR_TRAIL t  inner join "
        L"ADM_WAY w on t.ADM_WAY_ID=w.id inner join ADM_DIRECTION d on w.ADM_DIRECTION_ID=d.id inner "
        L"join get_way_road_coord_dp s on s.ADM_WAY_ID=w.id inner join ADM_ROAD r on r.id=s.ADM_ROAD_ID "
        L"where r.code='10' and not (t.start_abs > (select abscoord from get_abscoord_fast(w.id, s.end_km, "
        L"s.end_m, t.date_trail)) or t.end_abs < (select abscoord from get_abscoord_fast(w.id, s.start_km, "
        L"s.start_m, t.date_trail))) order by t.date_trail descending",
        L"Октябрьская"},
    {"distance", [] { return RoadDistantionQueries(L"10", L"Октябрьская", L"ПЧ", L"1"); },
        L"select w.id as ADM_WAY_ID, s.start_km as start_km, s.start_m as start_m, s.end_km as end_km, "
        L"s.end_m as end_m, cast((select abscoord from get_abscoord_fast(w.id, s.start_km, s.start_m, "
        L"current_date)) as integer) as start_abs, cast((select abscoord from get_abscoord_fast(w.id, "
        L"s.end_km, s.end_m, current_date)) as integer) as end_abs from TPL_DIST_SECTION s inner join "
        L"TPL_DIST_SECTION_PERIOD p on p.id=s.TPL_DIST_SECTION_PERIOD_ID inner join ADM_WAY w on w.id=p.ADM_WAY_ID "
        L"inner join ADM_DISTANTION d on d.id=s.ADM_DISTANTION_ID inner join ADM_DIRECTION dir on dir.id=w.ADM_DIRECTION_ID "
        L"where d.ADM_ROAD_ID=(select id from ADM_ROAD where code='10') and d.code='1' and p.end_date=(select "
        L"max(tdp.end_date) from TPL_DIST_SECTION_PERIOD tdp inner join adm_way ad on tdp.adm_way_id "
        L"= ad.id and ad.id = w.id) order by dir.code, w.code",
        L"select distinct t.filename, t.nvps, cast(t.date_trail as date), (select cast(km as varchar(8)) "
        L"|| ' км ' || cast(m as varchar(8)) || ' м' from get_realcoord_fast(t.ADM_WAY_ID, t.start_abs, "
        L"t.date_trail)), (select cast(km as varchar(8)) || ' км ' || cast(m as varchar(8)) || ' м' "
        L"from get_realcoord_fast(t.ADM_WAY_ID, t.end_abs, t.date_trail)) from MSR_TRAIL t  inner join "
        L"ADM_WAY w on w.id=t.ADM_WAY_ID inner join TPL_DIST_SECTION_PERIOD p on p.ADM_WAY_ID=w.id inner "
        L"join TPL_DIST_SECTION s on s.TPL_DIST_SECTION_PERIOD_ID=p.id inner join ADM_DISTANTION d on "
        L"d.id=s.ADM_DISTANTION_ID inner join ADM_ROAD r on r.id=d.ADM_ROAD_ID where r.code='10' and "
        L"d.code='1' and not (t.start_abs > (select abscoord from get_abscoord_fast(w.id, s.end_km, "
        L"s.end_m, t.date_trail)) or t.end_abs < (select abscoord from get_abscoord_fast(w.id, s.start_km, "
        L"s.start_m, t.date_trail))) order by t.date_trail descending",
        L"Октябрьская ПЧ-1"},
    {"distance section", [] { return RoadDistantionSectionQueries(L"Октябрьская", L"ПЧ", L"1", Section()); },
        L"select dsp.ADM_WAY_ID as ADM_WAY_ID, ds.start_km as start_km, ds.start_m as start_m, ds.end_km "
        L"as end_km, ds.end_m as end_m, cast((select abscoord from get_abscoord_fast(dsp.ADM_WAY_ID, "
        L"ds.start_km, ds.start_m, current_date)) as integer) as start_abs, cast((select abscoord from "
        L"get_abscoord_fast(dsp.ADM_WAY_ID, ds.end_km, ds.end_m, current_date)) as integer) as end_abs "
        L"from TPL_DIST_SECTION ds inner join TPL_DIST_SECTION_PERIOD dsp on ds.TPL_DIST_SECTION_PERIOD_ID=dsp.id "
        L"inner join ADM_WAY w on w.id=dsp.ADM_WAY_ID inner join ADM_DIRECTION d on w.ADM_DIRECTION_ID=d.id "
        L"where d.code='24601' and w.code='1' and dsp.end_date=(select max(tdp.end_date) from TPL_DIST_SECTION_PERIOD "
        L"tdp inner join adm_way ad on tdp.adm_way_id = ad.id and ad.id = w.id) and ds.start_km=100 "
        L"and ds.start_m=126 order by d.code, w.code, ds.start_km, ds.start_m",
        L"select distinct t.filename, t.nvps, cast(t.date_trail as date), (select cast(km as varchar(8)) "
        L"|| ' км ' || cast(m as varchar(8)) || ' м' from get_realcoord_fast(t.ADM_WAY_ID, t.start_abs, "
        L"t.date_trail)), (select cast(km as varchar(8)) || ' км ' || cast(m as varchar(8)) || ' м' "
        L"from get_realcoord_fast(t.ADM_WAY_ID, t.end_abs, t.date_trail)) from GET_WAY_COORD_DP s inner "
        L"join ADM_WAY w on s.ADM_WAY_ID=w.id inner join ADM_DIRECTION d on w.ADM_DIRECTION_ID=d.id "
        L"inner join TPL_DIST_SECTION_PERIOD dsp on dsp.ADM_WAY_ID=w.id inner join TPL_DIST_SECTION "
        L"ds on ds.TPL_DIST_SECTION_PERIOD_ID=dsp.id inner join MSR_TRAIL t on t.ADM_WAY_ID=w.id where "
        L"d.code='24601' and w.code='1' and ds.start_km=100 and ds.start_m=126 and not (t.start_abs "
        L"> (select abscoord from get_abscoord_fast(w.id, ds.end_km, ds.end_m, t.date_trail)) or t.end_abs "
        L"< (select abscoord from get_abscoord_fast(w.id, ds.start_km, ds.start_m, t.date_trail))) order "
        L"by t.date_trail descending",
        L"Октябрьская ПЧ-1 24601-1"},
    {"way kind 0", [] { return WayKindQueries(0); },
        L"select s.ADM_WAY_ID as ADM_WAY_ID, s.start_km as start_km, s.start_m as start_m, s.end_km "
        L"as end_km, s.end_m as end_m, cast((select abscoord from get_abscoord_fast(s.ADM_WAY_ID, s.start_km, "
        L"s.start_m, current_date)) as integer) as start_abs,  cast((select abscoord from get_abscoord_fast(s.ADM_WAY_ID, "
        L"s.end_km, s.end_m, current_date)) as integer) as end_abs  from GET_WAY_COORD_DP s inner join "
        L"ADM_WAY w on w.id=s.ADM_WAY_ID inner join ADM_DIRECTION d on d.id=w.ADM_DIRECTION_ID where "
        L"(d.enu_dir_type_id < 0 or d.enu_dir_type_id = 0) order by d.code, w.code",
        L"select t.filename, t.nvps, cast(t.date_trail as date), (select cast(km as varchar(8)) || ' "
        L"км ' || cast(m as varchar(8)) || ' м' from get_realcoord_fast(t.ADM_WAY_ID, t.start_abs, t.date_trail)), "
        L"(select cast(km as varchar(8)) || ' км ' || cast(m as varchar(8)) || ' м' from get_realcoord_fast(t.ADM_WAY_ID, "
        L"t.end_abs, t.date_trail)) from MSR_TRAIL t inner join ADM_WAY w on t.ADM_WAY_ID=w.id inner "
        L"join ADM_DIRECTION d on w.ADM_DIRECTION_ID=d.id where (d.enu_dir_type_id < 0 or d.enu_dir_type_id "
        L"= 0) order by t.date_trail descending",
        L"Главные пути"},
    {"way kind 1", [] { return WayKindQueries(1); },
        L"select s.ADM_WAY_ID as ADM_WAY_ID, s.start_km as start_km, s.start_m as start_m, s.end_km "
        L"as end_km, s.end_m as end_m, cast((select abscoord from get_abscoord_fast(s.ADM_WAY_ID, s.start_km, "
        L"s.start_m, current_date)) as integer) as start_abs,  cast((select abscoord from get_abscoord_fast(s.ADM_WAY_ID, "
        L"s.end_km, s.end_m, current_date)) as integer) as end_abs  from GET_WAY_COORD_DP s inner join "
        L"ADM_WAY w on w.id=s.ADM_WAY_ID inner join ADM_DIRECTION d on d.id=w.ADM_DIRECTION_ID where "
        L"(d.enu_dir_type_id > 0) order by d.code, w.code",
        L"select t.filename, t.nvps, cast(t.date_trail as date), (select cast(km as varchar(8)) || ' "
        L"км ' || cast(m as varchar(8)) || ' м' from get_realcoord_fast(t.ADM_WAY_ID, t.start_abs, t.date_trail)), "
        L"(select cast(km as varchar(8)) || ' км ' || cast(m as varchar(8)) || ' м' from get_realcoord_fast(t.ADM_WAY_ID, "
        L"t.end_abs, t.date_trail)) from MSR_TRAIL t inner join ADM_WAY w on t.ADM_WAY_ID=w.id inner "
        L"join ADM_DIRECTION d on w.ADM_DIRECTION_ID=d.id where (d.enu_dir_type_id > 0) order by t.date_trail "
        L"descending",
        L"Станционные пути"},
    {"way kind 2", [] { return WayKindQueries(2); },
        L"select s.ADM_WAY_ID as ADM_WAY_ID, s.start_km as start_km, s.start_m as start_m, s.end_km "
        L"as end_km, s.end_m as end_m, cast((select abscoord from get_abscoord_fast(s.ADM_WAY_ID, s.start_km, "
        L"s.start_m, current_date)) as integer) as start_abs,  cast((select abscoord from get_abscoord_fast(s.ADM_WAY_ID, "
        L"s.end_km, s.end_m, current_date)) as integer) as end_abs  from GET_WAY_COORD_DP s inner join "
        L"ADM_WAY w on w.id=s.ADM_WAY_ID inner join ADM_DIRECTION d on d.id=w.ADM_DIRECTION_ID where "
        L"(d.enu_dir_type_id < 0 or d.enu_dir_type_id = 0) order by d.code, w.code",
        L"select t.filename, t.nvps, cast(t.date_trail as date), (select cast(km as varchar(8)) || ' "
        L"км ' || cast(m as varchar(8)) || ' м' from get_realcoord_fast(t.ADM_WAY_ID, t.start_abs, t.date_trail)), "
        L"(select cast(km as varchar(8)) || ' км ' || cast(m as varchar(8)) || ' м' from get_realcoord_fast(t.ADM_WAY_ID, "
        L"t.end_abs, t.date_trail)) from MSR_TRAIL t inner join ADM_WAY w on t.ADM_WAY_ID=w.id inner "
        L"join ADM_DIRECTION d on w.ADM_DIRECTION_ID=d.id where (d.enu_dir_type_id < 0 or d.enu_dir_type_id "
        L"= 0) order by t.date_trail descending",
        L"Главные пути"},
    {"direction of kind 0", [] { return DirectionQueries(L"24601", 0); },
        L"select s.ADM_WAY_ID as ADM_WAY_ID, s.start_km as start_km, s.start_m as start_m, s.end_km "
        L"as end_km, s.end_m as end_m, cast((select abscoord from get_abscoord_fast(s.ADM_WAY_ID, s.start_km, "
        L"s.start_m, current_date)) as integer) as start_abs, cast((select abscoord from get_abscoord_fast(s.ADM_WAY_ID, "
        L"s.end_km, s.end_m, current_date)) as integer) as end_abs from GET_WAY_COORD_DP s inner join "
        L"ADM_WAY w on s.ADM_WAY_ID=w.id inner join ADM_DIRECTION d on w.ADM_DIRECTION_ID=d.id where "
        L"d.code='24601' and (d.enu_dir_type_id < 0 or d.enu_dir_type_id = 0)  order by d.code, w.code",
        L"select distinct t.filename, t.nvps, cast(t.date_trail as date), (select cast(km as varchar(8)) "
        L"|| ' км ' || cast(m as varchar(8)) || ' м' from get_realcoord_fast(t.ADM_WAY_ID, t.start_abs, "
        L"t.date_trail)), (select cast(km as varchar(8)) || ' км ' || cast(m as varchar(8)) || ' м' "
        L"from get_realcoord_fast(t.ADM_WAY_ID, t.end_abs, t.date_trail)) from GET_WAY_COORD_DP s inner "
        L"join ADM_WAY w on s.ADM_WAY_ID=w.id inner join ADM_DIRECTION d on w.ADM_DIRECTION_ID=d.id "
        L"inner join MSR_TRAIL t on t.ADM_WAY_ID=w.id where d.code='24601' and (d.enu_dir_type_id < "
        L"0 or d.enu_dir_type_id = 0)  and not (t.start_abs > (select abscoord from get_abscoord_fast(w.id, "
        L"s.end_km, s.end_m, t.date_trail)) or t.end_abs < (select abscoord from get_abscoord_fast(w.id, "
        L"s.start_km, s.start_m, t.date_trail))) order by t.date_trail descending",
        L"24601"},
    {"direction of kind 2", [] { return DirectionQueries(L"24601", 2); },
        L"select s.ADM_WAY_ID as ADM_WAY_ID, s.start_km as start_km, s.start_m as start_m, s.end_km "
        L"as end_km, s.end_m as end_m, cast((select abscoord from get_abscoord_fast(s.ADM_WAY_ID, s.start_km, "
        L"s.start_m, current_date)) as integer) as start_abs, cast((select abscoord from get_abscoord_fast(s.ADM_WAY_ID, "
        L"s.end_km, s.end_m, current_date)) as integer) as end_abs from GET_WAY_COORD_DP s inner join "
        L"ADM_WAY w on s.ADM_WAY_ID=w.id inner join ADM_DIRECTION d on w.ADM_DIRECTION_ID=d.id where "
        L"d.code='24601' and d.enu_dir_type_id > 0  order by d.code, w.code",
        L"select distinct t.filename, t.nvps, cast(t.date_trail as date), (select cast(km as varchar(8)) "
        L"|| ' км ' || cast(m as varchar(8)) || ' м' from get_realcoord_fast(t.ADM_WAY_ID, t.start_abs, "
        L"t.date_trail)), (select cast(km as varchar(8)) || ' км ' || cast(m as varchar(8)) || ' м' "
        L"from get_realcoord_fast(t.ADM_WAY_ID, t.end_abs, t.date_trail)) from GET_WAY_COORD_DP s inner "
        L"join ADM_WAY w on s.ADM_WAY_ID=w.id inner join ADM_DIRECTION d on w.ADM_DIRECTION_ID=d.id "
        L"inner join MSR_TRAIL t on t.ADM_WAY_ID=w.id where d.code='24601' and d.enu_dir_type_id > 0 "
        L" and not (t.start_abs > (select abscoord from get_abscoord_fast(w.id, s.end_km, s.end_m, t.date_trail)) "
        L"or t.end_abs < (select abscoord from get_abscoord_fast(w.id, s.start_km, s.start_m, t.date_trail))) "
        L"order by t.date_trail descending",
        L"24601"},
    {"way section of kind 0", [] { return DirectionWayQueries(0, Section()); },
        L"select s.ADM_WAY_ID as ADM_WAY_ID, s.start_km as start_km, s.start_m as start_m, s.end_km "
        L"as end_km, s.end_m as end_m, cast((select abscoord from get_abscoord_fast(s.ADM_WAY_ID, s.start_km, "
        L"s.start_m, current_date)) as integer) as start_abs, cast((select abscoord from get_abscoord_fast(s.ADM_WAY_ID, "
        L"s.end_km, s.end_m, current_date)) as integer) as end_abs from GET_WAY_COORD_DP s inner join "
        L"ADM_WAY w on s.ADM_WAY_ID=w.id inner join ADM_DIRECTION d on w.ADM_DIRECTION_ID=d.id where "
        L"d.code='24601' and w.code='1' and (d.enu_dir_type_id < 0 or d.enu_dir_type_id = 0)  and s.start_km=100 "
        L"and s.start_m=126 order by d.code, w.code, s.start_km, s.start_m",
        L"select distinct t.filename, t.nvps, cast(t.date_trail as date), (select cast(km as varchar(8)) "
        L"|| ' км ' || cast(m as varchar(8)) || ' м' from get_realcoord_fast(t.ADM_WAY_ID, t.start_abs, "
        L"t.date_trail)), (select cast(km as varchar(8)) || ' км ' || cast(m as varchar(8)) || ' м' "
        L"from get_realcoord_fast(t.ADM_WAY_ID, t.end_abs, t.date_trail)) from GET_WAY_COORD_DP s inner "
        L"join ADM_WAY w on s.ADM_WAY_ID=w.id inner join ADM_DIRECTION d on w.ADM_DIRECTION_ID=d.id "
        L"inner join MSR_TRAIL t on t.ADM_WAY_ID=w.id where d.code='24601' and w.code='1' and (d.enu_dir_type_id "
        L"< 0 or d.enu_dir_type_id = 0)  and s.start_km=100 and s.start_m=126 and not (t.start_abs > "
        L"(select abscoord from get_abscoord_fast(w.id, s.end_km, s.end_m, t.date_trail)) or t.end_abs "
        L"< (select abscoord from get_abscoord_fast(w.id, s.start_km, s.start_m, t.date_trail))) order "
        L"by t.date_trail descending",
        L"24601-1 100 км 126 м - 200 км 0 м"},
    {"distance section in a way of kind 1", [] { return DirectionDistantionSectionQueries(1, Section()); },
        L"select dsp.ADM_WAY_ID as ADM_WAY_ID, ds.start_km as start_km, ds.start_m as start_m, ds.end_km "
        L"as end_km, ds.end_m as end_m, cast((select abscoord from get_abscoord_fast(dsp.ADM_WAY_ID, "
        L"ds.start_km, ds.start_m, current_date)) as integer) as start_abs, cast((select abscoord from "
        L"get_abscoord_fast(dsp.ADM_WAY_ID, ds.end_km, ds.end_m, current_date)) as integer) as end_abs "
        L"from TPL_DIST_SECTION ds inner join TPL_DIST_SECTION_PERIOD dsp on ds.TPL_DIST_SECTION_PERIOD_ID=dsp.id "
        L"inner join ADM_WAY w on w.id=dsp.ADM_WAY_ID inner join ADM_DIRECTION d on w.ADM_DIRECTION_ID=d.id "
        L"where d.code='24601' and w.code='1' and d.enu_dir_type_id > 0  and dsp.end_date=(select max(tdp.end_date) "
        L"from TPL_DIST_SECTION_PERIOD tdp inner join adm_way ad on tdp.adm_way_id = ad.id and ad.id "
        L"= w.id) and ds.start_km=100 and ds.start_m=126 order by d.code, w.code, ds.start_km, ds.start_m",
        L"select distinct t.filename, t.nvps, cast(t.date_trail as date), (select cast(km as varchar(8)) "
        L"|| ' км ' || cast(m as varchar(8)) || ' м' from get_realcoord_fast(t.ADM_WAY_ID, t.start_abs, "
        L"t.date_trail)), (select cast(km as varchar(8)) || ' км ' || cast(m as varchar(8)) || ' м' "
        L"from get_realcoord_fast(t.ADM_WAY_ID, t.end_abs, t.date_trail)) from GET_WAY_COORD_DP s inner "
        L"join ADM_WAY w on s.ADM_WAY_ID=w.id inner join ADM_DIRECTION d on w.ADM_DIRECTION_ID=d.id "
        L"inner join TPL_DIST_SECTION_PERIOD dsp on dsp.ADM_WAY_ID=w.id inner join TPL_DIST_SECTION "
        L"ds on ds.TPL_DIST_SECTION_PERIOD_ID=dsp.id inner join MSR_TRAIL t on t.ADM_WAY_ID=w.id where "
        L"d.code='24601' and w.code='1' and d.enu_dir_type_id > 0  and ds.start_km=100 and ds.start_m=126 "
        L"and not (t.start_abs > (select abscoord from get_abscoord_fast(w.id, ds.end_km, ds.end_m, "
        L"t.date_trail)) or t.end_abs < (select abscoord from get_abscoord_fast(w.id, ds.start_km, ds.start_m, "
        L"t.date_trail))) order by t.date_trail descending",
        L"24601-1 100 км 126 м - 200 км 0 м"},
    {"empty list", [] { return SectionListQueries(SourceList(0)); },
        L"select ADM_DIRECTION.code as direction_code, ADM_WAY.code as way_code, ADM_WAY.id as ADM_WAY_ID, "
        L"0 as start_km, 0 as start_m, 0 as end_km, 0 as end_m, 0 as start_abs, 0 as end_abs  from ADM_WAY "
        L"inner join ADM_DIRECTION on ADM_WAY.ADM_DIRECTION_ID=ADM_DIRECTION.id where 1<0 ",
        L"select distinct t.filename, t.nvps, cast(t.date_trail as date), (select cast(km as varchar(8)) "
        L"|| ' км ' || cast(m as varchar(8)) || ' м' from get_realcoord_fast(t.ADM_WAY_ID, t.start_abs, "
        L"t.date_trail)), (select cast(km as varchar(8)) || ' км ' || cast(m as varchar(8)) || ' м' "
        L"from get_realcoord_fast(t.ADM_WAY_ID, t.end_abs, t.date_trail)) from MSR_TRAIL t  inner join "
        L"ADM_WAY w on w.id=t.ADM_WAY_ID inner join ADM_DIRECTION d on d.id=w.ADM_DIRECTION_ID where "
        L"1<0",
        L"Мой список"},
    {"list of three", [] { return SectionListQueries(SourceList(3)); },
        L"select ADM_DIRECTION.code as direction_code, ADM_WAY.code as way_code, ADM_WAY.id as ADM_WAY_ID, "
        L"cast(100 as integer) as start_km, cast(125 as integer) as start_m, cast(200 as integer) as end_km, cast(0 as integer) as end_m, cast ((select abscoord from get_abscoord_fast(ADM_WAY.id, "
        L"100, 125, current_date)) as integer) as start_abs, cast ((select abscoord from get_abscoord_fast(ADM_WAY.id, "
        L"200, 0, current_date)) as integer) as end_abs  from ADM_WAY inner join ADM_DIRECTION on ADM_WAY.ADM_DIRECTION_ID=ADM_DIRECTION.id "
        L"where ADM_WAY.code='1' and ADM_DIRECTION.code='24601' union select ADM_DIRECTION.code as direction_code, "
        L"ADM_WAY.code as way_code, ADM_WAY.id as ADM_WAY_ID, cast(3 as integer) as start_km, cast(999 as integer) as start_m, cast(4 as integer) as end_km, "
        L"cast(0 as integer) as end_m, cast ((select abscoord from get_abscoord_fast(ADM_WAY.id, 3, 999, current_date)) "
        L"as integer) as start_abs, cast ((select abscoord from get_abscoord_fast(ADM_WAY.id, 4, 0, "
        L"current_date)) as integer) as end_abs  from ADM_WAY inner join ADM_DIRECTION on ADM_WAY.ADM_DIRECTION_ID=ADM_DIRECTION.id "
        L"where ADM_WAY.code='2' and ADM_DIRECTION.code='24601' union select ADM_DIRECTION.code as direction_code, "
        L"ADM_WAY.code as way_code, ADM_WAY.id as ADM_WAY_ID, cast(-1 as integer) as start_km, cast(0 as integer) as start_m, cast(0 as integer) as end_km, "
        L"cast(10 as integer) as end_m, cast ((select abscoord from get_abscoord_fast(ADM_WAY.id, -1, 0, current_date)) "
        L"as integer) as start_abs, cast ((select abscoord from get_abscoord_fast(ADM_WAY.id, 0, 10, "
        L"current_date)) as integer) as end_abs  from ADM_WAY inner join ADM_DIRECTION on ADM_WAY.ADM_DIRECTION_ID=ADM_DIRECTION.id "
        L"where ADM_WAY.code='1' and ADM_DIRECTION.code='9'  order by 1, 2, 4, 5",
        L"select distinct t.filename, t.nvps, cast(t.date_trail as date), (select cast(km as varchar(8)) "
        L"|| ' км ' || cast(m as varchar(8)) || ' м' from get_realcoord_fast(t.ADM_WAY_ID, t.start_abs, "
        L"t.date_trail)), (select cast(km as varchar(8)) || ' км ' || cast(m as varchar(8)) || ' м' "
        L"from get_realcoord_fast(t.ADM_WAY_ID, t.end_abs, t.date_trail)) from MSR_TRAIL t  inner join "
        L"ADM_WAY w on w.id=t.ADM_WAY_ID inner join ADM_DIRECTION d on d.id=w.ADM_DIRECTION_ID where "
        L"d.code='24601' and w.code='1' and not (t.start_abs > (select abscoord from get_abscoord_fast(w.id, "
        L"200, 0, t.date_trail)) or t.end_abs < (select abscoord from get_abscoord_fast(w.id, 100, 125, "
        L"t.date_trail))) or d.code='24601' and w.code='2' and not (t.start_abs > (select abscoord from "
        L"get_abscoord_fast(w.id, 4, 0, t.date_trail)) or t.end_abs < (select abscoord from get_abscoord_fast(w.id, "
        L"3, 999, t.date_trail))) or d.code='9' and w.code='1' and not (t.start_abs > (select abscoord "
        L"from get_abscoord_fast(w.id, 0, 10, t.date_trail)) or t.end_abs < (select abscoord from get_abscoord_fast(w.id, "
        L"-1, 0, t.date_trail))) ",
        L"Мой список"},
    {"one section of a list", [] { return SectionListEntryQueries(L"Мой список", Section()); },
        L"select ADM_WAY.id as ADM_WAY_ID, cast(100 as integer) as start_km, cast(125 as integer) as start_m, cast(200 as integer) as end_km, cast(0 as integer) end_m, "
        L"cast((select abscoord from get_abscoord_fast(ADM_WAY.id, 100, 125, current_date)) as integer) "
        L"as start_abs, cast((select abscoord from get_abscoord_fast(ADM_WAY.id, 200, 0, current_date)) "
        L"as integer) as end_abs  from ADM_WAY where code='1' and ADM_DIRECTION_ID=(select id from ADM_DIRECTION "
        L"where code='24601') ",
        L"select distinct t.filename, t.nvps, cast(t.date_trail as date), (select cast(km as varchar(8)) "
        L"|| ' км ' || cast(m as varchar(8)) || ' м' from get_realcoord_fast(t.ADM_WAY_ID, t.start_abs, "
        L"t.date_trail)), (select cast(km as varchar(8)) || ' км ' || cast(m as varchar(8)) || ' м' "
        L"from get_realcoord_fast(t.ADM_WAY_ID, t.end_abs, t.date_trail)) from MSR_TRAIL t  inner join "
        L"ADM_WAY w on w.id=t.ADM_WAY_ID inner join ADM_DIRECTION d on d.id=w.ADM_DIRECTION_ID where "
        L"d.code='24601' and w.code='1' and not (t.start_abs > (select abscoord from get_abscoord_fast(w.id, "
        L"200, 0, t.date_trail)) or t.end_abs < (select abscoord from get_abscoord_fast(w.id, 100, 125, "
        L"t.date_trail))) ",
        L"Мой список"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        // Built once, so the three checks below look at the same object. They are EXPECTs: a wrong
        // section query does not hide a wrong ride query or caption.
        const VRailwayQueries q = c.make();
        EXPECT_EQ(WithValues(q.section), c.section);
        EXPECT_EQ(WithValues(q.ride), c.ride);
        EXPECT_EQ(q.caption, c.caption);
    }
}

// The queries that fill a tree level with its children. A road name changes more than a condition
// in DirectionWaysSql: with kAllRoads it reads GET_WAY_COORD_DP, with a name it reads
// GET_WAY_ROAD_COORD_DP, joins ADM_ROAD and adds r.name. In DirectionDistantionSectionsSql the
// road name only adds the condition on r.name.
TEST(RailwayTexts, FillsSelectTheirLevel) {
    const struct {
        // DirectionDistantionSectionsSql keeps sections that lie within the given range, comparing
        // kilometres first and metres only when the kilometres are equal. With a start of 100 km
        // 150.5 m, a section from 100 km 200 m passes, one from 100 km 100 m does not, and one
        // from 101 km 0 m passes by its kilometre alone. The metre goes in with its fraction here,
        // neither rounded nor cut.
        std::function<VBoundSql()> make;
        std::wstring sql;
    } cases[] = {
        {[] { return RoadDistantionsSql(L"10"); },
         L"select ADM_DISTANTION.code, ADM_DISTANTION.name, ENU_DIST_NAME.name from ADM_DISTANTION inner "
         L"join ENU_DIST_NAME on ADM_DISTANTION.ENU_DIST_NAME_ID=ENU_DIST_NAME.ID where ADM_ROAD_ID=(select "
         L"id from ADM_ROAD where code='10') order by code"},
        {[] { return RoadDistantionSectionsSql(L"10", L"1"); },
         L" select dir.code as dirCode, w.code as wCode, ds.start_km, ds.start_m, ds.end_km, ds.end_m "
         L"from TPL_DIST_SECTION ds, TPL_DIST_SECTION_PERIOD dsp, ADM_ROAD r, ADM_DISTANTION d, ADM_WAY "
         L"w, ADM_DIRECTION dir where ds.ADM_DISTANTION_ID=d.id and ds.TPL_DIST_SECTION_PERIOD_ID=dsp.id "
         L"and d.ADM_ROAD_ID=r.id and dsp.end_date=(select max(tdp.end_date) from TPL_DIST_SECTION_PERIOD "
         L"tdp inner join adm_way ad on tdp.adm_way_id = ad.id and ad.id = w.id) and w.id=dsp.ADM_WAY_ID "
         L"and w.ADM_DIRECTION_ID=dir.id and r.code='10' and d.code='1' order by dir.Code, w.Code"},
        {[] { return DirectionWaysSql(L"24601", kAllRoads); },
         L"select w.code as wCode, c.start_km as st_km, c.start_m as st_m, c.end_km as end_km, c.end_m "
         L"as end_m, c.start_date as start_date, c.end_date as end_date from GET_WAY_COORD_DP c inner "
         L"join ADM_WAY w on c.ADM_WAY_ID=w.id inner join ADM_DIRECTION d on w.ADM_DIRECTION_ID=d.id "
         L"where d.code='24601' order by w.code, c.start_km, c.start_m "},
        {[] { return DirectionWaysSql(L"24601", L"Октябрьская"); },
         L"select w.code as wCode, c.start_km as st_km, c.start_m as st_m, c.end_km as end_km, c.end_m "
         L"as end_m, c.start_date as start_date, c.end_date as end_date from GET_WAY_ROAD_COORD_DP c "
         L"inner join ADM_WAY w on c.ADM_WAY_ID=w.id inner join ADM_DIRECTION d on w.ADM_DIRECTION_ID=d.id "
         L"inner join ADM_ROAD r on c.ADM_ROAD_ID=r.id where d.code='24601' and r.name='Октябрьская' "
         L"order by w.code, c.start_km, c.start_m "},
        {[] { return DirectionDistantionSectionsSql(L"24601", L"1", VKmRange(100, 150.5f, 200, 0), L"01.01.2010", L"31.12.9999", kAllRoads); },
         L"select d.code, d.name, ds.start_km, ds.start_m, ds.end_km, ds.end_m, (select name from enu_dist_name "
         L"where enu_dist_name.id=d.enu_dist_name_id) from TPL_DIST_SECTION ds, TPL_DIST_SECTION_PERIOD "
         L"dsp, ADM_ROAD r, ADM_DISTANTION d, ADM_WAY w, ADM_DIRECTION dir where ds.ADM_DISTANTION_ID=d.id "
         L"and ds.TPL_DIST_SECTION_PERIOD_ID=dsp.id and dsp.start_date>='01.01.2010' and dsp.end_date<='31.12.9999' "
         L"and d.ADM_ROAD_ID=r.id  and dsp.ADM_WAY_ID=w.id and w.ADM_DIRECTION_ID=dir.id and dir.code='24601' "
         L"and w.code='1' and (ds.start_km>100 or ds.start_km=100 and not ds.start_m<150.5) and "
         L"(ds.end_km<200 or ds.end_km=200 and not ds.end_m>0)order by ds.start_km, ds.start_m"},
        {[] { return DirectionDistantionSectionsSql(L"24601", L"1", VKmRange(100, 150, 200, 1000), L"01.01.2010", L"31.12.9999", L"Октябрьская"); },
         L"select d.code, d.name, ds.start_km, ds.start_m, ds.end_km, ds.end_m, (select name from enu_dist_name "
         L"where enu_dist_name.id=d.enu_dist_name_id) from TPL_DIST_SECTION ds, TPL_DIST_SECTION_PERIOD "
         L"dsp, ADM_ROAD r, ADM_DISTANTION d, ADM_WAY w, ADM_DIRECTION dir where ds.ADM_DISTANTION_ID=d.id "
         L"and ds.TPL_DIST_SECTION_PERIOD_ID=dsp.id and dsp.start_date>='01.01.2010' and dsp.end_date<='31.12.9999' "
         L"and d.ADM_ROAD_ID=r.id  and dsp.ADM_WAY_ID=w.id and w.ADM_DIRECTION_ID=dir.id and dir.code='24601' "
         L"and w.code='1' and (ds.start_km>100 or ds.start_km=100 and not ds.start_m<150) and (ds.end_km<200 "
         L"or ds.end_km=200 and not ds.end_m>1000) and r.name='Октябрьская' order by ds.start_km, "
         L"ds.start_m"},
        {[] { return StationParksSql(L"S1"); },
         L"select p.name as pName from STW_PARK p inner join ADM_STATION s on s.id=p.ADM_STATION_ID where "
         L"s.code='S1' order by p.name"},
        {[] { return StationWaysSql(L"S1", L"Парк А"); },
         L"select sw.code from STW_WAY sw inner join STW_PARK p on p.id=sw.STW_PARK_ID inner join ADM_STATION "
         L"s on s.id=p.ADM_STATION_ID where p.name='Парк А' and s.code='S1'"},
    };
    // These cases have no names, so failures give the index, counted from 0: case 3, for example,
    // is DirectionWaysSql with a road name.
    for (size_t i = 0; i < std::size(cases); ++i) EXPECT_EQ(WithValues(cases[i].make()), cases[i].sql) << "case " << i;
}

// Every statement a tree builds from texts of the database and of the host.
std::vector<VBoundSql> SqlTexts(const std::wstring& code, const std::wstring& name, const std::wstring& date) {
    // The number and order of the statements do not depend on the arguments, so two results can be
    // compared index by index. A builder added here is covered at once by the marker test, the
    // prepare test and the test with hostile values; one that is left out is covered by none of
    // these three.
    VDataSourceEntry section = Section();
    section.direction_code = code;
    section.way_code = code;
    VDataSourceList list;
    list.SetName(name);
    list.Add(section);
    // The second entry keeps its plain codes 24601 and 1 whatever the arguments are. It makes the
    // list query join two sections, and it is why the list statements still carry two ordinary
    // texts when the arguments are hostile.
    list.Add(Section());
    // Builders that take a road appear twice, with kAllRoads and with a name, because the two
    // forms have different statement texts. These are 8 statements.
    std::vector<VBoundSql> texts = {
        RoadDistantionsSql(code),
        RoadDistantionSectionsSql(code, code),
        DirectionWaysSql(code, kAllRoads),
        DirectionWaysSql(code, name),
        DirectionDistantionSectionsSql(code, code, section.range, date, date, kAllRoads),
        DirectionDistantionSectionsSql(code, code, section.range, date, date, name),
        StationParksSql(code),
        StationWaysSql(code, name),
    };
    // Three kinds, four builders and two queries from each add 24 statements. WayKindQueries takes
    // no text at all, so its statements are the same for whatever arguments are given.
    for (int kind = 0; kind < 3; ++kind) {
        // The braced list lives until the loop ends, so q stays valid through each pass. Its
        // elements are const, and push_back copies the statements out of them.
        for (const VRailwayQueries& q : {WayKindQueries(kind), DirectionQueries(code, kind),
                                         DirectionWayQueries(kind, section),
                                         DirectionDistantionSectionQueries(kind, section)}) {
            texts.push_back(q.section);
            texts.push_back(q.ride);
        }
    }
    // Seven builders with two queries each add 14, which brings the result to 8 + 24 + 14 = 46
    // statements. The empty list is included because its statement has a form of its own.
    for (const VRailwayQueries& q :
         {WholeDatabaseQueries(), RoadQueries(code, name), RoadDistantionQueries(code, name, name, code),
          RoadDistantionSectionQueries(name, name, code, section), SectionListQueries(list),
          SectionListQueries(VDataSourceList()), SectionListEntryQueries(name, section)}) {
        texts.push_back(q.section);
        texts.push_back(q.ride);
    }
    return texts;
}

// Texts of the host and of the database that read as SQL.
const wchar_t* const kHostileCode = L"x' or 'y'='y";
// Pasted into a statement, the apostrophe would end the quoted text, and the question mark would
// count as one more marker and shift the values after it.
const wchar_t* const kHostileName = L"O'Brien?";

// The same builders run with ordinary and with hostile values. The statement texts must come out
// identical, the hostile values must appear unchanged among the bound values, and the captions
// must show them as given.
TEST(RailwayTexts, ValuesGoThroughMarkersAndStayInCaptions) {
    // The same texts whatever the values; the values as they were given.
    const std::vector<VBoundSql> plain = SqlTexts(L"24601", L"Октябрьская", L"01.01.2010");
    // The date gets an apostrophe of its own here, so the period conditions are tested in the same
    // way as codes and names. These statements are not run, so the date need not be valid.
    const std::vector<VBoundSql> hostile = SqlTexts(kHostileCode, kHostileName, L"01.01.2010'");
    // Asserted because the loop below uses one index for both vectors.
    ASSERT_EQ(plain.size(), hostile.size());
    for (size_t i = 0; i < plain.size(); ++i) {
        SCOPED_TRACE(testing::PrintToString(hostile[i].text));
        // A value pasted into the text, quoted or not, would make the two texts differ at that
        // place.
        EXPECT_EQ(hostile[i].text, plain[i].text);
        // The hostile code begins with x' and the hostile name contains O'B. Neither occurs in the
        // fixed parts of the statements, so finding one means that a value was put into the text.
        EXPECT_EQ(hostile[i].text.find(L"x'"), std::wstring::npos);
        EXPECT_EQ(hostile[i].text.find(L"O'B"), std::wstring::npos);
        for (const VSqlValue& value : hostile[i].values) {
            // The hostile texts, the date, and the codes of the list's plain section.
            if (const auto* text = std::get_if<std::wstring>(&value)) {
                // A bound text must equal one of the inputs exactly. A value with its apostrophe
                // already doubled, such as O''Brien?, fails here: doubling belongs to texts
                // written into SQL, and a bound value would then be searched for with two
                // apostrophes. Bound numbers are passed over, since get_if returns null for them.
                EXPECT_TRUE(*text == kHostileCode || *text == kHostileName || *text == L"01.01.2010'" ||
                            *text == L"24601" || *text == L"1")
                    << testing::PrintToString(*text);
            }
        }
    }
    VDataSourceEntry section = Section();
    // The two codes differ, so exchanging direction and way would show both in the order of the
    // values and in the caption.
    section.direction_code = L"d'1";
    section.way_code = L"w'1";
    const VRailwayQueries way = DirectionWayQueries(0, section);
    EXPECT_NE(way.section.text.find(L"d.code=? and w.code=?"), std::wstring::npos);
    // The values follow the markers: direction, way, kilometre, metre, with 125.7 already rounded
    // to 126. Comparing variants also compares the type they hold, so the numbers must be
    // std::int64_t; a 100 held as another type would not be equal.
    EXPECT_EQ(way.section.values, (std::vector<VSqlValue>{L"d'1", L"w'1", std::int64_t(100), std::int64_t(126)}));
    EXPECT_EQ(way.caption, L"d'1-w'1 100 км 126 м - 200 км 0 м");
    // The caption of a road is its name alone; its code goes into the queries and does not appear
    // here.
    EXPECT_EQ(RoadQueries(L"R'1", L"Road's").caption, L"Road's");
    // The parts are the road name, then the distance as kind and code joined by a hyphen, then
    // direction and way joined the same way. The apostrophes stay single.
    EXPECT_EQ(RoadDistantionSectionQueries(L"N'", L"K'", L"C'", section).caption, L"N' K'-C' d'1-w'1");
}

// Covers the helper that fills a pattern, and the two ways of turning a metre into text that the
// queries and captions rely on.
TEST(RailwayTexts, PatternsTakeExactlyTheirValues) {
    // The values are taken from left to right, one for each place. The first value is itself "%d"
    // and must come out as it is: the "2" belongs to the pattern's own %d, so the result starts
    // with "%d-2" and not with "2-3". Text that was already inserted is not searched for places
    // again.
    EXPECT_EQ(FormatRailwayText(L"%s-%d %0.0f%s", {L"%d", L"2", L"3", L""}), L"%d-2 3");
    // Too few values and too many are both reported as std::logic_error, since the pattern and the
    // number of its values are fixed in the code and a mismatch is a programming mistake, not bad
    // input.
    EXPECT_THROW(FormatRailwayText(L"%s %s", {L"1"}), std::logic_error);
    EXPECT_THROW(FormatRailwayText(L"%s", {L"1", L"2"}), std::logic_error);
    // Whole metres: rounded where the texts say "%0.0f", cut toward zero where they say "%d".
    const struct {
        float metre;
        const wchar_t* rounded;
        const wchar_t* truncated;
    } metres[] = {{125.7f, L"126", L"125"}, {0.4f, L"0", L"0"}, {-0.5f, L"-0", L"0"}, {-2.7f, L"-3", L"-2"},
                  {999.9f, L"1000", L"999"}};
    for (const auto& m : metres) {
        // -0.5 lies halfway and rounds to the even neighbour, zero, but keeps its sign, so the
        // text is "-0". -2.7 goes to -3, and 999.9 goes up to 1000 without carrying into the
        // kilometre.
        EXPECT_EQ(RoundedMetreText(m.metre), m.rounded) << m.metre;
        // Cutting drops the fraction toward zero: -2.7 gives -2, not -3, and -0.5 gives a plain
        // "0" without a sign.
        EXPECT_EQ(TruncatedMetreText(m.metre), m.truncated) << m.metre;
    }
}

// A period's end date is shown as text and later put back into a query, so the text needs all four
// digits of the year. The end date 31.12.9999 of the fill queries above is the case where losing
// the century would do harm.
TEST(RailwayTexts, PeriodDatesKeepTheirCentury) {
    // A DATE as the server sends it: days since 1858-11-17.
    using namespace std::chrono;
    // Subtracting two sys_days gives a count of days, here 2973483, which fits well into the 32
    // bits of the DATE.
    const std::int32_t days = (sys_days{year{9999} / 12 / 31} - sys_days{year{1858} / 11 / 17}).count();
    // The value is built from the raw bytes and their length, 4, together with the column type,
    // which tells how to read them.
    const VIBValue date(VSQL_TYPE_DATE, &days, sizeof days);
    // The C locale's date form has two digits of the year; 12/31/99 would be 1999.
    EXPECT_EQ(PeriodText(date, std::locale::classic()), L"9999-12-31");
    // In force until the end of the test. The classic form was checked before this point, so on a
    // machine without the Russian locale the test has still done that part when it skips.
    const testing_support::ScopedUserLocale russian("ru_RU.UTF-8");
    if (!russian.Installed()) GTEST_SKIP() << "ru_RU.UTF-8 is not installed";
    // std::locale("") is the locale named by the environment, so the result depends on the scope
    // above.
    EXPECT_EQ(PeriodText(date, std::locale("")), L"31.12.9999");
}

// Preparing makes the server check syntax, tables and columns without running anything. The text
// with its markers is enough for that, so the bound values are not passed.
TEST_F(RailwayTrees, EveryGeneratedQueryPreparesOnAPassportDatabase) {
    VIBTransaction t = database_->StartTransaction();
    for (const VBoundSql& sql : SqlTexts(L"24601", L"Октябрьская", L"01.01.2010")) {
        // An exception becomes a failure of that one statement, and the loop goes on, so a single
        // run lists every statement that the server rejects. VException is caught first so that
        // its full text is reported. Catching here also ensures that the rollback below is
        // reached.
        try {
            database_->CheckStatement(t, sql.text);
        } catch (const VException& e) {
            ADD_FAILURE() << e.GetFullText() << "\n" << testing::PrintToString(sql.text);
        } catch (const std::exception& e) {
            ADD_FAILURE() << e.what() << "\n" << testing::PrintToString(sql.text);
        }
    }
    database_->Rollback(t);
}

// Codes and names that read as SQL are data: every statement runs with them
// and finds nothing, and the fixture's rows are all still there.
TEST_F(RailwayTrees, HostileValuesRunAsData) {
    // The ways are counted before and after in the same transaction, so a row that a statement
    // deleted or added would show in the second count even though nothing is committed.
    const std::wstring count = L"select count(*) from ADM_WAY";
    VIBTransaction t = database_->StartTransaction();
    VIBDataHandlerParameter before;
    database_->Query(t, count, before);
    // Unlike in the marker test, the date is valid here: the server compares it with a date column
    // and has to convert it, and a text that is no date would make the statement fail instead of
    // finding nothing.
    for (const VBoundSql& sql : SqlTexts(kHostileCode, kHostileName, L"01.01.2010")) {
        VIBDataHandlerParameter rows;
        try {
            QueryBoundSql(*database_, t, sql, rows);
        } catch (const VException& e) {
            ADD_FAILURE() << e.GetFullText() << "\n" << testing::PrintToString(sql.text);
            // After a failed query there is no result to count, so the row check is left out for
            // this statement.
            continue;
        }
        // Statements whose every text is hostile find no row; the others (the
        // whole database, the way kinds, a list with a fixture section) may.
        size_t texts = 0, hostile = 0;
        // Tells statements with hostile texts alone from mixed ones. The date counts as an
        // ordinary text, so the statements that bind it are run but their rows are not counted.
        // The list statements with the plain section have two hostile texts out of four and are
        // left out in the same way.
        for (const VSqlValue& value : sql.values) {
            if (const auto* text = std::get_if<std::wstring>(&value)) {
                ++texts;
                // One side is a std::wstring, so the contents are compared and not the pointers;
                // the result adds 1 or 0.
                hostile += *text == kHostileCode || *text == kHostileName;
            }
        }
        // The test for texts > 0 is needed because statements without text values, such as those
        // for the whole database, have 0 of 0 hostile and would otherwise be expected to find
        // nothing.
        if (texts > 0 && hostile == texts) {
            EXPECT_EQ(rows.GetRowCount(), 0u) << testing::PrintToString(sql.text);
        }
    }
    VIBDataHandlerParameter after;
    database_->Query(t, count, after);
    EXPECT_EQ(after.GetValue(0, 0).AsString(), before.GetValue(0, 0).AsString());
    database_->Rollback(t);
}

// The other tests check how the statements read and that the server accepts them; this one checks
// that they select the right rows. The expected counts follow from the rows that the fixture
// creates, so a change there has to be carried over to this table.
TEST_F(RailwayTrees, QueriesFindTheFixtureRows) {
    VDataSourceEntry inside = Section();
    // One kilometre inside the fixture's ride, so the overlap condition must find the ride
    // although the stretch covers just a small part of it.
    inside.range = VKmRange(125, 0, 126, 0);
    VDataSourceEntry beyond = Section();
    // Starts at 200 km, behind the end of the ride, so the overlap condition must drop it.
    beyond.range = VKmRange(200, 0, 210, 0);
    VDataSourceEntry way = Section();
    // DirectionWayQueries looks for a stored section with exactly this starting kilometre and
    // metre. The metre of Section() would be rounded to 126 and match no way section that starts
    // at 100 km 0 m.
    way.range = VKmRange(100, 0, 200, 0);
    // The whole database gives 4 sections, while the two way kinds give 4 and 1. These need not
    // add up, because the first query reads GET_WAY_COORD_DATE_PERIOD and the others
    // GET_WAY_COORD_DP. Direction 24601 is found as kind 0 and not as kind 1, which shows that the
    // condition on the type takes part in the selection. Names go into captions alone, so the
    // codes decide the counts.
    const struct {
        const char* what;
        VBoundSql sql;
        size_t rows;
    } cases[] = {
        {"the latest sections of every way", WholeDatabaseQueries().section, 4},
        {"every ride", WholeDatabaseQueries().ride, 1},
        {"the latest sections of distance 1", RoadDistantionQueries(L"10", L"", L"", L"1").section, 3},
        {"rides over distance 1", RoadDistantionQueries(L"10", L"", L"", L"1").ride, 1},
        {"rides over the road", RoadQueries(L"10", L"").ride, 1},
        {"the way sections of a direction", DirectionQueries(L"24601", 0).section, 4},
        {"a direction of the other kind", DirectionQueries(L"24601", 1).section, 0},
        {"one way section", DirectionWayQueries(0, way).section, 1},
        {"rides over it", DirectionWayQueries(0, way).ride, 1},
        {"a ride over a listed section", SectionListEntryQueries(L"", inside).ride, 1},
        {"no ride beyond it", SectionListEntryQueries(L"", beyond).ride, 0},
        {"main ways", WayKindQueries(0).section, 4},
        {"station ways", WayKindQueries(1).section, 1},
    };
    VIBTransaction t = database_->StartTransaction();
    for (const auto& c : cases) {
        // A new result object for each case, so rows of the previous query cannot be counted for
        // this one.
        VIBDataHandlerParameter rows;
        try {
            QueryBoundSql(*database_, t, c.sql, rows);
        } catch (const VException& e) {
            ADD_FAILURE() << c.what << ": " << e.GetFullText();
        }
        // The text names the case, since a bare count such as 4 against 3 would not say which
        // query was meant.
        EXPECT_EQ(rows.GetRowCount(), c.rows) << c.what;
    }
    database_->Rollback(t);
}

}  // namespace
