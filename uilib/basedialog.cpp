/*
 * Gives dialogs one way to be sized, centred and closed, whether they run modally or not.
 */
#include "uilib/basedialog.h"

#include <wx/sizer.h>

VBaseDialog::VBaseDialog(wxWindow* parent, wxWindowID id, const wxString& title, long style)
    : wxDialog(parent, id, title, wxDefaultPosition, wxDefaultSize, style) {}

void VBaseDialog::FinishLayout(wxSizer* sizer) {
    SetSizerAndFit(sizer);
    CentreOnParent(wxBOTH);
}

void VBaseDialog::Finish(int id) {
    if (IsModal()) {
        EndModal(id);
        return;
    }
    // EndModal is valid only during ShowModal; otherwise the dialog is hidden, not destroyed.
    SetReturnCode(id);
    Hide();
}
