#include "dblib/services/leftovers.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>
#include <cerrno>
#include <climits>
#include <cstring>
#include <fstream>
#include <random>
#include <sstream>
#include <stdexcept>
#include <vector>

#include "baselib/filepath.h"
#include "baselib/folders.h"
#include "baselib/log.h"
#include "baselib/text.h"

const char* const LEFTOVER_MARK_ATTRIBUTE = "user.trelvik.leftover";

namespace {

constexpr const char* kRecordPrefix = "leftovers-";
constexpr const char* kRecordSuffix = ".record";
// The first line of every record begins so, and goes on with the record's
// own token.
constexpr const char* kRecordMark = "trelvik leftovers record 1 ";
// A file made at a recorded place since has no mark.
const char* const kMarkAttribute = LEFTOVER_MARK_ATTRIBUTE;
// A record is a few lines; anything longer is no record of ours.
constexpr size_t kLongestRecord = 1 << 20;

void LogReason(const std::string& what, const std::string& path, int error) {
    GetLog().Write(VLogRecord(StringToWString(what + " " + path + ": " + std::strerror(error)), 2));
}

// The user's temporary folder, without the separator at its end: made with
// the umask of the program's first start, it may be open to the user's
// group or to all.
std::string TemporaryFolder() {
    std::string folder = WStringToString(VFilePath(VFolders::Instance().GetTempFolder(), L"").GetFullPath());
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder;
}

// The folder of the user's alone in it, where the records and locks lie.
constexpr const char* kOwnFolderName = "own";

std::string RecordFolder() { return OwnTemporaryFolderPath(); }

bool WriteWhole(int fd, const std::string& bytes) {
    for (size_t done = 0; done < bytes.size();) {
        const ssize_t n = pwrite(fd, bytes.data() + done, bytes.size() - done, off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += size_t(n);
    }
    return fsync(fd) == 0;
}

std::string RandomHex() {
    std::random_device device;
    std::ostringstream text;
    text << std::hex << device() << device();
    return text.str();
}

// Empties the open folder: what is in it goes, folders with their contents,
// links themselves and not what they lead to. A pipe of this user is opened
// and closed before it goes: a process waiting to open its other end goes on.
void EmptyFolder(int folder) {
    const int listed = dup(folder);
    DIR* entries = listed >= 0 ? fdopendir(listed) : nullptr;
    if (!entries) {
        if (listed >= 0) close(listed);
        return;
    }
    while (const dirent* entry = readdir(entries)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        struct stat info {};
        if (fstatat(folder, name.c_str(), &info, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISDIR(info.st_mode)) {
            const int inner = openat(folder, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
            if (inner >= 0) {
                EmptyFolder(inner);
                close(inner);
            }
            unlinkat(folder, name.c_str(), AT_REMOVEDIR);
            continue;
        }
        if (S_ISFIFO(info.st_mode) && info.st_uid == geteuid()) {
            const int pipe = openat(folder, name.c_str(), O_RDWR | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
            if (pipe >= 0) close(pipe);
        }
        unlinkat(folder, name.c_str(), 0);
    }
    closedir(entries);
}

// What tells one file from another made at its place since: its device and
// inode, and its birth time where the file system keeps one (an inode number
// is given again to the next file made).
struct Identity {
    unsigned long long device = 0, inode = 0;
    long long born = 0, bornNanoseconds = 0;
    bool operator==(const Identity&) const = default;
};

// The identity of what the path leads to (a link itself), and whether it is
// a folder and belongs to this user; false when there is nothing.
bool Identify(const std::string& path, Identity& identity, bool& folder, bool& own) {
    struct statx info {};
    if (statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_BASIC_STATS | STATX_BTIME, &info) != 0) {
        return false;
    }
    identity.device = makedev(info.stx_dev_major, info.stx_dev_minor);
    identity.inode = info.stx_ino;
    if (info.stx_mask & STATX_BTIME) {
        identity.born = info.stx_btime.tv_sec;
        identity.bornNanoseconds = info.stx_btime.tv_nsec;
    }
    folder = S_ISDIR(info.stx_mode);
    own = info.stx_uid == geteuid();
    return true;
}

// Whether the path's mark is the token.
bool IsMarked(const std::string& path, const std::string& token) {
    std::string value(token.size() + 1, '\0');
    const ssize_t got = lgetxattr(path.c_str(), kMarkAttribute, value.data(), value.size());
    return got == ssize_t(token.size()) && value.compare(0, token.size(), token) == 0;
}

// One recorded path, with the device and inode of the folder it lies in and
// the system's boot it was recorded in (none in a record of an older build).
struct Entry {
    char kind = 0;
    bool marked = false;
    Identity identity;
    unsigned long long parentDevice = 0, parentInode = 0;
    std::string boot;
    std::string path;
};

// The system's own name of its current boot.
std::string BootId() {
    std::string id;
    std::ifstream("/proc/sys/kernel/random/boot_id") >> id;
    return id.empty() ? "-" : id;
}

// The device and inode of the folder the path lies in; false where it cannot
// be seen.
bool IdentifyParent(const std::string& path, unsigned long long& device, unsigned long long& inode) {
    struct stat info {};
    std::string parent = boost::filesystem::path(path).parent_path().string();
    if (parent.empty()) parent = ".";
    if (stat(parent.c_str(), &info) != 0) return false;
    device = info.st_dev;
    inode = info.st_ino;
    return true;
}

// Whether the folder the entry lies in is not the one recorded, in the boot
// it was recorded in: this process sees another folder at its path (a /tmp
// of its own) or none, and cannot tell what became of the entry. After a
// restart a temporary folder made anew holds nothing of before.
bool OutOfReach(const Entry& entry) {
    if ((entry.parentDevice == 0 && entry.parentInode == 0) || entry.boot != BootId()) return false;
    unsigned long long device = 0, inode = 0;
    return !IdentifyParent(entry.path, device, inode) || device != entry.parentDevice || inode != entry.parentInode;
}

// Removes one recorded path when it still is the file or folder recorded:
// the same identity, this user's, with the record's mark where it was given
// one. False where it is to stay on the record: its folder is out of this
// process's reach, or it is still there.
bool RemoveRecorded(const Entry& entry, const std::string& token) {
    if (OutOfReach(entry)) return false;
    Identity identity;
    bool isFolder = false, own = false;
    if (!Identify(entry.path, identity, isFolder, own) || !own || !(identity == entry.identity)) return true;
    if (entry.marked && !IsMarked(entry.path, token)) return true;
    bool removed = false;
    if (entry.kind == 'f' && !isFolder) {
        removed = unlink(entry.path.c_str()) == 0;
    } else if (entry.kind == 'd' && isFolder) {
        const int folder = open(entry.path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (folder < 0) return false;
        struct stat opened {};
        if (fstat(folder, &opened) == 0 && opened.st_dev == dev_t(entry.identity.device) &&
            opened.st_ino == ino_t(entry.identity.inode)) {
            EmptyFolder(folder);
            removed = rmdir(entry.path.c_str()) == 0;
        }
        close(folder);
    }
    if (!removed) return !Identify(entry.path, identity, isFolder, own) || !(identity == entry.identity);
    GetLog().Write(VLogRecord(L"Удалено оставшееся после прерванной операции: " + StringToWString(entry.path), 3));
    return true;
}

// An entry's text in a record.
std::string EntryText(const Entry& entry) {
    std::ostringstream text;
    text << entry.kind << ' ' << (entry.marked ? 1 : 0) << ' ' << entry.identity.device << ' '
         << entry.identity.inode << ' ' << entry.identity.born << ' ' << entry.identity.bornNanoseconds << ' '
         << entry.path.size() << ' ' << entry.parentDevice << ' ' << entry.parentInode << ' ' << entry.boot << '\n'
         << entry.path << '\n';
    return text.str();
}

// Takes a record apart: its token and entries; false for a text that is no
// record of ours. An entry's line ends with the length of its path, or with
// the length, its folder's device and inode and the boot it was recorded
// in.
bool ParseRecord(const std::string& text, std::string& token, std::vector<Entry>& entries) {
    const size_t mark = std::strlen(kRecordMark);
    const size_t lineEnd = text.find('\n');
    if (text.compare(0, mark, kRecordMark) != 0 || lineEnd == std::string::npos || lineEnd <= mark) return false;
    token = text.substr(mark, lineEnd - mark);
    std::istringstream lines(text.substr(lineEnd + 1));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        Entry entry;
        int marked = 0;
        size_t length = 0;
        if (!(fields >> entry.kind >> marked >> entry.identity.device >> entry.identity.inode >> entry.identity.born >>
              entry.identity.bornNanoseconds >> length) ||
            length > text.size())
            return false;
        if (!(fields >> entry.parentDevice)) {
            entry.parentDevice = 0;
        } else if (!(fields >> entry.parentInode >> entry.boot)) {
            return false;
        }
        entry.marked = marked != 0;
        entry.path.assign(length, '\0');
        if (!lines.read(entry.path.data(), std::streamsize(length)) || lines.get() != '\n') return false;
        entries.push_back(entry);
    }
    return true;
}

// Reads the open record from its start; false when it is too long or cannot
// be read.
bool ReadRecord(int fd, std::string& text) {
    char buffer[4096];
    for (off_t at = 0;;) {
        const ssize_t n = pread(fd, buffer, sizeof(buffer), at);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) return true;
        text.append(buffer, size_t(n));
        at += n;
        if (text.size() > kLongestRecord) return false;
    }
}

bool IsRecordName(const std::string& name) {
    const std::string suffix = kRecordSuffix;
    return name.rfind(kRecordPrefix, 0) == 0 && name.size() > suffix.size() &&
           name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0;
}

// Handles one record of the folder: a record no action holds has what it
// names removed and goes itself.
void HandleRecord(int folder, const std::string& name) {
    const int fd = openat(folder, name.c_str(), O_RDWR | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return;
    struct stat info {}, named {};
    const bool ours = fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && info.st_uid == geteuid();
    // A running action holds its record; one taken here is let go by its
    // maker before it went, or left by a process that died.
    if (ours && flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == info.st_dev &&
        named.st_ino == info.st_ino) {
        std::string text, token;
        std::vector<Entry> entries;
        if (ReadRecord(fd, text) && ParseRecord(text, token, entries)) {
            // What this process cannot reach, or could not remove, stays on
            // the record for a later start or exit.
            std::string kept;
            for (const Entry& entry : entries)
                if (!RemoveRecorded(entry, token)) kept += EntryText(entry);
            if (kept.empty()) {
                unlinkat(folder, name.c_str(), 0);
            } else {
                const std::string rest = kRecordMark + token + "\n" + kept;
                if (ftruncate(fd, 0) != 0 || !WriteWhole(fd, rest))
                    LogReason("Не удалось дополнить запись о временных файлах", name, errno);
            }
        }
    }
    close(fd);
}

}  // namespace

std::string OwnTemporaryFolderPath() { return TemporaryFolder() + "/" + kOwnFolderName; }

int OpenOwnTemporaryFolder() {
    const std::string folder = RecordFolder();
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    // Made on first use (the user's temporary folder too, where it went
    // since the program started), for the user alone whatever the umask: no
    // other user could have put anything in it since.
    bool made = false;
    if (fd < 0 && errno == ENOENT) {
        mkdir(TemporaryFolder().c_str(), 0700);
        made = mkdir(folder.c_str(), 0700) == 0;
        if (made) fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    }
    if (fd < 0) {
        LogReason("Не открыта временная папка пользователя", folder, errno);
        return -1;
    }
    struct stat info {};
    if (made && fstat(fd, &info) == 0 && info.st_uid == geteuid()) fchmod(fd, 0700);
    if (fstat(fd, &info) != 0 || info.st_uid != geteuid() || (info.st_mode & 022) != 0) {
        GetLog().Write(VLogRecord(L"Папка " + StringToWString(folder) +
                                      L" принадлежит другому пользователю или открыта другим для записи и не используется",
                                  2));
        close(fd);
        return -1;
    }
    return fd;
}

VLeftoverRecord::VLeftoverRecord() {
    const int folder = OpenOwnTemporaryFolder();
    if (folder < 0) return;
    for (int attempt = 0; attempt < 10 && file_ < 0; ++attempt) {
        const std::string name = kRecordPrefix + RandomHex() + kRecordSuffix;
        const int fd = openat(folder, name.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0) {
            if (errno != EEXIST) {
                LogReason("Не удалось создать запись о временных файлах в папке", RecordFolder(), errno);
                break;
            }
            continue;
        }
        token_ = RandomHex();
        text_ = kRecordMark + token_ + "\n";
        if (flock(fd, LOCK_EX | LOCK_NB) != 0 || !WriteWhole(fd, text_) || fsync(folder) != 0) {
            LogReason("Не удалось записать запись о временных файлах", RecordFolder() + "/" + name, errno);
            unlinkat(folder, name.c_str(), 0);
            close(fd);
            break;
        }
        file_ = fd;
        path_ = RecordFolder() + "/" + name;
    }
    close(folder);
}

VLeftoverRecord::~VLeftoverRecord() {
    if (file_ < 0) return;
    unlink(path_.c_str());
    close(file_);
}

void VLeftoverRecord::Add(const std::string& path) {
    if (file_ < 0) return;
    Entry entry;
    bool folder = false, own = false;
    if (!Identify(path, entry.identity, folder, own)) return;
    entry.kind = folder ? 'd' : 'f';
    entry.path = path;
    IdentifyParent(path, entry.parentDevice, entry.parentInode);
    entry.boot = BootId();
    entry.marked =
        lsetxattr(path.c_str(), kMarkAttribute, token_.data(), token_.size(), 0) == 0 && IsMarked(path, token_);
    text_ += EntryText(entry);
    if (!WriteWhole(file_, text_)) LogReason("Не удалось дополнить запись о временных файлах", path_, errno);
}

void VLeftoverRecord::Keep(const std::string& recorded, const std::string& kept) {
    if (file_ < 0) return;
    std::string token;
    std::vector<Entry> entries;
    if (!ParseRecord(text_, token, entries)) return;
    text_ = kRecordMark + token_ + "\n";
    for (const Entry& entry : entries)
        if (entry.path != recorded) text_ += EntryText(entry);
    if (ftruncate(file_, 0) != 0 || !WriteWhole(file_, text_))
        LogReason("Не удалось дополнить запись о временных файлах", path_, errno);
    if (IsMarked(kept, token_)) lremovexattr(kept.c_str(), kMarkAttribute);
}

std::string PartFilePath(const std::string& target) {
    namespace fs = boost::filesystem;
    const fs::path named(target);
    const std::string name = named.filename().string();
    const fs::path part = name.size() + std::strlen(".XXXX.part") <= NAME_MAX
                              ? fs::unique_path(name + ".%%%%.part")
                              : fs::unique_path(".trelvik-%%%%%%%%.part");
    return (named.parent_path() / part).string();
}

int CreatePartFile(const std::string& target, unsigned mode, std::string& path) {
    constexpr int kNamesTried = 100;
    for (int attempt = 0; attempt < kNamesTried; ++attempt) {
        path = PartFilePath(target);
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode_t(mode));
        if (fd >= 0) return fd;
        if (errno != EEXIST) {
            throw std::runtime_error(
                WStringToString(L"Не удалось записать файл " + StringToWString(target) + L": " +
                                StringToWString(std::strerror(errno))));
        }
    }
    throw std::runtime_error(WStringToString(
        L"Не удалось записать файл " + StringToWString(target) + L": рядом с ним заняты все " +
        std::to_wstring(kNamesTried) + L" опробованных имён временного файла (*.part). Удалите ненужные файлы *.part "
                                       L"из этой папки или выберите другую папку."));
}

void RemoveOwnFolder(const std::string& path) {
    const int folder = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (folder < 0) return;
    EmptyFolder(folder);
    close(folder);
    rmdir(path.c_str());
}

void RemoveLeftovers() {
    const int folder = OpenOwnTemporaryFolder();
    if (folder < 0) return;
    std::vector<std::string> names;
    const int listed = dup(folder);
    if (DIR* entries = listed >= 0 ? fdopendir(listed) : nullptr) {
        while (const dirent* entry = readdir(entries))
            if (IsRecordName(entry->d_name)) names.emplace_back(entry->d_name);
        closedir(entries);
    } else if (listed >= 0) {
        close(listed);
    }
    for (const std::string& name : names) HandleRecord(folder, name);
    close(folder);
}
