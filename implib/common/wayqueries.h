#pragma once
// The SQL texts about ways, directions and their periods, with "?" markers
// for every value. A period is current from its first day to its last day,
// both included: the one rule of every import (EKASUI, KVL-P, CSV).
#include <cstdint>
#include <ctime>
#include <memory>
#include <optional>
#include <set>
#include <string>

#include "dblib/dblib.h"

class VIBSqlStatement;

// The condition of a current period of the table aliased "a".
extern const wchar_t* const kCurrentPeriodCondition;

// The first ADM_ROAD id of a road code (marker: the code): whether the road exists.
extern const wchar_t* const kRoadIdSql;
// Markers: the code and the name.
extern const wchar_t* const kInsertRoadSql;
// The ADM_WAY id of a direction code and a way code (markers: the codes).
extern const wchar_t* const kAdmWayIdSql;
// Marker: the direction code.
extern const wchar_t* const kDirectionIdSql;
// Every direction code of the database: what an import that writes every
// direction holds.
extern const wchar_t* const kDirectionCodesSql;
// The codes of the directions whose ways have sections of a unit of the
// road (a distance, ПЧУ, ПД or ПДБ): what an import that replaces the road's
// units holds. Marker: the road code.
extern const wchar_t* const kRoadSectionDirectionCodesSql;
// Markers: the code, the name and the direction type.
extern const wchar_t* const kInsertDirectionSql;
// Markers: the way code and the direction id.
extern const wchar_t* const kInsertWaySql;

// A period key: a period table's name, or one of the speed keys
// "___SPEED_SAPSAN___" (train type 4), "___SPEED_STRIJ___" (5),
// "___SPEED_LASTOCHKA___" (6), "___SPEED_ALLEGRO___" (7) and
// "___SPEED_ALLEGRO_NK___" (8), which stand for the rows of
// APR_SPEED_TR_PERIOD of that train type.
struct VPeriodTable {
    std::wstring table;
    std::optional<std::int32_t> trainType;
};
VPeriodTable ResolvePeriodKey(const std::wstring& key);

// The ids of the way's current periods. Markers: the direction code, the way
// code and, for a train type, the type (BindWayPeriod sets them).
std::wstring CurrentPeriodSql(const VPeriodTable& period);
// The END_DATE of the way's latest period that ended before today; the
// markers of CurrentPeriodSql.
std::wstring LastEndedPeriodSql(const VPeriodTable& period);
void BindWayPeriod(VIBSqlStatement& statement, const VPeriodTable& period, const std::wstring& directionCode,
                   const std::wstring& wayCode);
// A period from a start day to 9999-12-31. Markers: the way id, the start
// day and, for a train type, the type (BindInsertPeriod sets them).
std::wstring InsertPeriodSql(const VPeriodTable& period);
void BindInsertPeriod(VIBSqlStatement& statement, const VPeriodTable& period, std::int32_t wayId,
                      const std::tm& start);
// The start of a new period: 1970-01-01 without an earlier end, else the day
// after the ISO date `lastEnd` ("YYYY-MM-DD").
std::tm PeriodStart(const std::wstring& lastEnd);

// The way's period of exactly these dates (markers: the direction code, the
// way code, the start and end dates), and its creation (markers: the way id,
// the start and end dates).
std::wstring DatedPeriodSql(const std::wstring& table);
std::wstring InsertDatedPeriodSql(const std::wstring& table);

// The section periods no section uses any more, of the ways of the
// directions (every direction when unset), every level (ПДБ, ПД, ПЧУ,
// distance), deleted in the transaction.
void DeleteEmptySectionPeriods(const std::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction,
                               const std::optional<std::set<std::wstring>>& directions);

// The texts above, for every period table the imports name.
VSqlTexts WayStatementTexts();
