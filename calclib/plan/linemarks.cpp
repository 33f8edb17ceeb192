/*
 * Reads and writes the marks that divide long straights, and numbers the pieces those marks cut
 * out of a ride's plan. Marks go from a data block through Parse into items_, and Save turns them
 * back into a block of the current layout, so a list read from the older layout is written in the
 * newer one. The line list builds the plan twice, with and without division at the marks, and
 * walks both together to number the pieces. Both lists need the coordinates and the a-priori data
 * loaded first, and a list already loaded returns at once without looking at its arguments.
 */
#include "calclib/plan/linemarks.h"

#include <algorithm>
#include <limits>

#include "calclib/aprinfo/aprinfo.h"
#include "calclib/plan/curvelist.h"
#include "calclib/dataset/loadtexts.h"
#include "calclib/plan/planelements.h"
#include "calclib/dataset/sidewaylist.h"
#include "z7flib/abscoord.h"
#include "z7flib/bytes.h"

namespace {

constexpr std::uint32_t kLineMarkLayout = 2;
constexpr std::uint64_t kLineMarkRecordSize = 64;
constexpr std::int32_t kMarkKind = 3;
constexpr std::uint64_t kOldRecordSizeLimit = 12;
constexpr std::uint64_t kOldGroupHeaderSize = 44;
constexpr std::uint64_t kOldItemSize = 12;

bool IsOldLayout(const VDataBlock& block) {
    return block.GetUserValue() <= 1 && block.GetRecordSize() <= kOldRecordSizeLimit;
}

}  // namespace

bool VLineMarkList::Load(VBaseDataFile& file, std::uint32_t blockType, const VAbsCoordData& absCoord,
                         const VAprinfo& aprinfo) {
    if (loaded_) return true;
    if (!absCoord.IsLoaded() || !aprinfo.IsLoaded()) {
        status_ = kInputNotLoaded;
        return false;
    }
    if (!file.IsOpen()) {
        status_ = kFileNotLoaded;
        return false;
    }
    VDataBlock block;
    bool parsed = false;
    if (block.TryLoad(file, blockType, false)) {
        parsed = Parse(block, absCoord, aprinfo);
    } else {
        status_ = block.GetStatus();
        loaded_ = false;
    }
    // Parse has copied the sample indices into items_, so the block can go whether it parsed or
    // not.
    block.Clear();
    VDataBlock::Unload(file, blockType);
    return parsed;
}

bool VLineMarkList::Parse(const VDataBlock& block, const VAbsCoordData& absCoord, const VAprinfo& aprinfo) {
    Unload();
    const std::uint64_t samples = absCoord.GetCount();
    // The one filter for both layouts. A negative stored index is sign-extended before it becomes
    // unsigned, so -1 arrives as 2^64 - 1 and fails the same comparison as an index past the last
    // sample.
    const auto keep = [this, samples](std::uint64_t index) {
        if (index < samples) items_.push_back(VLineMark{index});
    };
    const std::uint64_t count = block.GetRecordCount();
    std::uint64_t position = 0;
    if (block.GetDataSize() != 0 && block.GetData()) {
        status_.clear();
        if (block.GetUserValue() == kLineMarkLayout && block.GetRecordSize() == kLineMarkRecordSize) {
            // Dividing the data size keeps a huge record count from wrapping a product. Once this
            // holds, each TakeBytes in the loop stays within the data, which is why the record
            // pointer is used without a test.
            if (count > block.GetDataSize() / kLineMarkRecordSize) {
                status_ = kUnexpectedEndText;
                return false;
            }
            for (std::uint64_t i = 0; i < count; ++i) {
                const std::uint8_t* record = block.TakeBytes(kLineMarkRecordSize, position);
                if (static_cast<std::int32_t>(LoadU32(record + 4)) != kMarkKind) {
                    status_ = kBadRecordText;
                    return false;
                }
                // A negative index lies before the ride.
                keep(static_cast<std::uint64_t>(static_cast<std::int64_t>(static_cast<std::int32_t>(LoadU32(record)))));
            }
        } else if (IsOldLayout(block)) {
            for (std::uint64_t g = 0; g < count; ++g) {
                const std::uint8_t* header = block.TakeBytes(kOldGroupHeaderSize, position);
                const std::uint64_t items = header ? LoadU32(header + 32) : 0;
                // The item count is compared with what is left after the header, so the item loop
                // needs no test of its own. With 30 bytes left, two items fit and a count of 3
                // ends the parse.
                if (!header || items > (block.GetDataSize() - position) / kOldItemSize) {
                    status_ = kUnexpectedEndText;
                    return false;
                }
                for (std::uint64_t i = 0; i < items; ++i) {
                    const std::uint8_t* item = block.TakeBytes(kOldItemSize, position);
                    // The way coordinate is an integer at 4 and a float at 8; the first four bytes
                    // of an item are not read.
                    const VWayCoord way(static_cast<std::int32_t>(LoadU32(item + 4)), LoadF32(item + 8));
                    const std::int64_t index = absCoord.FindIndex(aprinfo.GetAbsCoord(way, false), true);
                    if (index >= 0) keep(static_cast<std::uint64_t>(index));
                }
            }
        }
    }
    // An empty block or an unknown layout also ends here, as a loaded list without marks.
    status_.clear();
    loaded_ = true;
    frameCount_ = static_cast<std::int64_t>(samples);
    return true;
}

