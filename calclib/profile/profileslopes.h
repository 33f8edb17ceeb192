#pragma once
// The elements of a ride's profile and what is built from them: straight
// slopes and vertical curves (circular arcs) between profile marks or over
// the kilometres and pickets of the a-priori data (PROFILE_SLOPE_ELEMENT,
// _KM, _PK, _HPK, _FICTION, codes 105 to 109), the ideal profile that the
// elements describe with smoothed joints (APROX_PROFILE, 113) and the
// deviations of the profile from it (DIFF_PROFILE, 95). Heights are in
// centimetres, coordinates in metres.
#include <cstdint>

#include "calclib/profile/profilemarks.h"
#include "z7flib/indexlist.h"
#include "z7flib/parameter.h"

class VAbsCoordData;
class VAprinfo;

struct VSlope {
    std::uint64_t startIndex = 0;
    std::uint64_t endIndex = 0;
    double startCoord = 0;
    // Brought to whole centimetres, halves up.
    double startValue = 0;
    double endCoord = 0;
    double endValue = 0;
    bool isArc = false;
    // The arc's centre: coordinate in metres, height in centimetres; 0 for
    // a straight element.
    double centreX = 0;
    double centreY = 0;
    // Tangent length of the arc in metres, 0 for a straight element.
    double tangent = 0;

    VSlope() = default;
    // From mark m1 to mark m2 (coordinates and heights to whole units). An
    // arc goes through both ends and the profile at the middle sample; three
    // points on one line make a straight element.
    VSlope(const VProfileMark& m1, const VProfileMark& m2, const VParameter& profile);
    // Between two samples at their exact coordinates.
    VSlope(std::uint64_t startIndex_, std::uint64_t endIndex_, const VParameter& profile,
           const VAbsCoordData& absCoord, bool isArc_);

    // R of an arc in metres, 0 for a straight element.
    double GetRadius() const;

private:
    void MakeArc(const VParameter& profile);
};

class VSlopeList : public VIndexList<VSlope> {
public:
    // True at once when loaded. "Необходимый параметр не загружен" unless
    // the profile and the coordinates are loaded. Code 105 one element per
    // pair of neighbouring marks, 106 one straight per kilometre, 107 per
    // picket, 108 per half picket (50 m pieces while more than 75 m remain),
    // 109 the marks' vertical curves joined by straights. Loaded when it got
    // an element; true also when it got none (then not loaded).
    bool Load(const VParameter& profile, const VProfileMarkList& marks, const VAbsCoordData& absCoord,
              const VAprinfo& aprinfo, std::int32_t code);
    // The first element with startCoord <= x <= endCoord, -1 when none.
    std::int64_t FindElement(double x) const;
    // The height the elements give at x; 0 outside them. Walking forward, a
    // coordinate shared by two elements belongs to the later one.
    double GetValue(double x);

private:
    void Append(const VSlope& slope);

    // The element found last.
    std::int64_t lastFound_ = -1;
    // The number of elements appended with both ends not decreasing; the
    // search halves while it equals the element count.
    std::size_t orderedCount_ = 0;
};

class VAproxProfile : public VParameter {
public:
    // True at once when loaded. "Необходимый параметр не загружен" unless
    // the profile, the coordinates and the slopes are loaded. The slopes'
    // heights, every joint smoothed by a quadratic Bézier curve reaching up
    // to 35 m, and never past the middle, into each element.
    bool Load(const VParameter& profile, const VAbsCoordData& absCoord, VSlopeList& slopes);
};

class VDiffProfile : public VParameter {
public:
    // True at once when loaded. "Необходимый параметр не загружен" unless
    // both are loaded. (profile - ideal) x 10 over the ideal profile's
    // non-zero span, 0 elsewhere.
    bool Load(const VParameter& profile, VParameter& ideal);
};
