#include "dblib/passportcreation.h"

#include "dblib/database.h"
#include "dblib/service.h"

const char* const CREATE_SCRIPT_NAME = "create.sql";
const char* const INSERT_SCRIPT_NAME = "insert.sql";

void RunCreationScript(VIBDatabase& database, const std::string& scriptPath) {
    VIBTransaction transaction = database.StartTransaction();
    try {
        database.ExecuteScriptFile(transaction, scriptPath.c_str(), true, VScriptCommits::AfterStructureStatements);
        database.Commit(transaction);
    } catch (...) {
        // The script's own failure is the one reported.
        if (transaction.IsActive()) {
            try {
                database.Rollback(transaction);
            } catch (...) {
            }
        }
        throw;
    }
}

void CreatePassportDatabase(VIBDatabase& database, const std::string& server, const std::string& path,
                            const std::string& sqlFolder) {
    database.Create(server.c_str(), path.c_str(), ProgramUser, ProgramPassword);
    // Create reattaches through Open, which leaves a bare path (no server)
    // unattached: the embedded engine is attached here.
    if (!database.IsConnected()) database.Attach(true);
    for (const char* script : {CREATE_SCRIPT_NAME, INSERT_SCRIPT_NAME}) {
        RunCreationScript(database, sqlFolder + "/" + script);
    }
}
