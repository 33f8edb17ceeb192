#pragma once
// The choices the import dialogs share.
#include <string>
#include <utility>
#include <vector>

class VImportContext;
class wxArrayString;
class wxCheckListBox;
class wxComboBox;
class wxCommandEvent;
class wxSize;
class wxSizer;
class wxWindow;

// The default kilometre length: "0" and "1000", read-only; the given length
// is selected when the choice offers it, else nothing is.
wxComboBox* MakeKmLengthChoice(wxWindow* parent, const std::wstring& length);
// The directions and ways to import, read-only: "Все направления-пути",
// "Только главные", "Только станционные", then one entry per pair, the
// direction code, " - " and the way code; the first is selected.
wxComboBox* MakeWayChoice(wxWindow* parent, const std::vector<std::pair<std::wstring, std::wstring>>& pairs);

// What the EKASUI and the KVL-P import dialogs both offer: the list of data
// kinds (all checked at first), the default kilometre length with its label
// and the directions and ways of the context. The controls are the dialog's
// children, made in that order; the dialog lays them out. The dialog's
// button `invertId` inverts the check of every kind.
class VImportChoices {
public:
    VImportChoices(wxWindow* dialog, VImportContext& context, const wxArrayString& kinds, const wxSize& listSize,
                   int invertId);

    wxCheckListBox* KindList() const { return m_kindList; }
    wxComboBox* WayChoice() const { return m_wayChoice; }
    // The label and the kilometre length in a row.
    wxSizer* MakeLengthRow() const;

    // The checked kinds into the context. Without one: a message box over the
    // dialog, and false. Else the chosen way and length too (a stored length
    // the choice does not offer stays), and true.
    bool Take();

private:
    void OnInvertSelection(wxCommandEvent& event);

    wxWindow* m_dialog;
    VImportContext& m_context;
    wxCheckListBox* m_kindList;
    wxWindow* m_lengthLabel;
    wxComboBox* m_lengthChoice;
    wxComboBox* m_wayChoice;
};
