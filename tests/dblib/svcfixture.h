#pragma once
// A small database on the local server for the service-manager tests.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "common/dbfixture.h"
#include "dblib/services/service.h"

namespace dbtest {

// The rows of ROUTES as "id name" texts, in id order.
std::vector<std::wstring> Routes(const std::string& path);
// The rows every fresh routes database holds.
const std::vector<std::wstring>& ExpectedRoutes();
// The database's shut-down mode as the server reports it (0: online).
int ShutdownMode(const std::string& path);
// Creates a database with the table ROUTES and its three rows on the local
// server.
void CreateRoutesDatabase(const std::string& path);

// A database with the table ROUTES and three rows on the local server, in a
// folder with Cyrillic letters in its name, and a service attached as SYSDBA.
class RoutesDatabase : public ::testing::Test {
protected:
    void SetUp() override;

    std::unique_ptr<ServerFolder> folder_;
    std::string source_;
    VIBService service_;
};

}  // namespace dbtest
