#pragma once
// "Восстановление БД": the backup file and the new database file of a
// restore. "ОК" keeps the dialog open, with a message, while the target file
// exists or the server may not write into its folder. The database file is
// proposed in the local server's data folder, where the server may write.
#include <wx/event.h>

#include <string>

#include "dblib/services.h"
#include "uilib/dialogs/basedialog.h"

class wxFilePickerCtrl;

class VRestoreDatabaseDialog : public VBaseDialog {
public:
    // The backup picker starts in the folder of startPath, the database
    // picker in the server's data folder (in that of startPath when the
    // server may not write there).
    VRestoreDatabaseDialog(wxWindow* parent, const std::wstring& startPath);
    ~VRestoreDatabaseDialog() override;

    // What "ОК" stored.
    const std::wstring& GetBackupPath() const { return backupPath_; }
    const std::wstring& GetDatabasePath() const { return databasePath_; }
    // The class of the server that wrote the backup; SV_NULL until "ОК" and
    // for a file that does not read as a backup.
    VServerVersion GetBackupVersionClass() const { return backupClass_; }

    wxFilePickerCtrl* GetBackupField() const { return backup_; }
    wxFilePickerCtrl* GetDatabaseField() const { return database_; }

private:
    void OnOk(wxCommandEvent& event);

    wxFilePickerCtrl* backup_ = nullptr;
    wxFilePickerCtrl* database_ = nullptr;
    std::wstring backupPath_;
    std::wstring databasePath_;
    VServerVersion backupClass_ = SV_NULL;

    wxDECLARE_EVENT_TABLE();
};
