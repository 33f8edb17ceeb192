/*
 * Gives the id of a road's default unit and inserts the unit when the lookup comes back empty. A
 * new unit's code is derived from the largest existing one; after the insert the same lookup runs
 * again to get the id.
 */
#include "implib/common/defaultnod.h"

#include <limits>
#include <optional>
#include <stdexcept>

#include "baselib/log.h"
#include "dblib/dblib.h"
#include "implib/common/identityclash.h"
#include "implib/common/importvalues.h"
#include "implib/common/srvreporter.h"

const wchar_t* const kDefaultNodSql = L"select id from adm_nod where name='По умолчанию' and adm_road_id=?";
const char* const kLastNodCodeSql = "select first 1 code from adm_nod order by code desc";
const wchar_t* const kInsertDefaultNodSql = L"insert into adm_nod(code, name, adm_road_id) values(?, 'По умолчанию', ?)";

std::int32_t FindOrCreateDefaultNod(std::shared_ptr<VIBDatabase> database, VIBTransaction& transaction,
                                    std::int32_t roadId, VSrvReporter& reporter) {
    VIBSqlStatement query(database, transaction, kDefaultNodSql);
    std::wstring id = QueryBoundValue(query, roadId);
    if (id.empty()) {
        const std::wstring last = QueryValue(database, transaction, kLastNodCodeSql);
        // Stays 1 when ADM_NOD has no unit at all.
        std::int32_t code = 1;
        if (!last.empty()) {
            const std::optional<std::int32_t> number = ReadInteger<std::int32_t>(last);
            // The upper limit is checked before adding, because signed overflow is undefined: 41
            // gives 42, while 2147483647 takes the error branch.
            if (number && *number < std::numeric_limits<std::int32_t>::max()) {
                code = *number + 1;
            } else {
                const std::wstring text = L"ОШИБКА: Некорректный код НОД: " + last;
                VLogStream(1) << text;
                VLogStream(4) << L"bad lexical cast: source type value could not be interpreted as target";
                reporter.Report('E', -9, text, L"", L"", "", L"");
                // The import goes on with a code at the far negative end, -2147483648 + 1 =
                // -2147483647, instead of stopping at the report.
                code = std::numeric_limits<std::int32_t>::min() + 1;
            }
        }
        // The code is fixed before this call; the insert itself names no id column.
        InsertWithFreshId(database, transaction, "ADM_NOD",
                          [&] { ExecuteBound(database, transaction, kInsertDefaultNodSql, code, roadId); });
        id = QueryBoundValue(query, roadId);
    }
    // Covers both paths, the unit found at once and the one just inserted: an id that cannot be
    // read as a 32-bit number becomes an exception, not a made-up result.
    const std::optional<std::int32_t> nod = ReadInteger<std::int32_t>(id);
    if (!nod) throw std::runtime_error("bad lexical cast: source type value could not be interpreted as target");
    return *nod;
}
