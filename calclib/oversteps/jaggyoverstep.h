#pragma once
// What the plan and the profile jaggedness oversteps share: where the
// half-wave lies, told by its comments.
#include "calclib/oversteps/overstep.h"

class VAprinfo;

class VJaggyOverstep : public VBasicOverstep {
public:
    bool onBridge = false;
    bool onSwitch = false;
    bool atStation = false;

protected:
    // The comments "[мост]", "[стрелка]", "[станция]", in that order, when a
    // bridge, a switch or a station lies at the start, the end or the
    // reference point; start, end and reference point are set first.
    void MarkPlaces(const VAprinfo& aprinfo);
};
