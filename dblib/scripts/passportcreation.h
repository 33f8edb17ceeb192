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
// engine. A database made whole, or nothing: a step that fails after the file
// was made (a script, a commit on a full disk) removes it (FinishCreation,
// dblib/connection/connect.h) and throws VSimpleException "Не удалось создать
// БД <server:path>." with the failure's text, and why the file stays when it
// does; a failing create.sql stops before insert.sql. A progress window's
// line 0 (range 3) tells the script running: "Создание структуры..." at 0,
// "Заполнение справочников..." at 1, and 3 at the end.
void CreatePassportDatabase(VIBDatabase& database, const std::string& server, const std::string& path,
                            const std::string& sqlFolder, VProgressInterface* progress = nullptr);

// How far the making of the passport database on the connection went.
enum class VPassportMaking {
    // It holds a structure version.
    Whole,
    // It has no version table (SRV_VERSION), or no version in it: its
    // creation stopped half-way.
    Unfinished,
};
// Reads it in transactions of their own. A version table the connection's
// user may not read, or any other failure, is thrown as the connection
// reports it.
VPassportMaking ReadPassportMaking(VIBDatabase& database);
