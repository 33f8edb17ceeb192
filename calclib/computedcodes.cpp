#include "calclib/computedcodes.h"

#include <map>

#include "baselib/log.h"
#include "calclib/dataset.h"

namespace {

// The gap channel that the options choose for the side of a joint or gap
// alias: 262 and 265 the left, 263 and 266 the right.
int SideOf(std::int32_t code) { return code == 262 || code == 265 ? -1 : 1; }

// 262, 263: the chosen channel is loaded, and the alias itself never counts
// as loaded.
bool LoadJoints(VDataSet& data, std::int32_t code, std::uint16_t) {
    data.Load(GetZazorParameterCode(SideOf(code)), 0);
    return false;
}

// 265, 266: the result of loading the chosen channel with the category.
bool LoadChosenGaps(VDataSet& data, std::int32_t code, std::uint16_t category) {
    return data.Load(GetZazorParameterCode(SideOf(code)), category);
}

std::optional<std::wstring> KeepText(VDataSet&, std::int32_t) { return std::nullopt; }

constexpr std::int32_t kCurveMarks = 22, kModelCurves = 23, kLevel = 29, kModelPlanElements = 98, kDiffLevel = 124;

// 3: the situation of the a-priori data, which load first (so that a file
// that holds them always gives a situation).
bool LoadSituation(VDataSet& data, std::int32_t, std::uint16_t) {
    data.GetSituation().Load(data.GetAprinfo());
    return true;
}

// 94, 98: the plan elements, the curves whole and the straights divided at
// the line marks.
bool LoadPlanElements(VDataSet& data, std::int32_t code, std::uint16_t) {
    return data.GetPlanElemList(code).Load(data, code == kModelPlanElements, false, true);
}

std::optional<std::wstring> PlanElementsStatus(VDataSet& data, std::int32_t code) {
    return VDataSet::FormatLoadError(code, data.GetPlanElemList(code).GetStatus());
}

// 104: the zero line of the level, from whatever marked curves there are.
bool LoadLevelZeroLine(VDataSet& data, std::int32_t code, std::uint16_t) {
    const VCurveList& curves = data.GetCurveList(kCurveMarks);
    if (!curves.IsLoaded()) VLogStream(2) << L"В файле отсутствует разметка кривых";
    return dynamic_cast<VZLine&>(data.GetParameter(code)).Load(data.GetAbsCoord(), curves, &data.GetAprinfo());
}

// 124, 125: the level minus the marked or the model curves' level.
bool LoadDiffLevel(VDataSet& data, std::int32_t code, std::uint16_t) {
    return dynamic_cast<VDiffLevel&>(data.GetParameter(code))
        .Load(data.GetCurveList(code == kDiffLevel ? kCurveMarks : kModelCurves), data.GetParameter(kLevel),
              data.GetAbsCoord());
}

std::optional<std::wstring> ParameterStatus(VDataSet& data, std::int32_t code) {
    return VDataSet::FormatLoadError(code, data.GetParameter(code).GetStatus());
}

// 111: the straights of the model plan.
bool LoadLines(VDataSet& data, std::int32_t, std::uint16_t) {
    return data.GetLines().Load(data.GetCurveList(kModelCurves), data.GetLineMarks(), data.GetSideways(),
                                data.GetStoredAprinfo(), data.GetAbsCoord());
}

std::optional<std::wstring> LinesStatus(VDataSet& data, std::int32_t code) {
    return VDataSet::FormatLoadError(code, data.GetLines().GetStatus());
}

const std::map<std::int32_t, VComputedCode>& Table() {
    static const std::map<std::int32_t, VComputedCode> table = [] {
        const VComputedCode rows[] = {
            {262, {}, {}, LoadJoints, KeepText, false},
            {263, {}, {}, LoadJoints, KeepText, false},
            {265, {}, {}, LoadChosenGaps, KeepText, false},
            {266, {}, {}, LoadChosenGaps, KeepText, false},
            {3, {1}, {}, LoadSituation, KeepText, true},
            {94, {4}, {20, 22}, LoadPlanElements, PlanElementsStatus, true},
            {98, {4}, {20, 23}, LoadPlanElements, PlanElementsStatus, true},
            {104, {4, 1}, {22}, LoadLevelZeroLine, ParameterStatus, true},
            {111, {4}, {23, 19, 20, 92}, LoadLines, LinesStatus, true},
            {124, {4, 29, 22}, {}, LoadDiffLevel, ParameterStatus, true},
            {125, {4, 29, 23}, {}, LoadDiffLevel, ParameterStatus, true},
        };
        std::map<std::int32_t, VComputedCode> byCode;
        for (const VComputedCode& row : rows) byCode.emplace(row.code, row);
        return byCode;
    }();
    return table;
}

}  // namespace

const VComputedCode* FindComputedCode(std::int32_t code) {
    const auto it = Table().find(code);
    return it != Table().end() ? &it->second : nullptr;
}
