#include "implib/common/heldretry.h"

#include <thread>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "dblib/dblib.h"

namespace {

// The pause between two tries; each try itself waits the transactions' lock
// timeout for the holder.
constexpr std::chrono::milliseconds kRetryPause{250};

}  // namespace

bool IsHeldElsewhere(const VException& error) {
    const auto* server = dynamic_cast<const VServerError*>(&error);
    return server && server->IsRowConflict();
}

std::wstring LongerThanText(std::chrono::milliseconds patience) {
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(patience).count();
    return L"дольше " + std::to_wstring(seconds < 1 ? 1 : seconds) + L" с";
}

std::wstring HeldElsewhereText(std::chrono::milliseconds patience) {
    return LongerThanText(patience) + L" держит другой пользователь (другой импорт)";
}

void RetryWhileHeld(const std::function<void()>& step, std::chrono::milliseconds patience) {
    const auto until = std::chrono::steady_clock::now() + patience;
    for (;;) {
        try {
            step();
            return;
        } catch (const VException& e) {
            if (!IsHeldElsewhere(e) || std::chrono::steady_clock::now() >= until) throw;
            GetLog().Write(VLogRecord(e.GetFullText(), 4));
        }
        std::this_thread::sleep_for(kRetryPause);
    }
}

void RenewTransaction(VIBDatabase& database, VIBTransaction& transaction) {
    database.Commit(transaction);
    transaction = database.StartTransaction();
}

void RunWhileHeldInOwnTransaction(VIBDatabase& database, const std::function<void(VIBTransaction&)>& step,
                                  std::chrono::milliseconds patience) {
    RetryWhileHeld([&] { RunInOwnTransaction(database, step); }, patience);
}
