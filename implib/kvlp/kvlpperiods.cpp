/*
 * Finds the period that the rows of a way belong to, creates it where the way has none, and
 * empties it when the import clears data. Workers come in through KVLP_GetWayPeriod, which answers
 * from the cache or, at the first look-up of a way, calls KVLP_FindOrCreateCurrentPeriod and keeps
 * the result, a failure included. Queries, insert and deletion run in the transaction the caller
 * passes. The summary in the context is shared, so it is changed here under its mutex.
 */
#include "implib/kvlp/kvlpperiods.h"

#include <cwctype>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "dblib/dblib.h"
#include "implib/common/currentperiod.h"
#include "implib/common/identityclash.h"
#include "implib/common/importvalues.h"
#include "implib/common/isodatequery.h"
#include "implib/kvlp/kvlpimportcontext.h"
#include "implib/kvlp/kvlpnumbers.h"
#include "implib/kvlp/kvlpsrvreporter.h"
#include "implib/common/wayqueries.h"

namespace {

// The ids of the way's current periods; a failed query is logged and gives
// none.
bool ReadCurrentPeriods(VIBSqlStatement& query, const wchar_t* failure, std::vector<std::wstring>& ids) {
    // A caller that uses its list twice must see nothing of the earlier result.
    ids.clear();
    try {
        QueryBoundColumn(query, ids);
        return true;
    } catch (const VException& e) {
        VLogStream(4) << failure << e.GetFullText();
        return false;
    } catch (const std::exception& e) {
        VLogStream(4) << failure << e.what();
        return false;
    }
}

// The one id of the list; false otherwise, several ids told in the results
// and the log.
bool SinglePeriodId(VKVLPImportContext& context, const std::vector<std::wstring>& ids, std::wstring& id,
                    const VPeriodTable& period, const std::wstring& directionCode, const std::wstring& wayCode) {
    // No id, or one empty id, gives false without a word here; telling it is left to the caller.
    if (ids.size() == 1 && !ids.front().empty()) {
        id = ids.front();
        return true;
    }
    if (ids.size() > 1) {
        const std::wstring text = SeveralCurrentPeriodsText(directionCode + L"-" + wayCode, period.table);
        VLogStream(1) << text;
        std::lock_guard<std::mutex> lock(context.m_summaryMutex);
        context.m_importSummary += L" • " + text + L"\n";
    }
    return false;
}

}  // namespace

std::wstring KVLP_NotHeldText(const VKVLPImportContext& context, const std::wstring& directionCode) {
    return context.RowsNotLoadedText(directionCode, L"импорт его не держит");
}

// The search and the addition share one lock, or two workers could both miss the text and add it
// twice.
void KVLP_TellOnce(VKVLPImportContext& context, const std::wstring& text) {
    std::lock_guard<std::mutex> lock(context.m_summaryMutex);
    // Searched with its bullet and line end, so a text that is only the beginning of a longer line
    // does not count as told.
    if (context.m_importSummary.find(L" • " + text + L"\n") != std::wstring::npos) return;
    VLogStream(1) << text;
    context.m_importSummary += L" • " + text + L"\n";
}

VPeriodTable PeriodTableOf(const std::wstring& key) {
    VPeriodTable period = ResolvePeriodKey(key);
    // TPL_SWITCH gives TPL_SWITCH_PERIOD. A key with a train type keeps the table that
    // ResolvePeriodKey found.
    if (!period.trainType) period.table = key + L"_PERIOD";
    return period;
}

// For TPL_SWITCH this is "delete from TPL_SWITCH where TPL_SWITCH_PERIOD_ID = ?". A fast-train key
// is no table name, so its data table is written out.
std::wstring ClearPeriodSql(const VPeriodTable& period, const std::wstring& key) {
    const std::wstring dataTable = period.trainType ? L"APR_SPEED_TR" : key;
    return L"delete from " + dataTable + L" where " + period.table + L"_ID = ?";
}