bool VLineMarkList::Save(VBaseDataFile& file, std::uint32_t blockType) {
    if (const std::optional<bool> done = SaveTrivially(file, blockType)) return *done;
    const std::uint64_t count = items_.size();
    VDataBlock block;
    bool written = block.Create(blockType, kStructuredElements, count * kLineMarkRecordSize, count, kLineMarkRecordSize,
                                kLineMarkLayout, false, false);
    std::uint8_t* record = written ? block.GetData() : nullptr;
    for (std::uint64_t i = 0; written && i < count; ++i, record += kLineMarkRecordSize) {
        const std::uint64_t index = items_[i].index;
        // The index is stored in 31 bits, so 2147483647 is the largest that fits. A larger one
        // ends the loop after this record, and TrySave is then not reached, so no partial block is
        // written.
        written = index <= static_cast<std::uint64_t>(std::numeric_limits<std::int32_t>::max());
        // Clears the whole record first, since only its first eight bytes are set below.
        std::fill(record, record + kLineMarkRecordSize, std::uint8_t{0});
        StoreU32(record, static_cast<std::uint32_t>(index));
        StoreU32(record + 4, static_cast<std::uint32_t>(kMarkKind));
    }
    return Finish(written && block.TrySave(file));
}

std::vector<VLineMark> VLineMarkList::GetMarksBetween(std::uint64_t a, std::uint64_t b) const {
    std::vector<VLineMark> between;
    for (const VLineMark& mark : items_)
        if (a < mark.index && mark.index < b) between.push_back(mark);
    return between;
}

bool VLineList::Load(const VCurveList& curves, const VLineMarkList& marks, const VSidewayList& sideways,
                     const VAprinfo& aprinfo, const VAbsCoordData& absCoord) {
    if (loaded_) return true;
    if (!aprinfo.IsLoaded() || !absCoord.IsLoaded()) {
        Unload();
        status_ = kInputNotLoaded;
        return false;
    }
    VPlanElemList divided, whole;
    // Both plans must build before the old lines are dropped. On failure the status is assigned
    // after Unload, so the failed plan's text is the one that stays.
    for (VPlanElemList* list : {&divided, &whole})
        if (!list->Build(curves, marks, sideways, aprinfo, absCoord, false, list == &divided)) {
            Unload();
            status_ = list->GetStatus();
            return false;
        }
    Unload();
    // The element of the undivided plan that the divided one is walking.
    std::size_t u = 0;
    std::int32_t piece = 0;
    for (const VPlanElement& d : divided.GetItems()) {
        if (u < whole.GetCount()) {
            const VPlanElement& w = whole.At(u);
            // Neighbouring elements are expected to share their boundary sample. With an undivided
            // straight 0..300 cut at 100 and 200, the part 0..100 keeps piece 0, 100..200 gets 1
            // and 200..300 gets 2; the next element starts at 300, the end of the undivided one,
            // so the number returns to 0 and u moves on.
            if (w.first < d.first && w.last >= d.last) {
                ++piece;
            } else if (d.first == w.last) {
                piece = 0;
                ++u;
            }
        }
        // Filtered only after the step above, because curves and other elements must move u along
        // too.
        if (d.type == kPlanStraight || d.type == kPlanIncompleteStraight)
            items_.push_back(VLine{static_cast<std::int32_t>(d.first), static_cast<std::int32_t>(d.last), piece});
    }
    frameCount_ = static_cast<std::int64_t>(absCoord.GetCount());
    status_.clear();
    loaded_ = true;
    return true;
}
