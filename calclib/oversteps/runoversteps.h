#pragma once
// The overstep kinds that the searches build from a finished run of samples
// (or, for pits at joints, from a wave or a bare coordinate): rail cant,
// gauge difference under load, equivalent conicity, pits at rail joints and
// accelerations from long irregularities. Each constructor fills the base
// record from the run and the track situation; each kind answers a few
// operations its own way. Control-section results are in controlsection.h.
#include <cstdint>

#include "calclib/oversteps/overstep.h"

class VAprinfo;
class VExcess;
class VWave;

// Takes the run's ends and its middle sample as the reference sample:
// coordinates of the ends, frame counters, profile-meter codes, satellite
// positions and time. The run must hold a point.
void FillFromRun(VBasicOverstep& overstep, const VExcess& run);

// Rail cant outside its norm on one rail. Always excluded as close to its
// limit, severity 0; it counts a quarter of its length.
class VCantingOverstep : public VBasicOverstep {
public:
    // The mean of the run's good samples.
    double runMean = 0;
    // The normative cross level at the reference point, mm.
    double curveLevel = 0;

    // side: -1 the left rail, 1 the right one. The type is 10039 or 10040
    // ("Пу.л*", "Пу.пр*"), 10041 or 10042 on the inner rail of a curve with
    // a level above 85 mm, 10006 ("ПР") for another side.
    VCantingOverstep(const VExcess& run, std::int32_t side_, const VSituationLookups& situation);

    double GetMeanValue() const override;
    std::int32_t GetSeverity() const override;
    std::int32_t GetGroup() const override;
    // The length times 0.25, halves away from zero.
    std::uint64_t GetAmount() const override;
    // The value as a slope: "1/20" for 5, "-1/50" for -2, "0" near 0.
    std::wstring FormatValue() const override;
    bool IsShown() const override;
    bool IsListed() const override;
};

// The gauge difference with and without load above its limit ("НШ"), valued
// by the larger magnitude of the run in whole millimetres.
class VDiffWidthOverstep : public VBasicOverstep {
public:
    VDiffWidthOverstep(const VExcess& run, const VSituationLookups& situation);

    // "<type> <value, one decimal> <restricted speeds>".
    std::wstring GetDescription() const override;
    std::int32_t GetGroup() const override;
};

// The equivalent conicity above its threshold ("Экв.кон."), valued by the
// larger magnitude of the run to hundredths; the threshold is the norm. It
// takes no place texts from the situation.
class VEquivalentConicityOverstep : public VBasicOverstep {
public:
    // Reads EQUIVALENT_CONICITY_THRESHOLD of the calculation options; a value
    // that is no number throws the option set's runtime error.
    VEquivalentConicityOverstep(const VExcess& run, const VSituationLookups& situation);

    std::int32_t GetGroup() const override;
};

// A pit of a rail at a joint ("Пр.лв" side -1, "Пр.пр" otherwise), from the
// wave found there or, without a wave, from the joint's coordinate alone. It
// takes no place texts from the situation.
class VPitExpressOverstep : public VBasicOverstep {
public:
    VPitExpressOverstep(const VWave& wave, std::int32_t side_, const VSituationLookups& situation);
    VPitExpressOverstep(double coord, std::int32_t side_, const VSituationLookups& situation);

    std::int32_t GetGroup() const override;
};

// Horizontal ("УДНг") and vertical ("УДНв") accelerations from long
// irregularities: the ends, the way coordinate and the larger magnitude of
// the run, nothing of the situation.
class VAccelerationOverstep : public VBasicOverstep {
public:
    // "<km> км <m> м <type> <value> <length> <spare> <restriction>", without
    // the absolute coordinate.
    std::wstring GetDescription() const override;
    std::int32_t GetGroup() const override;
    // Empty: neither the degree nor the comments show.
    std::wstring FormatDegree() const override;
    std::wstring FormatComments() const override;

protected:
    VAccelerationOverstep(const VExcess& run, const VAprinfo& aprinfo, std::uint32_t type_);
};

class VAccelerationHorizontalOverstep : public VAccelerationOverstep {
public:
    VAccelerationHorizontalOverstep(const VExcess& run, const VAprinfo& aprinfo);
};

class VAccelerationVerticalOverstep : public VAccelerationOverstep {
public:
    VAccelerationVerticalOverstep(const VExcess& run, const VAprinfo& aprinfo);
};
