/*
 * Runs a bound query and builds the date text from its numeric parts, so no locale plays a role.
 */
#include "implib/common/isodatequery.h"

#include <cstdio>
#include <ctime>

std::wstring QueryIsoDate(VIBSqlStatement& query) {
    query.Execute();
    if (!query.Fetch() || query.IsNull(0)) return L"";
    const std::tm date = query.GetTm(0);
    wchar_t text[16];
    // A tm counts years from 1900 and months from 0.
    std::swprintf(text, 16, L"%04d-%02d-%02d", date.tm_year + 1900, date.tm_mon + 1, date.tm_mday);
    return text;
}
