#pragma once
// The statement texts of the windows and dialogs (see dblib/sqlcatalogue.h),
// and the texts with their markers' values that the windows hand around.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "dblib/sqlcatalogue.h"
#include "dblib/boundsql.h"

class VIBDatabase;
class VIBDataHandlerParameter;
class VIBSqlStatement;
struct VIBTransaction;

VSqlTexts UiStatementTexts();

// The connection as a statement takes it, for work that only has a
// reference: the caller keeps the connection alive while the statement lives.
inline std::shared_ptr<VIBDatabase> BorrowedDatabase(VIBDatabase& database) {
    return std::shared_ptr<VIBDatabase>(std::shared_ptr<VIBDatabase>(), &database);
}

// The whole text as an integer for a marker of an integer column: an
// optional sign and digits that fit 64 bits; anything else is no number.
std::optional<std::int64_t> IntegerOfText(const std::wstring& text);

// Prepares the text in the transaction, binds its values and runs it: the
// rows of a select go to the handler.
void QueryBoundSql(VIBDatabase& database, VIBTransaction& transaction, const VBoundSql& sql,
                   VIBDataHandlerParameter& rows);
void ExecuteBoundSql(VIBDatabase& database, VIBTransaction& transaction, const VBoundSql& sql);
