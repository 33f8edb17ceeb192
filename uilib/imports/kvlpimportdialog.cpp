#include "uilib/imports/kvlpimportdialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/checklst.h>
#include <wx/combobox.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "uilib/dialogs/ids.h"
#include "uilib/imports/importchoices.h"
#include "uilib/dialogs/messages.h"
#include "uilib/dialogs/toolkittexts.h"

wxBEGIN_EVENT_TABLE(VImportFromBPDKVLP, VBaseDialog)
    EVT_BUTTON(ID_KVLP_IMPORT, VImportFromBPDKVLP::OnImport)
    EVT_BUTTON(ID_KVLP_INVERT_SELECTION, VImportFromBPDKVLP::OnInvertSelection)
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
    m_clearDataBox->SetValue(true);

    wxArrayString kinds;
    for (const wchar_t* kind : kKVLPDataKinds) kinds.Add(kind);
    m_dataKindList = new wxCheckListBox(this, wxID_ANY, wxDefaultPosition, wxSize(280, 293), kinds);
    for (unsigned int i = 0; i < m_dataKindList->GetCount(); ++i) m_dataKindList->Check(i);

    // A stored length the choice does not offer selects nothing; the context keeps it.
    m_defaultKmLengthChoice = MakeKmLengthChoice(this, m_context.m_defaultKmLength);
    m_directionWayChoice = MakeWayChoice(this, m_context.m_wayChoices);
    auto* kmLabel = new wxStaticText(this, wxID_ANY, L"Длина километра по умолчанию:");

    auto* lengthRow = new wxBoxSizer(wxHORIZONTAL);
    lengthRow->Add(kmLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, kImportDialogBorder);
    lengthRow->Add(m_defaultKmLengthChoice, 0, wxALIGN_CENTER_VERTICAL);
    auto* importRow = new wxBoxSizer(wxHORIZONTAL);
    importRow->Add(import, 1, wxEXPAND);
    auto* lastRow = new wxBoxSizer(wxHORIZONTAL);
    lastRow->Add(invert, 1, wxEXPAND);
    lastRow->AddSpacer(kImportDialogBorder);
    lastRow->Add(cancel);

    auto* box = new wxBoxSizer(wxVERTICAL);
    box->Add(m_dataKindList, 1, wxEXPAND | wxALL, kImportDialogBorder);
    box->AddSpacer(4);
    box->Add(m_clearWaysBox, 0, wxLEFT | wxBOTTOM, kImportDialogBorder);
    box->Add(m_clearDataBox, 0, wxLEFT | wxBOTTOM, kImportDialogBorder);
    box->Add(lengthRow, 0, wxALIGN_CENTER | wxLEFT | wxRIGHT | wxBOTTOM, kImportDialogBorder);
    box->Add(m_directionWayChoice, 0, wxALIGN_CENTER | wxLEFT | wxRIGHT | wxBOTTOM, kImportDialogBorder);
    box->Add(importRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, kImportDialogBorder);
    box->Add(lastRow, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, kImportDialogBorder);
    FinishLayout(box);
}

VImportFromBPDKVLP::~VImportFromBPDKVLP() = default;

void VImportFromBPDKVLP::OnImport(wxCommandEvent&) {
    for (unsigned int i = 0; i < m_dataKindList->GetCount() && i < m_context.m_dataKinds.size(); ++i)
        m_context.m_dataKinds[i] = m_dataKindList->IsChecked(i);
    if (!m_context.HasChosenDataKind()) {
        wxMessageBox(L"Необходимо выбрать типы загружаемых данных.", DefaultMessageCaption(), wxOK | wxCENTRE);
        return;
    }
    m_context.SelectWayItem(m_directionWayChoice->GetSelection());
    m_context.m_clearDirectionsAndWays = m_clearWaysBox->GetValue();
    m_context.m_clearData = m_clearDataBox->GetValue();
    if (m_defaultKmLengthChoice->GetSelection() != wxNOT_FOUND)
        m_context.m_defaultKmLength = m_defaultKmLengthChoice->GetStringSelection().ToStdWstring();
    Finish(ID_KVLP_IMPORT);
}

void VImportFromBPDKVLP::OnInvertSelection(wxCommandEvent&) {
    for (unsigned int i = 0; i < m_dataKindList->GetCount(); ++i)
        m_dataKindList->Check(i, !m_dataKindList->IsChecked(i));
}
