/*
 * Decides what stood in the way when the server refused a change of a row. The error is first
 * tested for being a row conflict; if it names the other transaction, a query in a separate
 * transaction finds out whether that one is still open. The answer selects the sentence for the
 * user.
 */
#include "dblib/statements/rowconflict.h"

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "dblib/client/errortexts.h"
#include "dblib/client/servererror.h"
#include "dblib/connection/servicequeries.h"
#include "dblib/connection/transactionguard.h"
#include "dblib/statements/sqlstatement.h"

namespace {

// Whether the transaction is open on the database; thrown errors go to the caller.
bool IsTransactionOpen(VIBDatabase& database, std::int64_t number) {
    bool open = false;
    // A transaction of its own: the monitoring tables keep what they showed
    // first for the rest of a transaction.
    RunInOwnTransaction(database, [&](VIBTransaction& transaction) {
        VIBSqlStatement statement(BorrowedDatabase(database), transaction, dbsql::kTransactionIsOpen);
        statement.SetInt64(0, number);
        statement.Execute();
        // One row means the transaction is still listed as open; no row means it has ended.
        open = statement.Fetch();
    });
    return open;
}

void LogFailedQuestion(const std::wstring& text) {
    GetLog().Write(VLogRecord(L"Не удалось узнать, открыта ли транзакция другого пользователя: " + text, 2));
}

}  // namespace

VRowConflict FindRowConflict(VIBDatabase& database, const VException& error) {
    const auto* server = dynamic_cast<const VServerError*>(&error);
    if (!server || !server->IsRowConflict()) return VRowConflict::None;
    const auto other = server->GetConcurrentTransaction();
    // Without a number there is nothing to ask about, so the milder answer, try again later, is
    // given.
    if (!other) return VRowConflict::Held;
    // The caller is already handling an error, so a failure of this extra question is logged and
    // not thrown; the result falls back to Held.
    try {
        return IsTransactionOpen(database, *other) ? VRowConflict::Held : VRowConflict::Changed;
    } catch (const VException& e) {
        LogFailedQuestion(e.GetFullText());
    } catch (const std::exception& e) {
        LogFailedQuestion(StringToWString(e.what()));
    }
    return VRowConflict::Held;
}

std::wstring RowConflictText(VRowConflict conflict) {
    switch (conflict) {
        case VRowConflict::Held: return LOCK_CONFLICT_TEXT;
        case VRowConflict::Changed: return ROW_CHANGED_TEXT;
        case VRowConflict::None: break;
    }
    // Reached for None, and for a value outside the enumeration.
    return L"";
}
