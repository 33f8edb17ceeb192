#pragma once
// The way choice of the EKASUI package dialogs: a read-only box with the
// three modes ("Все направления-пути", "Только главные", "Только
// станционные") and then one "direction - way" item per pair, the first mode
// selected. VWayChoice::Select reads an item of it.
#include <string>
#include <utility>
#include <vector>

class wxComboBox;
class wxWindow;

wxComboBox* NewWayChoiceBox(wxWindow* parent, const std::vector<std::pair<std::wstring, std::wstring>>& pairs);
