/*
 * Lets the user tick comparison steps and holds the comparator that will run them. The constructor
 * asks that comparator for its step names, so the list always reflects what the engine offers.
 * Confirming checks that something is ticked and records the way choice, but leaves the ticks in
 * the list box. CompareWithEKASUI reads them from there after the modal loop has ended, so the
 * dialog object has to stay alive until the comparison is over.
 */
#include "uilib/imports/compareekasuidialog.h"

#include <wx/button.h>
#include <wx/checklst.h>
#include <wx/combobox.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>

#include "implib/ekasui/ekasuicomparator.h"
#include "uilib/dialogs/messages.h"
#include "uilib/imports/importchoices.h"
#include "uilib/dialogs/toolkittexts.h"

wxBEGIN_EVENT_TABLE(VCompareEKASUIDialog, VBaseDialog)
    EVT_BUTTON(wxID_OK, VCompareEKASUIDialog::OnOK)
wxEND_EVENT_TABLE()

VCompareEKASUIDialog::VCompareEKASUIDialog(wxWindow* parent, std::shared_ptr<VIBDatabase> database,
                                           std::shared_ptr<VIBTransaction> uiTransaction, const std::wstring& folder)
    : VBaseDialog(parent, wxID_ANY, L"Сравнение БД ЗЕМТ-7 с БПД ЕКАСУИ"),
      m_comparator(std::make_unique<VEKASUI_Comparator>(database, folder)),
      m_database(std::move(database)),
      m_uiTransaction(std::move(uiTransaction)),
      m_folder(folder) {
    // The comparator takes the database pointer before the initializer list moves it into
    // m_database. That works because m_comparator is declared first in the class; members are
    // initialized in declaration order.
    auto* cancel = new wxButton(this, wxID_CANCEL, L"Отмена");
    auto* compare = new wxButton(this, wxID_OK, L"Сравнить");
    wxArrayString steps;
    // Only the names are shown and the id is dropped. CompareWithEKASUI later passes the row index
    // as the step number, so the order of the names matters.
    for (const auto& [id, name] : m_comparator->GetStepNames()) steps.Add(name);
    m_stepList = new wxCheckListBox(this, wxID_ANY, wxDefaultPosition, wxSize(280, 21), steps);
    for (unsigned int i = 0; i < m_stepList->GetCount(); ++i) m_stepList->Check(i);

    // Without a database the known ways stay empty, and the box below still gets its three fixed
    // entries.
    if (m_database)
        m_knownWays = ReadKnownWays(*m_database, m_folder, [](const VException& e) { ShowException(e, nullptr); });
    m_directionWayChoice = MakeWayChoice(this, m_knownWays.pairs);

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(compare, 1);
    buttons->AddSpacer(kImportDialogBorder);
    buttons->Add(cancel);
    auto* box = new wxBoxSizer(wxVERTICAL);
    box->Add(m_stepList, 1, wxEXPAND | wxALL, kImportDialogBorder);
    box->Add(m_directionWayChoice, 0, wxALIGN_CENTER | wxALL, kImportDialogBorder);
    box->Add(buttons, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, kImportDialogBorder);
    FinishLayout(box);
}

// Defined here because the unique_ptr needs the complete VEKASUI_Comparator to delete it, and the
// header only declares that class.
VCompareEKASUIDialog::~VCompareEKASUIDialog() = default;

void VCompareEKASUIDialog::OnOK(wxCommandEvent&) {
    bool chosen = false;
    for (unsigned int i = 0; i < m_stepList->GetCount(); ++i) chosen = chosen || m_stepList->IsChecked(i);
    if (!chosen) {
        wxMessageBox(L"Необходимо выбрать типы данных для сравнения.", DefaultMessageCaption(), wxOK, nullptr);
        return;
    }
    // The index is meaningful only with the same pairs the box was filled from: 0 to 2 are the
    // fixed entries, 3 is pairs[0].
    m_wayChoice.Select(m_directionWayChoice->GetSelection(), m_knownWays.pairs);
    // CompareWithEKASUI only inserts into this set, so steps left from an earlier run have to go
    // first.
    m_chosenSteps.clear();
    Finish(wxID_OK);
}
