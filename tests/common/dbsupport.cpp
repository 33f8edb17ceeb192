#include "common/dbsupport.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <climits>
#include <stdexcept>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "dblib/passportcreation.h"

namespace dbtest {

namespace {

void OpenToServer(const std::string& path) {
    chmod(path.c_str(), 0777);
    if (getuid() == 0) {
        if (const passwd* user = getpwnam("firebird")) {
            if (chown(path.c_str(), user->pw_uid, user->pw_gid) != 0) {
                // chmod above already lets the server in.
            }
        }
    }
}

struct PassportDatabase {
    testing_support::TempFolder folder{"trelvik-passport"};
    std::shared_ptr<VIBDatabase> database;
};

std::unique_ptr<PassportDatabase>& Shared() {
    static std::unique_ptr<PassportDatabase> shared;
    return shared;
}

// Detaches before the folder goes, at the end of the run.
class ReleaseSharedDatabase : public ::testing::Environment {
public:
    void TearDown() override { Shared().reset(); }
};
const auto* const kRelease = ::testing::AddGlobalTestEnvironment(new ReleaseSharedDatabase);

bool IsFolder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

ServerFolder::ServerFolder(const std::string& subfolder) : folder_("trelvik-db") {
    path_ = folder_.Path();
    OpenToServer(path_);
    if (!subfolder.empty()) path_ = MakeFolder(subfolder);
}

std::string ServerFolder::MakeFolder(const std::string& name) const {
    const std::string path = File(name);
    if (mkdir(path.c_str(), 0777) != 0) throw std::runtime_error("cannot make " + path);
    OpenToServer(path);
    return path;
}

std::string SqlFolder() {
    char exe[PATH_MAX] = {0};
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    if (n > 0) {
        std::string folder(exe, size_t(n));
        folder = folder.substr(0, folder.rfind('/')) + "/sql";
        if (IsFolder(folder)) return folder;
    }
    return testing_support::DataFolder() + "/../../../sql";
}

std::shared_ptr<VIBDatabase> CreatePassportDatabase(const std::string& server, const std::string& path) {
    auto db = std::make_shared<VIBDatabase>();
    ::CreatePassportDatabase(*db, server, path, SqlFolder());
    return db;
}

std::shared_ptr<VIBDatabase> SharedPassportDatabase() {
    static bool tried = false;
    if (!tried) {
        tried = true;
        try {
            auto shared = std::make_unique<PassportDatabase>();
            shared->database = CreatePassportDatabase("", shared->folder.File("passport.fdb"));
            Shared() = std::move(shared);
        } catch (const VException& e) {
            ADD_FAILURE() << "passport database: " << WStringToUTF8(e.GetFullText());
        } catch (const std::exception& e) {
            ADD_FAILURE() << "passport database: " << e.what();
        }
    }
    return Shared() ? Shared()->database : nullptr;
}

PassportDatabaseWithRows::PassportDatabaseWithRows(std::string fileName, std::vector<std::wstring> rows)
    : fileName_(std::move(fileName)), rows_(std::move(rows)) {
    // Detaches before the folder goes, at the end of the run.
    class ReleaseAtTheEnd : public ::testing::Environment {
    public:
        explicit ReleaseAtTheEnd(PassportDatabaseWithRows& owner) : owner_(owner) {}
        void TearDown() override { owner_.Release(); }

    private:
        PassportDatabaseWithRows& owner_;
    };
    ::testing::AddGlobalTestEnvironment(new ReleaseAtTheEnd(*this));
}

std::shared_ptr<VIBDatabase> PassportDatabaseWithRows::Get() {
    if (tried_) return database_;
    tried_ = true;
    try {
        folder_ = std::make_unique<ServerFolder>();
        std::shared_ptr<VIBDatabase> database = CreatePassportDatabase("", folder_->File(fileName_));
        VIBTransaction t = database->StartTransaction();
        try {
            for (const std::wstring& row : rows_) database->ExecuteSQL(t, row);
            database->Commit(t);
        } catch (...) {
            if (t.IsActive()) database->Rollback(t);
            throw;
        }
        database_ = std::move(database);
    } catch (const VException& e) {
        ADD_FAILURE() << fileName_ << " was not made: " << WStringToUTF8(e.GetFullText());
    } catch (const std::exception& e) {
        ADD_FAILURE() << fileName_ << " was not made: " << e.what();
    }
    return database_;
}

void PassportDatabaseWithRows::Release() {
    database_.reset();
    folder_.reset();
}

}  // namespace dbtest
