#pragma once
// The curves of a ride: each curve as its plan marks (curvature, 50000/R)
// and level marks (cant, mm) on sample indexes; a list of them per ride
// (the marked curves and the model curves). Only the records and the list
// itself live here.
#include <cstdint>
#include <string>
#include <vector>

#include "z7flib/indexlist.h"
#include "z7flib/speeds.h"

struct VCurveMark {
    std::uint64_t index = 0;
    double value = 0;
};

class VCurve {
public:
    // Speeds {0: 100, 1: 80, 3: 60}, not a model curve, the instruction of
    // the process's detection options ("INSTRUCTION"), which must be loaded.
    VCurve();

    std::int32_t status = 0;
    std::wstring comment;
    VSpeeds spd;
    bool isModel = false;
    std::int32_t instruction = 0;
    // Sorted by index, at most one mark an index.
    std::vector<VCurveMark> planMark;
    std::vector<VCurveMark> levelMark;
};

class VCurveList : public VIndexList<VCurve> {
private:
    // The curves last found by their plan-mark and level-mark ranges.
    std::int64_t lastPlanCurve_ = -1;
    std::int64_t lastLevelCurve_ = -1;
};
