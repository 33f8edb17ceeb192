/*
 * Runs bound statements and reduces a result to one id or one text. The two runners prepare, bind
 * and run a statement that lives for that call alone, while the two fetchers expect a statement
 * already executed and move its cursor, so they can read a result only once.
 */
#include "dblib/statements/boundquery.h"

#include <limits>

std::optional<std::int32_t> FetchId(VIBSqlStatement& statement) {
    if (!statement.Fetch() || statement.IsNull(0)) return std::nullopt;
    const std::int64_t id = statement.GetInt64(0);
    // The second fetch detects a further row. The id is copied out first because this fetch moves
    // the statement off the first row.
    if (statement.Fetch()) return std::nullopt;
    if (id < std::numeric_limits<std::int32_t>::min() || id > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return std::int32_t(id);
}

std::wstring FetchText(VIBSqlStatement& statement) {
    if (!statement.Fetch() || statement.IsNull(0)) return L"";
    const std::wstring text = statement.GetValue(0).AsString();
    if (statement.Fetch()) return L"";
    return text;
}

void QueryBoundSql(VIBDatabase& database, VIBTransaction& transaction, const VBoundSql& sql,
                   VIBDataHandlerParameter& rows) {
    VIBSqlStatement statement(BorrowedDatabase(database), transaction, sql.text);
    BindSqlValues(statement, sql.values);
    statement.ExecuteInto(rows);
}

void ExecuteBoundSql(VIBDatabase& database, VIBTransaction& transaction, const VBoundSql& sql) {
    VIBSqlStatement statement(BorrowedDatabase(database), transaction, sql.text);
    BindSqlValues(statement, sql.values);
    statement.Execute();
}
