/*
 * Makes and reads back the small ROUTES database, and changes the process's temporary folder or
 * the thread's file rights for the life of an object. RoutesDatabase::SetUp creates the database,
 * reads it through a second connection and attaches the service last. The database functions
 * disconnect before they return, so on success they leave no connection of their own to the file.
 * The two guard classes undo their change in the destructor.
 */
#include "svcfixture.h"

#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <boost/filesystem.hpp>
#include <cerrno>
#include <cstdlib>
#include <stdexcept>

namespace dbtest {

std::vector<std::wstring> Routes(const std::string& path) {
    auto db = AttachDatabase("localhost", path);
    VIBTransaction t = db->StartTransaction();
    VIBDataHandlerParameter rows;
    db->Query(t, "select ID, NAME from ROUTES order by ID", rows);
    std::vector<std::wstring> result;
    for (size_t r = 0; r < rows.GetRowCount(); ++r) {
        // The same form as in ExpectedRoutes: ID 1 gives "1 путь 1".
        result.push_back(rows.GetValue(r, 0).AsString() + L" " + rows.GetValue(r, 1).AsString());
    }
    db->Commit(t);
    db->Disconnect();
    return result;
}

const std::vector<std::wstring>& ExpectedRoutes() {
    static const std::vector<std::wstring> routes = {L"1 путь 1", L"2 путь 2", L"3 путь 3"};
    return routes;
}

void CreateRoutesDatabase(const std::string& path) {
    CreateEmptyDatabase("localhost:" + path);
    auto db = AttachDatabase("localhost", path);
    VIBTransaction t = db->StartTransaction();
    db->ExecuteImmediate(t, "create table ROUTES (ID integer not null primary key, NAME varchar(40))");
    // Firebird lets statements use a new table only after its creation is committed, so the
    // inserts get a transaction of their own.
    db->Commit(t);
    t = db->StartTransaction();
    for (int i = 1; i <= 3; ++i) {
        db->ExecuteImmediate(t, L"insert into ROUTES values (" + std::to_wstring(i) + L", 'путь " + std::to_wstring(i) + L"')");
    }
    db->Commit(t);
    db->Disconnect();
}

std::set<std::string> ServerWorkFolders(const std::string& folder) {
    std::set<std::string> names;
    // rfind from position 0 can match only at the start, so this tests for a prefix. Subfolders
    // are not searched.
    for (const auto& entry : boost::filesystem::directory_iterator(folder))
        if (entry.path().filename().string().rfind("trelvik-server-", 0) == 0)
            names.insert(entry.path().filename().string());
    return names;
}

TemporaryFolderAt::TemporaryFolderAt(const std::string& folder) {
    // Copied before setenv, which may invalidate the pointer. An empty was_ means that TMPDIR was
    // not set, and the destructor then removes it.
    if (const char* was = std::getenv("TMPDIR")) was_ = was;
    setenv("TMPDIR", folder.c_str(), 1);
}

TemporaryFolderAt::~TemporaryFolderAt() {
    if (was_) setenv("TMPDIR", was_->c_str(), 1);
    else unsetenv("TMPDIR");
}

UnreadableFolder::UnreadableFolder(const std::string& path) : path_(path) {
    if (mkdir(path.c_str(), 0777) != 0 && errno != EEXIST) throw std::runtime_error("cannot make " + path);
    // The umask may have narrowed the mode given to mkdir, and a folder that was already there
    // keeps its old one.
    chmod(path.c_str(), 0777);
    if (geteuid() == 0) {
        if (chown(path.c_str(), Nobody, Nobody) != 0) throw std::runtime_error("cannot give away " + path);
        setfsuid(Nobody);
        // setfsuid reports no failure. A call with the invalid id -1 changes nothing and returns
        // the current user, which shows whether the switch worked.
        if (setfsuid(uid_t(-1)) != Nobody) throw std::runtime_error("cannot open files as nobody");
        root_ = true;
    }
    // The owner's bits decide for the owner even when others have more rights, so 0007 shuts out
    // this thread alone among users outside the group. The chmod works after the switch because
    // the folder already belongs to Nobody.
    chmod(path.c_str(), 0007);
}

UnreadableFolder::~UnreadableFolder() {
    if (root_) setfsuid(0);
    chmod(path_.c_str(), 0777);
}

void RoutesDatabase::SetUp() {
    folder_ = std::make_unique<ServerFolder>("Базы и копии");
    source_ = folder_->File("исходная.fdb");
    CreateRoutesDatabase(source_);
    // A fatal failure in SetUp keeps the test body from running on a database with wrong rows.
    ASSERT_EQ(Routes(source_), ExpectedRoutes());
    service_.Attach("localhost", DefaultAdminUser, DefaultAdminPassword);
}

}  // namespace dbtest
