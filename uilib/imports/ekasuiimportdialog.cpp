/*
 * Collects the settings of an import and leaves them in m_context for the caller to run. The
 * constructor fills the context first, because the shared VImportChoices controls take their
 * initial length and ways from it. The full and update buttons both go through TakeChoices, which
 * writes the controls back into the context and keeps the dialog open if no data kind is ticked.
 * The web button ends the dialog without touching the context.
 */
#include "uilib/imports/ekasuiimportdialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>

#include "implib/ekasui/ekasuikinds.h"
#include "uilib/dialogs/basedialog.h"
#include "uilib/dialogs/ids.h"
#include "uilib/imports/importchoices.h"
#include "uilib/dialogs/messages.h"

// The invert button has no entry here because VImportChoices binds it itself, and wxDialog handles
// Cancel on its own.
wxBEGIN_EVENT_TABLE(VImportFromEKASUIDialog, wxDialog)
    EVT_BUTTON(ID_EKASUI_IMPORT_FULL, VImportFromEKASUIDialog::OnImportFull)
    EVT_BUTTON(ID_EKASUI_IMPORT_UPDATE, VImportFromEKASUIDialog::OnImportUpdate)
    EVT_BUTTON(ID_EKASUI_IMPORT_WEB, VImportFromEKASUIDialog::OnWeb)
    EVT_CHECKBOX(ID_EKASUI_IGNORE_HRONODATE, VImportFromEKASUIDialog::OnIgnoreHronoDate)
wxEND_EVENT_TABLE()

VImportFromEKASUIDialog::VImportFromEKASUIDialog(wxWindow* parent, std::shared_ptr<VIBDatabase> database,
                                                 std::shared_ptr<VIBTransaction> uiTransaction,
                                                 const std::wstring& packageFolder,
                                                 const std::wstring& packageName)
    : wxDialog(parent, wxID_ANY, L"Импорт из ЕКАСУИ", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_context(std::move(database), std::move(uiTransaction), packageFolder, packageName,
                [this](const VException& e) { ShowException(e, this); }) {
    // The error callback given to the context uses this dialog as the parent. That is possible
    // because the wxDialog base is already constructed when the members are initialized.
    auto* full = new wxButton(this, ID_EKASUI_IMPORT_FULL, L"XML-FULL");
    auto* update = new wxButton(this, ID_EKASUI_IMPORT_UPDATE, L"XML-UPDATE");
    auto* invert = new wxButton(this, ID_EKASUI_INVERT_SELECTION, L"Инвертировать выделение");
    auto* cancel = new wxButton(this, wxID_CANCEL, L"Отмена");
    m_ignoreHronoDateBox = new wxCheckBox(this, ID_EKASUI_IGNORE_HRONODATE, L"Игнорировать даты при обновлении");

    wxArrayString kinds;
    // The rows follow the order of EKASUIKinds, and Take stores row i into m_dataKinds[i], so the
    // two orders have to stay in step.
    for (const VEKASUIKind& kind : EKASUIKinds()) kinds.Add(kind.title);
    // VImportChoices keeps a reference to m_context. The context is declared before m_choices, so
    // it is destroyed after it.
    m_choices = std::make_unique<VImportChoices>(this, m_context, kinds, wxSize(280, 463), ID_EKASUI_INVERT_SELECTION);

    auto* importRow = new wxBoxSizer(wxHORIZONTAL);
    importRow->Add(full, 1, wxEXPAND | wxRIGHT, kImportDialogBorder);
    importRow->Add(update, 1, wxEXPAND);
    auto* lastRow = new wxBoxSizer(wxHORIZONTAL);
    lastRow->Add(invert);
    lastRow->AddSpacer(kImportDialogBorder);
    lastRow->Add(cancel);

    auto* box = new wxBoxSizer(wxVERTICAL);
    box->Add(m_choices->KindList(), 1, wxEXPAND | wxALL, kImportDialogBorder);
    box->AddSpacer(4);
    box->Add(m_ignoreHronoDateBox, 0, wxALIGN_CENTER | wxLEFT | wxRIGHT | wxBOTTOM, kImportDialogBorder);
    box->Add(m_choices->MakeLengthRow(), 0, wxALIGN_CENTER | wxLEFT | wxRIGHT | wxBOTTOM, kImportDialogBorder);
    box->Add(m_choices->WayChoice(), 0, wxALIGN_CENTER | wxLEFT | wxRIGHT | wxBOTTOM, kImportDialogBorder);
    box->Add(importRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, kImportDialogBorder);
    box->Add(lastRow, 0, wxALIGN_CENTER | wxLEFT | wxRIGHT | wxBOTTOM, kImportDialogBorder);
    SetSizerAndFit(box);
    Centre();
}

// VImportChoices is only declared in the header, so the unique_ptr has to be destroyed here, where
// the type is complete.
VImportFromEKASUIDialog::~VImportFromEKASUIDialog() = default;

// The choices are taken first, so a refusal leaves the mode and the date flag as they were. The
// date flag is written for an update only; a full load keeps the context's earlier value, whatever
// the box shows.
bool VImportFromEKASUIDialog::TakeChoices(bool update) {
    if (!m_choices->Take()) return false;
    if (update) m_context.m_ignoreHronoDate = m_ignoreHronoDateBox->GetValue();
    m_context.m_updateMode = update;
    return true;
}

void VImportFromEKASUIDialog::OnImportFull(wxCommandEvent&) {
    if (TakeChoices(false)) EndModal(ID_EKASUI_IMPORT_FULL);
}

void VImportFromEKASUIDialog::OnImportUpdate(wxCommandEvent&) {
    // The dialog ends with the same code as for a full load. The caller tells the two apart by
    // m_updateMode, which TakeChoices has just set.
    if (TakeChoices(true)) EndModal(ID_EKASUI_IMPORT_FULL);
}

void VImportFromEKASUIDialog::OnWeb(wxCommandEvent&) { EndModal(ID_EKASUI_IMPORT_WEB); }

void VImportFromEKASUIDialog::OnIgnoreHronoDate(wxCommandEvent& event) {
    // Only switching the option on needs confirming; switching it off passes without a question.
    if (!event.IsChecked()) return;
    const int answer = wxMessageBox(
        L"Вы точно уверены, что хотите игнорировать HRONODATE при обновлении БПД ЕКАСУИ?\n"
        L"Эта настройка - экспериментальная!",
        L"Вы уверены?", wxYES_NO | wxNO_DEFAULT | wxICON_WARNING, this);
    // Any answer but yes takes the tick back. SetValue sends no checkbox event, so this handler is
    // not entered again.
    if (answer != wxYES) m_ignoreHronoDateBox->SetValue(false);
}
