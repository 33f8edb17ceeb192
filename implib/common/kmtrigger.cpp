#include "implib/common/kmtrigger.h"

#include <string>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "dblib/dblib.h"

const wchar_t* const kKmTriggerOff = L"ALTER TRIGGER TRG_AFTERINS_NON_STD_KM INACTIVE";
const wchar_t* const kKmTriggerOn = L"ALTER TRIGGER TRG_AFTERINS_NON_STD_KM ACTIVE";

void SwitchKmTrigger(VIBDatabase& database, bool active, std::chrono::milliseconds patience) {
    try {
        RunWhileHeldInOwnTransaction(
            database,
            [&](VIBTransaction& transaction) {
                database.ExecuteImmediate(transaction, active ? kKmTriggerOn : kKmTriggerOff);
            },
            patience);
    } catch (const VException& e) {
        if (!IsHeldElsewhere(e)) throw;
        GetLog().Write(VLogRecord(e.GetFullText(), 4));
        const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(patience).count();
        throw V_SIMPLE_EXCEPTION(L"Ошибка!", std::wstring(L"Триггер нестандартных километров TRG_AFTERINS_NON_STD_KM не ") +
                                                 (active ? L"включён" : L"выключен") + L": его дольше " +
                                                 std::to_wstring(seconds) +
                                                 L" с держит другой пользователь (другой импорт).");
    }
}

std::optional<std::wstring> KmTriggerSwitchFailure(VIBDatabase& database, bool active,
                                                   std::chrono::milliseconds patience) {
    try {
        SwitchKmTrigger(database, active, patience);
        return std::nullopt;
    } catch (const VException& e) {
        GetLog().Write(VLogRecord(e.GetFullText(), 1));
        return e.GetDescription();
    }
}
