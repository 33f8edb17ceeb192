#include "dblib/services/serverworkfolder.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <random>
#include <sstream>
#include <stdexcept>
#include <system_error>

#include "baselib/fileattributes.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "dblib/services/databasefile.h"
#include "dblib/services/leftovers.h"
#include "dblib/services/service.h"

const char* const SERVER_SYSTEM_USER = "firebird";

namespace {

struct SystemUser {
    uid_t uid = 0;
    gid_t gid = 0;
    std::vector<gid_t> groups;
};

bool FindSystemUser(const std::string& name, SystemUser& user) {
    passwd entry {}, *found = nullptr;
    std::vector<char> buffer(16384);
    if (getpwnam_r(name.c_str(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return false;
    user.uid = entry.pw_uid;
    user.gid = entry.pw_gid;
    int count = 32;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    if (getgrouplist(name.c_str(), entry.pw_gid, groups.data(), &count) < 0) {
        groups.resize(static_cast<size_t>(count));
        if (getgrouplist(name.c_str(), entry.pw_gid, groups.data(), &count) < 0) count = 0;
    }
    groups.resize(static_cast<size_t>(count));
    if (std::find(groups.begin(), groups.end(), entry.pw_gid) == groups.end()) groups.push_back(entry.pw_gid);
    user.groups = groups;
    return true;
}

// The permission bits (of 07: read 4, write 2, search 1) that apply to the user.
unsigned RightsOf(const SystemUser& user, const struct stat& info) {
    if (user.uid == 0) return 07;
    if (info.st_uid == user.uid) return (info.st_mode >> 6) & 07;
    if (std::find(user.groups.begin(), user.groups.end(), info.st_gid) != user.groups.end()) {
        return (info.st_mode >> 3) & 07;
    }
    return info.st_mode & 07;
}

// One entry of an access list in the kernel's form: its tag, permissions
// (of 07) and the user's id for a named user.
struct AclEntry {
    std::uint16_t tag;
    std::uint16_t permissions;
    std::uint32_t id;
};
constexpr std::uint16_t kAclOwner = 0x01;
constexpr std::uint16_t kAclUser = 0x02;
constexpr std::uint16_t kAclOwningGroup = 0x04;
constexpr std::uint16_t kAclMask = 0x10;
constexpr std::uint16_t kAclOthers = 0x20;
constexpr std::uint32_t kAclNoId = 0xFFFFFFFFu;

// The list with the rights given to the owner and the users named, nothing
// for the owning group and others, and a mask that lets the named users have
// what they are given: a version, then the entries ordered by tag and id,
// each number little-endian.
std::string OwnerAndUsersOnly(std::vector<uid_t> users, std::uint16_t rights) {
    std::sort(users.begin(), users.end());
    users.erase(std::unique(users.begin(), users.end()), users.end());
    std::vector<AclEntry> entries{{kAclOwner, rights, kAclNoId}};
    for (const uid_t user : users) entries.push_back({kAclUser, rights, std::uint32_t(user)});
    entries.push_back({kAclOwningGroup, 0, kAclNoId});
    entries.push_back({kAclMask, rights, kAclNoId});
    entries.push_back({kAclOthers, 0, kAclNoId});
    std::string list;
    const auto put = [&list](std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) list.push_back(static_cast<char>(value >> shift & 0xFF));
    };
    put(2);  // the form's version
    for (const AclEntry& e : entries) {
        put(std::uint32_t(e.tag) | std::uint32_t(e.permissions) << 16);
        put(e.id);
    }
    return list;
}

// The users besides the owner that what is made in the work folder is given
// to: the server's user, and this process's user for the files the server
// makes (root may open them anyway).
std::vector<uid_t> WorkFolderUsers(uid_t server) {
    std::vector<uid_t> users{server};
    if (geteuid() != 0 && geteuid() != server) users.push_back(geteuid());
    return users;
}

// Gives the folder to its owner and the server's user only, and what is made
// in it to both of them and this process's user (its default list): the
// server's files there are this user's to read, whoever made them; no group
// and no other user may enter it, whatever groups they are in. Sets errno and
// gives false where the file system keeps no access lists.
bool OpenToServerAlone(const std::string& folder, uid_t server) {
    if (chmod(folder.c_str(), 0700) != 0) return false;
    const std::string access = OwnerAndUsersOnly({server}, 07);
    const std::string inherited = OwnerAndUsersOnly(WorkFolderUsers(server), 07);
    return setxattr(folder.c_str(), "system.posix_acl_access", access.data(), access.size(), 0) == 0 &&
           setxattr(folder.c_str(), "system.posix_acl_default", inherited.data(), inherited.size(), 0) == 0;
}

// Gives the open file to its owner and the server's user only, to read and
// write; errno is set where it cannot be.
bool OpenFileToServerAlone(int file, uid_t server) {
    const std::string access = OwnerAndUsersOnly({server}, 06);
    return fsetxattr(file, "system.posix_acl_access", access.data(), access.size(), 0) == 0;
}

// The reason told for a place that keeps no access lists.
std::string NoAccessListsText(const std::string& place, int error) {
    return place + ": " +
           (error == EOPNOTSUPP ? std::string("файловая система не хранит списков доступа (ACL), папка была бы "
                                              "открыта другим пользователям")
                                : std::string(std::strerror(error)));
}

// Why the place has less room than asked; empty where it has room or its
// room is not known.
std::string TooLittleRoom(const std::string& place, std::uint64_t room) {
    struct statvfs info {};
    if (room == 0 || statvfs(place.c_str(), &info) != 0) return std::string();
    const std::uint64_t free = std::uint64_t(info.f_bavail) * info.f_frsize;
    if (free >= room) return std::string();
    return place + ": мало места: нужно " + std::to_string(room / 1048576 + 1) + " МБ, свободно " +
           std::to_string(free / 1048576) + " МБ";
}

// Whether the local server reads a file put in the folder: a server with a
// /tmp of its own sees another folder at its path, or none. The file is a
// page of zeros, which the server reads as no database.
bool ServerSeesFolder(const std::string& folder, uid_t server) {
    const std::string probe = folder + "/probe";
    const int file = open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (file < 0) return false;
    const std::string page(1024, '\0');
    const bool written = write(file, page.data(), page.size()) == ssize_t(page.size()) &&
                         OpenFileToServerAlone(file, server);
    close(file);
    const bool seen = written && ServerOpensFile(LocalServer, probe);
    unlink(probe.c_str());
    return seen;
}

std::string RandomName() {
    std::random_device device;
    std::ostringstream name;
    name << "trelvik-server-" << std::hex << device();
    return name.str();
}

}  // namespace

VServerWrite ServerRightsOn(const std::string& path, unsigned rights, bool folder, VServerWrite missing,
                            const std::string& systemUser) {
    SystemUser user;
    if (!FindSystemUser(systemUser, user)) return VServerWrite::Unknown;
    const boost::filesystem::path target = boost::filesystem::absolute(path).lexically_normal();
    boost::filesystem::path walked;
    for (auto part = target.begin(); part != target.end(); ++part) {
        if (part->string() == ".") continue;
        walked /= *part;
        struct stat info;
        if (stat(walked.string().c_str(), &info) != 0) {
            return errno == ENOENT || errno == ENOTDIR ? missing : VServerWrite::Unknown;
        }
        const bool last = std::next(part) == target.end();
        if ((!last || folder) && !S_ISDIR(info.st_mode)) return VServerWrite::Refused;
        const unsigned wanted = last ? rights : 01;
        if ((RightsOf(user, info) & wanted) != wanted) return VServerWrite::Refused;
    }
    return VServerWrite::Allowed;
}

int CopyFileContent(int from, int to) {
    // The kernel copies within one file system; between two (EXDEV), or
    // where it cannot (an old kernel, a file system without it), the bytes
    // go through this process.
    bool kernel = true;
    std::vector<char> buffer;
    for (;;) {
        if (kernel) {
            const ssize_t n = copy_file_range(from, nullptr, to, nullptr, size_t(1) << 30, 0);
            if (n > 0) continue;
            if (n == 0) return 0;
            if (errno == EINTR) continue;
            if (errno != EXDEV && errno != ENOSYS && errno != EOPNOTSUPP && errno != EINVAL && errno != EPERM)
                return errno;
            kernel = false;
            buffer.resize(size_t(1) << 20);
        }
        const ssize_t got = read(from, buffer.data(), buffer.size());
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) return errno;
        if (got == 0) return 0;
        for (ssize_t done = 0; done < got;) {
            const ssize_t n = write(to, buffer.data() + done, size_t(got - done));
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) return errno;
            if (n == 0) return EIO;
            done += n;
        }
    }
}

