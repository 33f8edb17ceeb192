// "Создать и подключить БД" and "Создать БД из резервной копии": a new
// passport database, made from the creation scripts or restored from a
// backup, becomes the current database and joins the database list. A
// failure stops the command before the list is touched; a creation that
// fails leaves no file and the window on the database it had.
#include <wx/fileconf.h>
#include <wx/msgdlg.h>

#include "app/mainwindow/commandsupport.h"
#include "app/mainwindow/databasechecks.h"
#include "app/mainwindow/mainframe.h"
#include "baselib/folders.h"
#include "baselib/progress.h"
#include "baselib/text.h"
#include "dblib/dblib.h"
#include "dblib/services.h"
#include "uilib/database/backupcheck.h"
#include "uilib/database/createbasefrombackupdialog.h"
#include "uilib/database/editbasedialog.h"

namespace {

// The record the creation dialogs start with.
VDatabaseEntry NewDatabaseEntry() { return VDatabaseEntry(L"Новая база", L"localhost", L"", L""); }

}  // namespace

void VTrelvikMainFrame::OnCreateDatabase(wxCommandEvent&) {
    if (!ConfirmOpenTransaction(DISCONNECT_CAPTION)) return;
    VEditBaseDialog dialog(this, NewDatabaseEntry(), true);
    if (dialog.ShowModal() != wxID_SAVE) return;
    const VDatabaseEntry previous = currentDatabase_;
    currentDatabase_ = dialog.GetEntry();
    if (GetServerVersionClass(WStringToString(currentDatabase_.server).c_str()) == SV_21) {
        wxMessageBox(wxString(WithFirebird21Advice(L"Создание БД возможно только в Firebird 3!\n\nПоддержка Firebird "
                                                   L"2.1 скоро будет прекращена.\n")),
                     wxString(FIREBIRD21_CAPTION), wxOK | wxICON_EXCLAMATION, this);
        return;
    }
    if (IsLocalServerText(WStringToString(currentDatabase_.server)) &&
        ShowServerWriteRefusal(currentDatabase_.databasePath)) {
        return;
    }
    // Made on a connection of its own: the window stays on its database until
    // the new one is whole, and a creation that fails leaves no file and one
    // box (CreatePassportDatabase).
    const bool created = ShowFailureOf([this] {
        VIBDatabase made;
        VProgressPtr progress = MakeProgressWindow(1, L"Создание БД", false);
        progress->SetRange(0, 3);
        CreatePassportDatabase(made, WStringToString(currentDatabase_.server),
                               WStringToString(currentDatabase_.databasePath),
                               WStringToString(VFolders::Instance().GetSqlFolder().GetFullPath()), progress.get());
        made.Disconnect();
    });
    if (!created) {
        currentDatabase_ = previous;
        return;
    }
    const bool switched = ShowFailureOf([this] {
        Disconnect();
        Connect();
        SetConnectedTitle();
        ReloadTopGrids();
        WriteCurrentDatabase(*databases_, currentDatabase_);
        WriteDatabaseEntry(*databases_, NextDatabaseNumberByProbe(*databases_), currentDatabase_);
    });
    if (switched || database_->IsConnected()) return;
    SetTitle(wxString(MakeDisconnectedTitle()));
    ReloadTopGrids();
}

void VTrelvikMainFrame::OnCreateDatabaseFromBackup(wxCommandEvent&) {
    if (!ConfirmOpenTransaction(DISCONNECT_CAPTION)) return;
    VCreateBaseFromBackupDialog dialog(this, NewDatabaseEntry());
    if (dialog.ShowModal() != wxID_SAVE) return;
    currentDatabase_ = dialog.GetEntry();
    const std::wstring backupPath = dialog.GetBackupPath();

    // The local server writes the new file.
    if (ShowServerWriteRefusal(currentDatabase_.databasePath)) return;
    const std::string databasePath = WStringToString(currentDatabase_.databasePath);
    const bool restored = ShowFailureOf([&] {
        LeadServerFailures("Не удалось создать БД " + databasePath + " из резервной копии " +
                               WStringToString(backupPath) + ".",
                           [&] {
                               VIBService service;
                               const std::string backup = WStringToString(backupPath);
                               AttachRestoreService(service, GetBackupVersionClass(backup.c_str()));
                               RestoreDatabase(service, backup, databasePath);
                               service.Detach();
                           });
    });
    if (!restored) return;

    ShowFailureOf([this] {
        SwitchToCurrentDatabase();
        WriteCurrentDatabase(*databases_, currentDatabase_);
        WriteDatabaseEntry(*databases_, NextDatabaseNumberByKeyCount(*databases_), currentDatabase_);
    });
}
