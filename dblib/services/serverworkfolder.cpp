#include "dblib/services/serverworkfolder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <stdexcept>

const char* const SERVER_SYSTEM_USER = "firebird";

namespace {

// Gives the folder to its owner and to one other user only, through an access
// list (the kernel's "system.posix_acl_access" form: a version, then entries
// of tag, permissions and id, ordered by tag). False where the file system
// keeps no access lists.
bool OpenToUserOnly(const std::string& folder, uid_t user) {
    constexpr std::uint32_t kNoId = 0xFFFFFFFFu;
    struct Entry {
        std::uint16_t tag;
        std::uint16_t permissions;
        std::uint32_t id;
    };
    const Entry entries[] = {
        {0x01, 7, kNoId},               // the owner
        {0x02, 7, std::uint32_t(user)}, // the one other user
        {0x04, 0, kNoId},               // the owning group
        {0x10, 7, kNoId},               // the mask
        {0x20, 0, kNoId},               // everyone else
    };
    std::string list;
    const auto put = [&list](std::uint32_t value) {
        for (int shift = 0; shift < 32; shift += 8) list.push_back(static_cast<char>(value >> shift & 0xFF));
    };
    put(2);  // the form's version
    for (const Entry& e : entries) {
        put(std::uint32_t(e.tag) | std::uint32_t(e.permissions) << 16);
        put(e.id);
    }
    if (chmod(folder.c_str(), 0700) != 0) return false;
    return setxattr(folder.c_str(), "system.posix_acl_access", list.data(), list.size(), 0) == 0;
}

}  // namespace

VServerWorkFolder::VServerWorkFolder(const std::string& systemUser) {
    namespace fs = boost::filesystem;
    const fs::path folder = fs::temp_directory_path() / fs::unique_path("trelvik-server-%%%%-%%%%");
    boost::system::error_code error;
    fs::create_directory(folder, error);
    if (error) throw std::runtime_error("Не удалось создать папку " + folder.string() + ": " + error.message());
    folder_ = folder.string();
    const passwd* server = getpwnam(systemUser.c_str());
    const bool serverGroup = server && chown(folder_.c_str(), uid_t(-1), server->pw_gid) == 0;
    if (!serverGroup && server && OpenToUserOnly(folder_, server->pw_uid)) {
        closed_ = true;
        return;
    }
    closed_ = serverGroup;
    if (chmod(folder_.c_str(), serverGroup ? 02770 : 02777) != 0) {
        const std::string reason = std::strerror(errno);
        fs::remove_all(folder, error);
        throw std::runtime_error("Не удалось открыть серверу папку " + folder.string() + ": " + reason);
    }
}

VServerWorkFolder::~VServerWorkFolder() {
    boost::system::error_code ignored;
    boost::filesystem::remove_all(folder_, ignored);
}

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
