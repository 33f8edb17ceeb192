#pragma once
// The current period of a way named by its direction-way text: the direction
// code, " - " and the way code, as (d.CODE || ' - ' || w.CODE) forms it. A
// period is current from its first day to its last day, both included (the
// rule of wayqueries.h).
#include <functional>
#include <memory>
#include <string>

#include "dblib/dblib.h"

// The ids of the way's current periods in the period table (marker: the
// way's text).
std::wstring CurrentPeriodByWayTextSql(const std::wstring& table);
// The END_DATE of the way's latest period that ended before today (marker:
// the way's text).
std::wstring LastEndedPeriodByWayTextSql(const std::wstring& table);

// What a clerk reads of a way that holds several current periods in a table
// (an earlier build could make a second): none is chosen, the way's data of
// the table is not loaded, and how to leave one. `way` as the import names
// ways ("1001-1").
std::wstring SeveralCurrentPeriodsText(const std::wstring& way, const std::wstring& table);

// Supplies the ADM_WAY id of the way, found or created; false when the way
// cannot be had.
using VWayIdSource = std::function<bool(std::wstring& wayId)>;

// The id of the way's one current period in the table. Without one, the way
// comes from `wayId` and a period is created from the day after the latest
// one that ended before today (or from 1970-01-01) to 9999-12-31, then
// looked up again. False, with the id empty, when the way cannot be had, when
// the way has several current periods (logged; nothing is created) or when
// the lookup after the insert does not give exactly one. Database errors
// reach the caller.
bool FindOrCreateCurrentPeriod(const std::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction,
                               std::wstring& periodId, const std::wstring& table, const std::wstring& wayText,
                               const VWayIdSource& wayId);
