#pragma once
// Database users on the local server, and the set-up that gives the program
// its own user there.
#include <cstddef>
#include <stdexcept>
#include <string>
#include <vector>

// True when the local server has a user of exactly that name (case counts).
// Throws std::runtime_error "%1% [%2%:%3%]" when the server cannot be attached
// or refuses the request.
bool DatabaseUserExists(const std::wstring& user);
// Creates the user on the local server, with the administrator flag unless
// the server is a Firebird 2.1 server. Throws std::runtime_error on failure
// (an existing user included).
void AddDatabaseUser(const std::wstring& user, const std::wstring& password);
// Gives an existing user the administrator flag; nothing on a Firebird 2.1
// server. Throws std::runtime_error on failure; a user that the server does
// not list afterwards (it takes the change of a missing user silently) is one.
void GrantDatabaseUserAdmin(const std::wstring& user);
// Drops the user from the local server, waiting (WaitWhileHeld) while
// another process changes the server's users. False when the server has no
// such user; any other refusal throws std::runtime_error (VServiceFailure).
bool DropDatabaseUser(const std::wstring& user);

class VIBService;

// The names of the users the attached service lists (every user to an
// administrator, only the attached user otherwise), in the server's order.
// The whole list is read, however many answers it takes.
std::vector<std::string> ServiceUsers(VIBService& service);
// Whether the attached service lists a user of exactly that name.
bool ServiceListsUser(VIBService& service, const std::string& name);

// The user names in the answer to the users query (item 68, then a two-byte
// length, then the user items). The walk stops at the end mark, at the
// truncation mark and at the end of the answer; an item cut off by the end
// of the answer is not read.
std::vector<std::string> AnswerUsers(const char* answer, size_t size);
// Whether those names hold the user.
bool AnswerHasUser(const char* answer, size_t size, const std::string& user);

// What the set-up of the local server did.
enum class VLocalUserSetUp {
    Added,    // the program's user was created
    Granted,  // the user existed and got the administrator flag again
};

// Thrown by SetUpLocalServerUser when no service manager answers on
// "localhost" as SYSDBA with the default password; nothing was changed.
class VNoLocalServer : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The set-up of the program's user on the local server, as the command-line
// "install" runs it: the service manager of "localhost" must answer
// (VNoLocalServer otherwise, for the exit code 3), then the user ZEMT7 is
// created with its password or, when it exists (a set-up beside this one
// may have just created it), given the administrator flag. While another
// process changes the server's users the set-up waits (WaitWhileHeld). Any
// other failure throws std::runtime_error (or VException): the caller ends
// with a non-zero exit code.
VLocalUserSetUp SetUpLocalServerUser();
// The same sequence for another user and password.
VLocalUserSetUp SetUpLocalServerUser(const std::wstring& user, const std::wstring& password);
