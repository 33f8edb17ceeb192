/*
 * Builds the byte blocks that start service manager actions, starts them, and turns the status
 * vectors that come back into exceptions. A Make...Request function returns a finished block,
 * which StartServiceRequest passes to the calls that ServiceCalls() picks. Those calls hang on one
 * process-wide pointer, so replacing it redirects starts and pauses alike. Failed status vectors
 * go through MakeServiceFailure, which copies out the text, lines and codes, so the exception can
 * outlive the vector.
 */
#include "dblib/services/servicerequest.h"

#include <algorithm>
#include <atomic>
#include <thread>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "dblib/client/errortexts.h"
#include "dblib/client/ibapi.h"
#include "dblib/services/service.h"

VServiceRequest::VServiceRequest(unsigned char action) { bytes_ += char(action); }

// Allocates nothing; it only checks that count more bytes fit. The first test keeps Capacity -
// count from wrapping around, as both are unsigned. A block of 65530 bytes still takes a number (5
// bytes, 65535 in all), but one of 65531 does not.
void VServiceRequest::Reserve(size_t count) const {
    if (count > Capacity || bytes_.size() > Capacity - count) throw V_OUT_OF_BOUNDS();
}

VServiceRequest& VServiceRequest::AddFlag(unsigned char item) {
    Reserve(1);
    bytes_ += char(item);
    return *this;
}

// Both checks come before the first append, so a throw cannot leave half an item behind. The 3
// counts the item byte and the two length bytes: a text of 300 bytes (0x012C) goes out as the
// item, 2C, 01 and then the text.
VServiceRequest& VServiceRequest::AddText(unsigned char item, const std::string& text) {
    if (text.size() > 0xFFFF) throw V_OUT_OF_BOUNDS();
    Reserve(3 + text.size());
    bytes_ += char(item);
    bytes_ += char(text.size() & 0xFF);
    bytes_ += char((text.size() >> 8) & 0xFF);
    bytes_ += text;
    return *this;
}

VServiceRequest& VServiceRequest::AddNumber(unsigned char item, std::uint32_t value) {
    Reserve(5);
    bytes_ += char(item);
    // Shifting sends the lowest byte first whatever the machine's own byte order: 0x2000 becomes
    // 00 20 00 00.
    for (int i = 0; i < 4; ++i) bytes_ += char((value >> (8 * i)) & 0xFF);
    return *this;
}

namespace {

// The one place where the path limit is checked, so every backup variant must be built through it.
// The limit counts bytes, not characters: 255 pass, 256 throw.
VServiceRequest BackupRequest(const std::string& database, const std::string& backup, bool verbose) {
    if (database.size() > MaxBackupDatabasePath) {
        throw V_RUNTIME_ERROR(L"Резервное копирование не поддерживает путь к базе данных длиннее 255 байт: " +
                              StringToWString(database));
    }
    VServiceRequest r(isc_action_svc_backup);
    r.AddText(isc_spb_dbname, database).AddText(isc_spb_bkp_file, backup);
    if (verbose) r.AddFlag(isc_spb_verbose);
    return r;
}

}  // namespace

VServiceRequest MakeBackupRequest(const std::string& database, const std::string& backup) {
    return BackupRequest(database, backup, true);
}

VServiceRequest MakeClientBackupRequest(const std::string& database, std::uint32_t options) {
    VServiceRequest r = BackupRequest(database, "stdout", false);
    // Zero leaves the item out altogether, whereas MakeRestoreRequest sends its options even when
    // they are 0.
    if (options != 0) r.AddNumber(isc_spb_options, options);
    return r;
}

VServiceRequest MakeDamagedBackupRequest(const std::string& database, const std::string& backup) {
    VServiceRequest r = MakeBackupRequest(database, backup);
    r.AddNumber(isc_spb_options, service_options::BackupDamaged);
    return r;
}

