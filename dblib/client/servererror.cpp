/*
 * Copies what callers need out of a status vector when the exception is built: the codes, the text
 * arguments and the row conflict. Nothing points into the vector afterwards, so it may be reused.
 * A null or error-free vector leaves the defaults.
 */
#include "dblib/client/servererror.h"

#include "dblib/client/errortexts.h"
#include "dblib/client/ibapi.h"

// Ties the header's literal numbers to the client's own constants at compile time, so callers can
// use them without ibase.h.
static_assert(kUniqueKeyViolation == isc_unique_key_violation);
static_assert(kNoPrivilege == isc_no_priv);
static_assert(kMultipleRowsInSingleton == isc_sing_select_err);

VServerError::VServerError(const std::wstring& message, const std::wstring& description,
                           const std::intptr_t* status, const char* source, int line)
    : VSimpleException(message, description, source, line) {
    if (!status || !ibapi::Failed(status)) return;
    code_ = status[1];
    ibapi::AnyStatusItem(status, [this](ISC_STATUS kind, ISC_STATUS value) {
        if (kind == isc_arg_gds) codes_.push_back(value);
        // Never accepting an item makes the walk visit the whole vector.
        return false;
    });
    rowConflict_ = IsLockConflict(status);
    concurrentTransaction_ = ConcurrentTransaction(status);
    // The arguments of the first code run up to the next code or the end;
    // a status vector has room for 20 words.
    for (size_t at = 2; at + 1 < ISC_STATUS_LENGTH;) {
        // Words 0 and 1 are the first error's kind and code, hence the start at 2.
        const ISC_STATUS kind = status[at];
        if (kind == isc_arg_end || kind == isc_arg_gds || kind == isc_arg_warning) break;
        if (kind == isc_arg_string || kind == isc_arg_interpreted || kind == isc_arg_sql_state) {
            const char* text = reinterpret_cast<const char*>(status[at + 1]);
            if (kind == isc_arg_string && text) arguments_.emplace_back(text);
            at += 2;
        } else if (kind == isc_arg_cstring) {
            if (at + 2 >= ISC_STATUS_LENGTH) break;
            const char* text = reinterpret_cast<const char*>(status[at + 2]);
            // A counted text takes three words: kind, length, pointer. The length is passed on, so
            // no terminator is needed.
            if (text) arguments_.emplace_back(text, size_t(status[at + 1]));
            at += 3;
        } else {
            at += 2;
        }
    }
}

bool VServerError::HasEngineCode(std::intptr_t code) const {
    for (const std::intptr_t each : codes_)
        if (each == code) return true;
    return false;
}
