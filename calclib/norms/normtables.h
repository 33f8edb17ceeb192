#pragma once
// Speed-dependent norm tables: degree norms, speed thresholds and limits,
// Anp norms and speed steps. Each table is a constant sequence of rows read
// by position or iteration; the row order is part of the table. The tables
// are constant-initialised, so they may be read at any time, also during
// another file's static initialisation. Nothing in the program looks
// anything up in them yet.
//
// Value, length and radius ranges are VIntervals, whose open upper end is the
// largest finite double (kNormMax); speed bands are VSpeedIntervals, the
// undefined band where a row names none.
#include <cstdint>
#include <limits>
#include <span>

#include "calclib/kernels/interval.h"
#include "z7flib/speedinterval.h"

inline constexpr double kNormMax = std::numeric_limits<double>::max();

// Four speed bands, each with five value intervals.
struct VSpeedBandNorm {
    VInterval intervals[5];
    VSpeedInterval freightSpeeds;
    VSpeedInterval passengerSpeeds;

    constexpr VSpeedBandNorm(const VInterval (&intervals_)[5], VSpeedInterval freightSpeeds_,
                             VSpeedInterval passengerSpeeds_)
        : intervals{intervals_[0], intervals_[1], intervals_[2], intervals_[3], intervals_[4]},
          freightSpeeds(freightSpeeds_), passengerSpeeds(passengerSpeeds_) {}
};

// Rows that carry an overstep degree: a deviation inside `value` (or inside
// value1, value2, value3 at once) earns `degree` for the row's speed bands.
struct VDegreeNorm {
    std::int64_t degree;
    VSpeedInterval passengerSpeeds;
    VSpeedInterval freightSpeeds;
    VInterval value;

    constexpr VDegreeNorm(std::int64_t degree_, VSpeedInterval passengerSpeeds_, VSpeedInterval freightSpeeds_,
                          VInterval value_)
        : degree(degree_), passengerSpeeds(passengerSpeeds_), freightSpeeds(freightSpeeds_), value(value_) {}
};

// `nominal`: the nominal gauge in mm; `value` in mm away from it.
struct VNominalDegreeNorm {
    std::int64_t degree;
    VSpeedInterval passengerSpeeds;
    VSpeedInterval freightSpeeds;
    double nominal;
    VInterval value;

    constexpr VNominalDegreeNorm(std::int64_t degree_, VSpeedInterval passengerSpeeds_,
                                 VSpeedInterval freightSpeeds_, double nominal_, VInterval value_)
        : degree(degree_), passengerSpeeds(passengerSpeeds_), freightSpeeds(freightSpeeds_), nominal(nominal_),
          value(value_) {}
};

// `length`: a length class (0, 20], (20, 40] or (40, 60].
struct VLengthDegreeNorm {
    std::int64_t degree;
    VSpeedInterval passengerSpeeds;
    VSpeedInterval freightSpeeds;
    VInterval length;
    VInterval value;

    constexpr VLengthDegreeNorm(std::int64_t degree_, VSpeedInterval passengerSpeeds_,
                                VSpeedInterval freightSpeeds_, VInterval length_, VInterval value_)
        : degree(degree_), passengerSpeeds(passengerSpeeds_), freightSpeeds(freightSpeeds_), length(length_),
          value(value_) {}
};

// `radius`: a curve-radius range in metres.
struct VNominalRadiusDegreeNorm {
    std::int64_t degree;
    VSpeedInterval passengerSpeeds;
    VSpeedInterval freightSpeeds;
    double nominal;
    VInterval radius;
    VInterval value;

    constexpr VNominalRadiusDegreeNorm(std::int64_t degree_, VSpeedInterval passengerSpeeds_,
                                       VSpeedInterval freightSpeeds_, double nominal_, VInterval radius_,
                                       VInterval value_)
        : degree(degree_), passengerSpeeds(passengerSpeeds_), freightSpeeds(freightSpeeds_), nominal(nominal_),
          radius(radius_), value(value_) {}
};

// Three deviations classified at once, one range each.
struct VTripleDegreeNorm {
    std::int64_t degree;
    VSpeedInterval passengerSpeeds;
    VSpeedInterval freightSpeeds;
    VInterval value1;
    VInterval value2;
    VInterval value3;

    constexpr VTripleDegreeNorm(std::int64_t degree_, VSpeedInterval passengerSpeeds_,
                                VSpeedInterval freightSpeeds_, VInterval value1_, VInterval value2_,
                                VInterval value3_)
        : degree(degree_), passengerSpeeds(passengerSpeeds_), freightSpeeds(freightSpeeds_), value1(value1_),
          value2(value2_), value3(value3_) {}
};

