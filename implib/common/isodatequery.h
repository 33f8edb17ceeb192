#pragma once
// A date read from the database as the ISO text that SQL texts take back
// ("YYYY-MM-DD"), whatever the locale's form of dates.
#include <string>

#include "dblib/database.h"

// The first value of the query's first row, a DATE or TIMESTAMP, as
// "YYYY-MM-DD"; empty without a row or for NULL. Errors reach the caller.
std::wstring QueryIsoDate(VIBDatabase& database, VIBTransaction& transaction, const std::wstring& query);
