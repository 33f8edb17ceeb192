// The rows of the codes that the ride data set computes rather than reads,
// with the calculations that are the data set's own.
#include <map>

#include "calclib/coderows/coderows.h"
#include "calclib/plan/course.h"
#include "calclib/plan/curvesections.h"
#include "calclib/plan/jaggyplan.h"
#include "calclib/profile/jaggyprofile.h"
#include "calclib/profile/profile.h"
#include "z7flib/parametercodes.h"
#include "z7flib/speeds.h"

#include "baselib/log.h"
#include "baselib/debugoptions.h"
#include "baselib/detectoptions.h"
#include "calclib/coderows/datasetmembers.h"
#include "calclib/dataset/dataset.h"
#include "calclib/kernels/paramprocessing.h"
#include "calclib/norms/awma.h"
#include "calclib/track/wear.h"
#include "calclib/track/ballast.h"
#include "calclib/oversteps/diffwidth.h"
#include "calclib/coderows/samplecodes.h"
#include "calclib/coderows/markercodes.h"
#include "calclib/profile/profileload.h"
#include "calclib/track/detectioncodes.h"
#include "calclib/track/trackcodes.h"
#include "calclib/plan/plancodes.h"
#include "calclib/oversteps/conicity.h"
#include "calclib/track/controlsectionlist.h"
#include "calclib/plan/curvelevel.h"

