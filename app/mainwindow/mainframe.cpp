/*
 * Builds the main window, brings it to its saved state, connects it to the current database and
 * undoes all this at the end. The constructor opens the two settings files first, then creates
 * menus, grids and panes, restores layout and pages, and connects last. A failed connection is
 * shown and leaves the window usable. Closing settles the UI transaction and disconnects; the
 * destructor then writes the settings, which needs the panes and the notebook still alive.
 */
#include "app/mainwindow/mainframe.h"

#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <boost/format.hpp>

#include "app/mainwindow/appicon.h"
#include "app/gridlinks/gridlinks.h"
#include "app/mainwindow/mainlayout.h"
#include "app/mainwindow/pagelist.h"
#include "baselib/exceptions.h"
#include "baselib/filepath.h"
#include "baselib/folders.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "baselib/version.h"
#include "dblib/dblib.h"
#include "dblib/services.h"
#include "uilib/database/backupcheck.h"
#include "uilib/grid/dbgrid.h"
#include "uilib/dialogs/ids.h"
#include "uilib/dialogs/logviewer.h"
#include "uilib/dialogs/messages.h"
#include "uilib/dialogs/progresswindow.h"

// These texts are the keys under which users' files hold their values: changing one makes the
// saved value unreachable. The extern declarations in the header give the constants external
// linkage, which const objects at namespace scope otherwise lack.
const wchar_t* const KEY_LOG_DEBUG = L"log_debug";
const wchar_t* const KEY_MAIN_WAYS_LAYOUT = L"MainWaysPerspective_3_1_7";
const wchar_t* const KEY_ST_WAYS_LAYOUT = L"StWaysPerspective_3_2_0";
const wchar_t* const KEY_CUR_PERSPECTIVE = L"CurPerspective";
const wchar_t* const KEY_NOTEBOOK = L"Notebook";

namespace {

std::wstring ConfigFile(const wchar_t* name) {
    return VFilePath(VFolders::Instance().GetConfigFolder(), name).GetFullPath();
}

}  // namespace

VTrelvikMainFrame::VTrelvikMainFrame(wxWindow* parent, wxWindowID id, const wxString& title,
                                     const wxPoint& pos, const wxSize& size, long style)
    : wxFrame(parent, id, title, pos, size, style),
      auiManager_(nullptr, wxAUI_MGR_ALLOW_FLOATING | wxAUI_MGR_TRANSPARENT_HINT | wxAUI_MGR_LIVE_RESIZE) {
    SetProgressMainWindow(this);
    SetIcon(GetProgramIcon());
    WriteStartLines();
    RemoveOldRunLogs();

    database_ = std::make_shared<VIBDatabase>();
    transaction_ = std::make_shared<VIBTransaction>();
    auiManager_.SetManagedWindow(this);

    // Both files have to be open before anything below reads them: ReadSettings and the layout use
    // the first, ConnectToCurrentDatabase the second.
    settings_ = OpenSettingsFile(ConfigFile(L".trelvik"));
    databases_ = OpenSettingsFile(ConfigFile(L".databases"));
    ReadSettings();

    CreateMenuBar();
    CreateToolBar();
    CreateStatusBar(2);
    if (size == wxDefaultSize) {
        // Without a window manager to maximise it, the window would keep the
        // toolkit's small default size.
        const wxRect area = wxGetClientDisplayRect();
        const VScreenRect rect = NewMainWindowRect({area.x, area.y, area.width, area.height});
        SetSize(rect.x, rect.y, rect.width, rect.height);
    }
    Centre(wxBOTH);
    logViewer_ = new VLogViewer(this, wxID_ANY);
    CreateLayout();
    CreatePanes();

    // Both layout texts are loaded before the switch, whichever perspective is shown, because
    // SaveSettings later writes the one not on screen back from its member. Without a saved number
    // the main ways, 0, come up.
    mainWaysLayout_ = settings_->Read(wxString(KEY_MAIN_WAYS_LAYOUT), wxEmptyString);
    stWaysLayout_ = settings_->Read(wxString(KEY_ST_WAYS_LAYOUT), wxEmptyString);
    SwitchPerspective(static_cast<int>(settings_->ReadLong(wxString(KEY_CUR_PERSPECTIVE), 0)));
    // A new user's notebook opens with the pages "Показать все" opens.
    RestoreNotebookPages(settings_->Read(wxString(KEY_NOTEBOOK), wxString(MakeShowAllPageList())));
    auiManager_.Update();
    GetGrid(ID_ROADS_GRID)->SetFocus();

    // Connecting comes before the grids get their queries, since a shown grid reads its rows as
    // soon as SetQueries runs.
    ConnectToCurrentDatabase();
    // Each of the two that is shown fills itself at once.
    for (const auto& [id, queries] : {std::pair(ID_ROADS_GRID, &GetRoadsQueries()),
                                       std::pair(ID_DIRECTIONS_GRID, &GetDirectionsQueries())}) {
        GetGrid(id)->SetQueries(queries->select, queries->insert, queries->update, queries->remove);
    }
}

