/*
 * Puts the import driver's prompts to the user through modal wxMessageBox calls, so the driver
 * goes on only after the box is closed.
 */
#include "uilib/dialogs/messageboxprompt.h"

#include <wx/msgdlg.h>

#include "uilib/dialogs/messages.h"

void VMessageBoxPrompt::ShowError(const std::wstring& text) {
    wxMessageBox(text, ERROR_CAPTION, wxOK | wxICON_ERROR);
}

void VMessageBoxPrompt::ShowInformation(const std::wstring& text, const std::wstring& caption) {
    wxMessageBox(text, caption, wxOK | wxICON_INFORMATION, parent_);
}

bool VMessageBoxPrompt::Ask(const std::wstring& text, const std::wstring& caption, bool yesIsDefault) {
    const long style = wxYES_NO | (yesIsDefault ? wxYES_DEFAULT : wxNO_DEFAULT) | wxICON_QUESTION;
    // Any result but wxYES counts as a no.
    return wxMessageBox(text, caption, style, parent_) == wxYES;
}
