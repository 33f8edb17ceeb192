/*
 * Builds the import form around a single import context that the caller reads after the dialog has
 * ended. The constructor creates that context first, then hands it to the choices object, which
 * supplies the kind list, the length row and the way choice for the layout. Pressing the import
 * button lets the choices object take its input, copies the two check boxes into the context and
 * ends the dialog.
 */
#include "uilib/imports/kvlpimportdialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>

#include "uilib/dialogs/ids.h"
#include "uilib/imports/importchoices.h"
#include "uilib/dialogs/messages.h"

wxBEGIN_EVENT_TABLE(VImportFromBPDKVLP, VBaseDialog)
    EVT_BUTTON(ID_KVLP_IMPORT, VImportFromBPDKVLP::OnImport)
wxEND_EVENT_TABLE()

// The title is the one the EKASUI import's dialog carries.
VImportFromBPDKVLP::VImportFromBPDKVLP(wxWindow* parent, std::shared_ptr<VIBDatabase> database,
                                       std::shared_ptr<VIBTransaction> uiTransaction,
                                       const std::wstring& packageFolder)
    : VBaseDialog(parent, wxID_ANY, L"Импорт из ЕКАСУИ"),
      m_context(std::move(database), std::move(uiTransaction), packageFolder,
                [](const VException& e) { ShowException(e, nullptr); }) {
    auto* cancel = new wxButton(this, wxID_CANCEL, L"Отмена");
    auto* invert = new wxButton(this, ID_KVLP_INVERT_SELECTION, L"Инвертировать выделение");
    auto* import = new wxButton(this, ID_KVLP_IMPORT, L"Импорт");
    m_clearWaysBox = new wxCheckBox(this, ID_KVLP_CLEAR_WAYS, L"Очищать направления-пути перед импортом");
    m_clearDataBox = new wxCheckBox(this, ID_KVLP_CLEAR_DATA, L"Очищать данные перед импортом");
    // Only the clearing of data starts ticked; the ways box keeps the unticked state a new
    // wxCheckBox has.
    m_clearDataBox->SetValue(true);

    wxArrayString kinds;
    for (const wchar_t* kind : kKVLPDataKinds) kinds.Add(kind);
    // The invert button has no entry in the event table above; its id is passed on to the choices
    // object here.
    m_choices = std::make_unique<VImportChoices>(this, m_context, kinds, wxSize(280, 293), ID_KVLP_INVERT_SELECTION);

    auto* importRow = new wxBoxSizer(wxHORIZONTAL);
    importRow->Add(import, 1, wxEXPAND);
    auto* lastRow = new wxBoxSizer(wxHORIZONTAL);
    lastRow->Add(invert, 1, wxEXPAND);
    lastRow->AddSpacer(kImportDialogBorder);
    lastRow->Add(cancel);

    auto* box = new wxBoxSizer(wxVERTICAL);
    // The kind list alone has proportion 1, so it takes the spare height when the dialog grows.
    box->Add(m_choices->KindList(), 1, wxEXPAND | wxALL, kImportDialogBorder);
    box->AddSpacer(4);
    box->Add(m_clearWaysBox, 0, wxLEFT | wxBOTTOM, kImportDialogBorder);
    box->Add(m_clearDataBox, 0, wxLEFT | wxBOTTOM, kImportDialogBorder);
    box->Add(m_choices->MakeLengthRow(), 0, wxALIGN_CENTER | wxLEFT | wxRIGHT | wxBOTTOM, kImportDialogBorder);
    box->Add(m_choices->WayChoice(), 0, wxALIGN_CENTER | wxLEFT | wxRIGHT | wxBOTTOM, kImportDialogBorder);
    box->Add(importRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, kImportDialogBorder);
    box->Add(lastRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, kImportDialogBorder);
    FinishLayout(box);
}

// Defaulted here and not in the header, where VImportChoices is only declared: the unique_ptr
// needs the complete type to delete it.
VImportFromBPDKVLP::~VImportFromBPDKVLP() = default;

void VImportFromBPDKVLP::OnImport(wxCommandEvent&) {
    // When Take returns false the dialog stays open and the two clear flags in the context keep
    // their old values.
    if (!m_choices->Take()) return;
    m_context.m_clearDirectionsAndWays = m_clearWaysBox->GetValue();
    m_context.m_clearData = m_clearDataBox->GetValue();
    Finish(ID_KVLP_IMPORT);
}