namespace {

// The gap channel that the options choose for the side of a joint or gap
// alias: 262 and 265 the left, 263 and 266 the right.
int GapSideOf(std::int32_t code) {
    return code == pcode::JOINTS_LEFT || code == pcode::ZAZOR_LEFT_FROM_CONFIG ? -1 : 1;
}

// 262, 263: the chosen channel is loaded, and the alias itself never counts
// as loaded.
bool LoadJoints(VDataSet& data, std::int32_t code, std::uint16_t) {
    data.LoadInput(GetZazorParameterCode(GapSideOf(code)), 0);
    return false;
}

// 265, 266: the result of loading the chosen channel with the category.
bool LoadChosenGaps(VDataSet& data, std::int32_t code, std::uint16_t category) {
    return data.LoadInput(GetZazorParameterCode(GapSideOf(code)), category);
}

std::optional<std::wstring> KeepText(VDataSet&, std::int32_t) { return std::nullopt; }

// 3: the situation of the a-priori data, which load first (so that a file
// that holds them always gives a situation).
bool LoadSituation(VDataSet& data, std::int32_t, std::uint16_t) {
    data.GetSituation().Load(data.GetAprinfo());
    return true;
}

// 94, 98: the plan elements, the curves whole and the straights divided at
// the line marks.
bool LoadPlanElements(VDataSet& data, std::int32_t code, std::uint16_t) {
    return data.GetPlanElemList(code).Load(data, code == pcode::MODEL_PLAN_ELEM_LIST, false, true);
}

std::optional<std::wstring> PlanElementsStatus(VDataSet& data, std::int32_t code) {
    return VDataSet::FormatLoadError(code, data.GetPlanElemList(code).GetStatus());
}

// 104: the zero line of the level, from whatever marked curves there are.
bool LoadLevelZeroLine(VDataSet& data, std::int32_t code, std::uint16_t) {
    const VCurveList& curves = data.GetCurveList(pcode::CURVE_MARKS);
    if (!curves.IsLoaded()) VLogStream(2) << L"В файле отсутствует разметка кривых";
    return dynamic_cast<VZLine&>(data.GetParameter(code)).Load(data.GetAbsCoord(), curves, &data.GetAprinfo());
}

// 124, 125: the level minus the marked or the model curves' level.
bool LoadDiffLevel(VDataSet& data, std::int32_t code, std::uint16_t) {
    return dynamic_cast<VDiffLevel&>(data.GetParameter(code))
        .Load(data.GetCurveList(code == pcode::DIFF_LEVEL ? pcode::CURVE_MARKS : pcode::MODEL_CURVES),
              data.GetParameter(pcode::LEVEL),
              data.GetAbsCoord());
}

std::optional<std::wstring> ParameterStatus(VDataSet& data, std::int32_t code) {
    return VDataSet::FormatLoadError(code, data.GetParameter(code).GetStatus());
}

// 111: the straights of the model plan.
bool LoadLines(VDataSet& data, std::int32_t, std::uint16_t) {
    return data.GetLines().Load(data.GetCurveList(pcode::MODEL_CURVES), data.GetLineMarks(), data.GetSideways(),
                                data.GetStoredAprinfo(), data.GetAbsCoord());
}

std::optional<std::wstring> LinesStatus(VDataSet& data, std::int32_t code) {
    return VDataSet::FormatLoadError(code, data.GetLines().GetStatus());
}

// 176: the stored assessment, the run over the ride and the defects.
bool LoadJointAssessment(VDataSet& data, std::int32_t, std::uint16_t) {
    VJointAssessmentList& joints = data.GetJointAssessment();
    if (!joints.Load(data.GetFile()) || !joints.Analyse(data)) return false;
    if (data.IsLoaded(pcode::JOINT_DEFECTS)) joints.MergeDefects(data.GetJointDefects());
    return true;
}

std::optional<std::wstring> JointAssessmentText(VDataSet& data, std::int32_t code) {
    return VDataSet::FormatLoadError(code, data.GetJointAssessment().GetErrorText());
}

// 174, 175: the rails of a thread.
bool LoadRails(VDataSet& data, std::int32_t code, std::uint16_t) {
    const bool left = code == pcode::RAILS_LEFT;
    return data.GetRailList(code).Calculate(
        data.GetChosenZazorList(left ? -1 : 1), data.GetZazorList(left ? pcode::RAIL_LEN_LEFT : pcode::RAIL_LEN_RIGHT),
        data.GetUlongParameter(pcode::DPP), data.GetAbsCoord(), data.GetAprinfo(),
        data.GetParameter(left ? pcode::TEMP_LEFT : pcode::TEMP_RIGHT), data.GetParameter(pcode::UNI_WEAR),
        data.GetHeader().GetSign());
}

std::optional<std::wstring> RailsText(VDataSet& data, std::int32_t code) {
    return VDataSet::FormatLoadError(code, data.GetRailList(code).GetErrorText());
}

// 138: from the sleeper-box channels that loaded, both when both did, so
// that the answer does not hang on what was loaded before; none fails.
bool LoadDepthPercent(VDataSet& data, std::int32_t code, std::uint16_t) {
    if (!data.IsLoaded(pcode::SLEEPER_BOX_DEPTH_LEFT) && !data.IsLoaded(pcode::SLEEPER_BOX_DEPTH_RIGHT)) return false;
    return GetParameterAs<VBallastDepthPercent>(data, code).Calculate(data);
}

// Without either sleeper-box channel the text of the right one stays.
std::optional<std::wstring> DepthPercentStatus(VDataSet& data, std::int32_t code) {
    if (!data.IsLoaded(pcode::SLEEPER_BOX_DEPTH_LEFT) && !data.IsLoaded(pcode::SLEEPER_BOX_DEPTH_RIGHT))
        return std::nullopt;
    return ParameterStatus(data, code);
}

bool LoadSideOversteps(VDataSet& data, std::int32_t code, std::uint16_t) {
    VSideOverstepList& list = data.GetSideOversteps(code);
    const bool wear = code == pcode::EXT_WEAR_LEFT_OVERSTEPS || code == pcode::EXT_WEAR_RIGHT_OVERSTEPS;
    return wear ? list.CalculateExtWear(data) : list.CalculateBallastArm(data);
}

bool LoadBallastDepthOversteps(VDataSet& data, std::int32_t, std::uint16_t) {
    return CalculateBallastDepthOversteps(data);
}

bool LoadSleepers(VDataSet& data, std::int32_t, std::uint16_t) { return data.GetSleeperList().Calculate(data); }

std::optional<std::wstring> SleepersText(VDataSet& data, std::int32_t code) {
    return VDataSet::FormatLoadError(code, data.GetSleeperList().GetErrorText());
}

// The load error of an overstep result: the description alone.
std::optional<std::wstring> ResultText(VDataSet&, std::int32_t code) { return VDataSet::FormatLoadError(code, L""); }

bool LoadGaugeDifference(VDataSet& data, std::int32_t code, std::uint16_t) {
    if (code == pcode::DIFF_WIDTH) return CalcDiffWidth(data);
    if (code == pcode::NSHAB_SDMI) return CalcNshabSDMI(data);
    return CalcZshpSDMI(data);
}

// 130, 142 to 144, 155: the gauge difference, canting, conicity and
// control-section oversteps.
bool LoadOverstepSearch(VDataSet& data, std::int32_t code, std::uint16_t) {
    switch (code) {
        case pcode::DIFF_WIDTH_OVERSTEP: return data.GetDiffWidthOversteps().Calculate(data);
        case pcode::CANTING_LEFT_OVERSTEPS:
        case pcode::CANTING_RIGHT_OVERSTEPS: return data.GetCantingOversteps(code).Calculate(data);
        case pcode::EQUIVALENT_CONICITY_OVERSTEP: return CalculateConicityOversteps(data);
        default: return CalculateControlSectionOversteps(data);
    }
}

// The source of each sliding mean and AWMA: the channel its row loads
// after the coordinates.
std::int32_t MeanSource(std::int32_t code) { return FindCodeRow(code)->must.at(1); }

bool IsAwma(std::int32_t code) { return code >= pcode::AWMA_CURV && code <= pcode::AWMA_LEVEL_LOW; }

// Means (78 to 82, 119) and AWMA (120 to 123). A member that holds data
// keeps its values and answers true, whatever code filled it.
bool LoadMean(VDataSet& data, std::int32_t code, std::uint16_t) {
    VParameter& member = data.GetParameter(code);
    if (member.IsLoaded()) return true;
    const VParameter& source = data.GetParameter(MeanSource(code));
    VAbsCoordData& coords = data.GetAbsCoord();
    member.Create(coords.GetCount(), 0, 0);
    const bool awma = IsAwma(code);
    if (awma && RequireInitialized(GetDetectOptions()).GetOption(L"INSTRUCTION").ValueIs(L"ЦДИ-436/р")) {
        const bool highest = code == pcode::AWMA_CURV || code == pcode::AWMA_LEVEL;
        const VAwmaSpeed speed = highest ? VAwmaSpeed::kHighest : VAwmaSpeed::kPassenger;
        CalcParameterAWMA(data.GetParameter(MeanSource(code)), member, coords, data.GetAprinfo(), speed);
    } else {
        CalcParameterMean(source, member, coords, GetDebugOption<MEAN_PARAMETER_BASE>().GetValue());
    }
    return true;
}

bool LoadWear(VDataSet& data, std::int32_t code, std::uint16_t) {
    switch (code) {
        case pcode::UNI_WEAR: return GetParameterAs<VWear>(data, code).Load(data, 0, GetWearSourceMode());
        case pcode::UNI_WEAR_UNLOADED: return GetParameterAs<VWear>(data, code).Load(data, 1, GetWearSourceMode());
        case pcode::SUM_WEAR: return GetParameterAs<VWear>(data, code).Load(data, 0, kWearSummary);
        case pcode::EXT_WEAR: return GetParameterAs<VWear>(data, code).Load(data, 0, kWearOuterEdge);
        case pcode::WIDTH_CORRECTION_WEAR: return GetParameterAs<VWidthCorrectionWear>(data, code).Load(data);
        case pcode::REDUCED_WEAR_LEFT: return GetParameterAs<VReducedWear>(data, code).Load(data, -1);
        case pcode::REDUCED_WEAR_RIGHT: return GetParameterAs<VReducedWear>(data, code).Load(data, 1);
        default: return GetParameterAs<VWidth>(data, code).Load(data);  // ACTIVE_WIDTH
    }
}

// --- Members ---------------------------------------------------------------

template <class T>
VParameter* MakeMember() {
    return new T;
}

VParameter* MakeIdealCourse() { return new VIdealCourse(1); }

// 99, 100 and 147: every speed category's entry dropped.
void EmptyPerCategory(VDataSet& data, std::int32_t code) {
    for (std::uint16_t category : GetAllSpeedCategories()) data.UnloadSpeedCategory(code, category);
}

// The alias codes hold no member of their own.
void EmptyNothing(VDataSet&, std::int32_t) {}

void EmptySideOversteps(VSideOverstepList& list) { list = VSideOverstepList(list.side, list.baseCode); }

// The member of each computed code that is not a float array, emptied.
void EmptyComputedList(VDataSet& data, std::int32_t code) {
    switch (code) {
        // The situation is built anew, from empty a-priori data.
        case pcode::SITUATION: return data.GetSituation().Load(VAprinfo(pcode::APRINFO));
        case pcode::STATISTICS: return EmptyMember(data.GetStatistics());
        case pcode::PLAN: return EmptyMember(data.GetPlan());
        case pcode::IDEAL_PLAN: case pcode::MODEL_IDEAL_PLAN: return EmptyMember(data.GetIdealPlan(code));
        case pcode::PLAN_ELEM_LIST: case pcode::MODEL_PLAN_ELEM_LIST: return EmptyMember(data.GetPlanElemList(code));
        case pcode::LINES: return EmptyMember(data.GetLines());
        case pcode::JAGGY_PROFILE_OVERSTEP: return EmptyMember(data.GetJaggyProfileOversteps());
        case pcode::JAGGY_PLAN_OVERSTEP: return EmptyMember(data.GetJaggyPlanOversteps());
        case pcode::ACCELERATION_HORIZONTAL_OVERSTEP: return EmptyMember(data.GetAccelerationHorizontalOversteps());
        case pcode::ACCELERATION_VERTICAL_OVERSTEP: return EmptyMember(data.GetAccelerationVerticalOversteps());
        case pcode::DIFF_WIDTH_OVERSTEP: return EmptyMember(data.GetDiffWidthOversteps());
        case pcode::CANTING_LEFT_OVERSTEPS: case pcode::CANTING_RIGHT_OVERSTEPS: {
            VCantingOverstepList& list = data.GetCantingOversteps(code);
            list = VCantingOverstepList(list.side);
            return;
        }
        case pcode::EQUIVALENT_CONICITY_OVERSTEP: return EmptyMember(data.GetConicityOversteps());
        case pcode::PR_NGR_AREAS: return EmptyMember(data.GetPrNgrAreas());
        case pcode::WAY_MARKERS: return EmptyMember(data.GetWayMarkers());
        case pcode::WAY_MARKERS_DEVIATION: return EmptyMember(data.GetCoordinatesCorrection());
        case pcode::BALLAST_DEPTH_OVERSTEP: return EmptyMember(data.GetBallastDepthOversteps());
        case pcode::CONTROL_SECTION_OVERSTEP: return EmptyMember(data.GetControlSectionOversteps());
        case pcode::RAIL_SWITCHES: return EmptyMember(data.GetRailSwitches());
        case pcode::RAILS_LEFT: case pcode::RAILS_RIGHT: return EmptyMember(data.GetRailList(code));
        case pcode::COMPLEX_JOINTS: return EmptyMember(data.GetJointAssessment());
        case pcode::SLEEPER_LIST: return EmptyMember(data.GetSleeperList());
        case pcode::SUMMARY_ACCELERATION_OVERSTEPS: return EmptyMember(data.GetSummaryAccelerationOversteps());
        case pcode::COMFORT_INDICATOR_DISCRETE_OVERSTEPS: return EmptyMember(data.GetComfortOversteps());
        case pcode::RAIL_JAGGY_KM_LIST: return EmptyMember(data.GetRailJaggyKmList());
        case pcode::RAIL_MOVEMENT: return EmptyMember(data.GetRailMovement());
        default: break;
    }
    if (code >= pcode::EXT_WEAR_LEFT_OVERSTEPS && code <= pcode::BALLAST_ARM_RIGHT_OVERSTEPS)
        return EmptySideOversteps(data.GetSideOversteps(code));
    if (code >= pcode::IMPULSE_LEFT_OVERSTEP02 && code <= pcode::IMPULSE_RIGHT_OVERSTEP15)
        return EmptySideOversteps(data.GetImpulseOversteps(code));
    if (code >= pcode::PROFILE_SLOPE_ELEMENT && code <= pcode::PROFILE_SLOPE_FICTION)
        return EmptyMember(data.GetSlopeList(code));
}

// 176: the assessment is written whole, whatever was loaded.
bool WriteJointAssessment(VDataSet& data, std::int32_t, std::uint32_t) {
    return data.GetJointAssessment().Save(data.GetFile());
}

std::wstring JointAssessmentWriteError(VDataSet& data) { return data.GetJointAssessment().GetErrorText(); }

// A computed row: the prerequisites, the calculation and its failure text;
// the member a float array of the class make gives, else a list that
// EmptyComputedList empties.
struct ComputedRow {
    std::int32_t code;
    std::vector<std::int32_t> must;
    std::vector<std::int32_t> also;
    VCodeRow::Calculate calculate;
    VCodeRow::FailureText failure;
    VCodeMember member;
    VParameter* (*make)() = nullptr;
    bool entersLoadedSet = true;
    std::vector<std::int32_t> ownLoads = {};
};

std::vector<VCodeRow> BuildComputedRows() {
    using namespace pcode;
    // The short-irregularity channels that the impulse calculations choose
    // among by the options.
    const std::vector<std::int32_t> kImpulseChannels = {
        SHNL02, SHNR02, SHNL07, SHNR07, SHNL15, SHNR15, NER_SHORT_LEFT, NER_SHORT_RIGHT,
        NER_MID_LEFT, NER_MID_RIGHT, NER_LONG_LEFT, NER_LONG_RIGHT};
    // What an impulse is judged by besides its channel: the speeds, the
    // joints (welded or not) and the side ways.
    const std::vector<std::int32_t> kImpulseSurroundings = {APRINFO, COMPLEX_JOINTS, SIDEWAYS};
    // The inputs of the wear calculations: the a-priori data and curve marks
    // for the curves' sides, and the wear channels of every source.
    const std::vector<std::int32_t> kWearInputs = {
        CORRUPT,          APRINFO,           CURVE_MARKS,      WEAR_LEFT,         WEAR_RIGHT,       PPR_IZN_LEFT,
        PPR_IZN_RIGHT,    PPR_IZN_EXT_LEFT,  PPR_IZN_EXT_RIGHT, PPR_IZN_INT_LEFT, PPR_IZN_INT_RIGHT};
    // The AWMA channels of the unbalanced acceleration, by speed category.
    const std::vector<std::int32_t> kAwma = {AWMA_CURV, AWMA_LEVEL, AWMA_CURV_LOW, AWMA_LEVEL_LOW};
    // The gap channels that the options choose among, for either side.
    const std::vector<std::int32_t> kLeftGaps = {ZAZOR_LEFT, PPR_ZAZOR_LEFT, RA_ZAZOR_LEFT};
    const std::vector<std::int32_t> kRightGaps = {ZAZOR_RIGHT, PPR_ZAZOR_RIGHT, RA_ZAZOR_RIGHT};
    constexpr VCodeMember kList = VCodeMember::kNamed, kFloat = VCodeMember::kFloat,
                          kPerCategory = VCodeMember::kPerCategory, kSlopes = VCodeMember::kSlopes;
    const ComputedRow table[] = {
        // Aliases of the gap channel that the options choose.
        {JOINTS_LEFT, {}, {}, LoadJoints, KeepText, kList, nullptr, false, kLeftGaps},
        {JOINTS_RIGHT, {}, {}, LoadJoints, KeepText, kList, nullptr, false, kRightGaps},
        {ZAZOR_LEFT_FROM_CONFIG, {}, {}, LoadChosenGaps, KeepText, kList, nullptr, false, kLeftGaps},
        {ZAZOR_RIGHT_FROM_CONFIG, {}, {}, LoadChosenGaps, KeepText, kList, nullptr, false, kRightGaps},
        {SITUATION, {APRINFO}, {}, LoadSituation, KeepText, kList},
        {PLAN_ELEM_LIST, {ABS_COORD}, {SIDEWAYS, CURVE_MARKS, LINE_MARKS}, LoadPlanElements, PlanElementsStatus, kList},
        {MODEL_PLAN_ELEM_LIST, {ABS_COORD}, {SIDEWAYS, MODEL_CURVES, LINE_MARKS}, LoadPlanElements, PlanElementsStatus,
         kList},
        {LEVEL_ZLINE, {ABS_COORD, APRINFO}, {CURVE_MARKS}, LoadLevelZeroLine, ParameterStatus, kFloat,
         MakeMember<VZLine>},
        {LINES, {ABS_COORD}, {MODEL_CURVES, LINE_MARKS, SIDEWAYS, PLAN}, LoadLines, LinesStatus, kList},
        {DIFF_LEVEL, {ABS_COORD, LEVEL, CURVE_MARKS}, {}, LoadDiffLevel, ParameterStatus, kFloat,
         MakeMember<VDiffLevel>},
        {DIFF_LEVEL_MODEL, {ABS_COORD, LEVEL, MODEL_CURVES}, {}, LoadDiffLevel, ParameterStatus, kFloat,
         MakeMember<VDiffLevel>},
        // Sliding means and AWMA.
        {MID_LEVEL, {ABS_COORD, LEVEL}, {}, LoadMean, KeepText, kFloat},
        {MID_CURV, {ABS_COORD, CURV}, {}, LoadMean, KeepText, kFloat},
        {MID_WIDTH, {ABS_COORD, WIDTH}, {}, LoadMean, KeepText, kFloat},
        {MID_RICH_LEFT, {ABS_COORD, RICH_LEFT}, {}, LoadMean, KeepText, kFloat},
        {MID_RICH_RIGHT, {ABS_COORD, RICH_RIGHT}, {}, LoadMean, KeepText, kFloat},
        {MID_CURV_FROM_KURS, {ABS_COORD, CURV_FROM_KURS}, {}, LoadMean, KeepText, kFloat},
        {AWMA_CURV, {ABS_COORD, CURV, APRINFO}, {}, LoadMean, KeepText, kFloat},
        {AWMA_LEVEL, {ABS_COORD, LEVEL, APRINFO}, {}, LoadMean, KeepText, kFloat},
        {AWMA_CURV_LOW, {ABS_COORD, CURV, APRINFO}, {}, LoadMean, KeepText, kFloat},
        {AWMA_LEVEL_LOW, {ABS_COORD, LEVEL, APRINFO}, {}, LoadMean, KeepText, kFloat},
        // Wear and the active gauge: the options choose the channels, and
        // the calculations log what they use and miss.
        {UNI_WEAR, {}, {}, LoadWear, ParameterStatus, kFloat, MakeMember<VWear>, true, kWearInputs},
        {UNI_WEAR_UNLOADED, {}, {}, LoadWear, ParameterStatus, kFloat, MakeMember<VWear>, true, kWearInputs},
        {SUM_WEAR, {}, {}, LoadWear, ParameterStatus, kFloat, MakeMember<VWear>, true, kWearInputs},
        {EXT_WEAR, {}, {}, LoadWear, ParameterStatus, kFloat, MakeMember<VWear>, true, kWearInputs},
        {WIDTH_CORRECTION_WEAR, {}, {}, LoadWear, ParameterStatus, kFloat, MakeMember<VWidthCorrectionWear>, true,
         kWearInputs},
        {REDUCED_WEAR_LEFT, {}, {}, LoadWear, ParameterStatus, kFloat, MakeMember<VReducedWear>, true,
         {CORRUPT, PPR_IZN_VERT_LEFT, PPR_IZN_LEFT}},
        {REDUCED_WEAR_RIGHT, {}, {}, LoadWear, ParameterStatus, kFloat, MakeMember<VReducedWear>, true,
         {CORRUPT, PPR_IZN_VERT_RIGHT, PPR_IZN_RIGHT}},
        {ACTIVE_WIDTH, {}, {}, LoadWear, ParameterStatus, kFloat, MakeMember<VWidth>, true,
         {CORRUPT, WIDTH, PPR_WIDTH, WIDTH_FRONT, WIDTH_BACK}},
        // Joints, rails and ballast.
        {COMPLEX_JOINTS,
         {},
         {DPP, ABS_COORD, APRINFO, OVRS3, OP_MARKS, PICTURES, ZAZOR_LEFT_FROM_CONFIG, TEMP_LEFT, PIT_LEFT, WEAR_LEFT,
          STEP_VERTICAL_LEFT, STEP_HORIZONTAL_LEFT, ZAZOR_RIGHT_FROM_CONFIG, TEMP_RIGHT, PIT_RIGHT, WEAR_RIGHT,
          STEP_VERTICAL_RIGHT, STEP_HORIZONTAL_RIGHT, JOINT_DEFECTS, SITUATION},
         LoadJointAssessment, JointAssessmentText, kList},
        {RAILS_LEFT,
         {},
         {DPP, ZAZOR_LEFT, ZAZOR_LEFT_FROM_CONFIG, RAIL_LEN_LEFT, TEMP_LEFT, ABS_COORD, APRINFO, UNI_WEAR},
         LoadRails, RailsText, kList},
        {RAILS_RIGHT,
         {},
         {DPP, ZAZOR_RIGHT, ZAZOR_RIGHT_FROM_CONFIG, RAIL_LEN_RIGHT, TEMP_RIGHT, ABS_COORD, APRINFO, UNI_WEAR},
         LoadRails, RailsText, kList},
        {BALLAST_DEPTH_PERCENT, {}, {ABS_COORD, SLEEPER_BOX_DEPTH_LEFT, SLEEPER_BOX_DEPTH_RIGHT}, LoadDepthPercent,
         DepthPercentStatus, kFloat, MakeMember<VBallastDepthPercent>},
        {DIFF_WIDTH, {ABS_COORD}, {WIDTH, WIDTH_BACK, WIDTH_FRONT, PPR_WIDTH}, LoadGaugeDifference, ParameterStatus,
         kFloat},
        {NSHAB_SDMI, {ABS_COORD}, {WIDTH, WIDTH_FRONT, WIDTH_BACK, PPR_WIDTH}, LoadGaugeDifference, ParameterStatus,
         kFloat},
        {ZSHP_SDMI, {}, {BK_LEFT, BK_RIGHT, RKV_LEFT, RKV_RIGHT, RICH_LEFT, RICH_RIGHT, PIT_LEFT, PIT_RIGHT},
         LoadGaugeDifference, ParameterStatus, kFloat},
        {EXT_WEAR_LEFT_OVERSTEPS, {PPR_IZN_EXT_LEFT}, {}, LoadSideOversteps, ResultText, kList},
        {EXT_WEAR_RIGHT_OVERSTEPS, {PPR_IZN_EXT_RIGHT}, {}, LoadSideOversteps, ResultText, kList},
        // The arm's oversteps are placed on the a-priori way.
        {BALLAST_ARM_LEFT_OVERSTEPS, {BALLAST_ARM_LEFT}, {APRINFO}, LoadSideOversteps, ResultText, kList},
        {BALLAST_ARM_RIGHT_OVERSTEPS, {BALLAST_ARM_RIGHT}, {APRINFO}, LoadSideOversteps, ResultText, kList},
        {BALLAST_DEPTH_OVERSTEP, {BALLAST_DEPTH_PERCENT}, {}, LoadBallastDepthOversteps, ResultText, kList},
        {SLEEPER_LIST,
         {},
         {DPP, ABS_COORD, APRINFO, SLEEPERS, BALLAST_ARM_LEFT, BALLAST_ARM_RIGHT, SLEEPER_BOX_DEPTH_LEFT,
          SLEEPER_BOX_DEPTH_RIGHT, BALLAST_DEPTH_PERCENT, ZSHP_SDMI},
         LoadSleepers, SleepersText, kList},
        // Sample by sample from other channels: axle-box sums, time stamps.
        {USK_BUKS_SUM_LEFT, {USK_BUKS_X_LEFT, USK_BUKS_Y_LEFT, USK_BUKS_Z_LEFT}, {}, LoadAxleBoxSum, KeepText, kFloat},
        {USK_BUKS_SUM_RIGHT, {USK_BUKS_X_RIGHT, USK_BUKS_Y_RIGHT, USK_BUKS_Z_RIGHT}, {}, LoadAxleBoxSum, KeepText,
         kFloat},
        {TIMESTAMP, {}, {ABS_COORD, SPEED}, LoadTimestamps, ParameterStatus, kFloat},
        // Way markers and the chainage correction by them; the search
        // reads the a-priori kilometres and speeds, so 1 comes first, and
        // the inertial positions when the options choose them.
        {WAY_MARKERS, {ABS_COORD}, {APRINFO, SPEED, CURV, KURS, OP_MARKS, GPS_LATITUDE, GPS_LONGITUDE, RFID},
         LoadWayMarkers, ResultText, kList, nullptr, true, {LATITUDE, LONGITUDE}},
        {WAY_MARKERS_DEVIATION, {APRINFO, WAY_MARKERS}, {}, LoadMarkerDeviations, KeepText, kList, nullptr, false},
        // The profile, its slopes, the ideal profile, jaggedness and vertical
        // accelerations. The fiction slopes join the arcs of the profile marks.
        {PROFILE, {}, {APRINFO, ABS_COORD, GPS_ALTITUDE, GRADIENT, TANGAGE, LEVEL, SPEED}, LoadProfile,
         ParameterStatus, kFloat, MakeMember<VProfile>},
        {PROFILE_SLOPE_ELEMENT, {ABS_COORD, PROFILE, APRINFO, PROF_MARKS}, {}, LoadSlopeList, SlopeListStatus, kSlopes},
        {PROFILE_SLOPE_KM, {ABS_COORD, PROFILE, APRINFO}, {}, LoadSlopeList, SlopeListStatus, kSlopes},
        {PROFILE_SLOPE_PK, {ABS_COORD, PROFILE, APRINFO}, {}, LoadSlopeList, SlopeListStatus, kSlopes},
        {PROFILE_SLOPE_HPK, {ABS_COORD, PROFILE, APRINFO}, {}, LoadSlopeList, SlopeListStatus, kSlopes},
        {PROFILE_SLOPE_FICTION, {ABS_COORD, PROFILE, APRINFO}, {PROF_MARKS}, LoadSlopeList, SlopeListStatus, kSlopes},
        {APROX_PROFILE, {ABS_COORD, PROFILE, PROF_MARKS, PROFILE_SLOPE_ELEMENT}, {}, LoadAproxProfile,
         ParameterStatus, kFloat, MakeMember<VAproxProfile>},
        {DIFF_PROFILE, {PROFILE, APROX_PROFILE}, {}, LoadDiffProfile, ParameterStatus, kFloat,
         MakeMember<VDiffProfile>},
        {JAGGY_PROFILE, {ABS_COORD}, {MODEL_PLAN_ELEM_LIST, PROFILE_SLOPE_ELEMENT, GRADIENT, TANGAGE, SPEED},
         LoadJaggyProfile, ParameterStatus, kFloat, MakeMember<VJaggyProfile>},
        {JAGGY_ACCELERATION_VERTICAL, {ABS_COORD, JAGGY_PROFILE}, {}, LoadAccelerationVertical, ParameterStatus,
         kFloat, MakeMember<VAccelerationVertical>},
        {JAGGY_PROFILE_OVERSTEP, {JAGGY_PROFILE}, {}, LoadJaggyProfileOverstepList, ResultText, kList},
        {ACCELERATION_VERTICAL_OVERSTEP, {JAGGY_ACCELERATION_VERTICAL, MODEL_PLAN_ELEM_LIST}, {},
         LoadAccelerationVerticalOverstepList, ResultText, kList},
        // Ride-wide detections: body accelerations, comfort, impulses and
        // short irregularities per kilometre.
        {TILT, {}, {LEVEL, WIDTH}, LoadBodyParameter, ParameterStatus, kFloat, MakeMember<VTilt>},
        {USK_SUMMARY, {}, {USK_VERT, USK_HOR}, LoadBodyParameter, ParameterStatus, kFloat,
         MakeMember<VSummaryAcceleration>},
        {SUMMARY_ACCELERATION_OVERSTEPS, {}, {APRINFO, USK_SUMMARY}, LoadBodyOversteps, BodyOverstepsText, kList},
        {USK_INTEGRAL, {}, {USK_VERT, USK_HOR, USK_LINEAR}, LoadBodyParameter, ParameterStatus, kFloat,
         MakeMember<VIntegralAcceleration>},
        {COMFORT_INDICATOR_DISCRETE, {}, {ABS_COORD, SPEED, USK_INTEGRAL, TIMESTAMP}, LoadBodyParameter,
         ParameterStatus, kFloat, MakeMember<VComfortIndicatorDiscrete>},
        {COMFORT_INDICATOR_DISCRETE_OVERSTEPS, {}, {APRINFO, COMFORT_INDICATOR_DISCRETE}, LoadBodyOversteps,
         BodyOverstepsText, kList},
        {IMPULSE_LEFT_OVERSTEP02, {}, kImpulseSurroundings, LoadImpulseOversteps, ImpulseOverstepsText, kList,
         nullptr, true, kImpulseChannels},
        {IMPULSE_RIGHT_OVERSTEP02, {}, kImpulseSurroundings, LoadImpulseOversteps, ImpulseOverstepsText, kList,
         nullptr, true, kImpulseChannels},
        {IMPULSE_LEFT_OVERSTEP07, {}, kImpulseSurroundings, LoadImpulseOversteps, ImpulseOverstepsText, kList,
         nullptr, true, kImpulseChannels},
        {IMPULSE_RIGHT_OVERSTEP07, {}, kImpulseSurroundings, LoadImpulseOversteps, ImpulseOverstepsText, kList,
         nullptr, true, kImpulseChannels},
        {IMPULSE_LEFT_OVERSTEP10, {}, kImpulseSurroundings, LoadImpulseOversteps, ImpulseOverstepsText, kList,
         nullptr, true, kImpulseChannels},
        {IMPULSE_RIGHT_OVERSTEP10, {}, kImpulseSurroundings, LoadImpulseOversteps, ImpulseOverstepsText, kList,
         nullptr, true, kImpulseChannels},
        {IMPULSE_LEFT_OVERSTEP15, {}, kImpulseSurroundings, LoadImpulseOversteps, ImpulseOverstepsText, kList,
         nullptr, true, kImpulseChannels},
        {IMPULSE_RIGHT_OVERSTEP15, {}, kImpulseSurroundings, LoadImpulseOversteps, ImpulseOverstepsText, kList,
         nullptr, true, kImpulseChannels},
        {RAIL_JAGGY_KM_LIST, {}, {ABS_COORD, APRINFO, ZAZOR_LEFT, ZAZOR_RIGHT, COMPLEX_JOINTS, SIDEWAYS, OP_MARKS},
         LoadRailJaggyKmList, ResultText, kList, nullptr, true, kImpulseChannels},
        // Track statistics, rail cant areas, rail creep, switches of a ride;
        // the switches are found on the a-priori way.
        // The statistics load their inputs in a sequence of their own, which
        // logs its steps and falls back on the spare gauge.
        {STATISTICS, {}, {}, LoadStatistics, StatisticsText, kList, nullptr, true,
         {APRINFO, ABS_COORD, PLAN_ELEM_LIST, LEVEL, LEVEL_ZLINE, PIT_LEFT, PIT_RIGHT, RICH_LEFT, RICH_RIGHT, WIDTH,
          PPR_WIDTH, WIDTH_FRONT, WIDTH_BACK, PPR_POD_LEFT, PPR_POD_RIGHT, PPR_NAK_LEFT, PPR_NAK_RIGHT,
          BALLAST_ARM_LEFT, BALLAST_ARM_RIGHT, SIDEWAYS}},
        {PR_NGR_AREAS, {ABS_COORD, APRINFO, PPR_POD_LEFT, PPR_POD_RIGHT, PPR_NAK_LEFT, PPR_NAK_RIGHT, SITUATION},
         {SIDEWAYS}, LoadPrNgrAreas, PrNgrAreasText, kList},
        {RAIL_MOVEMENT, {}, {ABS_COORD, APRINFO, BEACONS_LEFT, BEACONS_RIGHT}, LoadRailMovement, RailMovementText,
         kList},
        {RAIL_SWITCHES, {ABS_COORD, OP_MARKS, PPR_IZN_INT_LEFT, PPR_IZN_INT_RIGHT}, {APRINFO}, LoadRailSwitches,
         RailSwitchesText, kList},
        // Course, plan and its irregularities, unbalanced acceleration,
        // curve sections and the СДМИ curvature.
        // The course fails with texts of its own, so it loads its channels itself.
        {COURSE, {}, {}, LoadCourseCode, CourseFailureText, kFloat, MakeMember<VCourse>, true,
         {KURS, GPS_LATITUDE, GPS_LONGITUDE, LATITUDE, LONGITUDE}},
        {COURSE_LEFT, {}, {}, LoadCourseCode, CourseFailureText, kFloat, MakeMember<VCourseRich>, true,
         {RICH_LEFT, KURS}},
        {COURSE_RIGHT, {}, {}, LoadCourseCode, CourseFailureText, kFloat, MakeMember<VCourseRich>, true,
         {RICH_RIGHT, KURS}},
        {IDEAL_COURSE, {ABS_COORD, COURSE}, {SIDEWAYS, MODEL_CURVES, LINE_MARKS}, LoadCourseCode, CourseFailureText,
         kFloat, MakeIdealCourse},
        {CURV_FROM_KURS, {ABS_COORD, COURSE}, {}, LoadCourseCode, ParameterStatus, kFloat, MakeMember<VCurvFromKurs>},
        {PLAN, {ABS_COORD, COURSE}, {GPS_LATITUDE, GPS_LONGITUDE}, LoadPlanCode, PlanStatusText, kList},
        {IDEAL_PLAN, {COURSE, ABS_COORD, PLAN_ELEM_LIST, PLAN}, {CURVE_MARKS}, LoadPlanCode, PlanStatusText, kList},
        {MODEL_IDEAL_PLAN, {COURSE, ABS_COORD, MODEL_PLAN_ELEM_LIST, MODEL_CURVES, PLAN}, {}, LoadPlanCode,
         PlanStatusText, kList},
        {PLAN_OFFSET, {ABS_COORD, PLAN, IDEAL_PLAN}, {}, LoadPlanCode, ParameterStatus, kFloat,
         MakeMember<VPlanOffsetReal>},
        {MODEL_PLAN_OFFSET, {ABS_COORD, PLAN, MODEL_IDEAL_PLAN}, {}, LoadPlanCode, ParameterStatus, kFloat,
         MakeMember<VPlanOffsetModel>},
        {JAGGY_PLAN, {PLAN_OFFSET, ABS_COORD}, {APRINFO, PLAN_ELEM_LIST}, LoadJaggyPlanCode, ParameterStatus, kFloat,
         MakeMember<VJaggyPlan>},
        {JAGGY_ACCELERATION_HORIZONTAL, {ABS_COORD, PLAN_OFFSET, JAGGY_PLAN}, {APRINFO, PLAN_ELEM_LIST},
         LoadJaggyPlanCode, ParameterStatus, kFloat, MakeMember<VAccelerationHorizontal>},
        {JAGGY_PLAN_OVERSTEP, {JAGGY_PLAN}, {APRINFO, COURSE}, LoadJaggyPlanCode, ResultText, kList},
        {ACCELERATION_HORIZONTAL_OVERSTEP, {JAGGY_ACCELERATION_HORIZONTAL}, {APRINFO}, LoadJaggyPlanCode, ResultText,
         kList, nullptr, true, {MODEL_PLAN_ELEM_LIST, PLAN_ELEM_LIST}},
        {ANP_REAL, {ABS_COORD, CURV_FROM_KURS, PLAN_ELEM_LIST, LEVEL}, {APRINFO}, LoadAnpCode, CategoryStatusText,
         kPerCategory, nullptr, true, kAwma},
        {ANP_MODEL_PSP, {ABS_COORD}, {MODEL_CURVES}, LoadAnpCode, CategoryStatusText, kPerCategory},
        // The category's ANP_REAL is a must of its own: its failure text stays.
        {PSI_REAL, {}, {APRINFO, PLAN_ELEM_LIST}, LoadAnpCode, CategoryStatusText, kPerCategory, nullptr, true,
         {ANP_REAL, AWMA_CURV, AWMA_LEVEL, AWMA_CURV_LOW, AWMA_LEVEL_LOW}},
        {CLIMBING_SPEED, {ABS_COORD, LEVEL}, {APRINFO}, LoadAnpCode, ParameterStatus, kFloat,
         MakeMember<VClimbingSpeed>},
        {KRIV_L_SDMI, {RICH_LEFT}, {}, LoadCurveSectionCode, ParameterStatus, kFloat, MakeMember<VKrivSDMI>},
        {KRIV_R_SDMI, {RICH_RIGHT}, {}, LoadCurveSectionCode, ParameterStatus, kFloat, MakeMember<VKrivSDMI>},
        {KRIV_L_F_SDMI, {KRIV_L_SDMI}, {}, LoadCurveSectionCode, ParameterStatus, kFloat, MakeMember<VKrivFSDMI>},
        {KRIV_R_F_SDMI, {KRIV_R_SDMI}, {}, LoadCurveSectionCode, ParameterStatus, kFloat, MakeMember<VKrivFSDMI>},
        {CURVE_SECTIONS, {}, {ABS_COORD, CURV_FROM_KURS, APRINFO, COURSE, AWMA_CURV}, LoadCurveSectionCode,
         ParameterStatus, kFloat, MakeMember<VCurveSections>},
        {LEVEL_WEIGHT, {}, {ABS_COORD, CURVE_SECTIONS, MID_CURV, MID_LEVEL}, LoadCurveSectionCode, ParameterStatus,
         kFloat, MakeMember<VLevelWeight>},
        {WEIGHTED_LEVEL, {}, {LEVEL, LEVEL_WEIGHT}, LoadCurveSectionCode, ParameterStatus, kFloat,
         MakeMember<VWeightedLevel>},
        // The oversteps of the gauge difference, canting, conicity and
        // control sections.
        {DIFF_WIDTH_OVERSTEP, {DIFF_WIDTH, CURVE_MARKS, SITUATION}, {}, LoadOverstepSearch, ResultText, kList},
        {CANTING_LEFT_OVERSTEPS, {PPR_POD_LEFT, SITUATION}, {OP_MARKS}, LoadOverstepSearch, ResultText, kList},
        {CANTING_RIGHT_OVERSTEPS, {PPR_POD_RIGHT, SITUATION}, {OP_MARKS}, LoadOverstepSearch, ResultText, kList},
        {EQUIVALENT_CONICITY_OVERSTEP, {EQUIVALENT_CONICITY, SITUATION}, {}, LoadOverstepSearch, ResultText, kList},
        {CONTROL_SECTION_OVERSTEP,
         {},
         {APRINFO, WIDTH, PPR_WIDTH, WIDTH_FRONT, WIDTH_BACK, LEVEL, PPR_POD_LEFT, PPR_POD_RIGHT, PPR_IZN_LEFT,
          PPR_IZN_RIGHT, PPR_IZN_EXT_LEFT, PPR_IZN_EXT_RIGHT, WEAR_LEFT, WEAR_RIGHT, BALLAST_ARM_LEFT,
          BALLAST_ARM_RIGHT, BALLAST_DEPTH_PERCENT},
         LoadOverstepSearch, ResultText, kList},
    };
    std::vector<VCodeRow> rows;
    for (const ComputedRow& c : table) {
        VCodeRow& row = rows.emplace_back();
        row.code = c.code;
        row.member = c.member;
        row.make = c.make;
        row.must = c.must;
        row.also = c.also;
        row.ownLoads = c.ownLoads;
        row.calculate = c.calculate;
        row.failure = c.failure;
        row.entersLoadedSet = c.entersLoadedSet;
        row.empty = c.member == kFloat          ? EmptyFloatMember
                    : c.member == kPerCategory  ? EmptyPerCategory
                    : c.calculate == LoadJoints || c.calculate == LoadChosenGaps ? EmptyNothing
                                                                                 : EmptyComputedList;
        if (c.code == COMPLEX_JOINTS) {
            row.saveStep = kSaveJointAssessment;
            row.write = WriteJointAssessment;
            row.writeError = JointAssessmentWriteError;
        }
        if (c.code == LINES) {
            row.saveStep = kSaveLines;
            // The straights are derived from the marks and written with them.
            row.write = WriteNothing;
        }
    }
    return rows;
}

}  // namespace

const std::vector<VCodeRow>& ComputedCodeRows() {
    static const std::vector<VCodeRow> rows = BuildComputedRows();
    return rows;
}
