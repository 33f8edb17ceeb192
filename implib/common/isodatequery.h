#pragma once
// A date read from the database as ISO text ("YYYY-MM-DD"), whatever the
// locale's form of dates.
#include <string>

#include "dblib/dblib.h"

// Runs the statement with the values bound to it; the first value of its
// first row, a DATE or TIMESTAMP, as "YYYY-MM-DD"; empty without a row or
// for NULL. Errors reach the caller.
std::wstring QueryIsoDate(VIBSqlStatement& query);
