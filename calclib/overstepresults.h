#pragma once
// The overstep results of a ride data set: a computed flag and the
// oversteps found by a calculation, filled once. (Not the ride's stored
// overstep list, VOverstepList, of block 210.) The side lists add the rail,
// the measuring base and the points some searches keep.
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <deque>

#include "calclib/overstep.h"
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

