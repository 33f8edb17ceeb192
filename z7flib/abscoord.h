#pragma once
// The absolute coordinate of every sample of a ride in metres, not
// decreasing along the ride, and the search of a sample by its coordinate.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <utility>

#include "z7flib/templateparameter.h"

class VAbsCoordData : public VTemplateParameter<double> {
public:
    // The template's Load, and a block with a coordinate that is not a
    // finite number is refused as damaged: the values are unloaded and the
    // status is "Некорректная запись в файле". Coordinates that fall are
    // taken; the searches and the calculations bear them.
    bool Load(VBaseDataFile& file, std::uint32_t blockType);
    // An interpolation search: the sample whose coordinate equals x, or,
    // for an x between two samples, the last probe (either neighbour).
    // Outside the coordinates -1, unless clamp gives the first or last
    // index; -1 for an empty array.
    std::int64_t FindIndex(double x, bool clamp) const;
    // The same index as FindIndex, found by walking a few samples from the
    // hint, which it moves to the sample at or before x: consecutive calls
    // with slowly moving x cost a step or two instead of a search. Falls
    // back on the search when the walk does not settle it.
    std::int64_t FindIndexNear(double x, bool clamp, std::size_t& hint) const {
        // Inline, the usual move: x exactly at the sample of the hint or the
        // next one, strictly inside the coordinates, where the search's first
        // probe lands too.
        const double* c = values_.data();
        const std::size_t n = values_.size();
        std::size_t j = hint;
        if (n > 2 && j < n - 2 && c[0] < x && x < c[n - 1]) {
            if (c[j + 1] <= x) ++j;
            if (c[j] == x && Probe(c, 0, static_cast<std::int64_t>(n) - 1, x) == static_cast<std::int64_t>(j)) {
                hint = j;
                return static_cast<std::int64_t>(j);
            }
        }
        return WalkToIndex(x, clamp, hint);
    }
private:
    // FindIndexNear beyond its inline step.
    std::int64_t WalkToIndex(double x, bool clamp, std::size_t& hint) const;
    // The interpolation probe of the search between lo and hi, kept inside
    // [lo, hi] whatever the coordinates hold (a NaN among them). Not
    // negative, it is floored by the conversion.
    static std::int64_t Probe(const double* c, std::int64_t lo, std::int64_t hi, double x) {
        double probe = lo + (hi - lo) * (x - c[lo]) / (c[hi] - c[lo]);
        if (!(probe >= lo)) probe = static_cast<double>(lo);
        if (!(probe <= hi)) probe = static_cast<double>(hi);
        return static_cast<std::int64_t>(probe);
    }

public:
    // The last sample strictly before x (as far as FindIndex's probe
    // allows); before the first sample 0 with clamp, else -1.
    std::int64_t FindIndexBefore(double x, bool clamp) const;
    // The first sample strictly after x; past the last one the last index
    // with clamp, else -1.
    std::int64_t FindIndexAfter(double x, bool clamp) const;
    // The same indexes from FindIndexNear and its hint.
    std::int64_t FindIndexBeforeNear(double x, bool clamp, std::size_t& hint) const;
    std::int64_t FindIndexAfterNear(double x, bool clamp, std::size_t& hint) const;
    // FindIndex of x - L/2 and of x + L/2, both engaged.
    std::pair<std::optional<std::int64_t>, std::optional<std::int64_t>> GetWindow(double x, double length,
                                                                                  bool clamp) const;
    // The mean coordinate step over a..b; 0 unless a < b < count.
    double GetMeanStep(std::size_t a, std::size_t b) const;
    // Over the whole ride; 0 for fewer than two samples.
    double GetMeanStep() const;
    // The last coordinate; 0 for an empty array.
    double GetLast() const;
};
