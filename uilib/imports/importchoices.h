#pragma once
// The choices the import dialogs share.
#include <string>
#include <utility>
#include <vector>

class wxComboBox;
class wxWindow;

// The default kilometre length: "0" and "1000", read-only; the given length
// is selected when the choice offers it, else nothing is.
wxComboBox* MakeKmLengthChoice(wxWindow* parent, const std::wstring& length);
// The directions and ways to import, read-only: "Все направления-пути",
// "Только главные", "Только станционные", then one entry per pair, the
// direction code, " - " and the way code; the first is selected.
wxComboBox* MakeWayChoice(wxWindow* parent, const std::vector<std::pair<std::wstring, std::wstring>>& pairs);
