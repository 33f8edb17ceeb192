/*
 * Joins the statement texts of six user interface modules into one list, built anew on each call;
 * another module's texts appear in it only once they are appended here too.
 */
#include "uilib/uistatements.h"

#include "uilib/database/backupcheck.h"
#include "uilib/database/databasesettings.h"
#include "uilib/grid/gridstatements.h"
#include "uilib/imports/stationfilename.h"
#include "uilib/rides/opmarkbinding.h"
#include "uilib/trees/railwaytexts.h"

VSqlTexts UiStatementTexts() {
    VSqlTexts texts;
    AppendSqlTexts(texts, DatabaseSettingsStatementTexts());
    AppendSqlTexts(texts, BackupCheckStatementTexts());
    AppendSqlTexts(texts, StationFileStatementTexts());
    AppendSqlTexts(texts, OpMarkStatementTexts());
    AppendSqlTexts(texts, RailwayTreeStatementTexts());
    AppendSqlTexts(texts, GridStatementTexts());
    return texts;
}
