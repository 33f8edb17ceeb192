/*
 * Builds the SQL, labels and captions of the railway trees. A VBoundSql holds a text with "?"
 * markers and their values; binding is by position, so pieces must be joined in the order in which
 * their markers stand in the text. A selection yields a VRailwayQueries: a query for way sections
 * with absolute coordinates, a query for rides, and a caption. Queries for the same kind of
 * selection share their where pieces, so sections and rides follow the same choice.
 * RailwayTreeStatementTexts runs the builders with dummy arguments to collect the statement texts.
 */
#include "uilib/trees/railwaytexts.h"

#include <cmath>
#include <cstdio>
#include <ctime>
#include <stdexcept>

namespace {

// ---------------------------------------------------------------------------
// Pieces several texts share

// A marker with its value.
VBoundSql Marker(VSqlValue value) { return {L"?", {std::move(value)}}; }

// A kilometre, and a metre rounded as "%0.0f" rounds it (half to even), as
// integer values.
VSqlValue Km(std::int64_t km) { return km; }
// In the default rounding mode 2.5 gives 2 and 3.5 gives 4, so a bound metre agrees with the one
// RoundedMetreText shows in the caption.
VSqlValue RoundedMetre(float metre) { return std::int64_t(std::nearbyint(double(metre))); }
// A metre cut toward zero; anything outside an int is no metre.
VSqlValue TruncatedMetre(float metre) {
    // Written as a negated "less than" so that NaN, for which each comparison is false, also ends
    // up as 0. The test must come before the cast, because converting a float outside the range of
    // int is undefined. As a float the limit is 2147483648, so the largest value let through is
    // 2147483520.
    if (!(std::fabs(metre) < 2147483647.0f)) return std::int64_t(0);
    // 12.9 becomes 12 and -0.5 becomes 0.
    return std::int64_t(int(metre));
}

// The columns of every ride query.
const std::wstring kRideColumns =
    L"t.filename, t.nvps, cast(t.date_trail as date), (select cast(km as varchar(8)) || ' км ' || cast(m as "
    L"varchar(8)) || ' м' from get_realcoord_fast(t.ADM_WAY_ID, t.start_abs, t.date_trail)), (select cast(km as "
    L"varchar(8)) || ' км ' || cast(m as varchar(8)) || ' м' from get_realcoord_fast(t.ADM_WAY_ID, t.end_abs, "
    L"t.date_trail))";
// Must stay below kRideColumns: globals of one source file are constructed in the order of their
// definitions, and higher up this would read a string not yet constructed.
const std::wstring kSelectRides = L"select " + kRideColumns;
// A join with sections returns a ride once for every section it overlaps; distinct folds these
// equal rows into one.
const std::wstring kSelectDistinctRides = L"select distinct " + kRideColumns;

// The end of the latest distance-section period of the way w.
const std::wstring kLatestPeriodEnd =
    L"(select max(tdp.end_date) from TPL_DIST_SECTION_PERIOD tdp inner join adm_way ad on tdp.adm_way_id = ad.id "
    L"and ad.id = w.id)";

// A ride t that overlaps the section s (or ds) of the way w on its own date.
std::wstring RideOverlaps(const std::wstring& s) {
    // A ride misses the section if it starts after the section's end or ends before its start; the
    // negation keeps the others, including those that just touch. For a section from 1000 to 2000,
    // a ride from 2000 to 2500 is kept and one from 2001 to 2500 is not. If a coordinate cannot be
    // found, its comparison is unknown in SQL and the ride is left out. The text needs the aliases
    // t and w in the surrounding query.
    return L"not (t.start_abs > (select abscoord from get_abscoord_fast(w.id, " + s + L".end_km, " + s +
           L".end_m, t.date_trail)) or t.end_abs < (select abscoord from get_abscoord_fast(w.id, " + s +
           L".start_km, " + s + L".start_m, t.date_trail)))";
}

const std::wstring kNewestFirst = L" order by t.date_trail descending";

// The columns of a section query over the sections `s` of the way `wayId`,
// their absolute coordinates on the current date.
std::wstring SectionColumns(const std::wstring& wayId, const std::wstring& s) {
    // Both arguments are pasted into the text as SQL, so they must be aliases or column names from
    // this code and not data. The result ends with "from ", ready for the tables.
    return L"select " + wayId + L" as ADM_WAY_ID, " + s + L".start_km as start_km, " + s + L".start_m as start_m, " +
           s + L".end_km as end_km, " + s + L".end_m as end_m, cast((select abscoord from get_abscoord_fast(" + wayId +
           L", " + s + L".start_km, " + s + L".start_m, current_date)) as integer) as start_abs, cast((select abscoord "
           L"from get_abscoord_fast(" + wayId + L", " + s + L".end_km, " + s +
           L".end_m, current_date)) as integer) as end_abs from ";
}

// The coordinate sections s of the ways w of the directions d.
const std::wstring kWaySections =
    L"GET_WAY_COORD_DP s inner join ADM_WAY w on s.ADM_WAY_ID=w.id inner join ADM_DIRECTION d on "
    L"w.ADM_DIRECTION_ID=d.id";

// The caption of a way section: "D-W 12 км 100 м - 14 км 0 м".
std::wstring WaySectionCaption(const VDataSourceEntry& e) {
    // Shows rounded metres, while the tree labels cut them: a start at 100.7 m reads 101 here and
    // 100 in the label.
    return FormatRailwayText(L"%s-%s %d км %0.0f м - %d км %0.0f м",
                             {e.direction_code, e.way_code, KmText(e.range.start.km), RoundedMetreText(e.range.start.m),
                              KmText(e.range.end.km), RoundedMetreText(e.range.end.m)});
}

// One distance section ds of the latest period dsp of a way, by its start;
// `condition` comes between the way and the start ("" or a condition and
// " and ").
VRailwayQueries DistantionSectionQueries(const VDataSourceEntry& section, const std::wstring& condition) {
    // Used in both queries below, so its two values are bound once in each. The condition goes in
    // as plain text and must not contain markers.
    const VBoundSql where = L"where d.code=" + Marker(section.direction_code) + L" and w.code=" +
                            Marker(section.way_code) + L" and " + condition;
    // The section is identified by its start; its end is not compared.
    const VBoundSql start = L"ds.start_km=" + Marker(Km(section.range.start.km)) + L" and ds.start_m=" +
                            Marker(RoundedMetre(section.range.start.m));
    // The period condition sits between where and start, and carries no marker, so the values stay
    // in the order direction, way, kilometre, metre. Just the section query is narrowed to the
    // latest period; the ride query accepts a section with this start from any period.
    return {SectionColumns(L"dsp.ADM_WAY_ID", L"ds") +
                L"TPL_DIST_SECTION ds inner join TPL_DIST_SECTION_PERIOD dsp on ds.TPL_DIST_SECTION_PERIOD_ID=dsp.id "
                L"inner join ADM_WAY w on w.id=dsp.ADM_WAY_ID inner join ADM_DIRECTION d on w.ADM_DIRECTION_ID=d.id " +
                where + (L"dsp.end_date=" + kLatestPeriodEnd + L" and ") + start +
                L" order by d.code, w.code, ds.start_km, ds.start_m",
            kSelectDistinctRides + L" from " + kWaySections +
                L" inner join TPL_DIST_SECTION_PERIOD dsp on dsp.ADM_WAY_ID=w.id inner join TPL_DIST_SECTION ds on "
                L"ds.TPL_DIST_SECTION_PERIOD_ID=dsp.id inner join MSR_TRAIL t on t.ADM_WAY_ID=w.id " +
                where + start + L" and " + RideOverlaps(L"ds") + kNewestFirst,
            WaySectionCaption(section)};
}

// Rides over the named list's sections: what follows "where".
const std::wstring kListRidesFrom =
    L" from MSR_TRAIL t  inner join ADM_WAY w on w.id=t.ADM_WAY_ID inner join ADM_DIRECTION d on "
    L"d.id=w.ADM_DIRECTION_ID where ";

// The rides of one list entry; the metres truncated.
VBoundSql ListEntryRideCondition(const VDataSourceEntry& e) {
    // The end comes before the start in the values because the ride's start is compared with the
    // section's end first. The closing space lets SectionListQueries append "or " directly.
    return {L"d.code=? and w.code=? and not (t.start_abs > (select abscoord from get_abscoord_fast(w.id, ?, ?, "
            L"t.date_trail)) or t.end_abs < (select abscoord from get_abscoord_fast(w.id, ?, ?, t.date_trail))) ",
            {e.direction_code, e.way_code, Km(e.range.end.km), TruncatedMetre(e.range.end.m), Km(e.range.start.km),
             TruncatedMetre(e.range.start.m)}};
}

}  // namespace

