#pragma once
// What the program's dialogs share: the frame, a layout fitted and centred
// over the parent, and an end that holds with and without a modal loop.
#include <wx/dialog.h>

// The space around the controls of the database dialogs (connection, folders,
// restore, update) and of the import, conversion, comparison and export
// dialogs, in pixels; the width of a file or folder picker.
const int kDatabaseDialogBorder = 5;
const int kImportDialogBorder = 10;
const int kPickerWidth = 400;

class wxButton;
class wxSizer;
class wxSizerItem;

class VBaseDialog : public wxDialog {
public:
    // Caption, system menu, close box and a resizable border unless the style says otherwise.
    VBaseDialog(wxWindow* parent, wxWindowID id, const wxString& title,
                long style = wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER);

protected:
    // Sets the sizer, fits the dialog to it and centres it over its parent.
    void FinishLayout(wxSizer* sizer);
    // Lays the content out (growing, with a border) above "ОК" and "Отмена"
    // aligned right, then as FinishLayout. The "ОК" button.
    wxButton* FinishWithOkCancel(wxWindow* content);
    wxButton* FinishWithOkCancel(wxSizer* content);
    // Ends the modal run with the id; a dialog shown without one keeps the id
    // as its return code and hides.
    void Finish(int id);
    // A button of the dialog that shows its label as given. Where the label
    // is the toolkit's own for a standard identifier ("Отмена" for
    // wxID_CANCEL under its Russian catalogue), GTK would draw its own text
    // for that identifier instead ("Отменить").
    wxButton* MakeButton(wxWindowID id, const wxString& label);

private:
    wxButton* FinishWithOkCancel(wxSizerItem* content);
};
