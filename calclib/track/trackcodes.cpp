/*
 * Connects the computed track results to the data set: each Load function hands the data set's
 * members to the calculation, and the matching Text function words its failure. The statistics are
 * the involved case. Their loader brings in its inputs one after another, gives up at the first
 * required one that fails, and passes on optional ones whether or not they loaded. Their text
 * function then has to work out from what is loaded whether an input or the calculation itself
 * failed.
 */
#include "calclib/track/trackcodes.h"

#include <stdexcept>

#include "baselib/log.h"
#include "baselib/text.h"
#include "calclib/dataset/dataset.h"
#include "z7flib/parametercodes.h"
#include "z7flib/parameterregistry.h"
#include "calclib/dataset/rideheader.h"
#include "calclib/track/prngrareas.h"
#include "calclib/track/railcreep.h"
#include "calclib/track/railswitches.h"
#include "calclib/track/trackstatistics.h"

namespace {

// The inputs the statistics cannot go without, before the gauge.
const std::int32_t kStatisticsMusts[] = {pcode::APRINFO,     pcode::ABS_COORD, pcode::PLAN_ELEM_LIST, pcode::LEVEL,
                                         pcode::LEVEL_ZLINE, pcode::PIT_LEFT,  pcode::PIT_RIGHT};

void Progress(const wchar_t* step) { VLogStream(4) << L"DataSet: " << step; }

// The gauge channel of the statistics: the options' one, else the spare
// one; 0 when neither loads.
std::int32_t LoadGauge(VDataSet& data) {
    std::int32_t g = data.GetWidthParameterCode();
    VLogStream(4) << L"DataSet: WIDTH(" << GetParameterDescription(g);
    if (data.LoadInput(g)) return g;
    VLogStream(2) << data.GetErrorText();
    // The spare channel is tried only after the error of the first has been logged. The second
    // warning tells the reader of the log that the gauge figures come from another channel.
    g = data.GetSpareWidthParameterCode();
    if (!data.LoadInput(g)) return 0;
    VLogStream(2) << L"Для оценки ШК использован параметр " << GetParameterDescription(g);
    return g;
}

// The gauge channel that the last statistics sequence used, as LoadGauge
// chose it.
std::int32_t LoadedGauge(VDataSet& data) {
    // Only asks what is loaded and starts no loading, so that fetching an error text has no side
    // effects on the inputs. The order of preference must stay the same as in LoadGauge.
    const std::int32_t g = data.GetWidthParameterCode();
    if (data.IsLoaded(g)) return g;
    const std::int32_t spare = data.GetSpareWidthParameterCode();
    return data.IsLoaded(spare) ? spare : 0;
}

}  // namespace

bool LoadStatistics(VDataSet& data, std::int32_t, std::uint16_t) {
    Progress(L"BASE");
    for (std::int32_t code : {pcode::APRINFO, pcode::ABS_COORD, pcode::PLAN_ELEM_LIST})
        if (!data.LoadInput(code)) return false;
    Progress(L"LEVEL");
    if (!data.LoadInput(pcode::LEVEL)) return false;
    Progress(L"ZLINE");
    if (!data.LoadInput(pcode::LEVEL_ZLINE)) return false;
    Progress(L"PIT");
    if (!data.LoadInput(pcode::PIT_LEFT) || !data.LoadInput(pcode::PIT_RIGHT)) return false;
    Progress(L"RICH");
    // A missing alignment is logged and the sequence goes on, because the statistics leave out an
    // alignment channel that is not loaded.
    for (std::int32_t code : {pcode::RICH_LEFT, pcode::RICH_RIGHT})
        if (!data.LoadInput(code)) VLogStream(2) << data.GetErrorText();
    const std::int32_t g = LoadGauge(data);
    if (g == 0) return false;
    Progress(L"PPR");
    // The results of these loads and of the ballast and side-way loads below are dropped on
    // purpose: the calculation checks for itself which of them are there.
    for (std::int32_t code : {pcode::PPR_POD_LEFT, pcode::PPR_POD_RIGHT, pcode::PPR_NAK_LEFT, pcode::PPR_NAK_RIGHT})
        data.LoadInput(code);
    Progress(L"BALLAST");
    data.LoadInput(pcode::BALLAST_ARM_LEFT);
    data.LoadInput(pcode::BALLAST_ARM_RIGHT);
    Progress(L"SIDEWAYS");
    data.LoadInput(pcode::SIDEWAYS);
    Progress(L"STATISTICS");
    // Most arguments share the type VParameter, so a swapped pair would still compile; keep the
    // order of the declaration. The gauge goes in by g, which may be the spare channel.
    return data.GetStatistics().Load(data.GetAprinfo(), data.GetAbsCoord(), data.GetParameter(pcode::LEVEL),
                                     data.GetParameter(pcode::LEVEL_ZLINE), data.GetParameter(pcode::PIT_LEFT),
                                     data.GetParameter(pcode::PIT_RIGHT), data.GetParameter(g),
                                     data.GetParameter(pcode::RICH_LEFT), data.GetParameter(pcode::RICH_RIGHT),
                                     data.GetParameter(pcode::PPR_POD_LEFT), data.GetParameter(pcode::PPR_POD_RIGHT),
                                     data.GetParameter(pcode::PPR_NAK_LEFT), data.GetParameter(pcode::PPR_NAK_RIGHT),
                                     data.GetParameter(pcode::BALLAST_ARM_LEFT),
                                     data.GetParameter(pcode::BALLAST_ARM_RIGHT),
                                     data.GetPlanElemList(pcode::PLAN_ELEM_LIST), data.GetSideways());
}

