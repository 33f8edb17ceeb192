#include "uilib/dialogs/basedialog.h"

#include <wx/button.h>
#include <wx/sizer.h>

namespace {

// The content of a dialog above its button row.
wxSizerFlags ContentFlags() { return wxSizerFlags(1).Expand().Border(wxALL); }

}  // namespace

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
    SetReturnCode(id);
    Hide();
}

wxButton* VBaseDialog::FinishWithOkCancel(wxWindow* content) {
    return FinishWithOkCancel(new wxSizerItem(content, ContentFlags()));
}

wxButton* VBaseDialog::FinishWithOkCancel(wxSizer* content) {
    return FinishWithOkCancel(new wxSizerItem(content, ContentFlags()));
}

wxButton* VBaseDialog::FinishWithOkCancel(wxSizerItem* content) {
    auto* ok = new wxButton(this, wxID_OK, L"ОК");
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(ok, wxSizerFlags().Border(wxALL));
    buttons->Add(new wxButton(this, wxID_CANCEL, L"Отмена"), wxSizerFlags().Border(wxALL));
    auto* box = new wxBoxSizer(wxVERTICAL);
    box->Add(content);
    box->Add(buttons, wxSizerFlags().Right());
    FinishLayout(box);
    return ok;
}
