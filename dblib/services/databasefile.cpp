#include "dblib/services/databasefile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "dblib/client/errortexts.h"
#include "dblib/client/ibapi.h"
#include "dblib/services/service.h"
#include "dblib/services/serviceoutput.h"
#include "dblib/services/servicerequest.h"

const char* const dbsql::kEndOtherAttachments =
    "delete from MON$ATTACHMENTS where MON$ATTACHMENT_ID <> current_connection";
const char* const dbsql::kShutdownMode = "select MON$SHUTDOWN_MODE from MON$DATABASE";

namespace {

// The header page's fields (see IsDatabaseHeader).
constexpr unsigned char HeaderPageType = 1;
constexpr size_t PageSizeOffset = 16;
constexpr size_t StructureVersionOffset = 18;

unsigned LittleEndian16(const std::string& bytes, size_t offset) {
    return unsigned(ibapi::VaxInteger(reinterpret_cast<const unsigned char*>(bytes.data()) + offset, 2));
}

// A parameter block of the login and one switch set.
std::string LoginBlock(const char* user, const char* password, unsigned char option) {
    std::string dpb(1, char(isc_dpb_version1));
    ibapi::AppendDpbItem(dpb, isc_dpb_user_name, user);
    ibapi::AppendDpbItem(dpb, isc_dpb_password, password);
    ibapi::AppendDpbNumber(dpb, option, 1);
    return dpb;
}

// Attaches to the database file as the user, its database triggers left
// alone; the status tells how it went.
isc_db_handle AttachDatabaseFile(const std::string& server, const std::string& path, const char* user,
                                 const char* password, ISC_STATUS* status) {
    const std::string dpb = LoginBlock(user, password, isc_dpb_no_db_triggers);
    const std::string name = ibapi::ConnectionName(server, path);
    isc_db_handle db = 0;
    isc_attach_database(status, static_cast<short>(name.size()), name.c_str(), &db, static_cast<short>(dpb.size()),
                        dpb.data());
    return db;
}

void DetachQuietly(isc_db_handle& db) {
    if (db == 0) return;
    ISC_STATUS ignored[20] = {0};
    isc_detach_database(ignored, &db);
}

// Whether the status says that there is no such file: the embedded engine
// gives the system's error number, a server its text.
bool IsNoSuchFile(const ISC_STATUS* status) {
    return ibapi::AnyStatusItem(
        status, [](ISC_STATUS kind, ISC_STATUS value) { return ibapi::SystemErrorOf(kind, value) == ENOENT; });
}

// Whether the attach failed on a structure version other than the server's,
// and whether that version is 0, as a drop leaves it: the status is the code,
// the file and the found major and minor version.
bool IsOtherStructureVersion(const ISC_STATUS* status) { return ibapi::Failed(status) && status[1] == isc_wrong_ods; }
bool IsZeroedHeader(const ISC_STATUS* status) {
    return IsOtherStructureVersion(status) && status[2] == isc_arg_string && status[4] == isc_arg_number &&
           status[5] == 0;
}

VFileContent AskServer(const VServerFile& file) {
    ISC_STATUS status[20] = {0};
    isc_db_handle db = AttachDatabaseFile(file.host, file.path, DefaultAdminUser, DefaultAdminPassword, status);
    if (!ibapi::Failed(status)) {
        DetachQuietly(db);
        return VFileContent::Database;
    }
    if (IsNoSuchFile(status)) return VFileContent::Missing;
    if (IsZeroedHeader(status) || status[1] == isc_bad_db_format) return VFileContent::Other;
    if (IsOtherStructureVersion(status) || status[1] == isc_shutdown) return VFileContent::Database;
    return VFileContent::Unknown;
}

// Ends every other attachment to the database of the attachment given: an
// attachment its program could not let go (its transaction cannot be rolled
// back on a full disk) would keep the file. Failures are left to the drop.
void EndOtherAttachments(isc_db_handle& db) {
    ISC_STATUS status[20] = {0};
    isc_tr_handle transaction = 0;
    isc_start_transaction(status, &transaction, 1, &db, 0, nullptr);
    if (ibapi::Failed(status)) return;
    isc_dsql_execute_immediate(status, &db, &transaction, 0, dbsql::kEndOtherAttachments, ibapi::kDialect, nullptr);
    if (ibapi::Failed(status)) {
        isc_rollback_transaction(status, &transaction);
        return;
    }
    isc_commit_transaction(status, &transaction);
}

// Attaches as the user, ends every other attachment to the database and drops
// it; the status tells how it went (a failed attach or a failed drop).
void AttachAndDrop(const std::string& server, const std::string& path, const char* user, const char* password,
                   ISC_STATUS* status) {
    isc_db_handle db = AttachDatabaseFile(server, path, user, password, status);
    if (ibapi::Failed(status)) return;
    EndOtherAttachments(db);
    isc_drop_database(status, &db);
    if (ibapi::Failed(status)) DetachQuietly(db);
}

// A file whose header a drop zeroed opens for nobody: a database made over it
// and dropped takes it away. The status tells how it went.
void CreateOverAndDrop(const std::string& server, const std::string& path, ISC_STATUS* status) {
    const std::string dpb = LoginBlock(DefaultAdminUser, DefaultAdminPassword, isc_dpb_overwrite);
    const std::string name = ibapi::ConnectionName(server, path);
    isc_db_handle db = 0;
    isc_create_database(status, 0, name.c_str(), &db, static_cast<short>(dpb.size()), dpb.data(), 0);
    if (ibapi::Failed(status)) return;
    isc_drop_database(status, &db);
    if (ibapi::Failed(status)) DetachQuietly(db);
}

}  // namespace