VServiceRequest MakeRestoreRequest(const std::string& backup, const std::string& database, bool fixCharset,
                                   std::uint32_t options) {
    VServiceRequest r(isc_action_svc_restore);
    r.AddText(isc_spb_bkp_file, backup).AddText(isc_spb_dbname, database);
    if (fixCharset) {
        r.AddText(isc_spb_res_fix_fss_data, "WIN1251").AddText(isc_spb_res_fix_fss_metadata, "WIN1251");
    }
    r.AddNumber(isc_spb_options, options).AddFlag(isc_spb_verbose);
    return r;
}

VServiceRequest MakeShutdownRequest(const std::string& database) {
    VServiceRequest r(isc_action_svc_properties);
    // The number is the wait in seconds before the shut-down is forced, so 0 does it at once.
    r.AddText(isc_spb_dbname, database).AddNumber(isc_spb_prp_shutdown_db, 0);
    return r;
}

VServiceRequest MakeOnlineRequest(const std::string& database) {
    VServiceRequest r(isc_action_svc_properties);
    r.AddText(isc_spb_dbname, database).AddNumber(isc_spb_options, service_options::DatabaseOnline);
    return r;
}

VServiceRequest MakeValidateRequest(const std::string& database) {
    VServiceRequest r(isc_action_svc_repair);
    r.AddText(isc_spb_dbname, database).AddNumber(isc_spb_options, service_options::ValidateFull);
    return r;
}

VServiceRequest MakeMendRequest(const std::string& database) {
    VServiceRequest r(isc_action_svc_repair);
    r.AddText(isc_spb_dbname, database).AddNumber(isc_spb_options, service_options::Mend);
    return r;
}

VServiceRequest MakeHeaderStatsRequest(const std::string& database) {
    VServiceRequest r(isc_action_svc_db_stats);
    r.AddText(isc_spb_dbname, database).AddNumber(isc_spb_options, isc_spb_sts_hdr_pages);
    return r;
}

VServiceRequest MakeListUsersRequest() { return VServiceRequest(isc_action_svc_display_user); }

VServiceRequest MakeAddUserRequest(const std::string& user, const std::string& password, bool admin) {
    VServiceRequest r(isc_action_svc_add_user);
    r.AddText(isc_spb_sec_username, user).AddText(isc_spb_sec_password, password);
    if (admin) r.AddNumber(isc_spb_sec_admin, 1);
    return r;
}

VServiceRequest MakeGrantAdminRequest(const std::string& user) {
    VServiceRequest r(isc_action_svc_modify_user);
    r.AddText(isc_spb_sec_username, user).AddNumber(isc_spb_sec_admin, 1);
    return r;
}

// A null or successful status gives an empty list. Each fb_interpret call writes one line and
// moves cursor on, returning 0 when nothing is left; cursor is a local copy, so the caller's
// vector pointer stays put.
std::vector<std::string> StatusLines(const std::intptr_t* status) {
    std::vector<std::string> lines;
    if (!status || !ibapi::Failed(status)) return lines;
    const ISC_STATUS* cursor = status;
    std::vector<char> buffer(1024, 0);
    while (fb_interpret(buffer.data(), static_cast<unsigned>(buffer.size()), &cursor) != 0) {
        buffer.back() = 0;
        lines.emplace_back(buffer.data());
    }
    return lines;
}

VServiceFailure MakeServiceFailure(const std::intptr_t* status, const char* source, int line) {
    std::vector<std::intptr_t> codes, systemErrors;
    if (ibapi::Failed(status)) {
        ibapi::AnyStatusItem(status, [&](ISC_STATUS kind, ISC_STATUS value) {
            if (kind == isc_arg_gds) codes.push_back(value);
            if (const int error = ibapi::SystemErrorOf(kind, value)) systemErrors.push_back(error);
            // False means "no match", which keeps the walk going to the end of the vector so that
            // later codes are collected too.
            return false;
        });
    }
    return VServiceFailure(FormatErrorText(StatusToWString(status), source, line), StatusLines(status),
                           ibapi::Failed(status) ? status[1] : 0, std::move(codes), std::move(systemErrors));
}

