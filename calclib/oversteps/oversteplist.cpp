#include "calclib/oversteps/oversteplist.h"

#include <algorithm>
#include <bit>
#include <boost/make_shared.hpp>
#include <cmath>
#include <functional>
#include <span>
#include <tuple>
#include <unordered_map>

#include "baselib/exceptions.h"
#include "z7flib/datablock.h"
#include "z7flib/datafile.h"
#include "z7flib/parameterproto.h"
#include "z7flib/tagstore.h"

namespace {

// The record number and field of a key "N.name" of the list, N written as
// decimal without leading zeros and below the count; false for any other key.
bool ParseRecordKey(const std::wstring& key, std::uint64_t count, std::uint64_t& record, std::size_t& field) {
    std::uint64_t n = 0;
    std::wstring_view name;
    if (!SplitRecordKey(key, n, name) || n >= count) return false;
    const std::int32_t found = VOverstepAnalysis::FindKeyedField(name);
    if (found < 0) return false;
    record = n;
    field = static_cast<std::size_t>(found);
    return true;
}

// A key of a record with its value: the bits of a number, or where in the
// block any other value lies.
struct KeyedValue {
    std::uint64_t bits;
    std::uint32_t record;
    std::uint8_t field;
    std::uint8_t type;
};

// Record numbers from here on are dropped while gathering: so many records
// would need more keys than memory holds, so the count never reaches them.
constexpr std::uint64_t kMaxRecords = 0xFFFFFFFFu;
constexpr std::uint64_t kMinKeyBytes = 12;

// Keeps the values of records below the count, ordered by record and, within
// a record, as they came: a radix sort of 11 bits a pass, whose passes write
// to few enough places at a time to stay in the cache.
void GroupByRecord(std::vector<KeyedValue>& values, std::uint64_t count) {
    std::erase_if(values, [count](const KeyedValue& v) { return v.record >= count; });
    if (count <= 1) return;
    constexpr unsigned kBits = 11;
    constexpr std::size_t kBuckets = std::size_t{1} << kBits;
    std::vector<KeyedValue> sorted(values.size());
    for (unsigned shift = 0; (count - 1) >> shift != 0; shift += kBits) {
        std::vector<std::size_t> start(kBuckets + 1, 0);
        for (const KeyedValue& v : values) ++start[(v.record >> shift & (kBuckets - 1)) + 1];
        for (std::size_t b = 1; b <= kBuckets; ++b) start[b] += start[b - 1];
        for (const KeyedValue& v : values) sorted[start[v.record >> shift & (kBuckets - 1)]++] = v;
        values.swap(sorted);
    }
}

}  // namespace

bool VOverstepList::Load(VBaseDataFile& file, std::uint32_t blockType, std::uint64_t sampleCount) {
    if (loaded_) return true;
    status_ = kNotLoadedText;
    loaded_ = false;
    VDataBlock block;
    if (!block.TryLoad(file, blockType, false)) {
        status_ = block.GetStatus();
        return false;
    }
    bool read = false;
    if (block.HasExtraValue()) {
        read = ReadKeyed(block);
    } else {
        const std::uint64_t count = block.GetRecordCount(), size = block.GetDataSize();
        read = block.GetRecordSize() == kOverstepRecordSize && size % kOverstepRecordSize == 0 &&
               size / kOverstepRecordSize == count && ReadFixed(block.GetData(), count);
    }
    block.Clear();
    VDataBlock::Unload(file, blockType);
    if (!read) {
        loaded_ = false;
        status_ = kBadVersionText;
        return false;
    }
    FilterRepeats();
    Sort();
    RebuildLeads();
    sampleCount_ = sampleCount;
    status_.clear();
    loaded_ = true;
    return true;
}

bool VOverstepList::ReadFixed(const std::uint8_t* data, std::uint64_t count) {
    if (count != 0 && data == nullptr) return false;
    records_.reserve(records_.size() + count);
    for (std::uint64_t i = 0; i < count; ++i) {
        auto record = boost::make_shared<VOverstepAnalysis>();
        record->ReadBinary(std::span<const std::uint8_t, kOverstepRecordSize>(data + i * kOverstepRecordSize,
                                                                             kOverstepRecordSize));
        records_.push_back(std::move(record));
    }
    return true;
}

