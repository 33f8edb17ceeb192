/*
 * Retries short import steps while another import holds what they change, and words how long such
 * a wait lasted.
 */
#include "implib/common/heldretry.h"

#include "dblib/dblib.h"

std::wstring LongerThanText(std::chrono::milliseconds patience) {
    // The cast drops the fraction: 2900 ms gives 2, while 400 ms gives 0, which the next line
    // raises to 1.
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(patience).count();
    return L"дольше " + std::to_wstring(seconds < 1 ? 1 : seconds) + L" с";
}

std::wstring HeldElsewhereText(std::chrono::milliseconds patience) {
    return LongerThanText(patience) + L" держит другой пользователь (другой импорт)";
}

void RenewTransaction(VIBDatabase& database, VIBTransaction& transaction) {
    database.Commit(transaction);
    transaction = database.StartTransaction();
}

void RunWhileHeldInOwnTransaction(VIBDatabase& database, const std::function<void(VIBTransaction&)>& step,
                                  std::chrono::milliseconds patience) {
    WaitWhileHeld([&] { RunInOwnTransaction(database, step); }, patience);
}
