#pragma once
// The profile of a ride (PROFILE): the height of the track in centimetres,
// sample by sample, integrated from the measured gradient or the gyroscope
// pitch over the absolute coordinate and then bound to absolute heights: the
// GPS altitude of the ride, the GNSS labels and the reference height marks
// of the a-priori data, as far as the calculation options (group "Профиль")
// allow. The note tells which binding was applied last.
#include <string>

#include "z7flib/parameter.h"

class VAbsCoordData;
class VAprinfo;

class VProfile : public VParameter {
public:
    VProfile() = default;

    // The note: how the profile was bound.
    std::wstring GetText() const override { return note_; }

    // True at once when loaded. Integrate, Bind, then, with PROFILE_TYPE "по
    // нижней нити" and a loaded cross level, the profile lowered by half the
    // level's magnitude. False with Integrate's status when it fails.
    bool Load(const VParameter& gradient, const VAbsCoordData& absCoord, const VAprinfo& aprinfo,
              const VTemplateParameter<double>& gpsAltitude, const VParameter& pitch, const VParameter& level,
              double factor);
    // True at once when loaded. The integral over the coordinates: of the
    // pitch (single-precision sine, times the factor) when USE_TANGAGE is
    // "Да" and the pitch is loaded, else of the gradient (trapezoids, the
    // factor not applied); 0 at the first sample, unbound. "Необходимый
    // параметр не загружен" without coordinates or without the chosen
    // source (a channel shorter than the coordinates counts as missing).
    bool Integrate(const VParameter& gradient, const VParameter& pitch, const VAbsCoordData& absCoord,
                   double factor);
    // Moves the profile onto the GPS altitude (least-squares line), then the
    // GNSS labels (least-squares line), then the reference marks (a line
    // with BIND_PROFILE "Нет", else pinned to every mark); a binding whose
    // option is off or whose source is missing is passed over.
    void Bind(const VAprinfo& aprinfo, const VAbsCoordData& absCoord, const VTemplateParameter<double>& gpsAltitude);

private:
    std::wstring note_;
};