// Replaces the marks from left to right with texts that are already formatted; the kind of a mark
// is not checked against its value. "%s - %s" with "12" and "A" gives "12 - A". The search goes on
// in the pattern and not in the result, so a name that itself contains "%s" comes out unchanged.
std::wstring FormatRailwayText(const std::wstring& pattern, std::initializer_list<std::wstring> args) {
    static const std::wstring marks[] = {L"%s", L"%d", L"%0.0f"};
    std::wstring text;
    auto arg = args.begin();
    size_t at = 0;
    while (true) {
        size_t next = std::wstring::npos;
        size_t length = 0;
        for (const auto& mark : marks) {
            // Takes the mark that stands first in the rest of the pattern. A mark that is not
            // found gives npos, the largest size_t, and so cannot win the comparison.
            const size_t found = pattern.find(mark, at);
            if (found < next) next = found, length = mark.size();
        }
        if (next == std::wstring::npos) break;
        // Checked before the dereference below, which would otherwise read past the end of the
        // list.
        if (arg == args.end()) throw std::logic_error("too few values for a railway tree text");
        text.append(pattern, at, next - at).append(*arg++);
        at = next + length;
    }
    if (arg != args.end()) throw std::logic_error("too many values for a railway tree text");
    // Adds what follows the last mark, or the whole pattern when it has no marks.
    return text.append(pattern, at, std::wstring::npos);
}

