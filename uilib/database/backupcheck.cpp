/*
 * Runs backups and checks of a database through the server's service manager and records them in
 * the database itself. Each operation attaches a VIBService, works inside ShowFailureOf, which
 * shows a failure and returns false, and detaches on success and failure alike. The record is
 * written afterwards over the database connection in a transaction of its own, so a failed record
 * does not undo a finished backup. The structure version decides which statement is used, if any.
 */
#include "uilib/database/backupcheck.h"

#include <wx/fileconf.h>
#include <wx/filedlg.h>
#include <wx/msgdlg.h>

#include <boost/format.hpp>

#include "baselib/exceptions.h"
#include "baselib/filepath.h"
#include "baselib/folders.h"
#include "baselib/text.h"
#include "baselib/vtime.h"
#include "dblib/dblib.h"
#include "dblib/services.h"
#include "uilib/database/databaselist.h"
#include "uilib/database/maintenancepaths.h"
#include "uilib/dialogs/messages.h"
#include "uilib/database/serverfolder.h"

// The subquery limits the update to the row of the highest version; rows of earlier versions keep
// their dates.
const char* const SET_LAST_CHECK_STATEMENT =
    "update srv_version set last_check = current_date where version=(select max(version) from srv_version);";
// The question mark takes the backup's path, so this statement must be run with exactly one
// parameter.
const char* const INSERT_BACKUP_STATEMENT = "insert into srv_backup (FILENAME) values (?);";
const char* const SET_LAST_BACKUP_STATEMENT =
    "update srv_version set last_backup = current_date where version=(select max(version) from srv_version);";
const wchar_t* const KEY_BACKUP_DIRECTORY = L"Backup_directory";
const wchar_t* const DATABASE_FILES_WILDCARD = L"Файлы Interbase(*.fdb;*.gdb)|*.fdb;*.gdb";
const wchar_t* const BACKUP_FILES_WILDCARD = L"Файлы Interbase(*.fbk;*.gbk)|*.fbk;*.gbk";

namespace {

// Structure versions that decide how a backup is recorded.
const std::int32_t kFirstVersionWithBackupDate = 594;
const std::int32_t kFirstVersionWithBackupTable = 606;

// Checks attach here whatever the database's own server text is; IsLocalServerText has to accept
// that text before a validation starts.
const char* const kLocalService = "localhost";

// Executes the statement in a transaction of its own and commits it; a
// failure rolls it back and goes on to the caller.
void ExecuteAndCommit(VIBDatabase& database, const VBoundSql& statement) {
    RunInOwnTransaction(database,
                        [&](VIBTransaction& transaction) { ExecuteBoundSql(database, transaction, statement); });
}

}  // namespace

bool IsLocalServerText(const std::string& server) {
    // Both texts searched for are nine characters long, so a shorter one, the empty text included,
    // cannot hold either.
    if (server.size() < 9) return false;
    return server.find("127.0.0.1") != std::string::npos || server.find("localhost") != std::string::npos;
}

std::wstring MakeBackupFileName(const std::string& databasePath, std::int32_t version, const VTime& date) {
    std::wstring name = GetFileName(StringToWString(databasePath));
    const size_t dot = name.rfind(L'.');
    // Only the last extension goes: "road.v2.fdb" with version 606 gives
    // "road.v2[606_<date>].fbk". A name without a dot is kept whole.
    if (dot != std::wstring::npos) name.erase(dot);
    return (boost::wformat(L"%s[%d_%s].fbk") % name % version % date.DateWString()).str();
}

const char* BackupRecordStatement(std::int32_t version) {
    // The higher limit must be tested first, or version 700 would already match the lower one.
    // Thus 606 and up insert a row, 594 to 605 set the date, and 593 gives null.
    if (version >= kFirstVersionWithBackupTable) return INSERT_BACKUP_STATEMENT;
    if (version >= kFirstVersionWithBackupDate) return SET_LAST_BACKUP_STATEMENT;
    return nullptr;
}

VSqlTexts BackupCheckStatementTexts() {
    VSqlTexts texts;
    for (const char* text : {INSERT_BACKUP_STATEMENT, SET_LAST_BACKUP_STATEMENT, SET_LAST_CHECK_STATEMENT})
        texts.push_back({"backup and check", StringToWString(text)});
    return texts;
}

std::wstring GetDefaultBackupFolder() {
    return VFilePath(VFolders::Instance().GetBackupFolder(), L"").GetFullPath();
}

std::wstring ReadSavedBackupFolder() {
    const std::unique_ptr<wxFileConfig> settings =
        OpenSettingsFile(VFilePath(VFolders::Instance().GetConfigFolder(), L".trelvik").GetFullPath());
    return settings->Read(wxString(KEY_BACKUP_DIRECTORY), wxString(GetDefaultBackupFolder())).ToStdWstring();
}

bool ShowServerWriteRefusal(const std::wstring& filePath) {
    const std::wstring refusal = ServerWriteRefusal(filePath);
    if (refusal.empty()) return false;
    ShowErrorText(refusal, nullptr);
    return true;
}

