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
void GiveAttributesOf(const std::string& like, int written, const std::string& to) {
    const int original = open(like.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    int error = original < 0 || fstat(original, &info) != 0 ? errno : 0;
    // The record's mark stays on the copy until it has its name.
    if (error == 0 && (!CopyOwnerModeAndUserAttributes(original, written, LEFTOVER_MARK_ATTRIBUTE) ||
                       !CopyEveryAttribute(original, written, LEFTOVER_MARK_ATTRIBUTE)))
        error = errno;
    if (original >= 0) close(original);
    if (error == 0) return;
    fremovexattr(written, "system.posix_acl_access");
    fchmod(written, (info.st_mode & 0700) | 0600);
    GetLog().Write(VLogRecord(StringToWString("Файлу " + to + " не переданы владелец, права или атрибуты файла " + like +
                                              ": " + std::strerror(error) + "; файл открыт только его владельцу"),
                              2));
}

}  // namespace

void CopyOutAsUser(const std::string& from, const std::string& to, const std::string& like) {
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
    if (error == 0) GiveAttributesOf(like, written, to);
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
