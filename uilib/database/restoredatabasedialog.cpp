/*
 * Collects the backup file and the target file of a restore and ends with wxID_OK once neither
 * target check objects. The restore itself is left to the caller, which reads the stored paths and
 * the backup's version class.
 */
#include "uilib/database/restoredatabasedialog.h"

#include <wx/filepicker.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>

#include "baselib/text.h"
#include "dblib/services.h"
#include "uilib/database/backupcheck.h"
#include "uilib/database/maintenancepaths.h"
#include "uilib/dialogs/messages.h"
#include "uilib/database/pickerrows.h"
#include "uilib/database/serverfolder.h"

wxBEGIN_EVENT_TABLE(VRestoreDatabaseDialog, VBaseDialog)
    EVT_BUTTON(wxID_OK, VRestoreDatabaseDialog::OnOk)
wxEND_EVENT_TABLE()

VRestoreDatabaseDialog::VRestoreDatabaseDialog(wxWindow* parent, const std::wstring& startPath)
    : VBaseDialog(parent, wxID_ANY, wxS("Восстановление БД"), wxDEFAULT_DIALOG_STYLE) {
    SetSize(450, 160);
    backup_ = MakeFilePicker(this, BACKUP_FILES_WILDCARD, wxFLP_OPEN | wxFLP_FILE_MUST_EXIST, startPath);
    const std::string dataFolder = ProposedDatabaseFolder();
    // The added slash makes MakeFilePicker start in the data folder itself: it cuts off the last
    // component, so ".../3.0/data" would open ".../3.0".
    database_ = MakeFilePicker(this, DATABASE_FILES_WILDCARD, wxFLP_SAVE,
                               dataFolder.empty() ? startPath : StringToWString(dataFolder + "/"));
    FinishLayout(MakePickerRows(this, {{L"Файл резервной копии", backup_}, {L"Файл базы данных", database_}}));
}

VRestoreDatabaseDialog::~VRestoreDatabaseDialog() = default;

void VRestoreDatabaseDialog::OnOk(wxCommandEvent&) {
    backupPath_ = backup_->GetPath().ToStdWstring();
    // The leading :: is needed because the member of the same name, which takes no arguments,
    // hides the free function here.
    backupClass_ = ::GetBackupVersionClass(WStringToString(backupPath_).c_str());
    databasePath_ = database_->GetPath().ToStdWstring();
    const std::wstring exists = CheckRestoreTarget(databasePath_);
    if (!exists.empty()) {
        wxMessageBox(wxString(exists), wxString(ERROR_CAPTION), wxOK | wxICON_ERROR, nullptr);
        return;
    }
    // A true result means the target was refused, so the dialog stays open.
    if (ShowServerWriteRefusal(databasePath_)) return;
    Finish(wxID_OK);
}
