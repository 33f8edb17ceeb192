/*
 * Converts between world values and area pixels, and picks the scale step that shows a given
 * range. The conversions read the current step, the origin and the area's size, so a result holds
 * until one of these changes. The fit methods alter origin and step, then use the conversions
 * themselves to test each candidate.
 */
#include "grlib/axes.h"

#include <algorithm>
#include <cmath>

#include "baselib/exceptions.h"
#include "baselib/rounding.h"

VAxes::VAxes(std::shared_ptr<VArea> area, std::shared_ptr<VDrawingDevice> device)
    : area_(std::move(area)), device_(std::move(device)) {
    if (!area_ || !device_) throw V_NULL_POINTER();
}

bool VAxes::IsActive() const { return area_->IsActive(); }

double VAxes::XToDevice(double x) const {
    return Round(device_->CmToPixelsX((x - originX_) / GetStepX()) + area_->GetWidth() * originPosX_ * 0.01);
}

double VAxes::YToDevice(double y) const {
    const double h = area_->GetHeight();
    // Subtracted because pixels grow downwards. With height 200, origin 0 at 50 %, step 2 and 40
    // pixels per cm, y = 4 lies 2 cm up: 100 - 80 = 20.
    double a = h * originPosY_ * 0.01 - device_->CmToPixelsY((y - originY_) / GetStepY());
    if (wrapped_ && h > 0) {
        // fmod keeps the sign, hence the correction: with height 200, 230 becomes 30 and -30
        // becomes 170.
        a = std::fmod(a, h);
        if (a < 0) a += h;
    }
    return Round(a);
}

double VAxes::DeviceToX(double x) const {
    return originX_ + GetStepX() * device_->PixelsToCmX(x - area_->GetWidth() * originPosX_ * 0.01);
}

double VAxes::DeviceToY(double y) const {
    // Wrapping folds many world values onto one pixel, so there is no inverse; GetMinY and GetMaxY
    // both give 0 then.
    if (wrapped_) return 0;
    return originY_ + GetStepY() * device_->PixelsToCmY(area_->GetHeight() * originPosY_ * 0.01 - y);
}

void VAxes::AddData(std::shared_ptr<VDataProvider> data) {
    if (!data) throw V_NULL_POINTER();
    data_.push_back(std::move(data));
}

double VAxes::GetDataMinY() const {
    double min = DBL_MAX;
    for (const auto& data : data_) min = std::min(min, data->GetMinY());
    return min;
}

double VAxes::GetDataMaxY() const {
    double max = -DBL_MAX;
    for (const auto& data : data_) max = std::max(max, data->GetMaxY());
    return max;
}

void VAxes::FitXRange(double min, double max) {
    originPosX_ = 50;
    originX_ = (min + max) * 0.5;
    for (size_t n = 0; n < stepsX_.GetCount(); ++n) {
        // Set before the test, because XToDevice reads the current step; if no step passes, the
        // last one tried stays.
        stepsX_.SetCurrent(stepsX_.GetStep(n));
        if (XToDevice(min) >= 0 && XToDevice(max) <= area_->GetWidth()) return;
    }
}

void VAxes::FitYRange(double min, double max) {
    originPosY_ = 50;
    originY_ = (min + max) * 0.5;
    const double h = area_->GetHeight();
    for (size_t n = 0; n < stepsY_.GetCount(); ++n) {
        stepsY_.SetCurrent(stepsY_.GetStep(n));
        const double p = YToDevice(max);
        // On wrapped axes the folding puts both ends inside the area, so the first step is
        // accepted.
        if (p < 0 || p > h) continue;
        const double q = YToDevice(min);
        if (q >= 0 && q <= h) return;
    }
}

void VAxes::FitX() {
    double min = DBL_MAX;
    double max = -DBL_MAX;
    for (const auto& data : data_) {
        min = std::min(min, data->GetMinX());
        max = std::max(max, data->GetMaxX());
    }
    // Without data the two limits cancel out and the origin becomes 0.
    FitXRange(min, max);
}

void VAxes::FitY() { FitYRange(GetDataMinY(), GetDataMaxY()); }

void VAxes::FitYToFixedRange() { FitYRange(fixedMinY_, fixedMaxY_); }
