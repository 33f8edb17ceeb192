/*
 * Puts a Yes/No question in a modal box; only Yes gives true.
 */
#include "app/mainwindow/confirmdialog.h"

#include <wx/msgdlg.h>

bool VConfirmDialog::Confirm(const std::wstring& caption, const std::wstring& text) {
    return wxMessageBox(wxString(text), wxString(caption), wxYES_NO | wxICON_EXCLAMATION) == wxYES;
}
