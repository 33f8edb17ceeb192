#include "implib/common/isodatequery.h"

#include <cstdio>
#include <ctime>

#include "dblib/datahandler.h"

std::wstring QueryIsoDate(VIBDatabase& database, VIBTransaction& transaction, const std::wstring& query) {
    VIBDataHandlerParameter rows;
    database.Query(transaction, query, rows);
    if (rows.GetRowCount() == 0 || rows.GetValue(0, 0).IsNull()) return L"";
    const std::tm date = rows.GetValue(0, 0).AsTm();
    wchar_t text[16];
    std::swprintf(text, 16, L"%04d-%02d-%02d", date.tm_year + 1900, date.tm_mon + 1, date.tm_mday);
    return text;
}
