#pragma once
// What the tests of the import dialogs share: their controls found by kind,
// command events sent to them, and modal runs with scripted answers.
#include <wx/checklst.h>
#include <wx/combobox.h>
#include <wx/dialog.h>

#include <functional>
#include <string>
#include <vector>

namespace import_dialog_testing {

// The first child of that type that matches.
template <class T>
T* Find(wxWindow* dialog, const std::function<bool(T*)>& match) {
    for (wxWindow* child : dialog->GetChildren())
        if (auto* found = dynamic_cast<T*>(child); found && match(found)) return found;
    return nullptr;
}
wxCheckListBox* Kinds(wxWindow* dialog);
// The direction-way choice (more than two items) and the kilometre length (two).
wxComboBox* WayChoice(wxWindow* dialog);
wxComboBox* LengthChoice(wxWindow* dialog);
std::vector<std::wstring> Items(wxItemContainerImmutable* control);
std::vector<bool> Checks(wxCheckListBox* list);
// A command event of the control with that id, or of the dialog itself when
// no control carries it.
void Send(wxWindow* dialog, wxEventType type, int id, int value = 0);
void Click(wxWindow* dialog, int id);
// Shows the dialog modally and runs the steps inside its modal loop; the
// answers are those of the message boxes the steps open, in order.
int RunModal(wxDialog& dialog, const std::vector<int>& answers, std::function<void()> steps);

}  // namespace import_dialog_testing
