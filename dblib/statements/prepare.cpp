// Compiling a statement on the server without running it.
#include <algorithm>
#include <vector>

#include "baselib/exceptions.h"
#include "dblib/client/ibapi.h"
#include "dblib/connection/database.h"
#include "dblib/text/dbtext.h"

// The length, empty-text and transaction checks run before the server is asked for anything. The
// result holds one type code per output column in column order, and is empty for a statement that
// returns no columns.
std::vector<std::int16_t> VIBDatabase::CheckStatement(VIBTransaction& transaction, const std::wstring& sql) {
    const std::string text = DbTextForServer(WStringToDbText(sql));
    CheckStatementText(text.c_str(), __FILE__, __LINE__);
    if (text.empty()) throw V_SIMPLE_EXCEPTION(L"Подготовка пустого запроса!.", L"");
    if (!transaction.IsActive()) throw V_SIMPLE_EXCEPTION(L"Нет активной транзакции.", sql);

    // The guard owns the handle, so a throw from any step below still releases the statement.
    ibapi::StatementGuard statement;
    isc_db_handle db = handle_;
    isc_tr_handle tr = transaction.handle_;
    isc_dsql_allocate_statement(status_, &db, &statement.handle);
    if (ibapi::Failed(status_)) throw V_SIMPLE_EXCEPTION(L"Не удалось выделить память под запрос.", GetErrorWText());
    // Room for one column is enough to learn the count: sqld reports the real number even when it
    // exceeds the room. With 5 columns the area is rebuilt for 5 and described again; with 0 or 1
    // the first answer is complete.
    std::vector<char> bytes = ibapi::MakeSqlda(1);
    isc_dsql_prepare(status_, &tr, &statement.handle, 0, text.c_str(), ibapi::kDialect,
                     reinterpret_cast<XSQLDA*>(bytes.data()));
    if (ibapi::Failed(status_)) throw V_SIMPLE_EXCEPTION(L"Не удалось подготовить запрос.", GetErrorWText());
    const int columns = reinterpret_cast<XSQLDA*>(bytes.data())->sqld;
    if (columns > 1) {
        bytes = ibapi::MakeSqlda(size_t(columns));
        isc_dsql_describe(status_, &statement.handle, SQLDA_VERSION1, reinterpret_cast<XSQLDA*>(bytes.data()));
        if (ibapi::Failed(status_))
            throw V_SIMPLE_EXCEPTION(L"Не удалось связать выходные параметры запроса.", GetErrorWText());
    }
    const XSQLDA* area = reinterpret_cast<const XSQLDA*>(bytes.data());
    std::vector<std::int16_t> types;
    // The low bit of sqltype marks a nullable column. Clearing it gives the same code either way:
    // 497 and 496 both become 496 (SQL_LONG).
    for (int i = 0; i < area->sqld; ++i) types.push_back(std::int16_t(area->sqlvar[i].sqltype & ~1));
    return types;
}
