#pragma once
// Internal to the database layer: the Firebird client interface and the few
// helpers every call site shares. Nothing outside dblib includes this.
#include <ibase.h>

#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <type_traits>
#include <vector>

#include "baselib/exceptions.h"

static_assert(std::is_same_v<ISC_STATUS, std::intptr_t>, "status words are pointer-sized integers");
static_assert(sizeof(FB_API_HANDLE) == sizeof(std::uint32_t), "client handles are 32-bit");

struct VIBSqlda;

namespace ibapi {

inline XSQLDA* Sqlda(VIBSqlda* area) { return reinterpret_cast<XSQLDA*>(area); }
inline const XSQLDA* Sqlda(const VIBSqlda* area) { return reinterpret_cast<const XSQLDA*>(area); }
inline VIBSqlda* Opaque(XSQLDA* area) { return reinterpret_cast<VIBSqlda*>(area); }

// A client call failed when element 0 is 1 and element 1 is not 0.
inline bool Failed(const ISC_STATUS* status) { return status[0] == 1 && status[1] != 0; }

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

// "<text> [<source file>:<line>]" as a standard runtime error.
inline std::runtime_error LocatedError(const char* text, const char* source, int line) {
    return std::runtime_error(FormatErrorText(std::string(text), source, line));
}

}  // namespace ibapi

#define DB_NULL_POINTER() ibapi::LocatedError("Null pointer", __FILE__, __LINE__)
