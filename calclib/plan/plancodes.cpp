#include "calclib/plan/plancodes.h"

#include "calclib/norms/anp.h"
#include "calclib/plan/course.h"
#include "calclib/plan/curvesections.h"
#include "calclib/dataset/dataset.h"
#include "calclib/plan/jaggyplan.h"
#include "calclib/plan/plan.h"

namespace {

constexpr std::int32_t kCourse = 114, kAnpReal = 99, kAnpModel = 100, kPsiReal = 147, kModelCurves = 23;

// The category of the last per-category request of this thread, for its
// failure text (a data set is used by one thread at a time).
thread_local std::uint16_t lastCategory = 0;

template <class T>
T& Member(VDataSet& data, std::int32_t code) {
    return dynamic_cast<T&>(data.GetParameter(code));
}

}  // namespace

bool LoadCourseCode(VDataSet& data, std::int32_t code, std::uint16_t) {
    switch (code) {
        case 114: return Member<VCourse>(data, code).Load(data);
        case 115: return Member<VCourseRich>(data, code).Load(data, -1);
        case 116: return Member<VCourseRich>(data, code).Load(data, 1);
        case 117: return Member<VIdealCourse>(data, code).Load(data);
        default: return Member<VCurvFromKurs>(data, code).Load(data.GetParameter(kCourse), data.GetAbsCoord());
    }
}

bool LoadPlanCode(VDataSet& data, std::int32_t code, std::uint16_t) {
    switch (code) {
        case 92: return data.GetPlan().Load(data);
        case 93:
        case 96: return data.GetIdealPlan(code).Load(data);
        default: return Member<VPlanOffset>(data, code).Load(data);
    }
}

bool LoadJaggyPlanCode(VDataSet& data, std::int32_t code, std::uint16_t) {
    switch (code) {
        case 112: return Member<VJaggyPlan>(data, code).Load(data);
        case 101: return Member<VAccelerationHorizontal>(data, code).Load(data);
        case 127: return LoadJaggyPlanOversteps(data.GetJaggyPlanOversteps(), data);
        default: return LoadAccelerationHorizontalOversteps(data.GetAccelerationHorizontalOversteps(), data);
    }
}

bool LoadAnpCode(VDataSet& data, std::int32_t code, std::uint16_t category) {
    lastCategory = category;
    switch (code) {
        case kAnpReal:
            return dynamic_cast<VAnpReal&>(data.ProvideCategoryParameter(code, category)).Load(data, category);
        case kAnpModel:
            // The model curves are asked for here, so that the request does
            // not depend on what was loaded before it.
            data.Load(kModelCurves);
            return data.GetAnpModel(category).Load(data.GetAbsCoord(), data.GetCurveList(kModelCurves),
                                                   data.GetAprinfo(), category);
        case kPsiReal: {
            VPsiReal& psi = dynamic_cast<VPsiReal&>(data.ProvideCategoryParameter(code, category));
            // ANP_REAL of the category is a must: its failure text stays.
            if (!data.Load(kAnpReal, category)) return false;
            return psi.Load(data, category);
        }
        default: return Member<VClimbingSpeed>(data, code).Load(data);
    }
}

bool LoadCurveSectionCode(VDataSet& data, std::int32_t code, std::uint16_t) {
    switch (code) {
        case 134: return Member<VKrivSDMI>(data, code).Load(data, -1);
        case 135: return Member<VKrivSDMI>(data, code).Load(data, 1);
        case 136: return Member<VKrivFSDMI>(data, code).Load(data, -1);
        case 137: return Member<VKrivFSDMI>(data, code).Load(data, 1);
        case 139: return Member<VCurveSections>(data, code).Load(data);
        case 140: return Member<VLevelWeight>(data, code).Load(data);
        default: return Member<VWeightedLevel>(data, code).Load(data);
    }
}

std::optional<std::wstring> CourseFailureText(VDataSet&, std::int32_t code) {
    if (code == 115) return std::wstring(L"Не удалось загрузить курс по левой рихтовке");
    if (code == 116) return std::wstring(L"Не удалось загрузить курс по  правой рихтовке");
    return std::wstring(L"Не удалось загрузить скорректированный курс");
}

std::optional<std::wstring> PlanStatusText(VDataSet& data, std::int32_t code) {
    const std::wstring& status = code == 92 ? data.GetPlan().GetStatus() : data.GetIdealPlan(code).GetStatus();
    return VDataSet::FormatLoadError(code, status);
}

std::optional<std::wstring> CategoryStatusText(VDataSet& data, std::int32_t code) {
    if (code == kAnpModel) return VDataSet::FormatLoadError(code, data.GetAnpModel(lastCategory).GetStatus());
    // PSI_REAL keeps the text of a failed ANP_REAL of its category.
    if (code == kPsiReal && !data.ProvideCategoryParameter(kAnpReal, lastCategory).IsLoaded()) return std::nullopt;
    return VDataSet::FormatLoadError(code, data.ProvideCategoryParameter(code, lastCategory).GetStatus());
}
