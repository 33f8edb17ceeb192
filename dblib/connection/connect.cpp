// Opening, connecting, creating databases and recomputing index statistics.
#include "dblib/connection/connect.h"

#include <boost/format.hpp>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "dblib/client/ibapi.h"
#include "dblib/connection/database.h"
#include "dblib/connection/servicequeries.h"
#include "dblib/services/databasefile.h"
#include "dblib/services/service.h"

namespace {

// Built at the first call and empty until SetServerVersionSource fills it, so AskServerVersion
// must test it before calling it.
VServerVersionSource& Source() {
    static VServerVersionSource source;
    return source;
}

// Asks the server anew at each call; nothing is cached, so an Open and a later Connect may
// classify differently.
VServerVersion ClassifyServer(const std::string& server) {
    return ClassifyServerVersion(AskServerVersion(server.c_str()));
}

// Asks for the version text again, because ClassifyServer hands back just the class and drops the
// text.
void LogUnknownVersion(const std::string& server) {
    VLogStream(4) << (boost::wformat(L"Connect - SV_UNKNOWN: %s") % AskServerVersion(server.c_str())).str();
}

// Opens with the parameters; a bare path (no server) attaches through the
// embedded engine, which Connect leaves to its caller.
void Reopen(VIBDatabase& database, const std::string& server, const std::string& path, const char* user,
            const char* password) {
    // With no server, Connect returns before attaching. Passing server.empty() as silent keeps
    // that expected return out of the log, and the next line then attaches directly.
    database.Open(server.c_str(), path.c_str(), user, password, server.empty());
    if (server.empty() && !database.IsConnected()) database.Attach(false);
}

// The message of a creation that failed.
std::wstring CreationFailedText(const std::string& connection) {
    return L"Не удалось создать БД " + StringToWString(connection) + L".";
}

}  // namespace

void SetServerVersionSource(VServerVersionSource source) { Source() = std::move(source); }

std::wstring AskServerVersion(const char* server) {
    const VServerVersionSource& source = Source();
    return source ? source(server) : GetServerVersion(server);
}

// The old connection is closed before the new parameters are looked at. When CheckParameters
// throws, the object is therefore disconnected but still holds the previous server, path, user and
// password.
void VIBDatabase::Open(const char* server, const char* path, const char* user, const char* password, bool silent) {
    if (IsConnected()) Disconnect();
    CheckParameters(server, path, user, password, L"Длина пароля превышает 32 символов.", __FILE__, __LINE__);
    StoreParameters(server, path, user, password);
    handle_ = 0;
    EndAttachment();
    Connect(silent);
}

void VIBDatabase::Connect(bool silent) {
    // An empty server stops here as well, before any version is asked for; callers that need an
    // attachment without a server call Attach themselves.
    if (server_.empty() || path_.empty() || user_.empty() || password_.empty()) {
        if (!silent) VLogStream(1) << L"Отсутствует конфигурационный файл с описаниями баз данных";
        return;
    }
    // Open has already disconnected by now; this serves a direct call of Connect on a live
    // connection.
    if (IsConnected()) Disconnect();
    switch (ClassifyServer(server_)) {
        case SV_NULL:
            throw V_SIMPLE_EXCEPTION(L"Сервер Firebird не найден.", L"\nПодключение к БД невозможно.");
        // A version text that cannot be classified is logged and the attachment is still tried,
        // unlike a missing server or 2.1, which throw.
        case SV_UNKNOWN:
            LogUnknownVersion(server_);
            Attach(silent);
            break;
        case SV_21:
            throw V_SIMPLE_EXCEPTION(L"Firebird 2.1 не поддерживается. Требуется версия 3.0", L"");
        case SV_30:
            Attach(silent);
            break;
        default:
            throw V_SIMPLE_EXCEPTION(L"Неизвестная ошибка.", L"\nПодключение к БД невозможно.");
    }
}

