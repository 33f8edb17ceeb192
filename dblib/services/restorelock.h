#pragma once
// The hold of a restore on its target while it runs.
#include <string>

#include "dblib/services/databasefile.h"

// Keeps two restores of this user off one target: the server cannot keep a
// second restore off a file the first is making (the second one's look at
// the file takes the first one's database while it is shut down, and the
// first fails). The hold is a lock file in the user's own temporary folder
// (OpenOwnTemporaryFolder, dblib/services/leftovers.h), named by the bytes of
// the target as its server sees it (a file of this machine's server by its
// folder's real path, so that every spelling of the path is one target), and
// removed by its holder. No other user can make, hold or replace it; where
// that folder cannot serve, the restore runs without a hold (two restores
// into one file may then both fail, each told). Never throws.
class VRestoreTargetLock {
public:
    explicit VRestoreTargetLock(const VServerFile& target);
    ~VRestoreTargetLock();
    VRestoreTargetLock(const VRestoreTargetLock&) = delete;
    VRestoreTargetLock& operator=(const VRestoreTargetLock&) = delete;

    // Whether another restore of this user holds the target.
    bool IsTaken() const { return taken_; }

    // The target as the bytes that name its hold.
    static std::string TargetKey(const VServerFile& target);

private:
    // The lock file's name in the folder held open.
    std::string path_;
    int folder_ = -1;
    int file_ = -1;
    bool taken_ = false;
};
