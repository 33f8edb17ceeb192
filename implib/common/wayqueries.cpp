/*
 * Builds the SQL for roads, directions, ways and their periods, and binds values in the order of
 * the markers. A period key first goes through ResolvePeriodKey; the resulting VPeriodTable must
 * then be given both to the function that builds the text and to the one that binds it, because
 * its train type decides whether there is one more marker. DeleteEmptySectionPeriods is the one
 * function here that executes statements, and it leaves the commit to its caller.
 */
#include "implib/common/wayqueries.h"

#include <cstdio>
#include <vector>

#include "dblib/dblib.h"
#include "implib/common/importvalues.h"

const wchar_t* const kCurrentPeriodCondition = L"a.START_DATE <= CURRENT_DATE and CURRENT_DATE <= a.END_DATE";

const wchar_t* const kRoadIdSql = L"select first 1 ID from ADM_ROAD where CODE = ?";
const wchar_t* const kInsertRoadSql = L"insert into ADM_ROAD(code, name) values(?, ?)";
const wchar_t* const kAdmWayIdSql =
    L"SELECT FIRST 1 w.ID FROM ADM_WAY w inner join ADM_DIRECTION d on d.ID = w.ADM_DIRECTION_ID where "
    L"(d.CODE =? AND w.CODE = ?)";
const wchar_t* const kDirectionIdSql = L"select FIRST 1 ID from ADM_DIRECTION where CODE = ?";
const wchar_t* const kDirectionCodesSql = L"select code from adm_direction;";
// Each branch of the union climbs from its own level to the distance: a pchu names it directly, a
// pd goes through its pchu, a pdb through its pd and pchu. The road's distances are selected once
// at the top, so a single marker serves all four branches, and union drops repeated codes.
const wchar_t* const kRoadSectionDirectionCodesSql =
    L"with road_units as (select d.id from adm_distantion d inner join adm_road r on r.id = d.adm_road_id "
    L"where r.code = ?) "
    L"select dir.code from tpl_dist_section s inner join tpl_dist_section_period p on "
    L"p.id = s.tpl_dist_section_period_id inner join adm_way w on w.id = p.adm_way_id inner join adm_direction dir on "
    L"dir.id = w.adm_direction_id where s.adm_distantion_id in (select id from road_units) "
    L"union select dir.code from tpl_pchu_section s inner join tpl_pchu_section_period p on "
    L"p.id = s.tpl_pchu_section_period_id inner join adm_way w on w.id = p.adm_way_id inner join adm_direction dir on "
    L"dir.id = w.adm_direction_id inner join adm_pchu u on u.id = s.adm_pchu_id "
    L"where u.adm_distantion_id in (select id from road_units) "
    L"union select dir.code from tpl_pd_section s inner join tpl_pd_section_period p on "
    L"p.id = s.tpl_pd_section_period_id inner join adm_way w on w.id = p.adm_way_id inner join adm_direction dir on "
    L"dir.id = w.adm_direction_id inner join adm_pd pd on pd.id = s.adm_pd_id inner join adm_pchu u on "
    L"u.id = pd.adm_pchu_id where u.adm_distantion_id in (select id from road_units) "
    L"union select dir.code from tpl_pdb_section s inner join tpl_pdb_section_period p on "
    L"p.id = s.tpl_pdb_section_period_id inner join adm_way w on w.id = p.adm_way_id inner join adm_direction dir on "
    L"dir.id = w.adm_direction_id inner join adm_pdb b on b.id = s.adm_pdb_id inner join adm_pd pd on "
    L"pd.id = b.adm_pd_id inner join adm_pchu u on u.id = pd.adm_pchu_id "
    L"where u.adm_distantion_id in (select id from road_units)";
const wchar_t* const kInsertDirectionSql = L"insert into ADM_DIRECTION(code, name, enu_dir_type_id) values(?, ?, ?)";
const wchar_t* const kInsertWaySql = L"insert into ADM_WAY(code, adm_direction_id) values(?, ?)";

