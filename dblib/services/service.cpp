/*
 * Talks to the Firebird service manager through the client library's isc_service calls and sorts
 * the version text it returns into a class. An attachment runs in a fixed order: Attach builds the
 * parameter block and stores the handle, QueryText works on that handle, and Detach clears it. The
 * version and login checks each open a short-lived attachment of their own under the
 * administrator's login and turn failures into a text or false.
 */
#include "dblib/services/service.h"

#include <boost/algorithm/string/case_conv.hpp>
#include <boost/format.hpp>
#include <cstring>
#include <locale>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "baselib/text.h"
#include "dblib/client/errortexts.h"
#include "dblib/client/ibapi.h"

const char* const DefaultAdminUser = "SYSDBA";
const char* const DefaultAdminPassword = "pondwhirl";
const char* const ProgramUser = "ZEMT7";
const char* const ProgramPassword = "KULMA";
const char* const LocalServer = "localhost";

namespace {

const size_t SpbSize = 128;
const char* const AdminRole = "RDB$ADMIN";

// Writes the item code, a one-byte length and the value. The length byte limits a value to 255,
// and the whole block may not pass SpbSize: after the two version bytes and a six-letter user name
// it holds 10 bytes, so the next value may have up to 116. The check comes first, so a refused
// value leaves the block unchanged.
void AppendItem(std::string& spb, unsigned char item, const std::string& value) {
    if (value.size() > 255 || spb.size() + 2 + value.size() > SpbSize) throw V_OUT_OF_BOUNDS();
    spb += char(item);
    spb += char(value.size());
    spb += value;
}

}  // namespace

std::string MakeServiceParameterBlock(const std::string& user, const std::string& password) {
    std::string spb;
    spb += char(isc_spb_version);
    spb += char(isc_spb_current_version);
    AppendItem(spb, isc_spb_user_name, user);
    AppendItem(spb, isc_spb_password, password);
    if (user == ProgramUser) AppendItem(spb, isc_spb_sql_role_name, AdminRole);
    return spb;
}

// Writing to the log in Detach may throw, and an exception leaving a destructor would end the
// program.
VIBService::~VIBService() {
    try {
        Detach();
    } catch (...) {
    }
}

// Detach before attaching again: the old handle is overwritten here, not released. It is cleared
// before anything can fail, so after a throw IsAttached is false.
void VIBService::Attach(const char* server, const char* user, const char* password) {
    handle = 0;
    this->server.clear();
    if (!server || !user || !password) throw DB_NULL_POINTER();
    std::string spb = MakeServiceParameterBlock(user, password);
    std::string name = std::string(server) + ":service_mgr";
    ISC_STATUS status[20] = {0};
    isc_svc_handle h = 0;
    // The zero length tells the client library that the name ends at its null character.
    isc_service_attach(status, 0, name.c_str(), &h, static_cast<unsigned short>(spb.size()), spb.data());
    if (ibapi::Failed(status)) THROW_STATUS(status);
    handle = h;
    this->server = server;
}

void VIBService::Detach() {
    if (handle == 0) return;
    ISC_STATUS status[20] = {0};
    isc_svc_handle h = handle;
    isc_service_detach(status, &h);
    // The client library lets go of the handle whatever the server reports:
    // a failure then is the last action's, told by that action already (a
    // backup cut by a shut-down), or a connection lost.
    handle = 0;
    if (ibapi::Failed(status)) {
        GetLog().Write(VLogRecord(L"Отключение от службы сервера Firebird: " + StatusToWString(status), 4));
    }
}

// Needs an attached service.
std::wstring VIBService::QueryText(unsigned char item) {
    ISC_STATUS status[20] = {0};
    isc_svc_handle h = handle;
    isc_resv_handle r = static_cast<isc_resv_handle>(reserved);
    char request = isc_action_svc_display_user;
    isc_service_start(status, &h, &r, 1, &request);
    if (ibapi::Failed(status)) THROW_STATUS(status);
    char answer[1024];
    std::memset(answer, 0, sizeof(answer));
    char items[1] = {char(item)};
    isc_service_query(status, &h, &r, 0, nullptr, 1, items, sizeof(answer), answer);
    if (ibapi::Failed(status)) THROW_STATUS(status);
    std::string text;
    // The text starts behind the item code and two length bytes, and runs to the end mark or the
    // end of the buffer.
    for (size_t i = 3; i < sizeof(answer) && answer[i] != char(isc_info_end); ++i) text += answer[i];
    return StringToWString(text);
}

bool IsLocalServer(const std::string& server) {
    std::string host = server;
    // A port behind the host: "localhost/3050", "[::1]/3050"; a bare "::1"
    // has no slash.
    const size_t slash = host.rfind('/');
    // The port goes first, so that "[::1]/3050" becomes "[::1]" and its brackets are then at both
    // ends to be taken off.
    if (slash != std::string::npos) host.erase(slash);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    boost::algorithm::to_lower(host, std::locale::classic());
    return host.empty() || host == "localhost" || host == "127.0.0.1" || host == "::1";
}

std::wstring GetServerVersion(const char* server) {
    try {
        VIBService service;
        service.Attach(server, DefaultAdminUser, DefaultAdminPassword);
        std::wstring text = service.QueryText(isc_info_svc_server_version);
        service.Detach();
        return text;
    } catch (const VException& e) {
        return (boost::wformat(L"не удалось соединиться: %1%") % e.GetFullText()).str();
    } catch (const std::exception& e) {
        return (boost::wformat(L"не удалось соединиться: %1%") % StringToWString(e.what())).str();
    }
}

VServerVersion ClassifyServerVersion(const std::wstring& text) {
    if (text == L"не удалось соединиться") return SV_NULL;
    size_t found = text.find_first_of(L"-V");
    // Too short to hold a version number behind the marker: not classifiable.
    if (found == std::wstring::npos || found + 2 >= text.size()) return SV_UNKNOWN;
    // In "WI-V2.1.7" the first marker found is the "-" at index 2, so the number is read from
    // index 4 and gives "2.1". Any "3." number counts as SV_30, but only "2.1" as SV_21.
    std::wstring number = text.substr(found + 2, 3);
    if (number.rfind(L"3.", 0) == 0) return SV_30;
    if (number == L"2.1") return SV_21;
    return SV_UNKNOWN;
}

VServerVersion GetServerVersionClass(const char* server) { return ClassifyServerVersion(GetServerVersion(server)); }

std::wstring GetClientVersion() {
    char buffer[256] = {0};
    isc_get_client_version(buffer);
    buffer[sizeof(buffer) - 1] = 0;
    return StringToWString(buffer);
}

// False covers a refused login as well as a server that cannot be reached.
bool CheckServiceManager(const char* server) {
    try {
        VIBService service;
        service.Attach(server, DefaultAdminUser, DefaultAdminPassword);
        service.Detach();
        return true;
    } catch (...) {
        return false;
    }
}
