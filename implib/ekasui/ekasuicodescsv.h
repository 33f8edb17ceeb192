#pragma once
// The EKASUI way identifiers from a semicolon-separated file: the whole table
// adm_ekasui_code is replaced in the caller's transaction, which is neither
// started nor committed here. The outcome goes to the log only.
//
// The file is UTF-8 (bad sequences become U+FFFD); every line is a row, a
// final line feed giving one more, empty row; cells lie between ";" and are
// trimmed of white space. Row 0 is the header "Код дороги;Идентификатор
// главного пути в ЕКАСУИ;Код направления;Номер пути"; every data row has the
// four cells in that order.
#include <chrono>
#include <memory>
#include <string>

#include "dblib/dblib.h"
#include "implib/common/directionlock.h"

class VIBDatabase;
class VIBTransaction;

// The table's rows are deleted only when every look-up succeeded: a failed
// road or way query logs its error and executes nothing, so the table keeps
// its rows. Deleting the rows also removes the EKASUI curves that refer to
// them (the schema cascades); their number is logged.
//
// One identifier belongs to one way: a row whose identifier another way
// holds (a row left in the table or an earlier line of the file) is refused,
// logged with the file, its line and both ways, and counted as failed. Lines
// are numbered as an editor numbers them, the header being line 1. Every
// direction of the database is locked in the transaction
// (LockDirectionsInTransaction, held as `held` says, another import that holds
// one waited for `patience` or until the clerk cancels the wait) before a way
// is looked up, and then the identifiers' lock
// (LockWayIdentifiers) before anything is changed: another identifier import
// at the same time (this one or a package's WAY.xml) waits for this one (for
// the lock timeout) and, while this one is open or once it saved its rows,
// stops without a change. True where the file's rows were written, rows of
// it refused or not; false where the import stopped without a change (a file
// it cannot read or take for one of identifiers, a failed look-up, a
// direction or the identifiers held by another import).
bool ImportEKASUICodesCSV(std::shared_ptr<VIBDatabase> database, std::shared_ptr<VIBTransaction> transaction,
                          const std::wstring& path, VDirectionsHeld held = VDirectionsHeld::ToTheEnd,
                          std::chrono::milliseconds patience = kHeldPatience);

// The statement texts of this import.
VSqlTexts EkasuiCodesStatementTexts();
