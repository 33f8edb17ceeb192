#pragma once
// World values of data series tied to the pixels of one area: a scale step
// (world units per centimetre) and an origin along each axis.
#include <cfloat>
#include <memory>
#include <string>
#include <vector>

#include "grlib/area.h"
#include "grlib/dataprovider.h"
#include "grlib/device.h"
#include "grlib/events.h"
#include "grlib/scalesteps.h"

class VAxes : public VActiveObject {
public:
    // Throws "Null pointer" for an empty area or device.
    VAxes(std::shared_ptr<VArea> area, std::shared_ptr<VDrawingDevice> device);

    // Whether the area is active (the pointer is over it).
    bool IsActive() const override;

    // World x grows to the right, world y upwards; device values are whole
    // pixels from the area's top left corner.
    double XToDevice(double x) const;
    double YToDevice(double y) const;
    double DeviceToX(double x) const;
    double DeviceToY(double y) const;
    // World lengths in centimetres of the page.
    double XToCm(double length) const { return length / GetStepX(); }
    double YToCm(double length) const { return length / GetStepY(); }
    double CmToDeviceX(double cm) const { return device_->CmToPixelsX(cm); }
    double CmToDeviceY(double cm) const { return device_->CmToPixelsY(cm); }
    double GetBaseFontSize() const { return device_->GetBaseFontSize(); }

    // The world window of the area.
    double GetMinX() const { return DeviceToX(0); }
    double GetMaxX() const { return DeviceToX(area_->GetWidth()); }
    double GetMaxY() const { return DeviceToY(0); }
    double GetMinY() const { return DeviceToY(area_->GetHeight()); }

    std::shared_ptr<VArea> GetArea() const { return area_; }
    double GetAreaHeight() const { return area_->GetHeight(); }
    double GetStepX() const { return stepsX_.GetCurrent(); }
    double GetStepY() const { return stepsY_.GetCurrent(); }
    double GetOriginX() const { return originX_; }
    void SetOriginX(double x) { originX_ = x; }
    bool IsWrapped() const { return wrapped_; }
    // A fixed Y range is set (never on wrapped axes).
    bool HasYRange() const { return !wrapped_ && fixedMaxY_ > fixedMinY_; }
    const std::wstring& GetTitle() const { return title_; }
    const std::wstring& GetCaption() const { return caption_; }

    void AddData(std::shared_ptr<VDataProvider> data);
    // The largest double / its negative without data.
    double GetDataMinY() const;
    double GetDataMaxY() const;

    // The finest step for which both ends land inside the area, with the
    // origin in its middle; the largest step when none fits.
    void FitXRange(double min, double max);
    void FitYRange(double min, double max);
    // Over all data series.
    void FitX();
    void FitY();
    void FitYToFixedRange();

private:
    std::shared_ptr<VArea> area_;
    bool wrapped_ = false;
    std::shared_ptr<VDrawingDevice> device_;
    double originX_ = 0;
    double originY_ = 0;
    // Percent of the area's width from the left, of its height from the top.
    double originPosX_ = 0;
    double originPosY_ = 50;
    VScaleSteps stepsX_;
    VScaleSteps stepsY_;
    std::wstring caption_;
    std::wstring title_;
    double fixedMinY_ = DBL_MAX;
    double fixedMaxY_ = -DBL_MAX;
    std::vector<std::shared_ptr<VDataProvider>> data_;
};
