#include "implib/common/currentperiod.h"

#include <vector>

#include "baselib/log.h"
#include "baselib/vtime.h"
#include "dblib/datahandler.h"
#include "dblib/helperqueries.h"
#include "dblib/sqltext.h"
#include "implib/common/importvalues.h"
#include "implib/common/wayqueries.h"

namespace {

// The period rows of a table joined to their way and direction.
const wchar_t* const kWayPeriodJoin =
    L" a inner join ADM_WAY w on w.id=a.ADM_WAY_ID inner join ADM_DIRECTION d on d.id=w.ADM_DIRECTION_ID";

std::wstring WayTextCondition(const std::wstring& wayText) {
    return L"where (d.CODE || ' - ' || w.CODE) = " + SqlTextLiteral(wayText);
}

// The one id of the current-period query; false, logged when there are
// several, otherwise.
bool SingleCurrentPeriod(const std::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction,
                         const std::wstring& query, std::wstring& periodId, const std::wstring& table,
                         const std::wstring& wayText, bool& several) {
    std::vector<std::wstring> ids;
    QueryColumn(database, transaction, query, ids);
    several = ids.size() > 1;
    if (several)
        VLogStream(1) << L"У пути " << wayText << L" несколько текущих периодов в " << table << L"; период не выбран.";
    if (ids.size() != 1 || !IsInteger(ids.front())) return false;
    periodId = ids.front();
    return true;
}

// "YYYY-MM-DD" of the latest end before today; empty when there is none.
std::wstring LastEnd(VIBDatabase& database, VIBTransaction& transaction, const std::wstring& query) {
    VIBDataHandlerParameter rows;
    database.Query(transaction, query, rows);
    if (rows.GetRowCount() == 0 || rows.GetValue(0, 0).IsNull()) return L"";
    return VTime::FromTm(rows.GetValue(0, 0).AsTm()).DateWString();
}

}  // namespace

std::wstring CurrentPeriodByWayTextQuery(const std::wstring& table, const std::wstring& wayText) {
    return L"SELECT a.ID FROM " + table + kWayPeriodJoin + L" " + WayTextCondition(wayText) + L" and " +
           kCurrentPeriodCondition;
}

std::wstring LastEndedPeriodByWayTextQuery(const std::wstring& table, const std::wstring& wayText) {
    return L"SELECT FIRST 1 a.END_DATE FROM " + table + kWayPeriodJoin + L"\t\t\t   " + WayTextCondition(wayText) +
           L" and a.END_DATE < CURRENT_DATE ORDER BY END_DATE DESC";
}

bool FindOrCreateCurrentPeriod(const std::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction,
                               std::wstring& periodId, const std::wstring& table, const std::wstring& wayText,
                               const VWayIdSource& wayId) {
    periodId.clear();
    const std::wstring current = CurrentPeriodByWayTextQuery(table, wayText);
    bool several = false;
    if (SingleCurrentPeriod(database, transaction, current, periodId, table, wayText, several)) return true;
    if (several) return false;

    std::wstring way;
    if (!wayId(way)) return false;
    if (!IsInteger(way)) {
        VLogStream(1) << L"Путь " << wayText << L" без числового идентификатора: \"" << way << L"\".";
        return false;
    }
    const std::wstring lastEnd = LastEnd(*database, transaction, LastEndedPeriodByWayTextQuery(table, wayText));
    database->ExecuteImmediate(transaction,
                               InsertPeriodSql({table, std::nullopt}, way, PeriodStartExpression(lastEnd)));
    return SingleCurrentPeriod(database, transaction, current, periodId, table, wayText, several);
}