// A band of speeds and its range of values from a threshold up.
struct VSpeedThreshold {
    VSpeedInterval speeds;
    VInterval value;

    constexpr VSpeedThreshold(VSpeedInterval speeds_, VInterval value_) : speeds(speeds_), value(value_) {}
};

// A limit for a pair of speed bands and a radius class; kNormMax is no limit.
struct VRadiusSpeedLimit {
    VSpeedInterval passengerSpeeds;
    VSpeedInterval freightSpeeds;
    VInterval radius;
    double limit;

    constexpr VRadiusSpeedLimit(VSpeedInterval passengerSpeeds_, VSpeedInterval freightSpeeds_, VInterval radius_,
                                double limit_)
        : passengerSpeeds(passengerSpeeds_), freightSpeeds(freightSpeeds_), radius(radius_), limit(limit_) {}
};

// Anp norms in m/s² of a speed category (a VSpeeds category code).
struct VAnpNorm {
    std::uint16_t category;
    VInterval radius;
    double value1;
    double value2;
    double value3;
    double value4;

    constexpr VAnpNorm(std::uint16_t category_, VInterval radius_, double value1_, double value2_, double value3_,
                       double value4_)
        : category(category_), radius(radius_), value1(value1_), value2(value2_), value3(value3_), value4(value4_) {}
};

struct VSpeedStepValues {
    std::int32_t speed;
    double value1;
    double value2;
    double value3;
    double value4;
    double value5;

    constexpr VSpeedStepValues(std::int32_t speed_, double value1_, double value2_, double value3_, double value4_,
                               double value5_)
        : speed(speed_), value1(value1_), value2(value2_), value3(value3_), value4(value4_), value5(value5_) {}
};

struct VValueSpeeds {
    double value;
    std::int32_t speed1;
    std::int32_t speed2;
    std::int32_t speed3;
    std::int32_t speed4;

    constexpr VValueSpeeds(double value_, std::int32_t speed1_, std::int32_t speed2_, std::int32_t speed3_,
                           std::int32_t speed4_)
        : value(value_), speed1(speed1_), speed2(speed2_), speed3(speed3_), speed4(speed4_) {}
};

// Fastest band first; row 1 has no freight band.
extern const std::span<const VSpeedBandNorm> SPEED_BAND_NORMS;

// Degree tables. The rows form groups (consecutive rows that differ only in
// degree and value ranges) in ascending degree; inside a group the ranges
// meet end to end and the last one runs to kNormMax. The A tables reach
// 250 km/h with degrees 1 to 4, the B tables 140 km/h with degrees 2 to 4.
extern const std::span<const VDegreeNorm> DEGREE_3_4_NORMS;
extern const std::span<const VTripleDegreeNorm> TRIPLE_DEGREE_NORMS_A;
extern const std::span<const VTripleDegreeNorm> TRIPLE_DEGREE_NORMS_B;
extern const std::span<const VNominalDegreeNorm> GAUGE_NARROWING_NORMS_A;
extern const std::span<const VNominalDegreeNorm> GAUGE_NARROWING_NORMS_B;
extern const std::span<const VLengthDegreeNorm> LENGTH_DEGREE_NORMS_A;
extern const std::span<const VLengthDegreeNorm> LENGTH_DEGREE_NORMS_B;
extern const std::span<const VNominalRadiusDegreeNorm> GAUGE_WIDENING_NORMS_A;
extern const std::span<const VNominalRadiusDegreeNorm> GAUGE_WIDENING_NORMS_B;

// Threshold tables: the threshold rises as the band's speeds fall.
extern const std::span<const VSpeedThreshold> SPEED_THRESHOLDS_1;
extern const std::span<const VSpeedThreshold> SPEED_THRESHOLDS_2;
extern const std::span<const VSpeedThreshold> SPEED_THRESHOLDS_3;
extern const std::span<const VSpeedThreshold> SPEED_THRESHOLDS_4;
// Radius (0, 350] first, then (350, MAX].
extern const std::span<const VRadiusSpeedLimit> RADIUS_SPEED_LIMITS_A;
extern const std::span<const VRadiusSpeedLimit> RADIUS_SPEED_LIMITS_B;

// By ascending category; category 4 split in three radius ranges, 6 in two.
extern const std::span<const VAnpNorm> ANP_NORMS;
extern const std::span<const VSpeedStepValues> SPEED_STEP_VALUES;
extern const std::span<const VValueSpeeds> VALUE_SPEED_STEPS;
