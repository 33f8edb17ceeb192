#include "z7flib/fileplatform.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <utility>
#include <vector>

#include "baselib/fileattributes.h"
#include "baselib/text.h"

namespace {

// Runs a positioned read or write (call) until all length bytes are done,
// whatever pieces the system takes; the end of the file before them fails.
template <class Byte, class Call>
bool Whole(Byte* at, std::uint64_t offset, std::size_t length, Call call) {
    while (length > 0) {
        const ssize_t n = call(at, length, static_cast<off_t>(offset));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) return false;
        if (n == 0) {
            errno = EIO;
            return false;
        }
        at += n;
        offset += static_cast<std::uint64_t>(n);
        length -= static_cast<std::size_t>(n);
    }
    return true;
}

void FillStamp(const struct stat& st, VFileStamp& stamp) {
    stamp.size = static_cast<std::uint64_t>(st.st_size);
    stamp.seconds = st.st_mtim.tv_sec;
    stamp.nanoseconds = st.st_mtim.tv_nsec;
    stamp.changeSeconds = st.st_ctim.tv_sec;
    stamp.changeNanoseconds = st.st_ctim.tv_nsec;
    stamp.device = static_cast<std::uint64_t>(st.st_dev);
    stamp.inode = static_cast<std::uint64_t>(st.st_ino);
}

// The folder of a path with its slash ("" for a bare name), and the name.
std::pair<std::string, std::string> SplitPath(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
    return {folder, path.substr(folder.size())};
}

// The folder as a path the system opens: "." for none, "/" for the root.
std::string FolderPath(const std::string& folder) {
    if (folder.empty()) return ".";
    return folder.size() == 1 ? folder : folder.substr(0, folder.size() - 1);
}

const char kBesideLetters[] = "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789";
const char kBesideTag[] = ".trelvik-save-";
constexpr std::size_t kBesideSuffix = 6;

// The part of the file name that a name of CreateBeside's carries: the name,
// cut where needed (between two letters of UTF-8) so that the whole fits the
// longest name a folder takes.
std::string BesideStem(const std::string& name) {
    constexpr std::size_t room = NAME_MAX - 1 - (sizeof kBesideTag - 1) - kBesideSuffix;
    if (name.size() <= room) return name;
    std::size_t cut = room;
    while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
    return name.substr(0, cut);
}

// The length of the name CreateBeside gives beside a file of the name.
std::size_t BesideNameLength(const std::string& name) {
    return 1 + BesideStem(name).size() + (sizeof kBesideTag - 1) + kBesideSuffix;
}

// A name of CreateBeside's for the file name, its letters drawn anew.
std::string NewBesideName(const std::string& name, std::mt19937& random) {
    std::string candidate = "." + BesideStem(name) + kBesideTag;
    for (std::size_t i = 0; i < kBesideSuffix; ++i) candidate += kBesideLetters[random() % (sizeof kBesideLetters - 1)];
    return candidate;
}

// Whether name is a name CreateBeside gives beside a file of the name `of`:
// a dot, `of`, ".trelvik-save-" and six letters or digits.
bool IsBesideName(const std::string& name, const std::string& of) {
    const std::string prefix = "." + BesideStem(of) + kBesideTag;
    if (name.size() != prefix.size() + kBesideSuffix || name.compare(0, prefix.size(), prefix) != 0) return false;
    for (std::size_t i = prefix.size(); i < name.size(); ++i)
        if (name[i] == '\0' || !std::strchr(kBesideLetters, name[i])) return false;
    return true;
}

// Whether the file holds the mark.
bool HoldsMark(int file, const VFileMark& mark) {
    std::vector<std::uint8_t> bytes(mark.bytes.size());
    return Whole(bytes.data(), mark.offset, bytes.size(),
                 [file](auto* at, std::size_t n, off_t o) { return ::pread(file, at, n, o); }) &&
           bytes == mark.bytes;
}

bool WriteMark(int file, const VFileMark& mark) {
    return Whole(mark.bytes.data(), mark.offset, mark.bytes.size(),
                 [file](auto* at, std::size_t n, off_t o) { return ::pwrite(file, at, n, o); });
}

// Closes the file, keeping errno.
void CloseKeepingError(int file) {
    const int error = errno;
    ::close(file);
    errno = error;
}

