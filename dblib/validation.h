#pragma once
// Validation and repair of a database through the service manager.
#include <string>

#include "dblib/service.h"

// Validates the database under the progress window "Проверка БД" and appends
// to result one line per error count the server reports ("Количество ошибок
// ..."); nothing for a healthy database. Unless withoutShutdown is set the
// database is shut down for the validation and brought back online on every
// way out, a failure included. Throws std::runtime_error "%1% [%2%:%3%]" when
// a request is refused or a query fails.
void ValidateDatabase(VIBService& service, std::string databasePath, std::string& result, bool withoutShutdown);

// Mends the damaged database in place and rebuilds it into newDatabasePath
// through a temporary backup, under the progress window "Исправление БД"; the
// server runs on this machine. An existing newDatabasePath is refused before
// anything starts. The damaged database is brought back online on every way
// out. The temporary backup is deleted only after the rebuilt database was
// restored and opens; otherwise it stays. Throws std::runtime_error when a
// step fails.
void RepairDatabase(VIBService& service, std::string databasePath, std::string temporaryBackupPath,
                    std::string newDatabasePath);

// The result line of one server output line, with its line feed, or an empty
// text when the line reports no error count. A line without "errors" or
// without a colon after "Number of " gives the parts it has.
std::string ErrorCountLine(const std::string& serverLine);
