// The maintenance commands of the main window: backup, restore, check and
// repair through the local server's service manager, the header of a
// database or backup file, index statistics, the non-standard kilometres'
// coordinate cache, and the open database's summary and settings.
#include <wx/filedlg.h>
#include <wx/fileconf.h>
#include <wx/msgdlg.h>

#include <boost/format.hpp>

#include "app/mainwindow/commandsupport.h"
#include "app/mainwindow/databasechecks.h"
#include "app/mainwindow/mainframe.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "dblib/dblib.h"
#include "dblib/services.h"
#include "uilib/database/backupcheck.h"
#include "uilib/database/databasedirdialog.h"
#include "uilib/database/repairdatabasedialog.h"
#include "uilib/database/restoredatabasedialog.h"
#include "uilib/database/userfilerepair.h"

namespace {

// Runs the service work on an attachment that the work makes; the attachment
// is released on every way out.
template <class Work>
void WithService(const Work& work) {
    // Made unattached: the work must attach it before it asks the service for anything.
    VIBService service;
    try {
        work(service);
    } catch (...) {
        // Detached before the rethrow, so callers that add text to the exception or show it do so
        // with the service already released. The bare throw passes on the same exception object
        // with its type.
        service.Detach();
        throw;
    }
    service.Detach();
}

}  // namespace

void VTrelvikMainFrame::OnBackupDatabase(wxCommandEvent&) {
    // The long-running work is agreed to first; the question about the open transaction comes
    // after a yes.
    if (wxMessageBox(wxS("Резервное копирование БД может занять длительное время.\n\nНачать резервное копирование "
                         "БД?"),
                     wxS("Начать резервное копирование БД?"), wxYES_NO | wxICON_EXCLAMATION, this) != wxYES) {
        return;
    }
    // A false answer ends the command with the database untouched. The other commands that pass
    // through this check rely on it in the same way.
    if (!ConfirmOpenTransaction(wxS("Резервное копирование БД"))) return;
    BackupDatabaseInteractive(this, *database_, backupFolder_.ToStdWstring());
}

// Works through the service manager alone: the window's own attachment and UI transaction are not
// used, so there is no question about pending edits here.
void VTrelvikMainFrame::OnRestoreDatabase(wxCommandEvent&) {
    VRestoreDatabaseDialog dialog(this, GetDefaultBackupFolder());
    if (dialog.ShowModal() != wxID_OK) return;
    const std::string backupPath = WStringToString(dialog.GetBackupPath());
    const std::string databasePath = WStringToString(dialog.GetDatabasePath());
    // The three wrappers nest in a fixed order. WithService detaches first, LeadServerFailures
    // then puts the sentence with both paths in front of a server failure, and ShowFailureOf shows
    // the result, so nothing leaves the handler.
    ShowFailureOf([&] {
        LeadServerFailures("Не удалось восстановить БД " + databasePath + " из резервной копии " + backupPath + ".",
                           [&] {
                               WithService([&](VIBService& service) {
                                   // The attachment depends on the version class picked in the
                                   // dialog and must precede RestoreDatabase, which works on that
                                   // same service object.
                                   AttachRestoreService(service, dialog.GetBackupVersionClass());
                                   RestoreDatabase(service, backupPath, databasePath);
                               });
                           });
    });
}

