#pragma once
// The trigger of the non-standard kilometres (TRG_AFTERINS_NON_STD_KM): a
// new kilometre clears the cached absolute starts of its way. A full load of
// kilometres clears and recomputes the starts of the kilometres of the
// directions it holds around itself, so the trigger passes its rows: the
// load marks its own transaction, and only that transaction. The trigger
// stays on for everyone else (another clerk's insert at the same moment
// clears its way's starts), and a mark ends with its transaction, committed,
// rolled back or left by a killed client.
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

// Switches the trigger in a transaction of its own, committed at once. A
// trigger another transaction holds is waited for (RunWhileHeldInOwnTransaction);
// past `patience` VSimpleException tells in Russian which switch was not made
// and why. Any other refusal is thrown as it came.
void SwitchKmTrigger(VIBDatabase& database, bool active, std::chrono::milliseconds patience = kHeldPatience);
// A trigger an earlier build made, whose body knows no full-load mark, given
// the body of the program's creation script (create.sql), once; a trigger
// found off (an import of an earlier build killed while it had switched it
// off) switched on again, SwitchKmTrigger. A refusal is logged and given as
// the sentence a clerk reads, led in Russian; none when the trigger is as
// the program makes it.
std::optional<std::wstring> KmTriggerRestoreFailure(const std::shared_ptr<VIBDatabase>& database,
                                                    std::chrono::milliseconds patience);
