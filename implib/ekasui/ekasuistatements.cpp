#include "implib/ekasui/ekasuistatements.h"

#include <limits>

#include "implib/ekasui/ekasuiadmworker.h"
#include "implib/ekasui/ekasuicheckworkers.h"
#include "implib/ekasui/ekasuicodescsv.h"
#include "implib/ekasui/ekasuicomparator.h"
#include "implib/ekasui/ekasuicurveworker.h"
#include "implib/ekasui/ekasuidriver.h"
#include "implib/ekasui/ekasuijointworkers.h"
#include "implib/ekasui/ekasuilineclassworker.h"
#include "implib/ekasui/ekasuiparkworker.h"
#include "implib/ekasui/ekasuiplanworkers.h"
#include "implib/ekasui/ekasuirailworkers.h"
#include "implib/ekasui/ekasuirepairworkers.h"
#include "implib/ekasui/ekasuispeedworkers.h"
#include "implib/ekasui/ekasuistationworker.h"
#include "implib/ekasui/ekasuistructureworkers.h"
#include "implib/ekasui/ekasuiswitchworkers.h"
#include "implib/ekasui/ekasuiwayattributeworkers.h"
#include "implib/ekasui/ekasuiwaycodeworker.h"

VSqlTexts EkasuiStatementTexts() {
    VSqlTexts texts = {
        {"ekasui road id", kEkasuiRoadIdSql},
        {"ekasui default nod", kEkasuiDefaultNodSql},
    };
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

std::optional<std::int32_t> FetchId(VIBSqlStatement& statement) {
    if (!statement.Fetch() || statement.IsNull(0)) return std::nullopt;
    const std::int64_t id = statement.GetInt64(0);
    if (statement.Fetch()) return std::nullopt;
    if (id < std::numeric_limits<std::int32_t>::min() || id > std::numeric_limits<std::int32_t>::max())
        return std::nullopt;
    return std::int32_t(id);
}

std::wstring FetchText(VIBSqlStatement& statement) {
    if (!statement.Fetch() || statement.IsNull(0)) return L"";
    const std::wstring text = statement.GetValue(0).AsString();
    if (statement.Fetch()) return L"";
    return text;
}