bool VOverstepList::Save(VBaseDataFile& file, std::uint32_t blockType) {
    if (!loaded_) {
        status_ = kNotLoadedText;
        return false;
    }
    if (records_.empty()) {
        try {
            file.DeleteFirstBlock(blockType);
        } catch (const VException& e) {
            status_ = e.GetMessage();
            return false;
        }
        status_.clear();
        return true;
    }
    VTagStore store;
    SaveTags(store);
    VDataBlock block;
    store.Serialize(block, blockType, 0);
    if (!block.TrySave(file)) {
        status_ = kNotWrittenText;
        return false;
    }
    status_.clear();
    return true;
}

bool VOverstepList::LoadTags(const VTagStore& store) {
    const std::uint64_t keys = store.GetCount() - (store.Contains(VTagStore::kRecCountKey) ? 1 : 0);
    return AppendRecords(store.GetRecCount(), keys, [&store](const KeyVisitor& visit) {
        for (const auto& [key, value] : store.GetValues()) visit(key, value);
        return true;
    });
}

bool VOverstepList::ReadKeyed(const VDataBlock& block) {
    // One walk gathers the record keys with their values (or where a value
    // that is no number lies); the records are then filled one after the
    // other from the keys grouped by record, as the block's keys come in no
    // useful order. The first of two equal keys counts, as in a store, and
    // so does the first "recCount", which may come anywhere.
    std::int64_t count = 0;
    bool counted = false;
    std::uint64_t keys = 0;
    std::vector<KeyedValue> values;
    // A key takes at least its string record and a value marker: a damaged
    // header's count reserves no more than the data can hold.
    values.reserve(static_cast<std::size_t>(std::min(block.GetRecordCount(), block.GetDataSize() / kMinKeyBytes)));
    const bool parsed = VTagStore::Scan(block, [&](const std::wstring& key, const VTagValue& value,
                                                   std::uint64_t position) {
        if (!counted && key == VTagStore::kRecCountKey) {
            counted = true;
            count = value.type == TAG_INT64 ? value.int64Value : 0;
            return;
        }
        ++keys;
        std::uint64_t n = 0;
        std::size_t field = 0;
        if (!ParseRecordKey(key, kMaxRecords, n, field)) return;
        KeyedValue v{position, static_cast<std::uint32_t>(n), static_cast<std::uint8_t>(field), TAG_UNDEFINED};
        if (value.type == TAG_DOUBLE) {
            v.bits = std::bit_cast<std::uint64_t>(value.doubleValue);
            v.type = TAG_DOUBLE;
        } else if (value.type == TAG_INT64) {
            v.bits = static_cast<std::uint64_t>(value.int64Value);
            v.type = TAG_INT64;
        }
        values.push_back(v);
    });
    status_ = kNotLoadedText;
    loaded_ = false;
    if (!parsed || count < 0 || !CountsFitKeys(keys, {count})) {
        status_ = kBadVersionText;
        return false;
    }
    GroupByRecord(values, static_cast<std::uint64_t>(count));
    std::vector<Record> read;
    read.reserve(static_cast<std::size_t>(count));
    VTagValue value;
    auto next = values.begin();
    for (std::uint64_t n = 0; n < static_cast<std::uint64_t>(count); ++n) {
        auto record = boost::make_shared<VOverstepAnalysis>();
        record->ClearKeyedFields();
        std::uint64_t seen = 0;
        for (; next != values.end() && next->record == n; ++next) {
            if (seen >> next->field & 1) continue;
            seen |= std::uint64_t{1} << next->field;
            value.type = next->type;
            if (next->type == TAG_DOUBLE)
                value.doubleValue = std::bit_cast<double>(next->bits);
            else if (next->type == TAG_INT64)
                value.int64Value = static_cast<std::int64_t>(next->bits);
            else
                VTagStore::ReadValueAt(block, next->bits, value);
            record->LoadKeyedField(next->field, value);
        }
        record->FinishLoadTags();
        read.push_back(std::move(record));
    }
    records_.reserve(records_.size() + read.size());
    for (Record& record : read) records_.push_back(std::move(record));
    loaded_ = true;
    return true;
}

