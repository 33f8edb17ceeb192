/*
 * Keeps a line of points over the absolute coordinate and reads its value by linear interpolation.
 * The lookups use only the point list, which must ascend in x because the segment is found by
 * bisection. Curves enter either directly as points or as separate elements, which leave the point
 * list with just its two boundary points. Those points at the ends of the double range let a
 * coordinate beyond the labels still find a segment; a line built from width records has none and
 * gives its default value outside. Load and Save carry the points and the kind through a data file
 * block.
 */
#include "calclib/aprinfo/zeroline.h"

#include <algorithm>
#include <cfloat>
#include <cmath>

#include "baselib/rounding.h"
#include "baselib/trackunits.h"
#include "z7flib/bytes.h"
#include "z7flib/datablock.h"
#include "z7flib/datafile.h"
#include "z7flib/parameterregistry.h"

namespace {

// The bytes of a stored point: x and y as doubles.
constexpr std::uint64_t kPointSize = 16;

// Equal within the tolerance of IsAlmostEqual, in both coordinates.
bool AreEqual(const point_t& a, const point_t& b) { return IsAlmostEqual(a.x, b.x) && IsAlmostEqual(a.y, b.y); }

bool IsBoundary(const point_t& p) { return std::fabs(p.x) >= DBL_MAX; }

// The points of one curve's labels, each value taken through the function.
template <class Curve, class F>
VZeroLineElement LabelPoints(const Curve& curve, F value) {
    VZeroLineElement points;
    for (const VAprinfoCrvLabel& label : curve.label) points.push_back(point_t(label.coord, value(label.value)));
    return points;
}

// Both converters share one signature, so AddCurves can take either as a plain function pointer.
double LevelOf(float value) { return value; }
double VersineOf(float value) { return CurvatureToVersine(value); }

}  // namespace

// With only the boundary points, the line reads 0 at ordinary coordinates.
VZeroLine::VZeroLine() : traits_(std::make_shared<VZeroLineTraits>()) { AddBoundaryPoints(); }

template <class Curve>
void VZeroLine::AddCurves(const std::vector<Curve>& curves, bool direct, double (*value)(float)) {
    // Curves not marked as present add nothing. The calling constructors have already placed the
    // boundary points, so direct labels are first appended behind the right one.
    for (const Curve& curve : curves) {
        if (!curve.isThere) continue;
        VZeroLineElement points = LabelPoints(curve, value);
        if (direct)
            points_.insert(points_.end(), points.begin(), points.end());
        else
            AddElement(std::move(points));
    }
    // The sort brings the right boundary point back to the end: -DBL_MAX, DBL_MAX, 100, 200
    // becomes -DBL_MAX, 100, 200, DBL_MAX. Being stable, it keeps labels with one coordinate in
    // their given order, so a jump keeps its direction.
    if (direct)
        std::stable_sort(points_.begin(), points_.end(), [](const point_t& a, const point_t& b) { return a.x < b.x; });
}

VZeroLine::VZeroLine(const std::vector<VAprinfoLevelCurve>& curves, bool direct) : VZeroLine() {
    AddCurves(curves, direct, LevelOf);
}

VZeroLine::VZeroLine(const std::vector<VAprinfoPlanCurve>& curves, bool direct) : VZeroLine() {
    AddCurves(curves, direct, VersineOf);
}

VZeroLine::VZeroLine(const std::vector<VAprinfoLevelCurve>& level, const std::vector<VAprinfoPlanCurve>& plan,
                     std::shared_ptr<VZeroLineTraits> traits)
    : traits_(std::move(traits)) {
    // The traits come from the caller, so this constructor does not go through the default one and
    // must place the boundary points itself.
    AddBoundaryPoints();
    for (const VAprinfoLevelCurve& curve : level)
        if (curve.isThere) AddElement(LabelPoints(curve, LevelOf));
    for (const VAprinfoPlanCurve& curve : plan)
        if (curve.isThere) AddPlanElement(LabelPoints(curve, VersineOf));
}

VZeroLine::VZeroLine(const std::vector<VAprinfoPlanCurve>& plan, std::shared_ptr<VZeroLineTraits> traits)
    : traits_(std::move(traits)) {
    AddBoundaryPoints();
    // Plan curves are the line's own elements here; beside level curves they go to the separate
    // plan list.
    for (const VAprinfoPlanCurve& curve : plan)
        if (curve.isThere) AddElement(LabelPoints(curve, VersineOf));
}

VZeroLine::VZeroLine(const std::vector<VAprinfoWidthRecord>& records, double defaultValue,
                     float VAprinfoWidthRecord::*startField, float VAprinfoWidthRecord::*endField)
    : defaultValue_(defaultValue), traits_(std::make_shared<VZeroLineTraits>()) {
    // Each record gives only its start point and the last one also its end, so the value runs from
    // start to start. Records from 0 with 1520 and from 100 with 1524 read 1522 at 50. Nothing is
    // sorted here: the records must come in ascending order.
    for (const VAprinfoWidthRecord& record : records) points_.push_back(point_t(record.base, record.*startField));
    if (!records.empty()) points_.push_back(point_t(records.back().end, records.back().*endField));
}

// The source loses its traits and points, so it needs a new value before it is used as a line
// again.
VZeroLine::VZeroLine(VZeroLine&& other) noexcept
    : kind_(other.kind_),
      elements_(std::move(other.elements_)),
      planElements_(std::move(other.planElements_)),
      points_(std::move(other.points_)),
      defaultValue_(other.defaultValue_),
      traits_(std::move(other.traits_)) {}

