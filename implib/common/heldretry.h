#pragma once
// Short steps of an import that change what another clerk's import may hold
// at the same moment (a trigger switched, the kilometre starts renewed, the
// index statistics): the holder is waited for, within a bound, instead of
// ending the import at the first refusal.
#include <chrono>
#include <functional>
#include <string>

class VException;
class VIBDatabase;
class VIBTransaction;

// How long a step waits for the transaction that holds what it changes.
inline constexpr std::chrono::seconds kHeldStepPatience{90};

// Runs `step`, and runs it again, after a short pause, while the server
// refuses it for a row or object another transaction holds or changed
// (VServerError::IsRowConflict), until `patience` has passed; the last
// refusal is then thrown as it came, as is any other refusal at once.
// `step` must start what it needs afresh: a transaction whose snapshot
// predates the holder's commit can never change what the holder changed.
void RetryWhileHeld(const std::function<void()>& step, std::chrono::milliseconds patience = kHeldStepPatience);

// RetryWhileHeld of `step` in a transaction of its own, committed when the
// step ends, a new one for every try.
void RunWhileHeldInOwnTransaction(VIBDatabase& database, const std::function<void(VIBTransaction&)>& step,
                                  std::chrono::milliseconds patience = kHeldStepPatience);

// The transaction committed and begun again in the same object, so that its
// statements and reporter go on in a snapshot that sees the latest commits.
void RenewTransaction(VIBDatabase& database, VIBTransaction& transaction);

// Whether the refusal is one RetryWhileHeld waits out.
bool IsHeldElsewhere(const VException& error);

// "дольше N с держит другой пользователь (другой импорт)": why a step
// waited out `patience` in vain, as the results and the log tell it after
// what was held (N at least 1).
std::wstring HeldElsewhereText(std::chrono::milliseconds patience);
// Its start, "дольше N с".
std::wstring LongerThanText(std::chrono::milliseconds patience);
