#pragma once
// The window that shows a comparison page before it is saved: a web view of
// the page above "Продолжить" (wxID_OK) and "Отмена" (wxID_CANCEL, also the
// close box).
#include <string>

#include "uilib/dialogs/basedialog.h"

class VComparisonPreviewDialog : public VBaseDialog {
public:
    // The page is UTF-8 HTML (or any text the web view shows as it can).
    VComparisonPreviewDialog(wxWindow* parent, const std::string& page, const wxString& title);
};

// Shows the page in the dialog modally; its answer.
int ShowComparisonPreview(wxWindow* parent, const std::string& page, const wxString& title);
