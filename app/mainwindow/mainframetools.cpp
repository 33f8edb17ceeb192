// The main window's config-folder watcher, the way information of its status
// bar, the free SQL window and the SQL file command, the settings command and
// the About box.
#include <wx/filedlg.h>
#include <wx/fswatcher.h>

#include "app/mainwindow/configwatcher.h"
#include "app/mainwindow/mainframe.h"
#include "app/mainwindow/querywindow.h"
#include "app/mainwindow/wayinfo.h"
#include "baselib/exceptions.h"
#include "baselib/folders.h"
#include "baselib/log.h"
#include "baselib/options.h"
#include "baselib/systemoptions.h"
#include "baselib/text.h"
#include "dblib/dblib.h"
#include "uilib/grid/dbgrid.h"
#include "uilib/dialogs/ids.h"
#include "uilib/dialogs/messages.h"
#include "uilib/dialogs/optionsdialog.h"
#include "uilib/dialogs/version.h"

namespace {

void LogWayInfoFailure(const std::wstring& text) {
    GetLog().Write(VLogRecord(L"Не удалось получить сведения о пути: " + text, 1));
}

// The cursor row of a grid when it is one of its rows; -1 otherwise.
int CursorRow(const VDBGrid& grid) {
    const int row = grid.GetCurrentRow();
    return row >= 0 && row < grid.GetNumberRows() ? row : -1;
}

}  // namespace

void VTrelvikMainFrame::StartConfigWatcher() {
    if (configWatcher_) return;
    configWatcher_ = std::make_shared<wxFileSystemWatcher>();
    configWatcher_->Add(wxFileName::DirName(wxString(VFolders::Instance().GetConfigFolder().GetFullPath())),
                        GetConfigWatcherEvents());
    configWatcher_->SetOwner(this);
}

void VTrelvikMainFrame::OnConfigFileChanged(wxFileSystemWatcherEvent& event) {
    GetLog().Write(VLogRecord(event.ToString().ToStdWstring(), 4));
    // Whichever file changed: the program's own settings files too.
    ReloadWatchedOptionSets();
}

void VTrelvikMainFrame::UpdateWayInfo() {
    // Called from selection and perspective handlers: a failed query is
    // logged, never thrown into the event loop.
    try {
        SetStatusText(wxString(MakeEkasuiVersionText(GetEkasuiVersion(*database_))), 0);
        if (currentPerspective_ == 1) {
            SetStatusText(wxString(), 1);
            return;
        }
        if (currentPerspective_ != 0) return;
        const VDBGrid* directions = GetGrid(ID_DIRECTIONS_GRID);
        const VDBGrid* ways = GetGrid(ID_MAIN_WAYS_GRID);
        const int direction = CursorRow(*directions), way = CursorRow(*ways);
        if (direction < 0 || way < 0) {
            SetStatusText(wxString(), 1);
            return;
        }
        SetStatusText(wxString(QueryWayInfo(database_, *transaction_, directions->GetCellText(direction, 0),
                                            ways->GetCellText(way, 0))),
                      1);
    } catch (const VException& e) {
        LogWayInfoFailure(e.GetFullText());
    } catch (const std::exception& e) {
        LogWayInfoFailure(StringToWString(e.what()));
    }
}

void VTrelvikMainFrame::OnShowQueryWindow(wxCommandEvent&) { queryWindow_->Show(); }

void VTrelvikMainFrame::OnRunSqlFile(wxCommandEvent&) {
    wxFileDialog dialog(this, wxS("Открыть файл..."), wxEmptyString, wxEmptyString, wxS("Файлы sql|*.sql"),
                        wxFD_OPEN);
    if (dialog.ShowModal() != wxID_OK) return;
    RunSqlFile(dialog.GetPath());
}

void VTrelvikMainFrame::RunSqlFile(const wxString& path) {
    try {
        // As the grids do: the script's work joins the user's unsaved edits.
        OpenUiTransaction();
        database_->ExecuteScriptFile(*transaction_, path.ToStdString().c_str(), true, VScriptCommits::None);
    } catch (const VException& e) {
        ShowException(e, nullptr);
    } catch (const std::exception& e) {
        ShowStdException(e, nullptr);
    }
    ReloadTopGrids();
}

void VTrelvikMainFrame::OpenUiTransaction() {
    if (!transaction_->IsActive()) *transaction_ = database_->StartTransaction();
}

void VTrelvikMainFrame::OnOptions(wxCommandEvent&) {
    // The dialog's own writes of option files must not make the window
    // reload them; the window hears of later changes whatever the dialog did.
    VConfigWatcherSilence silence(configWatcher_.get(), this);
    VOptionsDialog dialog(this, wxS("Настройка системы"), &RequireInitialized(GetSystemOptions()));
    dialog.ShowModal();
}

void VTrelvikMainFrame::OnAbout(wxCommandEvent&) { ShowAbout(L"Редактор БД\n"); }
