/*
 * Asks for the road whose administrative units are to be loaded. The constructor queries the road
 * names straight away, so the database and the transaction object must both be non-null.
 * Confirming copies the selected name into m_context, where the caller picks it up after the
 * dialog has closed.
 */
#include "uilib/imports/kvlpconvertadmindialog.h"

#include <wx/button.h>
#include <wx/combobox.h>
#include <wx/sizer.h>

#include <vector>

#include "dblib/dblib.h"

wxBEGIN_EVENT_TABLE(VConvertAdminSectionsFromKVLPDialog, VBaseDialog)
    EVT_BUTTON(wxID_OK, VConvertAdminSectionsFromKVLPDialog::OnOK) wxEND_EVENT_TABLE()

        VConvertAdminSectionsFromKVLPDialog::VConvertAdminSectionsFromKVLPDialog(
            wxWindow* parent, const std::wstring& folder, std::shared_ptr<VIBDatabase> database,
            std::shared_ptr<VIBTransaction> uiTransaction)
    : VBaseDialog(parent, wxID_ANY, L"Загрузка БД КВЛ-П"),
      m_context{folder, std::move(database), std::move(uiTransaction), L""} {
    auto* ok = new wxButton(this, wxID_OK, L"Ok");
    auto* cancel = new wxButton(this, wxID_CANCEL, L"Отмена");
    m_roadBox = new wxComboBox(this, wxID_ANY, L"Дорога:", wxDefaultPosition, wxDefaultSize, 0, nullptr, wxCB_READONLY);

    // The new transaction is assigned into the shared object rather than to the pointer, so other
    // holders of that object see it open too. It is not ended here.
    if (!m_context.m_uiTransaction->IsActive()) *m_context.m_uiTransaction = m_context.m_database->StartTransaction();
    std::vector<std::wstring> roads;
    QueryColumn(m_context.m_database, *m_context.m_uiTransaction, std::wstring(kKVLPRoadsQuery), roads);
    for (const std::wstring& road : roads) m_roadBox->Append(road);
    // Index 0 is valid only if a road was read; with an empty list the box stays without a
    // selection.
    if (!roads.empty()) m_roadBox->SetSelection(0);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(ok, 0, wxALL, kImportDialogBorder);
    buttons->Add(cancel, 0, wxALL, kImportDialogBorder);
    auto* box = new wxBoxSizer(wxVERTICAL);
    box->Add(m_roadBox, 0, wxALL | wxEXPAND, kImportDialogBorder);
    box->Add(buttons, 0, wxALIGN_RIGHT);
    FinishLayout(box);
}

VConvertAdminSectionsFromKVLPDialog::~VConvertAdminSectionsFromKVLPDialog() = default;

void VConvertAdminSectionsFromKVLPDialog::OnOK(wxCommandEvent&) {
    // No road at all gives an empty text: no road matches it.
    m_context.m_roadText = m_roadBox->GetStringSelection().ToStdWstring();
    Finish(wxID_OK);
}
