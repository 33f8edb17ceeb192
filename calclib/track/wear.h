#pragma once
// Wear and gauge parameters assembled sample by sample from the measured
// channels: the wear of the loaded and unloaded thread of curves, the wear
// for the gauge correction, the reduced wear of a thread and the active
// gauge. Each is a member of the ride data set that fills itself on Load
// (true at once when loaded; false with "Необходимый параметр не загружен"
// when an input it cannot do without is missing).
#include <cstdint>

#include "calclib/dataset/computedparameter.h"

class VDataSet;

// The sources of a wear mode: 0 the standard sensors, 2 the non-working
// edge, 3 the summary wear, any other the working edge of the profile meter.
enum VWearMode : int { kWearStandard = 0, kWearWorkingEdge = 1, kWearOuterEdge = 2, kWearSummary = 3 };

// The wear mode of the codes 84 and 85 by the detection option WEAR_SOURCE.
int GetWearSourceMode();

class VWear : public VComputedParameter {
public:
    // thread 0 the loaded thread of a curve (the right rail in a curve of
    // side -1, the left in one of side +1), 1 the unloaded one. Straight
    // samples are 0; a sample whose source is missing is 0 and corrupt.
    bool Load(VDataSet& data, int thread, int mode);
};

class VWidthCorrectionWear : public VComputedParameter {
public:
    // The source by WIDTH_CORRECTION_WEAR_SOURCE, falling back on the
    // standard sensors when its channels do not load.
    bool Load(VDataSet& data);
};

class VReducedWear : public VComputedParameter {
public:
    // Vertical wear + half the summary wear of the side (-1 left, else right).
    bool Load(VDataSet& data, int side);
};

class VWidth : public VComputedParameter {
public:
    // A copy of the gauge channel that the options choose.
    bool Load(VDataSet& data);
};
