/*
 * Edits a set of options through a grid that holds its own working copy, so the live set stays as
 * it was until Apply runs. Apply takes the data from the controls to the working copy, from there
 * to the live set, and then to the file. Export, import and the reset touch the working copy
 * alone. Whatever changes the working copy from outside the grid has to call Fill afterwards, or
 * the controls would still show the old values and the next StoreValues would write them back.
 */
#include "uilib/dialogs/optionsdialog.h"

#include <wx/button.h>
#include <wx/filedlg.h>
#include <wx/sizer.h>

#include "baselib/options.h"
#include "uilib/dialogs/ids.h"
#include "uilib/dialogs/messages.h"
#include "uilib/dialogs/optionsgrid.h"

namespace {

const wxChar* const kFileMessage = wxS("Открыть файл...");
const wxChar* const kFileWildcard = wxS("Все файлы(*.*)|*.*");

}  // namespace

wxBEGIN_EVENT_TABLE(VOptionsDialog, VBaseDialog)
    EVT_BUTTON(wxID_APPLY, VOptionsDialog::OnApply)
    EVT_BUTTON(wxID_OK, VOptionsDialog::OnSave)
    EVT_BUTTON(ID_OPTIONS_EXPORT, VOptionsDialog::OnExport)
    EVT_BUTTON(ID_OPTIONS_IMPORT, VOptionsDialog::OnImport)
    EVT_BUTTON(ID_OPTIONS_DEFAULTS, VOptionsDialog::OnDefaults)
wxEND_EVENT_TABLE()

VOptionsDialog::VOptionsDialog(wxWindow* parent, const wxString& title, VOptions* options)
    : VBaseDialog(parent, wxID_ANY, title), options_(options) {
    SetSize(GetDialogSize(2));
    const int border = wxSizerFlags::GetDefaultBorder();
    grid_ = new VOptionsGrid(this, wxID_ANY);
    // The copy comes before Fill, which builds the properties from it.
    grid_->GetWorkingCopy() = *options_;
    grid_->Fill();

    auto* side = new wxBoxSizer(wxVERTICAL);
    side->Add(new wxButton(this, ID_OPTIONS_EXPORT, wxS("Экспорт")), 0, wxEXPAND | wxALL, border);
    side->Add(new wxButton(this, ID_OPTIONS_IMPORT, wxS("Импорт")), 0, wxEXPAND | wxALL, border);
    side->Add(new wxButton(this, ID_OPTIONS_DEFAULTS, wxS("По умолчанию")), 0, wxEXPAND | wxALL, border);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    // The grid has the stretch factor in its row, and that row has it in the main sizer, so the
    // grid takes up the spare space.
    top->Add(grid_, 1, wxEXPAND | wxALL, border);
    top->Add(side, 0, wxALL, border);
    auto* bottom = new wxBoxSizer(wxHORIZONTAL);
    bottom->Add(new wxButton(this, wxID_APPLY, wxS("Применить")), 0, wxALL, border);
    bottom->Add(new wxButton(this, wxID_OK, wxS("Сохранить")), 0, wxALL, border);
    bottom->Add(new wxButton(this, wxID_CANCEL, wxS("Отмена")), 0, wxALL, border);
    auto* main = new wxBoxSizer(wxVERTICAL);
    main->Add(top, 1, wxEXPAND);
    main->Add(bottom, 0, wxALIGN_RIGHT);
    FinishLayout(main);
}

VOptionsDialog::~VOptionsDialog() = default;

bool VOptionsDialog::Apply() {
    // Checked before anything is stored: a refused value leaves the working copy, the live set and
    // the file as they were.
    if (!ValidateOptions(grid_)) return false;
    grid_->StoreValues();
    *options_ = grid_->GetWorkingCopy();
    // A file that cannot be written is shown; the dialog stays open.
    return ShowFailureOf([&] { options_->Save(); });
}

void VOptionsDialog::OnApply(wxCommandEvent&) { Apply(); }

void VOptionsDialog::OnSave(wxCommandEvent&) {
    // The dialog ends only when the values were both accepted and written; otherwise it stays open
    // with the edits in the grid.
    if (Apply()) Finish(wxID_OK);
}

void VOptionsDialog::OnExport(wxCommandEvent&) {
    wxFileDialog dialog(this, kFileMessage, wxEmptyString, wxEmptyString, kFileWildcard,
                        wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK) return;
    // Brings edits still sitting in the controls into the working copy, so the exported file holds
    // what the grid shows, applied or not.
    grid_->StoreValues();
    ShowFailureOf([&] { grid_->GetWorkingCopy().SaveAs(dialog.GetPath().ToStdWstring()); });
}

void VOptionsDialog::OnImport(wxCommandEvent&) {
    wxFileDialog dialog(this, kFileMessage, wxEmptyString, wxEmptyString, kFileWildcard, wxFD_OPEN);
    if (dialog.ShowModal() != wxID_OK) return;
    grid_->GetWorkingCopy().Load(dialog.GetPath().ToStdWstring());
    // Shows the loaded values; they reach the live set only through Apply.
    grid_->Fill();
}

void VOptionsDialog::OnDefaults(wxCommandEvent&) {
    grid_->GetWorkingCopy().ResetToDefaults();
    grid_->Fill();
}