bool IsUserAttribute(const std::string& name) { return name.rfind("user.", 0) == 0; }

const char kAccessList[] = "system.posix_acl_access";
const char kDefaultAccessList[] = "system.posix_acl_default";
// The tags of an access list's entries as the system keeps them.
constexpr unsigned kAclUserObj = 0x01, kAclGroupObj = 0x04, kAclMask = 0x10, kAclOther = 0x20;

// The process's umask, read without changing it where the system tells it.
mode_t CurrentUmask() {
    if (FILE* status = std::fopen("/proc/self/status", "re")) {
        char line[256];
        unsigned value = 0;
        bool found = false;
        while (!found && std::fgets(line, sizeof line, status))
            found = std::sscanf(line, "Umask: %o", &value) == 1;
        std::fclose(status);
        if (found) return static_cast<mode_t>(value);
    }
    const mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

bool IsInGroups(gid_t group) {
    if (group == ::getegid()) return true;
    const int count = ::getgroups(0, nullptr);
    if (count <= 0) return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int got = ::getgroups(count, groups.data());
    return got > 0 && std::find(groups.begin(), groups.begin() + got, group) != groups.begin() + got;
}

// Whether the process may administer the system (CAP_SYS_ADMIN among its
// effective rights): only then does a listing show trusted.* attributes.
bool SeesTrustedAttributes() {
    FILE* status = std::fopen("/proc/self/status", "re");
    if (!status) return ::geteuid() == 0;
    char line[256];
    unsigned long long rights = 0;
    bool found = false;
    while (!found && std::fgets(line, sizeof line, status)) found = std::sscanf(line, "CapEff: %llx", &rights) == 1;
    std::fclose(status);
    constexpr unsigned kSysAdmin = 21;
    return found ? ((rights >> kSysAdmin) & 1) != 0 : ::geteuid() == 0;
}

// Whether the file's file system keeps no trusted.* attributes: a network
// file system, which shows its clients none, or one with no extended
// attributes at all.
bool KeepsNoTrustedAttributes(int file) {
    struct statfs place {};
    if (::fstatfs(file, &place) != 0) return false;
    switch (static_cast<unsigned long>(place.f_type)) {
        case 0x6969ul:      // NFS
        case 0x517Bul:      // SMB
        case 0xFF534D42ul:  // CIFS
        case 0xFE534D42ul:  // SMB2
        case 0x4d44ul:      // FAT
        case 0x2011BAB0ul:  // exFAT
            return true;
        default:
            return false;
    }
}

}  // namespace

VFilePlatform::~VFilePlatform() = default;

std::uint64_t VFilePlatform::GetGranularity() const { return 65536; }

int VFilePlatform::OpenFile(const std::string& path, int mode) {
    int flags = O_CLOEXEC;
    int lock = LOCK_EX;
    switch (mode) {
        case 1: flags |= O_RDONLY; lock = LOCK_SH; break;
        case 2: flags |= O_RDWR; break;
        case 3: flags |= O_RDWR | O_CREAT; break;
        default: errno = EINVAL; return -1;
    }
    const int file = ::open(path.c_str(), flags, 0666);
    if (file < 0) return -1;
    // Truncating waits for the lock, so that a file held by another writer
    // keeps its contents.
    if (::flock(file, lock | LOCK_NB) != 0 || (mode == 3 && ::ftruncate(file, 0) != 0)) {
        const int error = errno;
        ::close(file);
        errno = error;
        return -1;
    }
    return file;
}

