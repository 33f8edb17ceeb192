#pragma once
// How many records one executed statement read, inserted, updated and
// deleted (the server's isc_info_sql_records answer). Rows that triggers and
// cascades change are not counted: only the statement's own.
#include <cstdint>

struct VIBRecordCounts {
    std::uint64_t selected = 0;
    std::uint64_t inserted = 0;
    std::uint64_t updated = 0;
    std::uint64_t deleted = 0;
};

// The counts of the last execution of a prepared statement. A failing info
// call throws VSimpleException "Не удалось получить число записей." with the
// status text.
VIBRecordCounts GetRecordCounts(std::uint32_t statement);
