// Helper queries on the service tables of a passport database.
#include "dblib/statements/helperqueries.h"

#include <algorithm>
#include <boost/lexical_cast.hpp>
#include <charconv>
#include <limits>
#include <locale>
#include <sstream>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "dblib/connection/datahandler.h"
#include "dblib/connection/servicequeries.h"
#include "dblib/connection/transactionguard.h"
#include "dblib/statements/sqlstatement.h"
#include "dblib/text/dbtext.h"

namespace {

// Database versions at which behaviour changes: below 594 no backup is reported as due, below 606
// the backup age comes from a different query, and below 769 no check age is asked for.
const int VersionBackupReminder = 594;
const int VersionBackupTable = 606;
const int VersionCheckRecorded = 769;
// As a limit this switches the check reminder off, and IsCheckDue has to test for it because an
// unknown age would otherwise count as due. IsBackupDue needs no such test, since no 32-bit age
// exceeds it.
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
    // The caller's variable is left untouched here, so a value set beforehand stands. No row and
    // several rows are treated alike.
    if (rows.GetRowCount() != 1) return false;
    value = std::int32_t(rows.GetValue(0, 0).AsInt64());
    return true;
}

// The first column of the last row as text; empty when there is no row.
std::wstring LastRowText(VIBDatabase& database, const char* sql) {
    // A closed connection gives the same empty text as an empty result, which lets
    // GetDatabaseInfoText call the functions built on this without a connection.
    if (!database.IsConnected()) return L"";
    VIBDataHandlerParameter rows;
    QueryInOwnTransaction(database, sql, rows);
    if (rows.GetRowCount() == 0) return L"";
    return rows.GetValue(rows.GetRowCount() - 1, 0).AsString();
}

// Optional sign, then one or more digits.
bool IsInteger(const std::wstring& text) {
    // Digits are expected from behind the sign on, so a lone "-" starts at index 1 of a
    // one-character text and is refused by the next test.
    size_t i = (!text.empty() && (text[0] == L'-' || text[0] == L'+')) ? 1 : 0;
    if (i >= text.size()) return false;
    for (; i < text.size(); ++i)
        if (text[i] < L'0' || text[i] > L'9') return false;
    return true;
}

// The way id as a number: optional sign, then digits.
std::int64_t WayIdNumber(const std::wstring& wayId) {
    std::int64_t number = 0;
    if (IsInteger(wayId)) {
        // std::from_chars refuses a leading plus, so "+15" is passed on as "15".
        const std::string digits = WStringToString(wayId[0] == L'+' ? wayId.substr(1) : wayId);
        const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), number);
        // Digits that exceed 64 bits fail here and end in the same exception as a text that is no
        // number.
        if (error == std::errc() && end == digits.data() + digits.size()) return number;
    }
    throw V_SIMPLE_EXCEPTION(L"Неверный идентификатор пути.", wayId);
}

// The number as the server reads it from its text in the given form: the
// coordinate procedures have always been given their numbers at this precision.
double AsWritten(double value, std::chars_format format, int precision) {
    char text[64];
    // Writing and reading back does the rounding, independent of the locale: 12.3456789 in fixed
    // form with precision 6 becomes 12.345679, and 123456.7890123 in general form with 12 digits
    // becomes 123456.789012. A number too long for the buffer is returned unrounded.
    const auto written = std::to_chars(text, text + sizeof(text), value, format, precision);
    if (written.ec != std::errc()) return value;
    double read = value;
    std::from_chars(text, written.ptr, read);
    return read;
}

}  // namespace

// Gives -1 for a closed connection and 0 when the version query does not return exactly one row.
// Both lie below the version limits above, so the callers' comparisons treat such a database as an
// old one.
std::int32_t VIBDatabase::GetDatabaseVersion() {
    if (!IsConnected()) return -1;
    std::int32_t version = 0;
    if (!SingleRowNumber(*this, dbsql::kDatabaseVersion, version)) return 0;
    return version;
}

std::int32_t VIBDatabase::GetDaysSinceBackup() {
    // The server rounds the day difference: a database made or backed up
    // this afternoon would count -1 days. An age is never below 0.
    std::int32_t days = 0;
    if (GetDatabaseVersion() >= VersionBackupTable) {
        // The recorded backup comes first; if that query does not give exactly one row, the age of
        // the database itself stands in for it, and failing that the result is 0.
        if (SingleRowNumber(*this, dbsql::kDaysSinceBackup, days))
            return std::max(days, 0);
        if (SingleRowNumber(*this, dbsql::kDaysSinceCreation, days))
            return std::max(days, 0);
        return 0;
    }
    if (SingleRowNumber(*this, dbsql::kDaysSinceVersionBackup, days))
        return std::max(days, 0);
    return 0;
}

