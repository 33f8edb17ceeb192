#pragma once
// Body accelerations of a ride: the bogie tilt (180), the summary (181) and
// the full (183) body acceleration, the comfort indicator of discrete events
// (184), and the oversteps of the summary acceleration (182) and of comfort
// (185). Each member of the data set fills itself once on Load; a missing
// input gives false with "Необходимый параметр не загружен" and is tried
// again on the next load.
#include <boost/shared_ptr.hpp>
#include <deque>
#include <initializer_list>

#include "calclib/oversteps/overstep.h"
#include "calclib/track/wear.h"

class VAprinfo;
class VDataSet;
class VExcess;

// What the four derived parameters share.
class VBodyParameter : public VComputedParameter {
protected:
    // Creates the parameter over the coordinates, all 0; false, with the
    // status, when the coordinates or an input are not loaded or an input
    // holds another number of samples.
    bool Start(VDataSet& data, std::initializer_list<std::int32_t> inputs);
};

// asin(LEVEL / WIDTH) in radians; a sample that is no number stays so and is
// marked corrupt.
class VTilt : public VBodyParameter {
public:
    bool Load(VDataSet& data);
};

// sqrt(USK_VERT² + USK_HOR²), corrupt where an input is; 0 and corrupt
// where the magnitude is beyond a float's range (CalcModule2).
class VSummaryAcceleration : public VBodyParameter {
public:
    bool Load(VDataSet& data);
};

// sqrt(USK_HOR² + USK_LINEAR² + USK_VERT²), corrupt where an input is; 0
// and corrupt where the magnitude is beyond a float's range (CalcModule3).
class VIntegralAcceleration : public VBodyParameter {
public:
    bool Load(VDataSet& data);
};

// Over the distance travelled in two seconds around each sample:
// 100 x max(0, 0.0846 x range + 0.1305 x |mean|) of USK_INTEGRAL (the range
// over [a, b), the mean over [a, b] with VParameter::GetMean's zero rules).
// An indicator beyond a float's range has no value: 0 and corrupt.
class VComfortIndicatorDiscrete : public VBodyParameter {
public:
    bool Load(VDataSet& data);
};

// "Pde": a run of comfort samples above 10 (whole numbers).
class VComfortIndicatorDiscreteOverstep : public VBasicOverstep {
public:
    VComfortIndicatorDiscreteOverstep(const VExcess& run, const VAprinfo& aprinfo);
    std::int32_t GetGroup() const override;
};

// "МСУ": a run longer than 1 m of the summary acceleration in the band of a
// degree 2 to 4 (hundredths).
class VSummaryAccelerationOverstep : public VBasicOverstep {
public:
    VSummaryAccelerationOverstep(const VExcess& run, const VAprinfo& aprinfo);
    std::int32_t GetGroup() const override;
};

class VComfortOverstepList {
public:
    bool loaded = false;
    std::deque<boost::shared_ptr<VBasicOverstep>> oversteps;

    // Once; false, not loaded, without the comfort indicator (184).
    bool Load(VDataSet& data);
};

class VSummaryAccelerationOverstepList {
public:
    bool loaded = false;
    std::deque<boost::shared_ptr<VBasicOverstep>> oversteps;

    // Once; false, not loaded, without the summary acceleration (181).
    bool Load(VDataSet& data);
};
