// The curve list: loading, its keyed form and the lookups by sample.
#include "calclib/plan/curvelist.h"

#include <algorithm>
#include <queue>

#include "baselib/exceptions.h"
#include "calclib/aprinfo/aprinfolist.h"
#include "calclib/dataset/loadtexts.h"
#include "z7flib/datablock.h"
#include "z7flib/datafile.h"
#include "z7flib/tagstore.h"
#include "z7flib/parametercodes.h"
#include "z7flib/parameterregistry.h"

namespace {

// Holds the number of curves; Save writes it and LoadTags reads it back.
const wchar_t kRecCount[] = L"recCount";

// The first curve in list order for which the test holds, the cached one
// tried first and remembered when found; the ranges, when given, answer in
// place of the walk.
template <class Test>
std::int64_t FindCurve(const std::vector<VCurve>& curves, std::int64_t& cache, Test holds,
                       const VCurveRanges* ranges, std::uint64_t index) {
    // Neighbouring samples usually fall in the same curve, which makes this the common exit. Where
    // curves overlap, the answer depends on the previous question: with curve 0 over 10..50 and
    // curve 1 over 40..80, asking 60 and then 45 gives 1, while a fresh search for 45 gives 0.
    if (cache >= 0 && static_cast<std::uint64_t>(cache) < curves.size() && holds(curves[cache])) return cache;
    if (ranges) {
        // The ranges must come from this same list and the same kind of marks as the test. A miss
        // leaves the cached curve in place.
        const std::int64_t found = ranges->First(index);
        if (found >= 0) cache = found;
        return found;
    }
    for (std::size_t i = 0; i < curves.size(); ++i)
        if (holds(curves[i])) return cache = static_cast<std::int64_t>(i);
    return -1;
}

}  // namespace

// Cuts the samples into stretches with one answer each: starts_ holds where a stretch begins,
// first_ its lowest curve number or -1. Curve 0 over 10..20 and curve 1 over 15..30 give starts
// 10, 21, 31 with answers 0, 1, -1; the start at 15 is merged away because curve 0 still comes
// first.
VCurveRanges::VCurveRanges(const std::vector<VCurve>& curves, Marks marks) {
    // A curve reaches the samples from its first mark's index to its last
    // one's; one whose last index lies before its first reaches none.
    struct Range {
        std::uint64_t from, to;
        std::int64_t curve;
    };
    std::vector<Range> ranges;
    for (std::size_t i = 0; i < curves.size(); ++i) {
        const std::vector<VCurveMark>& m = marks == Marks::kPlan ? curves[i].planMark : curves[i].levelMark;
        if (m.empty()) {
            // A curve without marks matches every sample, as in CompareRange. Only the first such
            // curve can ever be the answer.
            if (everywhere_ < 0) everywhere_ = static_cast<std::int64_t>(i);
        } else if (m.front().index <= m.back().index) {
            ranges.push_back({m.front().index, m.back().index, static_cast<std::int64_t>(i)});
        }
    }
    // Every stretch starts where a range starts or just after one ends.
    std::vector<std::uint64_t> starts;
    for (const Range& r : ranges) {
        starts.push_back(r.from);
        // Adding 1 to the largest index would wrap to 0 and begin a false stretch there.
        if (r.to != UINT64_MAX) starts.push_back(r.to + 1);
    }
    std::sort(starts.begin(), starts.end());
    starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
    std::sort(ranges.begin(), ranges.end(), [](const Range& a, const Range& b) { return a.from < b.from; });

    // A sweep over the stretches keeps the ranges begun so far, the first
    // curve on top; those ended leave when they come to the top.
    auto later = [](const Range& a, const Range& b) { return a.curve > b.curve; };
    std::priority_queue<Range, std::vector<Range>, decltype(later)> open(later);
    std::size_t next = 0;
    for (std::uint64_t start : starts) {
        // Testing for equality is enough: every range's start is among the starts and both are
        // sorted, so none can be skipped.
        for (; next < ranges.size() && ranges[next].from == start; ++next) open.push(ranges[next]);
        while (!open.empty() && open.top().to < start) open.pop();
        std::int64_t first = open.empty() ? -1 : open.top().curve;
        // The unmarked curve wins only with a lower number than the range found, just as a walk in
        // list order would meet it first.
        if (everywhere_ >= 0 && (first < 0 || everywhere_ < first)) first = everywhere_;
        if (!first_.empty() && first_.back() == first) continue;
        starts_.push_back(start);
        first_.push_back(first);
    }
}

std::int64_t VCurveRanges::First(std::uint64_t index) const {
    // The stretch of the last question answers while the index stays in it:
    // k is the first start beyond the index, as the search finds it.
    std::size_t k = after_;
    const std::size_t n = starts_.size();
    // Holds when k still separates the starts at or below the index from those above it, so a pass
    // over rising samples seldom needs the binary search. The remembered k changes even though the
    // method is const, so one object should not be shared between threads.
    if (!(k <= n && (k == 0 || starts_[k - 1] <= index) && (k == n || index < starts_[k]))) {
        k = static_cast<std::size_t>(std::upper_bound(starts_.begin(), starts_.end(), index) - starts_.begin());
        after_ = k;
    }
    // Before the first start only an unmarked curve can match.
    return k == 0 ? everywhere_ : first_[k - 1];
}

