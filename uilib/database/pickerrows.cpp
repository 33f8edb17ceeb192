/*
 * Builds the controls and sizers of a dialog that asks for files. A dialog first makes its pickers
 * with MakeFilePicker, keeps the pointers to read the paths later, and hands them with their
 * labels to MakePickerRows. The sizer that comes back is not yet attached to the window; the
 * caller has to install it.
 */
#include "uilib/database/pickerrows.h"

#include <wx/button.h>
#include <wx/filepicker.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include <boost/filesystem/path.hpp>

#include "baselib/text.h"
#include "uilib/dialogs/basedialog.h"
#include "uilib/dialogs/toolkittexts.h"

wxFilePickerCtrl* MakeFilePicker(wxWindow* parent, const wchar_t* wildcard, long style, const std::wstring& startPath) {
    auto* picker = new wxFilePickerCtrl(parent, wxID_ANY, wxEmptyString, FILE_PROMPT, wxString(wildcard),
                                        wxDefaultPosition, wxSize(kPickerWidth, -1),
                                        style | wxFLP_USE_TEXTCTRL | wxFLP_SMALL);
    // The last path component is cut off: "/data/x.fdb" and "/data/" both give "/data". A bare
    // "x.fdb" gives an empty folder, and the picker then keeps its default.
    const std::string folder = boost::filesystem::path(WStringToString(startPath)).parent_path().string();
    if (!folder.empty()) picker->SetInitialDirectory(wxString(StringToWString(folder)));
    return picker;
}

wxSizer* MakePickerRows(wxWindow* parent, const std::vector<std::pair<const wchar_t*, wxFilePickerCtrl*>>& rows) {
    // Two columns with no fixed row count, so the grid takes as many files as it is given.
    auto* grid = new wxFlexGridSizer(2, 0, 0);
    for (const auto& [label, picker] : rows) {
        grid->Add(new wxStaticText(parent, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL | wxALL, kDatabaseDialogBorder);
        grid->Add(picker, 1, wxEXPAND | wxALL, kDatabaseDialogBorder);
    }
    grid->AddGrowableCol(1);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(parent, wxID_OK, wxS("ОК")), 0, wxALL, kDatabaseDialogBorder);
    buttons->Add(new wxButton(parent, wxID_CANCEL, wxS("Отмена")), 0, wxALL, kDatabaseDialogBorder);
    auto* main = new wxBoxSizer(wxVERTICAL);
    main->Add(grid, 1, wxEXPAND | wxALL, kDatabaseDialogBorder);
    main->Add(buttons, 0, wxALIGN_RIGHT | wxALL, kDatabaseDialogBorder);
    return main;
}