std::int32_t VIBDatabase::GetDaysSinceCheck() {
    // This also covers a closed connection, whose version is -1, so no query is sent without one.
    if (GetDatabaseVersion() < VersionCheckRecorded) return -1;
    std::int32_t days = -1;
    if (SingleRowNumber(*this, dbsql::kDaysSinceCheck, days))
        return days;
    return -1;
}

bool VIBDatabase::IsBackupDue(std::int32_t allowedDays) {
    // The version test has to come first: it is false for a closed connection and so keeps the age
    // queries from running there. The limit itself is still allowed: with 7 days allowed, 7 is not
    // due and 8 is.
    return GetDatabaseVersion() >= VersionBackupReminder && GetDaysSinceBackup() > allowedDays;
}

bool VIBDatabase::IsCheckDue(std::int32_t allowedDays) {
    if (GetDatabaseVersion() < VersionCheckRecorded || allowedDays == NeverRemind) return false;
    const std::int32_t days = GetDaysSinceCheck();
    // Old versions have already returned above, so -1 here means that the query gave no usable
    // age, and the check is then due whatever the limit.
    return days > allowedDays || days == -1;
}

std::wstring VIBDatabase::GetCharset() {
    // The closed connection is reported as a readable message instead of an empty text, and
    // GetDatabaseInfoText prints it as the code page.
    if (!IsConnected()) return L"нет соединения с базой";
    VIBDataHandlerParameter rows;
    QueryInOwnTransaction(*this, dbsql::kCharset, rows);
    if (rows.GetRowCount() != 1) return L"";
    return rows.GetValue(0, 0).AsString();
}

std::wstring GetDatabaseId(VIBDatabase& database) {
    return LastRowText(database, dbsql::kDatabaseId);
}

std::wstring GetDatabaseCharset(VIBDatabase& database) { return database.GetCharset(); }

std::wstring GetLocalFolder(VIBDatabase& database) {
    return LastRowText(database, dbsql::kLocalFolder);
}

std::wstring GetEkasuiVersion(VIBDatabase& database) {
    return LastRowText(database, dbsql::kEkasuiVersion);
}