std::optional<std::wstring> StatisticsText(VDataSet& data, std::int32_t code) {
    // The loader reports only true or false, so the inputs are checked again here. If one of them
    // or the gauge is absent, the calculation never ran and its status says nothing about this
    // failure.
    for (std::int32_t must : kStatisticsMusts)
        if (!data.IsLoaded(must)) return std::nullopt;
    if (LoadedGauge(data) == 0) return std::nullopt;
    return VDataSet::FormatLoadError(code, data.GetStatistics().GetStatus());
}

bool LoadPrNgrAreas(VDataSet& data, std::int32_t, std::uint16_t) {
    // Calls no LoadInput itself, unlike the statistics, and passes the members as the data set
    // holds them.
    return data.GetPrNgrAreas().Load(data.GetAprinfo(), data.GetAbsCoord(), data.GetParameter(pcode::PPR_POD_LEFT),
                                     data.GetParameter(pcode::PPR_POD_RIGHT), data.GetParameter(pcode::PPR_NAK_LEFT),
                                     data.GetParameter(pcode::PPR_NAK_RIGHT), data.GetSituation(), data.GetSideways());
}

std::optional<std::wstring> PrNgrAreasText(VDataSet& data, std::int32_t code) {
    return VDataSet::FormatLoadError(code, data.GetPrNgrAreas().GetStatus());
}

bool LoadRailMovement(VDataSet& data, std::int32_t, std::uint16_t) {
    return data.GetRailMovement().Load(data.GetAbsCoord(), data.GetUgonList(pcode::BEACONS_LEFT),
                                       data.GetUgonList(pcode::BEACONS_RIGHT), data.GetAprinfo());
}

std::optional<std::wstring> RailMovementText(VDataSet& data, std::int32_t code) {
    return VDataSet::FormatLoadError(code, data.GetRailMovement().GetStatus());
}

bool LoadRailSwitches(VDataSet& data, std::int32_t, std::uint16_t) {
    const std::string text = data.GetHeader().GetText();
    std::wstring name;
    // A name that cannot be decoded must not cost the ride its switches, so the conversion error
    // ends here and each undefined byte becomes a question mark.
    try {
        name = StringToWStringAuto(text);
    } catch (const std::runtime_error&) {
        // A byte that Windows-1251 leaves undefined.
        name = CP1251ToWString(text, L'?');
    }
    // The left channel comes before the right one; Load gives the first to switches of side -1 and
    // the second to those of side 1.
    return data.GetRailSwitches().Load(data.GetAprinfo(), name, data.GetOpMarks(), data.GetAbsCoord(),
                                       data.GetParameter(pcode::PPR_IZN_INT_LEFT),
                                       data.GetParameter(pcode::PPR_IZN_INT_RIGHT));
}

std::optional<std::wstring> RailSwitchesText(VDataSet&, std::int32_t code) {
    // The text is fixed because the switch list keeps no status of its own to report.
    return VDataSet::FormatLoadError(code, L"Ошибка при загрузке износа рамного рельса");
}
