#pragma once
// The main window's decisions about a connected database, without a window:
// how its structure version is judged, which reminders are due and their
// questions, whether a chosen file is the open database's, and which user
// attaches to the local service manager for a restore.
#include <cstdint>
#include <string>

#include "dblib/services.h"

class VDatabaseEntry;
class VIBDatabase;
class VIBService;

// What the structure version of a database (-1: not connected) says.
enum class VStructureVerdict {
    NotConnected,
    // 999 and below: unusable.
    TooOld,
    // 1000 to 1399: the update is offered.
    Outdated,
    // 1400.
    Current,
    // Above 1400: the program is too old.
    TooNew,
};
VStructureVerdict JudgeStructureVersion(std::int32_t version);

// "Текущая база данных (версия N) устарела.\n".
std::wstring MakeOutdatedText(std::int32_t version);

// Judges the connection's structure version and shows the refusals (no
// connection, too old, too new; with showOutdated an outdated database too).
// True exactly when the update should be offered.
bool CheckDatabaseVersion(VIBDatabase& database, bool showOutdated);

// The reminders due for the connected database under the entry's limits.
struct VDueReminders {
    bool backup = false;
    std::int32_t daysSinceBackup = 0;
    bool check = false;
    // -1: no check recorded.
    std::int32_t daysSinceCheck = -1;
};
VDueReminders FindDueReminders(VIBDatabase& database, const VDatabaseEntry& entry);
// The questions of the two reminders.
std::wstring MakeBackupQuestion(std::int32_t daysSinceBackup);
std::wstring MakeCheckQuestion(std::int32_t daysSinceCheck);

// Whether the chosen file is the file the connection has open: the
// connection must be attached on this computer's server, and the two paths
// must lead to one file (compared by the file system, or as normalised
// absolute paths where this computer cannot look), whatever their texts.
bool IsOpenDatabaseFile(VIBDatabase& database, const std::string& chosenPath);

// Attaches the service to the local server for a restore of a backup of that
// class: as the program's user when the backup comes from an older server
// than the local one, otherwise as the administrator.
void AttachRestoreService(VIBService& service, VServerVersion backupClass);
