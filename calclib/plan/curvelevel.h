#pragma once
// The cant that the curve marks plan, per sample of a ride: the measured
// level minus the marked one (DIFF_LEVEL from the marked curves,
// DIFF_LEVEL_MODEL from the model curves) and the zero line of the level
// (LEVEL_ZLINE), which runs linearly from level mark to level mark inside the
// curves and follows the a-priori level norms on straights between them (0
// without a-priori data).
#include "z7flib/parameter.h"

class VAbsCoordData;
class VAprinfo;
class VCurveList;

class VDiffLevel : public VParameter {
public:
    // True at once when loaded. "Необходимый параметр не загружен" unless
    // the curves, the level and the coordinates are loaded. A sample that the
    // level does not reach is 0 and corrupt.
    bool Load(const VCurveList& curves, const VParameter& level, const VAbsCoordData& absCoord);
};

class VZLine : public VParameter {
public:
    // True at once when loaded. "Необходимый параметр не загружен" without
    // coordinates; the curves need not be loaded (their curves are used
    // whatever), the a-priori data only when given and loaded. Curves of
    // fewer than two level marks are passed over; the last sample is never
    // written.
    bool Load(const VAbsCoordData& absCoord, const VCurveList& curves, const VAprinfo* aprinfo);
};