std::wstring KmText(std::int64_t km) { return std::to_wstring(km); }

std::wstring RoundedMetreText(float metre) {
    // The largest float has 39 digits before the point, so the text fits with its sign and
    // terminator.
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%0.0f", double(metre));
    // Copies character by character; digits and a minus sign have the same codes as wide
    // characters.
    return std::wstring(buffer, buffer + std::char_traits<char>::length(buffer));
}

// TruncatedMetre returns a std::int64_t on both of its paths, so std::get finds the type it asks
// for; 100.9 gives "100".
std::wstring TruncatedMetreText(float metre) { return std::to_wstring(std::get<std::int64_t>(TruncatedMetre(metre))); }

// Measures the absolute coordinates on the end date of each section's period, where the other
// section queries take the current date. The left joins keep a section whose coordinate lookup
// returns no row, with a null coordinate. No data goes into either text, so both value lists are
// empty.
VRailwayQueries WholeDatabaseQueries() {
    return {{L"select s.ADM_WAY_ID as ADM_WAY_ID, s.start_km as start_km, s.start_m as start_m, s.end_km as end_km, "
            L"s.end_m as end_m, cast(sa.abscoord as integer) as start_abs,  cast(ea.abscoord as integer) as end_abs  "
            L"from GET_WAY_COORD_DATE_PERIOD s inner join ADM_WAY w on w.id=s.ADM_WAY_ID inner join ADM_DIRECTION d on "
            L"d.id=w.ADM_DIRECTION_ID left join get_abscoord_fast(s.ADM_WAY_ID, s.start_km, s.start_m, s.end_date) sa "
            L"on 1=1 left join get_abscoord_fast(s.ADM_WAY_ID, s.end_km, s.end_m, s.end_date) ea on 1=1 where "
            L"s.end_date = (select max(p.end_date) from TPL_DIST_SECTION_PERIOD p where p.adm_way_id=w.id) order by "
            L"d.code, w.code",
             {}},
            {kSelectRides + L" from MSR_TRAIL t" + kNewestFirst, {}}, L"Вся БД"};
}

// ---------------------------------------------------------------------------
// Road tree

VBoundSql RoadDistantionsSql(const std::wstring& roadCode) {
    // The road's id is looked up from its code inside the statement, so the caller needs to know
    // the code alone.
    return {L"select ADM_DISTANTION.code, ADM_DISTANTION.name, ENU_DIST_NAME.name from ADM_DISTANTION inner join "
            L"ENU_DIST_NAME on ADM_DISTANTION.ENU_DIST_NAME_ID=ENU_DIST_NAME.ID where ADM_ROAD_ID=(select id from "
            L"ADM_ROAD where code=?) order by code",
            {roadCode}};
}

std::wstring RoadDistantionLabel(const std::wstring& code, const std::wstring& name) {
    return FormatRailwayText(L"%s - %s", {code, name});
}

VBoundSql RoadDistantionSectionsSql(const std::wstring& roadCode, const std::wstring& distantionCode) {
    // Here d is the distance and dir the direction, whereas in kWaySections and the conditions on
    // enu_dir_type_id d is the direction; pieces with different meanings of d must not be mixed.
    return {L" select dir.code as dirCode, w.code as wCode, ds.start_km, ds.start_m, ds.end_km, ds.end_m "
            L"from TPL_DIST_SECTION ds, TPL_DIST_SECTION_PERIOD dsp, ADM_ROAD r, ADM_DISTANTION d, ADM_WAY w, "
            L"ADM_DIRECTION dir "
            L"where ds.ADM_DISTANTION_ID=d.id and ds.TPL_DIST_SECTION_PERIOD_ID=dsp.id and "
            L"d.ADM_ROAD_ID=r.id and dsp.end_date=" +
                kLatestPeriodEnd +
                L" and "
                L"w.id=dsp.ADM_WAY_ID and w.ADM_DIRECTION_ID=dir.id and r.code=? and d.code=? order by dir.Code, "
                L"w.Code",
            {roadCode, distantionCode}};
}

