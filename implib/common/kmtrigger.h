#pragma once
// The trigger of the non-standard kilometres (TRG_AFTERINS_NON_STD_KM): a
// new kilometre clears the cached absolute starts of its way. A full load of
// kilometres clears and recomputes every start around itself, so the trigger
// passes its rows: the load marks its own transaction, and only that
// transaction. The trigger stays on for everyone else (another clerk's
// insert at the same moment clears its way's starts), and a mark ends with
// its transaction, committed, rolled back or left by a killed client.
#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "implib/common/heldretry.h"

class VIBDatabase;
class VIBTransaction;

extern const wchar_t* const kKmTriggerOff;  // "ALTER TRIGGER TRG_AFTERINS_NON_STD_KM INACTIVE"
extern const wchar_t* const kKmTriggerOn;   // "ALTER TRIGGER TRG_AFTERINS_NON_STD_KM ACTIVE"
// The statement that marks the transaction it runs in as a full load.
extern const wchar_t* const kKmFullLoadMark;
// The road's lock row, locked for as long as the transaction it runs in
// lives, and the row made for a road that has none yet.
extern const wchar_t* const kKmLoadLockSql;
extern const wchar_t* const kKmLoadLockRowSql;
// The trigger's switch (1 when off) and its source.
extern const char* const kKmTriggerStateSql;

// The mark of a full load kept on a transaction: set at the first Keep and
// again whenever the transaction has been started anew since.
class VKmFullLoadMark {
public:
    void Keep(VIBDatabase& database, VIBTransaction& transaction);

private:
    std::uint64_t marked_ = 0;
};

// The lock a load of kilometres holds on its road while it clears and writes
// the road's ways: a second load of the same road's kilometres, by this
// import kind or another, waits for the first to end and then loads its own,
// so that neither clears rows the other has not committed. The lock is the
// road's row of SRV_COMPLETE_FILL (KmLoadLockName), which nothing but these
// loads writes: a clerk's unsaved edit of the road in the editor holds no
// load up, and a load holds up no edit. It lives in a transaction of its own
// on the load's connection, so that the load may commit and begin its own
// transaction again (a way or period created on the way) and still hold it;
// the server ends it with a client that died. Used on the load's thread only.
class VKmLoadLock {
public:
    VKmLoadLock() = default;
    VKmLoadLock(const VKmLoadLock&) = delete;
    VKmLoadLock& operator=(const VKmLoadLock&) = delete;
    ~VKmLoadLock();

    // Locks the road of the code, waiting up to `patience` for another load
    // that holds it (a new transaction for every try); the road's first load
    // makes its row. False when it was held all along. Other refusals are
    // thrown as they came.
    bool Take(const std::shared_ptr<VIBDatabase>& database, const std::wstring& roadCode,
              std::chrono::milliseconds patience = kHeldStepPatience);
    // Ends the lock's transaction (a failure logged); nothing when none is held.
    void Release() noexcept;

private:
    std::shared_ptr<VIBDatabase> database_;
    std::unique_ptr<VIBTransaction> transaction_;
};

// The name of a road's lock row in SRV_COMPLETE_FILL: "TPL_NST_KM CODE".
std::wstring KmLoadLockName(const std::wstring& roadCode);

// "дорогу CODE " + HeldElsewhereText: why a load of kilometres did not take
// its road's lock.
std::wstring KmLoadHeldText(const std::wstring& roadCode, std::chrono::milliseconds patience);

// Switches the trigger in a transaction of its own, committed at once. A
// trigger another transaction holds is waited for (RunWhileHeldInOwnTransaction);
// past `patience` VSimpleException tells in Russian which switch was not made
// and why. Any other refusal is thrown as it came.
void SwitchKmTrigger(VIBDatabase& database, bool active, std::chrono::milliseconds patience = kHeldStepPatience);
// A trigger an earlier build made, whose body knows no full-load mark, given
// the body of the program's creation script (create.sql), once; a trigger
// found off (an import of an earlier build killed while it had switched it
// off) switched on again, SwitchKmTrigger. A refusal is logged and given as
// the sentence a clerk reads, led in Russian; none when the trigger is as
// the program makes it.
std::optional<std::wstring> KmTriggerRestoreFailure(const std::shared_ptr<VIBDatabase>& database,
                                                    std::chrono::milliseconds patience);
