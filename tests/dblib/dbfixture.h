#pragma once
// Fresh Firebird databases for the tests, and a view of what the log got.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/test_support.h"
#include "dblib/database.h"

namespace dbtest {

// A temporary folder that the Firebird server may write to as well.
class ServerFolder {
public:
    explicit ServerFolder(const std::string& subfolder = "");
    const std::string& Path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }

private:
    testing_support::TempFolder folder_;
    std::string path_;
};

// Creates an empty database (UTF8 default character set) at the connection
// string ("/path" embedded, "localhost:/path" through the server) as SYSDBA.
void CreateEmptyDatabase(const std::string& connection);

// A new connection attached as SYSDBA with the program's role and client
// character set.
std::unique_ptr<VIBDatabase> AttachDatabase(const std::string& server, const std::string& path);

// The log records written from construction on, with the log showing every level.
class LogCapture {
public:
    LogCapture();
    std::vector<std::wstring> Lines(int level) const;
    std::vector<std::wstring> Lines() const;

private:
    std::uint64_t start_;
};

// The sql folder beside the test program, as the build lays it beside the
// program; the repository's own folder when the resources were not built.
std::string SqlFolder();

// A passport database made by the program's own creation path: Create as the
// program's user, then create.sql and insert.sql, each in a transaction of
// its own.
std::shared_ptr<VIBDatabase> CreatePassportDatabase(const std::string& server, const std::string& path);

// One fresh embedded database shared by the tests of a suite.
class SharedDatabase : public ::testing::Test {
protected:
    static void SetUpTestSuite();
    static void TearDownTestSuite();
    static VIBDatabase& Db() { return *database_; }
    // The same connection in the shared ownership that statements and helper
    // queries take.
    static std::shared_ptr<VIBDatabase> Shared() { return database_; }
    // Runs DDL or DML in a transaction of its own and commits it.
    static void Run(const std::string& sql);

    static std::unique_ptr<ServerFolder> folder_;
    static std::shared_ptr<VIBDatabase> database_;
};

// The shared database with a transaction of each test's own, rolled back
// after the test unless the test closed it.
class SharedDatabaseTransaction : public SharedDatabase {
protected:
    void SetUp() override { t_ = Db().StartTransaction(); }
    void TearDown() override {
        if (t_.IsActive()) Db().Rollback(t_);
    }
    // A new snapshot that sees what Run committed.
    void Renew() {
        Db().Rollback(t_);
        t_ = Db().StartTransaction();
    }

    VIBTransaction t_;
};

}  // namespace dbtest
