/*
 * Gathers the SQL texts of the import into one list of named entries. Fixed look-ups come first,
 * then the delete and clear statements taken straight from worker profiles, then the lists that
 * the other modules build themselves. Nothing is executed here, and a module whose texts are in
 * none of these three groups does not appear in the result.
 */
#include "implib/ekasui/ekasuistatements.h"

#include "baselib/text.h"
#include "implib/ekasui/ekasuiadmworker.h"
#include "implib/ekasui/ekasuicheckworkers.h"
#include "implib/ekasui/ekasuicodescsv.h"
#include "implib/ekasui/ekasuicomparator.h"
#include "implib/ekasui/ekasuicurveworker.h"
#include "implib/ekasui/ekasuidriver.h"
#include "implib/ekasui/ekasuijointworkers.h"
#include "implib/ekasui/ekasuikmworker.h"
#include "implib/ekasui/ekasuiknownways.h"
#include "implib/ekasui/ekasuilineclassworker.h"
#include "implib/ekasui/ekasuipackageversion.h"
#include "implib/ekasui/ekasuiparkworker.h"
#include "implib/ekasui/ekasuiplanworkers.h"
#include "implib/ekasui/ekasuipointworkers.h"
#include "implib/ekasui/ekasuirailworkers.h"
#include "implib/ekasui/ekasuirepairworkers.h"
#include "implib/ekasui/ekasuisectiontypeworkers.h"
#include "implib/ekasui/ekasuispeedworkers.h"
#include "implib/ekasui/ekasuistationworker.h"
#include "implib/ekasui/ekasuistructureworkers.h"
#include "implib/ekasui/ekasuiswitchworkers.h"
#include "implib/ekasui/ekasuiwayattributeworkers.h"
#include "implib/ekasui/ekasuiwaycodeworker.h"

VSqlTexts EkasuiStatementTexts() {
    // The list holds wide texts, so the statements kept as narrow strings are widened on the way
    // in.
    VSqlTexts texts = {
        {"ekasui road id", kEkasuiRoadIdSql},
        {"ekasui default nod", kEkasuiDefaultNodSql},
        {"kKnownWaysSql", StringToWString(kKnownWaysSql)},
        {"kKnownDirectionKindsSql", StringToWString(kKnownDirectionKindsSql)},
        {"kEkasuiVersionSql", kEkasuiVersionSql},
        {"kSetEkasuiVersionSql", kSetEkasuiVersionSql},
    };
    // The kilometres, the point objects and the section types delete a row by
    // its BPD_ID and clear a period's rows by its id.
    for (const VEKASUIWorkerProfile* profile : {&kCrosstieProfile, &kRailsBraceProfile, &kRailsSectionsProfile,
                                                &kWayCatProfile, &kWayClassProfile, &kRFIDProfile, &kGNSSProfile,
                                                &kKmProfile})
    {
        // The profile's name is put in front so that the entries of different workers can be told
        // apart.
        texts.push_back({std::string(profile->name) + ".deleteSql", StringToWString(profile->deleteSql)});
        // The pointer is tested before its first character is read, so a profile with a null or
        // empty clearSql adds only its delete.
        if (profile->clearSql && *profile->clearSql)
            texts.push_back({std::string(profile->name) + ".clearSql", profile->clearSql});
    }
    // Each function takes no arguments and returns its own list, which lets one loop call them
    // through a plain function pointer. A new module of that shape needs only its name added here.
    for (VSqlTexts (*list)() :
         {AdmWorkerStatementTexts, CheckWorkerStatementTexts, EkasuiCodesStatementTexts, ComparatorStatementTexts,
          CurveWorkerStatementTexts, EkasuiDriverStatementTexts, JointWorkerStatementTexts,
          LineClassWorkerStatementTexts, ParkWorkerStatementTexts, PlanWorkerStatementTexts, RailWorkerStatementTexts,
          RepairWorkerStatementTexts, SpeedWorkerStatementTexts, StationWorkerStatementTexts,
          StructureWorkerStatementTexts, SwitchWorkerStatementTexts, WayAttributeWorkerStatementTexts,
          WayCodeWorkerStatementTexts})
        AppendSqlTexts(texts, list());
    return texts;
}

