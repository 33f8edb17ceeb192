#pragma once
// One column value in the shape of the client's column descriptor, owning its
// buffers, and its conversions.
#include <cstdint>
#include <ctime>
#include <locale>
#include <optional>
#include <string>
#include <vector>

// SQL type codes of the client interface; each plus 1 is its nullable form.
enum VSqlType : std::int16_t {
    VSQL_VARYING = 448,
    VSQL_TEXT = 452,
    VSQL_DOUBLE = 480,
    VSQL_FLOAT = 482,
    VSQL_LONG = 496,
    VSQL_SHORT = 500,
    VSQL_TIMESTAMP = 510,
    VSQL_BLOB = 520,
    VSQL_D_FLOAT = 530,
    VSQL_ARRAY = 540,
    VSQL_QUAD = 550,
    VSQL_TYPE_TIME = 560,
    VSQL_TYPE_DATE = 570,
    VSQL_INT64 = 580,
};

class VIBValue {
public:
    VIBValue() = default;
    // A parameter or result value from raw bytes. A length of 0 or less takes
    // the size that GetSqlValueSize gives. SQL_TIMESTAMP takes a struct tm.
    VIBValue(std::int16_t type, const void* bytes, std::int16_t length);

    bool IsNull() const { return (sqltype & 1) && indicator && *indicator == -1; }
    std::int16_t GetSqlType() const { return sqltype; }
    // The sqltype without its nullable bit.
    std::int16_t GetBaseType() const { return std::int16_t(sqltype & ~1); }
    std::wstring GetName() const;

    std::wstring AsString(const std::locale& locale = std::locale::classic()) const;
    // Exact numbers have their scale applied and are rounded half away from zero.
    std::int64_t AsInt64() const;
    double AsDouble() const;
    std::tm AsTm() const;

    bool HasData() const { return !data.empty(); }
    // The text of an SQL_TEXT value (without the two zero bytes behind it).
    std::string TextBytes() const;
    // The text as stored: TextBytes without the blank padding of a CHAR value.
    std::string TextValue() const;

    std::int16_t sqltype = 0;
    std::int16_t sqlscale = 0;
    std::int16_t sqlsubtype = 0;
    std::int16_t sqllen = 0;
    // The value in the client's format; empty when absent. An SQL_TEXT value
    // holds its text and two zero bytes, so a text blob longer than sqllen can
    // express is still held whole.
    std::vector<char> data;
    std::optional<std::int16_t> indicator;
    // An SQL_TEXT value fetched from a CHAR column: blank-padded to its
    // declared length, so its trailing blanks are padding, not text. VARCHAR
    // values, text blobs and values made from raw bytes hold their text exactly.
    bool padded = false;
    std::string sqlname;
    std::string relname;
    std::string ownname;
    std::string aliasname;
};

// The byte length of a value by its exact type code (nullable bit included).
std::int16_t GetSqlValueSize(std::int16_t type, const void* bytes);
