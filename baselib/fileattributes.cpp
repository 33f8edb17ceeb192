#include "baselib/fileattributes.h"

#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>

namespace {

const char kAccessList[] = "system.posix_acl_access";

bool IsUserAttribute(const std::string& name) { return name.rfind("user.", 0) == 0; }

// Whether both files have the attribute with the same value: it is not
// written again (a read-only file would refuse a user's attribute).
bool Alike(int from, int to, const std::string& name) {
    std::vector<char> mine;
    std::vector<char> theirs;
    return ReadFileAttribute(from, name, mine) && ReadFileAttribute(to, name, theirs) && mine == theirs;
}

// Copies the extended attribute from one file to another.
bool CopyAttribute(int from, int to, const std::string& name) {
    std::vector<char> value;
    return ReadFileAttribute(from, name, value) && ::fsetxattr(to, name.c_str(), value.data(), value.size(), 0) == 0;
}

bool Holds(const std::vector<std::string>& names, const std::string& name) {
    return std::find(names.begin(), names.end(), name) != names.end();
}

}  // namespace

bool ReadFileAttribute(int file, const std::string& name, std::vector<char>& value) {
    for (;;) {
        const ssize_t size = ::fgetxattr(file, name.c_str(), nullptr, 0);
        if (size < 0) {
            value.clear();
            return false;
        }
        value.resize(static_cast<std::size_t>(size));
        const ssize_t got = size == 0 ? 0 : ::fgetxattr(file, name.c_str(), value.data(), value.size());
        if (got < 0 && errno == ERANGE) continue;
        if (got < 0) {
            value.clear();
            return false;
        }
        value.resize(static_cast<std::size_t>(got));
        return true;
    }
}

bool ListFileAttributes(int file, std::vector<std::string>& names) {
    names.clear();
    std::vector<char> list;
    for (;;) {
        const ssize_t size = ::flistxattr(file, nullptr, 0);
        if (size < 0) return errno == ENOTSUP;
        list.resize(static_cast<std::size_t>(size));
        const ssize_t got = size == 0 ? 0 : ::flistxattr(file, list.data(), list.size());
        if (got < 0 && errno == ERANGE) continue;
        if (got < 0) return false;
        for (std::size_t at = 0; at < static_cast<std::size_t>(got);) {
            const std::string name(list.data() + at);
            at += name.size() + 1;
            if (!name.empty()) names.push_back(name);
        }
        return true;
    }
}

bool CopyOwnerModeAndUserAttributes(int from, int to, const std::string& kept) {
    struct stat st {};
    struct stat made {};
    if (::fstat(from, &st) != 0 || ::fstat(to, &made) != 0) return false;
    // The owner first: giving a file away clears its set-id bits.
    if ((made.st_uid != st.st_uid || made.st_gid != st.st_gid) &&
        ::fchown(to, made.st_uid == st.st_uid ? static_cast<uid_t>(-1) : st.st_uid,
                 made.st_gid == st.st_gid ? static_cast<gid_t>(-1) : st.st_gid) != 0)
        return false;
    std::vector<std::string> attributes;
    std::vector<std::string> had;
    if (!ListFileAttributes(from, attributes) || !ListFileAttributes(to, had)) return false;
    // Given again after the file changed: one it no longer has goes.
    for (const std::string& attribute : had)
        if (IsUserAttribute(attribute) && attribute != kept && !Holds(attributes, attribute) &&
            ::fremovexattr(to, attribute.c_str()) != 0 && errno != ENODATA)
            return false;
    for (const std::string& attribute : attributes)
        if (IsUserAttribute(attribute) && attribute != kept && !CopyAttribute(from, to, attribute)) return false;
    // The user's attributes while the copy is still writable (a read-only
    // list or bits would refuse them), then the access list before the
    // permission bits: bits set over a list the
    // folder gave would widen its mask, and bits of a file with a list of its
    // own (whose group bits are the list's mask) would open the file to its
    // whole group until the list came. Given at once, the list sets the bits
    // with it.
    if (::fgetxattr(from, kAccessList, nullptr, 0) >= 0) {
        if (!CopyAttribute(from, to, kAccessList)) return false;
    } else if (errno != ENODATA && errno != ENOTSUP) {
        return false;
    } else if (::fremovexattr(to, kAccessList) != 0 && errno != ENODATA && errno != ENOTSUP) {
        return false;
    }
    if (::fchmod(to, st.st_mode & 07777) != 0 || ::fstat(to, &made) != 0) return false;
    // The system may drop a bit without a word (a set-group bit of a group
    // not the user's).
    if (made.st_uid != st.st_uid || made.st_gid != st.st_gid || (made.st_mode & 07777) != (st.st_mode & 07777)) {
        errno = EPERM;
        return false;
    }
    return true;
}

bool CopyEveryAttribute(int from, int to, const std::string& kept) {
    std::vector<std::string> attributes;
    std::vector<std::string> had;
    if (!ListFileAttributes(from, attributes) || !ListFileAttributes(to, had)) return false;
    for (const std::string& attribute : had)
        if (attribute != kept && !Holds(attributes, attribute) && ::fremovexattr(to, attribute.c_str()) != 0 &&
            errno != ENODATA)
            return false;
    for (const std::string& attribute : attributes)
        if (attribute != kept && !Alike(from, to, attribute) && !CopyAttribute(from, to, attribute)) return false;
    return true;
}
