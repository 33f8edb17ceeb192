#include "uilib/database/userfilerepair.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <boost/filesystem/operations.hpp>
#include <boost/filesystem/path.hpp>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <system_error>
#include <vector>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "dblib/services.h"
#include "uilib/database/maintenancepaths.h"
#include "uilib/database/serverfolder.h"

namespace {

// Whether the error is a disk's or a user's quota's that has no room left.
bool NoRoom(int error) { return error == ENOSPC || error == EDQUOT || error == EFBIG; }

// The repair's files in a work folder: the copy, the server's backup of it
// and the database restored from that, each at most the damaged file's size.
constexpr std::uint64_t kRepairFiles = 3;

// Why the place has too little room for the repair's files of a database of
// `bytes`; empty where it has room or its room is not known.
std::string TooLittleRoom(const std::string& place, std::uint64_t bytes) {
    struct statvfs info {};
    if (statvfs(place.c_str(), &info) != 0) return std::string();
    const std::uint64_t free = std::uint64_t(info.f_bavail) * info.f_frsize;
    if (free >= kRepairFiles * bytes) return std::string();
    return place + ": мало места: для копии БД, резервной копии и исправленной БД нужно " +
           std::to_string(kRepairFiles * bytes / 1048576 + 1) + " МБ, свободно " + std::to_string(free / 1048576) +
           " МБ";
}

// Closes the file on every way out.
struct VOpenFile {
    int file = -1;
    ~VOpenFile() {
        if (file >= 0) close(file);
    }
};

// Copies the damaged file into a work folder of the server's (VServerWorkFolder)
// and gives the copy's path. A place whose disk has no room for the repair's
// files (the copy, the server's backup and the restored database), or
// where the server finds no file at the copy's path (a server with a /tmp of
// its own), is passed over for the next, and the log says why.
std::string CopyWhereTheServerSees(VIBService& service, const std::string& damaged, std::uint64_t bytes,
                                   std::unique_ptr<VServerWorkFolder>& folder) {
    std::vector<std::string> places = WorkFolderPlaces();
    std::vector<std::string> passed;
    for (;;) {
        try {
            if (places.empty()) throw std::runtime_error("Не удалось скопировать файл " + damaged + " для сервера Firebird");
            folder = std::make_unique<VServerWorkFolder>(SERVER_SYSTEM_USER, places);
        } catch (const std::exception& e) {
            std::string reasons;
            for (const std::string& reason : passed) reasons += "; " + reason;
            throw std::runtime_error(e.what() + reasons);
        }
        const std::string place = boost::filesystem::path(folder->Path()).parent_path().string();
        std::string reason = TooLittleRoom(place, bytes);
        if (reason.empty()) {
            try {
                const std::string copy = folder->CopyIn(damaged, "damaged.fdb");
                if (!ServerFindsNoFile(service.server, copy, DefaultAdminUser, DefaultAdminPassword)) return copy;
                reason = place + ": сервер Firebird не видит файлов этой папки (у него своя временная папка)";
            } catch (const std::system_error& e) {
                if (!NoRoom(e.code().value())) throw;
                reason = place + ": " + e.what();
            }
        }
        GetLog().Write(VLogRecord(L"Папка для исправления БД не используется: " + StringToWString(reason), 3));
        passed.push_back(reason);
        folder.reset();
        const size_t before = places.size();
        places.erase(std::remove(places.begin(), places.end(), place), places.end());
        if (places.size() == before) places.clear();
    }
}

}  // namespace

void RepairUserDatabase(VIBService& service, const std::wstring& damaged, const std::wstring& temporary,
                        const std::wstring& repaired) {
    const std::string damagedPath = WStringToString(damaged);
    RefuseUnusableDatabaseFile("Исправление БД не выполнено", damagedPath);
    // The server works on the files where they are only where it may write
    // their folders, may read and write the damaged file by its bits, and
    // sees it (not a /tmp of its own).
    if (ServerWriteRefusal(damaged).empty() && ServerWriteRefusal(temporary).empty() &&
        ServerWriteRefusal(repaired).empty() &&
        (LocalServerPath(damagedPath).empty() ||
         ServerRightsOn(LocalServerPath(damagedPath), 06, false, VServerWrite::Refused) != VServerWrite::Refused) &&
        !ServerFindsNoFile(service.server, damagedPath, DefaultAdminUser, DefaultAdminPassword)) {
        LeadServerFailures("Исправление БД " + damagedPath + " не выполнено.", [&] {
            RepairDatabase(service, damagedPath, WStringToString(temporary), WStringToString(repaired));
        });
        return;
    }
    const std::string fail = "Исправление БД не выполнено, файл " + damagedPath + " не изменён: ";
    // What the repaired file is to carry is taken from the file copied, not
    // from whatever another user may put at its name during the server's work.
    VOpenFile like;
    like.file = open(damagedPath.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info {};
    if (like.file < 0 || fstat(like.file, &info) != 0)
        throw std::runtime_error(fail + std::strerror(errno));
    try {
        std::unique_ptr<VServerWorkFolder> folder;
        const std::string workDamaged = CopyWhereTheServerSees(service, damagedPath, std::uint64_t(info.st_size), folder);
        const std::string workTemporary = folder->Path() + "/temporary.fbk";
        const std::string workRepaired = folder->Path() + "/repaired.fdb";
        try {
            RepairDatabase(service, workDamaged, workTemporary, workRepaired);
        } catch (...) {
            // The backup the server managed to make is the user's to keep;
            // the repair's own failure is the one to report.
            try {
                if (boost::filesystem::exists(workTemporary))
                    CopyOutAsUser(workTemporary, WStringToString(temporary), like.file, damagedPath);
            } catch (const std::exception& e) {
                GetLog().Write(VLogRecord(StringToWString(e.what()), 1));
            }
            throw;
        }
        CopyOutAsUser(workRepaired, WStringToString(repaired), like.file, damagedPath);
    } catch (const VException& e) {
        // The server's and the connection's errors are not standard exceptions.
        throw std::runtime_error(fail + WStringToString(e.GetText()));
    } catch (const std::exception& e) {
        throw std::runtime_error(fail + e.what());
    }
}
