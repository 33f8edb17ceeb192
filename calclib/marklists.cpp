/*
 * Loads and saves lists of marks tied to sample numbers, in two block formats. The plain format
 * holds one record per mark, two 32-bit words: the sample index and a field that each mark type
 * packs and unpacks itself, so one template serves four types. VUgonList also reads and writes a
 * keyed store with a key per field, which has room for a wide index and a corrupt flag; its Load
 * picks the reader by the block. Both readers drop marks at or past sampleCount and carry on, so a
 * loaded list can be shorter than the stored one.
 */
#include "calclib/marklists.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "baselib/exceptions.h"
#include "z7flib/bytes.h"
#include "z7flib/datablock.h"
#include "z7flib/datafile.h"
#include "z7flib/tagstore.h"

namespace {

// The bit of each operator-mark flag.
constexpr int kOpMarkBits[VOpMark::kFlagCount] = {0, 2, 3, 4, 5, 7, 6, 8, 9, 10, 11, 12, 13, 14, 15};

const wchar_t kIndexKey[] = L"index";
const wchar_t kValueKey[] = L"value";
const wchar_t kCorruptKey[] = L"corrupt";

}  // namespace

// Each flag goes to its own bit by kOpMarkBits, so flags 1 and 5 give bits 2 and 7: 4 + 128 = 132.
// Bit 1 has no flag; a word read by Unpack and packed again loses it, as it loses the bits above
// 15.
std::uint32_t VOpMark::Pack() const {
    std::uint32_t word = 0;
    for (std::size_t i = 0; i < kFlagCount; ++i)
        if (flags[i]) word |= 1u << kOpMarkBits[i];
    return word;
}

void VOpMark::Unpack(std::uint32_t word) {
    for (std::size_t i = 0; i < kFlagCount; ++i) flags[i] = (word >> kOpMarkBits[i]) & 1u;
}

VOpMark VOpMark::FromRecord(std::uint64_t index, std::uint32_t field) {
    VOpMark mark;
    mark.index = index;
    mark.Unpack(field);
    return mark;
}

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
    // The word's bits are the float itself, not a number to convert: 0x3F800000 becomes 1.0, where
    // a cast would give 1065353216.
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
        // The record has 32 bits for the index; a larger one, or a negative VUgon index that the
        // cast turns into a huge number, is refused rather than cut short.
        if (static_cast<std::uint64_t>(item.index) > std::numeric_limits<std::uint32_t>::max()) return false;
        StoreU32(record, static_cast<std::uint32_t>(item.index));
        StoreU32(record + 4, item.ToRecordField());
        return true;
    });
}

// The template's member bodies stand in this source file, so a new mark type needs its own line
// here or its Load and Save fail to link.
template class VMarkList<VOpMark>;
template class VMarkList<VMagZazor>;
template class VMarkList<VSpalaMarker>;
template class VMarkList<VUgon>;

std::int64_t VOpMarkList::Find(std::uint64_t sampleIndex) const { return FindSample(sampleIndex); }