VServerFile LocateServerFile(const std::string& server, const std::string& text) {
    if (text.empty() || text.front() == '/') return {server, text};
    size_t colon = std::string::npos;
    if (text.front() == '[') {
        const size_t close = text.find(']');
        if (close != std::string::npos) colon = text.find(':', close);
    } else {
        colon = text.find(':');
    }
    // One letter before the colon is no host name.
    if (colon == std::string::npos || colon < 2) return {server, text};
    return {text.substr(0, colon), text.substr(colon + 1)};
}

bool IsDatabaseHeader(const std::string& firstBytes) {
    if (firstBytes.size() < DatabaseHeaderBytes) return false;
    if (static_cast<unsigned char>(firstBytes[0]) != HeaderPageType) return false;
    const unsigned pageSize = LittleEndian16(firstBytes, PageSizeOffset);
    const bool powerOfTwo = pageSize != 0 && (pageSize & (pageSize - 1)) == 0;
    return powerOfTwo && pageSize >= 1024 && pageSize <= 32768 &&
           LittleEndian16(firstBytes, StructureVersionOffset) != 0;
}

VFileContent FindFileContent(const VServerFile& file) {
    // A relative name may be an alias that only the server resolves.
    if (IsLocalServer(file.host) && !file.path.empty() && file.path.front() == '/') {
        const int fd = open(file.path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        if (fd >= 0) {
            std::string bytes(DatabaseHeaderBytes, '\0');
            const ssize_t got = read(fd, bytes.data(), bytes.size());
            close(fd);
            bytes.resize(got > 0 ? size_t(got) : 0);
            return IsDatabaseHeader(bytes) ? VFileContent::Database : VFileContent::Other;
        }
        if (errno == ENOENT) return VFileContent::Missing;
    }
    return AskServer(file);
}

void DropDatabase(const std::string& server, const std::string& path, const char* user, const char* password) {
    ISC_STATUS status[20] = {0};
    AttachAndDrop(server, path, user, password, status);
    if (ibapi::Failed(status)) throw V_SIMPLE_EXCEPTION(L"Не удалось удалить БД.", StatusToWString(status));
}

namespace {

// The server's answer to an attach to the file as the user, in the status;
// an attachment made is let go at once.
void AttachAndLetGo(const std::string& server, const std::string& path, const char* user, const char* password,
                    ISC_STATUS* status) {
    isc_db_handle db = AttachDatabaseFile(server, path, user, password, status);
    if (!ibapi::Failed(status)) DetachQuietly(db);
}

}  // namespace

bool ServerFindsNoFile(const std::string& server, const std::string& path, const char* user, const char* password) {
    ISC_STATUS status[20] = {0};
    AttachAndLetGo(server, path, user, password, status);
    return ibapi::Failed(status) && IsNoSuchFile(status);
}

bool ServerOpensFile(const std::string& server, const std::string& path) {
    ISC_STATUS status[20] = {0};
    AttachAndLetGo(server, path, DefaultAdminUser, DefaultAdminPassword, status);
    return !ibapi::Failed(status) ||
           !ibapi::AnyStatusItem(
               status, [](ISC_STATUS kind, ISC_STATUS value) { return ibapi::SystemErrorOf(kind, value) != 0; });
}

std::wstring RemoveUnfinishedDatabase(const std::string& server, const std::string& path) {
    std::wstring reason;
    bool dropped = false;
    for (int attempt = 0; attempt < RemoveUnfinishedTries; ++attempt) {
        if (attempt > 0) std::this_thread::sleep_for(std::chrono::seconds(1));
        ISC_STATUS status[20] = {0};
        if (dropped) {
            // Once the drop went through, only the header it zeroed is left of
            // the unfinished file: a database that opens there now is one
            // another creation or restore made since, and stays.
            isc_db_handle db = AttachDatabaseFile(server, path, DefaultAdminUser, DefaultAdminPassword, status);
            if (!ibapi::Failed(status)) {
                DetachQuietly(db);
                return L"на его месте уже другая БД, созданная другим пользователем; она не тронута";
            }
        } else {
            AttachAndDrop(server, path, DefaultAdminUser, DefaultAdminPassword, status);
            dropped = !ibapi::Failed(status);
        }
        if (IsNoSuchFile(status)) return std::wstring();
        if (IsZeroedHeader(status)) {
            std::fill(status, status + 20, 0);
            CreateOverAndDrop(server, path, status);
        }
        reason = ibapi::Failed(status) ? StatusToWString(status)
                                       : L"сервер сообщил об удалении БД, но файл остался на месте";
        if (ServerFindsNoFile(server, path, DefaultAdminUser, DefaultAdminPassword)) return std::wstring();
    }
    return reason;
}

std::string ShutdownAttributes(VIBService& service, const std::string& databasePath, std::string* serverFile) {
    std::string shutDown;
    try {
        StartServiceRequest(service, MakeHeaderStatsRequest(databasePath));
        std::string last;
        const VServiceOutput output = RunServiceOutput(service, nullptr, [&](const std::string& line) {
            last = line;
            if (line.find("Attributes") != std::string::npos &&
                (line.find("shutdown") != std::string::npos || line.find("maintenance") != std::string::npos)) {
                shutDown = line;
            }
            // Database "/its/file.fdb"
            const size_t open = line.find("Database \"");
            const size_t close = line.rfind('"');
            if (serverFile && serverFile->empty() && open != std::string::npos && close > open + 10) {
                *serverFile = line.substr(open + 10, close - open - 10);
            }
        });
        if (output.failed) throw V_RUNTIME_ERROR(StringToWString(last));
    } catch (const std::exception& e) {
        throw V_RUNTIME_ERROR(L"Сервер не открывает базу данных " + StringToWString(databasePath) + L": " +
                              StringToWString(e.what()));
    }
    return shutDown;
}

VShutdown ShutdownOfAttributes(const std::string& attributes) {
    if (attributes.empty()) return VShutdown::Online;
    if (attributes.find("multi-user maintenance") != std::string::npos) return VShutdown::Maintenance;
    if (attributes.find("single-user maintenance") != std::string::npos ||
        attributes.find("full shutdown") != std::string::npos) {
        return VShutdown::Administrator;
    }
    return VShutdown::Unknown;
}

VShutdown FindShutdown(const std::string& server, const std::string& path, std::string* serverFile) {
    try {
        VIBService service;
        service.Attach(server.empty() ? LocalServer : server.c_str(), DefaultAdminUser, DefaultAdminPassword);
        return ShutdownOfAttributes(ShutdownAttributes(service, path, serverFile));
    } catch (const std::exception& e) {
        GetLog().Write(VLogRecord(L"Не удалось узнать, остановлена ли БД " + StringToWString(path) + L": " +
                                      StringToWString(e.what()),
                                  4));
        return VShutdown::Unknown;
    }
}

std::vector<std::string> DatabasesInUse(const char* answer, size_t size) {
    std::vector<std::string> names;
    const auto* bytes = reinterpret_cast<const unsigned char*>(answer);
    if (size == 0 || bytes[0] != isc_info_svc_svr_db_info) return names;
    for (size_t at = 1; at < size;) {
        const unsigned char item = bytes[at++];
        if (item == isc_spb_num_att || item == isc_spb_num_db) {
            at += 4;
        } else if (item == isc_spb_dbname && at + 2 <= size) {
            const size_t length = size_t(bytes[at]) | (size_t(bytes[at + 1]) << 8);
            at += 2;
            if (at + length > size) break;
            names.emplace_back(answer + at, length);
            at += length;
        } else {
            break;
        }
    }
    return names;
}

bool ServerWorksOn(const std::string& server, const std::string& path, std::string serverFile,
                   std::chrono::milliseconds watch) {
    if (serverFile.empty()) FindShutdown(server, path, &serverFile);
    // The watch lasts its time by the clock, however long the server takes
    // to answer each look.
    const auto until = ServiceCalls().Now() + watch;
    const VServerFile file{LocateServerFile(server, path).host, serverFile.empty() ? path : serverFile};
    // A service of its own: the one of the caller may still hold the failure
    // of its last request, and answer the next query with it.
    VIBService service;
    try {
        service.Attach(file.host.empty() ? LocalServer : file.host.c_str(), DefaultAdminUser, DefaultAdminPassword);
    } catch (const std::exception& e) {
        GetLog().Write(VLogRecord(L"Сервер не сказал, с какими БД он работает: " + StringToWString(e.what()), 2));
        return false;
    }
    std::vector<char> answer(0xFFFF);
    for (;;) {
        ISC_STATUS status[20] = {0};
        std::fill(answer.begin(), answer.end(), '\0');
        ServiceCalls().Query(service, char(isc_info_svc_svr_db_info), answer.data(),
                             static_cast<unsigned short>(answer.size()), status);
        if (ibapi::Failed(status)) {
            GetLog().Write(VLogRecord(L"Сервер не сказал, с какими БД он работает: " +
                                          StringToWString(MakeServiceFailure(status, __FILE__, __LINE__).what()),
                                      2));
            return false;
        }
        const std::vector<std::string> inUse = DatabasesInUse(answer.data(), answer.size());
        if (std::find(inUse.begin(), inUse.end(), file.path) != inUse.end()) return true;
        if (ServiceCalls().Now() >= until) return false;
        ServiceCalls().Pause(kWorkWatchPause);
    }
}

VShutdown LookAtShutdown(const std::string& server, const std::string& path, bool watch) {
    std::string file;
    const VShutdown found = FindShutdown(server, path, &file);
    return found == VShutdown::Maintenance && watch && ServerWorksOn(server, path, file) ? VShutdown::Running : found;
}

std::wstring ShutdownSentence(const std::string& path, VShutdown shutdown) {
    if (shutdown == VShutdown::Running) {
        return L"БД " + StringToWString(path) + L" уже исправляется или проверяется; дождитесь окончания этой работы.";
    }
    const std::wstring database = L"БД " + StringToWString(path) + L" остановлена";
    switch (shutdown) {
        case VShutdown::Maintenance:
            return database + L" прерванным исправлением или проверкой; в работу её возвращает команда «Исправить "
                              L"ошибки БД».";
        case VShutdown::Administrator:
            return database + L" администратором сервера Firebird; в работу её возвращает он.";
        default:
            return database + L"; в работу её возвращает команда «Исправить ошибки БД», если её остановила "
                              L"программа, иначе администратор сервера Firebird.";
    }
}
