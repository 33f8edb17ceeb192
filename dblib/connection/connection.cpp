// Attaching to and detaching from the database.
#include <boost/algorithm/string/predicate.hpp>
#include <boost/format.hpp>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "dblib/client/ibapi.h"
#include "dblib/connection/connect.h"
#include "dblib/connection/database.h"
#include "dblib/connection/querystats.h"
#include "dblib/services/databasefile.h"
#include "dblib/services/service.h"

namespace {

// The attachment's database's shut-down mode (MON$SHUTDOWN_MODE: 0 online,
// 1 multi-user maintenance, 2 single-user maintenance, 3 full shutdown), 0
// where the query fails.
int ShutdownModeOf(isc_db_handle& db) {
    ISC_STATUS status[20] = {0};
    isc_tr_handle transaction = 0;
    isc_start_transaction(status, &transaction, 1, &db, 0, nullptr);
    if (ibapi::Failed(status)) return 0;
    short mode = 0;
    short isNull = 0;
    XSQLDA row{};
    row.version = SQLDA_VERSION1;
    row.sqln = row.sqld = 1;
    row.sqlvar[0].sqltype = SQL_SHORT + 1;
    row.sqlvar[0].sqllen = sizeof(mode);
    row.sqlvar[0].sqldata = reinterpret_cast<ISC_SCHAR*>(&mode);
    row.sqlvar[0].sqlind = &isNull;
    isc_dsql_exec_immed2(status, &db, &transaction, 0, dbsql::kShutdownMode, ibapi::kDialect, nullptr, &row);
    const bool read = !ibapi::Failed(status) && isNull == 0;
    isc_rollback_transaction(status, &transaction);
    return read ? mode : 0;
}

// Whether the status holds the server's refusal to attach beside a mend or a
// validation, or beside a backup of a damaged database: a repair or a check
// works on the database.
bool RefusedBesideMaintenance(const ISC_STATUS* status) {
    return ibapi::AnyStatusItem(status, [](ISC_STATUS kind, ISC_STATUS value) {
        return kind == isc_arg_gds && (value == isc_cant_validate || value == isc_baddpb_damaged_mode);
    });
}

}  // namespace

void VIBDatabase::Attach(bool silent) {
    std::string dpb(1, char(isc_dpb_version1));
    ibapi::AppendDpbItem(dpb, isc_dpb_user_name, user_);
    ibapi::AppendDpbItem(dpb, isc_dpb_password, password_);
    ibapi::AppendDpbItem(dpb, isc_dpb_sql_role_name, role_);
    ibapi::AppendDpbItem(dpb, isc_dpb_lc_ctype, charset_);

    const std::string name = GetConnectionString();
    // The program's user is the administrator of the databases the program
    // makes, and the multi-user maintenance of a repair or a check lets an
    // administrator in: his attachment would be taken for another repair's
    // work, and fail a mend or a backup that starts beside it. A database
    // shut down is told without an attachment to it; one shut down between
    // the look and the attach is let go at once. The server's own
    // administrator may work on it.
    const bool administrator = boost::algorithm::iequals(user_, DefaultAdminUser);
    if (!administrator) {
        const VShutdown found = LookAtShutdown(server_, path_);
        if (found != VShutdown::Online && found != VShutdown::Unknown) {
            throw V_SIMPLE_EXCEPTION(ShutdownSentence(name, found), L"");
        }
    }
    isc_db_handle db = 0;
    isc_attach_database(status_, static_cast<short>(name.size()), name.c_str(), &db, static_cast<short>(dpb.size()),
                        dpb.data());
    if (ibapi::Failed(status_)) {
        // A database shut down is told by whom and what brings it back, or
        // that a repair or check works on it.
        if (status_[1] == isc_shutdown) {
            const std::wstring server = GetErrorWText();
            throw V_SIMPLE_EXCEPTION(ShutdownSentence(name, LookAtShutdown(server_, path_)), server);
        }
        if (RefusedBesideMaintenance(status_)) {
            throw V_SIMPLE_EXCEPTION(ShutdownSentence(name, VShutdown::Running), GetErrorWText());
        }
        throw V_SIMPLE_EXCEPTION(L"Не удалось соединиться с базой.", GetErrorWText());
    }
    if (!administrator && ShutdownModeOf(db) != 0) {
        ISC_STATUS ignored[20] = {0};
        isc_detach_database(ignored, &db);
        throw V_SIMPLE_EXCEPTION(ShutdownSentence(name, LookAtShutdown(server_, path_)), L"");
    }
    handle_ = db;
    if (!silent) {
        VLogStream(3) << (boost::wformat(L"Соединение с БД: %1%(%2%) Версия сервера: %3% Версия БД: %4%") %
                          StringToWString(name) % GetCharset() % AskServerVersion(server_.c_str()) %
                          GetDatabaseVersion())
                             .str();
    }
}

std::shared_ptr<VIBDatabase> VIBDatabase::AttachAnother() const {
    auto other = std::make_shared<VIBDatabase>();
    other->StoreParameters(server_.c_str(), path_.c_str(), user_.c_str(), password_.c_str());
    other->role_ = role_;
    other->charset_ = charset_;
    other->Attach(true);
    return other;
}

void VIBDatabase::Disconnect() {
    if (!IsConnected()) return;
    // A failure leaves the transactions not yet rolled back in the set.
    const std::set<std::uint32_t> handles = open_;
    for (std::uint32_t handle : handles) {
        VLogStream(ibapi::kTransactionLogLevel) << L"Откат транзакции: " << handle;
        isc_tr_handle tr = handle;
        isc_rollback_transaction(status_, &tr);
        if (ibapi::Failed(status_)) throw V_SIMPLE_EXCEPTION(L"Не удалось отключиться от базы.", GetErrorWText());
        open_.erase(handle);
    }
    isc_db_handle db = handle_;
    isc_detach_database(status_, &db);
    if (ibapi::Failed(status_)) throw V_SIMPLE_EXCEPTION(L"Не удалось отключиться от базы.", GetErrorWText());
    handle_ = db;
    EndAttachment();
    ReportQueryStatistics();
    VLogStream(ibapi::kTransactionLogLevel) << L"Максимальное число открытых транзакций: " << maxOpen_;
}
