#include "implib/ekasui/ekasuiidentifierlock.h"

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "implib/common/rowfate.h"

namespace {

const wchar_t* const kLockRowSql =
    L"select filled from srv_complete_fill where table_name = 'ADM_EKASUI_CODE' with lock";
const wchar_t* const kAddLockRowSql = L"insert into srv_complete_fill(table_name) values('ADM_EKASUI_CODE')";
const wchar_t* const kLockRowThereSql = L"select 1 from srv_complete_fill where table_name = 'ADM_EKASUI_CODE'";

const wchar_t* const kHeldText =
    L"их сейчас загружает другой пользователь, его загрузка ещё не сохранена и не отменена. Таблица кодов путей "
    L"не изменена; повторите загрузку, когда он сохранит или отменит изменения.";
const wchar_t* const kSavedText =
    L"другой пользователь загрузил и сохранил их после того, как началась эта работа с базой. Таблица кодов "
    L"путей не изменена; сохраните или отмените изменения и повторите загрузку.";

std::wstring ConflictText(VRowConflict conflict) { return conflict == VRowConflict::Changed ? kSavedText : kHeldText; }

// Whether the lock row is saved: a transaction begun now sees it. Another
// writer's lock row that is not saved yet holds its key all the same.
bool LockRowSaved(const std::shared_ptr<VIBDatabase>& database) {
    bool saved = false;
    RunInOwnTransaction(*database, [&](VIBTransaction& transaction) {
        VIBSqlStatement statement(database, transaction, kLockRowThereSql);
        statement.Execute();
        saved = statement.Fetch();
        while (statement.Fetch()) {
        }
    });
    return saved;
}

std::wstring FailureText(const std::wstring& sql, const std::wstring& server) {
    GetLog().Write(VLogRecord(L"Ошибка БД: " + sql + L"\n\n" + server, 1));
    return kWayIdentifiersQueryFailed;
}

// Runs the statement; none when it ran, the refusal otherwise. `rows` tells
// whether the statement gave a row.
std::optional<std::wstring> Run(const std::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction,
                                const wchar_t* sql, bool* rows) {
    try {
        VIBSqlStatement statement(database, transaction, sql);
        statement.Execute();
        if (rows) *rows = statement.Fetch();
        return std::nullopt;
    } catch (const VException& e) {
        GetLog().Write(VLogRecord(e.GetFullText(), 4));
        const VRowConflict conflict = FindRowConflict(*database, e);
        if (conflict != VRowConflict::None) return ConflictText(conflict);
        // The lock row another writer made, after this transaction's
        // snapshot began or not saved yet.
        if (IsKeyClash(e, "srv_complete_fill")) {
            try {
                return LockRowSaved(database) ? kSavedText : kHeldText;
            } catch (const VException& look) {
                return FailureText(kLockRowThereSql, look.GetDescription());
            } catch (const std::exception& look) {
                return FailureText(kLockRowThereSql, StringToWString(look.what()));
            }
        }
        return FailureText(sql, e.GetDescription());
    } catch (const std::exception& e) {
        return FailureText(sql, StringToWString(e.what()));
    }
}

}  // namespace

std::optional<std::wstring> LockWayIdentifiers(const std::shared_ptr<VIBDatabase>& database,
                                               VIBTransaction& transaction) {
    bool locked = false;
    if (std::optional<std::wstring> refusal = Run(database, transaction, kLockRowSql, &locked)) return refusal;
    if (locked) return std::nullopt;
    // A database of an earlier build has no lock row: the first writer makes
    // it in its own transaction, where it holds the row's key until it ends.
    return Run(database, transaction, kAddLockRowSql, nullptr);
}

VSqlTexts WayIdentifierLockStatementTexts() {
    return {{"ekasui way identifiers lock", kLockRowSql},
            {"ekasui way identifiers lock row", kAddLockRowSql},
            {"ekasui way identifiers lock row there", kLockRowThereSql}};
}