int VFilePlatform::CreateBeside(const std::string& path, const VFileMark& mark, std::string& created) {
    const auto [folder, name] = SplitPath(path);
    // A path that names no file has nothing to stand beside.
    if (name.empty()) {
        errno = EINVAL;
        return -1;
    }
    std::random_device seed;
    std::mt19937 random(seed());
    // Without a name first: nobody sees the file before it holds the mark
    // and the lock, and a stop before its name leaves nothing.
    int file = ::open(FolderPath(folder).c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    if (file >= 0) {
        if (::flock(file, LOCK_EX | LOCK_NB) != 0 || !WriteMark(file, mark)) {
            CloseKeepingError(file);
            return -1;
        }
        const std::string self = "/proc/self/fd/" + std::to_string(file);
        for (int attempt = 0; attempt < 100; ++attempt) {
            const std::string candidate = folder + NewBesideName(name, random);
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, candidate.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                created = candidate;
                return file;
            }
            if (errno != EEXIST) break;
        }
        // No name can be given this way (no /proc): the named way below.
        if (errno != ENOENT && errno != EEXIST) {
            CloseKeepingError(file);
            return -1;
        }
        ::close(file);
    } else if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
        return -1;
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const std::string candidate = folder + NewBesideName(name, random);
        file = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (file < 0 && errno == EEXIST) continue;
        if (file < 0) return -1;
        if (::flock(file, LOCK_EX | LOCK_NB) != 0) {
            const int error = errno;
            ::close(file);
            errno = error;
            // Another's removal of left files took it before the lock.
            if (error == EWOULDBLOCK) continue;
            ::unlink(candidate.c_str());
            return -1;
        }
        // Removed between the creation and the lock: the name is another's.
        struct stat held {};
        struct stat named {};
        if (::fstat(file, &held) != 0 || ::lstat(candidate.c_str(), &named) != 0 || held.st_ino != named.st_ino ||
            held.st_dev != named.st_dev) {
            ::close(file);
            continue;
        }
        if (!WriteMark(file, mark)) {
            ::unlink(candidate.c_str());
            CloseKeepingError(file);
            return -1;
        }
        created = candidate;
        return file;
    }
    errno = EEXIST;
    return -1;
}

