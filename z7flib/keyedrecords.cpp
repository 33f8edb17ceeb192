/*
 * Sorts the keys of one walk into three places: a flat table of rows for records below a bound, a
 * list for records beyond it, and a set of texts for all other keys. Read runs Start, then Take
 * for each key, then Finish, and the getters and the key count are right only after Finish, which
 * empties the queue of delayed table writes and sorts the far list. The table's two arrays, bits
 * and types, share one index and grow together.
 */
#include "z7flib/keyedrecords.h"

#include <algorithm>
#include <bit>
#include <tuple>
#include <utility>

#include "z7flib/datablock.h"
#include "baselib/hugepages.h"

namespace {
// How many keys a table place is fetched ahead of its filling.
constexpr std::size_t kAhead = 16;
// Each key takes at least a string record's 8 bytes.
constexpr std::uint64_t kMinKeyBytes = 8;
}  // namespace

VKeyedRecords::VKeyedRecords(std::vector<std::wstring> fields, std::vector<std::wstring> singles)
    : fields_(std::move(fields)), singles_(std::move(singles)) {
    for (const std::wstring& field : fields_) {
        const bool ascii = std::all_of(field.begin(), field.end(), [](wchar_t c) { return c >= 0 && c < 0x80; });
        // One entry for each field, so that a position found here is the same field number as in
        // fields_.
        asciiFields_.push_back(ascii ? std::string(field.begin(), field.end()) : std::string(1, '\x80'));
    }
}

// A value that is neither integer nor double keeps its type with zero bits: its key counts as
// seen, yet the getters give their default.
VKeyedRecords::Number VKeyedRecords::ToNumber(const VTagValue& value) {
    Number n;
    n.type = static_cast<std::int8_t>(value.type);
    if (value.type == TAG_INT64)
        n.bits = static_cast<std::uint64_t>(value.int64Value);
    else if (value.type == TAG_DOUBLE)
        n.bits = std::bit_cast<std::uint64_t>(value.doubleValue);
    return n;
}

void VKeyedRecords::Start(std::uint64_t bound) {
    bound_ = bound;
    bits_.clear();
    types_.clear();
    far_.clear();
    otherKeys_.clear();
    singleValues_.assign(singles_.size(), Number());
    recCount_ = Number();
    tableKeys_ = farKeys_ = 0;
    pending_.assign(kAhead, Pending());
    taken_ = 0;
}

// The first value put in a place stays, so the calls must come in the order of the walk.
void VKeyedRecords::Put(const Pending& p) {
    if (types_[p.at] != kUnseen) return;
    types_[p.at] = p.value.type;
    bits_[p.at] = p.value.bits;
    ++tableKeys_;
}

void VKeyedRecords::TakeField(std::uint64_t record, std::size_t field, const VTagValue& value) {
    if (record >= bound_) {
        far_.push_back({record, field, ToNumber(value)});
        return;
    }
    const std::size_t at = static_cast<std::size_t>(record) * fields_.size() + field;
    if (at >= types_.size()) {
        // Grows to the end of the record's row: with 3 fields, record 4 and field 1 give place 13
        // and size 15.
        const std::size_t size = (static_cast<std::size_t>(record) + 1) * fields_.size();
        ResizeInHugePages(types_, size, kUnseen);
        ResizeInHugePages(bits_, size, std::uint64_t{0});
    }
    // Fetched only after the growth, which can move the arrays; the queue holds indexes, not
    // pointers, for the same reason.
    __builtin_prefetch(&types_[at], 1);
    __builtin_prefetch(&bits_[at], 1);
    // The slot to be reused holds the key taken kAhead keys earlier: the 17th key writes out the
    // first, then takes its slot.
    Pending& next = pending_[taken_++ % kAhead];
    if (taken_ > kAhead) Put(next);
    next = {at, ToNumber(value)};
}

