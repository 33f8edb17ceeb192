/*
 * Turns a database's location into a digest-named file and holds an exclusive flock on it for the
 * object's lifetime. The constructor never waits for a lock: it ends with file_ set (held), taken_
 * set (someone else holds it) or neither (no usable folder or file). The destructor undoes only
 * the first case.
 */
#include "dblib/services/databaselock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>
#include <cerrno>
#include <cstring>

#include "baselib/log.h"
#include "baselib/sha1.h"
#include "baselib/text.h"
#include "dblib/services/leftovers.h"
#include "dblib/services/service.h"

namespace {

// The lock file's name: the digest of the target's bytes.
std::string LockName(const VServerFile& target) {
    VSha1 digest;
    for (const char byte : VDatabaseLock::TargetKey(target)) digest.Update(byte);
    return "database-" + digest.Final() + ".lock";
}

}  // namespace

std::string VDatabaseLock::TargetKey(const VServerFile& target) {
    if (!IsLocalServer(target.host)) return target.host + ":" + target.path;
    const boost::filesystem::path path(target.path);
    boost::system::error_code error;
    // Only the folder is resolved, so the database file need not exist yet: with /data linked to
    // /srv, /data/a.fdb gives "localhost:/srv/a.fdb".
    const boost::filesystem::path folder = boost::filesystem::canonical(path.parent_path(), error);
    return "localhost:" + (error ? path : folder / path.filename()).string();
}

VDatabaseLock::VDatabaseLock(const VServerFile& target) {
    const int folder = OpenOwnTemporaryFolder();
    if (folder < 0) return;
    const std::string name = LockName(target);
    // A holder removes the file before it lets go: a lock counts only on the
    // file the name still leads to.
    for (int attempt = 0; attempt < 5 && file_ < 0 && !taken_; ++attempt) {
        const int fd = openat(folder, name.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0600);
        if (fd < 0) {
            GetLog().Write(VLogRecord(L"Файл блокировки " + StringToWString(name) + L" не открыт: " +
                                          StringToWString(std::strerror(errno)),
                                      2));
            break;
        }
        struct stat held {}, named {};
        if (fstat(fd, &held) != 0 || !S_ISREG(held.st_mode) || held.st_uid != geteuid()) {
            close(fd);
            break;
        }
        if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
            // flock belongs to the open file, so a second object in this same process is refused
            // too.
            taken_ = errno == EWOULDBLOCK;
            close(fd);
            break;
        }
        if (fstatat(folder, name.c_str(), &named, AT_SYMLINK_NOFOLLOW) == 0 && named.st_dev == held.st_dev &&
            named.st_ino == held.st_ino) {
            file_ = fd;
            path_ = name;
            // The destructor needs its own descriptor, as the local one is closed below.
            folder_ = dup(folder);
        } else {
            close(fd);
        }
    }
    close(folder);
}

VDatabaseLock::~VDatabaseLock() {
    if (file_ < 0) return;
    if (folder_ >= 0) {
        // Unlinking after the close could remove the name of a file another holder had just
        // locked, letting a third lock a new one.
        unlinkat(folder_, path_.c_str(), 0);
        close(folder_);
    }
    close(file_);
}
