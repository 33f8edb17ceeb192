/*
 * Gathers the SQL texts the imports share into one list of names and texts. Constants go in
 * directly or widened, the period texts are built by their functions, and the insert texts come
 * from running the column declarations; the way and direction-lock texts are appended last.
 */
#include "implib/common/commonstatements.h"

#include "baselib/text.h"
#include "dblib/dblib.h"
#include "implib/common/currentperiod.h"
#include "implib/common/defaultnod.h"
#include "implib/common/importcontext.h"
#include "implib/common/kmtrigger.h"
#include "implib/common/directionlock.h"
#include "implib/common/srvreporter.h"
#include "implib/common/stationbounds.h"
#include "implib/common/wayqueries.h"

VSqlTexts ImportCommonStatementTexts() {
    // The table name is the one part of the two period texts that varies, so APR_SPEED_PERIOD
    // serves as an example for other tables.
    VSqlTexts texts = {
        {"kDefaultNodSql", kDefaultNodSql},
        {"kLastNodCodeSql", StringToWString(kLastNodCodeSql)},
        {"kInsertDefaultNodSql", kInsertDefaultNodSql},
        {"kDefaultKmLengthSql", StringToWString(kDefaultKmLengthSql)},
        {"kLastEkasuiImportNumberSql", StringToWString(kLastEkasuiImportNumberSql)},
        {"kLastKvlpImportNumberSql", StringToWString(kLastKvlpImportNumberSql)},
        {"CurrentPeriodByWayTextSql", CurrentPeriodByWayTextSql(L"APR_SPEED_PERIOD")},
        {"LastEndedPeriodByWayTextSql", LastEndedPeriodByWayTextSql(L"APR_SPEED_PERIOD")},
        {"DeclareSrvReportColumns", DeclaredInsertText(kSrvReportTable, DeclareSrvReportColumns)},
        {"DeclareStationColumns", DeclaredInsertText("ADM_STATION", DeclareStationColumns)},
        {"kKmFullLoadMark", kKmFullLoadMark},
        {"kKmTriggerStateSql", StringToWString(kKmTriggerStateSql)},
    };
    // Row ids change the declared columns, so the name is entered twice: first the form without
    // them, then the one with them.
    for (bool withRowIds : {false, true})
        texts.push_back({"DeclareSectionColumns", DeclaredInsertText("TPL_STATION_SECTION", [&](VIBStatement& s) {
                             // The lambda supplies the flag, since DeclaredInsertText passes the
                             // statement alone.
                             DeclareSectionColumns(s, withRowIds);
                         })});
    AppendSqlTexts(texts, WayStatementTexts());
    AppendSqlTexts(texts, DirectionLockStatementTexts());
    return texts;
}
