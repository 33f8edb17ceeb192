/*
 * Converts the mark lists of a ride to data blocks and back. The steps of loading and saving come
 * from VRecordList, VMarkList adds the 8-byte record, and each mark type supplies only the
 * conversion of its 32-bit field. VUgonList reads that form too, but saves a keyed store. Marks at
 * or beyond the sample count are dropped while reading, so a later save no longer contains them.
 */
#include "calclib/dataset/marklists.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

#include "baselib/exceptions.h"
#include "z7flib/bytes.h"
#include "z7flib/datablock.h"
#include "z7flib/datafile.h"
#include "baselib/hugepages.h"
#include "z7flib/keyedrecords.h"
#include "z7flib/tagstore.h"

namespace {

// The bit of each operator-mark flag.
constexpr int kOpMarkBits[VOpMark::kFlagCount] = {0, 2, 3, 4, 5, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};

}  // namespace

// Flags 1 and 5 set give bits 2 and 7, that is 0x84.
std::uint32_t VOpMark::Pack() const {
    std::uint32_t word = 0;
    for (std::size_t i = 0; i < kFlagCount; ++i)
        if (flags[i]) word |= 1u << kOpMarkBits[i];
    return word;
}

// Bit 1 and the bits above 15 have no flag, so they are lost when a mark is read and packed again.
void VOpMark::Unpack(std::uint32_t word) {
    for (std::size_t i = 0; i < kFlagCount; ++i) flags[i] = (word >> kOpMarkBits[i]) & 1u;
}

VOpMark VOpMark::FromRecord(std::uint64_t index, std::uint32_t field) {
    VOpMark mark;
    mark.index = index;
    mark.Unpack(field);
    return mark;
}

// Only the two low bits are kept: a field of 7 sets both flags and is written back as 3.
VMagZazor VMagZazor::FromRecord(std::uint64_t index, std::uint32_t field) {
    VMagZazor mark;
    mark.index = index;
    mark.flagA = field & 1u;
    mark.flagB = field & 2u;
    return mark;
}

std::uint32_t VMagZazor::ToRecordField() const { return (flagA ? 1u : 0u) | (flagB ? 2u : 0u); }

VSpalaMarker VSpalaMarker::FromRecord(std::uint64_t index, std::uint32_t field) {
    VSpalaMarker mark;
    mark.index = index;
    mark.value = static_cast<std::int32_t>(field);
    return mark;
}

VUgon VUgon::FromRecord(std::uint64_t index, std::uint32_t field) {
    VUgon mark;
    mark.index = static_cast<std::int64_t>(index);
    // The bits are copied, not converted: the field 0x3F800000 becomes 1.0, where a cast would
    // give about 1.07 billion. The record has no place for corrupt, which stays false.
    std::memcpy(&mark.value, &field, sizeof field);
    return mark;
}

std::uint32_t VUgon::ToRecordField() const {
    std::uint32_t field;
    std::memcpy(&field, &value, sizeof field);
    return field;
}

template <class T>
bool VMarkList<T>::ReadMarks(const VDataBlock& block, std::uint64_t sampleCount) {
    return this->ReadRecords(block, kRecordSize, [&](const std::uint8_t* record) {
        const std::uint64_t index = LoadU32(record);
        // Samples are numbered from 0, so an index equal to the count is already outside.
        if (index < sampleCount) this->items_.push_back(T::FromRecord(index, LoadU32(record + 4)));
    });
}

template <class T>
bool VMarkList<T>::Load(VBaseDataFile& file, std::uint32_t blockType, std::uint64_t sampleCount) {
    return this->LoadBlock(file, blockType, sampleCount,
                           [&](const VDataBlock& block) { return ReadMarks(block, sampleCount); });
}

