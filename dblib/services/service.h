#pragma once
// The server's service manager: attach, detach, information queries, and the
// server and client versions.
#include <cstdint>
#include <string>

enum VServerVersion { SV_NULL = 0, SV_UNKNOWN = 1, SV_21 = 2, SV_30 = 3 };

// The server administrator and the program's own database user.
extern const char* const DefaultAdminUser;      // "SYSDBA"
extern const char* const DefaultAdminPassword;  // "pondwhirl"
extern const char* const ProgramUser;           // "ZEMT7"
extern const char* const ProgramPassword;       // "KULMA"
// The server on this machine.
extern const char* const LocalServer;  // "localhost"

// One attachment to a server's service manager. Failures of the client are
// thrown as std::runtime_error "%1% [%2%:%3%]" with the server's status text.
class VIBService {
public:
    VIBService() = default;
    VIBService(const VIBService&) = delete;
    VIBService& operator=(const VIBService&) = delete;
    // Detaches; never throws.
    ~VIBService();

    void Attach(const char* server, const char* user, const char* password);
    // Does nothing when not attached.
    void Detach();
    // The text of one information item's answer.
    std::wstring QueryText(unsigned char item);

    bool IsAttached() const { return handle != 0; }

    std::uint32_t handle = 0;
    std::uint32_t reserved = 0;
    // The server text of the last attach.
    std::string server;
};

// Whether the server text names this machine's server: empty, "localhost",
// "127.0.0.1" or "::1" (letter case aside, "[::1]" too), each with or without
// a "/port" behind it.
bool IsLocalServer(const std::string& server);

// The service parameter block of an attachment: version, user, password, and
// the role "RDB$ADMIN" for the program's own user. Throws std::out_of_range when
// the names do not fit the 128-byte block.
std::string MakeServiceParameterBlock(const std::string& user, const std::string& password);

// The version text of the server, or "не удалось соединиться: " and the reason.
// Never throws.
std::wstring GetServerVersion(const char* server);
// The class of a version text as GetServerVersion returns it.
VServerVersion ClassifyServerVersion(const std::wstring& versionText);
VServerVersion GetServerVersionClass(const char* server);
std::wstring GetClientVersion();
// True when the service manager takes the administrator's default login.
bool CheckServiceManager(const char* server);

// The statement that ends every attachment to the database but the one that
// runs it.
namespace dbsql {
extern const char* const kEndOtherAttachments;
}

// Deletes a database file through its server (a bare path through the
// embedded engine): attaches as the user, ends every other attachment to it
// (kEndOtherAttachments) and drops the database, so that a file in a folder
// only the server may write goes too. Throws VSimpleException "Не удалось удалить БД." with
// the server's text; the file then stays.
void DropDatabase(const std::string& server, const std::string& path, const char* user, const char* password);
// Whether the server, asked to open the file for the user, answers that there
// is no such file (the system's reason it gives). False when it opens it or
// fails for any other reason. Never throws.
bool ServerFindsNoFile(const std::string& server, const std::string& path, const char* user, const char* password);
