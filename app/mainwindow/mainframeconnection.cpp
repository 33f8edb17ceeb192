// The main window's connection life: connecting, disconnecting, the question
// about uncommitted changes and the four commands on the connection and the
// UI transaction.
#include <wx/fileconf.h>
#include <wx/msgdlg.h>

#include "app/mainwindow/commandsupport.h"
#include "app/mainwindow/mainframe.h"
#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "dblib/dblib.h"
#include "dblib/services.h"
#include "uilib/grid/dbgrid.h"
#include "uilib/dialogs/ids.h"
#include "uilib/dialogs/messages.h"
#include "uilib/database/openbasedialog.h"

void VTrelvikMainFrame::WarnOfFirebird21() {
    if (GetServerVersionClass(WStringToString(currentDatabase_.server).c_str()) != SV_21) return;
    wxMessageBox(wxString(WithFirebird21Advice(L"Поддержка Firebird 2.1 скоро будет прекращена.\n\nВ следующей "
                                               L"версии подключение к БД Firebird 2.1 будет невозможно.\n")),
                 wxString(FIREBIRD21_CAPTION), wxOK | wxICON_EXCLAMATION, this);
}

void VTrelvikMainFrame::Connect() {
    const std::string server = WStringToString(currentDatabase_.server);
    const std::string path = WStringToString(currentDatabase_.databasePath);
    database_->Open(server.c_str(), path.c_str(), ProgramUser, ProgramPassword, false);
}

void VTrelvikMainFrame::RollBackAndDisconnect() noexcept {
    LogFailureOf([this] {
        if (transaction_->IsActive()) database_->Rollback(*transaction_);
    });
    // Disconnect rolls back what a failed rollback left open.
    LogFailureOf([this] { database_->Disconnect(); });
}

void VTrelvikMainFrame::Disconnect() {
    ShowFailureOf([this] {
        if (transaction_->IsActive()) database_->Commit(*transaction_);
        database_->Disconnect();
    });
}

void VTrelvikMainFrame::HideCellEditors() {
    for (VDBGrid* grid : allGrids_) grid->HideCellEditControl();
}

bool VTrelvikMainFrame::ConfirmOpenTransaction(const wxString& caption) {
    if (!transaction_->IsActive()) return true;
    HideCellEditors();
    if (!transaction_->changed) return true;
    const int answer = wxMessageBox(wxS("Есть незакрытые транзакции. Подтвердить?"), caption,
                                    wxYES_NO | wxCANCEL | wxICON_EXCLAMATION, this);
    if (answer != wxYES && answer != wxNO) return false;
    if (answer == wxYES) {
        database_->Commit(*transaction_);
    } else {
        database_->Rollback(*transaction_);
    }
    // As after «Сохранить изменения» and «Отменить изменения»: the grids show
    // what is stored, not rows the answer has just dropped.
    ReloadTopGrids();
    return true;
}

void VTrelvikMainFrame::ReloadTopGrids() {
    for (const int id : {ID_ROADS_GRID, ID_DIRECTIONS_GRID, ID_STATIONS_GRID}) GetGrid(id)->Reload();
    // The links read again only the grids below a selection, and of those
    // only the shown ones; whatever they left with rows of an ended
    // transaction reads them now, shown or not, parents before children.
    for (VDBGrid* grid : allGrids_)
        if (grid->IsReadBeforeTransaction()) grid->Reload();
}

void VTrelvikMainFrame::RenewUiTransaction() {
    *transaction_ = database_->StartTransaction();
    ReloadTopGrids();
}

void VTrelvikMainFrame::RenewAfterFailedCommand(bool wasConnected) noexcept {
    LogFailureOf([&] {
        if (wasConnected && !database_->IsConnected()) Connect();
    });
    LogFailureOf([this] {
        if (database_->IsConnected()) {
            if (!transaction_->IsActive()) *transaction_ = database_->StartTransaction();
        } else {
            SetTitle(wxString(MakeDisconnectedTitle()));
        }
        ReloadTopGrids();
    });
}

void VTrelvikMainFrame::OnConnectDatabase(wxCommandEvent&) {
    if (!ConfirmOpenTransaction(DISCONNECT_CAPTION)) return;
    {
        VOpenBaseDialog dialog(this, true, databases_.get());
        if (dialog.ShowModal() != wxID_OPEN) return;
    }
    // A record that does not parse goes to the main loop's handler before
    // anything is disconnected.
    currentDatabase_ = ReadCurrentDatabase(*databases_).value_or(ParseDatabaseEntry(L""));
    WarnOfFirebird21();
    ShowFailureOf([this] { SwitchToCurrentDatabase(); });
}

void VTrelvikMainFrame::SwitchToCurrentDatabase() {
    Disconnect();
    Connect();
    SetConnectedTitle();
    AfterConnect();
    ReloadTopGrids();
}

void VTrelvikMainFrame::OnDisconnectDatabase(wxCommandEvent&) {
    if (!ConfirmOpenTransaction(DISCONNECT_CAPTION)) return;
    ShowFailureOf([this] {
        Disconnect();
        SetTitle(wxString(MakeDisconnectedTitle()));
        ReloadTopGrids();
    });
}

void VTrelvikMainFrame::OnCommit(wxCommandEvent&) {
    ShowFailureOf([this] {
        HideCellEditors();
        database_->Commit(*transaction_);
        ReloadTopGrids();
    });
}

void VTrelvikMainFrame::OnRollback(wxCommandEvent&) {
    ShowFailureOf([this] {
        database_->Rollback(*transaction_);
        ReloadTopGrids();
    });
}
