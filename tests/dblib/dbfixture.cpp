/*
 * Makes and opens throwaway Firebird databases for tests and reads back what was logged. A
 * ServerFolder supplies the directory, CreateEmptyDatabase writes a database there and detaches,
 * and AttachDatabase then opens a connection of its own; SharedDatabase runs these steps once per
 * suite and keeps folder and connection in static members. CreatePassportDatabase takes another
 * route, through VIBDatabase::Create and two scripts. LogCapture copies nothing up front: it
 * remembers a counter of the global log and works out later which records are new.
 */
#include "dbfixture.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>

#include <stdexcept>

#include "baselib/log.h"
#include "common/test_support.h"
#include "dblib/errortexts.h"
#include "dblib/ibapi.h"

namespace dbtest {

namespace {

// Giving a folder to another account needs root, so the chown is tried only then, and only if a
// firebird user exists.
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

bool IsFolder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

ServerFolder::ServerFolder(const std::string& subfolder) : folder_("trelvik-db") {
    path_ = folder_.Path();
    OpenToServer(path_);
    if (!subfolder.empty()) {
        path_ += "/" + subfolder;
        if (mkdir(path_.c_str(), 0777) != 0) throw std::runtime_error("cannot make " + path_);
        // The umask trims the mode given to mkdir, so the mode is set again here.
        OpenToServer(path_);
    }
}

void CreateEmptyDatabase(const std::string& connection) {
    std::string sql = "create database '" + connection +
                      "' user 'SYSDBA' password 'pondwhirl' default character set UTF8";
    ISC_STATUS status[20] = {0};
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    // The statement itself creates the database, so db goes in as 0 and comes back attached;
    // length 0 means the text ends at its null.
    isc_dsql_execute_immediate(status, &db, &tr, 0, sql.c_str(), 3, nullptr);
    if (ibapi::Failed(status)) throw std::runtime_error("cannot create " + connection + ": " + StatusToText(status));
    isc_detach_database(status, &db);
}

std::unique_ptr<VIBDatabase> AttachDatabase(const std::string& server, const std::string& path) {
    auto db = std::make_unique<VIBDatabase>(server.c_str(), path.c_str(), "SYSDBA", "pondwhirl");
    db->Attach(true);
    return db;
}

std::string SqlFolder() {
    char exe[PATH_MAX] = {0};
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    if (n > 0) {
        // readlink adds no terminating null, so the length comes from n; /b/tests/run gives
        // /b/tests/sql.
        std::string folder(exe, size_t(n));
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
    // The tables must be committed before insert.sql can fill them, hence the order and the
    // separate transactions.
    for (const char* script : {"/create.sql", "/insert.sql"}) {
        VIBTransaction t = db->StartTransaction();
        db->ExecuteScriptFile(t, (SqlFolder() + script).c_str(), true);
        db->Commit(t);
    }
    return db;
}

LogCapture::LogCapture() {
    GetLog().SetLevel(1000);
    start_ = GetLog().GetAppendedCount();
}

std::vector<std::wstring> LogCapture::Lines(int level) const {
    // The viewer list keeps only its newest records: follow it by the total.
    const std::uint64_t fresh = GetLog().GetAppendedCount() - start_;
    const size_t count = GetLog().GetRecordCount();
    if (fresh > count) throw std::runtime_error("the log no longer holds every captured record");
    std::vector<std::wstring> lines;
    // With start_ 120, a total of 125 and 40 records held, fresh is 5 and indexes 35 to 39 are
    // read.
    for (size_t i = count - size_t(fresh); i < count; ++i) {
        VLogRecord r = GetLog().GetRecord(i);
        if (level == 0 || r.GetLevel() == level) lines.push_back(std::move(r).GetText());
    }
    return lines;
}

std::vector<std::wstring> LogCapture::Lines() const { return Lines(0); }

std::unique_ptr<ServerFolder> SharedDatabase::folder_;
std::shared_ptr<VIBDatabase> SharedDatabase::database_;

void SharedDatabase::SetUpTestSuite() {
    folder_ = std::make_unique<ServerFolder>();
    const std::string path = folder_->File("shared.fdb");
    CreateEmptyDatabase(path);
    database_ = AttachDatabase("", path);
}

void SharedDatabase::TearDownTestSuite() {
    // The connection is released before the folder that holds its file.
    database_.reset();
    folder_.reset();
}

void SharedDatabase::Run(const std::string& sql) {
    VIBTransaction t = Db().StartTransaction();
    Db().ExecuteImmediate(t, sql.c_str());
    Db().Commit(t);
}

}  // namespace dbtest
