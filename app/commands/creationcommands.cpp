// "Создать и подключить БД" and "Создать БД из резервной копии": a new
// passport database, made from the creation scripts or restored from a
// backup, becomes the current database and joins the database list. The
// dialog's record becomes current only once the new file is whole; a
// creation, restore or switch that fails leaves the window, its title, its
// grids and the list on the database it had, and no file behind: a restored
// database that is no passport database is told so and removed before the
// switch, and a new file the switch could not open is removed after it.
#include <wx/fileconf.h>
#include <wx/msgdlg.h>

#include <optional>

#include "app/mainwindow/commandsupport.h"
#include "app/mainwindow/databasechecks.h"
#include "app/mainwindow/mainframe.h"
#include "baselib/folders.h"
#include "baselib/log.h"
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

// Removes the database file the command made, through its server; why it
// stays, or an empty text.
std::wstring RemoveMadeDatabase(const std::string& server, const std::string& path) {
    const std::wstring left = RemoveUnfinishedDatabase(server, path);
    return left.empty() ? left : L"Файл " + StringToWString(path) + L" не удалён: " + left;
}

// Whether the restored database holds a passport database's structure
// version; nullopt where it cannot be read (the switch then tells why).
std::optional<bool> HoldsPassportDatabase(const std::string& path) {
    try {
        VIBDatabase restored;
        restored.Open(LocalServer, path.c_str(), DefaultAdminUser, DefaultAdminPassword, true);
        const bool passport = ReadPassportMaking(restored) == VPassportMaking::Whole;
        restored.Disconnect();
        return passport;
    } catch (const VException& e) {
        GetLog().Write(VLogRecord(e.GetFullText(), 2));
    } catch (const std::exception& e) {
        GetLog().Write(VLogRecord(StringToWString(e.what()), 2));
    }
    return std::nullopt;
}

}  // namespace

void VTrelvikMainFrame::OnCreateDatabase(wxCommandEvent&) {
    if (!ConfirmOpenTransaction(DISCONNECT_CAPTION)) return;
    VEditBaseDialog dialog(this, NewDatabaseEntry(), true);
    if (dialog.ShowModal() != wxID_SAVE) return;
    const VDatabaseEntry entry = dialog.GetEntry();
    if (GetServerVersionClass(WStringToString(entry.server).c_str()) == SV_21) {
        wxMessageBox(wxString(WithFirebird21Advice(L"Создание БД возможно только в Firebird 3!\n\nПоддержка Firebird "
                                                   L"2.1 скоро будет прекращена.\n")),
                     wxString(FIREBIRD21_CAPTION), wxOK | wxICON_EXCLAMATION, this);
        return;
    }
    if (IsLocalServerText(WStringToString(entry.server)) && ShowServerWriteRefusal(entry.databasePath)) return;
    // Made on a connection of its own: the window stays on its database until
    // the new one is whole, and a creation that fails leaves no file and one
    // box (CreatePassportDatabase).
    const bool created = ShowFailureOf([&entry] {
        VIBDatabase made;
        VProgressPtr progress = MakeProgressWindow(1, L"Создание БД", false);
        progress->SetRange(0, 3);
        CreatePassportDatabase(made, WStringToString(entry.server), WStringToString(entry.databasePath),
                               WStringToString(VFolders::Instance().GetSqlFolder().GetFullPath()), progress.get());
        made.Disconnect();
    });
    if (!created) return;
    const bool switched = SwitchToNewDatabase(entry, [this] {
        Disconnect();
        Connect();
        SetConnectedTitle();
        ReloadTopGrids();
        WriteCurrentDatabase(*databases_, currentDatabase_);
        WriteDatabaseEntry(*databases_, NextDatabaseNumberByProbe(*databases_), currentDatabase_);
    });
    if (!switched) {
        const std::wstring left =
            RemoveMadeDatabase(WStringToString(entry.server), WStringToString(entry.databasePath));
        if (!left.empty()) ShowErrorText(left, this);
    }
}

void VTrelvikMainFrame::OnCreateDatabaseFromBackup(wxCommandEvent&) {
    if (!ConfirmOpenTransaction(DISCONNECT_CAPTION)) return;
    VCreateBaseFromBackupDialog dialog(this, NewDatabaseEntry());
    if (dialog.ShowModal() != wxID_SAVE) return;
    const VDatabaseEntry entry = dialog.GetEntry();
    const std::wstring backupPath = dialog.GetBackupPath();

    // The local server writes the new file.
    if (ShowServerWriteRefusal(entry.databasePath)) return;
    const std::string databasePath = WStringToString(entry.databasePath);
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
    // The restore is the local server's, whatever server the record names.
    if (HoldsPassportDatabase(databasePath) == false) {
        const std::wstring left = RemoveMadeDatabase(LocalServer, databasePath);
        ShowErrorText(L"Файл " + entry.databasePath + L", восстановленный из резервной копии " + backupPath +
                          L", - это не база данных паспорта пути: в нём нет версии её структуры. " +
                          (left.empty() ? L"Файл удалён." : left),
                      this);
        return;
    }
    const bool switched = SwitchToNewDatabase(entry, [this] {
        SwitchToCurrentDatabase();
        WriteCurrentDatabase(*databases_, currentDatabase_);
        WriteDatabaseEntry(*databases_, NextDatabaseNumberByKeyCount(*databases_), currentDatabase_);
    });
    if (!switched) {
        const std::wstring left = RemoveMadeDatabase(LocalServer, databasePath);
        if (!left.empty()) ShowErrorText(left, this);
    }
}

bool VTrelvikMainFrame::SwitchToNewDatabase(const VDatabaseEntry& entry, const std::function<void()>& connect) {
    const VDatabaseEntry previous = currentDatabase_;
    const bool wasConnected = database_->IsConnected();
    currentDatabase_ = entry;
    if (ShowFailureOf(connect)) return true;
    // Back to the database the window had, as it had it; the list was not
    // touched before the switch failed.
    currentDatabase_ = previous;
    const bool back = ShowFailureOf([this, wasConnected] {
        Disconnect();
        if (!wasConnected) return;
        Connect();
        SetConnectedTitle();
    });
    if (!back || !database_->IsConnected()) SetTitle(wxString(MakeDisconnectedTitle()));
    ShowFailureOf([this] { ReloadTopGrids(); });
    return false;
}
