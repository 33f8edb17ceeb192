#pragma once
// The float parameter of a ride, the base of the measured channels and of the
// calculated parameters: loading with a shared corrupt mask or from 16-bit
// samples, the time of every sample from the speed, and the statistics over
// index ranges, coordinate windows and filtered samples that the
// calculations ask for. Means over sliding windows may use a running sum.
#include <boost/shared_ptr.hpp>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "baselib/geometry.h"
#include "z7flib/templateparameter.h"

class VAbsCoordData;
class VWave;

// What GetStatistics gives; all 0 when no sample passes.
struct VParameterSummary {
    std::uint64_t count = 0;
    double mean = 0;
    double median = 0;
    double max = 0;
    double min = 0;
    double variance = 0;
};

// The count, mean and population variance alone of a summary.
struct VParameterMoments {
    std::uint64_t count = 0;
    double mean = 0;
    double variance = 0;
};

// Chooses the samples of a filtered statistic by their index.
using VSampleFilter = std::function<bool(std::size_t)>;

class VParameter : public VTemplateParameter<float> {
public:
    VParameter() = default;

    // A note of the parameter; empty here.
    virtual std::wstring GetText() const { return L""; }

    // --- Lifecycle -------------------------------------------------------
    // As Load, but a block of no records is taken too, and on success the
    // parameter holds the given mask itself (shared, not resized), which
    // gets the bits of the samples that are not finite numbers. When the
    // parameter is loaded already, or the load fails, the mask is not taken.
    // Throws as Load.
    bool LoadWithMask(VBaseDataFile& file, std::uint32_t blockType, const boost::shared_ptr<VParameterCorrupt>& mask);
    // Load, else a block of signed 16-bit samples (element code 8, 2-byte
    // records) converted to floats with tag 1. "Блок данных в файле
    // недоступен" when the block does not load, "Некорректный блок данных"
    // when it holds anything else. The exception of Load passes.
    bool LoadOrConvert(VBaseDataFile& file, std::uint32_t blockType);
    // n values equal to fill, the tag, n clear bits of the mask; loaded.
    bool Create(std::size_t n, std::int32_t tag, float fill);
    // The time in seconds of every sample from the speed (km/h) and the
    // coordinates (m): the distance of each step over its mean speed; a step
    // whose mean speed is 0 takes no time. True at once when loaded;
    // "Необходимый параметр не загружен" unless both inputs are loaded with
    // equal counts.
    bool CalcTimeFromSpeed(const VParameter& speed, const VAbsCoordData& coords);

    // --- Caches of the means ---------------------------------------------
    void SetMeanCache(bool on) { meanCache_ = on; }
    bool IsMeanCacheOn() const { return meanCache_; }
    // Forgets the running sum and the non-zero indexes; the owner calls it
    // after changing values.
    void ResetCache();

    // --- Means -----------------------------------------------------------
    // The mean of a..b inclusive; 0 unless a < b < count and the range lies
    // within the non-zero span (compared unsigned: an all-zero array gives
    // 0). With the cache on, a window that slid forward costs only the
    // samples that enter and leave it.
    double GetMean(std::size_t a, std::size_t b);
    // GetMean over the non-zero span; 0 for an empty array.
    double GetMean();
    // The first and last sample that is not 0 (NaN counts as not 0); -1
    // when there is none. Cached while found.
    std::int64_t GetFirstNonZero();
    std::int64_t GetLastNonZero();
    // i < count and inside the non-zero span.
    bool IsValidIndex(std::size_t i);

    // --- Windows around sample i, L metres long, over the coordinates ------
    double GetWindowMean(std::size_t i, double length, const VAbsCoordData& coords);
    // v[i] less the window mean; 0 when that mean is 0.
    double GetDeviationFromWindowMean(std::size_t i, double length, const VAbsCoordData& coords);
    std::uint64_t GetWindowCorruptCount(std::size_t i, double length, const VAbsCoordData& coords) const;
    double GetWindowMax(std::size_t i, double length, const VAbsCoordData& coords) const;
    // (v[e] - v[s]) / (c[e] - c[s]) over the samples at c[i] -+ L/2.
    double GetWindowSlope(std::size_t i, double length, const VAbsCoordData& coords) const;
    // (v[s] - 2 v[i] + v[e]) / d^2 over the samples at c[i] -+ d.
    double GetWindowSecondDifference(std::size_t i, double d, const VAbsCoordData& coords);
    // The window covered in t seconds at the speed of sample i (km/h).
    double GetSpeedWindowMean(std::size_t i, double seconds, const VAbsCoordData& coords, const VParameter& speed);
    double GetSpeedWindowRange(std::size_t i, double seconds, const VAbsCoordData& coords,
                               const VParameter& speed) const;