bool VOverstepList::AppendRecords(std::int64_t count, std::uint64_t keys,
                                  const std::function<bool(const KeyVisitor&)>& forEachKey) {
    status_ = kNotLoadedText;
    loaded_ = false;
    if (count < 0 || !CountsFitKeys(keys, {count})) {
        status_ = kBadVersionText;
        return false;
    }
    std::vector<Record> read(static_cast<std::size_t>(count));
    for (Record& record : read) {
        record = boost::make_shared<VOverstepAnalysis>();
        record->ClearKeyedFields();
    }
    // Which fields of a record have their value: the first of two equal keys counts.
    std::vector<std::uint64_t> seen(read.size(), 0);
    static_assert(sizeof(std::uint64_t) * 8 >= 48, "a bit for every keyed field");
    const bool walked = forEachKey([&](const std::wstring& key, const VTagValue& value) {
        std::uint64_t n = 0;
        std::size_t field = 0;
        if (!ParseRecordKey(key, read.size(), n, field) || (seen[n] >> field & 1)) return;
        seen[n] |= std::uint64_t{1} << field;
        read[n]->LoadKeyedField(field, value);
    });
    if (!walked) {
        status_ = kBadVersionText;
        return false;
    }
    records_.reserve(records_.size() + read.size());
    for (Record& record : read) {
        record->FinishLoadTags();
        records_.push_back(std::move(record));
    }
    loaded_ = true;
    return true;
}

void VOverstepList::SaveTags(VTagStore& store) const {
    store.Clear();
    store.SetRecCount(static_cast<std::int64_t>(records_.size()));
    for (std::size_t i = 0; i < records_.size(); ++i) records_[i]->SaveTags(store, i, std::wstring());
}

std::size_t VOverstepList::CountHash(std::uint64_t hash) const {
    return static_cast<std::size_t>(
        std::count_if(records_.begin(), records_.end(), [hash](const Record& r) { return r->hash == hash; }));
}

void VOverstepList::RebuildLeads() {
    leads_.clear();
    for (const Record& record : records_)
        if (record->number_in_row == 0) leads_.push_back(record);
}

void VOverstepList::FilterRepeats() {
    // The counts of the list as loaded: marks changed on the way change no count.
    std::unordered_map<std::uint64_t, std::int64_t> counts;
    for (const Record& record : records_) ++counts[record->hash];
    std::vector<Record> kept;
    kept.reserve(records_.size());
    for (Record& record : records_) {
        const std::int64_t e = counts[record->hash];
        std::int32_t& k = record->number_in_row;
        if (e == 1) {
            k = 0;
        } else if (e == 2) {
            k = k < 0 ? -1 : 0;
        } else if (k != 0) {
            if (k != 1 - e) continue;
            k = -1;
        }
        kept.push_back(std::move(record));
    }
    records_ = std::move(kept);
}

void VOverstepList::Sort() {
    // The keys once per record; a coordinate that is not a number sorts last.
    struct Keyed {
        bool noCoord;
        double coord;
        std::int32_t row;
        std::uint64_t hash;
        Record record;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(records_.size());
    for (Record& record : records_) {
        const double coord = record->GetAbsCoord();
        const bool noCoord = std::isnan(coord);
        keyed.push_back({noCoord, noCoord ? 0.0 : coord, record->number_in_row, record->hash, std::move(record)});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        return std::tie(a.noCoord, a.coord, a.row, a.hash) < std::tie(b.noCoord, b.coord, b.row, b.hash);
    });
    for (std::size_t i = 0; i < keyed.size(); ++i) records_[i] = std::move(keyed[i].record);
}
