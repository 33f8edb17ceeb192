#pragma once
// "Настройка базы": the reminder limits of the current database-list entry
// and the values the connected database keeps about itself (the ride-file
// folder with a comment, the default kilometre length).
#include <wx/event.h>

#include "uilib/dialogs/basedialog.h"
#include "uilib/database/databaselist.h"
#include "uilib/database/databasesettings.h"

class VIBDatabase;
class wxComboBox;
class wxDirPickerCtrl;
class wxTextCtrl;

class VDatabaseDirDialog : public VBaseDialog {
public:
    // Reads the database's values at once; a failure is shown and the dialog
    // opens with what was read. "OK" writes the database's values and the
    // entry's two limits.
    VDatabaseDirDialog(wxWindow* parent, VIBDatabase& database, const wxString& title, VDatabaseEntry& entry);
    ~VDatabaseDirDialog() override;

    wxDirPickerCtrl* GetFolderField() const { return folder_; }
    wxTextCtrl* GetCommentField() const { return comment_; }
    wxComboBox* GetBackupLimitField() const { return backupLimit_; }
    wxComboBox* GetCheckLimitField() const { return checkLimit_; }
    wxComboBox* GetKmLengthField() const { return kmLength_; }
    const VDatabaseSettings& GetReadSettings() const { return read_; }

private:
    void OnOK(wxCommandEvent& event);
    void OnCancel(wxCommandEvent& event);

    VIBDatabase& database_;
    VDatabaseEntry& entry_;
    VDatabaseSettings read_;
    wxDirPickerCtrl* folder_ = nullptr;
    wxTextCtrl* comment_ = nullptr;
    wxComboBox* backupLimit_ = nullptr;
    wxComboBox* checkLimit_ = nullptr;
    wxComboBox* kmLength_ = nullptr;

    wxDECLARE_EVENT_TABLE();
};
