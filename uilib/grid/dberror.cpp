/*
 * Asks the database for its own wording of an error and shows or returns it. The entry functions
 * share LookUp, where an empty string means that there is no text, whatever the reason. The two
 * show functions then return false without showing anything, and DatabaseErrorText falls back on
 * the error's own text.
 */
#include "uilib/grid/dberror.h"

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "dblib/dblib.h"
#include "uilib/dialogs/messages.h"

namespace {

// The database's text for the description; empty when there is none or the
// lookup itself fails.
std::wstring LookUp(std::shared_ptr<VIBDatabase> database, VIBTransaction* transaction,
                    const std::wstring& description) {
    if (!database || !transaction) return L"";
    try {
        return GetConstraintErrorText(std::move(database), *transaction, description);
    } catch (const VException& e) {
        // A failed lookup is logged and not thrown on, so it cannot take the place of the error
        // being reported.
        GetLog().Write(VLogRecord(L"SRV_ERROR_TYPES: " + e.GetText(), 2));
    } catch (const std::exception& e) {
        GetLog().Write(VLogRecord(L"SRV_ERROR_TYPES: " + StringToWString(e.what()), 2));
    }
    return L"";
}

}  // namespace

bool ShowDatabaseError(std::shared_ptr<VIBDatabase> database, VIBTransaction* transaction, const VException& error,
                       wxWindow* parent) {
    const std::wstring text = LookUp(std::move(database), transaction, error.GetDescription());
    if (text.empty()) return false;
    // The location goes into the logged text alone; the user sees message and text.
    LogAndShow(error.GetMessage() + L" " + text + L" " + error.GetLocation(), error.GetMessage() + L" " + text, parent);
    return true;
}

bool ShowDatabaseError(std::shared_ptr<VIBDatabase> database, VIBTransaction* transaction,
                       const std::exception& error, wxWindow* parent) {
    // A standard exception has one text, which serves as lookup key and as message.
    const std::wstring message = StringToWString(error.what());
    const std::wstring text = LookUp(std::move(database), transaction, message);
    if (text.empty()) return false;
    LogAndShow(message + L" " + text, message + L" " + text, parent);
    return true;
}

std::wstring DatabaseErrorText(std::shared_ptr<VIBDatabase> database, VIBTransaction* transaction,
                               const std::exception_ptr& error) {
    // Rethrowing brings back the exception's type for the handlers. The pointer must hold an
    // exception, as rethrowing an empty one is undefined.
    try {
        std::rethrow_exception(error);
    } catch (const VException& e) {
        const std::wstring text = LookUp(std::move(database), transaction, e.GetDescription());
        return text.empty() ? e.GetText() : e.GetMessage() + L" " + text;
    } catch (const std::exception& e) {
        const std::wstring message = StringToWString(e.what());
        const std::wstring text = LookUp(std::move(database), transaction, message);
        return text.empty() ? message : message + L" " + text;
    }
}