std::vector<std::string> WorkFolderPlaces() {
    std::vector<std::string> places;
    const auto add = [&places](std::string place) {
        while (place.size() > 1 && place.back() == '/') place.pop_back();
        if (place.empty() || place.front() != '/') return;
        if (std::find(places.begin(), places.end(), place) == places.end()) places.push_back(place);
    };
    if (const char* temporary = std::getenv("TMPDIR")) add(temporary);
    add("/tmp");
    add("/var/tmp");
    return places;
}

VServerWorkFolder::VServerWorkFolder(std::uint64_t room, const std::vector<std::string>& places,
                                     const std::string& systemUser)
    : record_(std::make_unique<VLeftoverRecord>()), systemUser_(systemUser) {
    std::string named;
    for (const std::string& place : places) named += (named.empty() ? "" : ", ") + place;
    const std::string failed = "Не удалось создать папку для сервера Firebird во временных папках " + named + ": ";
    SystemUser server;
    if (!FindSystemUser(systemUser, server)) {
        throw std::runtime_error(failed + "системный пользователь сервера " + systemUser + " не найден");
    }
    server_ = server.uid;
    std::vector<std::string> reasons;
    for (const std::string& place : places) {
        if (ServerRightsOn(place, 01, true, VServerWrite::Refused, systemUser) == VServerWrite::Refused) {
            reasons.push_back(place + ": сервер Firebird не может войти в эту папку");
            continue;
        }
        const std::string small = TooLittleRoom(place, room);
        if (!small.empty()) {
            reasons.push_back(small);
            continue;
        }
        std::string path;
        for (int attempt = 0; attempt < 100 && path.empty(); ++attempt) {
            const std::string tried = place + "/" + RandomName();
            if (mkdir(tried.c_str(), 0700) == 0) {
                path = tried;
            } else if (errno != EEXIST) {
                break;
            }
        }
        if (path.empty()) {
            reasons.push_back(place + ": " + std::strerror(errno));
            continue;
        }
        // A place whose file system cannot close the folder to all but this
        // user and the server, or whose files the server does not see, is
        // passed over.
        if (!OpenToServerAlone(path, server.uid)) {
            reasons.push_back(NoAccessListsText(place, errno));
        } else if (!ServerSeesFolder(path, server.uid)) {
            reasons.push_back(place + ": сервер Firebird не видит файлов этой папки (у него своя временная папка)");
        } else {
            folder_ = path;
            break;
        }
        RemoveOwnFolder(path);
    }
    if (folder_.empty()) {
        std::string reason;
        for (const std::string& r : reasons) reason += (reason.empty() ? "" : "; ") + r;
        throw std::runtime_error(failed + reason);
    }
    for (const std::string& reason : reasons)
        GetLog().Write(VLogRecord(L"Папка для сервера Firebird не создана в " + StringToWString(reason), 3));
    record_->Add(folder_);
}