void VKeyedRecords::TakeOther(std::wstring_view key, const VTagValue& value) {
    // A repeated key stops here, so neither recCount_ nor a single is overwritten by a later
    // value.
    if (!otherKeys_.emplace(key).second) return;
    if (key == VTagStore::kRecCountKey) recCount_ = ToNumber(value);
    for (std::size_t s = 0; s < singles_.size(); ++s)
        if (key == singles_[s]) singleValues_[s] = ToNumber(value);
}

void VKeyedRecords::Take(std::wstring_view key, const VTagValue& value) {
    std::uint64_t record = 0;
    std::wstring_view name;
    if (SplitRecordKey(key, record, name)) {
        const auto field = static_cast<std::size_t>(std::find(fields_.begin(), fields_.end(), name) - fields_.begin());
        // A numbered key whose name is not among the fields falls through and is counted by its
        // full text.
        if (field < fields_.size()) return TakeField(record, field, value);
    }
    TakeOther(key, value);
}

void VKeyedRecords::Take(const VScannedKey& key, const VTagValue& value) {
    if (!key.IsAscii()) return Take(key.GetText(), value);
    std::uint64_t record = 0;
    std::string_view name;
    if (SplitRecordKey(key.GetAscii(), record, name)) {
        const auto field = static_cast<std::size_t>(
            std::find(asciiFields_.begin(), asciiFields_.end(), name) - asciiFields_.begin());
        if (field < fields_.size()) return TakeField(record, field, value);
    }
    TakeOther(key.GetText(), value);
}

void VKeyedRecords::Finish() {
    // Empties the queue from the oldest key, so the first of equal keys still wins: after 20 keys,
    // numbers 4 to 19 remain, in slots 4 to 15 and then 0 to 3.
    for (std::size_t k = taken_ > kAhead ? taken_ - kAhead : 0; k < taken_; ++k) Put(pending_[k % kAhead]);
    taken_ = 0;
    // By record and field, equal ones in the keys' order: the first is the value.
    std::stable_sort(far_.begin(), far_.end(), [](const FarField& a, const FarField& b) {
        return std::tie(a.record, a.field) < std::tie(b.record, b.field);
    });
    farKeys_ = 0;
    for (std::size_t i = 0; i < far_.size(); ++i)
        if (i == 0 || far_[i].record != far_[i - 1].record || far_[i].field != far_[i - 1].field) ++farKeys_;
}

bool VKeyedRecords::Read(const VDataBlock& block) {
    // Bounds the table by what the block can hold, not by the record numbers in its keys: 800
    // bytes of data allow at most 100 rows.
    Start(std::min(block.GetRecordCount(), block.GetDataSize() / kMinKeyBytes));
    const bool parsed = VTagStore::ScanStored(
        block, [this](const VScannedKey& key, const VTagValue& value, std::uint64_t) { Take(key, value); });
    Finish();
    return parsed;
}

void VKeyedRecords::Read(const VTagStore& store) {
    Start(store.GetCount());
    for (const auto& [key, value] : store.GetValues()) Take(key, value);
    Finish();
}

std::uint64_t VKeyedRecords::GetKeyCount() const { return tableKeys_ + farKeys_ + otherKeys_.size(); }

VKeyedRecords::Number VKeyedRecords::Find(std::uint64_t record, std::size_t field) const {
    if (record < bound_) {
        const std::size_t at = static_cast<std::size_t>(record) * fields_.size() + field;
        if (at >= types_.size() || types_[at] == kUnseen) return Number();
        return {bits_[at], types_[at]};
    }
    // The binary search relies on the order by record and field that Finish gave; among equal
    // entries it lands on the first one read.
    const auto it = std::lower_bound(far_.begin(), far_.end(), std::make_pair(record, field),
                                     [](const FarField& f, const std::pair<std::uint64_t, std::size_t>& k) {
                                         return std::tie(f.record, f.field) < std::tie(k.first, k.second);
                                     });
    return it != far_.end() && it->record == record && it->field == field ? it->value : Number();
}

double VKeyedRecords::GetDouble(std::uint64_t record, std::size_t field, double defaultValue) const {
    const Number v = Find(record, field);
    return v.type == TAG_DOUBLE ? std::bit_cast<double>(v.bits) : defaultValue;
}
