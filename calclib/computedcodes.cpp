/*
 * Gives the rule by which each computed code gets its values: which codes it draws on, the
 * function that fills its member, the function that words its status and a flag. FindComputedCode
 * looks the rule up in a table built once, and the caller then runs the functions on its own data
 * set. Most functions serve several codes and choose the member, side or source by the code passed
 * in. They keep no state here, since inputs and results live in the VDataSet, so the inputs have
 * to be in it before a function runs. A few functions load their inputs themselves.
 */
#include "calclib/computedcodes.h"

#include <map>

#include "baselib/log.h"
#include "baselib/debugoptions.h"
#include "baselib/detectoptions.h"
#include "calclib/dataset.h"
#include "calclib/paramprocessing.h"
#include "calclib/wear.h"
#include "calclib/ballast.h"
#include "calclib/diffwidth.h"
#include "calclib/samplecodes.h"
#include "calclib/markercodes.h"
#include "calclib/profileload.h"
#include "calclib/detectioncodes.h"
#include "calclib/trackcodes.h"
#include "calclib/plancodes.h"
#include "calclib/conicity.h"
#include "calclib/controlsectionlist.h"

namespace {

// The gap channel that the options choose for the side of a joint or gap
// alias: 262 and 265 the left, 263 and 266 the right.
int SideOf(std::int32_t code) { return code == 262 || code == 265 ? -1 : 1; }

// 262, 263: the chosen channel is loaded, and the alias itself never counts
// as loaded.
bool LoadJoints(VDataSet& data, std::int32_t code, std::uint16_t) {
    // The result of the load is dropped and the category is 0 whatever the caller asked for.
    // Whether the chosen channel was loaded has to be asked of that channel, not of 262 or 263.
    data.Load(GetZazorParameterCode(SideOf(code)), 0);
    return false;
}

// 265, 266: the result of loading the chosen channel with the category.
bool LoadChosenGaps(VDataSet& data, std::int32_t code, std::uint16_t category) {
    // Here the caller's category is passed on, and the answer is that of the channel itself: for
    // 265 that of side -1, for 266 that of side 1.
    return data.Load(GetZazorParameterCode(SideOf(code)), category);
}

// No value means that this code has no status text to offer and the text already there stays. It
// suits rows whose function keeps no status of its own.
std::optional<std::wstring> KeepText(VDataSet&, std::int32_t) { return std::nullopt; }

// Names for the codes that the functions below choose between. The table rows write the same codes
// as plain numbers, so a change has to be made in both places.
constexpr std::int32_t kCurveMarks = 22, kModelCurves = 23, kLevel = 29, kModelPlanElements = 98, kDiffLevel = 124;

// 3: the situation of the a-priori data, which load first (so that a file
// that holds them always gives a situation).
bool LoadSituation(VDataSet& data, std::int32_t, std::uint16_t) {
    // The answer does not depend on what the a-priori data hold: even without entries the function
    // reports success.
    data.GetSituation().Load(data.GetAprinfo());
    return true;
}

// 94, 98: the plan elements, the curves whole and the straights divided at
// the line marks.
bool LoadPlanElements(VDataSet& data, std::int32_t code, std::uint16_t) {
    // The first flag is true for 98, whose row draws on the model curves 23, and false for 94,
    // which draws on the marked curves 22. The other two flags are the same for both codes, and
    // each code has its own list.
    return data.GetPlanElemList(code).Load(data, code == kModelPlanElements, false, true);
}

// Reads the status that the list itself keeps, so it tells about a computation only after
// LoadPlanElements has run for the same code.
std::optional<std::wstring> PlanElementsStatus(VDataSet& data, std::int32_t code) {
    return VDataSet::FormatLoadError(code, data.GetPlanElemList(code).GetStatus());
}

// 104: the zero line of the level, from whatever marked curves there are.
bool LoadLevelZeroLine(VDataSet& data, std::int32_t code, std::uint16_t) {
    const VCurveList& curves = data.GetCurveList(kCurveMarks);
    // Missing markup is logged and nothing more: the unloaded list is still passed on below. That
    // is why 22 stands in the second list of the row for 104, while 4 and 1 stand in the first.
    if (!curves.IsLoaded()) VLogStream(2) << L"В файле отсутствует разметка кривых";
    // The cast to a reference throws std::bad_cast if the member of 104 is not a VZLine, so the
    // data set has to create it with that type.
    return dynamic_cast<VZLine&>(data.GetParameter(code)).Load(data.GetAbsCoord(), curves, &data.GetAprinfo());
}

// 124, 125: the level minus the marked or the model curves' level.
bool LoadDiffLevel(VDataSet& data, std::int32_t code, std::uint16_t) {
    // For 124 the marked curves 22 are used, for 125 the model curves 23; the level is 29 in both
    // cases. The rows name the same codes, so a change of source here needs the same change there.
    return dynamic_cast<VDiffLevel&>(data.GetParameter(code))
        .Load(data.GetCurveList(code == kDiffLevel ? kCurveMarks : kModelCurves), data.GetParameter(kLevel),
              data.GetAbsCoord());
}

// Serves the rows whose result is a member of the parameter map. It only words the status left
// there by the load function and computes nothing.
std::optional<std::wstring> ParameterStatus(VDataSet& data, std::int32_t code) {
    return VDataSet::FormatLoadError(code, data.GetParameter(code).GetStatus());
}

// 111: the straights of the model plan.
bool LoadLines(VDataSet& data, std::int32_t, std::uint16_t) {
    // Takes the a-priori data through GetStoredAprinfo, where the other functions here use
    // GetAprinfo. The row of 111 accordingly does not name code 1 among its inputs.
    return data.GetLines().Load(data.GetCurveList(kModelCurves), data.GetLineMarks(), data.GetSideways(),
                                data.GetStoredAprinfo(), data.GetAbsCoord());
}

std::optional<std::wstring> LinesStatus(VDataSet& data, std::int32_t code) {
    return VDataSet::FormatLoadError(code, data.GetLines().GetStatus());
}

// 176: the stored assessment, the run over the ride and the defects.
bool LoadJointAssessment(VDataSet& data, std::int32_t, std::uint16_t) {
    VJointAssessmentList& joints = data.GetJointAssessment();
    // The order counts: Analyse works on the list that Load has filled, and the short circuit
    // keeps it from running when Load has failed. Either failure ends with false and the defects
    // are not merged.
    if (!joints.Load(data.GetFile()) || !joints.Analyse(data)) return false;
    // The defects are an extra: without 190 the assessment still succeeds, only with nothing
    // merged in. They come last, after the analysis.
    if (data.IsLoaded(190)) joints.MergeDefects(data.GetJointDefects());
    return true;
}

std::optional<std::wstring> JointAssessmentText(VDataSet& data, std::int32_t code) {
    return VDataSet::FormatLoadError(code, data.GetJointAssessment().GetErrorText());
}

// Declared ahead because LoadDepthPercent calls it before its definition further down.
template <class T>
T& Member(VDataSet& data, std::int32_t code);

// 174, 175: the rails of a thread.
bool LoadRails(VDataSet& data, std::int32_t code, std::uint16_t) {
    // The side and the three codes chosen below must change together. 174 takes side -1, the list
    // 172 and the parameter 40; 175 takes side 1, the list 173 and the parameter 41. The members
    // 10 and 84, the coordinates and the a-priori data are common to both.
    const int side = code == 174 ? -1 : 1;
    return data.GetRailList(code).Calculate(
        data.GetChosenZazorList(side), data.GetZazorList(code == 174 ? 172 : 173), data.GetUlongParameter(10),
        data.GetAbsCoord(), data.GetAprinfo(), data.GetParameter(code == 174 ? 40 : 41), data.GetParameter(84),
        data.GetHeader().GetSign());
}

std::optional<std::wstring> RailsText(VDataSet& data, std::int32_t code) {
    return VDataSet::FormatLoadError(code, data.GetRailList(code).GetErrorText());
}

// 138: after ABS_COORD, either sleeper-box channel.
bool LoadDepthPercent(VDataSet& data, std::int32_t code, std::uint16_t) {
    // The result is not looked at, so a failure here does not stop the computation by itself. This
    // function loads what it needs on its own, which is why the row of 138 has both lists empty.
    data.Load(4);
    // 232 is tried only if 231 cannot be loaded, so one channel is enough and a good 231 leaves
    // 232 unrequested here. Only when both fail does the function give up, before the member is
    // touched.
    if (!data.Load(231) && !data.Load(232)) return false;
    return Member<VBallastDepthPercent>(data, code).Calculate(data);
}

// Without either sleeper-box channel the text of the last one stays.
std::optional<std::wstring> DepthPercentStatus(VDataSet& data, std::int32_t code) {
    if (!data.IsLoaded(231) && !data.IsLoaded(232)) return std::nullopt;
    return ParameterStatus(data, code);
}

bool LoadSideOversteps(VDataSet& data, std::int32_t code, std::uint16_t) {
    VSideOverstepList& list = data.GetSideOversteps(code);
    // 150 and 151 are computed as outer wear, 152 and 153 as ballast arm, each into the list of
    // its own code. The comparison relies on the table giving this function no other codes.
    return code <= 151 ? list.CalculateExtWear(data) : list.CalculateBallastArm(data);
}

// The code and the category play no part; the function only gives the calculation the signature
// that the table needs. Its input, 138, is named in the row.
bool LoadBallastDepthOversteps(VDataSet& data, std::int32_t, std::uint16_t) {
    return CalculateBallastDepthOversteps(data);
}

bool LoadSleepers(VDataSet& data, std::int32_t, std::uint16_t) { return data.GetSleeperList().Calculate(data); }

std::optional<std::wstring> SleepersText(VDataSet& data, std::int32_t code) {
    return VDataSet::FormatLoadError(code, data.GetSleeperList().GetErrorText());
}

// The load error of an overstep result: the description alone.
std::optional<std::wstring> ResultText(VDataSet&, std::int32_t code) { return VDataSet::FormatLoadError(code, L""); }

// 133 is what remains after the two tests, so any further code given to this function would also
// end in CalcZshpSDMI unless it gets a test of its own.
bool LoadGaugeDifference(VDataSet& data, std::int32_t code, std::uint16_t) {
    if (code == 131) return CalcDiffWidth(data);
    if (code == 132) return CalcNshabSDMI(data);
    return CalcZshpSDMI(data);
}

// 130, 142 to 144, 155: the gauge difference, canting, conicity and
// control-section oversteps.
bool LoadOverstepSearch(VDataSet& data, std::int32_t code, std::uint16_t) {
    switch (code) {
        case 130: return data.GetDiffWidthOversteps().Calculate(data);
        // Both canting codes run the same calculation, each on the list of its own code, so their
        // results do not mix.
        case 142: case 143: return data.GetCantingOversteps(code).Calculate(data);
        case 144: return CalculateConicityOversteps(data);
        // Any code without a case lands here. A new row that uses this function therefore needs a
        // case of its own, or it would compute the control-section oversteps.
        default: return CalculateControlSectionOversteps(data);  // 155
    }
}

// The source of each sliding mean and AWMA.
std::int32_t MeanSource(std::int32_t code) {
    switch (code) {
        case 78: case 121: case 123: return 29;
        case 79: case 120: case 122: return 30;
        case 80: return 31;
        case 81: return 38;
        case 82: return 39;
        default: return 118;  // 119
    }
}

// Means (78 to 82, 119) and AWMA (120 to 123). A member that holds data
// answers false and keeps its values; callers ask IsLoaded first.
bool LoadMean(VDataSet& data, std::int32_t code, std::uint16_t) {
    VParameter& member = data.GetParameter(code);
    // Stands before Create so that values already there are not replaced. To have them computed
    // again, the member has to be unloaded first.
    if (member.IsLoaded()) return false;
    const VParameter& source = data.GetParameter(MeanSource(code));
    VAbsCoordData& coords = data.GetAbsCoord();
    // The result is given one sample for each coordinate, not for each sample of the source. It
    // has to be created before the calculations, which receive it as their target.
    member.Create(coords.GetCount(), 0, 0);
    const bool awma = code >= 120 && code <= 123;
    // Only under this instruction are 120 to 123 real AWMA values. Under any other they fall to
    // the branch below and become sliding means: 121 then gets the same values as 78, since both
    // take 29 with the same base.
    if (awma && RequireInitialized(GetDetectOptions()).GetOption(L"INSTRUCTION").ValueIs(L"ЦДИ-436/р")) {
        // The codes come in pairs that differ only in the speed: 121 and 123 both take 29, the
        // first with the highest speed, the second with the passenger speed. 120 and 122 do the
        // same with 30.
        const VAwmaSpeed speed = code <= 121 ? VAwmaSpeed::kHighest : VAwmaSpeed::kPassenger;
        CalcParameterAWMA(data.GetParameter(MeanSource(code)), member, coords, data.GetAprinfo(), speed);
    } else {
        // The base length comes from a debug option and is read at each load, so changing the
        // option affects only means computed afterwards.
        CalcParameterMean(source, member, coords, GetDebugOption<MEAN_PARAMETER_BASE>().GetValue());
    }
    // Neither calculation reports a result that is looked at, so true means only that the member
    // was empty and has been filled. There is no status to word, hence KeepText in these rows.
    return true;
}

template <class T>
T& Member(VDataSet& data, std::int32_t code) {
    // Gives the member with its real type, so that the Load or Calculate of that type can be
    // called. A member created with another type makes the cast throw std::bad_cast; it never
    // yields a null.
    return dynamic_cast<T&>(data.GetParameter(code));
}

bool LoadWear(VDataSet& data, std::int32_t code, std::uint16_t) {
    // The type asked for in each case must be the one with which the data set creates the member
    // of that code. The rows of these codes name no inputs, as each Load is handed the whole data
    // set.
    switch (code) {
        // 84 and 85 differ only in the second argument and ask for the source mode at each load,
        // so a changed setting takes effect the next time. 86 and 87 have their modes fixed.
        case 84: return Member<VWear>(data, code).Load(data, 0, GetWearSourceMode());
        case 85: return Member<VWear>(data, code).Load(data, 1, GetWearSourceMode());
        case 86: return Member<VWear>(data, code).Load(data, 0, kWearSummary);
        case 87: return Member<VWear>(data, code).Load(data, 0, kWearOuterEdge);
        case 88: return Member<VWidthCorrectionWear>(data, code).Load(data);
        // The sign picks the thread: -1 for 89, 1 for 90. Both use the same type but separate
        // members.
        case 89: return Member<VReducedWear>(data, code).Load(data, -1);
        case 90: return Member<VReducedWear>(data, code).Load(data, 1);
        default: return Member<VWidth>(data, code).Load(data);  // 240
    }
}

// The table is filled by the lambda on the first call and never changes afterwards. The rows point
// to functions and hold nothing of a ride, so all data sets can share it.
const std::map<std::int32_t, VComputedCode>& Table() {
    static const std::map<std::int32_t, VComputedCode> table = [] {
        // Each row gives the code, two lists of input codes, the load function, the status
        // function and a flag. The rows are grouped by subject only: lookup goes by code, so a row
        // may name a code whose row stands further down, as 129 does with 98 and 102 standing
        // anywhere in the table.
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
            {78, {4, 29}, {}, LoadMean, KeepText, true},
            {79, {4, 30}, {}, LoadMean, KeepText, true},
            {80, {4, 31}, {}, LoadMean, KeepText, true},
            {81, {4, 38}, {}, LoadMean, KeepText, true},
            {82, {4, 39}, {}, LoadMean, KeepText, true},
            {119, {4, 118}, {}, LoadMean, KeepText, true},
            {120, {4, 30, 1}, {}, LoadMean, KeepText, true},
            {121, {4, 29, 1}, {}, LoadMean, KeepText, true},
            {122, {4, 30, 1}, {}, LoadMean, KeepText, true},
            {123, {4, 29, 1}, {}, LoadMean, KeepText, true},
            {84, {}, {}, LoadWear, ParameterStatus, true},
            {85, {}, {}, LoadWear, ParameterStatus, true},
            {86, {}, {}, LoadWear, ParameterStatus, true},
            {87, {}, {}, LoadWear, ParameterStatus, true},
            {88, {}, {}, LoadWear, ParameterStatus, true},
            {89, {}, {}, LoadWear, ParameterStatus, true},
            {90, {}, {}, LoadWear, ParameterStatus, true},
            {240, {}, {}, LoadWear, ParameterStatus, true},
            {176, {}, {10, 4, 1, 13, 14, 166, 265, 40, 34, 46, 210, 212, 266, 41, 35, 47, 211, 213, 190},
             LoadJointAssessment, JointAssessmentText, true},
            {174, {}, {10, 42, 172, 40, 4, 1, 84}, LoadRails, RailsText, true},
            {138, {}, {}, LoadDepthPercent, DepthPercentStatus, true},
            {131, {4}, {31, 33, 32, 65}, LoadGaugeDifference, ParameterStatus, true},
            {132, {4}, {31, 32, 33, 65}, LoadGaugeDifference, ParameterStatus, true},
            {133, {}, {235, 236, 233, 234, 38, 39, 34, 35}, LoadGaugeDifference, ParameterStatus, true},
            {150, {72}, {}, LoadSideOversteps, ResultText, true},
            {151, {73}, {}, LoadSideOversteps, ResultText, true},
            {152, {229}, {}, LoadSideOversteps, ResultText, true},
            {153, {230}, {}, LoadSideOversteps, ResultText, true},
            {154, {138}, {}, LoadBallastDepthOversteps, ResultText, true},
            {177, {}, {10, 4, 1, 239, 229, 230, 231, 232, 133}, LoadSleepers, SleepersText, true},
            {175, {}, {10, 43, 173, 41, 4, 1, 84}, LoadRails, RailsText, true},
            // Sample by sample from other channels: axle-box sums, time stamps.
            {198, {192, 193, 194}, {}, LoadAxleBoxSum, KeepText, true},
            {199, {195, 196, 197}, {}, LoadAxleBoxSum, KeepText, true},
            {179, {}, {4, 7}, LoadTimestamps, ParameterStatus, true},
            // Way markers and the chainage correction by them; the search
            // reads the a-priori kilometres and speeds, so 1 comes first.
            {148, {4}, {1, 7, 30, 26, 14, 58, 59, 18}, LoadWayMarkers, ResultText, true},
            {149, {1, 148}, {}, LoadMarkerDeviations, KeepText, false},
            // The profile, its slopes, the ideal profile, jaggedness and vertical accelerations.
            {83, {}, {1, 4, 60, 28, 187, 29, 7}, LoadProfile, ParameterStatus, true},
            {105, {4, 83, 1, 24}, {}, LoadSlopeList, SlopeListStatus, true},
            {106, {4, 83, 1}, {}, LoadSlopeList, SlopeListStatus, true},
            {107, {4, 83, 1}, {}, LoadSlopeList, SlopeListStatus, true},
            {108, {4, 83, 1}, {}, LoadSlopeList, SlopeListStatus, true},
            {109, {4, 83, 1}, {}, LoadSlopeList, SlopeListStatus, true},
            {113, {4, 83, 24, 105}, {}, LoadAproxProfile, ParameterStatus, true},
            {95, {113}, {}, LoadDiffProfile, ParameterStatus, true},
            {103, {4}, {}, LoadJaggyProfile, ParameterStatus, true},
            {102, {4, 103}, {}, LoadAccelerationVertical, ParameterStatus, true},
            {126, {103}, {}, LoadJaggyProfileOverstepList, ResultText, true},
            {129, {102, 98}, {}, LoadAccelerationVerticalOverstepList, ResultText, true},
            // Ride-wide detections: body accelerations, comfort, impulses and
            // short irregularities per kilometre.
            {180, {}, {29, 31}, LoadBodyParameter, ParameterStatus, true},
            {181, {}, {49, 50}, LoadBodyParameter, ParameterStatus, true},
            {182, {}, {1, 181}, LoadBodyOversteps, BodyOverstepsText, true},
            {183, {}, {49, 50, 51}, LoadBodyParameter, ParameterStatus, true},
            {184, {}, {4, 7, 183, 179}, LoadBodyParameter, ParameterStatus, true},
            {185, {}, {1, 184}, LoadBodyOversteps, BodyOverstepsText, true},
            {200, {}, {}, LoadImpulseOversteps, ImpulseOverstepsText, true},
            {201, {}, {}, LoadImpulseOversteps, ImpulseOverstepsText, true},
            {202, {}, {}, LoadImpulseOversteps, ImpulseOverstepsText, true},
            {203, {}, {}, LoadImpulseOversteps, ImpulseOverstepsText, true},
            {204, {}, {}, LoadImpulseOversteps, ImpulseOverstepsText, true},
            {205, {}, {}, LoadImpulseOversteps, ImpulseOverstepsText, true},
            {206, {}, {}, LoadImpulseOversteps, ImpulseOverstepsText, true},
            {207, {}, {}, LoadImpulseOversteps, ImpulseOverstepsText, true},
            {208, {}, {}, LoadRailJaggyKmList, ResultText, true},
            // Track statistics, rail cant areas, rail creep, switches of a ride.
            {91, {}, {}, LoadStatistics, StatisticsText, true},
            {145, {4, 1, 68, 69, 66, 67, 3}, {20}, LoadPrNgrAreas, PrNgrAreasText, true},
            {256, {}, {4, 1, 237, 238}, LoadRailMovement, RailMovementText, true},
            {171, {4, 14, 74, 75}, {}, LoadRailSwitches, RailSwitchesText, true},
            // Course, plan and its irregularities, unbalanced acceleration,
            // curve sections and the СДМИ curvature.
            {114, {}, {}, LoadCourseCode, CourseFailureText, true},
            {115, {}, {}, LoadCourseCode, CourseFailureText, true},
            {116, {}, {}, LoadCourseCode, CourseFailureText, true},
            {117, {4, 114}, {}, LoadCourseCode, CourseFailureText, true},
            {118, {4, 114}, {}, LoadCourseCode, ParameterStatus, true},
            {92, {4, 114}, {58, 59}, LoadPlanCode, PlanStatusText, true},
            {93, {114, 4, 94, 92}, {}, LoadPlanCode, PlanStatusText, true},
            {96, {114, 4, 98, 23, 92}, {}, LoadPlanCode, PlanStatusText, true},
            {97, {4, 92, 93}, {}, LoadPlanCode, ParameterStatus, true},
            {110, {4, 92, 96}, {}, LoadPlanCode, ParameterStatus, true},
            {112, {97, 4}, {}, LoadJaggyPlanCode, ParameterStatus, true},
            {101, {4, 97, 112}, {}, LoadJaggyPlanCode, ParameterStatus, true},
            {127, {112}, {}, LoadJaggyPlanCode, ResultText, true},
            {128, {101}, {}, LoadJaggyPlanCode, ResultText, true},
            {99, {4, 118, 94, 29}, {}, LoadAnpCode, CategoryStatusText, true},
            {100, {4}, {}, LoadAnpCode, CategoryStatusText, true},
            {147, {}, {}, LoadAnpCode, CategoryStatusText, true},
            {146, {4, 29}, {}, LoadAnpCode, ParameterStatus, true},
            {134, {38}, {}, LoadCurveSectionCode, ParameterStatus, true},
            {135, {39}, {}, LoadCurveSectionCode, ParameterStatus, true},
            {136, {134}, {}, LoadCurveSectionCode, ParameterStatus, true},
            {137, {135}, {}, LoadCurveSectionCode, ParameterStatus, true},
            {139, {}, {4, 118}, LoadCurveSectionCode, ParameterStatus, true},
            {140, {}, {4, 79}, LoadCurveSectionCode, ParameterStatus, true},
            {141, {}, {29, 140}, LoadCurveSectionCode, ParameterStatus, true},
            // The oversteps of the gauge difference, canting, conicity and control sections.
            {130, {131, 22, 3}, {}, LoadOverstepSearch, ResultText, true},
            {142, {68, 3}, {14}, LoadOverstepSearch, ResultText, true},
            {143, {69, 3}, {14}, LoadOverstepSearch, ResultText, true},
            {144, {244, 3}, {}, LoadOverstepSearch, ResultText, true},
            {155, {}, {31, 65, 32, 33, 29, 68, 69, 70, 71, 72, 73, 46, 47, 229, 230, 138}, LoadOverstepSearch,
             ResultText, true},
        };
        std::map<std::int32_t, VComputedCode> byCode;
        // The array lives only as long as this lambda runs, so the map takes copies. emplace keeps
        // the entry that is already there: if a code were listed twice, the first row would count
        // and the later one would be dropped without a message.
        for (const VComputedCode& row : rows) byCode.emplace(row.code, row);
        return byCode;
    }();
    return table;
}

}  // namespace

// Gives nullptr for a code without a row; 29, for example, occurs here only as an input of others.
// A pointer that is found leads into the static map, so it stays valid until the program ends and
// the caller must not delete it.
const VComputedCode* FindComputedCode(std::int32_t code) {
    const auto it = Table().find(code);
    return it != Table().end() ? &it->second : nullptr;
}
