#pragma once
// A small database on the local server for the service-manager tests.
#include <gtest/gtest.h>
#include <sys/types.h>

#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "common/dbfixture.h"
#include "common/dbsupport.h"
#include "dblib/services/service.h"

namespace dbtest {

// The rows of ROUTES as "id name" texts, in id order.
std::vector<std::wstring> Routes(const std::string& path);
// The rows every fresh routes database holds.
const std::vector<std::wstring>& ExpectedRoutes();
// Creates a database with the table ROUTES and its three rows on the local
// server.
void CreateRoutesDatabase(const std::string& path);

// The work folders of the local server in the folder (named
// "trelvik-server-...").
std::set<std::string> ServerWorkFolders(const std::string& folder);

// The temporary folder (TMPDIR) is another while this object lives.
class TemporaryFolderAt {
public:
    explicit TemporaryFolderAt(const std::string& folder);
    ~TemporaryFolderAt();
    TemporaryFolderAt(const TemporaryFolderAt&) = delete;
    TemporaryFolderAt& operator=(const TemporaryFolderAt&) = delete;

private:
    std::optional<std::string> was_;
};

// A folder that the server may write to and the test thread may not read,
// while this object lives: it belongs to the user the thread opens files as
// and gives its owner no rights and everyone else all of them. A root process
// opens files meanwhile as "nobody" on this thread (the file-system user;
// root's right to open any file goes with it). The folder is made when it is
// not there; what it holds stays as it is.
class UnreadableFolder {
public:
    explicit UnreadableFolder(const std::string& path);
    ~UnreadableFolder();
    UnreadableFolder(const UnreadableFolder&) = delete;
    UnreadableFolder& operator=(const UnreadableFolder&) = delete;

private:
    static constexpr uid_t Nobody = 65534;
    std::string path_;
    bool root_ = false;
};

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
