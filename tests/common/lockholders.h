#pragma once
// Who holds a lock on a file, as the system's lock table (/proc/locks) names
// them, for the message of a test that waits for the lock.
#include <sys/types.h>

#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct LockHolder {
    // The process that took the lock, or 0 where the table names none (a
    // lock of an open file description, a process outside this one's view).
    // A process given the lock's file by its taker holds it on after the
    // taker's end, under the taker's number.
    pid_t pid = 0;
    bool exclusive = false;
    // "FLOCK", "POSIX", "OFDLCK" or "LEASE".
    std::string kind;
};

// The locks held on the file of that device and inode, in the table's order;
// locks only waited for are not among them. Nothing when the table cannot be
// read.
std::optional<std::vector<LockHolder>> LockHolders(dev_t device, ino_t inode);

// A process for a message: "pid 123 (program its arguments)", or with
// "command line unknown" where it cannot be read, "no longer running" where
// the process is gone; "a process of unknown pid" for 0.
std::string ProcessText(pid_t pid);

// The holders of locks on the file at the path for a message, as the table
// shows them now: "held by pid 123 (…) exclusive, pid 456 (…) shared", "held
// by nobody", or "held by unknown holders: " and what kept them from being
// known.
std::string LockHoldersText(const std::string& path);

}  // namespace testing_support
