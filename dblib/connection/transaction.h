#pragma once
// A transaction started on a connection; a small value kept by its user.
#include <cstdint>

struct VIBTransaction {
    // 0 when no transaction is open. First member: the client's handle.
    std::uint32_t handle = 0;
    // A statement that may have changed data ran since the start or the last commit.
    bool changed = false;

    bool IsActive() const { return handle != 0; }
};