bool VCurveList::Load(VBaseDataFile& file, std::uint32_t blockType, const VAbsCoordData& absCoord) {
    if (loaded_) return true;
    if (!absCoord.IsLoaded()) {
        status_ = kInputNotLoaded;
        return false;
    }
    if (!file.IsOpen()) {
        status_ = kFileNotLoaded;
        return false;
    }
    VDataBlock block;
    if (!block.TryLoad(file, blockType, false)) {
        status_ = block.GetStatus();
        return false;
    }
    // The result is kept so that the block is released from memory whether or not the reading
    // succeeded.
    const bool read = ReadBlock(block, absCoord);
    block.Clear();
    VDataBlock::Unload(file, blockType);
    return read;
}

// The extra value tells the two stored forms apart: with it the block is a keyed store, without it
// the fixed-layout records. Keyed data that fails to parse or has unfitting counts leaves the list
// empty and not loaded.
bool VCurveList::ReadBlock(const VDataBlock& block, const VAbsCoordData& absCoord) {
    if (!block.HasExtraValue()) return ReadRecords(block, absCoord);
    VTagStore store;
    if (!store.Parse(block) || !CountsFitKeys(store)) {
        Unload();
        status_ = kBadRecordText;
        return false;
    }
    LoadTags(store);
    return true;
}

// Replaces the whole list. Unlike ReadRecords it keeps curves whose marks would fail CheckMarks,
// so later lookups have to cope with them.
bool VCurveList::LoadTags(const VTagStore& store) {
    Unload();
    const std::uint64_t count = GetStoredCount(store, kRecCount);
    for (std::uint64_t i = 0; i < count; ++i) {
        VCurve curve;
        curve.LoadTags(store, i, L"");
        items_.push_back(std::move(curve));
    }
    loaded_ = true;
    status_.clear();
    return true;
}

bool VCurveList::Save(VBaseDataFile& file, std::uint32_t blockType) {
    const auto stores = [blockType](std::int32_t code) {
        return blockType == static_cast<std::uint32_t>(GetParameterBlockType(code));
    };
    // Any other block type is refused before the status is touched, so the earlier status text
    // stays.
    if (!stores(pcode::CURVE_MARKS) && !stores(pcode::MODEL_CURVES)) return false;
    if (!loaded_) {
        status_ = kNotLoadedText;
        return false;
    }
    bool written = false;
    try {
        // An empty list is stored as the absence of the block, not as a count of 0.
        if (items_.empty()) {
            file.DeleteFirstBlock(blockType);
            written = true;
        } else {
            VTagStore store;
            store.SetInt64(kRecCount, static_cast<std::int64_t>(items_.size()));
            for (std::size_t i = 0; i < items_.size(); ++i) items_[i].SaveTags(store, i, L"");
            written = store.Save(file, blockType);
        }
    } catch (const VException&) {
        written = false;
    }
    status_ = written ? L"" : kNotWrittenText;
    return written;
}

// The cached numbers refer to the old items and would point at unrelated curves in the next list.
void VCurveList::Unload() {
    VIndexList<VCurve>::Unload();
    lastPlanCurve_ = lastLevelCurve_ = -1;
}

std::int64_t VCurveList::FindByPlanMarks(std::uint64_t index, const VCurveRanges* ranges) const {
    return FindCurve(
        items_, lastPlanCurve_, [index](const VCurve& c) { return c.ComparePlanRange(index) == 0; }, ranges, index);
}

std::int64_t VCurveList::FindByLevelMarks(std::uint64_t index, const VCurveRanges* ranges) const {
    return FindCurve(
        items_, lastLevelCurve_, [index](const VCurve& c) { return c.CompareLevelRange(index) == 0; }, ranges, index);
}

// A result of 0 can mean that no curve covers the sample, that the curve found has fewer than four
// level marks, or a true level of 0.
double VCurveList::GetLevelAt(std::uint64_t index, const VAbsCoordData& absCoord, const VCurveRanges* ranges) const {
    const std::int64_t found = FindByLevelMarks(index, ranges);
    return found < 0 ? 0 : items_[static_cast<std::size_t>(found)].GetLevelValue(index, absCoord);
}

double VCurveList::GetRadiusAt(std::uint64_t index, const VAbsCoordData& absCoord, const VCurveRanges* ranges) const {
    const std::int64_t found = FindByPlanMarks(index, ranges);
    return found < 0 ? 0 : items_[static_cast<std::size_t>(found)].GetRadius(index, absCoord);
}

// Takes no ranges, so a sample outside the cached curve costs a walk through the list.
int VCurveList::GetOrientationAt(std::uint64_t index) const {
    const std::int64_t found = FindByPlanMarks(index);
    return found < 0 ? 0 : items_[static_cast<std::size_t>(found)].GetOrientation();
}
