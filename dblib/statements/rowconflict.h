#pragma once
// What a refused change of a row met: a row another transaction holds now
// (try again later) or one it changed and committed after this transaction's
// snapshot began (this transaction can never change it; a new one can).
#include <string>

class VException;
class VIBDatabase;

enum class VRowConflict {
    // Not a refusal for another transaction's row.
    None,
    // The other transaction is still open.
    Held,
    // The other transaction has ended: the row is as it left it.
    Changed,
};

// Asks the server, in a transaction of its own, whether the transaction the
// error names is still open. An error that names no transaction, or a
// question that fails (the failure is logged), counts as Held.
VRowConflict FindRowConflict(VIBDatabase& database, const VException& error);

// The sentence that tells the conflict to the user: LOCK_CONFLICT_TEXT for a
// held row, ROW_CHANGED_TEXT for a changed one (dblib/client/errortexts.h);
// empty for none.
std::wstring RowConflictText(VRowConflict conflict);
