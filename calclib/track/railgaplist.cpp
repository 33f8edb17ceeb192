/*
 * Converts the rail-gap records between the keyed store of block 300 and the list. Load reads the
 * store and hands it to Parse, which splits it into records; Save puts the record numbers back in
 * front of the keys.
 */
#include "calclib/track/railgaplist.h"

#include "baselib/exceptions.h"
#include "z7flib/datafile.h"
#include "z7flib/keyedrecords.h"

void VRaRailgapList::Clear() { Unload(); }

bool VRaRailgapList::Parse(const VTagStore& store) {
    Clear();
    const std::int64_t count = store.GetRecCount();
    // The record count is no record's key, so it is left out of the bound. Checking before the
    // split keeps a damaged count from driving the reservation below.
    const std::uint64_t otherKeys = store.GetCount() - (store.Contains(VTagStore::kRecCountKey) ? 1 : 0);
    if (count < 0 || !CountsFitKeys(otherKeys, {count})) {
        errorText_ = kBadVersionText;
        return false;
    }
    std::vector<VTagStore> records = store.SplitRecords(static_cast<std::uint64_t>(count));
    items_.reserve(records.size());
    for (VTagStore& fields : records) {
        VRaRailgap record;
        // Read before the move on the next line, which takes the keys away.
        record.index = fields.GetInt64(kRecordIndexKey, 0);
        record.fields = std::move(fields);
        items_.push_back(std::move(record));
        loaded_ = true;
    }
    if (loaded_) status_.clear();
    errorText_.clear();
    return true;
}

bool VRaRailgapList::Load(VBaseDataFile& file) {
    VTagStore store;
    bool read = false;
    try {
        read = store.Load(file, kBlockType);
    } catch (const VException&) {
    }
    if (!read) {
        errorText_ = MissingBlockText();
        return false;
    }
    return Parse(store);
}

bool VRaRailgapList::Save(VBaseDataFile& file) {
    VTagStore store;
    for (std::size_t n = 0; n < items_.size(); ++n) {
        const std::wstring prefix = std::to_wstring(n) + L".";
        for (const auto& [key, value] : items_[n].fields.GetValues()) store.SetValue(prefix + key, value);
        // Set after the copied keys, so the index member decides what is stored, even if fields
        // holds another value.
        store.SetInt64(prefix + kRecordIndexKey, items_[n].index);
    }
    store.SetRecCount(static_cast<std::int64_t>(items_.size()));
    bool written = false;
    try {
        written = store.Save(file, kBlockType);
    } catch (const VException&) {
    }
    errorText_ = written ? L"" : kNotWrittenText;
    return written;
}
