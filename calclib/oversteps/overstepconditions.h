#pragma once
// The conditions the overstep searches test sample by sample: while a
// condition holds for a sample's value, the sample joins the current run
// (VFindExcess::Put); the run becomes one overstep. Each rule is fixed by its
// class; a few read their threshold from the calculation options.
#include <cstdint>

#include "calclib/kernels/interval.h"
#include "z7flib/excess.h"
#include "z7flib/speeds.h"

// Accelerations caused by long irregularities count only where a train may
// run faster than 140 km/h: true when the highest order speed is above 140
// and |value| above 0.2.
class VAccelerationCondition : public VOverstepCondition {
public:
    explicit VAccelerationCondition(const VSpeeds& speeds) : highest_(speeds.GetMax()) {}
    bool Check(double value, double length) const override;

private:
    // The highest order speed of the speeds given.
    std::int32_t highest_;
};

class VAccelerationHorizontalCondition : public VAccelerationCondition {
public:
    using VAccelerationCondition::VAccelerationCondition;
};

class VAccelerationVerticalCondition : public VAccelerationCondition {
public:
    using VAccelerationCondition::VAccelerationCondition;
};

// Rail cant (radians x 100) steeper than 1:11.
constexpr double kSteepCant = 100.0 / 11;
// Above this cross level (mm) the inner rail of a curve has a norm of its own.
constexpr double kInnerRailLevel = 85;

// Rail cant (radians x 100) steeper than 1:11, or flatter than 1:31 on the
// inner rail of a curve with a passport level above 85 mm, else 1:61.
class VCantingCondition : public VOverstepCondition {
public:
    VCantingCondition(double level, bool onCurveSide) : level_(level), onCurveSide_(onCurveSide) {}
    bool Check(double value, double length) const override;

private:
    double level_;
    bool onCurveSide_;
};

// The gauge difference under load, rounded to whole millimetres, above its
// limit: 5 mm with a fixed threshold or when the calculation option
// MAX_DIFF_WIDTH is "ЦДИ-436/р" (or "-"), else the option's number. The
// option is read here, once; a value that is no number throws the option
// set's runtime error.
class VDiffWidthCondition : public VOverstepCondition {
public:
    explicit VDiffWidthCondition(bool fixedThreshold);
    bool Check(double value, double length) const override;
    const VInterval& GetRange() const { return range_; }

private:
    VInterval range_;
};

// The equivalent conicity, rounded to hundredths, above the calculation
// option EQUIVALENT_CONICITY_THRESHOLD, read here once (a value that is no
// number throws the option set's runtime error).
class VEquivalentConicityCondition : public VOverstepCondition {
public:
    VEquivalentConicityCondition();
    bool Check(double value, double length) const override;
    const VInterval& GetRange() const { return range_; }

private:
    VInterval range_;
};

// The norm tests of control sections: true when the value is outside the
// norm's tolerance. The user sets the norm.
// Wear mean: more than 1 mm from the norm.
struct VControlWearMOCondition : public VOverstepCondition {
    double norm = 0;
    bool Check(double value, double length) const override;
};

// Cant mean: more than 1 from the norm.
struct VControlCantingMOCondition : public VOverstepCondition {
    double norm = 0;
    bool Check(double value, double length) const override;
};

// Cant deviation: more than 15 whole percent of the norm away from it (a
// norm of 0 fails every value but 0).
struct VControlCantingSKOCondition : public VOverstepCondition {
    double norm = 0;
    bool Check(double value, double length) const override;
};

// A short irregularity of the rail surface above its threshold: for the
// 1.0 m base (code 10) the calculation option IMPULSE_THRESHOLD10, read at
// every check; for the other bases the upper bound of the impulse norm at the
// speed (0 without a norm).
struct VImpulseCondition : public VOverstepCondition {
    // The measuring base in tenths of a metre: 2, 7, 10 or 15.
    std::int32_t baseCode = 0;
    // The highest order speed at the sample, km/h.
    std::int32_t speed = 0;
    bool Check(double value, double length) const override;
};

// The summary body acceleration (m/s², rounded) in the band of a degree:
// 1 up to 1.1; 2 above 1.1 up to 2.3; 3 above 2.3 up to 3.0; 4 above 3.0.
// Any other level counts as 1.
struct VSummmaryAccelerationCondition : public VOverstepCondition {
    std::int64_t level = 1;
    bool Check(double value, double length) const override;
};

// The amplitude band (mm, both ends excluded) of the impulse norms for a
// measuring base at a speed: five speed bands up to 250 km/h for the bases 2,
// 7 and 15. The empty band {0, 0} when no norm holds them (base 10, no speed,
// above 250 km/h).
VInterval GetImpulseNorm(std::int32_t baseCode, std::int32_t speed);
