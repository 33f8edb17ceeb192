#pragma once
// Statements whose values go in through their markers, run in one call: the
// rows of a bound text, one value or one column read as the direct queries of
// dblib/statements/helperqueries.h read them, one id or one text.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "baselib/exceptions.h"
#include "dblib/connection/datahandler.h"
#include "dblib/statements/boundsql.h"
#include "dblib/statements/sqlstatement.h"

// Prepares the text in the transaction, binds its values and runs it: the
// rows of a select go to the handler.
void QueryBoundSql(VIBDatabase& database, VIBTransaction& transaction, const VBoundSql& sql,
                   VIBDataHandlerParameter& rows);
void ExecuteBoundSql(VIBDatabase& database, VIBTransaction& transaction, const VBoundSql& sql);

// The rows of the statement run with these values; without any, with the
// values already bound to it.
template <class... Values>
void QueryBoundRows(VIBSqlStatement& statement, VIBDataHandlerParameter& rows, const Values&... values) {
    if constexpr (sizeof...(Values) > 0) statement.SetAll(values...);
    statement.ExecuteInto(rows);
}

// The only value of a one-row, one-column result; empty otherwise.
template <class... Values>
std::wstring QueryBoundValue(VIBSqlStatement& statement, const Values&... values) {
    VIBDataHandlerParameter rows;
    QueryBoundRows(statement, rows, values...);
    if (rows.GetColumnCount() != 1 || rows.GetRowCount() != 1) return L"";
    return rows.GetValue(0, 0).AsString();
}

template <class... Values>
std::wstring QueryBoundValue(const std::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction,
                             const std::wstring& sql, const Values&... values) {
    VIBSqlStatement statement(database, transaction, sql);
    return QueryBoundValue(statement, values...);
}

// Every value of a one-column result, appended; throws "Запрос должен
// возвращать одно значение" for a result of other columns.
template <class... Values>
void QueryBoundColumn(VIBSqlStatement& statement, std::vector<std::wstring>& column, const Values&... values) {
    VIBDataHandlerParameter rows;
    QueryBoundRows(statement, rows, values...);
    if (rows.GetColumnCount() != 1) throw V_RUNTIME_ERROR(std::wstring(L"Запрос должен возвращать одно значение"));
    for (size_t row = 0; row < rows.GetRowCount(); ++row) column.push_back(rows.GetValue(row, 0).AsString());
}

// The statement run once with these values.
template <class... Values>
void ExecuteBound(const std::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction, const std::wstring& sql,
                  const Values&... values) {
    VIBSqlStatement statement(database, transaction, sql);
    statement.SetAll(values...);
    statement.Execute();
}

// The first column of the statement's only row as a 32-bit id: none
// without a row, with more than one, for NULL and for a value beyond 32 bits.
std::optional<std::int32_t> FetchId(VIBSqlStatement& statement);

// Prepares the text, binds the values to its markers in order, and gives
// the first row's id as FetchId does.
template <class... Values>
std::optional<std::int32_t> QueryId(const std::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction,
                                    const std::wstring& sql, const Values&... values) {
    VIBSqlStatement statement(database, transaction, sql);
    statement.SetAll(values...);
    statement.Execute();
    return FetchId(statement);
}

// The first column of the statement's only row as text: empty without a
// row, with more than one, and for NULL.
std::wstring FetchText(VIBSqlStatement& statement);

// Prepares the text, binds the values to its markers in order, and gives
// the first row's text as FetchText does.
template <class... Values>
std::wstring QueryText(const std::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction,
                       const std::wstring& sql, const Values&... values) {
    VIBSqlStatement statement(database, transaction, sql);
    statement.SetAll(values...);
    statement.Execute();
    return FetchText(statement);
}
