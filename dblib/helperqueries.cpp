// Helper queries on the service tables of a passport database.
#include "dblib/helperqueries.h"

#include <algorithm>
#include <boost/format.hpp>
#include <boost/lexical_cast.hpp>
#include <iomanip>
#include <limits>
#include <locale>
#include <sstream>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "dblib/datahandler.h"
#include "dblib/dbtext.h"
#include "dblib/transactionguard.h"

namespace {

// Lowest database versions for the backup reminder, for reading backup times from srv_backup and
// for reading last_check. Each is compared with the result of GetDatabaseVersion, so a closed
// connection (-1) fails all three.
const int VersionBackupReminder = 594;
const int VersionBackupTable = 606;
const int VersionCheckRecorded = 769;
const std::int32_t NeverRemind = std::numeric_limits<std::int32_t>::max();
const wchar_t* const NoInformation = L"информация отсутствует";

// Runs the query in a transaction of its own: committed after the query,
// rolled back when the query or the commit fails.
void QueryInOwnTransaction(VIBDatabase& database, const char* sql, VIBDataHandlerParameter& rows) {
    RunInOwnTransaction(database, [&](VIBTransaction& transaction) { database.Query(transaction, sql, rows); });
}

// The value of a one-row result as a 32-bit number, else the fallback.
bool SingleRowNumber(VIBDatabase& database, const char* sql, std::int32_t& value) {
    VIBDataHandlerParameter rows;
    QueryInOwnTransaction(database, sql, rows);
    // With no row or several rows the value stays as the caller set it, so callers must initialise
    // it or test the result.
    if (rows.GetRowCount() != 1) return false;
    value = std::int32_t(rows.GetValue(0, 0).AsInt64());
    return true;
}

// The first column of the last row as text; empty when there is no row.
std::wstring LastRowText(VIBDatabase& database, const char* sql) {
    if (!database.IsConnected()) return L"";
    VIBDataHandlerParameter rows;
    QueryInOwnTransaction(database, sql, rows);
    // Besides giving the empty result, this keeps the row index below from being computed as 0 -
    // 1.
    if (rows.GetRowCount() == 0) return L"";
    return rows.GetValue(rows.GetRowCount() - 1, 0).AsString();
}

// Optional sign, then one or more digits.
bool IsInteger(const std::wstring& text) {
    // Skips one sign, so "-12" is checked from the "1" on. A lone "-" leaves no digit and fails at
    // the next line, as does an empty text.
    size_t i = (!text.empty() && (text[0] == L'-' || text[0] == L'+')) ? 1 : 0;
    if (i >= text.size()) return false;
    for (; i < text.size(); ++i)
        if (text[i] < L'0' || text[i] > L'9') return false;
    return true;
}

// The way id goes into the SQL text unquoted, so anything but an integer has to throw before a
// query is built from it.
void CheckWayId(const std::wstring& wayId) {
    if (!IsInteger(wayId)) throw V_SIMPLE_EXCEPTION(L"Неверный идентификатор пути.", wayId);
}

}  // namespace

// Gives -1 for a closed connection and 0 when no single row comes back. Callers compare the result
// with the version constants, so both values count as older than every feature.
std::int32_t VIBDatabase::GetDatabaseVersion() {
    if (!IsConnected()) return -1;
    std::int32_t version = 0;
    if (!SingleRowNumber(*this, "select max(version) from srv_version;", version)) return 0;
    return version;
}

std::int32_t VIBDatabase::GetDaysSinceBackup() {
    // The server rounds the day difference: a database made or backed up
    // this afternoon would count -1 days. An age is never below 0.
    std::int32_t days = 0;
    // Sources are tried in turn: the newest row of srv_backup, then date_comp of the oldest
    // srv_version row. With srv_backup empty, max(id) is NULL, the where clause matches no row and
    // SingleRowNumber returns false, which leads to the second query.
    if (GetDatabaseVersion() >= VersionBackupTable) {
        if (SingleRowNumber(*this,
                            "select cast((cast(current_date+0.5 as timestamp) - time_backup) as integer) from "
                            "srv_backup where id=(select max(id) from srv_backup);",
                            days))
            return std::max(days, 0);
        if (SingleRowNumber(*this,
                            "select cast((cast(current_date as timestamp) - date_comp) as integer) from "
                            "srv_version where id=(select min(id) from srv_version);",
                            days))
            return std::max(days, 0);
        return 0;
    }
    // Older databases keep the time in last_backup of the newest version row. For a backup made
    // today at 18:00, midnight minus that time is -0.75 days, which rounds to -1 and is raised to
    // 0.
    if (SingleRowNumber(*this,
                        "select cast((cast(current_date as timestamp) - last_backup) as integer) from srv_version "
                        "where version=(select max(version) from srv_version);",
                        days))
        return std::max(days, 0);
    return 0;
}

