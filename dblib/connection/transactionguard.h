#pragma once
// Work that runs in a transaction of its own: committed when the work ends,
// rolled back when the work or the commit fails, with the first failure
// passed on to the caller.
#include "dblib/connection/database.h"

template <class Work>
void RunInOwnTransaction(VIBDatabase& database, const Work& work) {
    VIBTransaction transaction = database.StartTransaction();
    work(transaction);
    transaction.Commit();
}
