#pragma once
// Inserts that take the row's ID from the table's identity. A row written
// with its ID given (by another program, or a copy of rows) may hold the ID
// the identity hands out next; such an insert is run again once the identity
// is set past the IDs the table holds.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "dblib/dblib.h"

class VException;

// The constraint of a primary key on the column ID alone (its name bound):
// a row when it is one.
extern const char* const kIdPrimaryKeySql;
// Sets the identity of a table's ID (the table's name, in capitals, bound)
// past the block of held IDs that begins at its next value; its value after
// that, NULL for a table whose ID is no identity, and whether there was room
// for it in the column's range (0: left where it was).
extern const char* const kIdentityPastHeldIdsSql;

// Whether each constraint named is a primary key on ID alone, remembered for
// a run.
using VIdKeyAnswers = std::map<std::string, bool>;

// Whether the server refused an insert into `table` because the row's ID
// is held by a stored row: a clash on the table's primary key ID. With
// `answers` the catalogue is asked once a constraint.
bool IsIdClash(const std::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction, const VException& error,
               const std::string& table, VIdKeyAnswers* answers = nullptr);

// The runs of one insert whose row takes its ID from the identity of a table.
class VFreshIdRuns {
public:
    VFreshIdRuns(std::shared_ptr<VIBDatabase> database, VIBTransaction& transaction, std::string table,
                 VIdKeyAnswers* answers = nullptr);

    // After a refusal of the insert: true when it was a clash on the ID and
    // the insert is to run again (the identity set past the held IDs, so the
    // next run takes a new ID); false for any other refusal. A clash after
    // the last run (a few), or one with no free ID left past the held ones
    // in the column's range, throws VSimpleException telling it in Russian,
    // with the table named.
    bool Again(const VException& error);

private:
    std::shared_ptr<VIBDatabase> database_;
    VIBTransaction& transaction_;
    std::string table_;
    VIdKeyAnswers* answers_;
    int runs_ = 1;
};

// Runs `insert` through VFreshIdRuns: any refusal but a mended clash on
// the ID is thrown on as it came.
void InsertWithFreshId(const std::shared_ptr<VIBDatabase>& database, VIBTransaction& transaction,
                       const std::string& table, const std::function<void()>& insert);

// The texts above, for the lists of statements.
VSqlTexts IdentityClashStatementTexts();
