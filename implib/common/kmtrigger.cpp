#include "implib/common/kmtrigger.h"

const wchar_t* const kKmTriggerOff = L"ALTER TRIGGER TRG_AFTERINS_NON_STD_KM INACTIVE";
const wchar_t* const kKmTriggerOn = L"ALTER TRIGGER TRG_AFTERINS_NON_STD_KM ACTIVE";