VServerWorkFolder::~VServerWorkFolder() { RemoveOwnFolder(folder_); }

std::string VServerWorkFolder::CopyIn(const std::string& path, const std::string& name) const {
    const std::string copy = folder_ + "/" + name;
    int error = 0;
    const int source = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    // Born closed to everyone but this user, and opened to the server alone
    // once whole.
    const int target = source < 0 ? -1 : open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (source < 0 || target < 0) {
        error = errno;
    } else if ((error = CopyFileContent(source, target)) == 0 && !OpenFileToServerAlone(target, server_)) {
        error = errno;
    }
    if (target >= 0 && close(target) != 0 && error == 0) error = errno;
    if (source >= 0) close(source);
    if (error != 0) {
        if (target >= 0) unlink(copy.c_str());
        throw std::system_error(error, std::generic_category(),
                                "Не удалось скопировать файл " + path + " в папку " + folder_);
    }
    return copy;
}

std::string VServerWorkFolder::MakePipe(const std::string& name) const {
    const std::string path = folder_ + "/" + name;
    // Made closed, then opened to the server's user alone whatever this
    // process's umask; no link is followed, and nothing but the pipe made is
    // opened.
    if (mkfifo(path.c_str(), 0600) != 0) {
        throw std::runtime_error("Не удалось создать канал " + path + ": " + std::strerror(errno));
    }
    const int made = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
    struct stat info {};
    int error = made < 0 || fstat(made, &info) != 0 ? errno : !S_ISFIFO(info.st_mode) ? EINVAL : 0;
    if (error == 0 && !OpenFileToServerAlone(made, server_)) error = errno;
    if (made >= 0) close(made);
    if (error != 0) {
        unlink(path.c_str());
        throw std::runtime_error("Не удалось создать канал " + path + ": " + std::strerror(error));
    }
    return path;
}

