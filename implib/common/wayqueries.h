#pragma once
// The SQL texts about ways, directions and their periods. Each builder takes
// the texts as they come and doubles their apostrophes itself. A period is
// current from its first day to its last day, both included: the one rule of
// every import (EKASUI, KVL-P, CSV).
#include <cstdint>
#include <optional>
#include <string>

// The condition of a current period of the table aliased "a".
extern const wchar_t* const kCurrentPeriodCondition;

// The first ADM_ROAD id of a road code: whether the road exists.
std::wstring RoadCheckQuery(const std::wstring& roadCode);
std::wstring InsertRoadSql(const std::wstring& roadCode, const std::wstring& name);

// The ADM_WAY id of a direction code and a way code.
std::wstring AdmWayIdQuery(const std::wstring& directionCode, const std::wstring& wayCode);
std::wstring DirectionIdQuery(const std::wstring& directionCode);
std::wstring InsertDirectionSql(const std::wstring& directionCode, const std::wstring& name, std::int32_t type);
// `directionId` must be an integer text (checked by the caller).
std::wstring InsertWaySql(const std::wstring& wayCode, const std::wstring& directionId);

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

// The ids of the way's current periods.
std::wstring CurrentPeriodQuery(const VPeriodTable& period, const std::wstring& directionCode,
                                const std::wstring& wayCode);
// The END_DATE of the way's latest period that ended before today.
std::wstring LastEndedPeriodQuery(const VPeriodTable& period, const std::wstring& directionCode,
                                  const std::wstring& wayCode);
// A period from `startExpression` (an SQL date expression) to 9999-12-31;
// `wayId` must be an integer text.
std::wstring InsertPeriodSql(const VPeriodTable& period, const std::wstring& wayId,
                             const std::wstring& startExpression);
// The start of a new period: '1970-01-01' without an earlier end, else the
// day after the ISO date `lastEnd` ("YYYY-MM-DD").
std::wstring PeriodStartExpression(const std::wstring& lastEnd);

// The way's period of exactly these dates, and its creation.
std::wstring DatedPeriodQuery(const std::wstring& table, const std::wstring& directionCode,
                              const std::wstring& wayCode, const std::wstring& startDate,
                              const std::wstring& endDate);
std::wstring InsertDatedPeriodSql(const std::wstring& table, const std::wstring& wayId,
                                  const std::wstring& startDate, const std::wstring& endDate);
