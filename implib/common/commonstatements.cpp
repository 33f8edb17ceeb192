#include "implib/common/commonstatements.h"

#include "baselib/text.h"
#include "dblib/dblib.h"
#include "implib/common/currentperiod.h"
#include "implib/common/defaultnod.h"
#include "implib/common/importcontext.h"
#include "implib/common/kmimport.h"
#include "implib/common/knownways.h"
#include "implib/common/packageversion.h"
#include "implib/common/pointimport.h"
#include "implib/common/sectiontypeimport.h"
#include "implib/common/srvreporter.h"
#include "implib/common/stationbounds.h"
#include "implib/common/wayqueries.h"

VSqlTexts ImportCommonStatementTexts() {
    VSqlTexts texts = {
        {"kDefaultNodSql", kDefaultNodSql},
        {"kLastNodCodeSql", StringToWString(kLastNodCodeSql)},
        {"kInsertDefaultNodSql", kInsertDefaultNodSql},
        {"kKnownWaysSql", StringToWString(kKnownWaysSql)},
        {"kKnownDirectionKindsSql", StringToWString(kKnownDirectionKindsSql)},
        {"kDefaultKmLengthSql", StringToWString(kDefaultKmLengthSql)},
        {"kEkasuiVersionSql", kEkasuiVersionSql},
        {"kSetEkasuiVersionSql", kSetEkasuiVersionSql},
        {"kLastEkasuiImportNumberSql", StringToWString(kLastEkasuiImportNumberSql)},
        {"kLastKvlpImportNumberSql", StringToWString(kLastKvlpImportNumberSql)},
        {"CurrentPeriodByWayTextSql", CurrentPeriodByWayTextSql(L"APR_SPEED_PERIOD")},
        {"LastEndedPeriodByWayTextSql", LastEndedPeriodByWayTextSql(L"APR_SPEED_PERIOD")},
        {"DeclareSrvReportColumns", DeclaredInsertText(kSrvReportTable, DeclareSrvReportColumns)},
        {"DeclareStationColumns", DeclaredInsertText("ADM_STATION", DeclareStationColumns)},
    };
    for (bool withRowIds : {false, true})
        texts.push_back({"DeclareSectionColumns", DeclaredInsertText("TPL_STATION_SECTION", [&](VIBStatement& s) {
                             DeclareSectionColumns(s, withRowIds);
                         })});
    // The EKASUI kinds whose profiles live here delete a row by its BPD_ID and
    // clear a period's rows by its id.
    for (const VEKASUIWorkerProfile* profile : {&kCrosstieProfile, &kRailsBraceProfile, &kRailsSectionsProfile,
                                                &kWayCatProfile, &kWayClassProfile, &kRFIDProfile, &kGNSSProfile,
                                                &kKmProfile})
    {
        texts.push_back({std::string(profile->name) + ".deleteSql", StringToWString(profile->deleteSql)});
        if (profile->clearSql && *profile->clearSql)
            texts.push_back({std::string(profile->name) + ".clearSql", profile->clearSql});
    }
    AppendSqlTexts(texts, WayStatementTexts());
    return texts;
}