namespace {

// Gives the written copy what the user's file carries (CopyOutAsUser). Where
// the system refuses, the copy is closed to all but its owner; but a file of
// another owner without an access list of its own, in a group this user is
// in (the server's database, for a member of its group), keeps that group
// and its bits, so that whoever reached the file through its owner or group
// still does. The log says what was not kept.
void GiveAttributesOf(int like, const std::string& likePath, int written, const std::string& to) {
    struct stat info {};
    int error = like < 0 ? EACCES : fstat(like, &info) != 0 ? errno : 0;
    // The record's mark stays on the copy until it has its name; but a user
    // may not take an attribute off his own file once it is read-only, so
    // such a copy goes without it (a moment in which a stop leaves its part
    // file for the user to remove).
    const bool markRemovable = geteuid() == 0 || (info.st_mode & S_IWUSR) != 0;
    const std::string kept = markRemovable ? LEFTOVER_MARK_ATTRIBUTE : std::string();
    if (error == 0 &&
        (!CopyOwnerModeAndUserAttributes(like, written, kept) || !CopyEveryAttribute(like, written, kept)))
        error = errno;
    if (error == 0) return;
    // The bits first: a list's mask stays in the group bits until then.
    fchmod(written, (info.st_mode & 0700) | 0600);
    fremovexattr(written, "system.posix_acl_access");
    const bool ownList = like >= 0 && fgetxattr(like, "system.posix_acl_access", nullptr, 0) >= 0;
    const bool groupKept = like >= 0 && !ownList && info.st_uid != geteuid() &&
                           fchown(written, uid_t(-1), info.st_gid) == 0 &&
                           fchmod(written, (info.st_mode & 0777) | 0600) == 0;
    GetLog().Write(VLogRecord(StringToWString("Файлу " + to + " не переданы владелец, права или атрибуты файла " +
                                              likePath + ": " + std::strerror(error) +
                                              (groupKept ? "; файл открыт его владельцу и группе файла"
                                                         : "; файл открыт только его владельцу")),
                              2));
}

}  // namespace

void CopyOutAsUser(const std::string& from, const std::string& to, int like, const std::string& likePath) {
    // The part file is recorded before anything goes into it: should this
    // process die meanwhile, the user's next start removes it.
    VLeftoverRecord record;
    std::string part;
    const int written = CreatePartFile(to, 0600, part);
    record.Add(part);
    int error = 0;
    const int read = open(from.c_str(), O_RDONLY | O_CLOEXEC);
    if (read < 0) error = errno;
    if (error == 0) error = CopyFileContent(read, written);
    if (read >= 0) close(read);
    // Opened to whom the user's file is only once whole, whatever this
    // process's umask.
    if (error == 0) GiveAttributesOf(like, likePath, written, to);
    if (close(written) != 0 && error == 0) error = errno;
    // A link, unlike a rename, never replaces a file that is already there.
    if (error == 0 && link(part.c_str(), to.c_str()) != 0) error = errno;
    unlink(part.c_str());
    if (error == 0) record.Keep(part, to);
    if (error != 0) throw std::runtime_error("Не удалось записать файл " + to + ": " + std::strerror(error));
}
