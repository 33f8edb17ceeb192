#pragma once
// Backup of a database into a backup file and restore of a backup file into a
// new database, through the service manager; the start of backup files.
#include <cstdint>
#include <fstream>
#include <string>

#include "dblib/services/service.h"
#include "dblib/services/servicerequest.h"

class VBackupPart;
class VProgressInterface;
class VServerWorkFolder;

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

// Backs the database up into a file this process writes, as this process:
// the file may lie where the server may not write (a home folder), and a
// remote server's backup lands on this machine. First it removes what killed
// or crashed backups and repairs of this user left (RemoveLeftovers). The
// backup is written beside the file under a name ending in ".part", recorded
// while it is written (VLeftoverRecord), and renamed to the file when it
// reads as a backup, replacing a file of that name. A database of the local
// server is written by the server into a pipe of a work folder closed to
// other users (VServerWorkFolder, in the first place the server sees) and
// copied from it as it comes, at the pace of the server's own backup, under
// the progress window "Резервное копирование БД" ("Записано: N МБ"); a write
// that fails (a full disk) stops the server's backup at once, and so does the
// end of this process, before or after the server opened the pipe. That
// backup is kept only when the server's action ended without an error and
// its output names as many bytes as came through the pipe (a server whose
// messages' texts are missing names none: that check is then logged as not
// made); else std::runtime_error
// "Файл резервной копии не записан: <path>: <why>". Where no such folder can
// be had, where the server can be given no path to the pipe that leads to
// nothing once this process died (VPipeCopy::ServerPath: this process in a
// PID namespace of its own) or could not open the one given (nothing came
// through it), and for a remote server's database, the server sends the
// backup as its output ("Получено: N МБ"). A file that cannot be written throws std::runtime_error "Не удалось
// записать файл <path>: <the system's reason>", a failure of the server or a
// backup that does not read as one std::runtime_error; only the ".part" file
// goes then, and a file that was there before stays as it was.
void BackupDatabaseToClient(VIBService& service, std::string databasePath, const std::string& backupPath);

// The backup of BackupDatabaseToClient into the part file, under the window:
// through a pipe of the work folder where one is given, the database is the
// local server's and the server opens the pipe, else as the service's
// output. With damaged the server ignores checksum errors and collects no
// garbage (service_options::BackupDamaged). Throws as BackupDatabaseToClient.
void BackupIntoPart(VIBService& service, const std::string& databasePath, VBackupPart& part,
                    const VServerWorkFolder* folder, bool damaged, VProgressInterface* window);

// Judges a backup file that the server reported as written. Where this
// machine can see it (the server is the local one and this process can open
// the file) the file must read as a backup, std::runtime_error
// "Файл резервной копии не записан: ..." otherwise; a remote server's file, or
// one this process may not read, stands on the server's report.
void CheckWrittenBackup(const std::string& server, const std::string& backupPath);

// Restores the backup file into a new database file as the server sees it,
// under the progress window "Восстановление БД из файла". This process reads
// the backup (it may lie in the user's own folder or on another machine than
// the server's) and sends it as the service's input: the server opens no
// backup file, and no copy of it is put anywhere. A backup that cannot be opened
// throws as OpenBackupFile, and a file that is no backup as
// RefuseNonBackupFile, before the server is asked; one that ends early fails
// as the server reports it. Backups that cannot be classified or come from a
// newer server than the local one are refused with VSimpleException "Ошибка
// Firebird." before anything is sent. A Firebird 2.1 backup on a newer server
// has its text read as WIN1251.
// Refused before the server is asked, with "Файл <path> <why>
// Восстановление в этот файл не выполнено, файл не изменён.": a file that
// another restore of this user makes ("сейчас создаёт другое восстановление
// из резервной копии.", VDatabaseLock in
// dblib/services/databaselock.h), and a target on a disk of this machine with
// less room than the restored database takes at least (LeastRestoredSize),
// told with both sizes. Where the server refuses to create the file because it is there or
// another restore or attachment has it, nothing is removed and the failure
// says so in Russian: "Файл <path> уже существует." or "Файл <path> сейчас
// создаёт или использует другой пользователь ...", then the same sentence
// and the server's text. Any other failure throws std::runtime_error as
// RunRestore tells; the new database's file then goes
// (RemoveUnfinishedDatabase) when the server found none there before and
// said that it created it, or the failure says that it stays. A failure
// because the server went away (the connection to it broke) leads with
// "Сервер Firebird прекратил работу во время восстановления БД <path>." and
// names a file left behind with what the user can do.
void RestoreDatabase(VIBService& service, std::string backupPath, std::string databasePath);