template <class T>
bool VMarkList<T>::Save(VBaseDataFile& file, std::uint32_t blockType) {
    return this->SaveRecords(file, blockType, kRecordSize, [](const T& item, std::uint8_t* record) {
        // A false here ends SaveRecords before it writes, so the file keeps its old block. A
        // negative index, which VUgon can hold, becomes a huge unsigned number and is refused as
        // well.
        if (static_cast<std::uint64_t>(item.index) > std::numeric_limits<std::uint32_t>::max()) return false;
        StoreU32(record, static_cast<std::uint32_t>(item.index));
        StoreU32(record + 4, item.ToRecordField());
        return true;
    });
}

// The template bodies are defined in this source file, so a list of another mark type needs its
// own line here to link.
template class VMarkList<VOpMark>;
template class VMarkList<VMagZazor>;
template class VMarkList<VSpalaMarker>;
template class VMarkList<VUgon>;

std::int64_t VOpMarkList::Find(std::uint64_t sampleIndex) const { return FindSample(sampleIndex); }

bool VUgonList::ReadKeyed(const VDataBlock& block, std::uint64_t sampleCount) {
    // The order of these keys sets the field numbers 0, 1 and 2 that the getters below use; change
    // both together.
    VKeyedRecords keyed({kRecordIndexKey, kRecordValueKey, kRecordCorruptKey});
    const bool parsed = keyed.Read(block);
    const std::int64_t count = keyed.GetRecCount();
    // The count is tested before memory is reserved for it, since a negative one would turn into a
    // huge size in the cast. The status is set here because LoadBlock leaves it as the reader set
    // it on refusal.
    if (!parsed || count < 0 || !keyed.CountFitsKeys()) {
        status_ = kBadVersionText;
        return false;
    }
    ReserveInHugePages(items_, items_.size() + static_cast<std::size_t>(count));
    for (std::uint64_t n = 0; n < static_cast<std::uint64_t>(count); ++n) {
        const std::int64_t index = keyed.GetInt64(n, 0, 0);
        // The unsigned comparison also drops negative indexes: -1 becomes the largest 64-bit
        // number.
        if (static_cast<std::uint64_t>(index) < sampleCount)
            items_.push_back({index, static_cast<float>(keyed.GetDouble(n, 1, 0)), keyed.GetBool(n, 2, false)});
    }
    return true;
}

bool VUgonList::Load(VBaseDataFile& file, std::uint32_t blockType, std::uint64_t sampleCount) {
    return LoadBlock(file, blockType, sampleCount, [&](const VDataBlock& block) {
        // The flag on the block selects the form, so files with plain records still load although
        // Save writes only the keyed one.
        if (!block.HasExtraValue()) return ReadMarks(block, sampleCount);
        return ReadKeyed(block, sampleCount);
    });
}

bool VUgonList::Save(VBaseDataFile& file, std::uint32_t blockType) {
    // A list that is not loaded or is empty is finished here. The test asks whether there is a
    // result, not whether it is true: a failed save also returns at this point.
    if (const std::optional<bool> done = SaveTrivially(file, blockType)) return *done;
    VTagStore store;
    for (std::size_t n = 0; n < items_.size(); ++n) {
        store.SetInt64(MakeRecordKey(L"", n, kRecordIndexKey), items_[n].index);
        store.SetDouble(MakeRecordKey(L"", n, kRecordValueKey), items_[n].value);
        store.SetInt64(MakeRecordKey(L"", n, kRecordCorruptKey), items_[n].corrupt ? 1 : 0);
    }
    store.SetRecCount(static_cast<std::int64_t>(items_.size()));
    // A VException from the store is turned into false and the not-written status, since callers
    // of the lists learn of failure only that way.
    try {
        return Finish(store.Save(file, blockType));
    } catch (const VException&) {
        return Finish(false);
    }
}

void VUgonList::SortByIndex() {
    const auto byIndex = [](const VUgon& a, const VUgon& b) {
        return static_cast<std::uint64_t>(a.index) < static_cast<std::uint64_t>(b.index);
    };
    // A list already in order skips the sort and the buffer it may allocate. Because the
    // comparison is unsigned, negative indexes go last.
    if (!std::is_sorted(items_.begin(), items_.end(), byIndex)) std::stable_sort(items_.begin(), items_.end(), byIndex);
}