VZeroLine& VZeroLine::operator=(VZeroLine&& other) noexcept {
    kind_ = other.kind_;
    elements_ = std::move(other.elements_);
    planElements_ = std::move(other.planElements_);
    points_ = std::move(other.points_);
    defaultValue_ = other.defaultValue_;
    traits_ = std::move(other.traits_);
    return *this;
}

void VZeroLine::AddBoundaryPoints() {
    points_.push_front(point_t(-DBL_MAX, 0.0));
    points_.push_back(point_t(DBL_MAX, 0.0));
}

namespace {

// Each point is compared with the last one kept, so only neighbouring repeats go; a point that
// returns later in the element stays.
VZeroLineElement WithoutRepeats(VZeroLineElement element) {
    VZeroLineElement kept;
    for (const point_t& p : element)
        if (kept.empty() || !AreEqual(kept.back(), p)) kept.push_back(p);
    return kept;
}

}  // namespace

void VZeroLine::AddElement(VZeroLineElement element) { elements_.push_back(WithoutRepeats(std::move(element))); }

void VZeroLine::AddPlanElement(VZeroLineElement element) {
    planElements_.push_back(WithoutRepeats(std::move(element)));
}

std::pair<std::size_t, std::size_t> VZeroLine::FindSegment(double x) const {
    const std::size_t none = points_.size();
    // NaN fails both tests and lies outside too.
    if (points_.empty() || !(x >= points_.front().x && x <= points_.back().x)) return {none, none};
    // Finds the first point not left of x. With points at 100, 200 and 300, x = 250 gives the pair
    // 1, 2 and x = 200 gives 0, 1. At a jump the segment on its left is therefore the one read.
    const auto e = std::partition_point(points_.begin(), points_.end(), [x](const point_t& p) { return x > p.x; });
    const std::size_t end = static_cast<std::size_t>(e - points_.begin());
    return {end == 0 ? 0 : end - 1, end};
}

bool VZeroLine::IsValidSegment(std::size_t s, std::size_t e) const {
    // The "none" pair fails the first test, since both its indices equal the size. Almost equal
    // ends are refused because they define no usable line.
    return e < points_.size() && e == s + 1 && !AreEqual(points_[s], points_[e]);
}

double VZeroLine::GetValue(double x) const {
    const auto [s, e] = FindSegment(x);
    if (!IsValidSegment(s, e)) return defaultValue_;
    const point_t &p1 = points_[s], &p2 = points_[e];
    // The line through a boundary point is all but flat: reading it would
    // overflow, so it takes the value of its finite point.
    if (IsBoundary(p1) || IsBoundary(p2)) {
        // The nearest label's value thus holds on outwards: with a first label of 5 at 100, the
        // line reads 5 at 50.
        if (!IsBoundary(p1)) return p1.y;
        if (!IsBoundary(p2)) return p2.y;
        return (p1.y + p2.y) / 2;
    }
    // In an ascending list p1.x < x <= p2.x holds here, so the line is never vertical. From (100,
    // 0) to (200, 10), x = 150 gives 5.
    return LineBy2Points(p1, p2).GetY(x);
}

double VZeroLine::GetMaxAbsValue(double x) const {
    const auto [s, e] = FindSegment(x);
    if (!IsValidSegment(s, e)) return defaultValue_;
    // Takes the larger end without interpolating, and drops the sign: a segment from 0 to -75
    // gives 75 over its whole length.
    return std::max(std::fabs(points_[e].y), std::fabs(points_[s].y));
}

bool VZeroLine::Load(VBaseDataFile& file, std::int32_t parameterCode) {
    if (HasData()) return true;
    if (!file.IsOpen()) return false;
    const auto blockType = static_cast<std::uint32_t>(GetParameterBlockType(parameterCode));
    VDataBlock block;
    if (!block.TryLoad(file, blockType, false)) return false;
    kind_ = static_cast<std::int32_t>(block.GetUserValue());
    const std::uint64_t count = block.GetRecordCount();
    // Dividing the data size avoids the overflow that a damaged count could cause in a product: 64
    // bytes allow at most 4 points. A block without points counts as a failed load.
    bool read = count != 0 && block.GetRecordSize() == kPointSize && count <= block.GetDataSize() / kPointSize;
    std::deque<point_t> points;
    std::uint64_t position = 0;
    for (std::uint64_t i = 0; read && i < count; ++i) {
        const std::uint8_t* bytes = block.TakeBytes(kPointSize, position);
        if (!bytes) read = false;
        else points.push_back(point_t(LoadF64(bytes), LoadF64(bytes + 8)));
    }
    // Reading failures only clear the flag instead of returning, so the block is released on that
    // path too.
    block.Clear();
    VDataBlock::Unload(file, blockType);
    // The points are replaced only after all were read; a failure leaves the earlier ones. They
    // are not sorted, so the stored order must already ascend.
    if (read) points_ = std::move(points);
    return read;
}

bool VZeroLine::Save(VBaseDataFile& file, std::int32_t parameterCode) const {
    const auto blockType = static_cast<std::uint32_t>(GetParameterBlockType(parameterCode));
    const std::uint64_t count = points_.size();
    VDataBlock block;
    // The boundary points are stored like the others, so a loaded line needs none added. Elements,
    // default value and traits are not written.
    if (!block.Create(blockType, kStructuredElements, kPointSize * count, count, kPointSize,
                      static_cast<std::uint32_t>(kind_), false, false))
        return false;
    std::uint8_t* data = block.GetData();
    for (const point_t& p : points_) {
        // x at offset 0 and y at offset 8 is the layout Load reads back; both must change
        // together.
        StoreF64(data, p.x);
        StoreF64(data + 8, p.y);
        data += kPointSize;
    }
    return block.TrySave(file);
}