// Takes one of two ways. The window's own file needs its attachment dropped and renewed around the
// check, while another file is checked through a separate database object and leaves the window
// attached.
void VTrelvikMainFrame::OnCheckDatabase(wxCommandEvent&) {
    if (!ConfirmOpenTransaction(wxS("Проверка БД"))) return;
    wxFileDialog files(this, wxS("Выберите файл БД"), wxEmptyString, wxEmptyString, wxString(DATABASE_FILES_WILDCARD),
                       wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (files.ShowModal() != wxID_OK) return;
    if (wxMessageBox(wxS("Проверка БД может занять длительное время.\nВо время проверки работа с БД невозможна.\nНе "
                         "прерывайте операцию!\n\nНачать проверку БД?"),
                     wxS("Внимание"), wxYES_NO | wxICON_EXCLAMATION, nullptr) != wxYES) {
        return;
    }
    const std::wstring chosen = files.GetPath().ToStdWstring();
    const std::string path = WStringToString(chosen);
    // Built for whichever file was chosen, but connected only in the second branch, and there only
    // after the check has run.
    VIBDatabase separate(LocalServer, path.c_str(), ProgramUser, ProgramPassword);
    LogInfo(L"Начало проверки БД (" + chosen + L")");
    // The window's own file is checked without the window's attachment: the
    // server shuts the database down for the check.
    if (IsOpenDatabaseFile(*database_, path)) {
        // Read before Disconnect, because the handler below needs the state from before the
        // command.
        const bool wasConnected = database_->IsConnected();
        try {
            Disconnect();
            const VCheckOutcome outcome = RunCheckInteractive(*database_, false);
            // The attachment must be back before SetLastCheckDate, which works on the database
            // itself. A check that was not run leaves the earlier date alone.
            Connect();
            if (outcome != VCheckOutcome::NotRun) SetLastCheckDate(*database_);
        } catch (...) {
            // The failure may come with the window detached, so the window is brought back to its
            // former state first and the exception is passed on afterwards.
            RenewAfterFailedCommand(wasConnected);
            throw;
        }
        // The old UI transaction belonged to the attachment that Disconnect dropped, so the new
        // attachment needs one of its own.
        RenewUiTransaction();
    } else if (RunCheckInteractive(separate, false) != VCheckOutcome::NotRun) {
        // The separate database is attached just long enough to store the date, after the check
        // has finished with the file.
        separate.Connect(true);
        SetLastCheckDate(separate);
        separate.Disconnect();
    }
    LogInfo(L"Проверка БД завершена");
}

void VTrelvikMainFrame::OnRepairDatabase(wxCommandEvent&) {
    VRepairDatabaseDialog dialog(this, currentDatabase_.databasePath);
    if (dialog.ShowModal() != wxID_OK) return;
    if (!ConfirmOpenTransaction(wxEmptyString)) return;
    const bool wasConnected = database_->IsConnected();
    // Failures are shown and stop here, so the recovery steps below run after a failed repair as
    // well as after a good one.
    ShowFailureOf([&] {
        LogInfo(L"Начало исправления БД");
        Disconnect();
        WithService([&](VIBService& service) {
            // The leading sentence covers the attach alone; a failure inside RepairUserDatabase is
            // shown without it.
            LeadServerFailures("Исправление БД " + WStringToString(dialog.GetDamagedPath()) + " не выполнено.",
                               [&] { service.Attach(LocalServer, DefaultAdminUser, DefaultAdminPassword); });
            RepairUserDatabase(service, dialog.GetDamagedPath(), dialog.GetTemporaryPath(), dialog.GetRepairedPath());
        });
        // Reached when the repair has succeeded and the service is detached again.
        Connect();
        LogInfo(L"Исправление БД завершено");
    });
    // A failed repair leaves the window on its database, attached again.
    // Where that fails too the title and the grids say so; the start below
    // then fails, and the main loop's handler shows it.
    if (wasConnected && !database_->IsConnected()) LogFailureOf([this] { Connect(); });
    // Covers a window that had no database before the command as well as one whose second attempt
    // failed.
    if (!database_->IsConnected()) {
        SetTitle(wxString(MakeDisconnectedTitle()));
        ReloadTopGrids();
    }
    RenewUiTransaction();
}

void VTrelvikMainFrame::OnFirebirdFileInfo(wxCommandEvent&) {
    // wxFileDialog takes description and pattern pairs joined by "|", so the three filters are put
    // together into one string. The database filter comes first and is the one preselected.
    const std::wstring wildcard = (boost::wformat(L"%1%|%2%|%3%") % DATABASE_FILES_WILDCARD % BACKUP_FILES_WILDCARD %
                                   L"Все файлы(*.*)|*.*")
                                      .str();
    wxFileDialog files(this, wxS("Выберите файл БД или файл резервной копии"), wxEmptyString, wxEmptyString,
                       wxString(wildcard), wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (files.ShowModal() != wxID_OK) return;
    // Reads the chosen file by its path, without the window's database or transaction, so no
    // question about pending edits is needed.
    const std::string header = ReadBackupHeader(WStringToString(files.GetPath().ToStdWstring()).c_str());
    wxMessageBox(wxString(StringToWString(header)), files.GetPath(), wxOK | wxICON_INFORMATION, nullptr);
}

void VTrelvikMainFrame::OnUpdateIndexStatistics(wxCommandEvent&) {
    if (!ConfirmOpenTransaction(wxEmptyString)) return;
    // A notice with just an OK button: the work starts however the box is closed.
    wxMessageBox(wxS("Операция может занять продолжительное время."), wxS("Внимание"), wxOK | wxICON_EXCLAMATION,
                 nullptr);
    const bool wasConnected = database_->IsConnected();
    try {
        RecomputeIndexStatistics(database_);
    } catch (...) {
        // The recomputation attaches anew: a failure may come after the
        // UI transaction ended.
        RenewAfterFailedCommand(wasConnected);
        throw;
    }
    // The success path needs a new UI transaction too, since the recomputation attached anew.
    RenewUiTransaction();
    wxMessageBox(wxS("Обновление статистики индексов завершено."), wxS("Внимание"), wxOK | wxICON_INFORMATION,
                 nullptr);
}

void VTrelvikMainFrame::OnUpdateNstKmCache(wxCommandEvent&) {
    // The cache is committed with the UI transaction: pending edits are
    // settled with the user first.
    if (!ConfirmOpenTransaction(wxEmptyString)) return;
    // Settling the edits may have ended the transaction; one that is still active is kept, and a
    // new one is started otherwise.
    if (!transaction_->IsActive()) *transaction_ = database_->StartTransaction();
    UpdateKmAbsStart(database_, *transaction_);
}

// Follows the same steps as OnUpdateNstKmCache, with the reset in place of the computation, so its
// effect also rests in the UI transaction.
void VTrelvikMainFrame::OnClearNstKmCache(wxCommandEvent&) {
    if (!ConfirmOpenTransaction(wxEmptyString)) return;
    if (!transaction_->IsActive()) *transaction_ = database_->StartTransaction();
    ResetKmAbsStart(database_, *transaction_);
}

void VTrelvikMainFrame::OnDatabaseInfo(wxCommandEvent&) {
    wxMessageBox(wxString(GetDatabaseInfoText(*database_)), wxS("Информация о базе данных"),
                 wxOK | wxICON_INFORMATION, nullptr);
}

void VTrelvikMainFrame::OnDatabaseSettings(wxCommandEvent&) {
    VDatabaseDirDialog dialog(this, *database_, wxS("Настройка базы"), currentDatabase_);
    if (dialog.ShowModal() != wxID_OK) return;
    // Reached on OK alone: a cancelled dialog stores nothing here.
    StoreCurrentDatabaseAndListEntry(*databases_, currentDatabase_);
}
