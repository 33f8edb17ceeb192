#pragma once
// The interactive backup and check of a database, shared by the reminders
// after connecting, the structure update and the service commands: the
// backup asks for a file and records the backup in the database; the check
// validates through the service manager and tells what it found; the date of
// the last check is recorded in the database.
#include <cstdint>
#include <string>

#include "dblib/dblib.h"

class VIBDatabase;
class VTime;
class wxWindow;

// A server text counts as local when it holds "127.0.0.1" or "localhost"
// anywhere (bytes, with case); a text shorter than nine characters is remote.
bool IsLocalServerText(const std::string& server);

// "%s[%d_%s].fbk": the database file's name without folder and last
// extension, the structure version and the date "%04i-%02i-%02i".
std::wstring MakeBackupFileName(const std::string& databasePath, std::int32_t version, const VTime& date);

// The statements that record a backup: the insert of the backup's path
// (from structure version 606 on), or today as the date of the last backup.
extern const char* const INSERT_BACKUP_STATEMENT;      // "insert into srv_backup (FILENAME) values (?);"
extern const char* const SET_LAST_BACKUP_STATEMENT;
// The statement that records a backup in a database of that structure
// version; null for a version that records none.
const char* BackupRecordStatement(std::int32_t version);
// The statement that records today as the date of the last check.
extern const char* const SET_LAST_CHECK_STATEMENT;
// From these structure versions on, checks are recorded.
constexpr std::int32_t FIRST_VERSION_WITH_CHECK_DATE = 769;
// The statements above, for the list of the program's texts.
VSqlTexts BackupCheckStatementTexts();

// The file dialogs' filters of database and backup files.
extern const wchar_t* const DATABASE_FILES_WILDCARD;  // "Файлы Interbase(*.fdb;*.gdb)|*.fdb;*.gdb"
extern const wchar_t* const BACKUP_FILES_WILDCARD;    // "Файлы Interbase(*.fbk;*.gbk)|*.fbk;*.gbk"

// The key of ".trelvik" that names the folder the backups are proposed in.
extern const wchar_t* const KEY_BACKUP_DIRECTORY;  // "Backup_directory"
// The per-user backup folder's full path, ending with the separator.
std::wstring GetDefaultBackupFolder();
// The folder as ".trelvik" in the config folder names it now, read through a
// settings object of its own; the per-user backup folder when it names none.
std::wstring ReadSavedBackupFolder();

// Shows, in an error box, why the local server may not write the file when
// it may not; true then. False when it may (or that is unknown).
bool ShowServerWriteRefusal(const std::wstring& filePath);

// Asks for the backup file (the default name in the folder) and backs the
// connection's database up into it, then records the backup. The server
// sends the backup and this process writes the file, so any folder the user
// may write will do, and a remote server's backup lands on this machine.
// True when the file was written (the recording may have failed, which is
// shown); false when the user cancelled or the backup failed (shown).
bool BackupDatabaseInteractive(wxWindow* parent, VIBDatabase& database, const std::wstring& folder);
// The same after the file has been chosen: the backup and its recording.
bool BackupDatabaseToFile(VIBDatabase& database, const std::wstring& backupPath);

// What a check came to.
enum class VCheckOutcome {
    NoErrors,
    ErrorsFound,
    // The validation did not run or did not end (the failure was shown).
    NotRun,
};
// Validates the connection's database through the local server's service
// manager and shows what it found. keepOnline false lets the server shut the
// database down for the validation (the callers close their attachments
// first). A failure is shown led by a Russian sentence with the file: a file
// that is not a database, or none, is told so before the server is asked
// (RefuseUnusableDatabaseFile), any other failure as "Проверка БД <path> не
// выполнена." and the server's text. A remote server throws
// std::runtime_error "Проверка удаленных баз данных не поддерживается.".
VCheckOutcome RunCheckInteractive(VIBDatabase& database, bool keepOnline);
// True when the validation found no errors.
bool CheckDatabaseInteractive(VIBDatabase& database, bool keepOnline);

// Records today in srv_version.last_check of the highest version, for
// structure versions from 769 on, after the local service manager answered.
// Failures are shown and roll the statement back; never throws.
void SetLastCheckDate(VIBDatabase& database);
