#pragma once
// Request blocks of the service manager's actions (backup, restore,
// validation, repair, database users), built up to the size the service
// manager takes; starting them, and the failures the server reports.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

class VIBService;

// One service request block: an action byte followed by items. Texts carry a
// two-byte little-endian length, numbers are four bytes little-endian. The
// block grows with its items up to Capacity bytes, the most that the start of
// a service action can pass (its length is an unsigned 16-bit number); an item
// that would not fit throws std::out_of_range and leaves the block as it was.
class VServiceRequest {
public:
    static constexpr size_t Capacity = 0xFFFF;

    explicit VServiceRequest(unsigned char action);

    VServiceRequest& AddFlag(unsigned char item);
    VServiceRequest& AddText(unsigned char item, const std::string& text);
    VServiceRequest& AddNumber(unsigned char item, std::uint32_t value);

    const std::string& Bytes() const { return bytes_; }
    size_t Size() const { return bytes_.size(); }

private:
    void Reserve(size_t count) const;

    std::string bytes_;
};

// Option values of the actions.
namespace service_options {
constexpr std::uint32_t RestoreCreate = 0x2000;
constexpr std::uint32_t RestoreReplaceOneAtATime = 0x1800;
// validate_db (0x01) + check_db (0x10: report only, change nothing) + full
// (0x80: check every record as well as the pages).
constexpr std::uint32_t ValidateFull = 0x91;
constexpr std::uint32_t Mend = 0x04;
constexpr std::uint32_t BackupDamaged = 0x09;
constexpr std::uint32_t DatabaseOnline = 0x200;
}  // namespace service_options

// The longest database path a backup can take: the backup keeps the
// database's name behind a one-byte length, and the server writes a backup
// that cannot be restored (and reports success) for a longer one.
constexpr size_t MaxBackupDatabasePath = 255;

// Verbose backup of a database into a backup file. A database path longer
// than MaxBackupDatabasePath throws std::runtime_error "%1% [%2%:%3%]".
VServiceRequest MakeBackupRequest(const std::string& database, const std::string& backup);
// A backup sent to the service's client as the action's output (the backup
// file "stdout"), which then holds no verbose lines; with the options given
// where they are not 0 (service_options::BackupDamaged).
VServiceRequest MakeClientBackupRequest(const std::string& database, std::uint32_t options = 0);
// Backup of a damaged database: checksum errors ignored, no garbage collection.
VServiceRequest MakeDamagedBackupRequest(const std::string& database, const std::string& backup);
// Verbose restore; with fixCharset the text data and metadata of an old backup
// are read as WIN1251. The backup "stdin" is sent by this side
// (RunServiceInput).
VServiceRequest MakeRestoreRequest(const std::string& backup, const std::string& database, bool fixCharset,
                                   std::uint32_t options);
// Immediate shut-down of a database, and bringing it back online.
VServiceRequest MakeShutdownRequest(const std::string& database);
VServiceRequest MakeOnlineRequest(const std::string& database);
// Validation of the pages and every record without changes, and the mend of
// a damaged database.
VServiceRequest MakeValidateRequest(const std::string& database);
VServiceRequest MakeMendRequest(const std::string& database);
// The header page statistics of a database: the server must open it to answer.
VServiceRequest MakeHeaderStatsRequest(const std::string& database);
// Database users.
VServiceRequest MakeListUsersRequest();
VServiceRequest MakeAddUserRequest(const std::string& user, const std::string& password, bool admin);
VServiceRequest MakeGrantAdminRequest(const std::string& user);

// An error that the server reported for a service request: the text is
// "%1% [%2%:%3%]" with the status text, the lines are those of its message,
// the code is the server's first status code (element 1 of the vector), the
// codes all the error codes of the vector in their order, the system errors
// the system's error numbers it holds (errno of the server's file calls, or
// known by the text a server sends in their place).
class VServiceFailure : public std::runtime_error {
public:
    VServiceFailure(const std::string& text, std::vector<std::string> lines, std::intptr_t code,
                    std::vector<std::intptr_t> codes = {}, std::vector<std::intptr_t> systemErrors = {})
        : std::runtime_error(text),
          lines_(std::move(lines)),
          code_(code),
          codes_(std::move(codes)),
          systemErrors_(std::move(systemErrors)) {}
    const std::vector<std::string>& Lines() const { return lines_; }
    std::intptr_t Code() const { return code_; }
    const std::vector<std::intptr_t>& Codes() const { return codes_; }
    bool HasCode(std::intptr_t code) const;
    bool HasSystemError(std::intptr_t error) const;
    // Whether the connection to the server broke or the server shut down
    // (ibapi::IsServerGoneCode).
    bool ServerGone() const;

private:
    std::vector<std::string> lines_;
    std::intptr_t code_;
    std::vector<std::intptr_t> codes_;
    std::vector<std::intptr_t> systemErrors_;
};

// Starts the request on an attached service. A refusal throws VServiceFailure.
// (The server may also report there what an earlier action or, for
// validation, the started one found.) While an earlier action whose failure
// was already reported is still ending on the server ("Service is currently
// busy"), the start is tried again every BusyServicePause, up to
// BusyServiceTries times in all.
constexpr int BusyServiceTries = 100;
constexpr std::chrono::milliseconds BusyServicePause{100};
void StartServiceRequest(VIBService& service, const VServiceRequest& request);

// The lines of the status vector's message, as the server wrote them.
std::vector<std::string> StatusLines(const std::intptr_t* status);
// The status vector as VServiceFailure, located at the source line.
VServiceFailure MakeServiceFailure(const std::intptr_t* status, const char* source, int line);
// Throws the status vector as VServiceFailure.
[[noreturn]] void ThrowServiceStatus(const std::intptr_t* status, const char* source, int line);
#define THROW_SERVICE_STATUS(status) ThrowServiceStatus((status), __FILE__, __LINE__)

// The two client calls of a service action, the start of a request and the
// query of its output, each filling a status vector of 20 elements; the
// pause between the steps of a maintenance action (WaitOneSecond), which
// sleeps; and the clock that times a watch of the server (steady). Tests put
// other calls in place to change when the server's reports arrive, to see
// the steps in their order, or to let time pass without waiting.
class VServiceCalls {
public:
    virtual ~VServiceCalls() = default;
    virtual void Start(VIBService& service, const std::string& request, std::intptr_t* status) = 0;
    virtual void Query(VIBService& service, char item, char* answer, unsigned short size, std::intptr_t* status) = 0;
    // A query that sends the items of send (standard input among them) and
    // asks for the items of ask; the client library's call unless replaced.
    virtual void Exchange(VIBService& service, const std::string& send, const std::string& ask, char* answer,
                          unsigned short size, std::intptr_t* status);
    virtual void Pause(std::chrono::milliseconds length);
    virtual std::chrono::steady_clock::time_point Now();
};
// The client library's calls.
VServiceCalls& ClientServiceCalls();
// The calls in use: the client library's unless others were set.
VServiceCalls& ServiceCalls();
// Puts other calls in place (null: the client library's again); returns the
// calls set before, null for the client library's.
VServiceCalls* SetServiceCalls(VServiceCalls* calls);