// Opens the backup file for reading as bytes. A file that cannot be opened
// (missing, not readable, a folder, anything but a regular file: a pipe or a
// device is never opened for reading) throws std::runtime_error "Не удалось
// открыть файл резервной копии <path>: <the system's reason>".
std::ifstream OpenBackupFile(const std::string& backupPath);

// Refuses a file chosen as a backup that is told by its first bytes to be
// none, for what it is: VSimpleException "Файл <path> пуст, это не резервная
// копия БД.", "Файл <path> - это файл базы данных, а не резервная копия.",
// "Файл <path> - это текстовый файл, а не резервная копия БД." or "Файл
// <path> не является резервной копией БД Firebird.", with the description
// "Выберите файл резервной копии БД (*.fbk, *.gbk).". A file that begins as a
// backup does (with a zero byte), or cannot be opened, passes.
void RefuseNonBackupFile(const std::string& backupPath);

// The version checks that come before a restore, with the backup's class and
// the local server's: logs and throws the refusals of RestoreDatabase; returns
// true (and logs it) when the backup's text must be read as WIN1251.
bool CheckRestoreVersions(VServerVersion backupClass, VServerVersion serverClass);

// The server class of the backup file by its format version: 8 SV_21, 10
// SV_30, any other SV_UNKNOWN; SV_NULL for a file that is not a backup, has no
// format attribute or cannot be read. Never throws.
VServerVersion GetBackupVersionClass(const char* backupPath);

// The least room a database restored from the backup takes, in bytes: the
// backup's size and the pages of an empty database of its page size (180
// pages, fewer than the server's empty database of any page size has), or,
// for the backup of a passport database (one that names its SRV_VERSION
// table), 1200 pages of its structure (a restored empty passport database
// takes 1550 pages of 8 KB). A
// restored database holds the backup's records in pages filled in part, and
// its indexes besides: as a rule it is larger, a database of many tables and
// few rows many times larger. 0 for a file that cannot be opened.
std::uint64_t LeastRestoredSize(const std::string& backupPath);

// The page size of the database the backup holds (an attribute of the
// database record that follows the header), 0 where it cannot be read.
std::uint32_t ReadBackupPageSize(const char* backupPath);

// The header attributes of a backup file, one line each, or "DB files are not
// supported." for a file that is not a backup. A file that cannot be opened
// gives an empty text; a cut-off attribute ends the list.
std::string ReadBackupHeader(const char* path);

// One restore as the request asks for it, under the window (which may be
// null): the output read to its end, and the new database checked. With an
// input, the request's backup is "stdin" and the input is sent as it
// (RunServiceInput). created, where given, is set once the server's verbose
// output says that it created the database. A refusal or an error of the
// server, an output line that reports an error (an index or a constraint the
// server could not activate), or a database that the server does not open or
// that it left shut down or in maintenance (its header statistics say so), as
// a restore that stopped short leaves it, throws std::runtime_error; where the
// server read a backup file of its own, the text adds that the file is
// probably cut short (the server reads such a file to its end without a
// word).
void RunRestore(VIBService& service, VProgressInterface* window, const VServiceRequest& request,
                const std::string& databasePath, std::istream* input = nullptr, bool* created = nullptr);