bool BackupDatabaseInteractive(wxWindow* parent, VIBDatabase& database, const std::wstring& folder) {
    const std::wstring name = MakeBackupFileName(database.GetDatabasePath(), database.GetDatabaseVersion(), VTime::Now());
    wxFileDialog dialog(parent, wxS("Резервное копирование"), wxString(folder), wxString(name),
                        wxString(BACKUP_FILES_WILDCARD), wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK) return false;
    return BackupDatabaseToFile(database, dialog.GetPath().ToStdWstring());
}

bool BackupDatabaseToFile(VIBDatabase& database, const std::wstring& backupPath) {
    VIBService service;
    const bool written = ShowFailureOf([&] {
        const std::string file = WStringToString(backupPath);
        LeadServerFailures("Не удалось создать резервную копию БД " + database.GetConnectionString() + " в файле " +
                               file + ".",
                           [&] {
                               try {
                                   service.Attach(database.GetServer().c_str(), DefaultAdminUser,
                                                  DefaultAdminPassword);
                                   BackupDatabaseToClient(service, database.GetDatabasePath(), file);
                               } catch (...) {
                                   // Detaches before the failure goes on, because the early return
                                   // for an unwritten backup skips the Detach at the end.
                                   service.Detach();
                                   throw;
                               }
                           });
    });
    if (!written) return false;
    ShowFailureOf([&] {
        const char* statement = BackupRecordStatement(database.GetDatabaseVersion());
        // Compares pointers, not texts. It works because BackupRecordStatement returns this very
        // constant; a copy of the text would take the other branch and run without its parameter.
        // A null statement records nothing.
        if (statement == INSERT_BACKUP_STATEMENT)
            ExecuteAndCommit(database, {StringToWString(statement), {backupPath}});
        else if (statement)
            ExecuteAndCommit(database, {StringToWString(statement), {}});
    });
    service.Detach();
    // The result speaks for the file alone, so it is true even when the recording failed.
    return true;
}

VCheckOutcome RunCheckInteractive(VIBDatabase& database, bool keepOnline) {
    if (!IsLocalServerText(database.GetServer())) {
        // Thrown outside ShowFailureOf, so it reaches the caller instead of an error box;
        // CheckDatabaseInteractive lets it through as well.
        throw V_RUNTIME_ERROR(std::wstring(L"Проверка удаленных баз данных не поддерживается."));
    }
    VIBService service;
    std::string result;
    const std::string path = database.GetDatabasePath();
    const bool ran = ShowFailureOf([&] {
        // Stands outside LeadServerFailures, so its message keeps its own opening and does not get
        // the one meant for server errors.
        RefuseUnusableDatabaseFile("Проверка БД не выполнена", path);
        LeadServerFailures("Проверка БД " + path + " не выполнена.", [&] {
            try {
                service.Attach(kLocalService, DefaultAdminUser, DefaultAdminPassword);
                ValidateDatabase(service, path, result, keepOnline);
            } catch (...) {
                service.Detach();
                throw;
            }
        });
    });
    // Also reached when the file was refused before Attach, or when the catch above has already
    // detached, so Detach must bear being called on an unattached service.
    service.Detach();
    // Must come before the look at result: a failed run can leave it empty, which would then be
    // shown as a database without errors.
    if (!ran) return VCheckOutcome::NotRun;
    const wxString caption = wxS("Проверка завершена");
    if (!result.empty()) {
        wxMessageBox(wxString(StringToWString(result) + L"\nРекомендуется исправить ошибки БД."), caption,
                     wxOK | wxCENTRE, nullptr);
        return VCheckOutcome::ErrorsFound;
    }
    wxMessageBox(wxS("Ошибок БД не обнаружено."), caption, wxOK | wxCENTRE, nullptr);
    return VCheckOutcome::NoErrors;
}

// False covers NotRun as well as ErrorsFound, so callers that must tell them apart need
// RunCheckInteractive.
bool CheckDatabaseInteractive(VIBDatabase& database, bool keepOnline) {
    return RunCheckInteractive(database, keepOnline) == VCheckOutcome::NoErrors;
}

void SetLastCheckDate(VIBDatabase& database) {
    VIBService service;
    // The attachment only proves that the local service manager answers; the update itself goes
    // through the database's connection. Without an answer nothing is recorded.
    const bool attached = ShowFailureOf([&] {
        try {
            service.Attach(kLocalService, DefaultAdminUser, DefaultAdminPassword);
        } catch (...) {
            service.Detach();
            throw;
        }
    });
    if (!attached) return;
    ShowFailureOf([&] {
        // Version 768 is passed over without a message; 769 is the first to be recorded.
        if (database.GetDatabaseVersion() >= FIRST_VERSION_WITH_CHECK_DATE) {
            ExecuteAndCommit(database, {StringToWString(SET_LAST_CHECK_STATEMENT), {}});
        }
    });
    service.Detach();
}
