/*
 * Builds a passport database from two SQL scripts and tells whether such a build was completed.
 * Creation makes the file, attaches the connection if needed and runs the structure script before
 * the data script, each in its own transaction. The check also uses separate transactions, and
 * looks for the version table before reading the version.
 */
#include "dblib/scripts/passportcreation.h"

#include "baselib/progress.h"
#include "dblib/connection/connect.h"
#include "dblib/connection/database.h"
#include "dblib/connection/datahandler.h"
#include "dblib/connection/servicequeries.h"
#include "dblib/connection/transactionguard.h"
#include "dblib/services/service.h"

const char* const CREATE_SCRIPT_NAME = "create.sql";
const char* const INSERT_SCRIPT_NAME = "insert.sql";

void RunCreationScript(VIBDatabase& database, const std::string& scriptPath) {
    RunInOwnTransaction(database, [&](VIBTransaction& transaction) {
        database.ExecuteScriptFile(transaction, scriptPath.c_str(), true, VScriptCommits::AfterStructureStatements);
    });
}

void CreatePassportDatabase(VIBDatabase& database, const std::string& server, const std::string& path,
                            const std::string& sqlFolder, VProgressInterface* progress) {
    database.Create(server.c_str(), path.c_str(), ProgramUser, ProgramPassword);
    // Attaching and both scripts run inside FinishCreation, so a failure in any of them counts as
    // a failed creation.
    FinishCreation(database, [&] {
        // Create reattaches through Open, which leaves a bare path (no server)
        // unattached: the embedded engine is attached here.
        if (!database.IsConnected()) database.Attach(true);
        struct Step {
            const char* script;
            const wchar_t* message;
            uint64_t position;
        };
        for (const Step& step : {Step{CREATE_SCRIPT_NAME, L"Создание структуры...", 0},
                                 Step{INSERT_SCRIPT_NAME, L"Заполнение справочников...", 1}}) {
            if (progress) {
                progress->SetMessage(0, step.message);
                progress->SetPosition(0, step.position);
            }
            RunCreationScript(database, sqlFolder + "/" + step.script);
        }
    });
    // Reached only when nothing was thrown, so position 3 means a finished database.
    if (progress) progress->SetPosition(0, 3);
}

VPassportMaking ReadPassportMaking(VIBDatabase& database) {
    VIBDataHandlerParameter tables;
    RunInOwnTransaction(database, [&](VIBTransaction& transaction) {
        database.Query(transaction, dbsql::kVersionTableCount, tables);
    });
    // Checked first, because selecting from a missing table would fail instead of returning no
    // rows.
    if (tables.GetRowCount() != 1 || tables.GetValue(0, 0).AsInt64() == 0) return VPassportMaking::Unfinished;
    VIBDataHandlerParameter version;
    RunInOwnTransaction(database, [&](VIBTransaction& transaction) {
        database.Query(transaction, dbsql::kDatabaseVersion, version);
    });
    // No row, several rows and a null version all count as unfinished.
    if (version.GetRowCount() != 1 || version.GetValue(0, 0).IsNull()) return VPassportMaking::Unfinished;
    return VPassportMaking::Whole;
}
