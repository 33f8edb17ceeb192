#pragma once
// Short unevenness of the vertical profile (JAGGY_PROFILE, mm): the private,
// unbound integral of the gradient or pitch less its mean over a window that
// grows with the speed; its half-waves judged against the speed's norms
// (JAGGY_PROFILE_OVERSTEP, "Вертик.нер."); the vertical acceleration a
// train feels from it (JAGGY_ACCELERATION_VERTICAL, m/s²) and the long runs
// of that acceleration above its limit (ACCELERATION_VERTICAL_OVERSTEP).
// The speed at a coordinate is the highest order speed of the a-priori
// speed record there (-1 when none).
#include <cstdint>
#include <string>

#include "calclib/oversteps/jaggyoverstep.h"
#include "calclib/oversteps/overstep.h"
#include "calclib/oversteps/overstepresults.h"
#include "z7flib/parameter.h"

class VAprinfo;
class VDataSet;

// v x 2^32 truncated toward zero, for a finite v with |v| < 2^40: the
// fixed-point form in which the profile's window sums are kept exactly.
__int128 ProfileFixedPoint(float v);
// A sum of such numbers as a long double: sum x 2^-32, rounded as the
// conversion of the whole __int128 rounds it (a sum that fits 64 bits
// converts exactly, and faster).
long double ProfileFixedPointSum(__int128 sum);

class VJaggyProfile : public VParameter {
public:
    // True at once when loaded. Asks the data set for the model plan
    // elements, the element slopes, the gradient, the pitch and the speed;
    // false, its own status untouched, when the profile does not integrate.
    // Per sample: the base is the mean of the speed bases at the 21 metres
    // around it; samples whose window meets a side track (or, with the
    // tuning value JAGGY_PROFILE_CURVES false, a vertical curve) are 0 and
    // corrupt.
    bool Load(VDataSet& data);
};

class VAccelerationVertical : public VParameter {
public:
    // True at once when loaded; false unless the jaggedness and the
    // coordinates are loaded. From the jaggedness's first up to (not
    // including) its last non-zero sample: its second difference over the
    // tuning value ACCELERATION_DERIVATE_BASE times the squared speed, 0 and
    // corrupt where the jaggedness has a corrupt sample within half that
    // base.
    bool Load(VDataSet& data);
};

// A half-wave of the profile's jaggedness too large for the speed and its
// length.
class VJaggyProfileOverstep : public VJaggyOverstep {
public:
    // 1 or 2.
    std::int32_t jaggyDegree = 0;
    // The largest ramp slope seen on the half-wave.
    double slope = 0;

    // Type 10022, the ends of the half-wave, the reference point at its
    // extreme with its way coordinate, the signed amplitude as every value;
    // the comments "[мост]", "[стрелка]", "[станция]" when a bridge, a
    // switch or a station lies at the rounded start, end or reference point.
    VJaggyProfileOverstep(double start_, double end_, double extremumCoord, double amplitude, double slope_,
                          std::int32_t degree_, const VAprinfo& aprinfo);

    // The degree and the comments: "%s %s".
    std::wstring GetDescription() const override;
    // "В" for degree 1, "П" for 2, else empty.
    std::wstring FormatDegree() const override;
};

// Computes the list once; always true.
bool LoadJaggyProfileOversteps(VOverstepResultList& list, VDataSet& data);
// Every half-wave of JAGGY_PROFILE between two changes of sign (0 counting
// as positive) through AddJaggyProfileOversteps; the unfinished last one is
// not judged.
void SearchJaggyProfileOversteps(VOverstepResultList& list, VDataSet& data);
// Appends an overstep when the amplitude reaches degree 1 or 2 for the
// speed at the half-wave's middle (141 to 250 km/h) and its length.
void AddJaggyProfileOversteps(VOverstepResultList& list, double start, double end, double extremumCoord,
                              double amplitude, double slope, const VAprinfo& aprinfo);
// Computes the list once; always true. Runs of the vertical acceleration
// above its condition, broken at side tracks, longer than the tuning value
// ACCELERATION_LENGTH; a run still open at the last sample counts too.
bool LoadAccelerationVerticalOversteps(VOverstepResultList& list, VDataSet& data);
