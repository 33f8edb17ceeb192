#pragma once
// The program's main window: owner of the database connection, the one
// user-interface transaction, the settings files ".trelvik" and ".databases",
// the docking layout of table grids, the menus and the toolbar.
#include <wx/aui/framemanager.h>
#include <wx/frame.h>
#include <wx/fswatcher.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/mainwindow/mainlayout.h"
#include "uilib/database/databaselist.h"
#include "uilib/reports/documentopening.h"

class VDBGrid;
class VIBDatabase;
class VLogViewer;
class VQueryWindow;
class VIBTransaction;
struct VPageSpec;
struct VPageWindowSpec;
class wxAuiNotebook;
class wxAuiNotebookEvent;
class wxAuiManagerEvent;
class wxFileConfig;
class wxGridEvent;
class wxMenu;
class wxMenuBar;
class wxToolBar;

class VTrelvikMainFrame : public wxFrame {
public:
    VTrelvikMainFrame(wxWindow* parent, wxWindowID id, const wxString& title, const wxPoint& pos,
                      const wxSize& size, long style);
    ~VTrelvikMainFrame() override;

    // Connection life (mainframeconnection.cpp).
    // Connects the shared connection to the current database as the program's
    // own user. Failures propagate; an entry without server or path only logs.
    void Connect();
    // Commits an open UI transaction and closes the connection; failures are
    // shown, never thrown.
    void Disconnect();
    // Rolls back an open UI transaction and closes the connection, asking
    // nothing and showing nothing: failures are written to the log. The close
    // that cannot be vetoed uses it.
    void RollBackAndDisconnect() noexcept;
    // Settles uncommitted changes of the UI transaction with the user; false
    // when the user cancelled. A failed commit or rollback propagates.
    bool ConfirmOpenTransaction(const wxString& caption);
    // Hides the in-place cell editor of every grid, in creation order.
    void HideCellEditors();
    // Reloads the roads, the directions and the stations grid, in this order,
    // and then every grid, shown or not, that still holds rows read in a
    // transaction that is no longer the UI one: every command that ends or
    // begins the UI transaction anew ends here, so that no grid shows rows
    // of the ended one.
    void ReloadTopGrids();
    // Begins the UI transaction anew and reloads the grids (ReloadTopGrids).
    void RenewUiTransaction();
    // After a command that failed once it may have ended the UI transaction
    // or the attachment: the window attached again where it was and can be,
    // a UI transaction where there is none, every grid read again. Its own
    // failures are logged.
    void RenewAfterFailedCommand(bool wasConnected) noexcept;
    // Closes the connection, connects to the current database, names it in
    // the title, runs the checks after connecting and reloads the top grids.
    // Failures propagate.
    void SwitchToCurrentDatabase();

    // Perspectives and the objects notebook's pages (mainframelayout.cpp).
    void SwitchPerspective(int target);
    void ShowDefaultPanes(const std::vector<wxString>& panes);
    // Makes the objects notebook hold exactly the pages the saved page list
    // names ('caption'; for each), adding missing ones in the fixed page order.
    void RestoreNotebookPages(const wxString& list);
    // The saved page list of the notebook's pages in tab order.
    wxString GetNotebookPageList() const;
    // The layout text kept for a perspective (0 main ways, 1 station ways);
    // the current one's is refreshed only on leaving it or saving.
    const wxString& GetPerspectiveLayout(int perspective) const;

    // The config-folder watcher, the status bar's way information, the SQL
    // file command (mainframetools.cpp).
    // Creates the watcher of the config folder once; the event loop must run.
    void StartConfigWatcher();
    wxFileSystemWatcher* GetConfigWatcher() const { return configWatcher_.get(); }
    // Field 0: the EKASUI version; field 1: the selected main way's ranges in
    // the main-ways perspective, empty in the station-ways one. A query's
    // failure is written to the log and leaves the field empty.
    void UpdateWayInfo();
    // Runs the script file in the UI transaction, starting it when none is
    // open, without committing; a failure is shown. The top grids reload in
    // every case.
    void RunSqlFile(const wxString& path);
    VQueryWindow* GetQueryWindow() const { return queryWindow_; }
    VLogViewer* GetLogViewer() const { return logViewer_; }

    const VDatabaseEntry& GetCurrentDatabase() const { return currentDatabase_; }
    // The connection and the UI transaction that the grids and commands share.
    const std::shared_ptr<VIBDatabase>& GetDatabase() const { return database_; }
    const std::shared_ptr<VIBTransaction>& GetTransaction() const { return transaction_; }
    int GetCurrentPerspective() const { return currentPerspective_; }
    wxAuiManager& GetLayoutManager() { return auiManager_; }