int VFilePlatform::RemoveLeftBeside(const std::string& path, const VFileMark& mark) {
    const auto [folder, name] = SplitPath(path);
    if (name.empty()) return 0;
    DIR* listing = ::opendir(FolderPath(folder).c_str());
    if (!listing) return 0;
    const int at = ::dirfd(listing);
    // Root's copy takes the file's owner before its first byte of the file:
    // root removes those as well as its own.
    const uid_t user = ::geteuid();
    struct stat ride {};
    const bool rootsCopies =
        user == 0 && ::fstatat(at, name.c_str(), &ride, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(ride.st_mode);
    int removed = 0;
    while (const dirent* entry = ::readdir(listing)) {
        if (!IsBesideName(entry->d_name, name)) continue;
        // A link, a FIFO or a device is never opened as a file to read.
        const int file = ::openat(at, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (file < 0) continue;
        struct stat held {};
        struct stat named {};
        // Held by a write under way: its lock stays, and so does the file.
        // A file of any other user stays, whatever it holds.
        if (::fstat(file, &held) == 0 && S_ISREG(held.st_mode) &&
            (held.st_uid == user || (rootsCopies && held.st_uid == ride.st_uid)) &&
            ::flock(file, LOCK_EX | LOCK_NB) == 0 &&
            HoldsMark(file, mark) && ::fstatat(at, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            held.st_ino == named.st_ino && held.st_dev == named.st_dev && ::unlinkat(at, entry->d_name, 0) == 0)
            ++removed;
        ::close(file);
    }
    ::closedir(listing);
    return removed;
}

bool VFilePlatform::RenameKeepsFile(int file, const std::string& path, std::wstring& reason) {
    struct stat st {};
    if (::fstat(file, &st) != 0) {
        reason = GetFileErrorReason(errno);
        return false;
    }
    if (st.st_nlink != 1) {
        reason = L"у файла есть другие имена (жёсткие ссылки: " + std::to_wstring(st.st_nlink) + L")";
        return false;
    }
    // Only the owner (or a privileged user) gets past here: a sticky folder
    // lets its writers replace their own files.
    const uid_t user = ::geteuid();
    const bool privileged = user == 0;
    if (!privileged && st.st_uid != user) {
        reason = L"файл принадлежит другому пользователю";
        return false;
    }
    if (!privileged && !IsInGroups(st.st_gid)) {
        reason = L"группа файла не входит в группы пользователя";
        return false;
    }
    if (::fgetxattr(file, kAccessList, nullptr, 0) >= 0) {
        reason = L"у файла есть список доступа";
        return false;
    }
    std::vector<std::string> attributes;
    if (!ListFileAttributes(file, attributes)) {
        reason = L"не прочитать расширенные атрибуты файла (" + GetFileErrorReason(errno) + L")";
        return false;
    }
    for (const std::string& attribute : attributes) {
        if (!IsUserAttribute(attribute)) {
            reason = L"у файла есть расширенный атрибут " + StringToWString(attribute);
            return false;
        }
    }
    if (!SeesTrustedAttributes() && !KeepsNoTrustedAttributes(file)) {
        reason = L"этому пользователю не видны все расширенные атрибуты файла (trusted.*)";
        return false;
    }
    const std::string folder = GetFolderOf(path);
    const long longest = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    if (BesideNameLength(SplitPath(path).second) > static_cast<std::size_t>(longest > 0 ? longest : NAME_MAX)) {
        reason = L"имя файла слишком длинное для имени копии рядом с ним";
        return false;
    }
    struct stat place {};
    if (::stat(folder.c_str(), &place) != 0 || ::faccessat(AT_FDCWD, folder.c_str(), W_OK | X_OK, AT_EACCESS) != 0) {
        reason = L"нет права создать файл в папке " + StringToWString(folder);
        return false;
    }
    if (place.st_dev != st.st_dev) {
        reason = L"файл лежит на другом томе, чем его папка";
        return false;
    }
    return true;
}

bool VFilePlatform::LockFile(int file, int mode) {
    const int operation = mode == 0 ? LOCK_UN : mode == 1 ? LOCK_SH : LOCK_EX;
    return ::flock(file, operation | LOCK_NB) == 0;
}

bool VFilePlatform::GetFileSize(int file, std::uint64_t& size) {
    struct stat st {};
    if (::fstat(file, &st) != 0) return false;
    size = static_cast<std::uint64_t>(st.st_size);
    return true;
}

bool VFilePlatform::GetFileAttributes(int file, VFileAttributes& attributes) {
    struct stat st {};
    std::vector<std::string> names;
    if (::fstat(file, &st) != 0 || !ListFileAttributes(file, names)) return false;
    attributes.mode = st.st_mode;
    attributes.owner = st.st_uid;
    attributes.group = st.st_gid;
    attributes.links = st.st_nlink;
    attributes.extended.clear();
    for (const std::string& name : names) {
        std::vector<char>& value = attributes.extended[name];
        // One taken off since the list was read stays with no value.
        if (!ReadFileAttribute(file, name, value) && errno != ENODATA) return false;
    }
    return true;
}

bool VFilePlatform::GetFileStamp(int file, VFileStamp& stamp) {
    struct stat st {};
    if (::fstat(file, &st) != 0) return false;
    FillStamp(st, stamp);
    return true;
}

bool VFilePlatform::GetPathStamp(const std::string& path, VFileStamp& stamp) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return false;
    FillStamp(st, stamp);
    return true;
}

bool VFilePlatform::SetEndOfFile(int file, std::uint64_t size) {
    std::uint64_t current = 0;
    if (!GetFileSize(file, current)) return false;
    if (size > current) {
        const int error = ::posix_fallocate(file, static_cast<off_t>(current), static_cast<off_t>(size - current));
        if (error != 0) {
            // A partial allocation may have moved the end: put it back.
            (void)::ftruncate(file, static_cast<off_t>(current));
            errno = error;
            return false;
        }
        return true;
    }
    return ::ftruncate(file, static_cast<off_t>(size)) == 0;
}

void* VFilePlatform::MapView(int file, std::uint64_t offset, std::size_t length, bool write) {
    void* start = ::mmap(nullptr, length, write ? PROT_READ | PROT_WRITE : PROT_READ, MAP_SHARED, file,
                         static_cast<off_t>(offset));
    return start == MAP_FAILED ? nullptr : start;
}

bool VFilePlatform::UnmapView(void* start, std::size_t length) { return ::munmap(start, length) == 0; }

bool VFilePlatform::ReadAt(int file, std::uint64_t offset, void* destination, std::size_t length) {
    return Whole(static_cast<std::uint8_t*>(destination), offset, length, [file](auto* at, std::size_t n, off_t o) {
        return ::pread(file, at, n, o);
    });
}

bool VFilePlatform::WriteAt(int file, std::uint64_t offset, const void* source, std::size_t length) {
    return Whole(static_cast<const std::uint8_t*>(source), offset, length, [file](auto* at, std::size_t n, off_t o) {
        return ::pwrite(file, at, n, o);
    });
}

bool VFilePlatform::SyncFile(int file) { return ::fsync(file) == 0; }

bool VFilePlatform::CopyAttributes(int from, int to) { return CopyOwnerModeAndUserAttributes(from, to); }

bool VFilePlatform::CopyEveryAttribute(int from, int to) { return ::CopyEveryAttribute(from, to); }

bool VFilePlatform::GiveCreatedRights(int file, const std::string& path) {
    // The folder's default list, as the system keeps it: a version, then
    // entries of a tag, the rights and an id.
    const std::string folder = GetFolderOf(path);
    std::vector<std::uint8_t> list;
    ssize_t size = -1;
    for (;;) {
        size = ::getxattr(folder.c_str(), kDefaultAccessList, nullptr, 0);
        if (size <= 0) break;
        list.resize(static_cast<std::size_t>(size));
        size = ::getxattr(folder.c_str(), kDefaultAccessList, list.data(), list.size());
        if (size >= 0 || errno != ERANGE) break;
    }
    if (size < 0 && errno != ENODATA && errno != ENOTSUP) return false;
    mode_t mode = 0;
    if (size >= 4) {
        // The file took the list from its folder when it was made, masked by
        // the owner-only mode: the mode gives back the owner's, the mask's
        // (the group's where the list has no mask) and others' rights, as
        // the mode 0666 of a plain creation would leave them.
        unsigned owner = 0, group = 0, mask = 8, others = 0;
        for (std::size_t at = 4; at + 8 <= static_cast<std::size_t>(size); at += 8) {
            const unsigned tag = list[at] | list[at + 1] << 8;
            const unsigned rights = (list[at + 2] | list[at + 3] << 8) & 6;
            if (tag == kAclUserObj) owner = rights;
            if (tag == kAclGroupObj) group = rights;
            if (tag == kAclMask) mask = rights;
            if (tag == kAclOther) others = rights;
        }
        mode = static_cast<mode_t>(owner << 6 | (mask == 8 ? group : mask) << 3 | others);
    } else {
        mode = 0666 & ~CurrentUmask();
    }
    return ::fchmod(file, mode) == 0;
}

bool VFilePlatform::ReplaceFile(const std::string& from, const std::string& to) {
    if (::rename(from.c_str(), to.c_str()) != 0) return false;
    // The folder's entry reaches the disk as far as the file system lets a
    // folder be written; the file is in place whatever it answers.
    const int handle = ::open(GetFolderOf(to).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (handle >= 0) {
        const int synced = ::fsync(handle);
        static_cast<void>(synced);
        ::close(handle);
    }
    return true;
}

bool VFilePlatform::RemoveFile(const std::string& path) { return ::unlink(path.c_str()) == 0; }

bool VFilePlatform::CloseFile(int file) { return ::close(file) == 0; }

bool VFilePlatform::GetFreeSpace(int file, std::uint64_t& bytes) {
    struct statvfs st {};
    if (::fstatvfs(file, &st) != 0) return false;
    bytes = static_cast<std::uint64_t>(st.f_bavail) * st.f_frsize;
    return true;
}

std::shared_ptr<VFilePlatform> GetSystemFilePlatform() {
    static const auto platform = std::make_shared<VFilePlatform>();
    return platform;
}

std::wstring GetSystemErrorText(int error) {
    char buffer[256] = {};
    // The GNU form returns the text, which may or may not be the buffer.
    const char* text = ::strerror_r(error, buffer, sizeof buffer);
    return StringToWString(text ? text : "");
}

std::wstring GetFileErrorReason(int error) {
    switch (error) {
        case EACCES:
        case EPERM: return L"нет прав доступа";
        case ENOSPC:
        case EDQUOT: return L"недостаточно места на диске";
        case EROFS: return L"диск доступен только для чтения";
        case EIO: return L"ошибка ввода-вывода";
        case EWOULDBLOCK: return L"файл занят другой программой";
        case ENOENT: return L"файл или папка не найдены";
        case ENOTDIR: return L"путь проходит не через папку";
        case EISDIR: return L"это папка, а не файл";
        case EXDEV: return L"файл и его новое имя на разных томах";
        case EFBIG: return L"файл больше допустимого размера";
        case ENAMETOOLONG: return L"слишком длинное имя файла";
        case EINVAL: return L"путь не называет файл";
        default: return L"ошибка системы: " + GetSystemErrorText(error);
    }
}

std::string GetFolderOf(const std::string& path) { return FolderPath(SplitPath(path).first); }

std::string ResolveLinks(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : path;
}
