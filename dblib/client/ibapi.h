#pragma once
// Internal to the database layer: the Firebird client interface and the few
// helpers every call site shares. Nothing outside dblib includes this.
#include <ibase.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "baselib/exceptions.h"
#include "dblib/client/errortexts.h"

static_assert(std::is_same_v<ISC_STATUS, std::intptr_t>, "status words are pointer-sized integers");
static_assert(sizeof(FB_API_HANDLE) == sizeof(std::uint32_t), "client handles are 32-bit");

struct VIBSqlda;

namespace ibapi {

// The SQL dialect of every statement the layer prepares or runs.
const unsigned short kDialect = 3;
// The log levels of the transaction records and of the statement trace.
const int kTransactionLogLevel = 4;
const int kStatementLogLevel = 100;

inline XSQLDA* Sqlda(VIBSqlda* area) { return reinterpret_cast<XSQLDA*>(area); }
inline const XSQLDA* Sqlda(const VIBSqlda* area) { return reinterpret_cast<const XSQLDA*>(area); }
inline VIBSqlda* Opaque(XSQLDA* area) { return reinterpret_cast<VIBSqlda*>(area); }
// The descriptor area held in the bytes.
inline XSQLDA* Sqlda(std::vector<char>& bytes) { return reinterpret_cast<XSQLDA*>(bytes.data()); }
inline VIBSqlda* Opaque(std::vector<char>& bytes) { return reinterpret_cast<VIBSqlda*>(bytes.data()); }

// A client call failed when element 0 is 1 and element 1 is not 0.
inline bool Failed(const ISC_STATUS* status) { return status[0] == 1 && status[1] != 0; }

// The name the client opens a database file by: "server:path", or the bare
// path for the embedded engine.
inline std::string ConnectionName(const std::string& server, const std::string& path) {
    return server.empty() ? path : server + ":" + path;
}

// Unsigned little-endian integer of up to 8 bytes, as the client's info
// answers hold it.
inline std::uint64_t VaxInteger(const unsigned char* bytes, int length) {
    std::uint64_t value = 0;
    for (int i = 0; i < length && i < 8; ++i) value |= std::uint64_t(bytes[i]) << (8 * i);
    return value;
}

// The value at the start of a column buffer; zero when the buffer is shorter.
template <typename T>
T ReadAs(const std::vector<char>& data) {
    T value{};
    if (data.size() >= sizeof(T)) std::memcpy(&value, data.data(), sizeof(T));
    return value;
}

// A zeroed descriptor area (version 1) with room for `count` variables, at
// least one.
inline std::vector<char> MakeSqlda(size_t count) {
    const size_t room = count < 1 ? 1 : count;
    std::vector<char> bytes(XSQLDA_LENGTH(room), 0);
    XSQLDA* area = reinterpret_cast<XSQLDA*>(bytes.data());
    area->version = SQLDA_VERSION1;
    area->sqln = ISC_SHORT(room);
    return bytes;
}

// A name field of a described variable: at most 32 bytes.
inline std::string FieldName(const ISC_SCHAR* text, ISC_SHORT length) {
    return std::string(text, size_t(std::clamp<int>(length, 0, 32)));
}

// A text item of a database parameter block.
inline void AppendDpbItem(std::string& dpb, unsigned char item, const std::string& value) {
    dpb += char(item);
    dpb += char(value.size() & 0xFF);
    dpb += value;
}

// A number item of a database parameter block: four bytes, low first.
inline void AppendDpbNumber(std::string& dpb, unsigned char item, std::uint32_t value) {
    dpb += char(item);
    dpb += char(4);
    for (int shift = 0; shift < 32; shift += 8) dpb += char((value >> shift) & 0xFF);
}

// Whether any item of a status vector (ISC_STATUS_LENGTH words at most) is
// one that found(kind, value) takes: items are pairs of a kind and a value,
// a counted text (isc_arg_cstring) one word more.
template <class Found>
bool AnyStatusItem(const ISC_STATUS* status, Found found) {
    for (size_t i = 0; i + 1 < ISC_STATUS_LENGTH && status[i] != isc_arg_end;
         i += status[i] == isc_arg_cstring ? 3 : 2)
        if (found(status[i], status[i + 1])) return true;
    return false;
}

// The system's error number (errno of the engine's file calls) an item of a
// status vector carries: the number itself from the embedded engine
// (isc_arg_unix), or known by the text a server sends in its place, in the C
// locale's words or this process's; 0 for any other item.
inline int SystemErrorOf(ISC_STATUS kind, ISC_STATUS value) {
    if (kind == isc_arg_unix) return int(value);
    if (kind != isc_arg_interpreted || value == 0) return 0;
    static const struct {
        int number;
        const char* cLocaleText;
    } known[] = {{ENOENT, "No such file or directory"},
                 {EEXIST, "File exists"},
                 {EACCES, "Permission denied"},
                 {ENOSPC, "No space left on device"}};
    const char* text = reinterpret_cast<const char*>(value);
    for (const auto& k : known)
        if (std::strcmp(text, k.cLocaleText) == 0 || std::strcmp(text, std::strerror(k.number)) == 0) return k.number;
    return 0;
}

// Whether the error code says that the server went away: the connection to it
// broke, or the server shut down.
inline bool IsServerGoneCode(ISC_STATUS code) {
    static const ISC_STATUS gone[] = {isc_network_error,      isc_net_read_err, isc_net_write_err,
                                      isc_lost_db_connection, isc_conn_lost,    isc_net_server_shutdown};
    return std::find(std::begin(gone), std::end(gone), code) != std::end(gone);
}
// Whether a failed call's status says so.
inline bool IsServerGone(const ISC_STATUS* status) {
    return Failed(status) &&
           AnyStatusItem(status, [](ISC_STATUS kind, ISC_STATUS value) {
               return kind == isc_arg_gds && IsServerGoneCode(value);
           });
}

// The statement's type (isc_info_sql_stmt_...); a SELECT when the answer does
// not start with the item; 0 when the call failed or the answer is unreadable.
inline int StatementType(ISC_STATUS* status, isc_stmt_handle* statement) {
    char items[] = {isc_info_sql_stmt_type};
    unsigned char answer[8] = {0};
    isc_dsql_sql_info(status, statement, sizeof(items), items, sizeof(answer), reinterpret_cast<char*>(answer));
    if (ibapi::Failed(status)) return 0;
    if (answer[0] != isc_info_sql_stmt_type) return isc_info_sql_stmt_select;
    const int length = int(ibapi::VaxInteger(answer + 1, 2));
    if (length < 1 || length > 4) return 0;
    return int(ibapi::VaxInteger(answer + 3, length));
}

// A statement handle that is dropped on every way out of the call.
class StatementGuard {
public:
    isc_stmt_handle handle = 0;
    ~StatementGuard() {
        if (handle != 0) {
            ISC_STATUS status[20] = {0};
            isc_dsql_free_statement(status, &handle, DSQL_drop);
        }
    }
};

// The texts of a failed call's status as a standard runtime error.
[[noreturn]] inline void ThrowStatus(const ISC_STATUS* status, const char* source, int line) {
    throw std::runtime_error(FormatErrorText(StatusToWString(status), source, line));
}

// "<text> [<source file>:<line>]" as a standard runtime error.
inline std::runtime_error LocatedError(const char* text, const char* source, int line) {
    return std::runtime_error(FormatErrorText(std::string(text), source, line));
}

}  // namespace ibapi

#define DB_NULL_POINTER() ibapi::LocatedError("Null pointer", __FILE__, __LINE__)
#define THROW_STATUS(status) ibapi::ThrowStatus((status), __FILE__, __LINE__)
