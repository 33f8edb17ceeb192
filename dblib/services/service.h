#pragma once
// The server's service manager: attach, detach, information queries, and the
// server and client versions.
#include <cstdint>
#include <stdexcept>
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
    // Lets go of the attachment; does nothing when not attached. Never
    // throws: what the server reports as it lets go (the failure of the
    // action before, which that action told) goes to the log.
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

// Runs the work and passes its failures on. One told in the server's or the
// run-time's words (a std::exception, a VServiceFailure among them) goes on as
// std::runtime_error "<sentence> <its text>", the sentence saying in Russian
// what failed and with which file; the program's own refusals (VException)
// go on as they are.
template <class Work>
void LeadServerFailures(const std::string& sentence, const Work& work) {
    try {
        work();
    } catch (const std::exception& e) {
        throw std::runtime_error(sentence + " " + e.what());
    }
}