// Follows the same order as Open, but a known or unclassified server leads to CreateDatabase
// instead of Attach. CreateDatabase ends by calling Open, so the server is classified a second
// time on the way.
void VIBDatabase::Create(const char* server, const char* path, const char* user, const char* password) {
    if (IsConnected()) Disconnect();
    CheckParameters(server, path, user, password, L"Длина пароля превышает 32 символа.", __FILE__, __LINE__);
    StoreParameters(server, path, user, password);
    handle_ = 0;
    EndAttachment();
    switch (ClassifyServer(server_)) {
        case SV_NULL:
            throw V_SIMPLE_EXCEPTION(L"Версия Firebird не определена или сервер не найден.\nСоздание БД невозможно.",
                                     L"");
        case SV_UNKNOWN:
            LogUnknownVersion(server_);
            CreateDatabase();
            break;
        case SV_21:
            throw V_SIMPLE_EXCEPTION(L"Firebird 2.1 не поддерживается.\nСоздание БД невозможно.", L"");
        case SV_30:
            CreateDatabase();
            break;
        default:
            throw V_SIMPLE_EXCEPTION(L"Неизвестная ошибка.", L"");
    }
}

void VIBDatabase::CreateDatabase() {
    // Made through the client call, as CREATE DATABASE makes it, so that the
    // path (the user's choice) never becomes part of a statement text.
    std::string dpb(1, char(isc_dpb_version1));
    // The file is made under the administrator's login, not user_, which is why the steps after
    // the creation grant a role and reconnect.
    ibapi::AppendDpbItem(dpb, isc_dpb_user_name, DefaultAdminUser);
    ibapi::AppendDpbItem(dpb, isc_dpb_password, DefaultAdminPassword);
    ibapi::AppendDpbItem(dpb, isc_dpb_set_db_charset, "UTF8");
    ibapi::AppendDpbNumber(dpb, isc_dpb_sql_dialect, ibapi::kDialect);
    const std::string name = GetConnectionString();
    isc_db_handle db = 0;
    // A name length of 0 tells the client that the name ends at its terminator.
    isc_create_database(status_, 0, name.c_str(), &db, static_cast<short>(dpb.size()), dpb.data(), 0);
    if (ibapi::Failed(status_)) {
        // While the server is still there, its own refusal is the whole story and goes out with
        // its text.
        if (!ibapi::IsServerGone(status_)) throw V_SIMPLE_EXCEPTION(CreationFailedText(name), GetErrorWText());
        // The server may have made the file before it went: only it could
        // tell whose the file is.
        std::wstring left;
        // Any answer but Missing adds the warning, so a file whose content cannot be judged is
        // mentioned too.
        if (FindFileContent(LocateServerFile(server_, path_)) != VFileContent::Missing) {
            left = L" Файл БД " + StringToWString(name) +
                   L" появился во время создания и, возможно, создан не до конца. Когда сервер снова заработает, "
                   L"проверьте этот файл и удалите его, если он не нужен (или попросите об этом администратора "
                   L"сервера).";
        }
        throw V_SIMPLE_EXCEPTION(CreationFailedText(name),
                                 L"Сервер Firebird прекратил работу во время создания БД. " + GetErrorWText() + left);
    }
    // Stored before the remaining steps run: StartTransaction works over this attachment, and
    // after a failure RemoveUnfinished drops the database through it.
    handle_ = db;

    FinishCreation(*this, [this] {
        {
            // The user is the program's own name, never input.
            VIBTransaction transaction = StartTransaction();
            ExecuteImmediate(transaction, ("grant RDB$ADMIN to user " + user_).c_str());
            // The grant must be committed before Disconnect, which rolls back the transactions
            // still open. Without it the next attachment, which asks for role_, would lack the
            // role.
            transaction.Commit();
        }
        Disconnect();
        // Copies, so that the pointers given to Open do not point into the members StoreParameters
        // assigns.
        const std::string server = server_, path = path_, user = user_, password = password_;
        Open(server.c_str(), path.c_str(), user.c_str(), password.c_str(), true);
    });
}

void VIBDatabase::Drop() {
    if (!IsConnected()) return;
    // The call gets a copy of the handle, so a failed drop leaves handle_ as it was and the object
    // still counts as connected.
    isc_db_handle db = handle_;
    isc_drop_database(status_, &db);
    if (ibapi::Failed(status_)) throw V_SIMPLE_EXCEPTION(L"Не удалось удалить БД.", GetErrorWText());
    handle_ = 0;
    // The transactions ended with the database, so their handles are forgotten without a rollback
    // call.
    open_.clear();
    EndAttachment();
}

