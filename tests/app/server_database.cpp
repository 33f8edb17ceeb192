/*
 * Opens a folder to the Firebird server's account, has the server build a database there, then
 * runs the caller's statements in order; an exception on the way becomes a reported test failure
 * and an empty path.
 */
#include "app/server_database.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <exception>
#include <memory>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "common/dbsupport.h"
#include "dblib/dblib.h"
#include "dblib/services.h"

namespace app_testing {

std::string CreateServerDatabase(const std::string& folder, const std::vector<std::string>& statements) {
    chmod(folder.c_str(), 0777);
    if (getuid() == 0) {
        // Only root may give the folder away; without a firebird account the lookup gives null and
        // the mode alone has to do.
        if (const passwd* user = getpwnam("firebird")) {
            if (chown(folder.c_str(), user->pw_uid, user->pw_gid) != 0) {
                // the mode above lets the server in as well
            }
        }
    }
    const std::string path = folder + "/start.fdb";
    try {
        std::shared_ptr<VIBDatabase> db = dbtest::NewPassportDatabase("localhost", path);
        for (const auto& statement : statements) {
            // Firebird makes new tables usable at commit, so a later statement can fill a table an
            // earlier one created.
            VIBTransaction transaction = db->StartTransaction();
            db->ExecuteImmediate(transaction, UTF8ToWString(statement));
            db->Commit(transaction);
        }
        db->Disconnect();
    } catch (const VException& e) {
        ADD_FAILURE() << "cannot create " << path << ": " << WStringToUTF8(e.GetFullText());
        // ADD_FAILURE does not stop the test, so callers must check for the empty path.
        return "";
    } catch (const std::exception& e) {
        ADD_FAILURE() << "cannot create " << path << ": " << e.what();
        return "";
    }
    return path;
}

}  // namespace app_testing