    // The grid of a window id (for 146 the left-rail grid); nullptr for none.
    VDBGrid* GetGrid(int id) const;
    // The right-rail grid, the second grid of id 146.
    VDBGrid* GetRightRailGrid() const { return rightRailGrid_; }
    // Every grid in creation order.
    const std::vector<VDBGrid*>& GetAllGrids() const { return allGrids_; }
    wxAuiNotebook* GetObjectsNotebook() const { return objectsNotebook_; }
    // The window of the page with that View-menu id; nullptr for none.
    wxWindow* GetPageWindow(int menuId) const;
    wxMenu* GetObjectsMenu() const { return objectsMenu_; }

private:
    void WriteStartLines();
    void RemoveOldRunLogs();
    void ReadSettings();
    void ConnectToCurrentDatabase();
    // "Редактор БД %s [%s]" with the current database's name.
    void SetConnectedTitle();
    // The notice about the end of Firebird 2.1 support, when the current
    // database's server is a version 2.1 server.
    void WarnOfFirebird21();
    // Writes the layout keys and "Notebook".
    void SaveSettings();
    // The destructor's saving of ".trelvik" and ".databases"; a failure is
    // written to the log.
    void SaveAllSettings() noexcept;

    // Menus, toolbar and command dispatch (mainframecommands.cpp).
    void CreateMenuBar();
    void CreateToolBar();
    void OnUpdateUI(wxUpdateUIEvent& event);
    void OnCommandNotAvailable(wxCommandEvent& event);
    void OnMainWaysView(wxCommandEvent& event);
    void OnStationWaysView(wxCommandEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnNotebookPageClose(wxAuiNotebookEvent& event);
    void OnNotebookButton(wxAuiNotebookEvent& event);
    void OnPaneClose(wxAuiManagerEvent& event);

    // The View menu's page toggles and the log pane (mainframepages.cpp).
    void TogglePage(wxCommandEvent& event);
    void OnShowAllPages(wxCommandEvent& event);
    void OnHideAllPages(wxCommandEvent& event);
    void OnToggleLog(wxCommandEvent& event);
    // The log pane shown, scrolled to its newest lines: where a package
    // import that stopped tells why.
    void ShowLogTail();

    // Tools, settings and About (mainframetools.cpp).
    void OnShowQueryWindow(wxCommandEvent& event);
    void OnRunSqlFile(wxCommandEvent& event);
    void OnOptions(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnConfigFileChanged(wxFileSystemWatcherEvent& event);

    // Grids, splitters, notebooks and panes (mainframelayout.cpp).
    VDBGrid* CreateGrid(wxWindow* parent, wxWindowID id);
    void CreateLayout();
    // The window of a page table entry with everything inside it.
    wxWindow* CreatePageWindow(const VPageWindowSpec& page, wxWindow* parent);
    // The best size of a docked pane's window in a new user's layout: rows
    // to see in a grid or the log, and the left dock's width.
    wxSize NewPaneSize(wxWindow* window, VPaneDock dock) const;
    void CreatePanes();
    // Adds or removes one page as the saved page list says.
    void SyncNotebookPage(const wxString& list, const VPageSpec& page);
    bool IsNotebookPage(wxWindow* window) const;

    // The grid selection handler (mainframelinks.cpp): bound for the window
    // id of every parent grid, it runs that grid's link; the event always
    // goes on.
    void OnGridSelect(wxGridEvent& event);

    // Connection commands (mainframeconnection.cpp).
    void OnConnectDatabase(wxCommandEvent& event);
    void OnDisconnectDatabase(wxCommandEvent& event);
    void OnCommit(wxCommandEvent& event);
    void OnRollback(wxCommandEvent& event);

    void OnClose(wxCloseEvent& event);
    void OnQuit(wxCommandEvent& event);

    // After connecting (afterconnect.cpp): the structure version with the
    // offer to update, then the backup and check reminders.
    void AfterConnect();
    // Database creation commands (creationcommands.cpp).
    void OnCreateDatabase(wxCommandEvent& event);
    void OnCreateDatabaseFromBackup(wxCommandEvent& event);
    // Makes the entry the current database and runs the connect step, which
    // also writes the list. When the step fails (shown), the window goes back
    // to the database it had, connected as it was, with its title and grids,
    // and the answer is false.
    bool SwitchToNewDatabase(const VDatabaseEntry& entry, const std::function<void()>& connect);
    // Database service commands (servicecommands.cpp).
    void OnBackupDatabase(wxCommandEvent& event);
    void OnRestoreDatabase(wxCommandEvent& event);
    void OnCheckDatabase(wxCommandEvent& event);
    void OnRepairDatabase(wxCommandEvent& event);
    void OnFirebirdFileInfo(wxCommandEvent& event);
    void OnUpdateIndexStatistics(wxCommandEvent& event);
    void OnUpdateNstKmCache(wxCommandEvent& event);
    void OnClearNstKmCache(wxCommandEvent& event);
    void OnDatabaseInfo(wxCommandEvent& event);
    void OnDatabaseSettings(wxCommandEvent& event);
    // EKASUI import and comparison commands (importcommands.cpp).
    void OnImportEKASUI(wxCommandEvent& event);
    void OnImportEKASUIZip(wxCommandEvent& event);
    void OnCompareWithEKASUI(wxCommandEvent& event);
    // KVL-P table conversion and administrative structure load (importcommands.cpp).
    void OnConvertKVLPTables(wxCommandEvent& event);
    void OnConvertKVLPAdminSections(wxCommandEvent& event);
    // The KVL-P package import and the two CSV imports (importcommands.cpp).
    void OnImportKVLPPackage(wxCommandEvent& event);
    void OnImportKVLPCsv(wxCommandEvent& event);
    void OnImportEKASUICodesCsv(wxCommandEvent& event);
    // Runs an import into the window's transaction (opened first): the roads
    // it holds are let go when it wrote nothing, and the grids read again
    // when the transaction began anew.
    void RunWindowImport(const std::function<void()>& import);
    // The import dialog over the package folder and, when it says so, the
    // import; true when the import ran.
    bool RunEKASUIImport(const std::wstring& folder, const std::wstring& packageName);
    // Closes the connection, connects it again silently and reloads the top
    // grids; a failed connection propagates.
    void ReconnectAndReload();
    // Show and hide events start the update check when it may run.
    void OnShow(wxShowEvent& event);
    // Reports, XML export and XML command files (reportcommands.cpp).
    void OnReports(wxCommandEvent& event);
    void OnExportXml(wxCommandEvent& event);
    void OnImportXml(wxCommandEvent& event);
    // The a-priori curve procedures (aprcurvecommands.cpp).
    void OnFillAprCurves(wxCommandEvent& event);
    void OnUpdateAprCurveWear(wxCommandEvent& event);
    void OnConvertAprCurvesToPoints(wxCommandEvent& event);
    // Starts the UI transaction when none is open, as the grids do.
    void OpenUiTransaction();

    VDatabaseEntry currentDatabase_;
    std::shared_ptr<VIBDatabase> database_;
    std::shared_ptr<VIBTransaction> transaction_;
    wxAuiManager auiManager_;
    std::unique_ptr<wxFileConfig> settings_;
    std::unique_ptr<wxFileConfig> databases_;
    // Empty until the main loop starts.
    std::shared_ptr<wxFileSystemWatcher> configWatcher_;
    int currentPerspective_ = -1;
    // Opens the written reports; tells once why the built-in view shows them.
    VReportOpener reportOpener_;
    wxString mainWaysLayout_;
    wxString stWaysLayout_;
    wxToolBar* toolBar_ = nullptr;
    // Every grid by its window id (the left-rail grid for 146), and all of
    // them in creation order.
    std::map<int, VDBGrid*> grids_;
    std::vector<VDBGrid*> allGrids_;
    // Splitters and inner notebooks by window id.
    std::map<int, wxWindow*> containers_;
    VDBGrid* rightRailGrid_ = nullptr;
    // The page windows by View-menu id.
    std::map<int, wxWindow*> pageWindows_;
    wxAuiNotebook* objectsNotebook_ = nullptr;
    // The pane "Журнал".
    VLogViewer* logViewer_ = nullptr;
    // The free SQL window, created hidden.
    VQueryWindow* queryWindow_ = nullptr;
    wxMenuBar* menuBar_ = nullptr;
    wxMenu* viewMenu_ = nullptr;
    wxMenu* objectsMenu_ = nullptr;
    wxString backupFolder_;
    // Panes shown when a saved layout cannot be applied.
    std::vector<wxString> mainWaysDefaultPanes_;
    std::vector<wxString> stWaysDefaultPanes_;

    wxDECLARE_EVENT_TABLE();
};

// Settings keys of ".trelvik".
// KEY_BACKUP_DIRECTORY ("Backup_directory") is in uilib/backupcheck.h.
extern const wchar_t* const KEY_LOG_DEBUG;         // "log_debug"
extern const wchar_t* const KEY_MAIN_WAYS_LAYOUT;  // "MainWaysPerspective_3_1_7"
extern const wchar_t* const KEY_ST_WAYS_LAYOUT;    // "StWaysPerspective_3_2_0"
extern const wchar_t* const KEY_CUR_PERSPECTIVE;   // "CurPerspective"
extern const wchar_t* const KEY_NOTEBOOK;          // "Notebook"

// Shows or hides the window, then every window below it in the order of the
// child lists; inside a notebook only its pages, of which a shown notebook
// shows the selected one.
void ShowWindowTree(wxWindow* window, bool show);

// The window titles: unconnected after a disconnect, and connected to the
// named database.
std::wstring MakeDisconnectedTitle();
std::wstring MakeConnectedTitle(const std::wstring& databaseName);
