#include "dblib/services/backup.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>
#include <boost/format.hpp>
#include <chrono>
#include <cstdint>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/optionrecord.h"
#include "baselib/progress.h"
#include "baselib/text.h"
#include "dblib/client/ibapi.h"
#include "dblib/services/databasefile.h"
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

// The machine's hold on a restore's target while the restore runs: a lock
// file in /tmp named by the target as its server sees it, which every user
// of the machine may lock. The server cannot keep a second restore off a file
// the first is making: the second one's look at the file takes the first's
// database while it is shut down, and the first fails. Where no lock file can
// be had, the restore runs without one.
class VRestoreTargetLock {
public:
    explicit VRestoreTargetLock(const VServerFile& target)
        : path_((boost::format("/tmp/trelvik-restore-%016x.lock") % HashFNV1a(StringToWString(TargetKey(target))))
                    .str()) {
        // A holder removes the file before it lets go: a lock is taken only
        // on the file the name still leads to.
        for (int attempt = 0; attempt < 5; ++attempt) {
            const int file = OpenFile();
            if (file < 0) {
                VLogStream(2) << L"Файл блокировки " << StringToWString(path_) << L" не открыт: "
                              << StringToWString(std::strerror(errno));
                return;
            }
            if (flock(file, LOCK_EX | LOCK_NB) != 0) {
                taken_ = errno == EWOULDBLOCK;
                close(file);
                return;
            }
            struct stat held {}, named {};
            if (fstat(file, &held) == 0 && stat(path_.c_str(), &named) == 0 && held.st_dev == named.st_dev &&
                held.st_ino == named.st_ino) {
                file_ = file;
                return;
            }
            close(file);
        }
    }
    ~VRestoreTargetLock() {
        if (file_ < 0) return;
        unlink(path_.c_str());
        close(file_);
    }
    VRestoreTargetLock(const VRestoreTargetLock&) = delete;
    VRestoreTargetLock& operator=(const VRestoreTargetLock&) = delete;

