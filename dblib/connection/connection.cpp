// Attaching to and detaching from the database.
#include <boost/format.hpp>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "dblib/client/ibapi.h"
#include "dblib/connection/connect.h"
#include "dblib/connection/database.h"
#include "dblib/connection/querystats.h"
#include "dblib/services/databasefile.h"

void VIBDatabase::Attach(bool silent) {
    std::string dpb(1, char(isc_dpb_version1));
    ibapi::AppendDpbItem(dpb, isc_dpb_user_name, user_);
    ibapi::AppendDpbItem(dpb, isc_dpb_password, password_);
    ibapi::AppendDpbItem(dpb, isc_dpb_sql_role_name, role_);
    ibapi::AppendDpbItem(dpb, isc_dpb_lc_ctype, charset_);

    const std::string name = GetConnectionString();
    isc_db_handle db = 0;
    isc_attach_database(status_, static_cast<short>(name.size()), name.c_str(), &db, static_cast<short>(dpb.size()),
                        dpb.data());
    if (ibapi::Failed(status_)) {
        // A database shut down is told by whom and what brings it back.
        if (status_[1] == isc_shutdown) {
            const std::wstring server = GetErrorWText();
            throw V_SIMPLE_EXCEPTION(ShutdownSentence(name, FindShutdown(server_, path_)), server);
        }
        throw V_SIMPLE_EXCEPTION(L"Не удалось соединиться с базой.", GetErrorWText());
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