std::wstring RoadDistantionSectionLabel(const VDataSourceEntry& section) {
    const VKmRange& r = section.range;
    return FormatRailwayText(L"%s - %s - %d км %d м : %d км %d м",
                             {section.direction_code, section.way_code, KmText(r.start.km), TruncatedMetreText(r.start.m),
                              KmText(r.end.km), TruncatedMetreText(r.end.m)});
}

VRailwayQueries RoadQueries(const std::wstring& roadCode, const std::wstring& roadName) {
    // The sections come from the distance sections of the road in the latest period, but the rides
    // are matched against get_way_road_coord_dp, which has the road's id in its own rows. In both
    // queries the road code is the single value.
    return {{SectionColumns(L"w.id", L"s") +
                 L"TPL_DIST_SECTION s inner join TPL_DIST_SECTION_PERIOD dsp on TPL_DIST_SECTION_PERIOD_ID=dsp.id "
                 L"inner join ADM_WAY w on ADM_WAY_ID=w.id inner join ADM_DIRECTION on "
                 L"ADM_DIRECTION_ID=ADM_DIRECTION.id inner join ADM_DISTANTION on ADM_DISTANTION_ID=adm_distantion.id "
                 L"inner join ADM_ROAD on ADM_ROAD_ID=adm_road.id where adm_road.code=? and dsp.end_date=" +
                 kLatestPeriodEnd + L" order by adm_distantion.code",
             {roadCode}},
            {kSelectDistinctRides +
                 L" from MSR_TRAIL t  inner join ADM_WAY w on t.ADM_WAY_ID=w.id inner join ADM_DIRECTION d on "
                 L"w.ADM_DIRECTION_ID=d.id inner join get_way_road_coord_dp s on s.ADM_WAY_ID=w.id inner join "
                 L"ADM_ROAD r on r.id=s.ADM_ROAD_ID where r.code=? and " +
                 RideOverlaps(L"s") + kNewestFirst,
             {roadCode}},
            roadName};
}

VRailwayQueries RoadDistantionQueries(const std::wstring& roadCode, const std::wstring& roadName,
                                      const std::wstring& kindName, const std::wstring& distantionCode) {
    // Both queries bind the road code before the distance code. The names of the road and the kind
    // go into the caption and do not affect the rows.
    return {{SectionColumns(L"w.id", L"s") +
                 L"TPL_DIST_SECTION s inner join TPL_DIST_SECTION_PERIOD p on p.id=s.TPL_DIST_SECTION_PERIOD_ID inner "
                 L"join ADM_WAY w on w.id=p.ADM_WAY_ID inner join ADM_DISTANTION d on d.id=s.ADM_DISTANTION_ID inner "
                 L"join ADM_DIRECTION dir on dir.id=w.ADM_DIRECTION_ID where d.ADM_ROAD_ID=(select id from ADM_ROAD "
                 L"where code=?) and d.code=? and p.end_date=" +
                 kLatestPeriodEnd + L" order by dir.code, w.code",
             {roadCode, distantionCode}},
            {kSelectDistinctRides +
                 L" from MSR_TRAIL t  inner join ADM_WAY w on w.id=t.ADM_WAY_ID inner join TPL_DIST_SECTION_PERIOD p "
                 L"on p.ADM_WAY_ID=w.id inner join TPL_DIST_SECTION s on s.TPL_DIST_SECTION_PERIOD_ID=p.id inner join "
                 L"ADM_DISTANTION d on d.id=s.ADM_DISTANTION_ID inner join ADM_ROAD r on r.id=d.ADM_ROAD_ID where "
                 L"r.code=? and d.code=? and " +
                 RideOverlaps(L"s") + kNewestFirst,
             {roadCode, distantionCode}},
            FormatRailwayText(L"%s %s-%s", {roadName, kindName, distantionCode})};
}

VRailwayQueries RoadDistantionSectionQueries(const std::wstring& roadName, const std::wstring& kindName,
                                             const std::wstring& distantionCode, const VDataSourceEntry& section) {
    // No extra condition is needed, as direction code, way code and start already pick the
    // section. The caption made there is then replaced by one that leads with the road and the
    // distance.
    VRailwayQueries queries = DistantionSectionQueries(section, L"");
    queries.caption =
        FormatRailwayText(L"%s %s-%s %s-%s", {roadName, kindName, distantionCode, section.direction_code, section.way_code});
    return queries;
}

