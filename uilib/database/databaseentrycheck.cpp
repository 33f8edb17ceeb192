/*
 * Decides whether the texts of a database entry may be saved and builds the entry to save. The
 * caller looks for the file first and hands the answer to the check, which touches no disk itself.
 */
#include "uilib/database/databaseentrycheck.h"

#include <sys/stat.h>

#include <cerrno>

#include "baselib/text.h"

const wchar_t* const ENTRY_NAME_MISSING_TEXT = L"Необходимо ввести название базы";
const wchar_t* const ENTRY_FILE_MISSING_TEXT = L"Необходимо выбрать файл базы";
const wchar_t* const ENTRY_FOLDER_MISSING_TEXT = L"Необходимо выбрать папку поездок";
const wchar_t* const ENTRY_SEPARATOR_TEXT =
    L"Название базы, сервер, файл базы и папка поездок не могут содержать знак \";\"";
const wchar_t* const ENTRY_FILE_EXISTS_TEXT = L"Файл базы данных с заданным именем уже существует";

VFileVisibility LookForFile(const std::wstring& path) {
    struct stat info;
    if (stat(WStringToString(path).c_str(), &info) == 0) return VFileVisibility::Present;
    // These two errors prove that nothing is at the path; another error, such as a refused folder
    // search, leaves the question open.
    return errno == ENOENT || errno == ENOTDIR ? VFileVisibility::Absent : VFileVisibility::Unknown;
}

std::wstring CheckDatabaseEntryTexts(const VDatabaseEntry& texts, bool create, VFileVisibility file) {
    // The server has no such test: an empty one is valid and leaves the path alone as the
    // connection string.
    if (texts.name.empty()) return ENTRY_NAME_MISSING_TEXT;
    if (texts.databasePath.empty()) return ENTRY_FILE_MISSING_TEXT;
    if (texts.rideFolder.empty()) return ENTRY_FOLDER_MISSING_TEXT;
    for (const std::wstring* text : {&texts.name, &texts.server, &texts.databasePath, &texts.rideFolder}) {
        if (text->find(L';') != std::wstring::npos) return ENTRY_SEPARATOR_TEXT;
    }
    if (create && file == VFileVisibility::Present) return ENTRY_FILE_EXISTS_TEXT;
    return std::wstring();
}

VDatabaseEntry MakeSavedEntry(const VDatabaseEntry& given, const VDatabaseEntry& texts) {
    VDatabaseEntry saved(texts.name, texts.server, texts.databasePath, texts.rideFolder);
    // The four-text constructor sets both limits to NEVER, so without these copies a save would
    // lose the user's limits.
    saved.daysWithoutBackup = given.daysWithoutBackup;
    saved.daysWithoutCheck = given.daysWithoutCheck;
    return saved;
}
