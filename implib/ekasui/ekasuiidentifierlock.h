#pragma once
// One lock for every writer of the EKASUI way identifiers (the identifiers
// CSV, WAY.xml of a package): the row of ADM_EKASUI_CODE in SRV_COMPLETE_FILL,
// which nothing else writes. A writer takes it in its transaction before it
// changes the table and keeps it until that transaction ends, so that two
// writers never decide about one identifier at once and neither writes past
// identifiers the other saved after its snapshot began. Other clerks' roads,
// ways and rows stay free.
#include <memory>
#include <optional>
#include <string>

#include "dblib/dblib.h"

// Why the identifiers were not written when the database did not answer.
inline constexpr const wchar_t* kWayIdentifiersQueryFailed =
    L"запрос к БД не выполнен, таблица кодов путей не изменена";

// Takes the lock in the transaction (waiting no longer than the lock timeout),
// making its row on a database that has none. None when the lock is the
// transaction's; otherwise why the identifiers cannot be written now, a
// Russian sentence that follows "… не загружены: ", and `savedSince` (when
// given) tells whether another writer saved identifiers after the
// transaction began: one begun now may take the lock. Never throws.
std::optional<std::wstring> LockWayIdentifiers(const std::shared_ptr<VIBDatabase>& database,
                                               VIBTransaction& transaction, bool* savedSince = nullptr);

// The statement texts of the lock.
VSqlTexts WayIdentifierLockStatementTexts();