    // --- Index ranges (each returns 0 outside its guard) ------------------
    // The largest and smallest value of a..b-1 (half-open); a < b, not empty.
    double GetMax(std::size_t a, std::size_t b) const;
    double GetMin(std::size_t a, std::size_t b) const;
    // a and b below the count.
    double GetRange(std::size_t a, std::size_t b) const;
    double GetDifference(std::size_t a, std::size_t b) const;
    // Corrupt samples of a..b inclusive; a <= b < count.
    std::uint64_t GetCorruptCount(std::size_t a, std::size_t b) const;
    // Over the samples of a..b that are not corrupt.
    double GetValidMean(std::size_t a, std::size_t b) const;
    double GetValidMeanFloat(std::size_t a, std::size_t b) const;
    double GetValidMax(std::size_t a, std::size_t b) const;
    double GetStdDev(std::size_t a, std::size_t b, double mean) const;
    // The sign of the sum of every k-th value, k = max(1, count / 10).
    int GetSign() const;

    // --- Filtered statistics over a..b inclusive (loaded, a < b < count) ----
    double CountIf(std::size_t a, std::size_t b, VSampleFilter filter) const;
    double MaxIf(std::size_t a, std::size_t b, VSampleFilter filter) const;
    double MinIf(std::size_t a, std::size_t b, VSampleFilter filter) const;
    double MeanIf(std::size_t a, std::size_t b, VSampleFilter filter) const;
    // Passing samples x 100 / (b - a + 1).
    double PercentIf(std::size_t a, std::size_t b, VSampleFilter filter) const;
    double GetCorruptPercent(std::size_t a, std::size_t b) const;
    // Of the valid samples that pass, the share (x 100) inside the range.
    double GetPercentInRange(std::size_t a, std::size_t b, const range_t& range, VSampleFilter filter) const;
    // Count, mean, P-square median, max, min and population variance of the
    // passing samples, corrupt ones included.
    VParameterSummary GetStatistics(std::size_t a, std::size_t b, VSampleFilter filter) const;
    // The count, mean and variance of GetStatistics, to the bit, without the
    // cost of its median.
    VParameterMoments GetMoments(std::size_t a, std::size_t b, VSampleFilter filter) const;

    // --- Waves -----------------------------------------------------------
    // The wave of largest amplitude (the first of equal ones) among the
    // samples from c[i] - L/2 to c[i] + L/2 (clamped): extrema within the
    // radius, waves no longer than the maximum length; none without one.
    boost::shared_ptr<VWave> GetWave(std::size_t i, double length, const VAbsCoordData& coords, double radius,
                                     double maxWaveLength) const;

private:
    // Loops over a..b inclusive that the callers have bounded.
    template <class F>
    void ForEachPassing(std::size_t a, std::size_t b, const VSampleFilter& filter, F&& visit) const;
    // GetPercentInRange of each range in one pass; pass(k) chooses samples.
    template <class Pass>
    void PercentsInRanges(std::size_t a, std::size_t b, std::span<const range_t> ranges, const Pass& pass,
                          std::span<double> percents) const;
    // Whether GetMean sums a..b: a < b < count, inside the non-zero span.
    bool IsMeanWindow(std::size_t a, std::size_t b);

    bool meanCache_ = false;
    double sum_ = 0;
    std::int64_t sumStart_ = -1;
    std::int64_t sumEnd_ = -1;
    std::int64_t firstNonZero_ = -2;
    std::int64_t lastNonZero_ = -2;
    // Where the cached window mean found its ends last (hints only).
    std::size_t windowStartHint_ = 0;
    std::size_t windowEndHint_ = 0;
    // Where the slope and the second difference found their ends last
    // (hints only: any value gives the same ends).
    mutable std::size_t edgeStartHint_ = 0;
    mutable std::size_t edgeEndHint_ = 0;

public:
    // --- Several parameters over one range, read side by side -------------
    // means[i] = params[i]->GetMean(a, b); the sums of those without the
    // cache taken together.
    static void GetMeans(std::span<VParameter* const> params, std::size_t a, std::size_t b, std::span<double> means);
    // means[i] = params[i]->GetValidMean(a, b).
    static void GetValidMeans(std::span<const VParameter* const> params, std::size_t a, std::size_t b,
                              std::span<double> means);
    // sds[i] = params[i]->GetStdDev(a, b, means[i]).
    static void GetStdDevs(std::span<const VParameter* const> params, std::size_t a, std::size_t b,
                           std::span<const double> means, std::span<double> sds);
    // moments[i] = params[i]->GetMoments(a, b, filter), the filter passing
    // the samples that are not corrupt in params[i] and whose flag in
    // excluded (which covers a..b) is 0.
    static void GetValidMoments(std::span<const VParameter* const> params, std::size_t a, std::size_t b,
                                std::span<const std::uint8_t> excluded, std::span<VParameterMoments> moments);
    // percents[i] = GetPercentInRange(a, b, ranges[i], filter), the filter
    // passing the samples whose flag in excluded (covering a..b) is 0; the
    // samples are classified in one pass.
    void GetPercentsInRanges(std::size_t a, std::size_t b, std::span<const range_t> ranges,
                             std::span<const std::uint8_t> excluded, std::span<double> percents) const;
};
