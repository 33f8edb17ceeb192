#pragma once
// A passport database of the test's own on the local server, for the tests of
// the backup, check and structure update.
#include <memory>
#include <string>

#include "common/dbsupport.h"
#include "dblib/dblib.h"

namespace ui_testing {

class ServerPassport {
public:
    // Made by the program's creation path as the program's user, in a folder
    // the server may write to.
    explicit ServerPassport(const std::string& fileName = "паспорт.fdb");
    ~ServerPassport();

    const std::string& Path() const { return path_; }
    const dbtest::ServerFolder& Folder() const { return folder_; }
    VIBDatabase& Db() { return *db_; }
    const std::shared_ptr<VIBDatabase>& Shared() { return db_; }
    // Runs the statement in a transaction of its own and commits it.
    void Run(const std::string& sql);
    // The first value of the query's first row as text.
    std::wstring Value(const std::string& sql);

private:
    dbtest::ServerFolder folder_;
    std::string path_;
    std::shared_ptr<VIBDatabase> db_;
};

}  // namespace ui_testing
