#pragma once
// The rules of a kind of zero line: how the elements of a zero line (one
// point list per a-priori curve, ascending in x) may be simplified on the way
// to a fitted line. The base has no rules; the level traits and the plan
// traits hold those of cross level and of curvature. Each check makes at most
// one change to the element per call and tells whether it made one, so that
// a fitting step calls it until nothing changes; the checks log at the debug
// level what they remove and why. Reading a detection option before the
// detection options are loaded throws std::runtime_error, the element left
// as it was.
#include <deque>

#include "baselib/geometry.h"
#include "z7flib/speeds.h"

using VZeroLineElement = std::deque<point_t>;

class VZeroLineTraits {
public:
    virtual ~VZeroLineTraits() = default;

    // Sets values too small to count to 0; true when the element changed.
    virtual bool ClearBelowThreshold(VZeroLineElement& element, const VZeroLineElement& reference,
                                     const VSpeeds& speeds, bool flag) const;
    // One simplification of the element; true when it changed. Passport
    // points make the thresholds stricter.
    virtual bool CheckElements(VZeroLineElement& element, const VZeroLineElement& reference, const VSpeeds& speeds,
                               const VZeroLineElement& passport, int flag) const;
    // Whether measured points deviate too far from the element.
    virtual bool CheckDeviation(const VZeroLineElement& element, const VZeroLineElement& measured) const;
    virtual double GetTransitionWeight() const;
    virtual double GetConstant5() const;
    virtual double GetConstant6() const;
    virtual double GetConstant7() const;
    virtual double GetConstant8() const;
};

// The rules of the cross-level line. The reference points of
// ClearBelowThreshold carry the side of the plan curvature (-1, 0, +1), those
// of CheckElements the plan curvature (50000/R); a flag other than 0 switches
// the radius checks of CheckElements off.
class VZeroLineTraitsLevel : public VZeroLineTraits {
public:
    // Levels at or below it are never merged as small changes, mm.
    double minLevel = 10.0;

    bool ClearBelowThreshold(VZeroLineElement& element, const VZeroLineElement& sides, const VSpeeds& speeds,
                             bool flag) const override;
    bool CheckElements(VZeroLineElement& element, const VZeroLineElement& plan, const VSpeeds& speeds,
                       const VZeroLineElement& passport, int flag) const override;
    // LEVEL_TRANSITION_SKO_WEIGHT.
    double GetTransitionWeight() const override;
};

// The rules of the curvature line. With the versine flag the element values
// are versines (mm, 17.4 m + 4.1 m chord) and become curvature before angles
// are formed; without it they are curvature.
class VZeroLineTraitsPlan : public VZeroLineTraits {
public:
    explicit VZeroLineTraitsPlan(bool versine) : versine_(versine) {}

    bool IsVersine() const { return versine_; }
    bool ClearBelowThreshold(VZeroLineElement& element, const VZeroLineElement& reference, const VSpeeds& speeds,
                             bool flag) const override;
    // ZERO_LINE_CHECK_ANGLE chooses between the angle checks and the length
    // checks; the reference points and the flag are not used.
    bool CheckElements(VZeroLineElement& element, const VZeroLineElement& reference, const VSpeeds& speeds,
                       const VZeroLineElement& passport, int flag) const override;
    // True, with a warning in the log, when the measured curvature turns
    // more than half a degree away from the element somewhere.
    bool CheckDeviation(const VZeroLineElement& element, const VZeroLineElement& measured) const override;
    // The smallest turning angle of the angle checks, whole arc minutes:
    // ZERO_LINE_MIN_ANGLE_HIGH_SPEEDS above 140 km/h, else
    // ZERO_LINE_MIN_ANGLE_LOW_SPEEDS, through MinTurnMinutes.
    static int GetMinTurnMinutes(const VSpeeds& speeds, bool passport);

private:
    bool versine_;
};

// The minutes, x 0.7 with passport points, cut towards zero.
int MinTurnMinutes(double minutes, bool passport);

// The geometry of the checks.
// The area enclosed between two lines over [lo, hi]; never negative.
double AreaBetweenLines(const line_t& l1, const line_t& l2, double lo, double hi);
// Between the least-squares line of the four points and the polyline through
// them.
double FourPointArea(const point_t& p0, const point_t& p1, const point_t& p2, const point_t& p3);
// The radius of the mean curvature of the points with x between a and b
// (both included, either order), signed; 50000 when none lies there.
double MeanRadiusInRange(const VZeroLineElement& points, double a, double b);
// A point 1000 m (+1) beyond the last and one 1000 m (-1 + 1) before the
// first, as the deviation check extends an element.
void ExtendElementEnds(VZeroLineElement& points, double distance);
// The largest area between the measured points and the element's line where
// the difference keeps its sign; 0 without measured points or for an element
// of fewer than two points. Throws std::runtime_error "Section not found." for
// a measured point outside the extended element.
double MaxCurvatureDeviation(const VZeroLineElement& measured, const VZeroLineElement& element);