// The result -1 has two meanings: the database is too old to record checks, or no check is
// recorded. NULL and 01-01-1970 in last_check both count as no check, because the query then gives
// no row.
std::int32_t VIBDatabase::GetDaysSinceCheck() {
    if (GetDatabaseVersion() < VersionCheckRecorded) return -1;
    std::int32_t days = -1;
    if (SingleRowNumber(*this,
                        "select cast((cast(current_date as timestamp) - last_check) as integer) from srv_version "
                        "where version=(select max(version) from srv_version) and last_check is not null and "
                        "last_check != '01-01-1970';",
                        days))
        return days;
    return -1;
}

bool VIBDatabase::IsBackupDue(std::int32_t allowedDays) {
    // The version test comes first, so on a closed connection (-1) the age query is not run at
    // all. An age equal to the limit is not yet due: with 7 allowed days the reminder starts at 8.
    return GetDatabaseVersion() >= VersionBackupReminder && GetDaysSinceBackup() > allowedDays;
}

bool VIBDatabase::IsCheckDue(std::int32_t allowedDays) {
    // The version test has to come before the days are read, since -1 would otherwise make a
    // database that cannot record checks look due. The largest limit needs its own test too,
    // because a missing check is due whatever the limit.
    if (GetDatabaseVersion() < VersionCheckRecorded || allowedDays == NeverRemind) return false;
    const std::int32_t days = GetDaysSinceCheck();
    return days > allowedDays || days == -1;
}

// A closed connection gives a readable message instead of an error, so the result can be shown to
// the user but is not necessarily a character set name.
std::wstring VIBDatabase::GetCharset() {
    if (!IsConnected()) return L"нет соединения с базой";
    VIBDataHandlerParameter rows;
    QueryInOwnTransaction(*this, "SELECT r.RDB$CHARACTER_SET_NAME FROM RDB$DATABASE r;", rows);
    if (rows.GetRowCount() != 1) return L"";
    return rows.GetValue(0, 0).AsString();
}

std::wstring GetDatabaseId(VIBDatabase& database) {
    return LastRowText(database, "select cast(db_id as varchar(32)) from srv_db_info;");
}

std::wstring GetDatabaseCharset(VIBDatabase& database) { return database.GetCharset(); }

std::wstring GetLocalFolder(VIBDatabase& database) {
    return LastRowText(database, "select path from srv_local_folder;");
}

std::wstring GetEkasuiVersion(VIBDatabase& database) {
    return LastRowText(database, "select max(ekasui_ver) from srv_ekasui;");
}

// Builds the report one line per fact. It can be called on a closed connection: the version, id,
// character set and folder helpers test the connection themselves, and the two ages are asked for
// only when connected.
std::wstring GetDatabaseInfoText(VIBDatabase& database) {
    const bool connected = database.IsConnected();
    const std::int32_t version = database.GetDatabaseVersion();
    std::wostringstream text;
    // The classic locale writes numbers without digit grouping, whatever the program's global
    // locale is.
    text.imbue(std::locale::classic());
    text << L"Путь к базе данных: " << StringToWString(database.GetDatabasePath()) << L"\n";
    text << L"Версия базы данных: ";
    if (version < 0)
        text << L"база данных недоступна";
    else if (version == 0)
        text << NoInformation;
    else
        text << version;
    text << L"\n";
    text << L"ID базы данных: " << GetDatabaseId(database) << L"\n";
    text << L"Кодовая страница: " << GetDatabaseCharset(database) << L"\n";
    // A closed connection has no counts to show.
    const std::int32_t backup = connected ? database.GetDaysSinceBackup() : -1;
    text << L"Время с последнего резервного копирования: ";
    if (backup < 0)
        text << NoInformation;
    else
        text << backup << L" дней(я)";
    text << L"\n";
    const std::int32_t check = connected ? database.GetDaysSinceCheck() : -1;
    text << L"Время с последней проверки: ";
    if (check >= 0)
        text << check << L" дней";
    else
        text << NoInformation;
    text << L"\n";
    text << L"Путь к файлам через БД: " << GetLocalFolder(database) << L"\n";
    return text.str();
}

// Runs in the caller's transaction and neither commits nor rolls back. Anything but exactly one
// row of one column gives an empty text, which the caller cannot tell from an empty value.
std::wstring QueryValue(std::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                        const std::wstring& query) {
    VIBDataHandlerParameter rows;
    database->Query(transaction, query, rows);
    if (rows.GetColumnCount() != 1 || rows.GetRowCount() != 1) return L"";
    return rows.GetValue(0, 0).AsString();
}

std::wstring QueryValue(std::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                        const std::string& query) {
    return QueryValue(std::move(database), transaction, DbTextToWString(query));
}

// Appends to the column without clearing it, so values the caller already holds stay in front. A
// query with one column and no rows adds nothing and is not an error.
void QueryColumn(std::shared_ptr<VIBDatabase> database, VIBTransaction& transaction, const std::string& query,
                 std::vector<std::wstring>& column) {
    const std::wstring text = DbTextToWString(query);
    VIBDataHandlerParameter rows;
    database->Query(transaction, text, rows);
    if (rows.GetColumnCount() != 1) throw V_SIMPLE_EXCEPTION(L"Запрос не вернул результатов", text);
    for (size_t row = 0; row < rows.GetRowCount(); ++row) column.push_back(rows.GetValue(row, 0).AsString());
}

