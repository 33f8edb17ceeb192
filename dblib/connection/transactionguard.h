#pragma once
// A transaction that lives as long as a scope: it starts with the guard, is
// committed only by an explicit Commit, and is rolled back when the scope is
// left without one. The log says so when an exception ends the scope or
// when changes are lost; a reading that ends without a commit stays quiet.
#include <memory>

#include "dblib/connection/database.h"

class VIBTransactionGuard {
public:
    // Starts a transaction on the connection, which must outlive the guard.
    explicit VIBTransactionGuard(VIBDatabase& database);
    explicit VIBTransactionGuard(const std::shared_ptr<VIBDatabase>& database) : VIBTransactionGuard(*database) {}
    // Rolls back what is still open; never throws.
    ~VIBTransactionGuard();
    VIBTransactionGuard(const VIBTransactionGuard&) = delete;
    VIBTransactionGuard& operator=(const VIBTransactionGuard&) = delete;

    VIBTransaction& Get() { return transaction_; }
    operator VIBTransaction&() { return transaction_; }

    // Ends the work: the guard holds no transaction afterwards. A failed
    // commit throws, and the guard rolls the work back when it is dropped.
    void Commit();
    // Saves the work so far and goes on in the same transaction.
    void CommitRetaining();
    void Rollback();

private:
    VIBDatabase& database_;
    VIBTransaction transaction_;
    int exceptions_;
};

// Work that runs in a transaction of its own: committed when the work ends,
// rolled back when the work or the commit fails, with the first failure
// passed on to the caller.
template <class Work>
void RunInOwnTransaction(VIBDatabase& database, const Work& work) {
    VIBTransactionGuard transaction(database);
    work(transaction.Get());
    transaction.Commit();
}
