#include "common/dbsupport.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <stdexcept>

#include "baselib/log.h"
#include "dblib/passportcreation.h"

namespace dbtest {

namespace {

void OpenToServer(const std::string& path) {
    chmod(path.c_str(), 0777);
    if (getuid() == 0) {
        if (const passwd* user = getpwnam("firebird")) {
            if (chown(path.c_str(), user->pw_uid, user->pw_gid) != 0) {
                // chmod above already lets the server in.
            }
        }
    }
}

bool IsFolder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

ServerFolder::ServerFolder(const std::string& subfolder) : folder_("trelvik-db") {
    path_ = folder_.Path();
    OpenToServer(path_);
    if (!subfolder.empty()) path_ = MakeFolder(subfolder);
}

std::string ServerFolder::MakeFolder(const std::string& name) const {
    const std::string path = File(name);
    if (mkdir(path.c_str(), 0777) != 0) throw std::runtime_error("cannot make " + path);
    OpenToServer(path);
    return path;
}

std::string SqlFolder() {
    char exe[PATH_MAX] = {0};
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    if (n > 0) {
        std::string folder(exe, size_t(n));
        folder = folder.substr(0, folder.rfind('/')) + "/sql";
        if (IsFolder(folder)) return folder;
    }
    return testing_support::DataFolder() + "/../../../sql";
}

std::shared_ptr<VIBDatabase> CreatePassportDatabase(const std::string& server, const std::string& path) {
    auto db = std::make_shared<VIBDatabase>();
    ::CreatePassportDatabase(*db, server, path, SqlFolder());
    return db;
}


}  // namespace dbtest
