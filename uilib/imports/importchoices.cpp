/*
 * Builds the controls common to the import dialogs and moves their values into the import context.
 * The constructor creates them as children of the dialog with values read from the context, and
 * the dialog then places them in its own sizers. When the user confirms, the dialog calls Take,
 * which writes the choices back. The context is held by reference and the controls by plain
 * pointers, so the context and the dialog must both outlive this object's use.
 */
#include "uilib/imports/importchoices.h"

#include <wx/checklst.h>
#include <wx/combobox.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "implib/common/importcontext.h"
#include "uilib/dialogs/basedialog.h"
#include "uilib/dialogs/toolkittexts.h"

wxComboBox* MakeKmLengthChoice(wxWindow* parent, const std::wstring& length) {
    wxArrayString lengths;
    lengths.Add(L"0");
    lengths.Add(L"1000");
    auto* choice =
        new wxComboBox(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, lengths, wxCB_READONLY);
    // The match is case-sensitive and on the whole text: "1000" selects index 1, while "900"
    // matches nothing and leaves the box without a selection.
    const int found = choice->FindString(length, true);
    if (found != wxNOT_FOUND) choice->SetSelection(found);
    return choice;
}

wxComboBox* MakeWayChoice(wxWindow* parent, const std::vector<std::pair<std::wstring, std::wstring>>& pairs) {
    wxArrayString ways;
    for (const wchar_t* item : {L"Все направления-пути", L"Только главные", L"Только станционные"}) ways.Add(item);
    // The pairs start at index 3, so entry 3 + k stands for pairs[k]. Code that interprets the
    // selection relies on this offset, so a new fixed entry would shift it.
    for (const auto& [direction, way] : pairs) ways.Add(direction + L" - " + way);
    auto* choice =
        new wxComboBox(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, ways, wxCB_READONLY);
    choice->SetSelection(0);
    return choice;
}

VImportChoices::VImportChoices(wxWindow* dialog, VImportContext& context, const wxArrayString& kinds,
                               const wxSize& listSize, int invertId)
    : m_dialog(dialog),
      m_context(context),
      m_kindList(new wxCheckListBox(dialog, wxID_ANY, wxDefaultPosition, listSize, kinds)),
      m_lengthLabel(new wxStaticText(dialog, wxID_ANY, L"Длина километра по умолчанию:")),
      m_lengthChoice(MakeKmLengthChoice(dialog, context.m_defaultKmLength)),
      m_wayChoice(MakeWayChoice(dialog, context.m_wayChoices)) {
    for (unsigned int i = 0; i < m_kindList->GetCount(); ++i) m_kindList->Check(i);
    // The handler is bound with a plain pointer to this object, so it must exist for as long as
    // the dialog can still receive that button's clicks.
    dialog->Bind(wxEVT_BUTTON, &VImportChoices::OnInvertSelection, this, invertId);
}

// Call this once for a dialog: each call makes a new sizer, but a control can belong to only one
// sizer at a time.
wxSizer* VImportChoices::MakeLengthRow() const {
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(m_lengthLabel, 0, wxALIGN_CENTER_VERTICAL | wxRIGHT, kImportDialogBorder);
    row->Add(m_lengthChoice, 0, wxALIGN_CENTER_VERTICAL);
    return row;
}

bool VImportChoices::Take() {
    // The loop stops at the shorter of the two, so neither the list nor m_dataKinds is indexed
    // past its end.
    for (unsigned int i = 0; i < m_kindList->GetCount() && i < m_context.m_dataKinds.size(); ++i)
        m_context.m_dataKinds[i] = m_kindList->IsChecked(i);
    // The kinds are already in the context at this point, even if the answer is a refusal; the way
    // and the length are written only after the check passes.
    if (!m_context.HasChosenDataKind()) {
        wxMessageBox(L"Необходимо выбрать типы загружаемых данных.", DefaultMessageCaption(), wxOK | wxCENTRE,
                     m_dialog);
        return false;
    }
    m_context.SelectWayItem(m_wayChoice->GetSelection());
    if (m_lengthChoice->GetSelection() != wxNOT_FOUND)
        m_context.m_defaultKmLength = m_lengthChoice->GetStringSelection().ToStdWstring();
    return true;
}

void VImportChoices::OnInvertSelection(wxCommandEvent&) {
    for (unsigned int i = 0; i < m_kindList->GetCount(); ++i) m_kindList->Check(i, !m_kindList->IsChecked(i));
}
