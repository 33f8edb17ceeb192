#pragma once
// Backup of a database into a backup file and restore of a backup file into a
// new database, through the service manager; the start of backup files.
#include <fstream>
#include <string>

#include "dblib/services/service.h"
#include "dblib/services/servicerequest.h"

class VProgressInterface;

// Both backups refuse, before anything is written, a backup file that is the
// database's own file, with VSimpleException "Резервная копия не может быть
// записана в файл самой базы данных." naming the file. A path may name its
// host ("localhost:/path", "host/3050:/path"); a file of this machine's
// server is the database's when both have the same device and inode where
// this process can see them, and any other when the paths are the same once
// "." and ".." are taken out (an alias only the server resolves is compared
// as written). They refuse as well a backup file that is another database's
// (FindFileContent, dblib/services/databasefile.h: its header, or the
// server's answer where this process may not read it), with VSimpleException
// "Резервная копия не может быть записана в файл другой базы данных.", and
// one whose content neither can tell, with "Резервная копия не может быть
// записана в этот файл."; both name the file.

// Backs the database up into the backup file (both paths as the server sees
// them). Each output line is logged at level 4 under the progress window
// "Резервное копирование БД". Throws std::runtime_error "%1% [%2%:%3%]" when
// the server refuses the request, a query fails (VServiceFailure with the
// first failure the server reported), the output ends with an error mark, or
// CheckWrittenBackup refuses the written file.
void BackupDatabase(VIBService& service, std::string databasePath, std::string backupPath);

// Backs the database up into a file this process writes, the server sending
// the backup as its output: the file may lie where the server may not write
// (a home folder), and a remote server's backup lands on this machine. The
// progress window "Резервное копирование БД" says how much arrived. The
// backup is written beside the file under a name ending in ".part" and
// renamed to it when it reads as a backup, replacing a file of that name. A
// file that cannot be written, a failure of the server or a backup that does
// not read as one throws std::runtime_error; only the ".part" file goes then,
// and a file that was there before stays as it was.
void BackupDatabaseToClient(VIBService& service, std::string databasePath, const std::string& backupPath);

// Judges a backup file that the server reported as written. Where this
// machine can see it (the server is the local one and this process can open
// the file) the file must read as a backup, std::runtime_error
// "Файл резервной копии не записан: ..." otherwise; a remote server's file, or
// one this process may not read, stands on the server's report.
void CheckWrittenBackup(const std::string& server, const std::string& backupPath);

// Restores the backup file, which this process reads and sends to the server
// (the server need not see it: it may lie in the user's own folder or on
// another machine than the server's), into a new database file as the server
// sees it, under the progress window "Восстановление БД из файла". A backup
// that cannot be opened throws as OpenBackupFile before the server is asked;
// one that ends early fails as the server reports it. Backups that cannot be
// classified or come from a newer server than the local one are refused with
// VSimpleException "Ошибка Firebird." before anything is sent. A Firebird 2.1
// backup on a newer server has its text read as WIN1251. Throws
// std::runtime_error when the restore fails as RunRestore tells; the new
// database's file then goes (RemoveUnfinishedDatabase) when the server found
// none there before, or the failure says that it stays. Where the server
// refuses to create the file because it is there or another restore or
// attachment has it, nothing is removed and the failure says so in Russian:
// "Файл <path> уже существует." or "Файл <path> сейчас создаёт или использует
// другой пользователь ...", then "Восстановление в этот файл не выполнено,
// файл не изменён." and the server's text. A restore into a file that another
// restore of this machine is making (of any user, the file under any spelling
// of its path) is refused before the server is asked: "Файл <path> сейчас
// создаёт другое восстановление из резервной копии." and the same sentence;
// the server's look at the file would take the database the other restore is
// finishing, and that restore would fail. The hold is a lock file in /tmp,
// removed by its holder.
void RestoreDatabase(VIBService& service, std::string backupPath, std::string databasePath);

// Opens the backup file for reading as bytes. A file that cannot be opened
// (missing, not readable, a folder) throws std::runtime_error "Не удалось
// открыть файл резервной копии <path>: <the system's reason>".
std::ifstream OpenBackupFile(const std::string& backupPath);

// The version checks that come before a restore, with the backup's class and
// the local server's: logs and throws the refusals of RestoreDatabase; returns
// true (and logs it) when the backup's text must be read as WIN1251.
bool CheckRestoreVersions(VServerVersion backupClass, VServerVersion serverClass);

// The server class of the backup file by its format version: 8 SV_21, 10
// SV_30, any other SV_UNKNOWN; SV_NULL for a file that is not a backup, has no
// format attribute or cannot be read. Never throws.
VServerVersion GetBackupVersionClass(const char* backupPath);

// The header attributes of a backup file, one line each, or "DB files are not
// supported." for a file that is not a backup. A file that cannot be opened
// gives an empty text; a cut-off attribute ends the list.
std::string ReadBackupHeader(const char* path);

// Checks that the server can open the database (its header statistics are read
// through the attached service) and that the database is not left shut down
// or in maintenance, as a restore that stopped short leaves it; throws
// std::runtime_error otherwise.
void VerifyDatabaseOpens(VIBService& service, const std::string& databasePath);

// One restore as the request asks for it, under the window (which may be
// null): the output read to its end, and the new database checked. With an
// input, the request's backup is "stdin" and the input is sent as it
// (RunServiceInput). A refusal or an error of the server, an output line that
// reports an error (an index or a constraint the server could not activate)
// or a database that does not open for work (VerifyDatabaseOpens) throws
// std::runtime_error.
void RunRestore(VIBService& service, VProgressInterface* window, const VServiceRequest& request,
                const std::string& databasePath, std::istream* input = nullptr);
