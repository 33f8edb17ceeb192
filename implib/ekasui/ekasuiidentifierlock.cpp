#include "implib/ekasui/ekasuiidentifierlock.h"

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "dblib/dblib.h"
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

// Whether the server refused the lock row's insert for its table name: the
// row another writer made. A clash on the row's ID (a row written with an ID
// the identity has not reached yet) is no other writer's.
bool IsLockRowClash(const VException& error) {
    const auto* server = dynamic_cast<const VServerError*>(&error);
    if (!server || server->GetEngineCode() != kUniqueKeyViolation) return false;
    const std::vector<std::string>& names = server->GetArguments();
    return !names.empty() && EqualsIgnoringCase(StringToWString(names[0]), L"UNQ_COMPLETE_FILL");
}

const wchar_t* const kIdTakenText =
    L"строка блокировки таблицы кодов путей в SRV_COMPLETE_FILL не записана: ID, который ей выдал счётчик, уже "
    L"занят другой строкой этой таблицы (строка записана с ID, до которого счётчик не дошёл). Таблица кодов путей "
    L"не изменена; сообщите администратору базы.";
const wchar_t* const kNoRightText =
    L"у пользователя нет права изменять и добавлять строки таблицы SRV_COMPLETE_FILL, где загрузка кодов путей "
    L"держит свою блокировку. Таблица кодов путей не изменена; попросите администратора базы дать это право.";

bool IsServerError(const VException& error, std::intptr_t code) {
    const auto* server = dynamic_cast<const VServerError*>(&error);
    return server && server->GetEngineCode() == code;
}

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
        if (IsLockRowClash(e)) {
            try {
                return LockRowSaved(database) ? kSavedText : kHeldText;
            } catch (const VException& look) {
                return FailureText(kLockRowThereSql, look.GetDescription());
            } catch (const std::exception& look) {
                return FailureText(kLockRowThereSql, StringToWString(look.what()));
            }
        }
        // The server's words and the statement are in the log already.
        if (IsServerError(e, kNoPrivilege)) return kNoRightText;
        if (IsServerError(e, kUniqueKeyViolation)) return kIdTakenText;
        return FailureText(sql, e.GetDescription());
    } catch (const std::exception& e) {
        return FailureText(sql, StringToWString(e.what()));
    }
}

}  // namespace

std::optional<std::wstring> LockWayIdentifiers(const std::shared_ptr<VIBDatabase>& database,
                                               VIBTransaction& transaction, bool* savedSince) {
    bool locked = false;
    std::optional<std::wstring> refusal = Run(database, transaction, kLockRowSql, &locked);
    // A database of an earlier build has no lock row: the first writer makes
    // it in its own transaction, where it holds the row's key until it ends.
    if (!refusal && !locked) refusal = Run(database, transaction, kAddLockRowSql, nullptr);
    if (savedSince) *savedSince = refusal && *refusal == kSavedText;
    return refusal;
}

VSqlTexts WayIdentifierLockStatementTexts() {
    return {{"ekasui way identifiers lock", kLockRowSql},
            {"ekasui way identifiers lock row", kAddLockRowSql},
            {"ekasui way identifiers lock row there", kLockRowThereSql}};
}