// Writes its full set of lines even for a closed connection: the two ages are asked for only when
// connected, and the other values come from functions that handle a closed connection themselves.
std::wstring GetDatabaseInfoText(VIBDatabase& database) {
    const bool connected = database.IsConnected();
    const std::int32_t version = database.GetDatabaseVersion();
    std::wostringstream text;
    text.imbue(std::locale::classic());
    text << L"Путь к базе данных: " << StringToWString(database.GetDatabasePath()) << L"\n";
    text << L"Версия базы данных: ";
    // A negative version stands for a closed connection, and 0 for an open one whose version could
    // not be read.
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

std::wstring QueryValue(std::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                        const std::wstring& query) {
    VIBDataHandlerParameter rows;
    database->Query(transaction, query, rows);
    // A result of another shape gives the same empty text as an empty value, so a caller cannot
    // tell the two apart.
    if (rows.GetColumnCount() != 1 || rows.GetRowCount() != 1) return L"";
    return rows.GetValue(0, 0).AsString();
}

std::wstring QueryValue(std::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                        const std::string& query) {
    return QueryValue(std::move(database), transaction, DbTextToWString(query));
}

void QueryColumn(std::shared_ptr<VIBDatabase> database, VIBTransaction& transaction, const std::string& query,
                 std::vector<std::wstring>& column) {
    const std::wstring text = DbTextToWString(query);
    VIBDataHandlerParameter rows;
    database->Query(transaction, text, rows);
    // The shape is checked before anything is appended, so on an exception the caller's list is
    // unchanged. Unlike the overload for wide texts, this one throws VSimpleException with the
    // query as description.
    if (rows.GetColumnCount() != 1) throw V_SIMPLE_EXCEPTION(L"Запрос не вернул результатов", text);
    for (size_t row = 0; row < rows.GetRowCount(); ++row) column.push_back(rows.GetValue(row, 0).AsString());
}

void QueryColumn(std::shared_ptr<VIBDatabase> database, VIBTransaction& transaction, const std::wstring& query,
                 std::vector<std::wstring>& column) {
    VIBDataHandlerParameter rows;
    database->Query(transaction, query, rows);
    if (rows.GetColumnCount() != 1) throw V_RUNTIME_ERROR(std::wstring(L"Запрос должен возвращать одно значение"));
    for (size_t row = 0; row < rows.GetRowCount(); ++row) column.push_back(rows.GetValue(row, 0).AsString());
}

double GetAbsCoord(std::shared_ptr<VIBDatabase> database, VIBTransaction& transaction, const std::wstring& wayId,
                   const VWayCoord& coord) {
    // The id is checked before the statement is prepared, so a malformed one throws without a
    // query being sent.
    const std::int64_t way = WayIdNumber(wayId);
    VIBSqlStatement statement(std::move(database), transaction, dbsql::kAbsCoord);
    statement.SetAll(way, std::int32_t(coord.km), AsWritten(double(coord.m), std::chars_format::fixed, 6));
    statement.Execute();
    statement.Fetch();
    // The cast accepts only a text that is a number throughout; for an empty one it throws
    // boost::bad_lexical_cast instead of giving 0.
    return boost::lexical_cast<double>(statement.GetValue(0).AsString());
}

VWayCoord GetRealCoord(std::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                       const std::wstring& wayId, double absCoord) {
    const std::int64_t way = WayIdNumber(wayId);
    VIBSqlStatement statement(std::move(database), transaction, dbsql::kRealCoord);
    // The absolute coordinate is rounded to 12 significant digits, whereas GetAbsCoord rounds its
    // metres to six decimals.
    statement.SetAll(way, AsWritten(absCoord, std::chars_format::general, 12));
    statement.Execute();
    statement.Fetch();
    VWayCoord coord;
    // The first result column holds the kilometre and the second the metres within it.
    coord.km = boost::lexical_cast<std::int32_t>(statement.GetValue(0).AsString());
    coord.m = boost::lexical_cast<float>(statement.GetValue(1).AsString());
    return coord;
}

void ResetKmAbsStart(std::shared_ptr<VIBDatabase> database, VIBTransaction& transaction) {
    database->ExecuteImmediate(transaction, dbsql::kResetKmAbsStart);
    // Committing with retaining makes the change permanent while the caller can go on using the
    // transaction. Whatever the caller did earlier in that transaction is committed along with it.
    database->CommitRetaining(transaction);
}

void UpdateKmAbsStart(std::shared_ptr<VIBDatabase> database, VIBTransaction& transaction) {
    database->ExecuteImmediate(transaction, dbsql::kUpdateKmAbsStart);
    database->CommitRetaining(transaction);
}

namespace {

// One statement for each direction code, then the caller's transaction
// committed retaining.
void RunForDirections(const std::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction, const char* sql,
                      const std::vector<std::wstring>& directionCodes) {
    // Prepared once and run again for each code, with only the value of marker 0 changing.
    VIBSqlStatement statement(database, transaction, sql);
    for (const std::wstring& code : directionCodes) {
        // A code that raises VTooLongValue is passed over and the remaining ones still run. Any
        // other exception leaves the function before the commit, so the changes made so far stay
        // uncommitted in the caller's transaction.
        try {
            statement.SetText(0, code);
            statement.Execute();
        } catch (const VTooLongValue&) {
        }
    }
    // There is one commit after all the codes, and it is reached for an empty list too.
    database->CommitRetaining(transaction);
}

}  // namespace

void ResetKmAbsStart(std::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                     const std::vector<std::wstring>& directionCodes) {
    RunForDirections(database, transaction, dbsql::kResetDirectionKmAbsStart, directionCodes);
}

void UpdateKmAbsStart(std::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                      const std::vector<std::wstring>& directionCodes) {
    RunForDirections(database, transaction, dbsql::kUpdateDirectionKmAbsStart, directionCodes);
}

std::wstring GetConstraintErrorText(std::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                    const std::wstring& text) {
    static const std::wstring allowed = L"1234567890ABCDEFGHIJKLMNOPQRSTUVWXYZ_";
    // Only capital Latin letters, digits and underscores are looked up: "FK_WAY_1" goes to the
    // query, while "fk_way" gives an empty text at once. An empty name passes this test and is
    // looked up as well.
    if (!text.empty() && text.find_first_not_of(allowed) != std::wstring::npos) return L"";
    VIBSqlStatement statement(std::move(database), transaction, dbsql::kConstraintErrorText);
    statement.SetText(0, text);
    statement.Execute();
    return statement.Fetch() ? statement.GetValue(0).AsString() : L"";
}
