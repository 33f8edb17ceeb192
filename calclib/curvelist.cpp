// The curve list: loading, its keyed form and the lookups by sample.
#include "calclib/curvelist.h"

#include "baselib/exceptions.h"
#include "calclib/aprinfolist.h"
#include "calclib/loadtexts.h"
#include "z7flib/datablock.h"
#include "z7flib/datafile.h"
#include "z7flib/tagstore.h"

namespace {

constexpr std::uint32_t kCurveBlock = 15;
constexpr std::uint32_t kModelCurveBlock = 154;

// Save writes the number of curves under this key and LoadTags reads it back, so both must use the
// same one.
const wchar_t kRecCount[] = L"recCount";

// The first curve in list order for which the test holds, the cached one
// tried first and remembered when found.
template <class Test>
std::int64_t FindCurve(const std::vector<VCurve>& curves, std::int64_t& cache, Test holds) {
    // The range test covers both -1, nothing cached, and an index beyond the end of a shorter
    // list. Neighbouring samples within one curve then cost one test each instead of a search.
    if (cache >= 0 && static_cast<std::uint64_t>(cache) < curves.size() && holds(curves[cache])) return cache;
    for (std::size_t i = 0; i < curves.size(); ++i)
        if (holds(curves[i])) return cache = static_cast<std::int64_t>(i);
    // The cache keeps its value on a miss, so samples between two curves do not lose the last
    // curve found.
    return -1;
}

}  // namespace

bool VCurveList::Load(VBaseDataFile& file, std::uint32_t blockType, const VAbsCoordData& absCoord) {
    if (loaded_) return true;
    // The coordinates are demanded before the form of the block is known, although only plain
    // records use them.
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
    const bool read = ReadBlock(block, absCoord);
    block.Clear();
    VDataBlock::Unload(file, blockType);
    return read;
}

// A block with an extra value holds the keyed form and goes through VTagStore; any other is read
// as plain records.
bool VCurveList::ReadBlock(const VDataBlock& block, const VAbsCoordData& absCoord) {
    if (!block.HasExtraValue()) return ReadRecords(block, absCoord);
    VTagStore store;
    if (!store.Parse(block)) {
        Unload();
        // Set after Unload, so the text stands whatever Unload does to status_.
        status_ = kBadRecordText;
        return false;
    }
    LoadTags(store);
    return true;
}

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
    // Any other block type is refused at once, and status_ keeps its earlier text.
    if (blockType != kCurveBlock && blockType != kModelCurveBlock) return false;
    if (!loaded_) {
        status_ = kNotLoadedText;
        return false;
    }
    bool written = false;
    try {
        if (items_.empty()) {
            file.DeleteFirstBlock(blockType);
            written = true;
        } else {
            // The keyed form is written even when the list was read from plain records.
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

void VCurveList::Unload() {
    VIndexList<VCurve>::Unload();
    // The cached indexes belong to the list just dropped; if kept, they could pick an unrelated
    // curve of the next one.
    lastPlanCurve_ = lastLevelCurve_ = -1;
}

std::int64_t VCurveList::FindByPlanMarks(std::uint64_t index) const {
    return FindCurve(items_, lastPlanCurve_, [index](const VCurve& c) { return c.ComparePlanRange(index) == 0; });
}

std::int64_t VCurveList::FindByLevelMarks(std::uint64_t index) const {
    return FindCurve(items_, lastLevelCurve_, [index](const VCurve& c) { return c.CompareLevelRange(index) == 0; });
}

double VCurveList::GetLevelAt(std::uint64_t index, const VAbsCoordData& absCoord) const {
    const std::int64_t found = FindByLevelMarks(index);
    // 0 also stands for a sample outside the level marks of the curves, so a caller cannot tell
    // that from a level of 0.
    return found < 0 ? 0 : items_[static_cast<std::size_t>(found)].GetLevelValue(index, absCoord);
}

double VCurveList::GetRadiusAt(std::uint64_t index, const VAbsCoordData& absCoord) const {
    const std::int64_t found = FindByPlanMarks(index);
    return found < 0 ? 0 : items_[static_cast<std::size_t>(found)].GetRadius(index, absCoord);
}

// Shares the plan-mark cache with GetRadiusAt, so asking for both at one sample needs at most one
// search when a curve is found.
int VCurveList::GetOrientationAt(std::uint64_t index) const {
    const std::int64_t found = FindByPlanMarks(index);
    return found < 0 ? 0 : items_[static_cast<std::size_t>(found)].GetOrientation();
}