bool KVLP_FindOrCreateCurrentPeriod(VKVLPImportContext& context, std::wstring& periodId,
                                    const std::wstring& directionCode, const std::wstring& wayCode,
                                    const std::wstring& key, VIBTransaction& transaction) {
    periodId.clear();
    if (!context.HoldsDirection(directionCode)) return false;
    const VPeriodTable period = PeriodTableOf(key);
    // Stays bound to the way, as it runs a second time after the insert.
    VIBSqlStatement current(context.m_database, transaction, CurrentPeriodSql(period));
    BindWayPeriod(current, period, directionCode, wayCode);
    std::vector<std::wstring> ids;
    if (!ReadCurrentPeriods(current, L"PeriodProcessing.GetRowID.1: ", ids)) return false;
    // Returns for several ids too, so a way with doubled periods does not get one more.
    if (!ids.empty()) return SinglePeriodId(context, ids, periodId, period, directionCode, wayCode);

    // The keys of the map have blanks around the dash, unlike the way in the messages: "101 - 1"
    // against "101-1".
    const auto way = context.m_directionWays.find(directionCode + L" - " + wayCode);
    if (way == context.m_directionWays.end()) {
        KVLP_TellOnce(context, L"строки пути " + directionCode + L"-" + wayCode + L" не загружены в таблицу " + key +
                                   L": пути нет в базе данных");
        return false;
    }

    // The start of the new period is worked out from this date. After a failed read the function
    // gives up, because an empty date would pass for a way with no ended period.
    std::wstring lastEnd;
    try {
        VIBSqlStatement query(context.m_database, transaction, LastEndedPeriodSql(period));
        BindWayPeriod(query, period, directionCode, wayCode);
        lastEnd = QueryIsoDate(query);
    } catch (const VException& e) {
        VLogStream(4) << L"PeriodDB.GetSingleField: VException: " << e.GetFullText();
        return false;
    } catch (const std::exception& e) {
        VLogStream(1) << L"PeriodDB.GetSingleField: " << e.what();
        return false;
    }
    VIBSqlStatement insert(context.m_database, transaction, InsertPeriodSql(period));
    BindInsertPeriod(insert, period, way->second, PeriodStart(lastEnd));
    // No handler surrounds the insert, so its errors go to the caller, unlike those of the
    // queries.
    InsertWithFreshId(context.m_database, transaction, WStringToString(period.table), [&insert] { insert.Execute(); });
    // The id is read back with the first query, so the new period also has to be the only current
    // one.
    if (!ReadCurrentPeriods(current, L"PeriodDB.GetRowID.2: ", ids)) return false;
    return SinglePeriodId(context, ids, periodId, period, directionCode, wayCode);
}

bool KVLP_GetWayPeriod(VKVLPImportContext& context, std::int32_t& periodId, const std::wstring& directionCode,
                       const std::wstring& wayCode, const std::wstring& key, VIBTransaction& transaction,
                       VKVLPPeriodCache& cache, VKVLPSrvReporter& reporter) {
    // The cache key leaves out the data table, so a worker needs a separate cache for each period
    // key, or one table would get the period ids of another.
    const std::wstring wayKey = directionCode + L" - " + wayCode;
    if (const auto cached = cache.find(wayKey); cached != cache.end()) {
        // The failure was told at the first look-up; further rows of the way are turned away in
        // silence.
        if (cached->second == -1) return false;
        periodId = cached->second;
        return true;
    }
    // A direction the import does not hold (not read from the package
    // before the import): its rows are not loaded, and the results tell it once.
    if (!context.HoldsDirection(directionCode)) {
        const std::wstring text = KVLP_NotHeldText(context, directionCode);
        reporter.Report('E', -6, text, L"", L"", "", L"");
        KVLP_TellOnce(context, text);
        cache.emplace(wayKey, -1);
        return false;
    }
    // The fast-train keys stand for APR_SPEED_TR and its period table.
    const VPeriodTable period = PeriodTableOf(key);
    const std::wstring& periodTable = period.table;

    std::wstring idText;
    const bool found = KVLP_FindOrCreateCurrentPeriod(context, idText, directionCode, wayCode, key, transaction);
    // An id that does not read as a 32-bit integer counts as a failure, just as a missing one
    // does, but gets its own text with the id in it.
    const std::optional<std::int32_t> id = found ? ReadKVLPInteger(idText) : std::nullopt;
    if (!id) {
        std::wstring text;
        if (found) {
            text = FormatText(L"Не удалось определить период %s_id = %s пути %s направления %s. Данные этого пути не "
                              L"загружены в таблицу %s",
                              {Lower(periodTable), idText, wayCode, directionCode, key});
            VLogStream(4) << L"WROND PERIOD ID: " << idText;
        } else {
            text = FormatText(L"Не удалось определить период %s_id пути %s направления %s. Данные этого пути не "
                              L"загружены в таблицу %s",
                              {Lower(periodTable), wayCode, directionCode, key});
            VLogStream(1) << text;
        }
        reporter.Report('E', -6, text, L"", L"", "", L"");
        cache.emplace(wayKey, -1);
        return false;
    }
    // This entry is what limits the deletion below to once per way: later rows return from the
    // cache above, so rows inserted since then are not deleted.
    cache.emplace(wayKey, *id);
    if (context.m_clearData) ExecuteBound(context.m_database, transaction, ClearPeriodSql(period, key), *id);
    periodId = *id;
    return true;
}
