/*
 * Gives derived dialogs their layout, their native button labels and their ending. The two
 * FinishWithOkCancel overloads for a window and a sizer wrap the content with the same flags and
 * meet in the third, which adds the button row and ends in FinishLayout.
 */
#include "uilib/dialogs/basedialog.h"

#include <gtk/gtk.h>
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
    // Centring needs the final size, so it follows the fit.
    CentreOnParent(wxBOTH);
}

void VBaseDialog::Finish(int id) {
    // EndModal is valid only inside a modal loop.
    if (IsModal()) {
        EndModal(id);
        return;
    }
    SetReturnCode(id);
    Hide();
}

wxButton* VBaseDialog::MakeButton(wxWindowID id, const wxString& label) {
    auto* button = new wxButton(this, id, label);
    GtkButton* native = GTK_BUTTON(button->GetHandle());
    G_GNUC_BEGIN_IGNORE_DEPRECATIONS
    if (gtk_button_get_use_stock(native)) {
        // While the stock flag is on, GTK takes the label for a stock identifier, so it goes off
        // first. With underlining off too, mnemonic marks would show as text and are removed.
        gtk_button_set_use_stock(native, FALSE);
        gtk_button_set_use_underline(native, FALSE);
        gtk_button_set_label(native, wxControl::RemoveMnemonics(label).utf8_str());
        // The cached best size was measured for the former text.
        button->InvalidateBestSize();
    }
    G_GNUC_END_IGNORE_DEPRECATIONS
    return button;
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
