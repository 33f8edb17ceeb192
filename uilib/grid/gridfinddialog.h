#pragma once
// The grid's find window: a modeless dialog with the find text, the
// whole-cell and match-case flags and the direction, whose "Найти" sends a
// find request (wxEVT_FIND for a new text, wxEVT_FIND_NEXT for the same text
// again) to the grid's own event handler.
#include <wx/dialog.h>
#include <wx/fdrepdlg.h>

class wxCheckBox;
class wxRadioBox;
class wxTextCtrl;

class VGridFindDialog : public wxDialog {
public:
    // Shows the settings; every request writes them back, so that the next
    // window opens with what was entered here.
    VGridFindDialog(wxWindow* grid, wxFindReplaceData& settings);

    wxFindReplaceData* GetData() const { return &settings_; }
    wxTextCtrl* GetFindText() const { return text_; }
    wxCheckBox* GetWholeCellBox() const { return wholeCell_; }
    wxCheckBox* GetMatchCaseBox() const { return matchCase_; }
    wxRadioBox* GetDirectionBox() const { return direction_; }

    // What the "Найти" button does.
    void SendFind();

private:
    wxWindow* grid_;
    wxFindReplaceData& settings_;
    wxTextCtrl* text_ = nullptr;
    wxCheckBox* wholeCell_ = nullptr;
    wxCheckBox* matchCase_ = nullptr;
    wxRadioBox* direction_ = nullptr;
    // The text of the last request, to tell a new search from a next one.
    wxString lastText_;
    bool searched_ = false;
};
