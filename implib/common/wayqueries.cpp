#include "implib/common/wayqueries.h"

#include "implib/common/importvalues.h"

const wchar_t* const kCurrentPeriodCondition = L"a.START_DATE <= CURRENT_DATE and CURRENT_DATE <= a.END_DATE";

namespace {

// The period rows of one way: the joins and the codes.
std::wstring WayPeriodRows(const std::wstring& select, const std::wstring& table,
                           const std::wstring& directionCode, const std::wstring& wayCode) {
    return select + L" FROM " + table +
           L" a inner join ADM_WAY w on w.id=a.ADM_WAY_ID inner join ADM_DIRECTION d on "
           L"d.id=w.ADM_DIRECTION_ID where d.CODE = " +
           SqlTextLiteral(directionCode) + L" and w.CODE = " + SqlTextLiteral(wayCode);
}

std::wstring TrainCondition(const VPeriodTable& period) {
    return period.trainType ? L" and a.ENU_TYPE_TRAIN_ID = " + std::to_wstring(*period.trainType) : L"";
}

}  // namespace

std::wstring RoadCheckQuery(const std::wstring& roadCode) {
    return L"select first 1 ID from ADM_ROAD where CODE = " + SqlTextLiteral(roadCode);
}

std::wstring InsertRoadSql(const std::wstring& roadCode, const std::wstring& name) {
    return L"insert into ADM_ROAD(code, name) values(" + SqlTextLiteral(roadCode) + L", " + SqlTextLiteral(name) + L")";
}

std::wstring AdmWayIdQuery(const std::wstring& directionCode, const std::wstring& wayCode) {
    return L"SELECT FIRST 1 w.ID FROM ADM_WAY w inner join ADM_DIRECTION d on d.ID = w.ADM_DIRECTION_ID where "
           L"(d.CODE =" +
           SqlTextLiteral(directionCode) + L" AND w.CODE = " + SqlTextLiteral(wayCode) + L")";
}

std::wstring DirectionIdQuery(const std::wstring& directionCode) {
    return L"select FIRST 1 ID from ADM_DIRECTION where CODE = " + SqlTextLiteral(directionCode);
}

std::wstring InsertDirectionSql(const std::wstring& directionCode, const std::wstring& name, std::int32_t type) {
    return L"insert into ADM_DIRECTION(code, name, enu_dir_type_id) values(" + SqlTextLiteral(directionCode) + L", " +
           SqlTextLiteral(name) + L", " + std::to_wstring(type) + L")";
}

std::wstring InsertWaySql(const std::wstring& wayCode, const std::wstring& directionId) {
    return L"insert into ADM_WAY(code, adm_direction_id) values(" + SqlTextLiteral(wayCode) + L", " + directionId +
           L")";
}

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

std::wstring CurrentPeriodQuery(const VPeriodTable& period, const std::wstring& directionCode,
                                const std::wstring& wayCode) {
    return WayPeriodRows(L"SELECT a.ID", period.table, directionCode, wayCode) + L" and " +
           kCurrentPeriodCondition + TrainCondition(period);
}

std::wstring LastEndedPeriodQuery(const VPeriodTable& period, const std::wstring& directionCode,
                                  const std::wstring& wayCode) {
    return WayPeriodRows(L"SELECT FIRST 1 a.END_DATE", period.table, directionCode, wayCode) +
           L" and a.END_DATE < CURRENT_DATE" + TrainCondition(period) + L" ORDER BY END_DATE DESC";
}

std::wstring InsertPeriodSql(const VPeriodTable& period, const std::wstring& wayId,
                             const std::wstring& startExpression) {
    if (period.trainType)
        return L"insert into APR_SPEED_TR_PERIOD(adm_way_id, start_date, end_date, enu_type_train_id) values(" +
               wayId + L", " + startExpression + L", '9999-12-31', " + std::to_wstring(*period.trainType) + L")";
    return L"insert into " + period.table + L"(adm_way_id, start_date, end_date) values(" + wayId + L", " +
           startExpression + L", '9999-12-31')";
}

std::wstring PeriodStartExpression(const std::wstring& lastEnd) {
    if (lastEnd.empty()) return L"'1970-01-01'";
    return L"DATEADD(DAY, 1, CAST(" + SqlTextLiteral(lastEnd) + L" AS DATE))";
}

std::wstring DatedPeriodQuery(const std::wstring& table, const std::wstring& directionCode,
                              const std::wstring& wayCode, const std::wstring& startDate,
                              const std::wstring& endDate) {
    return WayPeriodRows(L"SELECT a.ID", table, directionCode, wayCode) + L" and a.START_DATE = " +
           SqlTextLiteral(startDate) + L" and a.END_DATE = " + SqlTextLiteral(endDate);
}

std::wstring InsertDatedPeriodSql(const std::wstring& table, const std::wstring& wayId,
                                  const std::wstring& startDate, const std::wstring& endDate) {
    return L"insert into " + table + L"(adm_way_id, start_date, end_date) values(" + wayId + L", " +
           SqlTextLiteral(startDate) + L", " + SqlTextLiteral(endDate) + L")";
}
