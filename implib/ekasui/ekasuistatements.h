#pragma once
// The statements of the EKASUI import: the list of their texts, and the
// one-value look-ups that the workers run with bound values.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "dblib/sqlcatalogue.h"
#include "dblib/sqlstatement.h"

// Every statement text of the EKASUI import.
VSqlTexts EkasuiStatementTexts();

// The road's id by its code, as the package gives the code.
inline constexpr const wchar_t* kEkasuiRoadIdSql = L"select ID from ADM_ROAD where CODE = ?";
// The road's regional unit "По умолчанию".
inline constexpr const wchar_t* kEkasuiDefaultNodSql =
    L"select id from adm_nod where name='По умолчанию' and adm_road_id = ?";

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

// Prepares the text, binds the values and runs it once.
template <class... Values>
void ExecuteBound(const std::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction, const std::wstring& sql,
                  const Values&... values) {
    VIBSqlStatement statement(database, transaction, sql);
    statement.SetAll(values...);
    statement.Execute();
}
