#pragma once
// The unbalanced acceleration of one speed category from the smoothed
// curvature and cant (ANP_REAL) and at the marks of the model curves
// (ANP_MODEL_PSP), its rate of change over 35 m (PSI_REAL), and the wheel
// climbing speed (CLIMBING_SPEED).
#include <cstdint>
#include <vector>

#include "calclib/dataset/computedparameter.h"
#include "z7flib/parameterproto.h"

class VAbsCoordData;
class VAprinfo;
class VCurveList;
class VDataSet;
class VSpeedLookup;

// The speed of the category at x: SPEED_CHANGE_ALGORITHM 2 the speed with
// its ramps, else the speed of the record holding x. Category 3 takes 0.75 of
// category 1, rounded half to even; -1 for none.
std::int32_t CategorySpeedAt(const VAprinfo& aprinfo, std::uint16_t category, double x);
// The same, the record holding x found through the lookup made of aprinfo,
// for a pass along the ride.
std::int32_t CategorySpeedAt(const VAprinfo& aprinfo, const VSpeedLookup& speeds, std::uint16_t category, double x);
// The same over a range: the lowest speed of the records that overlap it
// (with algorithm 2 the speed at x instead).
std::int32_t CategoryRangeSpeed(const VAprinfo& aprinfo, std::uint16_t category, double x, double a, double b);
// The same, the first record that ends after a found through the lookup.
std::int32_t CategoryRangeSpeed(const VAprinfo& aprinfo, const VSpeedLookup& speeds, std::uint16_t category, double x,
                                double a, double b);
// The curvature and cant channels of a category: AWMA_CURV and AWMA_LEVEL
// for the high-speed categories, else their _LOW twins.
std::int32_t AnpCurvatureCode(std::uint16_t category);
std::int32_t AnpLevelCode(std::uint16_t category);

class VAnpReal : public VComputedParameter {
public:
    bool Load(VDataSet& data, std::uint16_t category);
};

struct VAnp {
    std::uint64_t index = 0;
    double anp = 0;
};

class VAnpModel : public VParameterProto<VAnp> {
public:
    std::size_t GetCount() const override { return values_.size(); }
    const VAnp& At(std::size_t index) const override { return values_.at(index); }
    VAnp& At(std::size_t index) override { return values_.at(index); }

    bool Load(const VAbsCoordData& absCoord, const VCurveList& curves, const VAprinfo& aprinfo,
              std::uint16_t category);
    void Unload();

private:
    std::vector<VAnp> values_;
};

class VPsiReal : public VComputedParameter {
public:
    // 0 within 17.5 m of the ends and where there is no speed.
    bool Load(VDataSet& data, std::uint16_t category);
};

class VClimbingSpeed : public VComputedParameter {
public:
    // The cant slope over 20 m (mm/m) times the highest order speed (m/s);
    // 0 where there is no speed.
    bool Load(VDataSet& data);
};
