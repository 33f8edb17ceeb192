/*
 * Repeats the caller's work while its failures are passing lock conflicts, which are told from
 * final ones by the exception's dynamic type and then by what it carries.
 */
#include "dblib/services/heldwait.h"

#include <algorithm>
#include <thread>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "dblib/client/errortexts.h"
#include "dblib/client/servererror.h"
#include "dblib/services/servicerequest.h"

namespace {

// The pause between two tries.
constexpr std::chrono::milliseconds kHeldPause{250};

}  // namespace

bool IsHeldNow(const VException& error) {
    const auto* server = dynamic_cast<const VServerError*>(&error);
    return server && server->IsRowConflict();
}

bool IsHeldNow(const std::exception& error) {
    const auto* failure = dynamic_cast<const VServiceFailure*>(&error);
    // One lock-conflict code among several is enough; a failure without codes is final.
    return failure && std::any_of(failure->Codes().begin(), failure->Codes().end(), IsLockConflictCode);
}

void WaitWhileHeld(const std::function<void()>& work, std::chrono::milliseconds patience) {
    // Checked only after a refusal, so work runs once even with zero patience. With 1 s and
    // instant refusals, tries start at about 0, 250, 500, 750 and 1000 ms, and the fifth refusal
    // is thrown.
    const auto until = std::chrono::steady_clock::now() + patience;
    for (;;) {
        try {
            work();
            return;
        } catch (const VException& e) {
            // The bare throw keeps the exception's derived type for the caller.
            if (!IsHeldNow(e) || std::chrono::steady_clock::now() >= until) throw;
            GetLog().Write(VLogRecord(kHeldRefusalRecord + e.GetFullText(), 4));
        } catch (const std::exception& e) {
            if (!IsHeldNow(e) || std::chrono::steady_clock::now() >= until) throw;
            GetLog().Write(VLogRecord(kHeldRefusalRecord + StringToWString(e.what()), 4));
        }
        std::this_thread::sleep_for(kHeldPause);
    }
}