// ---------------------------------------------------------------------------
// Direction tree

const wchar_t* const kAllRoads = L"Все дороги";

namespace {
// The brackets are required: "and" binds tighter than "or", so without them "d.code=? and ..."
// would also let in ways of other directions. The trailing space is required too, because
// WayKindQueries appends "order by" directly.
const wchar_t kMainWays[] = L"(d.enu_dir_type_id < 0 or d.enu_dir_type_id = 0) ";
}

// Any kind other than 1 means main ways here, including 2, which DirectionCondition counts as
// station ways. The two are not interchangeable: this one takes the kind of a level 1 item, the
// other the kind of a direction.
std::wstring WayKindCondition(int kind) { return kind == 1 ? L"(d.enu_dir_type_id > 0) " : kMainWays; }

std::wstring DirectionCondition(int kind) {
    return kind == 1 || kind == 2 ? L"d.enu_dir_type_id > 0 " : kMainWays;
}

// FillWays reads the result by position: the way code at 0, the range from 1 to 4 and the period
// at 5 and 6. Both forms share the column list so that they cannot drift apart.
VBoundSql DirectionWaysSql(const std::wstring& direction, const std::wstring& roadFilter) {
    const std::wstring columns =
        L"select w.code as wCode, c.start_km as st_km, c.start_m as st_m, c.end_km as end_km, c.end_m as end_m, "
        L"c.start_date as start_date, c.end_date as end_date from ";
    // Compares the characters, not the pointers, so any string equal to kAllRoads switches the
    // filter off.
    if (roadFilter == kAllRoads)
        return {columns +
                    L"GET_WAY_COORD_DP c "
                    L"inner join ADM_WAY w on c.ADM_WAY_ID=w.id inner join ADM_DIRECTION d on w.ADM_DIRECTION_ID=d.id "
                    L"where d.code=? order by w.code, c.start_km, c.start_m ",
                {direction}};
    // With a road given, the sections come from a source that is split by road as well, and the
    // road is matched by its name and not its code.
    return {columns +
                L"GET_WAY_ROAD_COORD_DP c "
                L"inner join ADM_WAY w on c.ADM_WAY_ID=w.id inner join ADM_DIRECTION d on w.ADM_DIRECTION_ID=d.id "
                L"inner join ADM_ROAD r on c.ADM_ROAD_ID=r.id "
                L"where d.code=? and r.name=? order by w.code, c.start_km, c.start_m ",
            {direction, roadFilter}};
}

// The label ends with a space, which is part of the text.
std::wstring DirectionWayLabel(const std::wstring& way, const VKmRange& r) {
    return way + L" - " + KmText(r.start.km) + L" км " + TruncatedMetreText(r.start.m) + L" м : " + KmText(r.end.km) +
           L" км " + TruncatedMetreText(r.end.m) + L" м ";
}

// Finds the distance sections lying wholly inside the way section, both in coordinates and in
// period. For a way section from 12 km 100 m to 14 km 0 m, one from 12 km 150 m to 13 km 0 m is
// found, and one starting at 12 km 50 m is not. Each kilometre is bound twice, since it is
// compared once for being beyond the limit and once for being equal, where the metres decide. The
// metres are bound unrounded.
VBoundSql DirectionDistantionSectionsSql(const std::wstring& direction, const std::wstring& way,
                                         const VKmRange& section, const std::wstring& periodStart,
                                         const std::wstring& periodEnd, const std::wstring& roadFilter) {
    // The period dates go as the texts they are, for the server to read as
    // dates as it reads a quoted date.
    VBoundSql sql{
        L"select d.code, d.name, ds.start_km, ds.start_m, ds.end_km, ds.end_m, (select name from enu_dist_name where "
        L"enu_dist_name.id=d.enu_dist_name_id) "
        L"from TPL_DIST_SECTION ds, TPL_DIST_SECTION_PERIOD dsp, ADM_ROAD r, ADM_DISTANTION d, ADM_WAY w, "
        L"ADM_DIRECTION dir "
        L"where ds.ADM_DISTANTION_ID=d.id and ds.TPL_DIST_SECTION_PERIOD_ID=dsp.id and "
        L"dsp.start_date>=? and dsp.end_date<=? and d.ADM_ROAD_ID=r.id  and "
        L"dsp.ADM_WAY_ID=w.id and w.ADM_DIRECTION_ID=dir.id and dir.code=? and w.code=? and (ds.start_km>? or "
        L"ds.start_km=? and not ds.start_m<?) and (ds.end_km<? or ds.end_km=? and not ds.end_m>?)",
        {periodStart, periodEnd, direction, way, Km(section.start.km), Km(section.start.km), double(section.start.m),
         Km(section.end.km), Km(section.end.km), double(section.end.m)}};
    // Appended after all other conditions, so the road name is the last value, as its marker is
    // the last in the text.
    if (roadFilter != kAllRoads) sql = sql + (L" and r.name=" + Marker(roadFilter) + L" ");
    return sql + L"order by ds.start_km, ds.start_m";
}

