#pragma once
// The question "Требуется обновление базы данных" for a database whose
// structure is older than the program's, with the options to check and to
// back up the database first (remembered in ".update_dialog"), and the update
// run that follows a "Да".
#include <wx/event.h>

#include <cstdint>
#include <memory>
#include <string>

#include "uilib/dialogs/basedialog.h"

class VIBDatabase;
class wxCheckBox;
class wxFileConfig;

class VUpdateDBDialog : public VBaseDialog {
public:
    // The update scripts come from the program's sql folder unless another
    // folder is given.
    VUpdateDBDialog(wxWindow* parent, std::shared_ptr<VIBDatabase> database,
                    const std::string& scriptFolder = std::string());
    // Writes the options file when it was changed.
    ~VUpdateDBDialog() override;

    // Runs the update after the dialog ended with wxID_YES and the connection
    // is open again: the backup when asked for, then the scripts from the
    // current version to the program's. True when all of them ran.
    bool RunUpdate();

    std::int32_t GetCurrentVersion() const { return currentVersion_; }
    bool CheckPassed() const { return checkPassed_; }
    wxCheckBox* GetCheckOption() const { return checkOption_; }
    wxCheckBox* GetBackupOption() const { return backupOption_; }

private:
    void OnYes(wxCommandEvent& event);
    void OnNo(wxCommandEvent& event);

    std::shared_ptr<VIBDatabase> database_;
    std::int32_t currentVersion_ = 0;
    bool checkPassed_ = false;
    std::string scriptFolder_;
    wxCheckBox* checkOption_ = nullptr;
    wxCheckBox* backupOption_ = nullptr;
    std::unique_ptr<wxFileConfig> options_;

    wxDECLARE_EVENT_TABLE();
};

// The settings file of the dialog's two options, in the config folder.
std::wstring GetUpdateDialogSettingsPath();
// Its keys.
extern const wchar_t* const CHECK_CHECKED_KEY;   // "checkChecked"
extern const wchar_t* const BACKUP_CHECKED_KEY;  // "backupChecked"
