#include "uilib/database/userfilerepair.h"

#include <boost/filesystem/operations.hpp>
#include <stdexcept>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "dblib/services.h"
#include "uilib/database/maintenancepaths.h"
#include "uilib/database/serverfolder.h"

void RepairUserDatabase(VIBService& service, const std::wstring& damaged, const std::wstring& temporary,
                        const std::wstring& repaired) {
    const std::string damagedPath = WStringToString(damaged);
    RefuseUnusableDatabaseFile("Исправление БД не выполнено", damagedPath);
    if (ServerWriteRefusal(damaged).empty() && ServerWriteRefusal(temporary).empty() &&
        ServerWriteRefusal(repaired).empty()) {
        LeadServerFailures("Исправление БД " + damagedPath + " не выполнено.", [&] {
            RepairDatabase(service, damagedPath, WStringToString(temporary), WStringToString(repaired));
        });
        return;
    }
    const std::string fail = "Исправление БД не выполнено, файл " + WStringToString(damaged) + " не изменён: ";
    try {
        const VServerWorkFolder folder;
        const std::string workDamaged = folder.CopyIn(WStringToString(damaged), "damaged.fdb");
        const std::string workTemporary = folder.Path() + "/temporary.fbk";
        const std::string workRepaired = folder.Path() + "/repaired.fdb";
        try {
            RepairDatabase(service, workDamaged, workTemporary, workRepaired);
        } catch (...) {
            // The backup the server managed to make is the user's to keep;
            // the repair's own failure is the one to report.
            try {
                if (boost::filesystem::exists(workTemporary)) CopyOutAsUser(workTemporary, WStringToString(temporary));
            } catch (const std::exception& e) {
                GetLog().Write(VLogRecord(StringToWString(e.what()), 1));
            }
            throw;
        }
        CopyOutAsUser(workRepaired, WStringToString(repaired));
    } catch (const VException& e) {
        // The server's and the connection's errors are not standard exceptions.
        throw std::runtime_error(fail + WStringToString(e.GetText()));
    } catch (const std::exception& e) {
        throw std::runtime_error(fail + e.what());
    }
}
