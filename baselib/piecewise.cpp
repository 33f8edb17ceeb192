#include "baselib/piecewise.h"

#include <algorithm>
#include <limits>
#include <stdexcept>

#include "baselib/exceptions.h"

namespace {

constexpr double kLowest = -std::numeric_limits<double>::max();
constexpr double kHighest = std::numeric_limits<double>::max();

// Section order: l comes before r when their ranges differ and l ends where r starts or before.
bool SectionBefore(const section_t& l, const section_t& r) {
    return !(l.range == r.range) && l.range.max <= r.range.min;
}

}  // namespace

VPiecewise::VPiecewise(const std::deque<point_t>& points, bool bounded) { Build(points, bounded); }

VPiecewise::VPiecewise(const std::vector<point_t>& points, bool bounded) { Build(points, bounded); }

template <class Points>
void VPiecewise::Build(const Points& points, bool bounded) {
    if (points.empty()) throw V_RUNTIME_ERROR(std::string("Not enough data points."));
    if (points.size() == 1) {
        sections_.emplace_back(range_t(kLowest, true, kHighest, true), line_t::Horizontal(points.front().y));
    } else {
        sections_.reserve(points.size() - 1);
        for (size_t i = 1; i < points.size(); ++i) {
            AddSection(section_t(range_t(points[i - 1].x, true, points[i].x, true),
                                 LineBy2Points(points[i - 1], points[i])));
        }
        if (!bounded) {
            sections_.front().range.min = kLowest;
            sections_.back().range.max = kHighest;
        }
    }
    last_.reset();
}

void VPiecewise::AddSection(const section_t& section) {
    sections_.push_back(section);
    // The list before was in order: move the new section back to its place.
    // The walk stays inside the list whatever the ranges, so sections that
    // overlap or run backwards give meaningless values, never a fault.
    auto pos = sections_.end() - 1;
    while (pos != sections_.begin() && SectionBefore(*pos, *(pos - 1))) {
        std::iter_swap(pos, pos - 1);
        --pos;
    }
    last_.reset();
}

const section_t* VPiecewise::FindSection(double x) {
    if (last_ && sections_[*last_].range.Contains(x)) return &sections_[*last_];
    auto found = std::partition_point(sections_.begin(), sections_.end(),
                                      [x](const section_t& s) { return !(s.range.max > x); });
    if (found == sections_.end() && !sections_.empty()) {
        const range_t& lastRange = sections_.back().range;
        if (lastRange.max == x && lastRange.max_included) found = sections_.end() - 1;
    }
    if (found == sections_.end()) {
        last_.reset();
        return nullptr;
    }
    last_ = static_cast<size_t>(found - sections_.begin());
    return &*found;
}

double VPiecewise::GetValue(double x) {
    const section_t* section = FindSection(x);
    if (!section) throw V_RUNTIME_ERROR(std::string("Section not found."));
    if (section->range.Contains(x)) return section->line.GetY(x);
    return 0.0;
}
