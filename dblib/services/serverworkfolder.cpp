#include "dblib/services/serverworkfolder.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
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

#include "dblib/services/leftovers.h"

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

// The list with everything for the owner and the users named, nothing for
// the owning group and others: a version, then the entries ordered by tag and
// id, each number little-endian.
std::string OwnerAndUsersOnly(std::vector<uid_t> users) {
    std::sort(users.begin(), users.end());
    users.erase(std::unique(users.begin(), users.end()), users.end());
    std::vector<AclEntry> entries{{kAclOwner, 7, kAclNoId}};
    for (const uid_t user : users) entries.push_back({kAclUser, 7, std::uint32_t(user)});
    entries.push_back({kAclOwningGroup, 0, kAclNoId});
    entries.push_back({kAclMask, 7, kAclNoId});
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

// Gives the folder to its owner and the server's user only, and what is made
// in it to both of them and this process's user (its default list): the
// server's files there are this user's to read, whoever made them. False
// where the file system keeps no access lists.
bool OpenToServerAlone(const std::string& folder, uid_t server) {
    if (chmod(folder.c_str(), 0700) != 0) return false;
    const std::string access = OwnerAndUsersOnly({server});
    const std::string inherited = OwnerAndUsersOnly({server, geteuid()});
    return setxattr(folder.c_str(), "system.posix_acl_access", access.data(), access.size(), 0) == 0 &&
           setxattr(folder.c_str(), "system.posix_acl_default", inherited.data(), inherited.size(), 0) == 0;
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

VServerWorkFolder::VServerWorkFolder(const std::string& systemUser, const std::vector<std::string>& places)
    : record_(std::make_unique<VLeftoverRecord>()), systemUser_(systemUser) {
    // The places the server may enter first, then those this process cannot
    // judge.
    std::vector<std::string> order;
    for (const VServerWrite judged : {VServerWrite::Allowed, VServerWrite::Unknown}) {
        for (const std::string& place : places)
            if (ServerRightsOn(place, 01, true, VServerWrite::Refused, systemUser) == judged) order.push_back(place);
    }
    std::string reason = "сервер Firebird не может войти ни в одну из них";
    for (const std::string& place : order) {
        for (int attempt = 0; attempt < 100 && folder_.empty(); ++attempt) {
            const std::string path = place + "/" + RandomName();
            if (mkdir(path.c_str(), 0700) == 0) {
                folder_ = path;
            } else if (errno != EEXIST) {
                reason = place + ": " + std::strerror(errno);
                break;
            }
        }
        if (!folder_.empty()) break;
    }
    if (folder_.empty()) {
        std::string named;
        for (const std::string& place : places) named += (named.empty() ? "" : ", ") + place;
        throw std::runtime_error("Не удалось создать папку для сервера Firebird во временных папках " + named + ": " +
                                 reason);
    }
    record_->Add(folder_);
    SystemUser server;
    const bool known = FindSystemUser(systemUser, server);
    const bool serverGroup = known && chown(folder_.c_str(), uid_t(-1), server.gid) == 0;
    if (!serverGroup && known && OpenToServerAlone(folder_, server.uid)) {
        closed_ = true;
        return;
    }
    closed_ = serverGroup;
    if (chmod(folder_.c_str(), serverGroup ? 02770 : 02777) != 0) {
        const std::string failed = "Не удалось открыть серверу папку " + folder_ + ": " + std::strerror(errno);
        RemoveOwnFolder(folder_);
        throw std::runtime_error(failed);
    }
}

VServerWorkFolder::~VServerWorkFolder() { RemoveOwnFolder(folder_); }

std::string VServerWorkFolder::CopyIn(const std::string& path, const std::string& name) const {
    namespace fs = boost::filesystem;
    const fs::path copy = fs::path(folder_) / name;
    boost::system::error_code error;
    fs::copy_file(path, copy, error);
    if (!error) {
        fs::permissions(copy, fs::owner_read | fs::owner_write | fs::group_read | fs::group_write | fs::others_read |
                                  fs::others_write, error);
    }
    if (error) {
        fs::remove(copy, error);
        throw std::runtime_error("Не удалось скопировать файл " + path + ": " + error.message());
    }
    return copy.string();
}

std::string VServerWorkFolder::LinkIn(const std::string& path, const std::string& name) const {
    // The file is opened first: the link is made to the regular file looked
    // at, never to a pipe or a device.
    const int file = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (file < 0) return std::string();
    struct stat info {}, work {};
    SystemUser server;
    const bool linkable = fstat(file, &info) == 0 && S_ISREG(info.st_mode) && stat(folder_.c_str(), &work) == 0 &&
                          work.st_dev == info.st_dev && FindSystemUser(systemUser_, server) &&
                          (RightsOf(server, info) & 04) != 0;
    const std::string linked = folder_ + "/" + name;
    const bool made =
        linkable && linkat(AT_FDCWD, ("/proc/self/fd/" + std::to_string(file)).c_str(), AT_FDCWD, linked.c_str(),
                           AT_SYMLINK_FOLLOW) == 0;
    close(file);
    return made ? linked : std::string();
}

std::string VServerWorkFolder::MakePipe(const std::string& name) const {
    const std::string path = folder_ + "/" + name;
    // Made closed, then opened to the folder's group or access list whatever
    // this process's umask.
    if (mkfifo(path.c_str(), 0600) != 0 || chmod(path.c_str(), closed_ ? 0660 : 0666) != 0) {
        throw std::runtime_error("Не удалось создать канал " + path + ": " + std::strerror(errno));
    }
    return path;
}
