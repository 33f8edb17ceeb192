/*
 * Reads and writes a list of gap items in two stored forms. LoadBlock opens the block and tells
 * the forms apart: a keyed block goes through ReadKeyed, which ReadTags shares, while a plain
 * float array is reduced to the places where its value changes. Saving goes through WriteTags and
 * produces the keyed form only, so a list loaded from a plain array is saved as a keyed one.
 */
#include "calclib/track/zazorlist.h"

#include <algorithm>
#include <stdexcept>

#include "baselib/exceptions.h"
#include "baselib/log.h"
#include "z7flib/datablock.h"
#include "z7flib/keyedrecords.h"
#include "z7flib/parameter.h"
#include "z7flib/tagstore.h"

namespace {
const wchar_t kFrameCountKey[] = L"kadrCount";
constexpr float kLowestValue = -1;
}  // namespace

bool VZazorList::Load(VBaseDataFile& file, std::uint32_t blockType) { return LoadBlock(file, blockType, nullptr); }

bool VZazorList::Load(VBaseDataFile& file, std::uint32_t blockType,
                      const boost::shared_ptr<VParameterCorrupt>& mask) {
    // An empty pointer acts like the overload without a mask: the corrupt flags then come from the
    // samples. The mask is used only during the call.
    return LoadBlock(file, blockType, mask.get());
}

bool VZazorList::LoadBlock(VBaseDataFile& file, std::uint32_t blockType, const VParameterCorrupt* mask) {
    if (loaded_) return true;
    VDataBlock block;
    if (!block.TryLoad(file, blockType, false)) return false;
    // The extra value marks the keyed form. In both branches the block is released before the
    // items are built; the plain branch then loads the same block type again as a VParameter.
    if (block.HasExtraValue()) {
        VKeyedRecords keyed = Keys();
        const bool parsed = keyed.Read(block);
        block.Clear();
        VDataBlock::Unload(file, blockType);
        return parsed && ReadKeyed(keyed);
    }
    block.Clear();
    VDataBlock::Unload(file, blockType);
    VParameter samples;
    if (!samples.Load(file, blockType)) {
        status_ = samples.GetStatus();
        return false;
    }
    items_.clear();
    const std::vector<float>& values = samples.GetValues();
    // Starts below every accepted value, so a first sample of 0 already makes an item.
    float previous = -1;
    for (std::size_t i = 0; i < values.size(); ++i) {
        const float v = values[i];
        // Only the first sample of a run of equal values makes an item, and a negative sample ends
        // the run. The samples 0, 0, 12, 12, -1, 12 give items at 0, 2 and 5.
        if (v >= 0 && v != previous) {
            const bool corrupt = mask ? i < mask->GetSize() && mask->Get(i) : samples.IsCorrupt(i);
            items_.push_back({i, v, corrupt});
        }
        previous = v;
    }
    frameCount_ = static_cast<std::int64_t>(values.size());
    loaded_ = true;
    status_.clear();
    return true;
}

// The order of the names fixes the column numbers used in ReadItem (0 index, 1 value, 2 corrupt)
// and the single key 0 read in ReadKeyed; change them together.
VKeyedRecords VZazorList::Keys() {
    return VKeyedRecords({kRecordIndexKey, kRecordValueKey, kRecordCorruptKey}, {kFrameCountKey});
}

VZazor VZazorList::ReadItem(const VKeyedRecords& keyed, std::uint64_t n) {
    VZazor item;
    item.index = static_cast<std::uint64_t>(keyed.GetInt64(n, 0, 0));
    item.value = static_cast<float>(keyed.GetDouble(n, 1, 0));
    item.corrupt = keyed.GetBool(n, 2, false);
    // A value of exactly -1 passes; -1.5 throws, and ReadKeyed drops that record.
    if (item.value < kLowestValue)
        throw std::runtime_error(FormatErrorText(std::wstring(L"Некорректная величина зазора."), "VZazor", 25));
    return item;
}

bool VZazorList::ReadTags(const VTagStore& store) {
    VKeyedRecords keyed = Keys();
    keyed.Read(store);
    return ReadKeyed(keyed);
}

bool VZazorList::ReadKeyed(const VKeyedRecords& keyed) {
    items_.clear();
    const std::int64_t count = keyed.GetRecCount();
    if (count < 0 || !keyed.CountFitsKeys()) {
        status_ = kBadRecordText;
        return false;
    }
    // Each record has its own try, so a bad one costs only itself. Later items then move up: if
    // record 1 of 0 to 2 is bad, record 2 ends at position 1.
    for (std::int64_t n = 0; n < count; ++n) {
        try {
            items_.push_back(ReadItem(keyed, static_cast<std::uint64_t>(n)));
            loaded_ = true;
        } catch (const std::exception& e) {
            GetLog().Write(VLogRecord(e.what(), 1));
        }
    }
    frameCount_ = keyed.GetSingleInt64(0, 0);
    if (loaded_) status_.clear();
    return true;
}

void VZazorList::WriteItem(VTagStore& store, std::uint64_t n) const {
    const VZazor& item = At(n);
    store.SetInt64(MakeRecordKey(L"", n, kRecordIndexKey), static_cast<std::int64_t>(item.index));
    store.SetDouble(MakeRecordKey(L"", n, kRecordValueKey), item.value);
    store.SetBool(MakeRecordKey(L"", n, kRecordCorruptKey), item.corrupt);
}

void VZazorList::WriteTags(VTagStore& store) const {
    store.SetInt64(kFrameCountKey, frameCount_);
    for (std::size_t n = 0; n < items_.size(); ++n) WriteItem(store, n);
    store.SetRecCount(static_cast<std::int64_t>(items_.size()));
}

bool VZazorList::Save(VBaseDataFile& file, std::uint32_t blockType) const {
    if (!loaded_) return false;
    VTagStore store;
    WriteTags(store);
    // Only a VException becomes a false result; other exception types reach the caller.
    try {
        return store.Save(file, blockType);
    } catch (const VException&) {
        return false;
    }
}

bool VZazorList::IsCorrupt(std::size_t position) const {
    return position < items_.size() && items_[position].corrupt;
}

std::int64_t VZazorList::FindByIndex(std::uint64_t sampleIndex) const { return FindSample(sampleIndex); }
