/*
 * Builds a passport database for the tests: it creates the database, makes sure the connection is
 * open, and runs the scripts from the SQL folder over it.
 */
#include "common/db/passportdb.h"

#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include "common/test_support.h"

namespace dbtest {

namespace {

bool IsFolder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

std::string SqlFolder() {
    char exe[PATH_MAX] = {0};
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    if (n > 0) {
        std::string folder(exe, size_t(n));
        // A test program at /b/tests/run looks for /b/tests/sql first.
        folder = folder.substr(0, folder.rfind('/')) + "/sql";
        if (IsFolder(folder)) return folder;
    }
    return testing_support::DataFolder() + "/../../../sql";
}

std::shared_ptr<VIBDatabase> CreatePassportDatabase(const std::string& server, const std::string& path) {
    auto db = std::make_shared<VIBDatabase>();
    db->Create(server.c_str(), path.c_str(), "ZEMT7", "KULMA");
    // Connect keeps its rule that an empty server is a missing parameter.
    if (!db->IsConnected()) db->Attach(true);
    // The order matters: create.sql is committed before insert.sql starts in a new transaction.
    for (const char* script : {"/create.sql", "/insert.sql"}) {
        VIBTransaction t = db->StartTransaction();
        db->ExecuteScriptFile(t, (SqlFolder() + script).c_str(), true);
        db->Commit(t);
    }
    return db;
}

}  // namespace dbtest