namespace {

// The period rows of one way: the joins and the markers of the codes.
std::wstring WayPeriodRows(const std::wstring& select, const std::wstring& table) {
    // The table name is joined into the text because a marker can stand only for a value. Callers
    // append further conditions to the where clause, so their markers come after the direction and
    // the way.
    return select + L" FROM " + table +
           L" a inner join ADM_WAY w on w.id=a.ADM_WAY_ID inner join ADM_DIRECTION d on "
           L"d.id=w.ADM_DIRECTION_ID where d.CODE = ? and w.CODE = ?";
}

std::wstring TrainCondition(const VPeriodTable& period) {
    return period.trainType ? L" and a.ENU_TYPE_TRAIN_ID = ?" : L"";
}

}  // namespace

// The key is compared exactly, and one that matches no speed key is taken as a table name.
// "___SPEED_STRIJ___" gives APR_SPEED_TR_PERIOD with type 5, while "APR_CROSSTIE_PERIOD" gives
// itself without a type.
VPeriodTable ResolvePeriodKey(const std::wstring& key) {
    static const struct {
        const wchar_t* key;
        std::int32_t trainType;
    } speeds[] = {
        {L"___SPEED_SAPSAN___", 4},  {L"___SPEED_STRIJ___", 5},      {L"___SPEED_LASTOCHKA___", 6},
        {L"___SPEED_ALLEGRO___", 7}, {L"___SPEED_ALLEGRO_NK___", 8},
    };
    for (const auto& speed : speeds)
        if (key == speed.key) return {L"APR_SPEED_TR_PERIOD", speed.trainType};
    return {key, std::nullopt};
}

std::wstring CurrentPeriodSql(const VPeriodTable& period) {
    return WayPeriodRows(L"SELECT a.ID", period.table) + L" and " + kCurrentPeriodCondition + TrainCondition(period);
}

// A period that ends today still counts as current, so the comparison is strict and the two
// queries never return the same period. The descending order makes FIRST 1 pick the latest end.
std::wstring LastEndedPeriodSql(const VPeriodTable& period) {
    return WayPeriodRows(L"SELECT FIRST 1 a.END_DATE", period.table) + L" and a.END_DATE < CURRENT_DATE" +
           TrainCondition(period) + L" ORDER BY END_DATE DESC";
}

// The train type goes last because TrainCondition adds its marker after those of the direction and
// the way.
void BindWayPeriod(VIBSqlStatement& statement, const VPeriodTable& period, const std::wstring& directionCode,
                   const std::wstring& wayCode) {
    if (period.trainType)
        statement.SetAll(directionCode, wayCode, *period.trainType);
    else
        statement.SetAll(directionCode, wayCode);
}

// The speed table has to be the one ResolvePeriodKey returns, as its name is written out here.
std::wstring InsertPeriodSql(const VPeriodTable& period) {
    if (period.trainType)
        return L"insert into APR_SPEED_TR_PERIOD(adm_way_id, start_date, end_date, enu_type_train_id) values(?, ?, "
               L"'9999-12-31', ?)";
    return L"insert into " + period.table + L"(adm_way_id, start_date, end_date) values(?, ?, '9999-12-31')";
}

// Marker positions count from 0; position 2 exists only in the text with a train type.
void BindInsertPeriod(VIBSqlStatement& statement, const VPeriodTable& period, std::int32_t wayId,
                      const std::tm& start) {
    statement.SetInt32(0, wayId);
    statement.SetDate(1, start);
    if (period.trainType) statement.SetInt32(2, *period.trainType);
}

// For "2023-12-31" the fields become year 123, month 11 and day 32, which normalise to 2024-01-01.
std::tm PeriodStart(const std::wstring& lastEnd) {
    std::tm day{};
    day.tm_year = 70;
    day.tm_mday = 1;
    int year = 0, month = 0, date = 0;
    // The fields of the default day are changed only after all three numbers are read, so an empty
    // or malformed text gives 1970-01-01. Text after the third number is ignored.
    if (std::swscanf(lastEnd.c_str(), L"%d-%d-%d", &year, &month, &date) != 3) return day;
    // A tm counts years from 1900 and months from 0.
    day.tm_year = year - 1900;
    day.tm_mon = month - 1;
    day.tm_mday = date + 1;
    // Past the month's last day the calendar carries over.
    const time_t at = timegm(&day);
    // Both conversions work in UTC, so the local time zone cannot shift the date.
    gmtime_r(&at, &day);
    return day;
}

