#pragma once
// Plain records in which the station and administrative-structure imports
// collect package rows before they write them.
#include <cstdint>
#include <limits>
#include <string>
#include <utility>

// One station section of a package (KVL-P form): codes, then ids and
// coordinates, each -1 until the import sets it.
struct VImportStation {
    std::string stationCode;
    std::wstring directionCode;
    std::wstring wayCode;
    std::int32_t stationId = -1;
    std::int32_t periodId = -1;
    std::int32_t startKm = -1;
    std::int32_t startM = -1;
    std::int32_t endKm = -1;
    std::int32_t endM = -1;
    std::int32_t axisKm = -1;
    std::int32_t axisM = -1;
};

// The EKASUI form adds the row's ROWSTAMP and its STANKMID, both "not read"
// (the smallest value of their type) until set.
struct VEKASUIImportStation : VImportStation {
    std::int64_t rowstamp = std::numeric_limits<std::int64_t>::min();
    std::int32_t rowId = std::numeric_limits<std::int32_t>::min();
};

// One unit of the KVL-P PODR table; the import sets the numbers before use.
struct VKVLPUnitRecord {
    std::int32_t id = 0;
    std::int32_t parentId = 0;
    std::wstring number;
    std::int8_t climate = 0;
    std::wstring chiefName;
    std::wstring name;
    // The package file of its row and the row's line in it.
    std::wstring file;
    std::uint32_t line = 0;
};

// One boundary section of a unit, from the KVL-P PODRGR table.
struct VKVLPAdmSection {
    std::int32_t unitId = 0;
    std::int32_t startKm = 0;
    std::int32_t startM = 0;
    std::int32_t endKm = 0;
    std::int32_t endM = 0;
    std::wstring directionCode;
    std::wstring wayCode;
    // The package file of its row and the row's line in it.
    std::wstring file;
    std::uint32_t line = 0;
};

// Two empty texts.
inline std::pair<std::wstring, std::wstring> MakeTextPair() { return {}; }
