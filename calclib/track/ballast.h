#pragma once
// The ballast of a ride: the filling of the sleeper boxes in percent, the
// oversteps of the ballast prism arm and of the filling, and the ballast
// state at every sleeper.
#include <cstdint>
#include <deque>
#include <string>

#include "baselib/waycoord.h"
#include "calclib/oversteps/overstep.h"
#include "calclib/oversteps/overstepresults.h"
#include "z7flib/parameter.h"

class VAprinfo;
class VDataSet;
class VRunSummary;

class VBallastDepthPercent : public VParameter {
public:
    // (rail height + sleeper addend) x 100 / the mean sleeper-box depth of
    // the good left and right samples; 0 and corrupt without one.
    bool Calculate(VDataSet& data);
};

// The run's ends, middle, extremes, speeds and passport radius; the value,
// side, type and norm are the kinds' own.
void FillBallastOverstep(VBasicOverstep& overstep, const VRunSummary& run, const VAprinfo& aprinfo);

class VBallastArmOverstep : public VBasicOverstep {
public:
    // The smallest value rounded; 10063 side -1, 10064 side 1.
    VBallastArmOverstep(const VRunSummary& run, const VAprinfo& aprinfo, std::int32_t side_);
    std::int32_t sleeperType = 0;
    std::int32_t thread = 1;
};

class VBallastDepthOverstep : public VBasicOverstep {
public:
    // The mean of the good values rounded; 10065, norm 75.
    VBallastDepthOverstep(const VRunSummary& run, const VAprinfo& aprinfo);
    double sleeperType = 0;
};

// Sleeper-box filling below 75 % for more than 1 m (code 138) into the data
// set's list of code 154.
bool CalculateBallastDepthOversteps(VDataSet& data);

struct VSleeper {
    std::uint32_t dpp = 0;
    double absCoord = 0;
    VWayCoord wayCoord;
    std::int32_t sleeperType = 0;
    std::int32_t railType = 0;
    double depthBefore = 250;
    double depthAfter = 250;
    double armLeft = 600;
    double armRight = 600;
    double zshp = 0;
};

class VSleeperList {
public:
    // The ballast state at every sleeper but the first and the last, and
    // but one at the first or last sample of the ride. False without the
    // counter, coordinates, a-priori data or sleepers.
    bool Calculate(VDataSet& data);
    const std::deque<VSleeper>& GetSleepers() const { return sleepers_; }
    const std::wstring& GetErrorText() const { return errorText_; }

private:
    std::deque<VSleeper> sleepers_;
    std::wstring errorText_;
};
