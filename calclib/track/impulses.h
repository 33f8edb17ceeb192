#pragma once
// Short irregularities of the rail running surface (six channels: both rails
// on the bases 0.2, 0.7 and 1.5 m, from the profile meter "ППР" or the
// on-board car "БК"): the impulse oversteps of a rail and base (codes 200 to
// 207; only the 1.0 m base finds anything) and the choice of their channels.
// The lists themselves are VSideOverstepList (overstepresults.h).
#include <cstdint>
#include <string>

#include "calclib/oversteps/overstep.h"

class VAprinfo;
class VExcess;

// The channel of a base (2, 7, 15; 10 takes base 2 when range10Source is 1,
// 7 when it is 2, else 15) and a side (-1 left, anything else right): the
// profile meter's when ppr, else the car's.
std::int32_t ImpulseChannelCode(bool ppr, std::int32_t baseCode, int side, int range10Source);
// The same by the calculation option IMPULSE_SOURCE ("ППР" or not) and the
// tuning value IMPULSE_RANGE10_SOURCE.
std::int32_t GetImpulseChannelCode(std::int32_t baseCode, int side);
// The channel that the data set loads before the impulse list of a code
// (200 to 207): base 10 takes the 0.2 m channel.
std::int32_t GetImpulseSourceCode(std::int32_t listCode);
// Side and base of the impulse list of a code (200 to 207).
int ImpulseListSide(std::int32_t listCode);
std::int32_t ImpulseListBase(std::int32_t listCode);

class VImpulseOverstep : public VBasicOverstep {
public:
    // The rail of the list (-1 left, 1 right); the base's side and type stay 0.
    std::int32_t impulseSide = 0;
    std::int32_t baseCode = 0;

    // From a run without corrupt points: the middle as the place (its way
    // coordinate at the nearest whole metre), the largest value to
    // hundredths, the norm of the base (IMPULSE_THRESHOLD10 for 10), the
    // comment "свар.ст." near a welded joint.
    VImpulseOverstep(const VExcess& run, std::int32_t side_, bool welded, std::int32_t baseCode_,
                     const VAprinfo& aprinfo);

    std::int32_t GetGroup() const override;
};
