#include "uilib/database/serverfolder.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include "baselib/text.h"
#include "dblib/services.h"

const char* const LOCAL_SERVER_DATA_FOLDER = "/var/lib/firebird/3.0/data";

namespace {

struct SystemUser {
    uid_t uid = 0;
    std::vector<gid_t> groups;
};

bool FindSystemUser(const std::string& name, SystemUser& user) {
    const passwd* entry = getpwnam(name.c_str());
    if (!entry) return false;
    user.uid = entry->pw_uid;
    int count = 32;
    std::vector<gid_t> groups(static_cast<size_t>(count));
    if (getgrouplist(name.c_str(), entry->pw_gid, groups.data(), &count) < 0) {
        groups.resize(static_cast<size_t>(count));
        if (getgrouplist(name.c_str(), entry->pw_gid, groups.data(), &count) < 0) count = 0;
    }
    groups.resize(static_cast<size_t>(count));
    if (std::find(groups.begin(), groups.end(), entry->pw_gid) == groups.end()) groups.push_back(entry->pw_gid);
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

// Walks the path from the root as the system user: every part but the last
// must be a folder it may search, and the last must grant the rights asked
// (of 07), a folder where one is asked. A part that cannot be found gives
// `missing`.
VServerWrite WalkAsServer(const std::string& path, const std::string& systemUser, unsigned lastRights,
                          bool lastIsFolder, VServerWrite missing) {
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
        if ((!last || lastIsFolder) && !S_ISDIR(info.st_mode)) return VServerWrite::Refused;
        const unsigned wanted = last ? lastRights : 01;
        if ((RightsOf(user, info) & wanted) != wanted) return VServerWrite::Refused;
    }
    return VServerWrite::Allowed;
}

}  // namespace

VServerWrite ServerCanWriteFolder(const std::string& folder, const std::string& systemUser) {
    return WalkAsServer(folder, systemUser, 03, true, VServerWrite::Refused);
}

void CopyOutAsUser(const std::string& from, const std::string& to) {
    namespace fs = boost::filesystem;
    const fs::path part = fs::path(to).parent_path() / fs::unique_path(fs::path(to).filename().string() + ".%%%%.part");
    boost::system::error_code error;
    fs::copy_file(from, part, error);
    if (!error) fs::permissions(part, fs::owner_read | fs::owner_write | fs::group_read | fs::others_read, error);
    // A link, unlike a rename, never replaces a file that is already there.
    if (!error && link(part.c_str(), to.c_str()) != 0) error.assign(errno, boost::system::system_category());
    if (error) {
        boost::system::error_code ignored;
        fs::remove(part, ignored);
        throw std::runtime_error("Не удалось записать файл " + to + ": " + error.message());
    }
    fs::remove(part, error);
}

std::string ProposedDatabaseFolder(const std::string& dataFolder, const std::string& systemUser) {
    return ServerCanWriteFolder(dataFolder, systemUser) == VServerWrite::Refused ? std::string() : dataFolder;
}

std::string LocalServerPath(const std::string& text) {
    const VServerFile file = LocateServerFile(LocalServer, text);
    return IsLocalServer(file.host) ? file.path : std::string();
}

std::wstring ServerWriteRefusal(const std::wstring& filePath, const std::string& systemUser) {
    const std::string local = LocalServerPath(WStringToString(filePath));
    if (local.empty()) return std::wstring();
    const boost::filesystem::path file(local);
    std::string folder = file.parent_path().string();
    if (folder.empty()) folder = ".";
    if (ServerCanWriteFolder(folder, systemUser) != VServerWrite::Refused) return std::wstring();
    return L"Сервер Firebird работает от имени пользователя " + StringToWString(systemUser) +
           L" и не может записать файл в папку\n" + StringToWString(folder) +
           L"\nВыберите папку, в которую серверу разрешена запись (например, папку с правами записи для группы " +
           StringToWString(systemUser) + L").";
}
