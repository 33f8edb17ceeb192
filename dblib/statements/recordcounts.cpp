/*
 * Asks the server how many records a statement touched in its last execution and decodes the
 * answer into four counters. VIBDatabase::ExecuteSQLCounted runs a text through ExecuteSQL, which
 * reads the counts from the prepared handle before the statement is dropped. The free function
 * needs only that handle and keeps a status of its own, so the connection's last error is left
 * alone.
 */
#include "dblib/statements/recordcounts.h"

#include <algorithm>
#include <string>

#include "baselib/exceptions.h"
#include "dblib/client/errortexts.h"
#include "dblib/client/ibapi.h"
#include "dblib/connection/database.h"
#include "dblib/text/dbtext.h"

namespace {

// The answer: the item, a 2-byte length, then entries of an item byte, a
// 2-byte length and the value, up to isc_info_end.
VIBRecordCounts ParseRecordCounts(const unsigned char* answer, size_t size) {
    VIBRecordCounts counts;
    // An answer too short for its header, or for another item, gives zeros rather than an error.
    if (size < 3 || answer[0] != isc_info_sql_records) return counts;
    // The stated length is cut to the buffer, so no later read passes its end.
    const size_t end = std::min(size, 3 + size_t(ibapi::VaxInteger(answer + 1, 2)));
    for (size_t at = 3; at + 3 <= end && answer[at] != isc_info_end;) {
        const unsigned char item = answer[at];
        const size_t length = size_t(ibapi::VaxInteger(answer + at + 1, 2));
        // An entry cut off by the end is dropped; the counts read before it stay.
        if (at + 3 + length > end) break;
        const std::uint64_t value = ibapi::VaxInteger(answer + at + 3, int(length));
        switch (item) {
            case isc_info_req_select_count: counts.selected = value; break;
            case isc_info_req_insert_count: counts.inserted = value; break;
            case isc_info_req_update_count: counts.updated = value; break;
            case isc_info_req_delete_count: counts.deleted = value; break;
            default: break;
        }
        // With a 4-byte value an entry takes 3 + 4 = 7 bytes, so the second one starts at 10.
        at += 3 + length;
    }
    return counts;
}

}  // namespace

VIBRecordCounts GetRecordCounts(std::uint32_t statement) {
    ISC_STATUS status[20] = {0};
    isc_stmt_handle handle = statement;
    char items[] = {isc_info_sql_records};
    unsigned char answer[64] = {0};
    isc_dsql_sql_info(status, &handle, sizeof(items), items, sizeof(answer), reinterpret_cast<char*>(answer));
    if (ibapi::Failed(status)) throw V_SIMPLE_EXCEPTION(L"Не удалось получить число записей.", StatusToWString(status));
    return ParseRecordCounts(answer, sizeof(answer));
}

VIBRecordCounts VIBDatabase::ExecuteSQLCounted(VIBTransaction& transaction, const std::wstring& sql) {
    // Stays all zeros for a SELECT, which ExecuteSQL returns from without running.
    VIBRecordCounts counts;
    ExecuteSQL(transaction, WStringToDbText(sql).c_str(), &counts);
    return counts;
}