    // Whether another restore of this machine holds the target.
    bool IsTaken() const { return taken_; }

private:
    // The target as one text for every spelling of it: a file of this
    // machine's server by its folder's real path.
    static std::string TargetKey(const VServerFile& target) {
        if (!IsLocalServer(target.host)) return target.host + ":" + target.path;
        const boost::filesystem::path path(target.path);
        boost::system::error_code error;
        const boost::filesystem::path folder = boost::filesystem::canonical(path.parent_path(), error);
        return "localhost:" + (error ? path : folder / path.filename()).string();
    }
    // The lock file, made where it is not there; -1 on failure. Another
    // user's file in the sticky /tmp may be opened, not created over.
    int OpenFile() const {
        for (int attempt = 0; attempt < 2; ++attempt) {
            const int file = open(path_.c_str(), O_RDONLY | O_CLOEXEC);
            if (file >= 0 || errno != ENOENT) return file;
            const int made = open(path_.c_str(), O_RDONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
            if (made >= 0) {
                // Readable by every user whatever this process's umask.
                fchmod(made, 0644);
                return made;
            }
            if (errno != EEXIST) return -1;
        }
        return -1;
    }

    const std::string path_;
    int file_ = -1;
    bool taken_ = false;
};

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

// After a failed restore: removes the file it made (the server found none
// there before), then throws the failure, with what stays where the file
// could not be removed.
[[noreturn]] void RemoveFailedRestore(const VServerFile& target, bool targetAbsent, const std::string& databasePath,
                                      const std::exception& failure) {
    if (!targetAbsent) throw;
    const std::wstring left = RemoveUnfinishedDatabase(target.host, target.path);
    if (left.empty()) throw;
    throw std::runtime_error(failure.what() + WStringToString(L"\nФайл " + StringToWString(databasePath) +
                                                              L" восстановлен не полностью и не удалён: " + left));
}

// Free bytes of the file system the path lies on; 0 when unknown.
std::uint64_t FreeBytes(const std::string& path) {
    struct statvfs info {};
    return statvfs(path.c_str(), &info) == 0 ? std::uint64_t(info.f_bavail) * info.f_frsize : 0;
}

// A work folder for the local server to write the backup into, or null where
// the backup is to come as the server's output: another server's database, a
// work folder that cannot be made or that other users may enter, or one
// without room for a file of the
// database's size (where this process can see it) beside the copy this
// process then writes (the part file).
std::unique_ptr<VServerWorkFolder> LocalBackupFolder(const VIBService& service, const std::string& databasePath,
                                                     const std::string& part) {
    const VServerFile database = LocateServerFile(service.server, databasePath);
    if (!IsLocalServer(database.host)) return nullptr;
    // A database in a folder of the server's own has no size seen from here.
    struct stat info {}, work {}, copy {};
    if (stat(database.path.c_str(), &info) != 0) info.st_size = 0;
    std::unique_ptr<VServerWorkFolder> folder;
    try {
        folder = std::make_unique<VServerWorkFolder>();
    } catch (const std::exception& e) {
        GetLog().Write(VLogRecord(StringToWString(e.what()), 4));
        return nullptr;
    }
    // A copy of the whole database is no file for other users of this
    // machine to read: where the folder stays open to them, the backup comes
    // through the service instead.
    if (!folder->IsClosedToOthers()) return nullptr;
    const bool shared = stat(folder->Path().c_str(), &work) == 0 && stat(part.c_str(), &copy) == 0 &&
                        work.st_dev == copy.st_dev;
    const std::uint64_t needed = std::uint64_t(info.st_size) * (shared ? 2 : 1);
    if (FreeBytes(folder->Path()) < needed) return nullptr;
    return folder;
}

// Copies the file the server wrote into the open file.
void CopyInto(const std::string& written, std::ofstream& file) {
    std::ifstream from = OpenBackupFile(written);
    std::vector<char> buffer(1 << 20);
    while (from && file) {
        from.read(buffer.data(), std::streamsize(buffer.size()));
        file.write(buffer.data(), from.gcount());
    }
    if (from.bad()) throw V_RUNTIME_ERROR(L"Не удалось прочитать файл " + StringToWString(written));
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
    namespace fs = boost::filesystem;
    RefuseBackupOverDatabase(LocateServerFile(service.server, databasePath), {LocalServer, backupPath},
                             {LocalServer, boost::filesystem::absolute(backupPath).string()}, backupPath);
    const auto started = std::chrono::steady_clock::now();
    // The backup is written beside the target under a name of its own and
    // takes the target's name only whole: a failure leaves the target as it
    // was and removes only the file written here.
    const fs::path target(backupPath);
    const std::string part =
        (target.parent_path() / fs::unique_path(target.filename().string() + ".%%%%.part")).string();
    std::ofstream file(part, std::ios::binary | std::ios::trunc);
    if (!file) throw V_RUNTIME_ERROR(L"Не удалось записать файл (" + StringToWString(backupPath) + L")");
    try {
        const std::unique_ptr<VServerWorkFolder> folder = LocalBackupFolder(service, databasePath, part);
        VProgressPtr window = MakeProgressWindow(1, L"Резервное копирование БД", false);
        VServiceOutput output;
        if (folder) {
            // The local server writes its file as fast as it reads the
            // database; the output of a backup sent to this side comes a few
            // kilobytes a query.
            const std::string written = folder->Path() + "/backup.fbk";
            StartServiceRequest(service, MakeQuietBackupRequest(databasePath, written));
            output = RunServiceFileOutput(service, window.get(), written);
            if (!output.failed) CopyInto(written, file);
        } else {
            StartServiceRequest(service, MakeClientBackupRequest(databasePath));
            output = RunServiceStream(service, window.get(), [&file](const std::string& bytes) {
                file.write(bytes.data(), std::streamsize(bytes.size()));
            });
        }
        window.reset();
        file.close();
        if (output.failed) throw V_RUNTIME_ERROR(std::wstring(L"Резервное копирование прервано с ошибкой"));
        if (!file) throw V_RUNTIME_ERROR(L"Не удалось записать файл (" + StringToWString(backupPath) + L")");
        if (GetBackupVersionClass(part.c_str()) == SV_NULL)
            throw V_RUNTIME_ERROR(L"Файл резервной копии не записан: " + StringToWString(backupPath));
        boost::system::error_code error;
        fs::rename(part, target, error);
        if (error) {
            throw V_RUNTIME_ERROR(L"Не удалось записать файл (" + StringToWString(backupPath) + L"): " +
                                  StringToWString(error.message()));
        }
    } catch (...) {
        if (file.is_open()) file.close();
        std::remove(part.c_str());
        throw;
    }
    LogServiceDone(L"Резервное копирование БД выполнено", std::chrono::steady_clock::now() - started);
}

void CheckWrittenBackup(const std::string& server, const std::string& backupPath) {
    if (!IsLocalServer(server)) return;
    if (!std::ifstream(backupPath, std::ios::binary)) return;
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
    // The backup goes to the server from this side: the server need not see
    // the file, and one that ends early is reported as such.
    std::ifstream backup = OpenBackupFile(backupPath);
    const VServerVersion backupClass = GetBackupVersionClass(backupPath.c_str());
    const VServerVersion serverClass = GetServerVersionClass("localhost");
    const bool fixCharset = CheckRestoreVersions(backupClass, serverClass);
    // Only a file this restore made is removed after a failure. A file this
    // process can see is looked at without an attachment: one to a database
    // another restore is making could take the place that restore needs.
    const VServerFile target = LocateServerFile(service.server, databasePath);
    const VRestoreTargetLock lock(target);
    if (lock.IsTaken()) throw TargetLeftAlone(databasePath, kMadeByAnotherRestore);
    const bool targetAbsent = FindFileContent(target) == VFileContent::Missing;
    VProgressPtr window = MakeProgressWindow(1, L"Восстановление БД из файла", false);
    try {
        RunRestore(service, window.get(),
                   MakeRestoreRequest("stdin", databasePath, fixCharset, service_options::RestoreCreate), databasePath,
                   &backup);
    } catch (const VServiceFailure& failure) {
        window.reset();
        // The server did not create the file: it is another's, or was there.
        if (const wchar_t* reason = TargetRefusal(failure)) throw TargetLeftAlone(databasePath, reason, failure.what());
        RemoveFailedRestore(target, targetAbsent, databasePath, failure);
    } catch (const std::exception& e) {
        window.reset();
        RemoveFailedRestore(target, targetAbsent, databasePath, e);
    }
    window.reset();
    LogServiceDone(L"Восстановление БД выполнено", std::chrono::steady_clock::now() - started);
}

std::ifstream OpenBackupFile(const std::string& backupPath) {
    // A folder opens for reading and fails only on the first read.
    int error = 0;
    const int fd = open(backupPath.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat info {};
    if (fd < 0) {
        error = errno;
    } else {
        if (fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) error = EISDIR;
        close(fd);
    }
    std::ifstream file;
    if (error == 0) {
        file.open(backupPath, std::ios::binary);
        if (!file) error = errno != 0 ? errno : EIO;
    }
    if (error != 0) {
        throw V_RUNTIME_ERROR(L"Не удалось открыть файл резервной копии " + StringToWString(backupPath) + L": " +
                              StringToWString(std::strerror(error)));
    }
    return file;
}

void RunRestore(VIBService& service, VProgressInterface* window, const VServiceRequest& request,
                const std::string& databasePath, std::istream* input) {
    StartServiceRequest(service, request);
    std::string errors;
    const auto onLine = [&errors](const std::string& line) {
        if (line.find("ERROR:") != std::string::npos) errors += "\n" + line;
    };
    const VServiceOutput output = input ? RunServiceInput(service, window, *input, onLine)
                                        : RunServiceOutput(service, window, onLine);
    if (output.failed) throw V_RUNTIME_ERROR(L"Восстановление прервано с ошибкой");
    // An index or a constraint that cannot be activated is told only in the
    // lines, and the database is left not online: not whole.
    if (!errors.empty()) throw V_RUNTIME_ERROR(L"Восстановление завершено с ошибками:" + StringToWString(errors));
    VerifyDatabaseOpens(service, databasePath);
}

void VerifyDatabaseOpens(VIBService& service, const std::string& databasePath) {
    // A restore that stopped short (a backup that ends early) leaves the
    // database shut down for maintenance, and its header's attributes say so.
    std::string shutDown;
    try {
        StartServiceRequest(service, MakeHeaderStatsRequest(databasePath));
        std::string last;
        const VServiceOutput output = RunServiceOutput(service, nullptr, [&](const std::string& line) {
            last = line;
            if (line.find("Attributes") != std::string::npos &&
                (line.find("shutdown") != std::string::npos || line.find("maintenance") != std::string::npos)) {
                shutDown = line;
            }
        });
        if (output.failed) throw V_RUNTIME_ERROR(StringToWString(last));
    } catch (const std::exception& e) {
        throw V_RUNTIME_ERROR(L"Сервер не открывает базу данных " + StringToWString(databasePath) + L": " +
                              StringToWString(e.what()));
    }
    if (!shutDown.empty()) {
        throw V_RUNTIME_ERROR(L"База данных " + StringToWString(databasePath) +
                              L" не открыта для работы: восстановление не завершено (" +
                              StringToWString(TrimmedLine(shutDown)) + L")");
    }
}

VServerVersion GetBackupVersionClass(const char* backupPath) {
    if (!backupPath) return SV_NULL;
    std::ifstream file(backupPath, std::ios::binary);
    if (!file) return SV_NULL;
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
    std::ifstream file(path, std::ios::binary);
    if (!file) return text;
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
