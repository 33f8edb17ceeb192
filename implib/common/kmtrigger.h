#pragma once
// The trigger of the non-standard kilometres that a full load of them
// switches off for its rows and on again at its end.
extern const wchar_t* const kKmTriggerOff;  // "ALTER TRIGGER TRG_AFTERINS_NON_STD_KM INACTIVE"
extern const wchar_t* const kKmTriggerOn;   // "ALTER TRIGGER TRG_AFTERINS_NON_STD_KM ACTIVE"
