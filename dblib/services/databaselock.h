#pragma once
// The hold of a restore, a repair or a check on its database while it runs.
#include <string>

#include "dblib/services/databasefile.h"

// Keeps two maintenance actions of this user off one database: the server
// cannot keep a second restore off a file the first is making (the second
// one's look at the file takes the first one's database while it is shut
// down, and the first fails), nor a second repair or a check off a database
// a repair shut down for its mend (the second one's attachment fails the
// first one's mend). The hold is a lock file in the user's own temporary
// folder (OpenOwnTemporaryFolder, dblib/services/leftovers.h), named by the
// bytes of the database as its server sees it (a file of this machine's
// server by its folder's real path, so that every spelling of the path is
// one database), and removed by its holder. No other user can make, hold or
// replace it; where that folder cannot serve, the action runs without a hold
// (two of them on one file may then both fail, each told). Another user's
// repair or check is told apart by what the server shows (ServerWorksOn,
// dblib/services/databasefile.h). Never throws.
class VDatabaseLock {
public:
    explicit VDatabaseLock(const VServerFile& target);
    ~VDatabaseLock();
    VDatabaseLock(const VDatabaseLock&) = delete;
    VDatabaseLock& operator=(const VDatabaseLock&) = delete;

    // Whether another action of this user holds the database.
    bool IsTaken() const { return taken_; }

    // The database as the bytes that name its hold.
    static std::string TargetKey(const VServerFile& target);

private:
    // The lock file's name in the folder held open.
    std::string path_;
    int folder_ = -1;
    int file_ = -1;
    bool taken_ = false;
};
