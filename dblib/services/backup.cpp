#include "dblib/services/backup.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>
#include <boost/format.hpp>
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string_view>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/progress.h"
#include "baselib/text.h"
#include "dblib/client/ibapi.h"
#include "dblib/services/backupcopy.h"
#include "dblib/services/databasefile.h"
#include "dblib/services/leftovers.h"
#include "dblib/services/databaselock.h"
#include "dblib/services/serverworkfolder.h"
#include "dblib/services/serviceoutput.h"
#include "dblib/services/servicerequest.h"

namespace {

// Attribute codes of the backup header record.
enum BackupAttribute : int {
    AttributeEnd = 0,
    AttributeDate = 1,
    AttributeFormat = 2,
    AttributeSystem = 3,
    AttributeCompression = 4,
    AttributeTransportable = 5,
    AttributeBlockSize = 6,
    AttributeFileName = 7,
    AttributeVolume = 8,
};

// The record that follows the header, and its attribute of the database's page
// size.
constexpr char DatabaseRecord = 14;
constexpr char DatabasePageSize = 5;

// The verbose line of a restore that created its database.
constexpr const char* kCreatedDatabaseLine = "created database";

// The bytes looked at to tell what a file that is no backup holds.
constexpr size_t kLookedAtBytes = 4096;

// Opens the file for reading as bytes when it is a regular file; anything
// else (a pipe, a device, a folder) is never opened for reading, and error
// is the system's error number then (EISDIR for a folder, EINVAL for any
// other that is not a regular file).
std::ifstream OpenRegularFile(const std::string& path, int& error) {
    error = 0;
    std::ifstream file;
    const int fd = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return file;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0) {
        error = errno;
    } else if (S_ISDIR(info.st_mode)) {
        error = EISDIR;
    } else if (!S_ISREG(info.st_mode)) {
        error = EINVAL;
    } else {
        // The file just looked at, whatever the path leads to meanwhile.
        file.open("/proc/self/fd/" + std::to_string(fd), std::ios::binary);
        if (!file) error = errno != 0 ? errno : EIO;
    }
    close(fd);
    return file;
}

// Whether the bytes read as text: no control character but tabs, line and
// page ends.
bool LooksLikeText(const std::string& bytes) {
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f') || byte == 0x7F) return false;
    }
    return true;
}

// Unsigned little-endian bytes kept in a signed 32-bit number; bytes past the
// fourth do not fit and are left out.
std::int32_t HeaderInteger(const std::string& value) {
    std::uint32_t number = 0;
    for (size_t i = 0; i < value.size() && i < 4; ++i) number |= std::uint32_t(static_cast<unsigned char>(value[i])) << (8 * i);
    return static_cast<std::int32_t>(number);
}

// The output of one action: the lines read, with the last one kept for the
// error text.
struct ActionOutput {
    VServiceOutput output;
    std::string lastLine;
};

