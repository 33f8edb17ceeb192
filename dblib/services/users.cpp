/*
 * Lists, adds, promotes and drops database users through the service manager of the local server.
 * The functions that take a wide-string user convert the name and log in with a service of their
 * own as the default administrator. ServiceUsers gathers the server's list piece by piece and
 * AnswerUsers parses it; the look-up and the check after a grant both rest on that pair. The
 * set-up combines look-up, add and grant under WaitWhileHeld.
 */
#include "dblib/services/users.h"

#include <algorithm>
#include <cstring>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "dblib/client/ibapi.h"
#include "dblib/services/heldwait.h"
#include "dblib/services/service.h"
#include "dblib/services/serviceoutput.h"
#include "dblib/services/servicerequest.h"

namespace {

constexpr size_t UsersAnswerSize = 1024;

}  // namespace

std::vector<std::string> AnswerUsers(const char* answer, size_t size) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(answer);
    std::vector<std::string> users;
    // The three-byte head is skipped unread, so a shorter answer yields no names.
    size_t at = 3;
    while (at < size) {
        const unsigned char item = bytes[at];
        if (item == isc_info_end || item == isc_info_truncated) break;
        // These two items carry a four-byte number without a length, five bytes in all; reading a
        // length here would put the walk out of step.
        if (item == isc_spb_sec_userid || item == isc_spb_sec_groupid) {
            at += 5;
            continue;
        }
        if (at + 3 > size) break;
        // Low byte first: 0x2C, 0x01 gives 300. The unsigned view keeps bytes above 127 from
        // turning negative.
        const size_t length = size_t(bytes[at + 1]) | (size_t(bytes[at + 2]) << 8);
        // The check above guarantees at + 3 <= size, so this subtraction cannot wrap.
        if (length > size - at - 3) break;
        if (item == isc_spb_sec_username) users.emplace_back(answer + at + 3, length);
        at += 3 + length;
    }
    return users;
}

bool AnswerHasUser(const char* answer, size_t size, const std::string& user) {
    const std::vector<std::string> users = AnswerUsers(answer, size);
    return std::find(users.begin(), users.end(), user) != users.end();
}

std::vector<std::string> ServiceUsers(VIBService& service) {
    // Started once only: each query in the loop fetches the next piece of this one request.
    StartServiceRequest(service, MakeListUsersRequest());
    // The list comes in pieces of what one answer holds, each as item 68
    // with its length; an empty piece ends it. The pieces are put together
    // behind one head, as AnswerUsers reads them.
    std::string list(3, '\0');
    // The two length bytes can stay zero, since AnswerUsers does not read them.
    list[0] = char(isc_info_svc_get_users);
    for (;;) {
        char answer[UsersAnswerSize];
        std::memset(answer, 0, sizeof(answer));
        ISC_STATUS status[20] = {0};
        ServiceCalls().Query(service, isc_info_svc_get_users, answer, sizeof(answer), status);
        if (ibapi::Failed(status)) THROW_SERVICE_STATUS(status);
        const auto* bytes = reinterpret_cast<const unsigned char*>(answer);
        const size_t length = size_t(bytes[1]) | (size_t(bytes[2]) << 8);
        // At most 1020 bytes count as a piece: 1024 less the head and one byte more.
        if (bytes[0] != isc_info_svc_get_users || length == 0 || length > sizeof(answer) - 4) break;
        // Only the bytes behind the piece's head are joined, so an item split between two pieces
        // becomes whole again before parsing.
        list.append(answer + 3, length);
    }
    list += char(isc_info_end);
    return AnswerUsers(list.data(), list.size());
}

bool ServiceListsUser(VIBService& service, const std::string& name) {
    const std::vector<std::string> users = ServiceUsers(service);
    return std::find(users.begin(), users.end(), name) != users.end();
}

bool DatabaseUserExists(const std::wstring& user) {
    const std::string name = WStringToString(user);
    VIBService service;
    service.Attach(LocalServer, DefaultAdminUser, DefaultAdminPassword);
    const bool found = ServiceListsUser(service, name);
    service.Detach();
    return found;
}

void AddDatabaseUser(const std::wstring& user, const std::wstring& password) {
    const std::string name = WStringToString(user);
    const std::string secret = WStringToString(password);
    VIBService service;
    service.Attach(LocalServer, DefaultAdminUser, DefaultAdminPassword);
    const bool admin = GetServerVersionClass(LocalServer) != SV_21;
    StartServiceRequest(service, MakeAddUserRequest(name, secret, admin));
    // Waits for the action's end, so that an error the server reports while adding reaches the
    // caller.
    FinishServiceAction(service);
    service.Detach();
}

void GrantDatabaseUserAdmin(const std::wstring& user) {
    if (GetServerVersionClass(LocalServer) == SV_21) return;
    const std::string name = WStringToString(user);
    VIBService service;
    service.Attach(LocalServer, DefaultAdminUser, DefaultAdminPassword);
    StartServiceRequest(service, MakeGrantAdminRequest(name));
    FinishServiceAction(service);
    // The server takes a change of a missing user without a word.
    if (!ServiceListsUser(service, name)) {
        throw V_RUNTIME_ERROR(L"Пользователь базы данных не найден: " + user);
    }
    service.Detach();
}

bool DropDatabaseUser(const std::wstring& user) {
    VServiceRequest request(isc_action_svc_delete_user);
    request.AddText(isc_spb_sec_username, WStringToString(user));
    bool dropped = true;
    WaitWhileHeld([&] {
        VIBService service;
        service.Attach(LocalServer, DefaultAdminUser, DefaultAdminPassword);
        try {
            StartServiceRequest(service, request);
            FinishServiceAction(service);
        } catch (const VServiceFailure& failure) {
            // Only a missing user becomes a false result; other failures must leave the lambda for
            // WaitWhileHeld to see.
            if (!failure.HasCode(isc_usrname_not_found)) throw;
            dropped = false;
        }
    });
    return dropped;
}

VLocalUserSetUp SetUpLocalServerUser() {
    return SetUpLocalServerUser(StringToWString(ProgramUser), StringToWString(ProgramPassword));
}

VLocalUserSetUp SetUpLocalServerUser(const std::wstring& user, const std::wstring& password) {
    if (!CheckServiceManager(LocalServer)) {
        throw VNoLocalServer("Локальный сервер баз данных не найден");
    }
    // Stays Added when the lambda returns early after a successful add; only the path through the
    // grant changes it.
    VLocalUserSetUp done = VLocalUserSetUp::Added;
    WaitWhileHeld([&] {
        if (!DatabaseUserExists(user)) {
            try {
                AddDatabaseUser(user, password);
                return;
            } catch (const VServiceFailure& failure) {
                // Another set-up added the user since the look above.
                if (!failure.HasCode(isc_unique_key_violation) || !DatabaseUserExists(user)) throw;
            }
        }
        // Reached when the first look found the user, or when the add hit a duplicate and the
        // second look confirmed it.
        GrantDatabaseUserAdmin(user);
        done = VLocalUserSetUp::Granted;
    });
    return done;
}
