/*
 * Answers where the local server may write and turns a refusal into a text for the user.
 * ServerWriteRefusal first reduces the typed text to a local path, then tests that path's folder.
 * Only a Refused verdict blocks; other results let the caller go on.
 */
#include "uilib/database/serverfolder.h"


#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>

#include "baselib/text.h"
#include "dblib/services.h"

const char* const LOCAL_SERVER_DATA_FOLDER = "/var/lib/firebird/3.0/data";

VServerWrite ServerCanWriteFolder(const std::string& folder, const std::string& systemUser) {
    // The octal 03 joins the write bit (2) and the search bit (1), as creating a file in a folder
    // needs both.
    return ServerRightsOn(folder, 03, true, VServerWrite::Refused, systemUser);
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
    // A bare "x.fdb" has no parent folder, so the current folder is tested.
    if (folder.empty()) folder = ".";
    if (ServerCanWriteFolder(folder, systemUser) != VServerWrite::Refused) return std::wstring();
    return L"Сервер Firebird работает от имени пользователя " + StringToWString(systemUser) +
           L" и не может записать файл в папку\n" + StringToWString(folder) +
           L"\nВыберите папку, в которую серверу разрешена запись (например, папку с правами записи для группы " +
           StringToWString(systemUser) + L").";
}
