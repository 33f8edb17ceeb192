/*
 * Finds the controls of an import dialog by type and item count rather than by id, reads their
 * contents into plain vectors, and sends them command events without real mouse input. Only direct
 * children of the dialog are searched, and a finder returns null when nothing matches.
 */
#include "importdialog_support.h"

#include "uilib/ui_test_support.h"

namespace import_dialog_testing {

wxCheckListBox* Kinds(wxWindow* dialog) {
    return Find<wxCheckListBox>(dialog, [](wxCheckListBox*) { return true; });
}

wxComboBox* WayChoice(wxWindow* dialog) {
    // The item count tells the two combo boxes apart, so a way list with exactly two items would
    // be taken for the length choice.
    return Find<wxComboBox>(dialog, [](wxComboBox* box) { return box->GetCount() > 2; });
}

wxComboBox* LengthChoice(wxWindow* dialog) {
    return Find<wxComboBox>(dialog, [](wxComboBox* box) { return box->GetCount() == 2; });
}

std::vector<std::wstring> Items(wxItemContainerImmutable* control) {
    std::vector<std::wstring> items;
    for (unsigned int i = 0; i < control->GetCount(); ++i) items.push_back(control->GetString(i).ToStdWstring());
    return items;
}

std::vector<bool> Checks(wxCheckListBox* list) {
    std::vector<bool> checks;
    for (unsigned int i = 0; i < list->GetCount(); ++i) checks.push_back(list->IsChecked(i));
    return checks;
}

void Send(wxWindow* dialog, wxEventType type, int id, int value) {
    wxWindow* source = dialog->FindWindow(id);
    wxCommandEvent event(type, id);
    // The value travels as the event's integer, which handlers read with GetInt.
    event.SetInt(value);
    event.SetEventObject(source ? source : dialog);
    (source ? source : dialog)->GetEventHandler()->ProcessEvent(event);
}

void Click(wxWindow* dialog, int id) { Send(dialog, wxEVT_BUTTON, id); }

int RunModal(wxDialog& dialog, const std::vector<int>& answers, std::function<void()> steps) {
    return ui_testing::RunModal(dialog, answers, std::move(steps));
}

}  // namespace import_dialog_testing
