#pragma once
// Validation and repair of a database through the service manager.
#include <cstdint>
#include <string>

#include "dblib/services/service.h"

// The server's code of "Summary of validation errors" (message 24 of the gfix
// facility). The server reports what a validation or a mend found as a
// failure status that begins with it and goes on with one count line per kind
// of error ("Number of record level errors : 3"). That status may come with
// the start of the action, with a query of its output or with the start of
// the next request, and a start may get it before the server has added all
// the counts; a later copy of it is at least as complete.
constexpr std::intptr_t ValidationSummaryCode = 335740952;

// Validates the database (its pages and every record) under the progress
// window "Проверка БД" and appends to result one line per error count the
// server reports ("Количество ошибок ..."), wherever its report arrives;
// nothing for a healthy database. Unless withoutShutdown is set the database
// is shut down for the validation and brought back online on every way out,
// a failure included. Throws std::runtime_error "%1% [%2%:%3%]" when a request
// is refused or a query fails.
void ValidateDatabase(VIBService& service, std::string databasePath, std::string& result, bool withoutShutdown);

// Mends the damaged database in place (what the mend found is logged, not
// thrown) and rebuilds it into newDatabasePath through a temporary backup,
// under the progress window "Исправление БД"; the server runs on this
// machine. An existing newDatabasePath is refused before anything starts. The
// damaged database is brought back online on every way out. The temporary
// backup is deleted only after the rebuilt database was restored and opens;
// otherwise it stays. A restore whose lines report an error (an index or a
// constraint it could not activate) has failed. A rebuilt file that failed
// restores left goes (dropped
// through the server, else removed as this process) when this process saw no
// file there before the repair; one that cannot go is named in the error as
// not whole. Throws std::runtime_error when a step fails.
void RepairDatabase(VIBService& service, std::string databasePath, std::string temporaryBackupPath,
                    std::string newDatabasePath);

// The result line of one server output line, with its line feed, or an empty
// text when the line reports no error count. A line without "errors" or
// without a colon after "Number of " gives the parts it has.
std::string ErrorCountLine(const std::string& serverLine);
