#include "uilib/imports/importchoices.h"

#include <wx/combobox.h>

wxComboBox* MakeKmLengthChoice(wxWindow* parent, const std::wstring& length) {
    wxArrayString lengths;
    lengths.Add(L"0");
    lengths.Add(L"1000");
    auto* choice =
        new wxComboBox(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, lengths, wxCB_READONLY);
    const int found = choice->FindString(length, true);
    if (found != wxNOT_FOUND) choice->SetSelection(found);
    return choice;
}

wxComboBox* MakeWayChoice(wxWindow* parent, const std::vector<std::pair<std::wstring, std::wstring>>& pairs) {
    wxArrayString ways;
    for (const wchar_t* item : {L"Все направления-пути", L"Только главные", L"Только станционные"}) ways.Add(item);
    for (const auto& [direction, way] : pairs) ways.Add(direction + L" - " + way);
    auto* choice =
        new wxComboBox(parent, wxID_ANY, wxEmptyString, wxDefaultPosition, wxDefaultSize, ways, wxCB_READONLY);
    choice->SetSelection(0);
    return choice;
}
