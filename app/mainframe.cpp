#include "app/mainframe.h"

#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/msgdlg.h>
#include <wx/utils.h>

#include <boost/format.hpp>

#include "app/appicon.h"
#include "baselib/exceptions.h"
#include "baselib/filepath.h"
#include "baselib/folders.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "baselib/version.h"
#include "dblib/database.h"
#include "dblib/service.h"
#include "dblib/transaction.h"
#include "uilib/ids.h"
#include "uilib/messages.h"
#include "uilib/progresswindow.h"

const wchar_t* const KEY_BACKUP_DIRECTORY = L"Backup_directory";
const wchar_t* const KEY_LOG_DEBUG = L"log_debug";
const wchar_t* const KEY_MAIN_WAYS_LAYOUT = L"MainWaysPerspective_3_1_7";
const wchar_t* const KEY_ST_WAYS_LAYOUT = L"StWaysPerspective_3_2_0";
const wchar_t* const KEY_CUR_PERSPECTIVE = L"CurPerspective";
const wchar_t* const KEY_NOTEBOOK = L"Notebook";

namespace {

const wchar_t* const MAKER_SITE = L"https://quarvex.ru";

void LogInfo(const std::wstring& text) {
    GetLog().Write(VLogRecord(text, 3));
}

std::wstring ConfigFile(const wchar_t* name) {
    return VFilePath(VFolders::Instance().GetConfigFolder(), name).GetFullPath();
}

// Runs the step; a failure is written to the log, never shown.
template <class Step>
void LogFailureOf(const Step& step) noexcept {
    try {
        step();
    } catch (const VException& e) {
        GetLog().Write(VLogRecord(e.GetFullText(), 1));
    } catch (const std::exception& e) {
        GetLog().Write(VLogRecord(StringToWString(e.what()), 1));
    }
}

// A folder's full path ending with the separator.
std::wstring FolderText(const VFilePath& folder) {
    return VFilePath(folder, L"").GetFullPath();
}

}  // namespace

wxBEGIN_EVENT_TABLE(VTrelvikMainFrame, wxFrame)
    EVT_CLOSE(VTrelvikMainFrame::OnClose)
wxEND_EVENT_TABLE()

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

    settings_ = OpenSettingsFile(ConfigFile(L".trelvik"));
    databases_ = OpenSettingsFile(ConfigFile(L".databases"));
    ReadSettings();

    // The menu bar and the toolbar come with the command handlers.
    CreateStatusBar(2);
    Centre(wxBOTH);
    // The log viewer, the panes and the grids come here, with their own code.

    mainWaysLayout_ = settings_->Read(wxString(KEY_MAIN_WAYS_LAYOUT), wxEmptyString);
    stWaysLayout_ = settings_->Read(wxString(KEY_ST_WAYS_LAYOUT), wxEmptyString);
    SwitchPerspective(static_cast<int>(settings_->ReadLong(wxString(KEY_CUR_PERSPECTIVE), 0)));
    // The saved notebook pages ("Notebook") are restored once the objects
    // notebook exists.
    auiManager_.Update();

    ConnectToCurrentDatabase();
}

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
                                    wxString(FolderText(VFolders::Instance().GetBackupFolder())));
    bool debug = false;
    settings_->Read(wxString(KEY_LOG_DEBUG), &debug, false);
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
    currentDatabase_ = *entry;

    if (GetServerVersionClass(WStringToString(currentDatabase_.server).c_str()) == SV_21) {
        wxMessageBox(wxString(std::wstring(
                         L"Поддержка Firebird 2.1 скоро будет прекращена.\n\nВ следующей версии подключение "
                         L"к БД Firebird 2.1 будет невозможно.\nВсе используемые БД необходимо "
                         L"конвертировать в формат Firebird 3\nв соответствии с инструкцией, "
                         L"опубликованной на сайте ") +
                     MAKER_SITE),
                     wxString(L"Прекращение поддержки Firebird 2.1"), wxOK | wxICON_EXCLAMATION, this);
    }
    try {
        Connect();
        // The after-connect checks (structure update, backup and check
        // reminders) run here once they are built.
        // An entry without server or path leaves the connection closed
        // without an error: the title then names no database.
        if (!database_->IsConnected()) return;
        SetTitle(wxString((boost::wformat(L"Редактор БД %s [%s]") % GetVersionWithDate() %
                           currentDatabase_.name)
                              .str()));
    } catch (const VException& e) {
        ShowException(e, nullptr);
    } catch (const std::exception& e) {
        ShowStdException(e, nullptr);
    }
}

