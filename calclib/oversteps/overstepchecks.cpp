// Severity of an overstep and the checks of the points a caller computed
// for it.
#include "baselib/detectoptions.h"
#include "baselib/log.h"
#include "calclib/oversteps/overstep.h"

namespace {

constexpr std::int32_t kRestrictionPoints = 100;

// Whether the points do not fit the overstep. Points above 0 at degree 0
// or 1 are set to 0 on the way.
bool PointsDoNotFit(const VBasicOverstep& overstep, std::int32_t& points) {
    bool fails = false;
    // 50 points at degree 1 become 0 and fail; 0 points at degree 2 fail but stay 0.
    if (points > 0 && overstep.GetDegree() <= 1) {
        points = 0;
        fails = true;
    } else if (points == 0 && overstep.GetDegree() >= 2) {
        fails = true;
    }
    // Judges the points as corrected above: 60 points at degree 4 pass without a speed restriction
    // and fail with one.
    if (overstep.HasSpeedRestriction() && points < kRestrictionPoints) fails = true;
    return fails;
}

}  // namespace

std::int32_t VBasicOverstep::GetSeverity() const {
    // Tested first, so an excluded overstep gives 0 even at degree 4 or with a speed restriction.
    if (IsExcluded()) return 0;
    if (HasSpeedRestriction() || GetDegree() >= 3) return 4;
    if (GetDegree() == 2) return IsCloseToUpper() ? 4 : 3;
    return 3;
}

void VBasicOverstep::MarkCloseToLimit(bool exclude) {
    close_to_unsafe = true;
    AddComment(L"?");
    if (exclude) Exclude(L"Близкое к предельному");
}

bool VBasicOverstep::ReportScoreError(std::int32_t& points) const {
    // Besides deciding whether to log, this may set the caller's points to 0.
    if (!PointsDoNotFit(*this, points)) return false;
    GetLog().Write(VLogRecord(L"Ошибка вычисления баллов: " + GetDescription(), 4));
    return true;
}

bool VBasicOverstep::VerifyPenaltyTable(std::int32_t& points, std::int32_t norm, std::int32_t radius,
                                        std::int32_t wear) const {
    // Under other norms the points are neither checked nor changed.
    if (!GetDetectOptions().IsCDI436()) return false;
    // Kept because PointsDoNotFit may zero the points: 50 at degree 1 is logged as 50, while the
    // caller gets 0 back.
    const std::int32_t given = points;
    if (!PointsDoNotFit(*this, points)) return false;
    std::wstring text = L"Penalty table verification warning: " + GetDescription() + L" " + L" Прк " +
                        GetSpeedsPrk().FormatShort() + L" ";
    if (norm != 0) text += L"Норма " + std::to_wstring(norm) + L" ";
    if (radius != 0 && radius < kNoCurveRadius) text += L"R " + std::to_wstring(radius) + L" ";
    if (wear != 0) text += L"Изн " + std::to_wstring(wear) + L" ";
    text += L"Балл " + std::to_wstring(given);
    GetLog().Write(VLogRecord(std::move(text), 4));
    return true;
}