std::wstring DirectionDistantionSectionLabel(const std::wstring& kindName, const std::wstring& code,
                                             const std::wstring& name, const VKmRange& r) {
    return FormatRailwayText(L"%s-%s (%s) - %d км %d м : %d км %d м",
                             {kindName, code, name, KmText(r.start.km), TruncatedMetreText(r.start.m),
                              KmText(r.end.km), TruncatedMetreText(r.end.m)});
}

VRailwayQueries WayKindQueries(int kind) {
    // A fixed text without values, which is why both queries below have empty value lists.
    const std::wstring condition = WayKindCondition(kind);
    return {{L"select s.ADM_WAY_ID as ADM_WAY_ID, s.start_km as start_km, s.start_m as start_m, s.end_km as end_km, "
            L"s.end_m as end_m, cast((select abscoord from get_abscoord_fast(s.ADM_WAY_ID, s.start_km, s.start_m, "
            L"current_date)) as integer) as start_abs,  cast((select abscoord from get_abscoord_fast(s.ADM_WAY_ID, "
            L"s.end_km, s.end_m, current_date)) as integer) as end_abs  from GET_WAY_COORD_DP s inner join ADM_WAY w "
            L"on w.id=s.ADM_WAY_ID inner join ADM_DIRECTION d on d.id=w.ADM_DIRECTION_ID where " +
                condition + L"order by d.code, w.code",
             {}},
            {kSelectRides +
                L" from MSR_TRAIL t inner join ADM_WAY w on t.ADM_WAY_ID=w.id inner join ADM_DIRECTION d on "
                L"w.ADM_DIRECTION_ID=d.id where " +
                condition + L"order by t.date_trail descending",
             {}},
            kind == 1 ? L"Станционные пути" : L"Главные пути"};
}

VRailwayQueries DirectionQueries(const std::wstring& direction, int kind) {
    // The direction code is bound once in each query, since both contain this piece. The condition
    // is pasted as text behind it and adds no values.
    const VBoundSql where = L" where d.code=" + Marker(direction) + L" and " + DirectionCondition(kind);
    return {SectionColumns(L"s.ADM_WAY_ID", L"s") + kWaySections + where + L" order by d.code, w.code",
            (kSelectDistinctRides + L" from " + kWaySections + L" inner join MSR_TRAIL t on t.ADM_WAY_ID=w.id") + where +
                (L" and " + RideOverlaps(L"s") + kNewestFirst),
            direction};
}

VRailwayQueries DirectionWayQueries(int kind, const VDataSourceEntry& way) {
    // A way section is found by direction, way and start. Its period is not part of the condition,
    // so sections of several periods that share this start all match, and a ride needs to overlap
    // just one of them.
    const VBoundSql where = L" where d.code=" + Marker(way.direction_code) + L" and w.code=" + Marker(way.way_code) +
                            (L" and " + DirectionCondition(kind) + L" and s.start_km=") +
                            Marker(Km(way.range.start.km)) + L" and s.start_m=" + Marker(RoundedMetre(way.range.start.m));
    return {SectionColumns(L"s.ADM_WAY_ID", L"s") + kWaySections + where +
                L" order by d.code, w.code, s.start_km, s.start_m",
            (kSelectDistinctRides + L" from " + kWaySections + L" inner join MSR_TRAIL t on t.ADM_WAY_ID=w.id") + where +
                (L" and " + RideOverlaps(L"s") + kNewestFirst),
            WaySectionCaption(way)};
}

VRailwayQueries DirectionDistantionSectionQueries(int kind, const VDataSourceEntry& section) {
    // The " and " is needed because DistantionSectionQueries puts its next condition directly
    // behind this text.
    return DistantionSectionQueries(section, DirectionCondition(kind) + L" and ");
}

