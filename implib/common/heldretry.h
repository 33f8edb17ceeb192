#pragma once
// Short steps of an import that change what another clerk's import may hold
// at the same moment (a trigger switched, the kilometre starts renewed, the
// index statistics): the holder is waited for, within a bound, instead of
// ending the import at the first refusal (WaitWhileHeld).
#include <chrono>
#include <functional>
#include <string>

#include "dblib/services.h"

class VIBDatabase;
class VIBTransaction;

// WaitWhileHeld of `step` in a transaction of its own, committed when the
// step ends, a new one for every try.
void RunWhileHeldInOwnTransaction(VIBDatabase& database, const std::function<void(VIBTransaction&)>& step,
                                  std::chrono::milliseconds patience = kHeldPatience);

// The transaction committed and begun again in the same object, so that its
// statements and reporter go on in a snapshot that sees the latest commits.
void RenewTransaction(VIBDatabase& database, VIBTransaction& transaction);

// "дольше N с держит другой пользователь (другой импорт)": why a step
// waited out `patience` in vain, as the results and the log tell it after
// what was held (N at least 1).
std::wstring HeldElsewhereText(std::chrono::milliseconds patience);
// Its start, "дольше N с".
std::wstring LongerThanText(std::chrono::milliseconds patience);
