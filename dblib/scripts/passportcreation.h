#pragma once
// A new passport database made from the program's creation scripts.
#include <string>

class VIBDatabase;
class VProgressInterface;

// The creation scripts in the program's sql folder, in the order they run:
// the structure, then the reference data.
extern const char* const CREATE_SCRIPT_NAME;  // "create.sql"
extern const char* const INSERT_SCRIPT_NAME;  // "insert.sql"

// Runs one creation script in a transaction of its own, stopping at the first
// failing statement and committing after every structure statement, then
// commits; a failure rolls the rest back and is thrown.
void RunCreationScript(VIBDatabase& database, const std::string& scriptPath);

// Creates the database file (VIBDatabase::Create, as the program's user), so
// that the connection is left attached, and runs create.sql and insert.sql
// from the sql folder. A bare path creates the file through the embedded
// engine. Failures are thrown; the file stays as the failing step left it, and
// a failing create.sql stops before insert.sql. A progress window's line 0
// (range 3) tells the script running: "Создание структуры..." at 0,
// "Заполнение справочников..." at 1, and 3 at the end.
void CreatePassportDatabase(VIBDatabase& database, const std::string& server, const std::string& path,
                            const std::string& sqlFolder, VProgressInterface* progress = nullptr);
