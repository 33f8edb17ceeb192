/*
 * Builds the list of the database layer's own statement texts, each paired with a short label. The
 * texts are the dbsql constants themselves, so an edit of a constant shows up here by itself,
 * while a new constant has to be added to the table by hand.
 */
#include "dblib/statements/sqlcatalogue.h"

#include "dblib/connection/servicequeries.h"
#include "dblib/services/databasefile.h"
#include "dblib/text/dbtext.h"

// Builds a new list on each call, in the order of the table; no connection is needed.
VSqlTexts DbStatementTexts() {
    // The label is what a test message shows, so it should tell its entry apart from the others.
    const std::pair<const char*, const char*> texts[] = {
        {"database version", dbsql::kDatabaseVersion},
        {"version table present", dbsql::kVersionTableCount},
        {"days since backup", dbsql::kDaysSinceBackup},
        {"days since creation", dbsql::kDaysSinceCreation},
        {"days since backup (version row)", dbsql::kDaysSinceVersionBackup},
        {"days since check", dbsql::kDaysSinceCheck},
        {"database charset", dbsql::kCharset},
        {"database id", dbsql::kDatabaseId},
        {"local folder", dbsql::kLocalFolder},
        {"EKASUI version", dbsql::kEkasuiVersion},
        {"absolute coordinate", dbsql::kAbsCoord},
        {"way coordinate", dbsql::kRealCoord},
        {"kilometre starts, cleared", dbsql::kResetKmAbsStart},
        {"kilometre starts, filled", dbsql::kUpdateKmAbsStart},
        {"kilometre starts of a direction, cleared", dbsql::kResetDirectionKmAbsStart},
        {"kilometre starts of a direction, filled", dbsql::kUpdateDirectionKmAbsStart},
        {"constraint error text", dbsql::kConstraintErrorText},
        {"transaction is open", dbsql::kTransactionIsOpen},
        {"recompute index statistics", dbsql::kRecomputeIndexStatistics},
        {"end other attachments", dbsql::kEndOtherAttachments},
        {"shut-down mode", dbsql::kShutdownMode},
    };
    VSqlTexts list;
    // The constants are in the database's narrow encoding and the list holds wide text, hence the
    // conversion.
    for (const auto& [name, text] : texts) list.push_back({name, DbTextToWString(text)});
    return list;
}
