#pragma once
// The overstep results of a ride data set: a computed flag and the
// oversteps found by a calculation, filled once. (Not the ride's stored
// overstep list, VOverstepList, of block 210.) The side lists add the rail,
// the measuring base and the points some searches keep; the gauge-difference
// list adds the verdict of its straight-track check.
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <deque>
#include <string>

#include "calclib/oversteps/overstep.h"
#include "z7flib/point.h"

class VDataSet;
class VExcess;
class VFindExcess;

class VOverstepResultList {
public:
    bool loaded = false;
    std::deque<boost::shared_ptr<VBasicOverstep>> oversteps;
};

class VSideOverstepList : public VOverstepResultList {
public:
    // -1 the left rail, 1 the right one.
    std::int32_t side;
    std::int32_t baseCode;
    std::deque<VPoint> points;

    explicit VSideOverstepList(std::int32_t side_, std::int32_t baseCode_ = 0) : side(side_), baseCode(baseCode_) {}

    // Ballast prism arm below BALLAST_ARM_THRESHOLD for more than 1 m
    // (codes 229, 230).
    bool CalculateBallastArm(VDataSet& data);
    // Side wear of the non-working edge at or above EXT_WEAR_THRESHOLD
    // (codes 72, 73).
    bool CalculateExtWear(VDataSet& data);
    // The impulse oversteps of the side and base (impulses.cpp): true at once
    // when loaded; loads the a-priori data, joints and side ways, then finds
    // them. False, not loaded, when the coordinates or the channel do not
    // load. Bases other than 1.0 m (10) find nothing.
    bool LoadImpulses(VDataSet& data);
    bool FindImpulses(VDataSet& data);
};


// Weakened fastenings (code 130): runs of the gauge difference under load
// (131) above MAX_DIFF_WIDTH on curves below the option's radius limit
// inside a track distance, and the check of its mean on straight track.
class VDiffWidthOverstepList : public VOverstepResultList {
public:
    // False when the mean of the straight-track samples is above 2.0 mm.
    bool checkPassed = true;
    // The warning of a failed check; empty otherwise.
    std::wstring message;

    // Runs once. A sample off the curves that count, or outside every track
    // distance, closes the current run; a run open at the last sample is
    // judged too. Without straight-track samples there is no check.
    bool Calculate(VDataSet& data);
};

// Rail canting oversteps of one rail (142 the left, 143 the right), and the
// canting of the runs that lie on switches, judged once by its median.
class VCantingOverstepList : public VOverstepResultList {
public:
    // -1 the left rail, 1 the right one.
    std::int32_t side;
    // The good samples of the runs on switches, in order.
    std::deque<VPoint> switchPoints;

    explicit VCantingOverstepList(std::int32_t side_) : side(side_) {}

    // Runs once: runs longer than 4 m outside the canting norm, corrupt and
    // side-way samples skipped; logs the switch median's verdict.
    bool Calculate(VDataSet& data);
};