// Searches the whole vector, so it also finds a code that came after the first one, which Code()
// would not show.
bool VServiceFailure::HasCode(std::intptr_t code) const {
    return std::find(codes_.begin(), codes_.end(), code) != codes_.end();
}

bool VServiceFailure::ServerGone() const {
    return std::any_of(codes_.begin(), codes_.end(), [](std::intptr_t code) { return ibapi::IsServerGoneCode(code); });
}

bool VServiceFailure::HasSystemError(std::intptr_t error) const {
    return std::find(systemErrors_.begin(), systemErrors_.end(), error) != systemErrors_.end();
}

void ThrowServiceStatus(const std::intptr_t* status, const char* source, int line) {
    throw MakeServiceFailure(status, source, line);
}

// The handles are passed as local copies, so nothing the client library writes to them reaches
// service. The lengths are cut to 16 bits, so the caller must keep send and ask within 65535 bytes
// each.
void VServiceCalls::Exchange(VIBService& service, const std::string& send, const std::string& ask, char* answer,
                             unsigned short size, std::intptr_t* status) {
    isc_svc_handle handle = service.handle;
    isc_resv_handle reserved = static_cast<isc_resv_handle>(service.reserved);
    isc_service_query(status, &handle, &reserved, static_cast<unsigned short>(send.size()), send.data(),
                      static_cast<unsigned short>(ask.size()), ask.data(), size, answer);
}

void VServiceCalls::Pause(std::chrono::milliseconds length) { std::this_thread::sleep_for(length); }

std::chrono::steady_clock::time_point VServiceCalls::Now() { return std::chrono::steady_clock::now(); }

namespace {

class ClientCalls : public VServiceCalls {
public:
    void Start(VIBService& service, const std::string& request, std::intptr_t* status) override {
        isc_svc_handle handle = service.handle;
        isc_resv_handle reserved = static_cast<isc_resv_handle>(service.reserved);
        isc_service_start(status, &handle, &reserved, static_cast<unsigned short>(request.size()), request.data());
    }
    void Query(VIBService& service, char item, char* answer, unsigned short size, std::intptr_t* status) override {
        isc_svc_handle handle = service.handle;
        isc_resv_handle reserved = static_cast<isc_resv_handle>(service.reserved);
        isc_service_query(status, &handle, &reserved, 0, nullptr, 1, &item, size, answer);
    }
};

// Null stands for the client library's calls. The pointer does not own its target, which must live
// as long as it is set here.
std::atomic<VServiceCalls*> otherCalls{nullptr};

}  // namespace

VServiceCalls& ClientServiceCalls() {
    static ClientCalls calls;
    return calls;
}

VServiceCalls& ServiceCalls() {
    // Loaded once, so the null test and the use see the same pointer even if another thread swaps
    // it in between.
    VServiceCalls* calls = otherCalls.load();
    return calls ? *calls : ClientServiceCalls();
}

// Passing the returned value back in restores the earlier state, null included.
VServiceCalls* SetServiceCalls(VServiceCalls* calls) { return otherCalls.exchange(calls); }

// The loop ends only by return or throw. With 100 tries there are 99 pauses of 100 ms, so a
// service that stays busy fails after roughly 10 seconds plus the time of the calls.
void StartServiceRequest(VIBService& service, const VServiceRequest& request) {
    for (int attempt = 1;; ++attempt) {
        ISC_STATUS status[20] = {0};
        ServiceCalls().Start(service, request.Bytes(), status);
        if (!ibapi::Failed(status)) return;
        // Only the "in use" code is worth another try; any other failure throws at once, and the
        // last try throws the busy status itself.
        if (status[1] != isc_svc_in_use || attempt == BusyServiceTries) THROW_SERVICE_STATUS(status);
        ServiceCalls().Pause(BusyServicePause);
    }
}
