#pragma once
// What the server says about one result column, before any row is fetched.
#include <cstddef>
#include <cstdint>
#include <string>

struct VIBSqlda;

struct VIBColumnInfo {
    // The SQL type code with its nullable bit, as the output area holds it.
    std::int16_t sqltype = 0;
    std::int16_t sqlsubtype = 0;
    std::int16_t sqlscale = 0;
    // Bytes of the value in the connection's character set.
    std::int16_t sqllen = 0;
    // Field, relation and alias names as the server delivered them (database text).
    std::string sqlname;
    std::string relname;
    std::string aliasname;

    bool IsTextBlob() const;
};

VIBColumnInfo GetColumnInfo(const VIBSqlda* area, std::size_t column);