// Works like the narrow overload but throws another exception type when the column count is wrong,
// and its message leaves out the query. Code that catches the error must know which overload it
// called.
void QueryColumn(std::shared_ptr<VIBDatabase> database, VIBTransaction& transaction, const std::wstring& query,
                 std::vector<std::wstring>& column) {
    VIBDataHandlerParameter rows;
    database->Query(transaction, query, rows);
    if (rows.GetColumnCount() != 1) throw V_RUNTIME_ERROR(std::wstring(L"Запрос должен возвращать одно значение"));
    for (size_t row = 0; row < rows.GetRowCount(); ++row) column.push_back(rows.GetValue(row, 0).AsString());
}

double GetAbsCoord(std::shared_ptr<VIBDatabase> database, VIBTransaction& transaction, const std::wstring& wayId,
                   const VWayCoord& coord) {
    CheckWayId(wayId);
    std::wostringstream metre;
    metre.imbue(std::locale::classic());
    // Fixed notation with a decimal point keeps the number readable as SQL: way 7, km 12 and metre
    // 345.5 give get_abscoord_fast(7, 12, 345.500000, CURRENT_DATE). A decimal comma would split
    // the metre into two arguments.
    metre << std::fixed << std::setprecision(6) << double(coord.m);
    const std::wstring sql = L"select ABSCOORD from get_abscoord_fast(" + wayId + L", " + std::to_wstring(coord.km) +
                             L", " + metre.str() + L", CURRENT_DATE)";
    VIBDataHandlerParameter rows;
    database->Query(transaction, sql, rows);
    // A text that is not a number makes lexical_cast throw boost::bad_lexical_cast.
    return boost::lexical_cast<double>(rows.GetValue(0, 0).AsString());
}

VWayCoord GetRealCoord(std::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                       const std::wstring& wayId, double absCoord) {
    CheckWayId(wayId);
    std::ostringstream abs;
    abs.imbue(std::locale::classic());
    // Twelve significant digits keep the fraction of a long coordinate: 1234567.891 is written in
    // full, where the default of six would give 1.23457e+06.
    abs << std::setprecision(12) << absCoord;
    const std::string sql =
        (boost::format("select KM, M from get_realcoord_fast(%1%, %2%, CURRENT_DATE)") % WStringToDbText(wayId) %
         abs.str())
            .str();
    VIBDataHandlerParameter rows;
    database->Query(transaction, sql.c_str(), rows);
    VWayCoord coord;
    // The columns are read by position, so KM must stay before M in the select list.
    coord.km = boost::lexical_cast<std::int32_t>(rows.GetValue(0, 0).AsString());
    coord.m = boost::lexical_cast<float>(rows.GetValue(0, 1).AsString());
    return coord;
}

void ResetKmAbsStart(std::shared_ptr<VIBDatabase> database, VIBTransaction& transaction) {
    database->ExecuteImmediate(transaction, "update tpl_nst_km set abs_start=null");
    // Commits but keeps the transaction open for further use. Whatever the caller did earlier in
    // this transaction is committed as well and can no longer be rolled back.
    database->CommitRetaining(transaction);
}

// Fills abs_start only where it is null, so values already present stay as they are. To recompute
// every row, call ResetKmAbsStart first. This also commits the caller's earlier work in the
// transaction.
void UpdateKmAbsStart(std::shared_ptr<VIBDatabase> database, VIBTransaction& transaction) {
    database->ExecuteImmediate(
        transaction,
        "update tpl_nst_km set abs_start=(select abscoord from tpl_nst_km_period left join "
        "get_abscoord_base(tpl_nst_km_period.adm_way_id, tpl_nst_km.km, tpl_nst_km.start_m, "
        "tpl_nst_km_period.start_date) on 1=1 where tpl_nst_km_period.id=tpl_nst_km.tpl_nst_km_period_id) where "
        "tpl_nst_km.abs_start is null");
    database->CommitRetaining(transaction);
}

std::wstring GetConstraintErrorText(std::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                    const std::wstring& text) {
    static const std::wstring allowed = L"1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ_";
    // The name is placed between quotes in the SQL text, so only capital Latin letters, digits and
    // the underscore are let through. FK_WAY is looked up, while fk_way or a name with a dollar
    // sign gives an empty text without a query.
    if (!text.empty() && text.find_first_not_of(allowed) != std::wstring::npos) return L"";
    const std::string query =
        (boost::format("select description from SRV_ERROR_TYPES where constr_name='%s'") % WStringToDbText(text))
            .str();
    std::vector<std::wstring> column;
    QueryColumn(std::move(database), transaction, query, column);
    // An unknown constraint gives an empty text; of several descriptions the first one fetched is
    // used.
    return column.empty() ? L"" : column.front();
}