// The saving belongs in this body: the child windows and the layout manager still exist here,
// while the base class destructors that follow take the windows down.
VTrelvikMainFrame::~VTrelvikMainFrame() {
    SaveAllSettings();
}

void VTrelvikMainFrame::WriteStartLines() {
    LogInfo((boost::wformat(L"Начало работы (Редактор БД: %s)") % GetFullVersion()).str());
    LogInfo((boost::wformat(L"Компьютер: %s (%s)") % wxGetHostName().ToStdWstring() %
             wxGetOsDescription().ToStdWstring())
                .str());
    LogInfo((boost::wformat(L"Локальный сервер: %s") % GetServerVersion("localhost")).str());
    LogInfo((boost::wformat(L"Клиент: %s") % GetClientVersion()).str());
}

void VTrelvikMainFrame::RemoveOldRunLogs() {
    for (const auto& path : RemoveOldLogs(VFolders::Instance().GetLogFolder(), L"trelvik")) {
        LogInfo(L"Удален устаревший журнал: " + path);
    }
}

void VTrelvikMainFrame::ReadSettings() {
    backupFolder_ = settings_->Read(wxString(KEY_BACKUP_DIRECTORY),
                                    wxString(GetDefaultBackupFolder()));
    bool debug = false;
    settings_->Read(wxString(KEY_LOG_DEBUG), &debug, false);
    // Level 4 is the debug level and 3 the normal one. SaveAllSettings stores true only for level
    // 4, so any other level comes back as 3 at the next start.
    GetLog().SetLevel(debug ? 4 : 3);
}

void VTrelvikMainFrame::ConnectToCurrentDatabase() {
    std::optional<VDatabaseEntry> entry;
    try {
        entry = ReadCurrentDatabase(*databases_);
    } catch (const std::exception& e) {
        // A record that does not parse is shown once and treated as absent,
        // so that the program starts and another database can be chosen.
        ShowStdException(e, nullptr);
        return;
    }
    if (!entry) return;
    // Set before the calls below, because Connect, the Firebird notice and the title all read this
    // member rather than the local entry.
    currentDatabase_ = *entry;

    WarnOfFirebird21();
    try {
        Connect();
        // An entry without server or path leaves the connection closed
        // without an error: the title then names no database.
        if (!database_->IsConnected()) return;
        AfterConnect();
        // Reached only when both Connect and AfterConnect return normally; an exception from
        // either skips it.
        SetConnectedTitle();
    } catch (const VException& e) {
        ShowException(e, nullptr);
    } catch (const std::exception& e) {
        ShowStdException(e, nullptr);
    }
}

