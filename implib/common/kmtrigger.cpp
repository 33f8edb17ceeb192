#include "implib/common/kmtrigger.h"

#include <string>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "dblib/dblib.h"

const wchar_t* const kKmTriggerOff = L"ALTER TRIGGER TRG_AFTERINS_NON_STD_KM INACTIVE";
const wchar_t* const kKmTriggerOn = L"ALTER TRIGGER TRG_AFTERINS_NON_STD_KM ACTIVE";
const wchar_t* const kKmFullLoadMark =
    L"execute block as declare done integer; begin done = rdb$set_context('USER_TRANSACTION', "
    L"'NST_KM_FULL_LOAD', '1'); end";

namespace {

const char* const kKmTriggerInactiveSql =
    "select rdb$trigger_inactive from rdb$triggers where rdb$trigger_name = 'TRG_AFTERINS_NON_STD_KM'";

}  // namespace

void VKmFullLoadMark::Keep(VIBDatabase& database, VIBTransaction& transaction) {
    if (transaction.GetStartNumber() == marked_) return;
    // Unmarked, the rows clear starts that the load recomputes anyway.
    try {
        database.ExecuteImmediate(transaction, kKmFullLoadMark);
        marked_ = transaction.GetStartNumber();
    } catch (const VException& e) {
        GetLog().Write(VLogRecord(e.GetFullText(), 4));
    }
}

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

std::optional<std::wstring> KmTriggerRestoreFailure(const std::shared_ptr<VIBDatabase>& database,
                                                    std::chrono::milliseconds patience) {
    try {
        std::wstring inactive;
        RunInOwnTransaction(*database, [&](VIBTransaction& transaction) {
            std::vector<std::wstring> column;
            QueryColumn(database, transaction, kKmTriggerInactiveSql, column);
            if (!column.empty()) inactive = column.front();
        });
        if (inactive != L"1") return std::nullopt;
        VLogStream(2) << L"Триггер нестандартных километров TRG_AFTERINS_NON_STD_KM был выключен; он включается.";
        SwitchKmTrigger(*database, true, patience);
        return std::nullopt;
    } catch (const VException& e) {
        GetLog().Write(VLogRecord(e.GetFullText(), 1));
        return e.GetDescription();
    }
}