// Gives the date in the user's format if that shows the full year, and otherwise as
// year-month-day. For 5 March 1999 "05.03.1999" is kept, while "05.03.99" becomes "1999-03-05".
// The text is later bound as a period limit in DirectionDistantionSectionsSql, where a year
// without its century could be read as another one.
std::wstring PeriodText(const VIBValue& value, const std::locale& locale) {
    std::wstring text = value.AsString(locale);
    const int type = value.GetBaseType();
    // A null has no day to take apart and other types are not dates, so both return before AsTm is
    // called.
    if (value.IsNull() || (type != VSQL_TYPE_DATE && type != VSQL_TIMESTAMP)) return text;
    const std::tm day = value.AsTm();
    if (text.find(std::to_wstring(day.tm_year + 1900)) != std::wstring::npos) return text;
    wchar_t iso[32];
    // swprintf takes its limit in wide characters, not bytes, hence the division. tm_year counts
    // from 1900 and tm_mon from 0, so March is stored as 2 and printed as 03.
    std::swprintf(iso, sizeof iso / sizeof *iso, L"%04d-%02d-%02d", day.tm_year + 1900, day.tm_mon + 1, day.tm_mday);
    return iso;
}

// ---------------------------------------------------------------------------
// Station tree

VBoundSql StationParksSql(const std::wstring& station) {
    return {L"select p.name as pName from STW_PARK p inner join ADM_STATION s on s.id=p.ADM_STATION_ID "
            L"where s.code=? "
            L"order by p.name",
            {station}};
}

VBoundSql StationWaysSql(const std::wstring& station, const std::wstring& park) {
    // The park's marker stands before the station's, so the values are listed in the reverse order
    // of the parameters.
    return {L"select sw.code from STW_WAY sw inner join STW_PARK p on p.id=sw.STW_PARK_ID "
            L"inner join ADM_STATION s on s.id=p.ADM_STATION_ID "
            L"where p.name=? and s.code=?",
            {park, station}};
}

// ---------------------------------------------------------------------------
// Section-list tree

namespace {

// The section of one list entry: its way and its kilometres and metres, cut
// toward zero.
VBoundSql ListEntrySection(const VDataSourceEntry& e) {
    // Converted once and used twice, so the coordinates returned as columns are the same ones from
    // which the absolute coordinates are computed.
    const VSqlValue startKm = Km(e.range.start.km);
    const VSqlValue startM = TruncatedMetre(e.range.start.m);
    const VSqlValue endKm = Km(e.range.end.km);
    const VSqlValue endM = TruncatedMetre(e.range.end.m);
    // Binds ten values: the four coordinates for the columns, the same four for the two lookups,
    // then the way code and the direction code. The casts give the markers in the select list a
    // type, which the server could not derive from a bare "?".
    return {L"select ADM_DIRECTION.code as direction_code, ADM_WAY.code as way_code, ADM_WAY.id as ADM_WAY_ID, "
            L"cast(? as integer) as start_km, cast(? as integer) as start_m, cast(? as integer) as end_km, "
            L"cast(? as integer) as end_m, cast ((select abscoord from get_abscoord_fast(ADM_WAY.id, ?, ?, "
            L"current_date)) as integer) as start_abs, cast ((select abscoord from get_abscoord_fast(ADM_WAY.id, ?, ?, "
            L"current_date)) as integer) as end_abs  from ADM_WAY inner join ADM_DIRECTION on "
            L"ADM_WAY.ADM_DIRECTION_ID=ADM_DIRECTION.id where ADM_WAY.code=? and ADM_DIRECTION.code=? ",
            {startKm, startM, endKm, endM, startKm, startM, endKm, endM, e.way_code, e.direction_code}};
}

}  // namespace

VRailwayQueries SectionListQueries(const VDataSourceList& list) {
    VRailwayQueries queries;
    queries.caption = FormatRailwayText(L"%s", {list.GetName()});
    // Without entries the ride query would end in a bare "where" and the section query would have
    // no select at all. The condition 1<0 gives valid statements with the usual columns and no
    // rows.
    if (list.GetCount() == 0) {
        queries.section.text =
            L"select ADM_DIRECTION.code as direction_code, ADM_WAY.code as way_code, ADM_WAY.id as ADM_WAY_ID, 0 as "
            L"start_km, 0 as start_m, 0 as end_km, 0 as end_m, 0 as start_abs, 0 as end_abs  from ADM_WAY inner join "
            L"ADM_DIRECTION on ADM_WAY.ADM_DIRECTION_ID=ADM_DIRECTION.id where 1<0 ";
        queries.ride.text = kSelectDistinctRides + kListRidesFrom + L"1<0";
        return queries;
    }
    VBoundSql rides{kSelectDistinctRides + kListRidesFrom, {}};
    // Two entries give a section query of two selects joined by "union", with 20 values, and a
    // ride query of two conditions joined by "or", with 12. The conditions need no brackets, since
    // the "and" inside each binds tighter than the "or" between them. The union also folds equal
    // entries into one row.
    for (size_t i = 0; i < list.GetCount(); ++i) {
        const VDataSourceEntry& e = list.GetEntry(i);
        if (i > 0) {
            queries.section = queries.section + L"union ";
            rides = rides + L"or ";
        }
        queries.section = queries.section + ListEntrySection(e);
        rides = rides + ListEntryRideCondition(e);
    }
    // Sorts the whole union, so the columns are named by position: direction code, way code, start
    // kilometre and start metre. Column 3, the way id, is passed over.
    queries.section = queries.section + L" order by 1, 2, 4, 5";
    queries.ride = rides;
    return queries;
}

