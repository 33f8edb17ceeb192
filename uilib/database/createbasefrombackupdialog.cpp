/*
 * Extends the database-entry dialog with a picker for the backup file, put into the grid that the
 * base constructor has already filled.
 */
#include "uilib/database/createbasefrombackupdialog.h"
#include "uilib/dialogs/toolkittexts.h"

#include <wx/filepicker.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

namespace {

// The backup row goes before "База данных", the third row of the grid.
const size_t kBackupRow = 2;

}  // namespace

VCreateBaseFromBackupDialog::VCreateBaseFromBackupDialog(wxWindow* parent, const VDatabaseEntry& entry)
    : VEditBaseDialog(parent, entry, true) {
    backup_ = new wxFilePickerCtrl(this, wxID_ANY, wxEmptyString, FILE_PROMPT,
                                   wxS("Файлы Interbase(*.fbk;*.gbk)|*.fbk;*.gbk"), wxDefaultPosition, wxSize(400, -1),
                                   wxFLP_USE_TEXTCTRL | wxFLP_SMALL | wxFLP_OPEN | wxFLP_FILE_MUST_EXIST);
    // The grid is filled row by row with two cells each, so row 2 starts at cell 2 * 2 = 4. The
    // label takes cell 4 and the picker 5, pushing the former cells 4 and 5 to 6 and 7.
    grid_->Insert(2 * kBackupRow, new wxStaticText(this, wxID_ANY, wxS("Резервная копия")), 0,
                  wxALIGN_CENTER_VERTICAL | wxALL, kDatabaseDialogBorder);
    grid_->Insert(2 * kBackupRow + 1, backup_, 1, wxEXPAND | wxALL, kDatabaseDialogBorder);
    grid_->AddGrowableRow(4);
    Fit();
}

VCreateBaseFromBackupDialog::~VCreateBaseFromBackupDialog() = default;

std::wstring VCreateBaseFromBackupDialog::GetBackupPath() const { return backup_->GetPath().ToStdWstring(); }
