#include "dblib/services/serverworkfolder.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>
#include <cerrno>
#include <cstring>
#include <stdexcept>

const char* const SERVER_SYSTEM_USER = "firebird";

VServerWorkFolder::VServerWorkFolder(const std::string& systemUser) {
    namespace fs = boost::filesystem;
    const fs::path folder = fs::temp_directory_path() / fs::unique_path("trelvik-server-%%%%-%%%%");
    boost::system::error_code error;
    fs::create_directory(folder, error);
    if (error) throw std::runtime_error("Не удалось создать папку " + folder.string() + ": " + error.message());
    folder_ = folder.string();
    const passwd* server = getpwnam(systemUser.c_str());
    const bool serverGroup = server && chown(folder_.c_str(), uid_t(-1), server->pw_gid) == 0;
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
