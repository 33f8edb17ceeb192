/*
 * Builds a drop-down whose item order matters: the three fixed modes take indexes 0 to 2, so
 * pairs[0] is item 3 and pairs[i] is item i + 3.
 */
#include "uilib/waychoicebox.h"

#include <wx/arrstr.h>
#include <wx/combobox.h>

wxComboBox* NewWayChoiceBox(wxWindow* parent, const std::vector<std::pair<std::wstring, std::wstring>>& pairs) {
    wxArrayString items;
    for (const wchar_t* mode : {L"Все направления-пути", L"Только главные", L"Только станционные"}) items.Add(mode);
    for (const auto& [direction, way] : pairs) items.Add(direction + L" - " + way);
    auto* box = new wxComboBox(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, items, wxCB_READONLY);
    box->SetSelection(0);
    return box;
}