// Both dates must match, so a period that merely overlaps them is not found.
std::wstring DatedPeriodSql(const std::wstring& table) {
    return WayPeriodRows(L"SELECT a.ID", table) + L" and a.START_DATE = ? and a.END_DATE = ?";
}

std::wstring InsertDatedPeriodSql(const std::wstring& table) {
    return L"insert into " + table + L"(adm_way_id, start_date, end_date) values(?, ?, ?)";
}

namespace {

// Name fragments, from the smallest unit to the largest: "pd" yields tpl_pd_section_period and
// tpl_pd_section.
const wchar_t* const kSectionLevels[] = {L"pdb", L"pd", L"pchu", L"dist"};

// Marker: the direction code.
std::wstring EmptySectionPeriodsSql(const std::wstring& level) {
    return L"delete from tpl_" + level + L"_section_period p where p.adm_way_id in (select w.id from adm_way w "
           L"inner join adm_direction d on d.id = w.adm_direction_id where d.code = ?) and not exists (select s.id "
           L"from tpl_" + level + L"_section s where s.tpl_" + level + L"_section_period_id = p.id)";
}

}  // namespace

// An unset `directions` means all codes in the database, but an empty set deletes nothing. Call it
// after the sections have been removed, since a period that still has one is kept.
void DeleteEmptySectionPeriods(const std::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction,
                               const std::optional<std::set<std::wstring>>& directions) {
    std::vector<std::wstring> codes;
    if (directions)
        codes.assign(directions->begin(), directions->end());
    else
        QueryColumn(database, transaction, std::wstring(kDirectionCodesSql), codes);
    for (const wchar_t* level : kSectionLevels) {
        // The level changes table names, so each level needs its own statement; the direction is
        // only a marker and is bound again for each run.
        VIBSqlStatement statement(database, transaction, EmptySectionPeriodsSql(level));
        for (const std::wstring& direction : codes) {
            statement.SetAll(direction);
            statement.Execute();
        }
    }
}

VSqlTexts WayStatementTexts() {
    VSqlTexts texts = {
        {"kRoadIdSql", kRoadIdSql},
        {"kInsertRoadSql", kInsertRoadSql},
        {"kAdmWayIdSql", kAdmWayIdSql},
        {"kDirectionIdSql", kDirectionIdSql},
        {"kDirectionCodesSql", kDirectionCodesSql},
        {"kRoadSectionDirectionCodesSql", kRoadSectionDirectionCodesSql},
        {"kInsertDirectionSql", kInsertDirectionSql},
        {"kInsertWaySql", kInsertWaySql},
    };
    // One plain table and one speed key yield both forms of the period texts, without and with the
    // train type marker. Names therefore repeat in the list and cannot serve as unique keys.
    for (const VPeriodTable& period : {VPeriodTable{L"APR_CROSSTIE_PERIOD", std::nullopt}, ResolvePeriodKey(L"___SPEED_SAPSAN___")}) {
        texts.push_back({"CurrentPeriodSql", CurrentPeriodSql(period)});
        texts.push_back({"LastEndedPeriodSql", LastEndedPeriodSql(period)});
        texts.push_back({"InsertPeriodSql", InsertPeriodSql(period)});
    }
    for (const wchar_t* level : kSectionLevels) texts.push_back({"EmptySectionPeriodsSql", EmptySectionPeriodsSql(level)});
    texts.push_back({"DatedPeriodSql", DatedPeriodSql(L"APR_SPEED_PERIOD")});
    texts.push_back({"InsertDatedPeriodSql", InsertDatedPeriodSql(L"APR_SPEED_PERIOD")});
    return texts;
}
