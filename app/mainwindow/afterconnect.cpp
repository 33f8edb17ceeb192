// The checks right after the main window has connected: the structure
// version with the offer to update, then the backup and check reminders.
#include <wx/msgdlg.h>

#include "app/mainwindow/commandsupport.h"
#include "app/mainwindow/databasechecks.h"
#include "app/mainwindow/mainframe.h"
#include "baselib/log.h"
#include "dblib/dblib.h"
#include "dblib/services.h"
#include "uilib/database/backupcheck.h"
#include "uilib/database/updatedbdialog.h"

namespace {

void ShowOutdatedInUse() {
    wxMessageBox(wxS("Вы используете устаревшую версию базы данных."), wxS("Внимание"), wxOK | wxICON_EXCLAMATION,
                 nullptr);
}

}  // namespace

// Expects an open connection. The structure version is settled first, because the reminders below
// read the database through the same connection, which the update branch closes and reopens.
void VTrelvikMainFrame::AfterConnect() {
    if (CheckDatabaseVersion(*database_, false)) {
        if (GetServerVersionClass(database_->GetServer().c_str()) == SV_21) {
            wxMessageBox(wxString(WithFirebird21Advice(L"Обновление БД возможно только в Firebird 3!\n\nПоддержка "
                                                       L"Firebird 2.1 скоро будет прекращена.\n")),
                         wxString(FIREBIRD21_CAPTION), wxOK | wxICON_EXCLAMATION, this);
            // Leaves the whole method, so on Firebird 2.1 an outdated database gets no reminders
            // either.
            return;
        }
        VUpdateDBDialog dialog(this, database_);
        // The check that the dialog offers works on the file without the
        // window's attachment.
        Disconnect();
        const int answer = dialog.ShowModal();
        // The answer is kept until the connection is back, so RunUpdate starts with the window
        // attached again; a throw from here skips the update and the reminders.
        Connect();
        // RunUpdate is called only after Yes. A refusal and an update that returns false both end
        // in the notice about the outdated version.
        if (answer == wxID_YES && dialog.RunUpdate()) {
            wxMessageBox(wxS("Структура БД успешно обновлена"), wxS("Внимание"), wxOK | wxICON_INFORMATION, nullptr);
        } else {
            ShowOutdatedInUse();
        }
    }

    // Both reminders are decided here, before the backup question, so a backup made below does not
    // change whether the check is offered.
    const VDueReminders due = FindDueReminders(*database_, currentDatabase_);
    if (due.backup) {
        // Declining the backup still leads on to the check reminder; declining the check ends the
        // method.
        if (wxMessageBox(wxString(MakeBackupQuestion(due.daysSinceBackup)),
                         wxS("Рекомендуется резервное копирование"), wxYES_NO | wxICON_EXCLAMATION,
                         nullptr) == wxYES) {
            BackupDatabaseInteractive(this, *database_, ReadSavedBackupFolder());
        }
    }

    if (due.check) {
        if (wxMessageBox(wxString(MakeCheckQuestion(due.daysSinceCheck)), wxS("Рекомендуется проверка БД"),
                         wxYES_NO | wxICON_EXCLAMATION, nullptr) != wxYES) {
            return;
        }
        // No is the default button, so a stray Enter does not start the long operation.
        if (wxMessageBox(wxS("Проверка БД займет длительное время.\nВо время проверки работа с БД будет "
                             "невозможна!\nНе прерывайте операцию!\n\nНачать проверку БД?"),
                         wxS("Начать проверку БД?"), wxYES_NO | wxNO_DEFAULT | wxICON_EXCLAMATION, this) != wxYES) {
            return;
        }
        LogInfo(L"Начало проверки БД");
        Disconnect();
        const VCheckOutcome outcome = RunCheckInteractive(*database_, false);
        // Must precede SetLastCheckDate, which works through database_, closed for the duration of
        // the check.
        Connect();
        // Only a validation that ran is recorded, whatever it found.
        if (outcome != VCheckOutcome::NotRun) SetLastCheckDate(*database_);
        LogInfo(L"Проверка БД завершена");
    }
}
