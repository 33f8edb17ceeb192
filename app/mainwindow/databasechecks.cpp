/*
 * Turns what a connected database reports into decisions; message boxes appear only in
 * CheckDatabaseVersion. It passes the structure version through JudgeStructureVersion and answers
 * whether an update can be offered. FindDueReminders collects the day counts that the two question
 * builders put into words. Two further helpers match a chosen file with the open database and pick
 * the login for a restore.
 */
#include "app/mainwindow/databasechecks.h"

#include <sys/stat.h>
#include <wx/msgdlg.h>

#include <boost/filesystem/operations.hpp>
#include <boost/format.hpp>

#include "dblib/dblib.h"
#include "uilib/database/backupcheck.h"
#include "uilib/database/databaselist.h"
#include "uilib/database/structureupdate.h"

namespace {

// A path as this computer resolves it: symbolic links and "." and ".."
// followed where the folders can be read, the rest normalised.
std::string Resolved(const std::string& path) {
    // The error_code overload reports a failure instead of throwing, so it leads to the textual
    // form below, which leaves links unresolved.
    boost::system::error_code error;
    const boost::filesystem::path resolved = boost::filesystem::weakly_canonical(path, error);
    if (!error) return resolved.string();
    return boost::filesystem::absolute(path).lexically_normal().string();
}

}  // namespace

// The limits are tested upwards and each line relies on those before it: -1 has to be caught first
// or it would count as too old.
VStructureVerdict JudgeStructureVersion(std::int32_t version) {
    if (version < 0) return VStructureVerdict::NotConnected;
    if (version < FIRST_UPDATABLE_VERSION) return VStructureVerdict::TooOld;
    if (version < PROGRAM_STRUCTURE_VERSION) return VStructureVerdict::Outdated;
    if (version == PROGRAM_STRUCTURE_VERSION) return VStructureVerdict::Current;
    return VStructureVerdict::TooNew;
}

std::wstring MakeOutdatedText(std::int32_t version) {
    return (boost::wformat(L"Текущая база данных (версия %d) устарела.\n") % version).str();
}

// Only an outdated structure with showOutdated false gives true. False covers a current database
// as well as the refusals, so it does not by itself mean an error.
bool CheckDatabaseVersion(VIBDatabase& database, bool showOutdated) {
    if (!database.IsConnected()) {
        wxMessageBox(wxS("Отсутствует соединение с базой версии 3"), wxS("Ошибка"), wxOK | wxICON_ERROR, nullptr);
        return false;
    }
    const std::int32_t version = database.GetDatabaseVersion();
    switch (JudgeStructureVersion(version)) {
        case VStructureVerdict::NotConnected:
        case VStructureVerdict::TooOld:
            wxMessageBox(wxS("База данных устарела и не может быть использована"), wxS("Ошибка"),
                         wxOK | wxICON_ERROR, nullptr);
            return false;
        case VStructureVerdict::TooNew:
            wxMessageBox(wxS("Используемая база более новая, чем поддерживает программа.\nНеобходимо обновить "
                             "программу."),
                         wxS("Требуется обновление программы"), wxOK | wxICON_EXCLAMATION, nullptr);
            return false;
        case VStructureVerdict::Current:
            return false;
        case VStructureVerdict::Outdated:
            break;
    }
    if (!showOutdated) return true;
    wxMessageBox(wxString(MakeOutdatedText(version)), wxS("Требуется обновление базы данных"), wxOK | wxICON_ERROR,
                 nullptr);
    return false;
}

VDueReminders FindDueReminders(VIBDatabase& database, const VDatabaseEntry& entry) {
    VDueReminders due;
    // The days are asked for only when a reminder is due; otherwise the counts keep their
    // defaults, 0 and -1, and mean nothing without the flags.
    due.backup = database.IsBackupDue(entry.daysWithoutBackup);
    if (due.backup) due.daysSinceBackup = database.GetDaysSinceBackup();
    due.check = database.IsCheckDue(entry.daysWithoutCheck);
    if (due.check) due.daysSinceCheck = database.GetDaysSinceCheck();
    return due;
}

std::wstring MakeBackupQuestion(std::int32_t daysSinceBackup) {
    return (boost::wformat(L"Выполнить резервное копирование?\nВремя с последнего резервного копирования: %i дней") %
            daysSinceBackup)
        .str();
}

std::wstring MakeCheckQuestion(std::int32_t daysSinceCheck) {
    // Without this branch a database that was never checked would be shown with "-1 дней".
    if (daysSinceCheck == -1) return L"Выполнить проверку БД?\nБД ни разу не проверялась.";
    return (boost::wformat(L"Выполнить проверку БД?\nВремя с последней проверки БД: %i дней") % daysSinceCheck).str();
}

bool IsOpenDatabaseFile(VIBDatabase& database, const std::string& chosenPath) {
    // The connection's path belongs to its server, so on another computer the same text would name
    // a different file.
    if (!database.IsConnected() || !IsLocalServerText(database.GetServer())) return false;
    const std::string& openPath = database.GetDatabasePath();
    struct stat chosen, open;
    // stat follows symbolic links, and device plus inode identify the file itself, so a second
    // hard link also counts as the same file. If either call fails, the resolved paths decide.
    if (stat(chosenPath.c_str(), &chosen) == 0 && stat(openPath.c_str(), &open) == 0) {
        return chosen.st_dev == open.st_dev && chosen.st_ino == open.st_ino;
    }
    return Resolved(chosenPath) == Resolved(openPath);
}

void AttachRestoreService(VIBService& service, VServerVersion backupClass) {
    // Relies on VServerVersion values growing with newer servers; an equal class attaches as the
    // administrator.
    if (backupClass < GetServerVersionClass(LocalServer)) {
        service.Attach(LocalServer, ProgramUser, ProgramPassword);
    } else {
        service.Attach(LocalServer, DefaultAdminUser, DefaultAdminPassword);
    }
}
