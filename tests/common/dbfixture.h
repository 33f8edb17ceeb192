#pragma once
// Fresh Firebird databases for the tests. The folders, the passport database
// and the log view that other test executables share are in common/dbsupport.h.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/dbsupport.h"
#include "common/test_support.h"
#include "dblib/dblib.h"

namespace dbtest {

// Creates an empty database (UTF8 default character set) at the connection
// string ("/path" embedded, "localhost:/path" through the server) as SYSDBA.
void CreateEmptyDatabase(const std::string& connection);

// A new connection attached as SYSDBA with the program's role and client
// character set.
std::unique_ptr<VIBDatabase> AttachDatabase(const std::string& server, const std::string& path);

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
