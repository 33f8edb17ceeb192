/*
 * Ties one transaction to a scope: the constructor starts it, the destructor rolls it back if it
 * is still active, and CommitRetaining leaves it open, so changes made after that call need a
 * further Commit to be kept.
 */
#include "dblib/connection/transactionguard.h"

#include <exception>

#include "baselib/log.h"

VIBTransactionGuard::VIBTransactionGuard(VIBDatabase& database)
    : database_(database), transaction_(database.StartTransaction()), exceptions_(std::uncaught_exceptions()) {}

VIBTransactionGuard::~VIBTransactionGuard() {
    if (!transaction_.IsActive()) return;
    const bool failed = std::uncaught_exceptions() > exceptions_;
    // Read before the rollback, which resets the flag.
    const bool changed = transaction_.changed;
    try {
        database_.Rollback(transaction_);
        if (failed)
            LogInfo(L"Транзакция отменена: работа прервана ошибкой, её изменения не сохранены.");
        else if (changed)
            LogInfo(L"Транзакция отменена: работа не подтверждена, её изменения не сохранены.");
    } catch (...) {
        // The connection is gone, and the transaction with it.
    }
}

void VIBTransactionGuard::Commit() { database_.Commit(transaction_); }

void VIBTransactionGuard::CommitRetaining() { database_.CommitRetaining(transaction_); }

void VIBTransactionGuard::Rollback() { database_.Rollback(transaction_); }
