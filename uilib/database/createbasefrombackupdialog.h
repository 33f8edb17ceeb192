#pragma once
// The database-entry dialog in create mode with one more field, the backup
// file that the new database is restored from.
#include "uilib/database/editbasedialog.h"

class VCreateBaseFromBackupDialog : public VEditBaseDialog {
public:
    VCreateBaseFromBackupDialog(wxWindow* parent, const VDatabaseEntry& entry);
    ~VCreateBaseFromBackupDialog() override;

    wxFilePickerCtrl* GetBackupField() const { return backup_; }
    // The backup file's path as the field holds it; the save does not check it.
    std::wstring GetBackupPath() const;

private:
    wxFilePickerCtrl* backup_ = nullptr;
};
