#pragma once
// Per-sample answers that the ride-wide detections ask at every sample, each
// in constant or logarithmic time: whether a sample lies on a side way,
// whether an operator mark lies near a coordinate, and the highest order
// speed at a coordinate.
#include <cstddef>
#include <cstdint>
#include <vector>

class VAbsCoordData;
class VAprinfo;
class VJointAssessmentList;
class VOpMarkList;
class VSidewayList;

// VSidewayList::IsOnSideway of every sample below the sample count: the
// side-way ranges merged once into disjoint ascending ones. Asked along the
// ride, the answer comes from the range asked about last or the next one.
class VSidewayMask {
public:
    // Empty (nothing on a side way) when the list is not loaded.
    VSidewayMask(const VSidewayList& sideways, std::size_t sampleCount);
    bool IsOnSideway(std::size_t i) const;

private:
    struct VRange {
        std::size_t first;
        std::size_t last;
    };
    std::vector<VRange> ranges_;
    // The range that begins last at or before the sample asked about last.
    mutable std::size_t hint_ = 0;
};

// Sorted coordinates asked whether one lies near x. Asked along the ride,
// the search walks on from where the last one ended.
class VNearbyCoordinates {
public:
    explicit VNearbyCoordinates(std::vector<double> coords);
    // A coordinate in [x - d, x + d].
    bool IsWithin(double x, double d) const { return Find(x, d, true); }
    // A coordinate in (x - d, x + d), as VJointAssessmentList::IsJointNear.
    bool IsStrictlyWithin(double x, double d) const { return Find(x, d, false); }

private:
    bool Find(double x, double d, bool closed) const;

    std::vector<double> coords_;
    mutable std::size_t hint_ = 0;
};

// The coordinates of the samples that carry an operator mark (marks at
// samples beyond the coordinates left out).
VNearbyCoordinates MarkCoordinates(const VOpMarkList& marks, const VAbsCoordData& coords);
// The coordinates of the joints of the assessment.
VNearbyCoordinates JointCoordinates(const VJointAssessmentList& joints);

// VSpeeds::GetMax of VAprinfo::GetSpeeds(x), kept per speed record so that
// the speed set is not copied at every sample; the record of the last
// question answers the next one when it is the record the search would find.
class VMaxSpeedLookup {
public:
    explicit VMaxSpeedLookup(const VAprinfo& aprinfo);
    // -1 where no speed record holds x.
    std::int32_t At(double x) const;

private:
    const VAprinfo& aprinfo_;
    std::vector<std::int32_t> maxByRecord_;
    mutable std::size_t hint_ = 0;
};
