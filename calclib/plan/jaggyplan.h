#pragma once
// Plan irregularities (the plan offsets less their mean over a
// speed-dependent base, mm), their half-wave oversteps, and the horizontal
// accelerations they cause with the oversteps of those.
#include <cstdint>
#include <string>

#include "calclib/oversteps/jaggyoverstep.h"
#include "calclib/oversteps/overstep.h"
#include "calclib/oversteps/overstepresults.h"
#include "calclib/dataset/computedparameter.h"

class VAprinfo;
class VSpeedLookup;
class VDataSet;

// The highest order speed at x, -1 for none.
std::int32_t MaxSpeedAt(const VAprinfo& aprinfo, double x);
// The JAGGY_BASE of the highest order speed averaged over x - 10 .. x + 10
// in 1 m steps; where a step no longer moves the point (x infinite or beyond
// 2^53) the walk ends there, and NaN gives NaN.
double MeanJaggyBase(const VAprinfo& aprinfo, double x);
// The same from a speed lookup of the ride's a-priori data.
double MeanJaggyBase(const VSpeedLookup& speed, double x);

class VJaggyPlan : public VComputedParameter {
public:
    // PLAN_OFFSET and ABS_COORD loaded; PLAN_ELEM_LIST asked for.
    bool Load(VDataSet& data);
};

class VJaggyPlanOverstep : public VJaggyOverstep {
public:
    std::int32_t jaggyDegree = 0;
    double rampSlope = 0;

    // Type 10013; the comments "[мост]", "[стрелка]", "[станция]" when the
    // start, the extreme or the end (in whole metres) lies there.
    VJaggyPlanOverstep(double start_, double end_, double coord, double value_, double slope, std::int32_t degree_,
                       const VAprinfo& aprinfo);

    // "<degree> <comments>".
    std::wstring GetDescription() const override;
    // "В" for degree 1, "П" for 2.
    std::wstring FormatDegree() const override;
};

// The degree of a half-wave of amplitude v (mm) and length l (m) at speed s
// (km/h); 0 for none.
std::int32_t JaggyPlanDegree(std::int32_t speed, double length, double amplitude);
// Appends at most one overstep for the half-wave.
void AddJaggyPlanOversteps(VOverstepResultList& list, double start, double end, double coord, double value,
                           double slope, const VAprinfo& aprinfo);
// The half-waves of JAGGY_PLAN between zero crossings over which the course
// turns by less than 20'; the last half-wave, which no crossing ends, is not
// judged.
void SearchJaggyPlanOversteps(VOverstepResultList& list, VDataSet& data);
// Once per data set; always true.
bool LoadJaggyPlanOversteps(VOverstepResultList& list, VDataSet& data);

class VAccelerationHorizontal : public VComputedParameter {
public:
    // The second difference of JAGGY_PLAN over ACCELERATION_DERIVATE_BASE
    // times the square of the highest order speed; 0 and corrupt where the
    // window holds a corrupt sample.
    bool Load(VDataSet& data);
};

// Runs above the acceleration limit longer than ACCELERATION_LENGTH outside
// curves and side tracks; a run still open at the last sample is judged too.
bool LoadAccelerationHorizontalOversteps(VOverstepResultList& list, VDataSet& data);
