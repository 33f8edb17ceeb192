#pragma once
// The checks of the restore and repair dialogs, without a window: which of
// the chosen files may be used, in the order the dialogs check them.
#include <functional>
#include <string>

#include "uilib/database/databaseentrycheck.h"

// How a file's presence is looked up (LookForFile on this computer).
using VFileLookup = std::function<VFileVisibility(const std::wstring& path)>;

// "Файл базы данных <path> уже существует." for a restore target this
// computer sees, a host of this machine before its path ("localhost:") left
// out; empty otherwise (a target it cannot see, or another host's, is left to
// the server, which never restores over an existing file).
std::wstring CheckRestoreTarget(const std::wstring& databasePath, const VFileLookup& look = LookForFile);

// The first refusal of the three repair files, in this order: the damaged
// file must exist, the temporary and the repaired file must not (each text
// followed by the path), and all three must differ (letter case counts).
// Empty when the files may be used. A file this computer cannot see passes
// the existence checks; the server decides about it.
std::wstring CheckRepairPaths(const std::wstring& damaged, const std::wstring& temporary, const std::wstring& repaired,
                              const VFileLookup& look = LookForFile);

// Refuses, before the server is asked, a local file that a check or repair
// cannot work on: throws std::runtime_error "<failed>, файл <path> не изменён:
// это не файл базы данных Firebird." for a file that is not a database, and
// "<failed>: файл <path> не найден." where there is no file. `failed` says in
// Russian what was not done ("Проверка БД не выполнена").
void RefuseUnusableDatabaseFile(const std::string& failed, const std::string& path);
