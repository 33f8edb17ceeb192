#pragma once
// What the marking of the cant on curves starts from: the samples of
// detected curves with the curve's side (CURVE_SECTIONS), the share of curve
// around each sample as a weight (LEVEL_WEIGHT) and the cant times that
// weight (WEIGHTED_LEVEL); and the curvature channels of the СДМИ export,
// plain (KRIV_*_SDMI) and band-passed to 12..18 m (KRIV_*_F_SDMI).
#include "calclib/dataset/computedparameter.h"

class VDataSet;

class VCurveSections : public VComputedParameter {
public:
    bool Load(VDataSet& data);
};

class VLevelWeight : public VComputedParameter {
public:
    bool Load(VDataSet& data);
};

class VWeightedLevel : public VComputedParameter {
public:
    bool Load(VDataSet& data);
};

class VKrivSDMI : public VComputedParameter {
public:
    // side -1 from RICH_LEFT, 1 from RICH_RIGHT.
    bool Load(VDataSet& data, int side);
};

class VKrivFSDMI : public VComputedParameter {
public:
    // side -1 from KRIV_L_SDMI, 1 from KRIV_R_SDMI.
    bool Load(VDataSet& data, int side);
};
