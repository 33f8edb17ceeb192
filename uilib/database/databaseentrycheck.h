#pragma once
// What the database-entry dialog decides about the texts it saves, without a
// window: the refusals in their order, whether the database file is on this
// computer, and the entry a save gives.
#include <string>

#include "uilib/database/databaselist.h"

// Whether this computer sees a file at a path. A path in a folder that this
// user may not search (the local server's data folder, mode 0770, for a user
// outside the server's group) is Unknown: the file may well be there for the
// server.
enum class VFileVisibility { Present, Absent, Unknown };
VFileVisibility LookForFile(const std::wstring& path);

// The refusals of a save, in the order they are checked.
extern const wchar_t* const ENTRY_NAME_MISSING_TEXT;    // "Необходимо ввести название базы"
extern const wchar_t* const ENTRY_FILE_MISSING_TEXT;    // "Необходимо выбрать файл базы"
extern const wchar_t* const ENTRY_FOLDER_MISSING_TEXT;  // "Необходимо выбрать папку поездок"
// The list's text form separates fields with ";", so no text may hold one.
extern const wchar_t* const ENTRY_SEPARATOR_TEXT;
extern const wchar_t* const ENTRY_FILE_EXISTS_TEXT;     // "Файл базы данных с заданным именем уже существует"

// The first refusal for the four texts, or the empty text when they pass. In
// create mode a file that this computer sees is refused; a file it cannot
// see is left to the server, which never creates over an existing file.
std::wstring CheckDatabaseEntryTexts(const VDatabaseEntry& texts, bool create, VFileVisibility file);

// The connection is tried only for a file that this computer sees.
inline bool ShouldTestConnection(VFileVisibility file) { return file == VFileVisibility::Present; }

// The saved entry: the four texts, with the reminder limits of the entry the
// dialog was given.
VDatabaseEntry MakeSavedEntry(const VDatabaseEntry& given, const VDatabaseEntry& texts);
