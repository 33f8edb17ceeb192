/*
 * Creates empty Firebird databases through the client API and attaches to them through the
 * database layer. The suite fixture joins both steps: it makes one database in a folder of its own
 * and keeps one connection, which its tests share through static members.
 */
#include "common/dbfixture.h"

#include <stdexcept>

#include "dblib/client/errortexts.h"
#include "dblib/client/ibapi.h"

namespace dbtest {

void CreateEmptyDatabase(const std::string& connection) {
    std::string sql = "create database '" + connection +
                      "' user 'SYSDBA' password 'pondwhirl' default character set UTF8";
    ISC_STATUS status[20] = {0};
    // Both handles start at zero because "create database" runs without an attachment; on success
    // it fills in db, which is detached below.
    isc_db_handle db = 0;
    isc_tr_handle tr = 0;
    isc_dsql_execute_immediate(status, &db, &tr, 0, sql.c_str(), 3, nullptr);
    if (ibapi::Failed(status)) throw std::runtime_error("cannot create " + connection + ": " + StatusToText(status));
    isc_detach_database(status, &db);
}

std::unique_ptr<VIBDatabase> AttachDatabase(const std::string& server, const std::string& path) {
    auto db = std::make_unique<VIBDatabase>(server.c_str(), path.c_str(), "SYSDBA", "pondwhirl");
    db->Attach(true);
    return db;
}

std::unique_ptr<ServerFolder> SharedDatabase::folder_;
std::shared_ptr<VIBDatabase> SharedDatabase::database_;

void SharedDatabase::SetUpTestSuite() {
    folder_ = std::make_unique<ServerFolder>();
    const std::string path = folder_->File("shared.fdb");
    CreateEmptyDatabase(path);
    database_ = AttachDatabase("", path);
}

void SharedDatabase::TearDownTestSuite() {
    // The connection goes before the folder that holds its database file.
    database_.reset();
    folder_.reset();
}

void SharedDatabase::Run(const std::string& sql) {
    VIBTransaction t = Db().StartTransaction();
    Db().ExecuteImmediate(t, sql.c_str());
    Db().Commit(t);
}

}  // namespace dbtest
