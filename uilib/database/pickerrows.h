#pragma once
// The layout the restore and repair dialogs share: one row of a label and a
// file picker per file, then "ОК" and "Отмена" aligned right.
#include <string>
#include <utility>
#include <vector>

class wxFilePickerCtrl;
class wxSizer;
class wxWindow;

// A file picker 400 pixels wide with a text field and a small button, empty,
// starting its file dialog in the folder of startPath.
wxFilePickerCtrl* MakeFilePicker(wxWindow* parent, const wchar_t* wildcard, long style, const std::wstring& startPath);
// The rows, the picker column growing, and the button row.
wxSizer* MakePickerRows(wxWindow* parent, const std::vector<std::pair<const wchar_t*, wxFilePickerCtrl*>>& rows);
