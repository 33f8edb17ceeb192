/*
 * Creates a passport database in a folder that the object owns and runs each statement in a
 * transaction of its own; the destructor disconnects before the folder member is destroyed.
 */
#include "uilib/server_passport.h"

#include "baselib/text.h"
#include "dblib/dblib.h"

namespace ui_testing {

ServerPassport::ServerPassport(const std::string& fileName) : path_(folder_.File(fileName)) {
    db_ = dbtest::NewPassportDatabase("localhost", path_);
}

ServerPassport::~ServerPassport() {
    try {
        db_->Disconnect();
    } catch (...) {
        // The folder goes all the same.
    }
}

void ServerPassport::Run(const std::string& sql) {
    VIBTransaction transaction = db_->StartTransaction();
    db_->ExecuteImmediate(transaction, UTF8ToWString(sql));
    db_->Commit(transaction);
}

std::wstring ServerPassport::Value(const std::string& sql) {
    VIBTransaction transaction = db_->StartTransaction();
    VIBDataHandlerParameter rows;
    db_->Query(transaction, UTF8ToWString(sql), rows);
    db_->Commit(transaction);
    // An empty result becomes a visible text, so a failed comparison shows that no row was found.
    if (rows.GetRowCount() == 0) return L"<no row>";
    return rows.GetValue(0, 0).AsString();
}

}  // namespace ui_testing
