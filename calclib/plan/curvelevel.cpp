#include "calclib/plan/curvelevel.h"

#include <algorithm>
#include <vector>

#include "calclib/aprinfo/aprinfo.h"
#include "calclib/plan/curvelist.h"
#include "calclib/dataset/loadtexts.h"
#include "z7flib/abscoord.h"

namespace {

// The level over samples [first, end), from value a at first to b at end.
struct LevelSegment {
    std::uint64_t first;
    std::uint64_t end;
    double a;
    double b;
};

// The segments of the zero line of the level, in the order in which they
// are written (a later one overwrites an earlier one).
class ZeroLineSegments {
public:
    ZeroLineSegments(const VAbsCoordData& absCoord, const VAprinfo* aprinfo)
        : absCoord_(absCoord), aprinfo_(aprinfo && aprinfo->IsLoaded() ? aprinfo : nullptr) {}

    // The coordinate of a sample; one past the ride takes the last one's.
    double Coord(std::uint64_t index) const {
        return absCoord_.At(static_cast<std::size_t>(std::min<std::uint64_t>(index, absCoord_.GetCount() - 1)));
    }
    // The a-priori level norm on straights at x, 0 without a-priori data.
    double Norm(double x) const { return aprinfo_ ? aprinfo_->GetStraightLevelNorm(x) : 0; }
    bool HasAprinfo() const { return aprinfo_ != nullptr; }

    // The straight between two samples: the norm records over it, or 0.
    void AddStraight(std::uint64_t from, std::uint64_t to) {
        if (!aprinfo_) {
            segments_.push_back({from, to, 0, 0});
            return;
        }
        for (const VAprinfoIndexRecord& norm : aprinfo_->GetStraightLevelNorms(Coord(from), Coord(to), true))
            segments_.push_back({SampleAt(norm.base), SampleAt(norm.end), double(norm.value), double(norm.value)});
    }
    // The level marks of a curve, the first starting from the norm (0) and
    // the last ending at the norm (its own value without a-priori data).
    void AddCurve(const VCurve& curve) {
        const std::vector<VCurveMark>& marks = curve.levelMark;
        for (std::size_t j = 1; j < marks.size(); ++j) {
            const double a = j == 1 ? Norm(Coord(marks.front().index)) : marks[j - 1].value;
            const double b =
                j == marks.size() - 1 ? (aprinfo_ ? Norm(Coord(marks.back().index)) : marks.back().value) : marks[j].value;
            segments_.push_back({marks[j - 1].index, marks[j].index, a, b});
        }
    }

    // Each segment over the samples it covers; a segment whose ends share
    // one coordinate takes its start value.
    void WriteInto(std::vector<float>& values) const {
        for (const LevelSegment& s : segments_) {
            const double start = Coord(s.first), length = Coord(s.end) - start;
            const std::uint64_t end = std::min<std::uint64_t>(s.end, values.size());
            for (std::uint64_t k = s.first; k < end; ++k)
                values[k] = static_cast<float>(length == 0 ? s.a : s.a + (s.b - s.a) * (Coord(k) - start) / length);
        }
    }

private:
    std::uint64_t SampleAt(double x) const { return static_cast<std::uint64_t>(absCoord_.FindIndex(x, true)); }

    const VAbsCoordData& absCoord_;
    const VAprinfo* aprinfo_;
    std::vector<LevelSegment> segments_;
};

}  // namespace

bool VDiffLevel::Load(const VCurveList& curves, const VParameter& level, const VAbsCoordData& absCoord) {
    if (loaded_) return true;
    if (!curves.IsLoaded() || !absCoord.IsLoaded() || !level.IsLoaded()) {
        status_ = kInputNotLoaded;
        return false;
    }
    const std::size_t n = absCoord.GetCount();
    Create(n, 0, 0.0f);
    const VCurveRanges ranges = curves.GetLevelRanges();
    for (std::size_t i = 0; i < n; ++i) {
        if (i < level.GetCount())
            values_[i] = static_cast<float>(double(level.At(i)) - curves.GetLevelAt(i, absCoord, &ranges));
        else
            corrupt_->Set(i, true);
    }
    status_.clear();
    return true;
}

bool VZLine::Load(const VAbsCoordData& absCoord, const VCurveList& curves, const VAprinfo* aprinfo) {
    if (loaded_) return true;
    if (!absCoord.IsLoaded() || absCoord.GetCount() == 0) {
        status_ = kInputNotLoaded;
        return false;
    }
    const std::uint64_t n = absCoord.GetCount();
    ZeroLineSegments segments(absCoord, aprinfo);
    std::vector<const VCurve*> used;
    for (const VCurve& curve : curves.GetItems())
        if (curve.levelMark.size() >= 2) used.push_back(&curve);
    if (used.empty()) {
        segments.AddStraight(0, n - 1);
    } else {
        segments.AddStraight(0, used.front()->levelMark.front().index);
        for (std::size_t i = 0; i < used.size(); ++i) {
            if (i > 0) segments.AddStraight(used[i - 1]->levelMark.back().index, used[i]->levelMark.front().index);
            segments.AddCurve(*used[i]);
        }
        segments.AddStraight(used.back()->levelMark.back().index, n - 1);
    }
    Create(n, 0, 0.0f);
    segments.WriteInto(values_);
    status_.clear();
    return true;
}