// The line without the blanks and tabs around it and between its words
// doubled.
std::string TrimmedLine(const std::string& line) {
    std::string text;
    for (const char c : line) {
        const bool blank = c == ' ' || c == '\t';
        if (blank && (text.empty() || text.back() == ' ')) continue;
        text += blank ? ' ' : c;
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

ActionOutput RunAction(VIBService& service, VProgressInterface* window) {
    ActionOutput result;
    result.output = RunServiceOutput(service, window, [&result](const std::string& line) { result.lastLine = line; });
    return result;
}

// Whether the two name one file: on this machine's server the same device
// and inode where both can be seen here, otherwise the same path once "."
// and ".." and repeated separators are taken out.
bool SameFile(const VServerFile& a, const VServerFile& b) {
    struct stat first, second;
    if (IsLocalServer(a.host) && IsLocalServer(b.host) && stat(a.path.c_str(), &first) == 0 &&
        stat(b.path.c_str(), &second) == 0) {
        return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
    }
    return boost::filesystem::path(a.path).lexically_normal() == boost::filesystem::path(b.path).lexically_normal();
}

// Refuses, before the server is asked, a backup file that is the database's
// own file, or a file to be written (the backup as it will be written) that
// is any other database file (FindFileContent) or whose content neither this
// process nor the server can tell.
void RefuseBackupOverDatabase(const VServerFile& database, const VServerFile& backup, const VServerFile& written,
                              const std::string& backupPath) {
    const std::wstring name = StringToWString(backupPath);
    if (SameFile(database, backup)) {
        throw V_SIMPLE_EXCEPTION(L"Резервная копия не может быть записана в файл самой базы данных.",
                                 L"Выбранный файл " + name +
                                     L" - это файл копируемой базы данных. Выберите для резервной копии другой файл.");
    }
    switch (FindFileContent(written)) {
        case VFileContent::Missing:
        case VFileContent::Other:
            return;
        case VFileContent::Database:
            throw V_SIMPLE_EXCEPTION(L"Резервная копия не может быть записана в файл другой базы данных.",
                                     L"Выбранный файл " + name +
                                         L" - это файл базы данных, и резервная копия заменила бы её. Выберите для "
                                         L"резервной копии другой файл.");
        case VFileContent::Unknown:
            break;
    }
    throw V_SIMPLE_EXCEPTION(L"Резервная копия не может быть записана в этот файл.",
                             L"Файл " + name +
                                 L" недоступен программе, и сервер не ответил, не файл ли это базы данных. Выберите "
                                 L"для резервной копии другой файл.");
}

// Why a restore did not start: the words that follow the target's name.
constexpr const wchar_t* kMadeByAnotherRestore = L" сейчас создаёт другое восстановление из резервной копии.";

// A restore that left its target alone: the target, why, and what follows
// (the server's text, or nothing).
std::runtime_error TargetLeftAlone(const std::string& databasePath, const wchar_t* reason,
                                   const std::string& details = {}) {
    return std::runtime_error(WStringToString(L"Файл " + StringToWString(databasePath) + reason +
                                              L" Восстановление в этот файл не выполнено, файл не изменён.") +
                              (details.empty() ? "" : "\n" + details));
}

// Why the server refused to create the restore's target, when it did: the
// words that follow the file's name; null for any other failure.
const wchar_t* TargetRefusal(const VServiceFailure& failure) {
    // Made by another between this restore's look and its creation.
    if (failure.HasCode(isc_gbak_db_exists) || (failure.HasCode(isc_io_create_err) && failure.HasSystemError(EEXIST)))
        return L" уже существует.";
    if (failure.HasCode(isc_gbak_db_create_failed) &&
        (failure.HasCode(isc_obj_in_use) || failure.HasCode(isc_db_or_file_exists))) {
        return L" сейчас создаёт или использует другой пользователь (другое восстановление или подключение к "
               L"базе данных).";
    }
    return nullptr;
}

// What a restore found of its target.
struct RestoreTarget {
    VServerFile file;
    // No file was there when the restore began.
    bool absentBefore = false;
    // The server said that it created the database (a verbose line).
    bool created = false;
};

// After a failed restore: removes the file this restore made, where the
// server found none there before and said that it created it, then throws
// the failure, led by what happened to the server where it went away, and
// followed by what stays where the file could not be removed.
[[noreturn]] void ThrowFailedRestore(const RestoreTarget& target, const std::string& databasePath,
                                     const std::exception& failure, bool serverGone) {
    const std::wstring file = L"Файл " + StringToWString(databasePath);
    std::wstring left;
    if (target.absentBefore && target.created) {
        const std::wstring reason = RemoveUnfinishedDatabase(target.file.host, target.file.path);
        if (!reason.empty()) left = file + L" восстановлен не полностью и не удалён: " + reason;
    } else if (serverGone && target.absentBefore && FindFileContent(target.file) != VFileContent::Missing) {
        // Made by this restore or another: only the server could tell.
        left = file + L" появился во время восстановления и, возможно, восстановлен не полностью.";
    }
    if (serverGone && !left.empty()) {
        left += L" Когда сервер снова заработает, проверьте этот файл и удалите его, если он не нужен (или "
                L"попросите об этом администратора сервера).";
    }
    if (!serverGone && left.empty()) throw;
    std::string text = failure.what();
    if (serverGone) {
        text = WStringToString(L"Сервер Firebird прекратил работу во время восстановления БД " +
                               StringToWString(databasePath) + L".") +
               "\n" + text;
    }
    if (!left.empty()) text += "\n" + WStringToString(left);
    throw std::runtime_error(text);
}

// Free bytes of the file system the path lies on for a user other than the
// administrator; nullopt when unknown.
std::optional<std::uint64_t> FreeBytes(const std::string& path) {
    struct statvfs info {};
    if (statvfs(path.c_str(), &info) != 0) return std::nullopt;
    return std::uint64_t(info.f_bavail) * info.f_frsize;
}

// The fewest pages a database of the server's structure version holds, empty
// (its system tables and their indexes): 180 of 8 KB, 182 of 16 KB, 240 of
// 4 KB.
constexpr std::uint64_t kEmptyDatabasePages = 180;
// The fewest pages a restored passport database holds, rows aside: its
// tables' pointer and index root pages and its indexes' pages (a restored
// empty passport database of this version takes 1550 of 8 KB; one of an
// older version has fewer tables).
constexpr std::uint64_t kPassportStructurePages = 1200;
// The passport database's own table, named among the tables of its backup;
// the backup describes its tables before their rows.
constexpr std::string_view kPassportTableName = "SRV_VERSION";
constexpr size_t kBackupDescriptionBytes = size_t(4) << 20;

constexpr double kMegabyte = 1048576.0;

// Refuses, before the server is asked, a target on a disk of this machine
// with less room than the restored database takes at least: the server would
// fill the disk, and a server that meets a full disk in a restore may stop.
void RefuseTargetWithoutRoom(const VServerFile& target, const std::string& databasePath, std::uint64_t least) {
    if (!IsLocalServer(target.host) || target.path.empty() || target.path.front() != '/') return;
    const std::optional<std::uint64_t> free =
        FreeBytes(boost::filesystem::path(target.path).parent_path().string());
    if (!free || *free >= least) return;
    const std::wstring reason =
        (boost::wformat(L": на его диске свободно %.1f МБ, а восстановленная база данных займёт не меньше %.1f МБ "
                        L"(размер резервной копии и служебных страниц её структуры). Освободите место на диске или "
                        L"выберите другую папку.") %
         (double(*free) / kMegabyte) % (double(least) / kMegabyte))
            .str();
    throw TargetLeftAlone(databasePath, reason.c_str());
}

// A work folder for the local server to write the backup into, or null where
// the backup is to come as the server's output: another server's database,
// or no work folder closed to other users can be made.
std::unique_ptr<VServerWorkFolder> LocalBackupFolder(const VIBService& service, const std::string& databasePath) {
    if (!IsLocalServer(LocateServerFile(service.server, databasePath).host)) return nullptr;
    std::unique_ptr<VServerWorkFolder> folder;
    try {
        folder = std::make_unique<VServerWorkFolder>();
    } catch (const std::exception& e) {
        GetLog().Write(VLogRecord(StringToWString(e.what()), 4));
        return nullptr;
    }
    return folder;
}

// How many bytes the server's last verbose line of a backup says it wrote
// ("closing file, committing, and finishing. N bytes written"). A server
// that cannot read its messages' texts gives only their numbers ("can't
// format message 12:176 ..."), and no size.
struct BackupEnd {
    std::optional<std::uint64_t> bytes;
};
void ReadBackupEnd(const std::string& line, BackupEnd& end) {
    static const std::string kWritten = " bytes written";
    const size_t written = line.rfind(kWritten);
    if (written == std::string::npos || line.find("finishing") == std::string::npos) return;
    size_t start = written;
    while (start > 0 && std::isdigit(static_cast<unsigned char>(line[start - 1]))) --start;
    end.bytes.reset();
    if (start < written && written - start <= 19) end.bytes = std::stoull(line.substr(start, written - start));
}

// Logs why no backup came through the work folder's pipe.
void LogPipeUnused(const VServerWorkFolder& folder, const std::wstring& why) {
    GetLog().Write(VLogRecord(L"Резервная копия через папку " + StringToWString(folder.Path()) + L" не получена: " + why, 3));
}

// One backup of the local server into the work folder's pipe, the server
// given the pipe's path through the copying thread's entry in /proc
// (VPipeCopy::ServerPath). The backup is whole only when the server's action
// ended without an error and the bytes it says it wrote (where it names
// them) all came. False when no such path can be given or nothing came
// through the pipe (the server could not open it).
bool BackupIntoPipe(VIBService& service, const std::string& databasePath, const VServerWorkFolder& folder,
                    const std::string& pipe, bool damaged, VBackupPart& part, VProgressInterface* window) {
    std::unique_ptr<VPipeCopy> opened;
    try {
        opened = std::make_unique<VPipeCopy>(pipe, part);
    } catch (const std::exception& e) {
        LogPipeUnused(folder, StringToWString(e.what()));
        return false;
    }
    VPipeCopy& copy = *opened;
    if (copy.ServerPath().empty()) {
        LogPipeUnused(folder, L"номера процессов этой программы серверу не видны (своё пространство PID или скрытый "
                              L"список процессов)");
        return false;
    }
    VServiceOutput output;
    std::exception_ptr failure;
    BackupEnd end;
    try {
        // Its verbose output carries its failure, a pipe it cannot open among
        // them, with the action's own end.
        StartServiceRequest(service, damaged ? MakeDamagedBackupRequest(databasePath, copy.ServerPath())
                                             : MakeBackupRequest(databasePath, copy.ServerPath()));
        output = RunServiceWriteOutput(service, window, [&copy] { return copy.Copied(); },
                                       [&end](const std::string& line) { ReadBackupEnd(line, end); });
    } catch (const std::exception&) {
        failure = std::current_exception();
    }
    const bool whole = copy.Finish();
    if (part.Failed()) {
        GetLog().Write(VLogRecord(L"Резервное копирование на сервере остановлено: " +
                                      FailureText(failure, L"резервная копия не дописана"),
                                  3));
        part.ThrowWriteFailure();
    }
    if (copy.Copied() == 0) {
        LogPipeUnused(folder, FailureText(failure, L"сервер ничего не записал"));
        return false;
    }
    if (failure) std::rethrow_exception(failure);
    const std::wstring notWritten = L"Файл резервной копии не записан: " + StringToWString(part.Target()) + L": ";
    if (output.failed) throw V_RUNTIME_ERROR(std::wstring(L"Резервное копирование прервано с ошибкой"));
    if (!whole) throw V_RUNTIME_ERROR(notWritten + L"сервер не закрыл канал в течение минуты после конца копирования");
    // The action's end without an error is the server's word that its
    // backup finished; the size it names, where its messages' texts are
    // there, is checked against what came.
    if (!end.bytes) {
        GetLog().Write(VLogRecord(L"Размер резервной копии не проверен: сервер не назвал его (тексты его сообщений "
                                  L"недоступны)",
                                  3));
    } else if (*end.bytes != copy.Copied()) {
        throw V_RUNTIME_ERROR(notWritten + (boost::wformat(L"сервер записал в канал %1% байт, а получено %2% байт "
                                                          L"(часть копии прочитал другой процесс или она потеряна)") %
                                            *end.bytes % copy.Copied())
                                               .str());
    }
    return true;
}

// The local server writes the backup into a pipe of the work folder, and
// this process copies it into the part file as it comes, at the pace of the
// server's own backup; the server stops when the copy does (a full disk) or
// when this process dies, before or after it opened the pipe (VPipeWatch,
// and the path the server opens: VPipeCopy::ServerPath). The server is given
// no other path to the pipe: one it would wait on without end should this
// process die with every process it started. False when nothing came
// through the pipe (no path could be given, or the server could not open it,
// as one that may not walk other users' entries in /proc cannot): the backup
// is then to come through the service.
bool BackupThroughPipe(VIBService& service, const std::string& databasePath, const VServerWorkFolder& folder,
                       bool damaged, VBackupPart& part, VProgressInterface* window) {
    // Where no pipe can be made or opened, the backup comes through the
    // service as it does where the server cannot open it.
    std::string pipe;
    // The pipe goes with this try, after its watch: a try again makes its own.
    struct RemovePipe {
        const std::string& path;
        ~RemovePipe() {
            if (!path.empty()) unlink(path.c_str());
        }
    } removal{pipe};
    std::unique_ptr<VPipeWatch> watch;
    try {
        pipe = folder.MakePipe("backup.fbk");
        watch = std::make_unique<VPipeWatch>(pipe);
    } catch (const std::exception& e) {
        LogPipeUnused(folder, StringToWString(e.what()));
        return false;
    }
    return BackupIntoPipe(service, databasePath, folder, pipe, damaged, part, window);
}

// The server sends the backup as its output, a piece a query.
void BackupThroughStream(VIBService& service, const std::string& databasePath, bool damaged, VBackupPart& part,
                         VProgressInterface* window) {
    StartServiceRequest(service,
                        MakeClientBackupRequest(databasePath, damaged ? service_options::BackupDamaged : 0));
    const VServiceOutput output = RunServiceStream(
        service, window, [&part](const std::string& bytes) { part.Write(bytes.data(), bytes.size()); });
    part.ThrowWriteFailure();
    if (output.failed) throw V_RUNTIME_ERROR(std::wstring(L"Резервное копирование прервано с ошибкой"));
}

std::wstring NotOnlineText(const std::string& databasePath, const std::string& attributes) {
    return L"База данных " + StringToWString(databasePath) + L" не открыта для работы: восстановление не завершено (" +
           StringToWString(TrimmedLine(attributes)) + L").";
}

[[noreturn]] void ThrowOutputError(const wchar_t* what, const ActionOutput& output, const char* source, int line) {
    throw std::runtime_error(FormatErrorText(std::wstring(what) + StringToWString(output.lastLine), source, line));
}

}  // namespace

void BackupDatabase(VIBService& service, std::string databasePath, std::string backupPath) {
    const VServerFile backup = LocateServerFile(service.server, backupPath);
    RefuseBackupOverDatabase(LocateServerFile(service.server, databasePath), backup, backup, backupPath);
    const auto started = std::chrono::steady_clock::now();
    StartServiceRequest(service, MakeBackupRequest(databasePath, backupPath));
    VProgressPtr window = MakeProgressWindow(1, L"Резервное копирование БД", false);
    const ActionOutput output = RunAction(service, window.get());
    window.reset();
    if (output.output.failed) ThrowOutputError(L"Резервное копирование прервано с ошибкой: ", output, __FILE__, __LINE__);
    CheckWrittenBackup(service.server, backupPath);
    LogServiceDone(L"Резервное копирование БД выполнено", std::chrono::steady_clock::now() - started);
}

void BackupDatabaseToClient(VIBService& service, std::string databasePath, const std::string& backupPath) {
    RemoveLeftovers();
    RefuseBackupOverDatabase(LocateServerFile(service.server, databasePath), {LocalServer, backupPath},
                             {LocalServer, boost::filesystem::absolute(backupPath).string()}, backupPath);
    const auto started = std::chrono::steady_clock::now();
    // Written beside the target and given its name only whole: a failure
    // leaves the target as it was and removes only the file written here.
    VBackupPart part(backupPath);
    VProgressPtr window = MakeProgressWindow(1, L"Резервное копирование БД", false);
    const std::unique_ptr<VServerWorkFolder> folder = LocalBackupFolder(service, databasePath);
    BackupIntoPart(service, databasePath, part, folder.get(), false, window.get());
    window.reset();
    part.Keep();
    LogServiceDone(L"Резервное копирование БД выполнено", std::chrono::steady_clock::now() - started);
}

void BackupIntoPart(VIBService& service, const std::string& databasePath, VBackupPart& part,
                    const VServerWorkFolder* folder, bool damaged, VProgressInterface* window) {
    if (folder && IsLocalServer(LocateServerFile(service.server, databasePath).host) &&
        BackupThroughPipe(service, databasePath, *folder, damaged, part, window)) {
        return;
    }
    part.Restart();
    BackupThroughStream(service, databasePath, damaged, part, window);
}

void CheckWrittenBackup(const std::string& server, const std::string& backupPath) {
    if (!IsLocalServer(server)) return;
    int error = 0;
    if (!OpenRegularFile(backupPath, error) || error != 0) return;
    if (GetBackupVersionClass(backupPath.c_str()) == SV_NULL) {
        throw V_RUNTIME_ERROR(L"Файл резервной копии не записан: " + StringToWString(backupPath));
    }
}

bool CheckRestoreVersions(VServerVersion backupClass, VServerVersion serverClass) {
    if (backupClass == SV_NULL) {
        GetLog().Write(VLogRecord(L"Restore: SV_NULL", 4));
        throw V_SIMPLE_EXCEPTION(L"Ошибка Firebird.", L"Невозможно определить версию резервной копии.");
    }
    if (backupClass == SV_UNKNOWN) {
        GetLog().Write(VLogRecord(L"Restore: SV_UNKNOWN", 4));
        throw V_SIMPLE_EXCEPTION(L"Ошибка Firebird.", L"Неизвестная версия резервной копии.");
    }
    if (backupClass > serverClass) {
        GetLog().Write(VLogRecord(
            (boost::format("Restore: BackupVersion=%d > ServerVersion=%d.") % int(backupClass) % int(serverClass)).str(),
            4));
        throw VSimpleException(L"Ошибка Firebird.", L"Резервная копия сделана на более новой версии Firebird.");
    }
    if (backupClass == SV_21 && serverClass > SV_21) {
        GetLog().Write(VLogRecord(L"Restore: SV_21 backup (using FIX_FSS_DATA WIN1251)", 4));
        GetLog().Write(VLogRecord(L"Restore: SV_21 backup (using FIX_FSS_METADATA WIN1251)", 4));
        return true;
    }
    return false;
}

void RestoreDatabase(VIBService& service, std::string backupPath, std::string databasePath) {
    const auto started = std::chrono::steady_clock::now();
    std::ifstream backup = OpenBackupFile(backupPath);
    RefuseNonBackupFile(backupPath);
    const VServerVersion backupClass = GetBackupVersionClass(backupPath.c_str());
    const VServerVersion serverClass = GetServerVersionClass("localhost");
    const bool fixCharset = CheckRestoreVersions(backupClass, serverClass);
    RestoreTarget target;
    target.file = LocateServerFile(service.server, databasePath);
    const VDatabaseLock lock(target.file);
    if (lock.IsTaken()) throw TargetLeftAlone(databasePath, kMadeByAnotherRestore);
    const std::uint64_t restoredSize = LeastRestoredSize(backupPath);
    RefuseTargetWithoutRoom(target.file, databasePath, restoredSize);
    // Only a file this restore made is removed after a failure. A file this
    // process can see is looked at without an attachment: one to a database
    // another restore is making could take the place that restore needs.
    target.absentBefore = FindFileContent(target.file) == VFileContent::Missing;
    VProgressPtr window = MakeProgressWindow(1, L"Восстановление БД из файла", false);
    // This side sends the backup: the server need not see the file, no copy
    // of it is put where others might read it, and one that ends early is
    // reported as such.
    try {
        RunRestore(service, window.get(),
                   MakeRestoreRequest("stdin", databasePath, fixCharset, service_options::RestoreCreate), databasePath,
                   &backup, &target.created);
    } catch (const VServiceFailure& failure) {
        window.reset();
        // The server did not create the file: it is another's, or was there.
        if (const wchar_t* reason = TargetRefusal(failure)) throw TargetLeftAlone(databasePath, reason, failure.what());
        ThrowFailedRestore(target, databasePath, failure, failure.ServerGone());
    } catch (const std::exception& e) {
        window.reset();
        ThrowFailedRestore(target, databasePath, e, false);
    }
    window.reset();
    LogServiceDone(L"Восстановление БД выполнено", std::chrono::steady_clock::now() - started);
}

std::ifstream OpenBackupFile(const std::string& backupPath) {
    int error = 0;
    std::ifstream file = OpenRegularFile(backupPath, error);
    if (error != 0) {
        const std::wstring reason =
            error == EINVAL ? L"это не обычный файл (канал, устройство или сокет)" : StringToWString(std::strerror(error));
        throw V_RUNTIME_ERROR(L"Не удалось открыть файл резервной копии " + StringToWString(backupPath) + L": " + reason);
    }
    return file;
}

void RefuseNonBackupFile(const std::string& backupPath) {
    int error = 0;
    std::ifstream file = OpenRegularFile(backupPath, error);
    if (error != 0) return;
    std::string start(kLookedAtBytes, '\0');
    file.read(start.data(), std::streamsize(start.size()));
    start.resize(size_t(file.gcount()));
    const std::wstring name = L"Файл " + StringToWString(backupPath);
    const wchar_t* what = nullptr;
    if (start.empty()) {
        what = L" пуст, это не резервная копия БД.";
    } else if (start.front() == '\0') {
        // A backup begins so, and names its format among its first bytes.
        if (GetBackupVersionClass(backupPath.c_str()) != SV_NULL) return;
        what = start.find_first_not_of('\0') == std::string::npos
                   ? L" состоит из одних нулевых байтов, это не резервная копия БД."
                   : L" не является резервной копией БД Firebird.";
    } else if (IsDatabaseHeader(start)) {
        what = L" - это файл базы данных, а не резервная копия.";
    } else if (LooksLikeText(start)) {
        what = L" - это текстовый файл, а не резервная копия БД.";
    } else {
        what = L" не является резервной копией БД Firebird.";
    }
    GetLog().Write(VLogRecord(L"Restore: SV_NULL", 4));
    throw V_SIMPLE_EXCEPTION(name + what, L"Выберите файл резервной копии БД (*.fbk, *.gbk).");
}

void RunRestore(VIBService& service, VProgressInterface* window, const VServiceRequest& request,
                const std::string& databasePath, std::istream* input, bool* created) {
    StartServiceRequest(service, request);
    std::string errors;
    const auto onLine = [&errors, created](const std::string& line) {
        if (line.find("ERROR:") != std::string::npos) errors += "\n" + line;
        if (created && line.find(kCreatedDatabaseLine) != std::string::npos) *created = true;
    };
    const VServiceOutput output = input ? RunServiceInput(service, window, *input, onLine)
                                        : RunServiceOutput(service, window, onLine);
    if (output.failed) throw V_RUNTIME_ERROR(L"Восстановление прервано с ошибкой");
    // An index or a constraint that cannot be activated is told only in the
    // lines, and the database is left not online: not whole.
    if (!errors.empty()) throw V_RUNTIME_ERROR(L"Восстановление завершено с ошибками:" + StringToWString(errors));
    const std::string shutDown = ShutdownAttributes(service, databasePath);
    if (shutDown.empty()) return;
    // The server reads a file of its own that ends early to its end without
    // a word, and leaves the database unfinished.
    throw V_RUNTIME_ERROR(NotOnlineText(databasePath, shutDown) +
                          (input ? L"" : L" Сервер прочитал файл резервной копии до конца, не сообщив об ошибке: "
                                         L"вероятно, файл резервной копии неполный (обрезан)."));
}

VServerVersion GetBackupVersionClass(const char* backupPath) {
    if (!backupPath) return SV_NULL;
    int error = 0;
    std::ifstream file = OpenRegularFile(backupPath, error);
    if (error != 0) return SV_NULL;
    char byte = 0;
    if (!file.get(byte) || byte != 0) return SV_NULL;
    for (;;) {
        char code = 0;
        char length = 0;
        if (!file.get(code) || !file.get(length)) return SV_NULL;
        if (code == AttributeFormat) {
            char version = 0;
            if (length == 0 || !file.get(version)) return SV_NULL;
            if (version == 8) return SV_21;
            if (version == 10) return SV_30;
            return SV_UNKNOWN;
        }
        if (code == AttributeEnd) return SV_NULL;
        file.ignore(static_cast<unsigned char>(length));
        if (!file) return SV_NULL;
    }
}

std::string ReadBackupHeader(const char* path) {
    std::string text;
    if (!path) return text;
    int error = 0;
    std::ifstream file = OpenRegularFile(path, error);
    if (error != 0) return text;
    char byte = 0;
    if (!file.get(byte)) return text;
    if (byte != 0) return "DB files are not supported.";
    for (;;) {
        char code = 0;
        char lengthByte = 0;
        if (!file.get(code) || !file.get(lengthByte) || code == AttributeEnd) break;
        std::string value(static_cast<unsigned char>(lengthByte), '\0');
        if (!value.empty() && !file.read(value.data(), std::streamsize(value.size()))) break;
        const auto number = [&value] { return std::to_string(HeaderInteger(value)); };
        switch (code) {
            case AttributeDate: text += "Дата резервного копирования: " + value + "\n"; break;
            case AttributeFormat: text += "Версия бэкапа: " + number() + "\n"; break;
            case AttributeSystem: text += "Версия ОС: " + value + "\n"; break;
            case AttributeCompression: text += "Сжатие: " + number() + "\n"; break;
            case AttributeTransportable: text += "Переносимость: " + number() + "\n"; break;
            case AttributeBlockSize: text += "Размер блока: " + number() + "\n"; break;
            case AttributeFileName: text += "Файл БД: " + value + "\n"; break;
            case AttributeVolume: text += "Backup volume: " + number() + "\n"; break;
            default: break;
        }
    }
    return text;
}

std::uint32_t ReadBackupPageSize(const char* backupPath) {
    if (!backupPath) return 0;
    int error = 0;
    std::ifstream file = OpenRegularFile(backupPath, error);
    char byte = 0;
    if (error != 0 || !file.get(byte) || byte != 0) return 0;
    // The header's attributes to their end, then the database record's.
    bool database = false;
    for (;;) {
        char code = 0;
        char length = 0;
        if (!file.get(code)) return 0;
        if (code == AttributeEnd) {
            if (database || !file.get(byte) || byte != DatabaseRecord) return 0;
            database = true;
            continue;
        }
        if (!file.get(length)) return 0;
        std::string value(static_cast<unsigned char>(length), '\0');
        if (!value.empty() && !file.read(value.data(), std::streamsize(value.size()))) return 0;
        if (database && code == DatabasePageSize) {
            const std::int32_t size = HeaderInteger(value);
            return size >= 1024 && size <= 65536 ? std::uint32_t(size) : 0;
        }
    }
}

std::uint64_t LeastRestoredSize(const std::string& backupPath) {
    int error = 0;
    std::ifstream file = OpenRegularFile(backupPath, error);
    if (error != 0) return 0;
    file.seekg(0, std::ios::end);
    const std::streamoff size = file.tellg();
    // A passport database's structure takes pages no row fills.
    std::string start(std::min<std::uint64_t>(std::uint64_t(std::max<std::streamoff>(size, 0)), kBackupDescriptionBytes),
                      '\0');
    file.seekg(0);
    file.read(start.data(), std::streamsize(start.size()));
    start.resize(size_t(std::max<std::streamsize>(file.gcount(), 0)));
    const bool passport = start.find(kPassportTableName) != std::string::npos;
    return std::uint64_t(std::max<std::streamoff>(size, 0)) +
           (passport ? kPassportStructurePages : kEmptyDatabasePages) * ReadBackupPageSize(backupPath.c_str());
}