// Tries the gentlest way first: Drop, then Disconnect, then the removal by the server. LetGo comes
// last and does nothing when one of the first two already ended the attachment. An exception of
// any kind becomes a text that leaves open whether the file is still there.
std::wstring VIBDatabase::RemoveUnfinished() noexcept {
    try {
        if (IsConnected()) {
            try {
                Drop();
            } catch (const VException&) {
                // An attachment that cannot drop may not let go either: the
                // server's removal below ends it.
                try {
                    Disconnect();
                } catch (const VException&) {
                }
            }
        }
        const std::wstring reason = RemoveUnfinishedDatabase(server_, path_);
        LetGo();
        if (reason.empty()) return reason;
        return L"\nФайл БД " + StringToWString(GetConnectionString()) + L" создан не до конца и не удалён: " + reason;
    } catch (...) {
        return L"\nФайл БД " + StringToWString(GetConnectionString()) + L" создан не до конца и, возможно, не удалён.";
    }
}

bool VIBDatabase::LostServer() const noexcept {
    if (!IsConnected()) return false;
    // A local status vector keeps the connection's own status_, and with it the text of the
    // earlier failure, untouched.
    ISC_STATUS status[20] = {0};
    isc_db_handle db = handle_;
    const char items[] = {isc_info_ods_version, isc_info_end};
    char answer[32] = {0};
    isc_database_info(status, &db, sizeof(items), items, sizeof(answer), answer);
    // An answer that fails for another reason does not count as a lost server.
    return ibapi::IsServerGone(status);
}

// Unlike Disconnect, it does not stop at a failed call: errors go to a local vector and handle_
// becomes 0 regardless. The destructor's Disconnect then finds nothing to do.
void VIBDatabase::LetGo() noexcept {
    if (!IsConnected()) return;
    ISC_STATUS ignored[20] = {0};
    for (std::uint32_t handle : open_) {
        isc_tr_handle transaction = handle;
        isc_rollback_transaction(ignored, &transaction);
    }
    isc_db_handle db = handle_;
    isc_detach_database(ignored, &db);
    handle_ = 0;
    open_.clear();
    EndAttachment();
}

void ThrowUnfinishedCreation(VIBDatabase& database, const std::wstring& failure) {
    // Must be asked before RemoveUnfinished, which may end the attachment; LostServer answers
    // false without one.
    const bool gone = database.LostServer();
    std::wstring left = database.RemoveUnfinished();
    if (!gone) throw V_SIMPLE_EXCEPTION(CreationFailedText(database.GetConnectionString()), failure + left);
    // The advice is added just when a file may remain; an empty text means the removal left
    // nothing to report.
    if (!left.empty()) {
        left += L" Когда сервер снова заработает, удалите этот файл (или попросите об этом администратора "
                L"сервера).";
    }
    throw V_SIMPLE_EXCEPTION(CreationFailedText(database.GetConnectionString()),
                             L"Сервер Firebird прекратил работу во время создания БД. " + failure + left);
}

void RecomputeIndexStatistics(std::shared_ptr<VIBDatabase> database) {
    // Copied up front, because Reopen hands them to Open, which overwrites the connection's own
    // strings.
    const std::string server = database->GetServer();
    const std::string path = database->GetDatabasePath();
    try {
        database->Disconnect();
        Reopen(*database, server, path, DefaultAdminUser, DefaultAdminPassword);
        {
            // The inner block ends the transaction object before the connection is closed beneath
            // it.
            VIBTransaction transaction = database->StartTransaction();
            database->ExecuteImmediate(transaction, dbsql::kRecomputeIndexStatistics);
            VLogStream(3) << L"Подтверждение транзакции";
            transaction.Commit();
        }
        database->Disconnect();
        // When this reopening itself throws, the handler below tries it once more.
        Reopen(*database, server, path, ProgramUser, ProgramPassword);
    } catch (...) {
        // Whatever failed, the connection is left to the program's own user:
        // Disconnect rolls back the administrator's transaction.
        try {
            database->Disconnect();
            Reopen(*database, server, path, ProgramUser, ProgramPassword);
        } catch (...) {
            // The first failure is the one to report.
        }
        // Rethrows the first failure even when the reconnection in the handler failed too; the
        // connection may then be left closed.
        throw;
    }
}
