#pragma once
// The current period of a way for the KVL-P package import: found, or
// created when the way has none, in the worker's transaction.
//
// A period key is the name of a data table (its period table is the key
// followed by "_PERIOD", referred to by the column named like the period
// table followed by "_ID"), or one of the five fast-train keys of
// ResolvePeriodKey, which stand for the rows of APR_SPEED_TR under the
// APR_SPEED_TR_PERIOD rows of one train type.
#include <cstdint>
#include <map>
#include <string>

#include "dblib/dblib.h"
#include "implib/common/wayqueries.h"

class VKVLPImportContext;
class VKVLPSrvReporter;

// Direction code + " - " + way code to the period id, or -1 once the look-up
// failed for the way; one per key and worker run.
using VKVLPPeriodCache = std::map<std::wstring, std::int32_t>;

// What keeps rows out, told once in the results and the log.
void KVLP_TellOnce(VKVLPImportContext& context, const std::wstring& text);
// "строки направления … не загружены: " and why, of a direction the import
// does not hold (VImportContext::RowsNotLoadedText).
std::wstring KVLP_NotHeldText(const VKVLPImportContext& context, const std::wstring& directionCode);

// The period table of a key; the fast-train keys keep their train type.
VPeriodTable PeriodTableOf(const std::wstring& key);
// The deletion of a period's rows from the key's data table (marker: the
// period id).
std::wstring ClearPeriodSql(const VPeriodTable& period, const std::wstring& key);

// The id text of the way's current period (first and last day included).
// Without one, a period is created from the day after the latest one that
// ended before today, or from 1970-01-01, to 9999-12-31 for the way of the
// context's way map, and found again. False when the way's direction is not
// one the import holds, the way is not in the map, the latest end cannot be
// read, or the way has more than one current period (logged; nothing is
// created then). Other server errors reach the caller.
bool KVLP_FindOrCreateCurrentPeriod(VKVLPImportContext& context, std::wstring& periodId,
                                    const std::wstring& directionCode, const std::wstring& wayCode,
                                    const std::wstring& key, VIBTransaction& transaction);

// The id of the way's current period through the cache. The first look-up
// of a way reports its failure (E -6, logged) and, when the context clears
// data, deletes the period's rows of the data table; later ones only read
// the cache. Server errors reach the caller.
bool KVLP_GetWayPeriod(VKVLPImportContext& context, std::int32_t& periodId, const std::wstring& directionCode,
                       const std::wstring& wayCode, const std::wstring& key, VIBTransaction& transaction,
                       VKVLPPeriodCache& cache, VKVLPSrvReporter& reporter);
