#pragma once
// Small questions about a passport database and generic one-value and
// one-column queries. The members of VIBDatabase that belong here
// (GetDatabaseVersion, GetDaysSinceBackup, GetDaysSinceCheck, IsBackupDue,
// IsCheckDue, GetCharset) are declared in database.h.
#include <memory>
#include <string>
#include <vector>

#include "baselib/waycoord.h"
#include "dblib/connection/database.h"

// Database facts, each read in a transaction of its own (rolled back when the
// query fails). An empty text when the connection is closed.
std::wstring GetDatabaseId(VIBDatabase& database);
// "нет соединения с базой" when the connection is closed.
std::wstring GetDatabaseCharset(VIBDatabase& database);
std::wstring GetLocalFolder(VIBDatabase& database);
std::wstring GetEkasuiVersion(VIBDatabase& database);
// Seven lines for the database information box. A closed connection gives
// its path, "база данных недоступна" and "информация отсутствует" for the counts.
std::wstring GetDatabaseInfoText(VIBDatabase& database);

// The value of a query with exactly one column and one row as text; an empty
// text for any other shape and for NULL. Runs in the caller's transaction.
std::wstring QueryValue(std::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                        const std::wstring& query);
std::wstring QueryValue(std::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                        const std::string& query);
// Appends every value of a one-column query to the list. Another number of
// columns throws: VSimpleException "Запрос не вернул результатов" (narrow
// form) or the runtime error "Запрос должен возвращать одно значение" (wide form).
void QueryColumn(std::shared_ptr<VIBDatabase> database, VIBTransaction& transaction, const std::string& query,
                 std::vector<std::wstring>& column);
void QueryColumn(std::shared_ptr<VIBDatabase> database, VIBTransaction& transaction, const std::wstring& query,
                 std::vector<std::wstring>& column);

// Way coordinate and absolute coordinate through the database's procedures, on
// the current date. The way id must be an integer (VSimpleException otherwise).
double GetAbsCoord(std::shared_ptr<VIBDatabase> database, VIBTransaction& transaction, const std::wstring& wayId,
                   const VWayCoord& coord);
VWayCoord GetRealCoord(std::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                       const std::wstring& wayId, double absCoord);

// The cached absolute starts of the non-standard kilometres: cleared, and
// filled where missing. Both commit retaining the caller's transaction.
void ResetKmAbsStart(std::shared_ptr<VIBDatabase> database, VIBTransaction& transaction);
void UpdateKmAbsStart(std::shared_ptr<VIBDatabase> database, VIBTransaction& transaction);
// The same for the kilometres of the ways of these directions (their codes)
// only, each bound: an edit of another direction's kilometre holds nothing
// up. A code the column cannot hold names no direction and is passed over.
void ResetKmAbsStart(std::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                     const std::vector<std::wstring>& directionCodes);
void UpdateKmAbsStart(std::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                      const std::vector<std::wstring>& directionCodes);

// The database's own text for a constraint name from SRV_ERROR_TYPES; empty
// when the text is not a bare name (digits, A-Z, "_") or no text is recorded.
std::wstring GetConstraintErrorText(std::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                    const std::wstring& text);