void VTrelvikMainFrame::Connect() {
    const std::string server = WStringToString(currentDatabase_.server);
    const std::string path = WStringToString(currentDatabase_.databasePath);
    database_->Open(server.c_str(), path.c_str(), ProgramUser, ProgramPassword, false);
}

void VTrelvikMainFrame::RollBackAndDisconnect() noexcept {
    LogFailureOf([this] {
        if (transaction_->handle != 0) database_->Rollback(*transaction_);
    });
    // Disconnect rolls back what a failed rollback left open.
    LogFailureOf([this] { database_->Disconnect(); });
}

void VTrelvikMainFrame::Disconnect() {
    try {
        if (transaction_->handle != 0) database_->Commit(*transaction_);
        database_->Disconnect();
    } catch (const VException& e) {
        ShowException(e, nullptr);
    } catch (const std::exception& e) {
        ShowStdException(e, nullptr);
    }
}

bool VTrelvikMainFrame::ConfirmOpenTransaction(const wxString& caption) {
    if (transaction_->handle == 0) return true;
    // The grids' cell editors are closed here once the grids exist.
    if (!transaction_->changed) return true;
    const int answer = wxMessageBox(wxS("Есть незакрытые транзакции. Подтвердить?"), caption,
                                    wxYES_NO | wxCANCEL | wxICON_EXCLAMATION, this);
    if (answer == wxYES) {
        database_->Commit(*transaction_);
        return true;
    }
    if (answer == wxNO) {
        database_->Rollback(*transaction_);
        return true;
    }
    return false;
}

void VTrelvikMainFrame::SwitchPerspective(int target) {
    if (target == currentPerspective_) return;
    if (currentPerspective_ == 0) mainWaysLayout_ = auiManager_.SavePerspective();
    if (currentPerspective_ == 1) stWaysLayout_ = auiManager_.SavePerspective();
    if (target == 0) {
        if (!auiManager_.LoadPerspective(mainWaysLayout_, true)) ShowDefaultPanes(mainWaysDefaultPanes_);
        currentPerspective_ = 0;
        auiManager_.Update();
        // The View menu's objects submenu and the roads grid follow here once
        // they exist.
    } else if (target == 1) {
        if (!auiManager_.LoadPerspective(stWaysLayout_, true)) ShowDefaultPanes(stWaysDefaultPanes_);
        currentPerspective_ = 1;
        auiManager_.Update();
    }
    // The way information of the status bar is refreshed here once it is built.
}

void VTrelvikMainFrame::ShowDefaultPanes(const std::vector<wxString>& panes) {
    wxAuiPaneInfoArray& all = auiManager_.GetAllPanes();
    for (size_t i = 0; i < all.GetCount(); ++i) all.Item(i).Hide();
    for (const auto& name : panes) {
        wxAuiPaneInfo& pane = auiManager_.GetPane(name);
        if (pane.IsOk()) pane.Show();
    }
}

void VTrelvikMainFrame::SaveSettings() {
    if (currentPerspective_ == 0) {
        settings_->Write(wxString(KEY_MAIN_WAYS_LAYOUT), auiManager_.SavePerspective());
        settings_->Write(wxString(KEY_ST_WAYS_LAYOUT), stWaysLayout_);
        settings_->Write(wxString(KEY_CUR_PERSPECTIVE), wxS("0"));
    } else if (currentPerspective_ == 1) {
        settings_->Write(wxString(KEY_MAIN_WAYS_LAYOUT), mainWaysLayout_);
        settings_->Write(wxString(KEY_ST_WAYS_LAYOUT), auiManager_.SavePerspective());
        settings_->Write(wxString(KEY_CUR_PERSPECTIVE), wxS("1"));
    }
    // The open pages of the objects notebook, each as 'caption'; — none yet,
    // as the notebook comes with the panes.
    settings_->Write(wxString(KEY_NOTEBOOK), wxEmptyString);
}

void VTrelvikMainFrame::SaveAllSettings() noexcept {
    // The toolkit's own messages about the files are replaced by the log's.
    wxLogNull quiet;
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
    auiManager_.UnInit();
    if (databases_ && !databases_->Flush()) {
        GetLog().Write(VLogRecord(L"Не удалось сохранить настройки в файл " + ConfigFile(L".databases"), 1));
    }
    // Deleting a settings object that could not write its file tries again
    // silently.
    settings_.reset();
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
    if (!ConfirmOpenTransaction(wxS("Отключение БД"))) return;
    Disconnect();
    Destroy();
}

void VTrelvikMainFrame::OnQuit(wxCommandEvent& event) {
    // Bound to the menu item "Выход" when the menu bar is built.
    Close(false);
}
