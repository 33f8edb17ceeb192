/*
 * Decides whether the files chosen for a restore or repair may be used. The two path checks return
 * a refusal text, empty for no objection, and take the lookup as a parameter, so a caller can put
 * its own answers in place of the disk. RefuseUnusableDatabaseFile judges the file's content
 * instead and reports by throwing.
 */
#include "uilib/database/maintenancepaths.h"

#include <stdexcept>

#include "baselib/text.h"
#include "dblib/dblib.h"
#include "dblib/services.h"
#include "uilib/database/serverfolder.h"

std::wstring CheckRestoreTarget(const std::wstring& databasePath, const VFileLookup& look) {
    const std::string local = LocalServerPath(WStringToString(databasePath));
    if (local.empty() || look(StringToWString(local)) != VFileVisibility::Present) return std::wstring();
    return L"Файл базы данных " + databasePath + L" уже существует.";
}

std::wstring CheckRepairPaths(const std::wstring& damaged, const std::wstring& temporary, const std::wstring& repaired,
                              const VFileLookup& look) {
    if (look(damaged) == VFileVisibility::Absent) return L"Файл поврежденной БД не существует:\n" + damaged;
    if (look(temporary) == VFileVisibility::Present) return L"Временный файл уже существует:\n" + temporary;
    if (look(repaired) == VFileVisibility::Present) return L"Файл восстановленной БД уже существует:\n" + repaired;
    // Catches equal names that the lookups let through: a temporary and a repaired file both set
    // to a new /data/a.fdb are not Present, so only this comparison refuses them.
    if (damaged == temporary || damaged == repaired || temporary == repaired) {
        return L"Все три файла должны быть разными!";
    }
    return std::wstring();
}

void RefuseUnusableDatabaseFile(const std::string& failed, const std::string& path) {
    switch (FindFileContent(LocateServerFile(LocalServer, path))) {
        case VFileContent::Other:
            throw std::runtime_error(failed + ", файл " + path + " не изменён: это не файл базы данных Firebird.");
        case VFileContent::Missing:
            throw std::runtime_error(failed + ": файл " + path + " не найден.");
        // Unknown passes like Database, since only a definite finding may refuse.
        case VFileContent::Database:
        case VFileContent::Unknown:
            break;
    }
}
