#pragma once
// A zero line: a piecewise-linear function of the absolute coordinate, the
// reference line that cross level or curvature follows through the curves
// of a way, read between neighbouring points by straight-line interpolation,
// with a default value where no segment applies. Built once from a-priori
// curves, width records or empty, or read from a ride data file (blocks 262
// to 265); afterwards only read, so several threads may query it at once.
//
// Every line but the width-record one carries the boundary points
// (-DBL_MAX, 0) and (+DBL_MAX, 0), ordinary points for every operation; a
// line holds data when it has more points than these two. Besides its points
// a line built in element mode carries one point list per a-priori curve and
// the rules for fitting them (VZeroLineTraits); this program has no fitting
// step, so such a line keeps its boundary points only.
#include <cstdint>
#include <deque>
#include <memory>
#include <utility>
#include <vector>

#include "baselib/geometry.h"
#include "calclib/aprinfo/aprinfocurves.h"
#include "calclib/aprinfo/aprinforecords.h"
#include "calclib/aprinfo/zerolinetraits.h"

class VBaseDataFile;

class VZeroLine {
public:
    // The format kind that every constructor sets; the user value of a block.
    static constexpr std::int32_t kKind = 2;

    // Boundary points only, default 0.
    VZeroLine();
    // The labels' levels (mm): direct, every label a point of the line,
    // sorted by x; otherwise one element per present curve.
    VZeroLine(const std::vector<VAprinfoLevelCurve>& curves, bool direct);
    // The same with the labels' curvature turned into versines (mm, on the
    // 17.4 m + 4.1 m chord).
    VZeroLine(const std::vector<VAprinfoPlanCurve>& curves, bool direct);
    // Elements from the level curves, plan elements from the plan curves,
    // with the given rules.
    VZeroLine(const std::vector<VAprinfoLevelCurve>& level, const std::vector<VAprinfoPlanCurve>& plan,
              std::shared_ptr<VZeroLineTraits> traits);
    // Elements from the plan curves (versines), with the given rules.
    VZeroLine(const std::vector<VAprinfoPlanCurve>& plan, std::shared_ptr<VZeroLineTraits> traits);
    // A point (base, start field) per record and (end, end field) of the
    // last; no boundary points, so the default holds outside the records.
    VZeroLine(const std::vector<VAprinfoWidthRecord>& records, double defaultValue,
              float VAprinfoWidthRecord::*startField, float VAprinfoWidthRecord::*endField);

    // Moves the lists and the rules, copies the kind and the default.
    VZeroLine(VZeroLine&& other) noexcept;
    VZeroLine& operator=(VZeroLine&& other) noexcept;
    VZeroLine(const VZeroLine&) = delete;
    VZeroLine& operator=(const VZeroLine&) = delete;

    // The positions in the points of the start and end of the segment that
    // holds x: the first point whose x is not below x and the one before it
    // (the same position at the front point); both the end position
    // (GetPoints().size()) when x lies outside the points or is NaN.
    std::pair<std::size_t, std::size_t> FindSegment(double x) const;
    // The value at x: the line through the segment's points read at x, the
    // default where there is no segment, at the front point and on a segment
    // of two equal points (x and y each within one ULP). A segment that
    // touches a boundary point gives its other point's value.
    double GetValue(double x) const;
    // The larger absolute value of the segment's points, or the default as
    // it is.
    double GetMaxAbsValue(double x) const;

    // True at once when the line holds data. Otherwise reads the first
    // block of the code's block type: the kind from its user value, then,
    // when it holds records of 16 bytes (x, y doubles) that its data holds
    // whole, the points in place of the present ones. False for a closed
    // file, a missing or unreadable block and any other records (the points
    // then stay as they were).
    bool Load(VBaseDataFile& file, std::int32_t parameterCode);
    // Writes the points, boundary points included, as a block of the code's
    // block type in place of the first one; the block's result.
    bool Save(VBaseDataFile& file, std::int32_t parameterCode) const;

    bool HasData() const { return points_.size() > 2; }
    std::int32_t GetKind() const { return kind_; }
    double GetDefaultValue() const { return defaultValue_; }
    const std::deque<point_t>& GetPoints() const { return points_; }
    const std::deque<VZeroLineElement>& GetElements() const { return elements_; }
    const std::deque<VZeroLineElement>& GetPlanElements() const { return planElements_; }
    const std::shared_ptr<VZeroLineTraits>& GetTraits() const { return traits_; }

private:
    void AddBoundaryPoints();
    // The labels of the present curves, each value taken through value: in
    // direct mode as points of the line, sorted by x; otherwise as elements.
    template <class Curve>
    void AddCurves(const std::vector<Curve>& curves, bool direct, double (*value)(float));
    // Appends the list and drops each point equal to the last one kept.
    void AddElement(VZeroLineElement element);
    void AddPlanElement(VZeroLineElement element);
    // Whether (s, e) is a segment that gives a value.
    bool IsValidSegment(std::size_t s, std::size_t e) const;

    std::int32_t kind_ = kKind;
    std::deque<VZeroLineElement> elements_;
    std::deque<VZeroLineElement> planElements_;
    std::deque<point_t> points_;
    double defaultValue_ = 0;
    std::shared_ptr<VZeroLineTraits> traits_;
};
