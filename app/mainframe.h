#pragma once
// The program's main window: owner of the database connection, the one
// user-interface transaction, the settings files ".trelvik" and ".databases"
// and the docking layout.
#include <wx/aui/framemanager.h>
#include <wx/frame.h>

#include <memory>
#include <string>
#include <vector>

#include "uilib/databaselist.h"

class VIBDatabase;
struct VIBTransaction;
class wxFileConfig;

class VTrelvikMainFrame : public wxFrame {
public:
    VTrelvikMainFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                      const wxSize& size, long style);
    ~VTrelvikMainFrame() override;

    // Connects the shared connection to the current database as the program's
    // own user. Failures propagate.
    void Connect();
    // Commits an open UI transaction and closes the connection; failures are
    // shown, never thrown.
    void Disconnect();
    // Rolls back an open UI transaction and closes the connection, asking
    // nothing and showing nothing: failures are written to the log. The close
    // that cannot be vetoed uses it.
    void RollBackAndDisconnect() noexcept;
    // Settles uncommitted changes of the UI transaction with the user; false
    // when the user cancelled.
    bool ConfirmOpenTransaction(const wxString& caption);

    void SwitchPerspective(int target);
    void ShowDefaultPanes(const std::vector<wxString>& panes);

    const VDatabaseEntry& GetCurrentDatabase() const { return currentDatabase_; }
    // The connection and the UI transaction that the grids and commands share.
    const std::shared_ptr<VIBDatabase>& GetDatabase() const { return database_; }
    const std::shared_ptr<VIBTransaction>& GetTransaction() const { return transaction_; }
    int GetCurrentPerspective() const { return currentPerspective_; }

private:
    void WriteStartLines();
    void RemoveOldRunLogs();
    void ReadSettings();
    void ConnectToCurrentDatabase();
    // Writes the layout keys and "Notebook".
    void SaveSettings();
    // The destructor's saving of ".trelvik" and ".databases"; a failure is
    // written to the log.
    void SaveAllSettings() noexcept;

    void OnClose(wxCloseEvent& event);
    void OnQuit(wxCommandEvent& event);

    VDatabaseEntry currentDatabase_;
    std::shared_ptr<VIBDatabase> database_;
    std::shared_ptr<VIBTransaction> transaction_;
    wxAuiManager auiManager_;
    std::unique_ptr<wxFileConfig> settings_;
    std::unique_ptr<wxFileConfig> databases_;
    int currentPerspective_ = -1;
    wxString mainWaysLayout_;
    wxString stWaysLayout_;
    wxString backupFolder_;
    // Panes shown when a saved layout cannot be applied; they come with the
    // panes of the main window.
    std::vector<wxString> mainWaysDefaultPanes_;
    std::vector<wxString> stWaysDefaultPanes_;

    wxDECLARE_EVENT_TABLE();
};

// Settings keys of ".trelvik".
extern const wchar_t* const KEY_BACKUP_DIRECTORY;  // "Backup_directory"
extern const wchar_t* const KEY_LOG_DEBUG;         // "log_debug"
extern const wchar_t* const KEY_MAIN_WAYS_LAYOUT;  // "MainWaysPerspective_3_1_7"
extern const wchar_t* const KEY_ST_WAYS_LAYOUT;    // "StWaysPerspective_3_2_0"
extern const wchar_t* const KEY_CUR_PERSPECTIVE;   // "CurPerspective"
extern const wchar_t* const KEY_NOTEBOOK;          // "Notebook"
