#pragma once
// Server errors shown with the database's own texts: a description that is a
// bare error name (digits, A-Z and "_") is looked up in SRV_ERROR_TYPES, and
// the text found there is shown in place of the general error box.
#include <exception>
#include <memory>

class VException;
class VIBDatabase;
class VIBTransaction;
class wxWindow;

// True when a text was found, logged at level 1 ("%s %s %s" of message, text
// and location) and shown ("%s %s" of message and text, caption "Ошибка");
// false when the caller shows the error itself: no such name, or a lookup
// that failed (no transaction, no table), which is logged at level 2.
bool ShowDatabaseError(std::shared_ptr<VIBDatabase> database, VIBTransaction* transaction, const VException& error,
                       wxWindow* parent);
// The same with the exception's text as description and message.
bool ShowDatabaseError(std::shared_ptr<VIBDatabase> database, VIBTransaction* transaction,
                       const std::exception& error, wxWindow* parent);

// The text the user reads for an error of the grid's statements: the
// database's own text where it has one (as ShowDatabaseError shows it), else
// the error's text. Other exceptions than VException and standard ones are
// thrown on.
std::wstring DatabaseErrorText(std::shared_ptr<VIBDatabase> database, VIBTransaction* transaction,
                               const std::exception_ptr& error);
