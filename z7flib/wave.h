#pragma once
// The wave search: a processor that takes extrema and emits every wave, a
// maximum and a minimum (in either order) no farther apart than the
// maximum length and differing by at least the minimum amplitude.
#include <boost/shared_ptr.hpp>
#include <cstdint>
#include <deque>
#include <span>

#include "z7flib/dataprocessor.h"
#include "z7flib/extremum.h"

class VWave {
public:
    // From the earlier extremum to the later one; the points are those of
    // the later one's window that lie within a metre of the wave.
    VWave(const VExtremum& from, const VExtremum& to);

    const VPoint& GetStart() const { return start_; }
    const VPoint& GetEnd() const { return end_; }
    std::span<const VPoint> GetPoints() const { return points_.Get(); }
    double GetLength() const;
    // The absolute difference of the start and end values.
    double GetAmplitude() const;
    // The point nearest to the middle coordinate (the earliest of equals);
    // requires a point.
    const VPoint& GetMiddlePoint() const;
    // Whether the points reach from the start to the end.
    bool IsComplete() const;
    // No point is corrupt or on a side way.
    bool IsValid() const;

private:
    VPoint start_;
    VPoint end_;
    VSharedPoints points_;
};

class VFindWave : public VDataProcessor<boost::shared_ptr<VExtremum>, boost::shared_ptr<VWave>> {
public:
    // Flag bit 0: an extremum between the two ends must lie within their
    // value band.
    static constexpr std::int32_t kInsideBand = 1;

    VFindWave(double maxLength, double minAmplitude, std::int32_t flags)
        : maxLength_(maxLength), minAmplitude_(minAmplitude), flags_(flags) {}
    // Data left in the input or the output is logged (level 1) and freed.
    ~VFindWave() override;

    void Put(const boost::shared_ptr<VExtremum>& extremum) override;
    // Drops the extrema that wait for a partner.
    void FlushInput() override { input_.clear(); }

private:
    // Pairs the newest extremum with each earlier one, nearest first.
    void Search();

    std::deque<boost::shared_ptr<VExtremum>> input_;
    double maxLength_;
    double minAmplitude_;
    std::int32_t flags_;
};
