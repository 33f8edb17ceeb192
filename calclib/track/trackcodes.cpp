#include "calclib/track/trackcodes.h"

#include <stdexcept>

#include "baselib/log.h"
#include "baselib/text.h"
#include "calclib/dataset/dataset.h"
#include "z7flib/parameterregistry.h"

namespace {

enum : std::int32_t {
    kAprinfo = 1,
    kAbsCoord = 4,
    kLevel = 29,
    kPitLeft = 34,
    kPitRight = 35,
    kRichLeft = 38,
    kRichRight = 39,
    kInclinationLeft = 68,
    kInclinationRight = 69,
    kTiltLeft = 66,
    kTiltRight = 67,
    kPlanElements = 94,
    kLevelZeroLine = 104,
    kBallastLeft = 229,
    kBallastRight = 230,
    kSideways = 20,
    kOpMarks = 14,
    kWearLeft = 74,
    kWearRight = 75,
    kBeaconsLeft = 237,
    kBeaconsRight = 238,
};

// The inputs the statistics cannot go without, before the gauge.
const std::int32_t kStatisticsMusts[] = {kAprinfo, kAbsCoord, kPlanElements, kLevel, kLevelZeroLine, kPitLeft,
                                         kPitRight};

void Progress(const wchar_t* step) { VLogStream(4) << L"DataSet: " << step; }

// The gauge channel of the statistics: the options' one, else the spare
// one; 0 when neither loads.
std::int32_t LoadGauge(VDataSet& data) {
    std::int32_t g = data.GetWidthParameterCode();
    VLogStream(4) << L"DataSet: WIDTH(" << GetParameterDescription(g);
    if (data.Load(g)) return g;
    VLogStream(2) << data.GetErrorText();
    g = data.GetSpareWidthParameterCode();
    if (!data.Load(g)) return 0;
    VLogStream(2) << L"Для оценки ШК использован параметр " << GetParameterDescription(g);
    return g;
}

// The gauge channel that the last statistics sequence used, as LoadGauge
// chose it.
std::int32_t LoadedGauge(VDataSet& data) {
    const std::int32_t g = data.GetWidthParameterCode();
    if (data.IsLoaded(g)) return g;
    const std::int32_t spare = data.GetSpareWidthParameterCode();
    return data.IsLoaded(spare) ? spare : 0;
}

}  // namespace

bool LoadStatistics(VDataSet& data, std::int32_t, std::uint16_t) {
    Progress(L"BASE");
    for (std::int32_t code : {kAprinfo, kAbsCoord, kPlanElements})
        if (!data.Load(code)) return false;
    Progress(L"LEVEL");
    if (!data.Load(kLevel)) return false;
    Progress(L"ZLINE");
    if (!data.Load(kLevelZeroLine)) return false;
    Progress(L"PIT");
    if (!data.Load(kPitLeft) || !data.Load(kPitRight)) return false;
    Progress(L"RICH");
    for (std::int32_t code : {kRichLeft, kRichRight})
        if (!data.Load(code)) VLogStream(2) << data.GetErrorText();
    const std::int32_t g = LoadGauge(data);
    if (g == 0) return false;
    Progress(L"PPR");
    for (std::int32_t code : {kInclinationLeft, kInclinationRight, kTiltLeft, kTiltRight}) data.Load(code);
    Progress(L"BALLAST");
    data.Load(kBallastLeft);
    data.Load(kBallastRight);
    Progress(L"SIDEWAYS");
    data.Load(kSideways);
    Progress(L"STATISTICS");
    return data.GetStatistics().Load(
        data.GetAprinfo(), data.GetAbsCoord(), data.GetParameter(kLevel), data.GetParameter(kLevelZeroLine),
        data.GetParameter(kPitLeft), data.GetParameter(kPitRight), data.GetParameter(g),
        data.GetParameter(kRichLeft), data.GetParameter(kRichRight), data.GetParameter(kInclinationLeft),
        data.GetParameter(kInclinationRight), data.GetParameter(kTiltLeft), data.GetParameter(kTiltRight),
        data.GetParameter(kBallastLeft), data.GetParameter(kBallastRight), data.GetPlanElemList(kPlanElements),
        data.GetSideways());
}

std::optional<std::wstring> StatisticsText(VDataSet& data, std::int32_t code) {
    for (std::int32_t must : kStatisticsMusts)
        if (!data.IsLoaded(must)) return std::nullopt;
    if (LoadedGauge(data) == 0) return std::nullopt;
    return VDataSet::FormatLoadError(code, data.GetStatistics().GetStatus());
}

bool LoadPrNgrAreas(VDataSet& data, std::int32_t, std::uint16_t) {
    return data.GetPrNgrAreas().Load(data.GetAprinfo(), data.GetAbsCoord(), data.GetParameter(kInclinationLeft),
                                     data.GetParameter(kInclinationRight), data.GetParameter(kTiltLeft),
                                     data.GetParameter(kTiltRight), data.GetSituation(), data.GetSideways());
}

std::optional<std::wstring> PrNgrAreasText(VDataSet& data, std::int32_t code) {
    return VDataSet::FormatLoadError(code, data.GetPrNgrAreas().GetStatus());
}

bool LoadRailMovement(VDataSet& data, std::int32_t, std::uint16_t) {
    return data.GetRailMovement().Load(data.GetAbsCoord(), data.GetUgonList(kBeaconsLeft),
                                       data.GetUgonList(kBeaconsRight), data.GetAprinfo());
}

std::optional<std::wstring> RailMovementText(VDataSet& data, std::int32_t code) {
    return VDataSet::FormatLoadError(code, data.GetRailMovement().GetStatus());
}

bool LoadRailSwitches(VDataSet& data, std::int32_t, std::uint16_t) {
    const std::string text = data.GetHeader().GetText();
    std::wstring name;
    try {
        name = StringToWStringAuto(text);
    } catch (const std::runtime_error&) {
        // A byte that Windows-1251 leaves undefined.
        name = CP1251ToWString(text, L'?');
    }
    return data.GetRailSwitches().Load(data.GetAprinfo(), name, data.GetOpMarks(), data.GetAbsCoord(),
                                       data.GetParameter(kWearLeft), data.GetParameter(kWearRight));
}

std::optional<std::wstring> RailSwitchesText(VDataSet&, std::int32_t code) {
    return VDataSet::FormatLoadError(code, L"Ошибка при загрузке износа рамного рельса");
}
