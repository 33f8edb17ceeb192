#pragma once
// Database support shared by the test executables: folders the Firebird
// server may write to, passport databases made by the program's creation
// scripts, and a view of what the log got.
#include <memory>
#include <string>
#include <vector>

#include "common/test_support.h"
#include "dblib/dblib.h"

namespace dbtest {

// A temporary folder that the Firebird server may write to as well.
class ServerFolder {
public:
    explicit ServerFolder(const std::string& subfolder = "");
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    // Makes a folder of that name inside, which the server may write to as
    // well; returns its path.
    std::string MakeFolder(const std::string& name) const;

private:
    testing_support::TempFolder folder_;
    std::string path_;
};

// A folder on a disk of its own of the given size that the server may write,
// to show what a full disk does: a tmpfs mounted in a ServerFolder. Where this
// process may not mount one (it takes root), Mounted() is false and the folder
// is an ordinary one. The disk is let go (lazily, should the server still
// hold a file there) and the folder removed with this object.
class SmallServerDisk {
public:
    explicit SmallServerDisk(size_t bytes);
    ~SmallServerDisk();
    SmallServerDisk(const SmallServerDisk&) = delete;
    SmallServerDisk& operator=(const SmallServerDisk&) = delete;

    bool Mounted() const { return mounted_; }
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    ServerFolder folder_;
    std::string path_;
    bool mounted_ = false;
};

// A user of the local server under a name of this run's own: the prefix
// (which starts with "TRELVIK_", at most 14 characters), the process id, a tag of its PID namespace
// and a random part, upper case, at most 31 characters, with a random password of its own. Whatever
// the test did with it (nothing, added it, dropped it), the user is dropped
// from the server with this object (DropDatabaseUser, which waits while
// another process changes the server's users): runs beside this one share
// the server. A drop the server refuses for another reason fails the test.
// The first such object of a process drops the users of runs that ended
// without (DropServerUsersOfEndedRuns).
class ServerUserName {
public:
    explicit ServerUserName(const std::string& prefix);
    ~ServerUserName();
    ServerUserName(const ServerUserName&) = delete;
    ServerUserName& operator=(const ServerUserName&) = delete;

    const std::string& Name() const { return name_; }
    std::wstring WName() const;
    const std::wstring& Password() const { return password_; }
    // Adds the user, not an administrator, with the password, waiting as
    // the drop does; failures are thrown.
    void Add(const std::wstring& password) const;

private:
    std::string name_;
    std::wstring password_;
};

// Drops from the local server every user named as ServerUserName names them
// whose process has ended (a run killed half-way left it), of runs in this
// process's PID namespace only; what cannot be
// dropped is told on standard error.
void DropServerUsersOfEndedRuns();

// A database on the local server whose restore stops at its last step, as a
// restore that meets a broken constraint does: a unique index on an
// expression holds distinct values as stored, but the function it calls was
// changed afterwards to give one value for every row, so that the restore
// cannot activate the index. Its table T holds two rows.
void CreateDatabaseWhoseRestoreFails(const std::string& path);

// The modes of a database shut down (and online).
enum class Shutdown { Online, Multi, Single, Full };
// Shuts the database on the local server down at once in the mode as its
// administrator would (gfix -shut <mode> -force 0), or brings it back online;
// failures are thrown (VServiceFailure).
void SetShutdownMode(const std::string& path, Shutdown mode);
// The database's shut-down mode as the server reports it to the
// administrator (0: online, then as Shutdown numbers them).
int ShutdownMode(const std::string& path);
// Whether the database is shut down in the mode or a stricter one: the server
// refuses to shut it down so again.
bool ShutDownAtLeast(const std::string& path, Shutdown mode);

using LogCapture = testing_support::LogCapture;

// The sql folder beside the test program, as the build lays it beside the
// program; the repository's own folder when the resources were not built.
std::string SqlFolder();

// A passport database made by the program's own creation path
// (dblib/scripts/passportcreation.h) with the scripts of SqlFolder().
std::shared_ptr<VIBDatabase> CreatePassportDatabase(const std::string& server, const std::string& path);

// The variable that names the test run's passport template: a database made
// once per run by the run's first step (the program passport_template), which
// NewPassportDatabase copies.
extern const char* const kPassportTemplateVariable;  // "TRELVIK_PASSPORT_TEMPLATE"

// Makes the passport template at the path by CreatePassportDatabase on the
// embedded engine, detached, and puts it in place of an older file of that
// name at once (a copy being taken of the older one goes on whole).
void MakePassportTemplate(const std::string& path);

// A passport database as CreatePassportDatabase leaves it, made in a fraction
// of its time: a copy of the run's template (of one made by this process on
// first use when the variable names none), opened to the server as a created
// database is, with a database id of its own, attached as the program's user.
// The path must not exist. Failures are thrown.
std::shared_ptr<VIBDatabase> NewPassportDatabase(const std::string& server, const std::string& path);

// One passport database per process on the embedded engine, made by
// NewPassportDatabase in a temporary folder on first use and detached at
// the end of the run. Null when it could not be made: the first call adds
// the reason to the test's failures.
std::shared_ptr<VIBDatabase> SharedPassportDatabase();

// A passport database of a test file's own: made by NewPassportDatabase on
// the embedded engine at the first Get, with the rows stored in one
// transaction, shared by the file's suites and detached at the end of the
// run. Made as a static object of the file.
class PassportDatabaseWithRows {
public:
    PassportDatabaseWithRows(std::string fileName, std::vector<std::wstring> rows);
    // Null when it could not be made or a row was refused: the first call
    // adds the reason to the test's failures.
    std::shared_ptr<VIBDatabase> Get();
    // Detaches the database and removes its folder.
    void Release();

private:
    std::string fileName_;
    std::vector<std::wstring> rows_;
    bool tried_ = false;
    std::unique_ptr<ServerFolder> folder_;
    std::shared_ptr<VIBDatabase> database_;
};

}  // namespace dbtest