VRailwayQueries SectionListEntryQueries(const std::wstring& listName, const VDataSourceEntry& e) {
    const VSqlValue startKm = Km(e.range.start.km);
    const VSqlValue startM = TruncatedMetre(e.range.start.m);
    const VSqlValue endKm = Km(e.range.end.km);
    const VSqlValue endM = TruncatedMetre(e.range.end.m);
    // Unlike the select made by ListEntrySection, this one returns no direction and way codes; the
    // coordinates are bound the same way, followed by way code and direction code. The caption is
    // the name of the list, not of the entry.
    return {{L"select ADM_WAY.id as ADM_WAY_ID, cast(? as integer) as start_km, cast(? as integer) as start_m, "
             L"cast(? as integer) as end_km, cast(? as integer) end_m, "
             L"cast((select abscoord from get_abscoord_fast(ADM_WAY.id, ?, ?, current_date)) as integer) as "
             L"start_abs, cast((select abscoord from get_abscoord_fast(ADM_WAY.id, ?, ?, current_date)) as "
             L"integer) as end_abs  from ADM_WAY where code=? and ADM_DIRECTION_ID=(select id from ADM_DIRECTION "
             L"where code=?) ",
             {startKm, startM, endKm, endM, startKm, startM, endKm, endM, e.way_code, e.direction_code}},
            (kSelectDistinctRides + kListRidesFrom) + ListEntryRideCondition(e), FormatRailwayText(L"%s", {listName})};
}

// Collects the text of the statements under descriptive names. Codes and coordinates travel as
// bound values and do not change the text, so dummies will do for them. The road filter, the way
// kind and the number of list entries do change it, and these are therefore passed in several
// variants.
VSqlTexts RailwayTreeStatementTexts() {
    VDataSourceEntry section;
    VDataSourceList one;
    one.Add(section);
    VDataSourceList two = one;
    // With two entries the texts contain the "union" and "or" joints, which a list of one does not
    // have.
    two.Add(section);
    VSqlTexts texts;
    // Keeps the text and drops the bound values.
    const auto add = [&](const char* name, const VBoundSql& sql) { texts.push_back({name, sql.text}); };
    const auto addQueries = [&](const char* name, const VRailwayQueries& queries) {
        add(name, queries.section);
        add(name, queries.ride);
    };
    add("distances of a road", RoadDistantionsSql(L""));
    add("distance sections of a road", RoadDistantionSectionsSql(L"", L""));
    add("ways of a direction", DirectionWaysSql(L"", kAllRoads));
    add("ways of a direction on a road", DirectionWaysSql(L"", L""));
    add("distance sections of a way", DirectionDistantionSectionsSql(L"", L"", section.range, L"", L"", kAllRoads));
    add("distance sections of a way on a road",
        DirectionDistantionSectionsSql(L"", L"", section.range, L"", L"", L""));
    add("parks of a station", StationParksSql(L""));
    add("ways of a park", StationWaysSql(L"", L""));
    addQueries("whole database", WholeDatabaseQueries());
    addQueries("road", RoadQueries(L"", L""));
    addQueries("distance of a road", RoadDistantionQueries(L"", L"", L"", L""));
    addQueries("distance section of a road", RoadDistantionSectionQueries(L"", L"", L"", section));
    // Kinds 0 to 2 reach both branches of WayKindCondition and DirectionCondition, including kind
    // 2, on which they differ.
    for (int kind = 0; kind < 3; ++kind) {
        addQueries("way kind", WayKindQueries(kind));
        addQueries("direction", DirectionQueries(L"", kind));
        addQueries("way section of a direction", DirectionWayQueries(kind, section));
        addQueries("distance section of a direction", DirectionDistantionSectionQueries(kind, section));
    }
    addQueries("empty section list", SectionListQueries(VDataSourceList()));
    addQueries("section list of one", SectionListQueries(one));
    addQueries("section list of two", SectionListQueries(two));
    addQueries("section list entry", SectionListEntryQueries(L"", section));
    return texts;
}
