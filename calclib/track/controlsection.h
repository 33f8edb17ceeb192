#pragma once
// Control sections: stretches of track where the mean and the standard
// deviation of a measured parameter are compared with the reference values
// that the a-priori data gives for the stretch. A collector gathers the
// samples of one parameter while the ride is in a section; evaluated, they
// become a result for the mean and one for the deviation, each judged
// against its norm.
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <deque>

#include "baselib/debugoptions.h"
#include "calclib/oversteps/overstep.h"
#include "z7flib/point.h"

class VExcess;

// One statistic of a section. Mean codes (CONTROL_MEAN_OVERSTEP_CODES) hold
// the mean of the good samples and are judged against the section's mean
// norm; the others hold the standard deviation against the deviation norm.
// Group 8, never listed; only the gauge and level means are always shown.
class VControlSectionOverstep : public VBasicOverstep {
public:
    // type: the result's overstep code; parameterCode: the measured
    // parameter, whose control-section type selects the section. Throws
    // VSimpleException "неверный тип контрольной секции" for a parameter
    // without one. The comment "в норме!" or "не в норме!", and with the
    // detection option SHOW_CONTROL_SECTION_VALUES "(value/norm)", tell the
    // verdict. The run must hold a point.
    VControlSectionOverstep(const VExcess& run, const VSituationLookups& situation, std::int32_t type_,
                            std::int32_t parameterCode);

    // Whether the value lies within the tolerance of its code. A value that
    // is no number is not within a norm other than 0.
    bool IsInNorm() const;

    // 3 in norm, 4 otherwise.
    std::int32_t GetSeverity() const override;
    std::int32_t GetGroup() const override;
    // The type's name, a blank and the comments with the verdict.
    std::wstring FormatPrefixedType() const override;
    std::wstring FormatValue() const override;
    std::wstring FormatLength() const override;
    std::wstring FormatRestriction() const override;
    std::wstring FormatComments() const override;
    // The gauge and level means (29, 30) always; their deviations (44, 45)
    // with the detection option SHOW_CONTROL_SECTION_SKO; nothing else.
    bool IsShown() const override;
    bool IsListed() const override;
};

// The samples of one measured parameter collected in control sections of
// its type, until the collector is evaluated and cleared.
class VControlSectionData {
public:
    std::int32_t parameterCode;
    std::int32_t meanCode;
    std::int32_t deviationCode;
    std::deque<VPoint> points;

    VControlSectionData(std::int32_t parameterCode_, std::int32_t meanCode_, std::int32_t deviationCode_)
        : parameterCode(parameterCode_), meanCode(meanCode_), deviationCode(deviationCode_) {}

    void AddPoint(const VPoint& point) { points.push_back(point); }
    void Clear() { points.clear(); }
    // More than 10 samples that are not corrupt.
    bool HasEnoughPoints() const;
    // The mean result, then the deviation result when the tuning value
    // FORCE_CONTROL_SECTION_SKO is set or its norm is not 0; each is logged
    // at level 4. The points stay. Nothing without points. Throws as the
    // results' constructor does.
    std::deque<boost::shared_ptr<VBasicOverstep>> Evaluate(const VSituationLookups& situation) const;
    std::deque<boost::shared_ptr<VBasicOverstep>> Evaluate(const VSituationLookups& situation,
                                                           const FORCE_CONTROL_SECTION_SKO& forceDeviation) const;
};
