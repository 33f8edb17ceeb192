/*
 * Routes the parameter codes of course, plan, irregularities, anp and curve sections to the
 * objects that compute them, and supplies the texts for failed loads. Each Load...Code function
 * serves one group of codes and hands the request to the matching object of the data set. The
 * failure functions receive no category, so LoadAnpCode leaves it in lastCategory, and
 * CategoryStatusText must run on the same thread before a request for another category.
 */
#include "calclib/plan/plancodes.h"

#include "calclib/plan/anp.h"
#include "calclib/plan/course.h"
#include "calclib/plan/curvesections.h"
#include "calclib/dataset/dataset.h"
#include "calclib/plan/jaggyplan.h"
#include "calclib/plan/plan.h"
#include "z7flib/parametercodes.h"

namespace {

// The category of the last per-category request of this thread, for its
// failure text (a data set is used by one thread at a time).
thread_local std::uint16_t lastCategory = 0;

}  // namespace

// The default branch takes whatever code has no case of its own, here and in the other loaders. A
// new code of the group therefore needs its own case, or it is loaded as the default type.
bool LoadCourseCode(VDataSet& data, std::int32_t code, std::uint16_t) {
    switch (code) {
        case pcode::COURSE: return GetParameterAs<VCourse>(data, code).Load(data);
        case pcode::COURSE_LEFT: return GetParameterAs<VCourseRich>(data, code).Load(data, -1);
        case pcode::COURSE_RIGHT: return GetParameterAs<VCourseRich>(data, code).Load(data, 1);
        case pcode::IDEAL_COURSE: return GetParameterAs<VIdealCourse>(data, code).Load(data);
        default:
            return GetParameterAs<VCurvFromKurs>(data, code).Load(data.GetParameter(pcode::COURSE), data.GetAbsCoord());
    }
}

bool LoadPlanCode(VDataSet& data, std::int32_t code, std::uint16_t) {
    switch (code) {
        case pcode::PLAN: return data.GetPlan().Load(data);
        case pcode::IDEAL_PLAN:
        case pcode::MODEL_IDEAL_PLAN: return data.GetIdealPlan(code).Load(data);
        // Serves the real and the model offsets alike: the object's own model_ decides which ideal
        // plan it is measured from.
        default: return GetParameterAs<VPlanOffset>(data, code).Load(data);
    }
}

bool LoadJaggyPlanCode(VDataSet& data, std::int32_t code, std::uint16_t) {
    switch (code) {
        case pcode::JAGGY_PLAN: return GetParameterAs<VJaggyPlan>(data, code).Load(data);
        case pcode::JAGGY_ACCELERATION_HORIZONTAL:
            return GetParameterAs<VAccelerationHorizontal>(data, code).Load(data);
        case pcode::JAGGY_PLAN_OVERSTEP: return LoadJaggyPlanOversteps(data.GetJaggyPlanOversteps(), data);
        default: return LoadAccelerationHorizontalOversteps(data.GetAccelerationHorizontalOversteps(), data);
    }
}

bool LoadAnpCode(VDataSet& data, std::int32_t code, std::uint16_t category) {
    // Stored before anything can fail, so that the failure text refers to the category just asked
    // for. The nested request for ANP_REAL below passes the same category.
    lastCategory = category;
    switch (code) {
        case pcode::ANP_REAL:
            // The cast is to a reference, so an object of another type under this code throws
            // std::bad_cast instead of giving null.
            return dynamic_cast<VAnpReal&>(data.ProvideCategoryParameter(code, category)).Load(data, category);
        case pcode::ANP_MODEL_PSP:
            return data.GetAnpModel(category).Load(data.GetAbsCoord(), data.GetCurveList(pcode::MODEL_CURVES),
                                                   data.GetAprinfo(), category);
        case pcode::PSI_REAL: {
            VPsiReal& psi = dynamic_cast<VPsiReal&>(data.ProvideCategoryParameter(code, category));
            // ANP_REAL of the category is a must: its failure text stays.
            if (!data.LoadInput(pcode::ANP_REAL, category)) return false;
            return psi.Load(data, category);
        }
        default: return GetParameterAs<VClimbingSpeed>(data, code).Load(data);
    }
}

bool LoadCurveSectionCode(VDataSet& data, std::int32_t code, std::uint16_t) {
    switch (code) {
        // The last argument is the side, -1 for the L codes and 1 for the R codes, as for the left
        // and right course.
        case pcode::KRIV_L_SDMI: return GetParameterAs<VKrivSDMI>(data, code).Load(data, -1);
        case pcode::KRIV_R_SDMI: return GetParameterAs<VKrivSDMI>(data, code).Load(data, 1);
        case pcode::KRIV_L_F_SDMI: return GetParameterAs<VKrivFSDMI>(data, code).Load(data, -1);
        case pcode::KRIV_R_F_SDMI: return GetParameterAs<VKrivFSDMI>(data, code).Load(data, 1);
        case pcode::CURVE_SECTIONS: return GetParameterAs<VCurveSections>(data, code).Load(data);
        case pcode::LEVEL_WEIGHT: return GetParameterAs<VLevelWeight>(data, code).Load(data);
        default: return GetParameterAs<VWeightedLevel>(data, code).Load(data);
    }
}

// These texts are fixed and leave out the object's status; any code other than the left and right
// course gets the last one.
std::optional<std::wstring> CourseFailureText(VDataSet&, std::int32_t code) {
    if (code == pcode::COURSE_LEFT) return std::wstring(L"Не удалось загрузить курс по левой рихтовке");
    if (code == pcode::COURSE_RIGHT) return std::wstring(L"Не удалось загрузить курс по  правой рихтовке");
    return std::wstring(L"Не удалось загрузить скорректированный курс");
}

std::optional<std::wstring> PlanStatusText(VDataSet& data, std::int32_t code) {
    // Every code but PLAN goes to GetIdealPlan, so this suits the plan and the two ideal plans,
    // not the offsets.
    const std::wstring& status = code == pcode::PLAN ? data.GetPlan().GetStatus() : data.GetIdealPlan(code).GetStatus();
    return VDataSet::FormatLoadError(code, status);
}

std::optional<std::wstring> CategoryStatusText(VDataSet& data, std::int32_t code) {
    // This code has its own accessor, the same one LoadAnpCode loads through, so the status is
    // read from the object that failed.
    if (code == pcode::ANP_MODEL_PSP)
        return VDataSet::FormatLoadError(code, data.GetAnpModel(lastCategory).GetStatus());
    // PSI_REAL keeps the text of a failed ANP_REAL of its category.
    if (code == pcode::PSI_REAL && !data.ProvideCategoryParameter(pcode::ANP_REAL, lastCategory).IsLoaded())
        return std::nullopt;
    // Reached by PSI_REAL only when ANP_REAL is loaded, so the failure was its own and its own
    // status explains it.
    return VDataSet::FormatLoadError(code, data.ProvideCategoryParameter(code, lastCategory).GetStatus());
}
