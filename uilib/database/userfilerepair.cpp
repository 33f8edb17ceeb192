/*
 * Refuses a file that is no database, then runs the repair on narrow copies of the three paths and
 * turns its VException or standard exception into a single std::runtime_error with a Russian
 * sentence.
 */
#include "uilib/database/userfilerepair.h"

#include <stdexcept>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "dblib/services.h"
#include "uilib/database/maintenancepaths.h"

void RepairUserDatabase(VIBService& service, const std::wstring& damaged, const std::wstring& temporary,
                        const std::wstring& repaired) {
    const std::string damagedPath = WStringToString(damaged);
    RefuseUnusableDatabaseFile("Исправление БД не выполнено", damagedPath);
    // The server's mend of the file itself changes it.
    bool inPlace = false;
    // Captures by reference, so the wording follows the value inPlace has when a handler calls it,
    // after RepairDatabase may have set it.
    const auto fail = [&] {
        return inPlace ? "Исправление БД " + damagedPath + " не выполнено. "
                       : "Исправление БД не выполнено, файл " + damagedPath + " не изменён: ";
    };
    try {
        RepairDatabase(service, damagedPath, WStringToString(temporary), WStringToString(repaired), &inPlace);
    } catch (const VException& e) {
        // The server's and the connection's errors are not standard exceptions.
        throw std::runtime_error(fail() + WStringToString(e.GetText()));
    } catch (const std::exception& e) {
        throw std::runtime_error(fail() + e.what());
    }
}