bool VUgonList::ReadKeyed(const VDataBlock& block, std::uint64_t sampleCount) {
    // As a store: the first of two equal keys counts, and so does the first
    // "recCount", wherever it comes; a value of another type reads as 0.
    // The count cannot pass the keys, and each key takes at least a string
    // record's 8 bytes, so only records below that bound can be marks: they
    // fill a table by number as the keys come, in whatever order. The keys
    // of records beyond it are kept by number to be counted; any other key
    // is kept whole, to count the distinct keys the count is checked against.
    const std::uint64_t bound = std::min(block.GetRecordCount(), block.GetDataSize() / 8);
    struct Slot {
        std::int64_t index = 0;
        float value = 0;
        bool corrupt = false;
        std::uint8_t seen = 0;  // a bit per field: 0 index, 1 value, 2 corrupt
    };
    std::vector<Slot> marks;
    std::vector<std::pair<std::uint64_t, std::uint8_t>> farFields;
    std::unordered_set<std::wstring> otherKeys;
    std::uint64_t distinct = 0;
    // A record's slot lies anywhere in the table: it is fetched ahead and
    // filled, in the keys' order, some keys later.
    struct Pending {
        // An index and not a pointer: marks may grow and move between the fetch and the fill.
        std::size_t at;
        int field;
        std::int64_t whole;
        float value;
    };
    constexpr std::size_t kAhead = 16;
    std::array<Pending, kAhead> pending;
    std::size_t taken = 0;
    const auto fill = [&](const Pending& p) {
        Slot& mark = marks[p.at];
        // The first value of a field wins, so a repeated key changes neither the mark nor the
        // distinct count.
        if (mark.seen >> p.field & 1) return;
        mark.seen |= static_cast<std::uint8_t>(1u << p.field);
        ++distinct;
        if (p.field == 0) mark.index = p.whole;
        if (p.field == 1) mark.value = p.value;
        if (p.field == 2) mark.corrupt = p.whole != 0;
    };
    std::int64_t count = 0;
    bool counted = false;
    const bool parsed = VTagStore::Scan(block, [&](const std::wstring& key, const VTagValue& value, std::uint64_t) {
        if (std::wstring_view(key) == VTagStore::kRecCountKey) {
            if (!counted) count = value.type == TAG_INT64 ? value.int64Value : 0;
            counted = true;
            return;
        }
        std::uint64_t n = 0;
        std::wstring_view name;
        int field = -1;
        if (SplitRecordKey(key, n, name)) field = name == kIndexKey ? 0 : name == kValueKey ? 1 : name == kCorruptKey ? 2 : -1;
        if (field < 0) {
            otherKeys.insert(key);
            return;
        }
        if (n >= bound) {
            farFields.emplace_back(n, static_cast<std::uint8_t>(field));
            return;
        }
        const auto at = static_cast<std::size_t>(n);
        // n is below bound here, so the table's size is limited by the block's data and not by the
        // number a key claims.
        if (at >= marks.size()) marks.resize(at + 1);
        __builtin_prefetch(&marks[at], 1);
        Pending& next = pending[taken++ % kAhead];
        // The seventeenth key comes back to place 0, so the entry waiting there is filled in
        // before the next line overwrites it.
        if (taken > kAhead) fill(next);
        next = {at, field, value.type == TAG_INT64 ? value.int64Value : 0,
                static_cast<float>(value.type == TAG_DOUBLE ? value.doubleValue : 0)};
    });
    // The last keys, up to 16, still wait. They are taken oldest first, as after 20 keys from k =
    // 4 to 19, so that the first of two equal keys still wins.
    for (std::size_t k = taken > kAhead ? taken - kAhead : 0; k < taken; ++k) fill(pending[k % kAhead]);
    if (!parsed) {
        status_ = kBadVersionText;
        return false;
    }
    // unique drops only neighbours that are equal, so the pairs are sorted first.
    std::sort(farFields.begin(), farFields.end());
    distinct += otherKeys.size() +
                static_cast<std::uint64_t>(std::unique(farFields.begin(), farFields.end()) - farFields.begin());
    if (count < 0 || static_cast<std::uint64_t>(count) > distinct) {
        status_ = kBadVersionText;
        return false;
    }
    // Here count <= distinct <= the keys read <= bound: every mark is in the table or has no key.
    items_.reserve(items_.size() + static_cast<std::size_t>(count));
    for (std::uint64_t n = 0; n < static_cast<std::uint64_t>(count); ++n) {
        // A record without keys becomes a default slot: with a count of 3 and the keys index,
        // value and corrupt for record 0 alone, distinct is 3, and records 1 and 2 yield marks at
        // sample 0 with value 0.
        const Slot mark = n < marks.size() ? marks[static_cast<std::size_t>(n)] : Slot();
        // A negative index turns into a huge unsigned number, so one comparison rejects both ends.
        if (static_cast<std::uint64_t>(mark.index) < sampleCount) items_.push_back({mark.index, mark.value, mark.corrupt});
    }
    return true;
}

bool VUgonList::Load(VBaseDataFile& file, std::uint32_t blockType, std::uint64_t sampleCount) {
    return LoadBlock(file, blockType, sampleCount, [&](const VDataBlock& block) {
        if (!block.HasExtraValue()) return ReadMarks(block, sampleCount);
        return ReadKeyed(block, sampleCount);
    });
}

bool VUgonList::Save(VBaseDataFile& file, std::uint32_t blockType) {
    if (const std::optional<bool> done = SaveTrivially(file, blockType)) return *done;
    VTagStore store;
    for (std::size_t n = 0; n < items_.size(); ++n) {
        store.SetInt64(MakeRecordKey(L"", n, kIndexKey), items_[n].index);
        // The float widens to double exactly, so ReadKeyed's cast back gives the same value.
        store.SetDouble(MakeRecordKey(L"", n, kValueKey), items_[n].value);
        store.SetInt64(MakeRecordKey(L"", n, kCorruptKey), items_[n].corrupt ? 1 : 0);
    }
    store.SetRecCount(static_cast<std::int64_t>(items_.size()));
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
    // Marks with the same index keep their order; a list already in order is left untouched.
    if (!std::is_sorted(items_.begin(), items_.end(), byIndex)) std::stable_sort(items_.begin(), items_.end(), byIndex);
}
