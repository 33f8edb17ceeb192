#include "uilib/database/serverfolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <vector>

#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include "baselib/fileattributes.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "dblib/services.h"

const char* const LOCAL_SERVER_DATA_FOLDER = "/var/lib/firebird/3.0/data";

VServerWrite ServerCanWriteFolder(const std::string& folder, const std::string& systemUser) {
    return ServerRightsOn(folder, 03, true, VServerWrite::Refused, systemUser);
}

namespace {

// Gives the written copy what the user's file carries (CopyOutAsUser); where
// the system refuses, closes it to all but its owner and logs why.
void GiveAttributesOf(int like, const std::string& likePath, int written, const std::string& to) {
    struct stat info {};
    int error = like < 0 ? EBADF : fstat(like, &info) != 0 ? errno : 0;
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
    GetLog().Write(VLogRecord(StringToWString("Файлу " + to + " не переданы владелец, права или атрибуты файла " +
                                              likePath + ": " + std::strerror(error) +
                                              "; файл открыт только его владельцу"),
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