void VTrelvikMainFrame::SaveSettings() {
    // The shown perspective's layout is taken live from the manager, the other one from its
    // member. With perspective 1, for example, the main ways text is written back as it was last
    // kept. While the value is still -1 neither branch runs and the stored layouts stay untouched.
    if (currentPerspective_ == 0) {
        settings_->Write(wxString(KEY_MAIN_WAYS_LAYOUT), auiManager_.SavePerspective());
        settings_->Write(wxString(KEY_ST_WAYS_LAYOUT), stWaysLayout_);
        settings_->Write(wxString(KEY_CUR_PERSPECTIVE), wxS("0"));
    } else if (currentPerspective_ == 1) {
        settings_->Write(wxString(KEY_MAIN_WAYS_LAYOUT), mainWaysLayout_);
        settings_->Write(wxString(KEY_ST_WAYS_LAYOUT), auiManager_.SavePerspective());
        settings_->Write(wxString(KEY_CUR_PERSPECTIVE), wxS("1"));
    }
    settings_->Write(wxString(KEY_NOTEBOOK), GetNotebookPageList());
}

void VTrelvikMainFrame::SaveAllSettings() noexcept {
    // The toolkit's own messages about the files are replaced by the log's.
    wxLogNull quiet;
    // Nothing may escape, as this runs in the destructor and is noexcept; a failure here ends in
    // the log and the steps after the block still run.
    try {
        SaveSettings();
        settings_->Write(wxString(KEY_LOG_DEBUG), GetLog().GetLevel() == 4);
        settings_->Write(wxString(KEY_BACKUP_DIRECTORY), backupFolder_);
        if (!settings_->Flush()) {
            GetLog().Write(VLogRecord(L"Не удалось сохранить настройки в файл " + ConfigFile(L".trelvik"), 1));
        }
    } catch (const VException& e) {
        GetLog().Write(VLogRecord(L"Не удалось сохранить настройки: " + e.GetFullText(), 1));
    } catch (const std::exception& e) {
        GetLog().Write(VLogRecord(L"Не удалось сохранить настройки: " + StringToWString(e.what()), 1));
    } catch (...) {
        GetLog().Write(VLogRecord(L"Не удалось сохранить настройки.", 1));
    }
    // Has to follow SaveSettings, which asks the manager for the current layout, and to come
    // before the frame goes away, because the manager is attached to it.
    auiManager_.UnInit();
    // Kept outside the block above so that the database list is written even when saving the
    // settings failed.
    if (databases_ && !databases_->Flush()) {
        GetLog().Write(VLogRecord(L"Не удалось сохранить настройки в файл " + ConfigFile(L".databases"), 1));
    }
    // Deleting a settings object that could not write its file tries again
    // silently.
    settings_.reset();
    // Both objects are released here rather than with the other members, while the wxLogNull above
    // is still in force; that keeps their second attempt silent.
    databases_.reset();
}

void VTrelvikMainFrame::OnClose(wxCloseEvent& event) {
    // A close that cannot be vetoed (a termination signal, the end of the
    // session) asks nothing and never commits: nobody may be there to answer.
    if (!event.CanVeto()) {
        RollBackAndDisconnect();
        Destroy();
        return;
    }
    // False means the user cancelled, and the window stays with its connection.
    if (!ConfirmOpenTransaction(wxS("Отключение БД"))) return;
    // A transaction can still be active after the question, for instance one without changes;
    // Disconnect commits it before closing the connection.
    Disconnect();
    // Destroy defers the deletion of a top-level window until pending events are handled, so the
    // destructor and its saving run after this handler.
    Destroy();
}

// False leaves the close vetoable, so OnClose asks about uncommitted changes instead of rolling
// them back.
void VTrelvikMainFrame::OnQuit(wxCommandEvent&) { Close(false); }

void VTrelvikMainFrame::SetConnectedTitle() { SetTitle(wxString(MakeConnectedTitle(currentDatabase_.name))); }

std::wstring MakeDisconnectedTitle() { return (boost::wformat(L"Редактор БД %s") % GetVersionWithDate()).str(); }

std::wstring MakeConnectedTitle(const std::wstring& databaseName) {
    return (boost::wformat(L"Редактор БД %s [%s]") % GetVersionWithDate() % databaseName).str();
}
