/*
 * Finds the current period of a way in a given period table and creates one where it is missing.
 * The lookup runs first; if it yields neither an id nor several, the way's id is obtained, the end
 * of its last ended period sets the new start, a row is inserted and the same lookup statement
 * runs again. The statements work in the caller's transaction.
 */
#include "implib/common/currentperiod.h"

#include <vector>

#include "baselib/log.h"
#include "baselib/vtime.h"
#include "baselib/text.h"
#include "dblib/dblib.h"
#include "implib/common/identityclash.h"
#include "implib/common/importvalues.h"
#include "implib/common/isodatequery.h"
#include "implib/common/wayqueries.h"

namespace {

// The period rows of a table joined to their way and direction.
const wchar_t* const kWayPeriodJoin =
    L" a inner join ADM_WAY w on w.id=a.ADM_WAY_ID inner join ADM_DIRECTION d on d.id=w.ADM_DIRECTION_ID";

// The codes are compared as one joined text, so the bound value needs the same spaces around the
// hyphen: direction 1001 and way 1 match "1001 - 1", not "1001-1".
const wchar_t* const kWayTextMarker = L"where (d.CODE || ' - ' || w.CODE) = ?";

// The one id of the current-period statement; false, logged when there are
// several, otherwise.
bool SingleCurrentPeriod(VIBSqlStatement& query, std::wstring& periodId, const std::wstring& table,
                         const std::wstring& wayText, bool& several) {
    std::vector<std::wstring> ids;
    QueryBoundColumn(query, ids, wayText);
    // Lets the caller tell several periods from none: with several, inserting another would only
    // add to them.
    several = ids.size() > 1;
    if (several) VLogStream(1) << SeveralCurrentPeriodsText(wayText, table);
    // On failure periodId is left untouched, so the caller's earlier clearing still holds.
    if (ids.size() != 1 || !IsInteger(ids.front())) return false;
    periodId = ids.front();
    return true;
}

}  // namespace

std::wstring SeveralCurrentPeriodsText(const std::wstring& way, const std::wstring& table) {
    return L"путь " + way + L": в таблице " + table +
           L" у него несколько текущих периодов, и данные этого пути в неё не загружены; оставьте текущим один период "
           L"(у лишних поставьте дату конца раньше сегодняшней или удалите их) и повторите импорт";
}

std::wstring CurrentPeriodByWayTextSql(const std::wstring& table) {
    return L"SELECT a.ID FROM " + table + kWayPeriodJoin + L" " + kWayTextMarker + L" and " +
           kCurrentPeriodCondition;
}

// The descending order makes FIRST 1 the latest end: of 2020-05-31 and 2021-03-10 it gives the
// second. The comparison is strict because a period that ends today is still current.
std::wstring LastEndedPeriodByWayTextSql(const std::wstring& table) {
    return L"SELECT FIRST 1 a.END_DATE FROM " + table + kWayPeriodJoin + L"\t\t\t   " + kWayTextMarker +
           L" and a.END_DATE < CURRENT_DATE ORDER BY END_DATE DESC";
}

bool FindOrCreateCurrentPeriod(const std::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction,
                               std::wstring& periodId, const std::wstring& table, const std::wstring& wayText,
                               const VWayIdSource& wayId) {
    periodId.clear();
    VIBSqlStatement current(database, transaction, CurrentPeriodByWayTextSql(table));
    bool several = false;
    if (SingleCurrentPeriod(current, periodId, table, wayText, several)) return true;
    if (several) return false;

    std::wstring way;
    // Asked for only after the lookup found no period, since the source may create the way.
    if (!wayId(way)) return false;
    const std::optional<std::int32_t> wayNumber = ReadInteger<std::int32_t>(way);
    if (!wayNumber) {
        VLogStream(1) << L"Путь " << wayText << L" без числового идентификатора: \"" << way << L"\".";
        return false;
    }
    VIBSqlStatement lastEnd(database, transaction, LastEndedPeriodByWayTextSql(table));
    lastEnd.SetAll(wayText);
    const VPeriodTable period{table, std::nullopt};
    VIBSqlStatement insert(database, transaction, InsertPeriodSql(period));
    // A last end of 2024-03-31 makes the new period start on 2024-04-01, so the two neither
    // overlap nor leave a gap.
    BindInsertPeriod(insert, period, *wayNumber, PeriodStart(QueryIsoDate(lastEnd)));
    InsertWithFreshId(database, transaction, WStringToString(table), [&insert] { insert.Execute(); });
    // The insert hands back no id here, so the lookup supplies it and also confirms that the way
    // now has exactly one current period.
    return SingleCurrentPeriod(current, periodId, table, wayText, several);
}
