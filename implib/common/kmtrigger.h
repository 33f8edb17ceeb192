#pragma once
// The trigger of the non-standard kilometres that a full load of them
// switches off for its rows and on again at its end.
#include <chrono>
#include <optional>
#include <string>

#include "implib/common/heldretry.h"

class VIBDatabase;

extern const wchar_t* const kKmTriggerOff;  // "ALTER TRIGGER TRG_AFTERINS_NON_STD_KM INACTIVE"
extern const wchar_t* const kKmTriggerOn;   // "ALTER TRIGGER TRG_AFTERINS_NON_STD_KM ACTIVE"

// Switches the trigger in a transaction of its own, committed at once, so
// that no import holds it longer than the switch itself. A trigger another
// transaction holds (another import switching it at the same moment) is
// waited for (RunWhileHeldInOwnTransaction); past `patience` VSimpleException
// tells in Russian which switch was not made and why. Any other refusal is
// thrown as it came.
void SwitchKmTrigger(VIBDatabase& database, bool active, std::chrono::milliseconds patience = kHeldStepPatience);
// SwitchKmTrigger with its refusal logged and given as the sentence a clerk
// reads; none when the switch was made.
std::optional<std::wstring> KmTriggerSwitchFailure(VIBDatabase& database, bool active,
                                                   std::chrono::milliseconds patience);
