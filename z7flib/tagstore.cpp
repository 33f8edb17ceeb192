/*
 * Typed values are kept in a hash map under string keys, turned into the records of one data block
 * and back, and dumped as HTML or text. Writing goes over the map twice, first to size the block
 * and then to fill it with a key record and a value record per pair. Reading takes the same pairs
 * in block order: Walk hands out fresh objects that Parse moves into the map, while ScanStored,
 * and Scan on top of it, reuse one key and one value. In both directions a value's marker and its
 * type tag correspond, so a new type needs a case in each switch. The remaining functions build,
 * split and count the numbered keys by which lists of records are flattened into one store.
 */
#include "z7flib/tagstore.h"

#include <algorithm>
#include <fstream>
#include <iomanip>
#include <locale>
#include <vector>

#include "baselib/debugoptions.h"
#include "baselib/htmltable.h"
#include "baselib/text.h"
#include "baselib/utf16units.h"
#include "z7flib/blockrecords.h"
#include "z7flib/datablock.h"
#include "z7flib/parameterregistry.h"

namespace {

// The typed getters return these by reference for a missing key or another type, so they have
// static storage and outlive any store.
const VSpeeds kEmptySpeeds;
const VTime kEmptyTime;
const VWayCoord kEmptyWayCoord;
const VPicture kEmptyPicture;

const wchar_t* TypeName(std::int32_t type) {
    switch (type) {
        case TAG_DOUBLE: return L"double";
        case TAG_INT64: return L"int64_t";
        case TAG_STRING: return L"std::wstring";
        case TAG_SPEEDS: return L"VSpeeds";
        case TAG_TIME: return L"VTime";
        case TAG_WAYCOORD: return L"VWayCoord";
        case TAG_PICTURE: return L"VPicture";
        default: return L"";
    }
}

// The bytes of a value's record; 0 for an undefined value, which is not written.
std::uint64_t ValueRecordSize(const VTagValue& value) {
    // Serialize creates the block from the sum of these sizes before it writes anything, so each
    // case must give exactly what the matching case of WriteValue puts out.
    switch (value.type) {
        case TAG_DOUBLE:
        case TAG_INT64:
        case TAG_WAYCOORD: return kValueRecordSize;
        case TAG_STRING: return StringRecordSize(value.stringValue);
        case TAG_SPEEDS: return SpeedsRecordSize();
        case TAG_TIME: return TimeRecordSize();
        case TAG_PICTURE: return value.pictureValue.GetRecordSize();
        default: return 0;
    }
}

// An undefined value counts as written and leaves position alone. Serialize skips such entries
// before it comes here, because their key must not be written either.
bool WriteValue(const VTagValue& value, VDataBlock& block, std::uint64_t& position) {
    switch (value.type) {
        case TAG_DOUBLE: return WriteDoubleRecord(value.doubleValue, block, position);
        case TAG_INT64: return WriteInt64Record(value.int64Value, block, position);
        case TAG_STRING: return WriteStringRecord(value.stringValue, block, position);
        case TAG_SPEEDS: return value.speedsValue.Write(block, position);
        case TAG_TIME: return WriteTimeRecord(value.timeValue, block, position);
        case TAG_WAYCOORD: return WriteWayCoordRecord(value.wayCoordValue, block, position);
        case TAG_PICTURE: return value.pictureValue.Write(block, position);
        default: return true;
    }
}

// The value record that follows a key, chosen by its marker. The type comes
// from the marker whether or not the rest of the record reads: a damaged
// record shows in the next key instead.
void ReadValue(VTagValue& value, const VDataBlock& block, std::uint64_t& position) {
    std::uint32_t marker = 0;
    if (!ReadU32(marker, block, position)) return;
    // The records that read their own marker start again at it.
    std::uint64_t record = position - 4;
    // Each case starts from the default of its member, so that a value used
    // again holds nothing of the one before.
    switch (marker) {
        case kMarkerStringUTF16:
        case kMarkerStringUTF8:
            value.type = TAG_STRING;
            value.stringValue.clear();
            // Only the copy moves during the read. When it fails, position stays just past the
            // marker and the next key is read from there.
            if (ReadStringRecord(value.stringValue, block, record)) position = record;
            break;
        case kMarkerSpeeds:
            value.type = TAG_SPEEDS;
            value.speedsValue = VSpeeds();
            if (value.speedsValue.Read(block, record)) position = record;
            break;
        case kMarkerTime:
            value.type = TAG_TIME;
            value.timeValue = VTime();
            if (ReadTimeRecord(value.timeValue, block, record)) position = record;
            break;
        case kMarkerPicture:
            value.type = TAG_PICTURE;
            value.pictureValue = VPicture();
            if (value.pictureValue.Read(block, record)) position = record;
            break;
        case kMarkerInt64:
            value.type = TAG_INT64;
            value.int64Value = 0;
            // This reader and those for doubles and way coordinates take up after the marker,
            // which is already consumed, so they work on position directly.
            ReadInt64Value(value.int64Value, block, position);
            break;
        case kMarkerDouble:
            value.type = TAG_DOUBLE;
            value.doubleValue = 0;
            ReadDoubleValue(value.doubleValue, block, position);
            break;
        case kMarkerWayCoord:
            value.type = TAG_WAYCOORD;
            value.wayCoordValue = VWayCoord();
            ReadWayCoordValue(value.wayCoordValue, block, position);
            break;
        // An unknown marker leaves the type as the caller set it, which is why callers pass a
        // value whose type is TAG_UNDEFINED. Position has then passed the marker only.
        default: break;
    }
}

// A value as the dumps show it.
std::wstring ValueText(const VTagValue& value, bool escape) {
    switch (value.type) {
        case TAG_DOUBLE: {
            std::wostringstream out;
            // The classic locale keeps the decimal point a point and leaves out digit grouping
            // whatever the global locale is: 1234.5 gives "1234.500000".
            out.imbue(std::locale::classic());
            out << std::fixed << std::setprecision(6) << value.doubleValue;
            return out.str();
        }
        case TAG_INT64: return std::to_wstring(value.int64Value);
        case TAG_STRING: return escape ? EscapeHtmlAngles(value.stringValue) : value.stringValue;
        case TAG_SPEEDS: return value.speedsValue.FormatLong();
        case TAG_TIME: return value.timeValue.DateTimeWString(2);
        case TAG_WAYCOORD: return value.wayCoordValue.Format();
        case TAG_PICTURE:
            return value.pictureValue.GetName() + L"; " + std::to_wstring(value.pictureValue.image.size()) + L" байт";
        default: return L"";
    }
}

}  // namespace

std::size_t VTagKeyHash::operator()(const std::wstring& key) const {
    // The start value and the multiplier below are the standard 64-bit FNV constants. Hashing
    // UTF-16 units instead of wchar_t makes the 64-bit result independent of the width of wchar_t.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    ForEachUTF16Unit(key, [&hash](char16_t unit) {
        // The low byte goes in first: the unit 0x0422 is hashed as 0x22, then 0x04.
        hash = (hash ^ (unit & 0xFF)) * 0x100000001b3ULL;
        hash = (hash ^ (unit >> 8)) * 0x100000001b3ULL;
    });
    return static_cast<std::size_t>(hash);
}

namespace {

// Splits at the first point, so "12.speed" gives 12 and "speed", and "3.4.x" gives 3 and "4.x".
// Index and name are written only on success; a refused key leaves both as they were.
template <class Char>
bool SplitKey(std::basic_string_view<Char> key, std::uint64_t& index, std::basic_string_view<Char>& name) {
    const std::size_t point = key.find(Char('.'));
    // The largest number of 19 digits, 9999999999999999999, is below 2^64, so the sum in the loop
    // cannot overflow.
    constexpr std::size_t kMaxDigits = 19;
    // The tests for a point at 0 and for no point come first, so key[0] is read only when the key
    // has a character before its point. "0.x" passes because its point is at 1, while "01.x" is
    // refused.
    if (point == 0 || point == key.npos || point > kMaxDigits || (key[0] == Char('0') && point > 1)) return false;
    std::uint64_t n = 0;
    for (std::size_t i = 0; i < point; ++i) {
        if (key[i] < Char('0') || key[i] > Char('9')) return false;
        n = n * 10 + static_cast<std::uint64_t>(key[i] - Char('0'));
    }
    index = n;
    // The name is a view into the characters of the key and lasts only as long as they do. For
    // "12." it is empty.
    name = key.substr(point + 1);
    return true;
}

}  // namespace

bool SplitRecordKey(std::wstring_view key, std::uint64_t& index, std::wstring_view& name) {
    return SplitKey(key, index, name);
}

bool SplitRecordKey(std::string_view key, std::uint64_t& index, std::string_view& name) {
    return SplitKey(key, index, name);
}

// The prefix "laps", index 3 and name "time" give "laps.3.time"; with prefix and name both empty
// the key is just "3".
std::wstring MakeRecordKey(const std::wstring& prefix, std::uint64_t index, const std::wstring& name) {
    std::wstring key;
    if (!prefix.empty()) key = prefix + L".";
    key += std::to_wstring(index);
    if (!name.empty()) key += L"." + name;
    return key;
}

std::wstring EscapeHtmlAngles(const std::wstring& text) {
    std::wstring escaped;
    escaped.reserve(text.size());
    for (wchar_t c : text) {
        if (c == L'<')
            escaped += L"&lt;";
        else if (c == L'>')
            escaped += L"&gt;";
        else
            escaped += c;
    }
    return escaped;
}

const wchar_t* MissingBlockText() { return L"Отсутствует блок данных в файле"; }

// The result refers into the map or to the store's own empty_ member, so it must not outlive the
// store. Adding other keys leaves it valid, since an unordered_map keeps its elements in place
// when it rehashes; Clear and Parse end it.
const VTagValue& VTagStore::Find(const std::wstring& key) const {
    auto it = map_.find(key);
    return it == map_.end() ? empty_ : it->second;
}

// There is no conversion between types: a key set by SetInt64 gives the default here, even though
// its number would fit a double.
double VTagStore::GetDouble(const std::wstring& key, double defaultValue) const {
    const VTagValue& v = Find(key);
    return v.type == TAG_DOUBLE ? v.doubleValue : defaultValue;
}

std::int64_t VTagStore::GetInt64(const std::wstring& key, std::int64_t defaultValue) const {
    const VTagValue& v = Find(key);
    return v.type == TAG_INT64 ? v.int64Value : defaultValue;
}

bool VTagStore::GetBool(const std::wstring& key, bool defaultValue) const {
    const VTagValue& v = Find(key);
    return v.type == TAG_INT64 ? v.int64Value != 0 : defaultValue;
}

// The default comes back by reference too. A caller that passes a temporary has to copy the result
// within the same expression.
const std::wstring& VTagStore::GetString(const std::wstring& key, const std::wstring& defaultValue) const {
    const VTagValue& v = Find(key);
    return v.type == TAG_STRING ? v.stringValue : defaultValue;
}

const VSpeeds& VTagStore::GetSpeeds(const std::wstring& key) const {
    const VTagValue& v = Find(key);
    return v.type == TAG_SPEEDS ? v.speedsValue : kEmptySpeeds;
}

const VTime& VTagStore::GetTime(const std::wstring& key) const {
    const VTagValue& v = Find(key);
    return v.type == TAG_TIME ? v.timeValue : kEmptyTime;
}

const VWayCoord& VTagStore::GetWayCoord(const std::wstring& key) const {
    const VTagValue& v = Find(key);
    return v.type == TAG_WAYCOORD ? v.wayCoordValue : kEmptyWayCoord;
}

const VPicture& VTagStore::GetPicture(const std::wstring& key) const {
    const VTagValue& v = Find(key);
    return v.type == TAG_PICTURE ? v.pictureValue : kEmptyPicture;
}

std::int64_t VTagStore::GetRecCount() const { return GetInt64(kRecCountKey, 0); }

// Makes the entry if the key is missing, and otherwise wipes it, so that a string or picture held
// before does not linger beside a value of another type. The wipe comes before the setter copies
// its argument, so that argument must not refer into the same entry.
VTagValue& VTagStore::Reset(const std::wstring& key, std::int32_t type) {
    VTagValue& value = map_[key];
    value = VTagValue();
    value.type = type;
    return value;
}

void VTagStore::SetDouble(const std::wstring& key, double value) { Reset(key, TAG_DOUBLE).doubleValue = value; }

void VTagStore::SetInt64(const std::wstring& key, std::int64_t value) { Reset(key, TAG_INT64).int64Value = value; }

void VTagStore::SetBool(const std::wstring& key, bool value) { SetInt64(key, value ? 1 : 0); }

void VTagStore::SetString(const std::wstring& key, const std::wstring& value) {
    Reset(key, TAG_STRING).stringValue = value;
}

void VTagStore::SetSpeeds(const std::wstring& key, const VSpeeds& value) { Reset(key, TAG_SPEEDS).speedsValue = value; }

void VTagStore::SetTime(const std::wstring& key, const VTime& value) { Reset(key, TAG_TIME).timeValue = value; }

void VTagStore::SetWayCoord(const std::wstring& key, const VWayCoord& value) {
    Reset(key, TAG_WAYCOORD).wayCoordValue = value;
}

void VTagStore::SetPicture(const std::wstring& key, const VPicture& value) {
    Reset(key, TAG_PICTURE).pictureValue = value;
}

void VTagStore::SetRecCount(std::int64_t value) { SetInt64(kRecCountKey, value); }

// A record's own "recCount" lands under "index.recCount", which IsCountKey still recognises as the
// count of a nested list.
void VTagStore::PutRecord(std::uint64_t index, const VTagStore& record) {
    for (const auto& [key, value] : record.map_) map_.try_emplace(MakeRecordKey(L"", index, key), value);
}

VTagStore VTagStore::ExtractRecord(std::uint64_t index) const {
    // The point belongs to the prefix, so "1." does not match "10.x".
    const std::wstring prefix = std::to_wstring(index) + L".";
    VTagStore record;
    // Each call goes through the whole map, as the keys are in no order. For all records of a list
    // SplitRecords does the same work in one pass.
    for (const auto& [key, value] : map_)
        if (key.compare(0, prefix.size(), prefix) == 0) record.map_.emplace(key.substr(prefix.size()), value);
    return record;
}

namespace {

// The records claimed by counts, against the keys that can hold them.
class VRecordClaims {
public:
    explicit VRecordClaims(std::uint64_t keys) : left_(keys) {}
    void Claim(std::int64_t count) {
        // Negative counts have to leave before the cast, which would turn -1 into the largest
        // unsigned number.
        if (count <= 0) return;
        const auto records = static_cast<std::uint64_t>(count);
        // Comparing before subtracting keeps left_ from wrapping below zero, and once a claim
        // fails the result stays false. With 5 keys, claims of 3 and 2 fit and leave 0; claims of
        // 3 and 3 fail, since only 2 were left.
        fit_ = fit_ && records <= left_;
        if (fit_) left_ -= records;
    }
    bool Fit() const { return fit_; }

private:
    std::uint64_t left_;
    bool fit_ = true;
};

}  // namespace

bool IsCountKey(std::wstring_view key) {
    const std::wstring_view count = VTagStore::kRecCountKey;
    // The size test comes first, so the index of the character before the suffix is never below
    // zero. "laps.3.recCount" is a count key, "myrecCount" is not.
    return key.ends_with(count) && (key.size() == count.size() || key[key.size() - count.size() - 1] == L'.');
}

bool CountsFitKeys(std::uint64_t keys, std::initializer_list<std::int64_t> counts) {
    VRecordClaims claims(keys);
    // The counts are taken off one by one instead of being added up, so huge counts cannot
    // overflow a sum and appear to fit.
    for (const std::int64_t count : counts) claims.Claim(count);
    return claims.Fit();
}

bool CountsFitKeys(const VTagStore& store) {
    // Only the top-level "recCount" is taken off; nested count keys are keys of their records and
    // stay in the total. Contains implies at least one key, so the subtraction cannot go below
    // zero.
    VRecordClaims claims(store.GetCount() - (store.Contains(VTagStore::kRecCountKey) ? 1 : 0));
    // The map's order does not affect the answer: the claims are positive, so they fit exactly
    // when their total is within the keys.
    for (const auto& [key, value] : store.GetValues())
        if (value.type == TAG_INT64 && IsCountKey(key)) claims.Claim(value.int64Value);
    return claims.Fit();
}

std::vector<VTagStore> VTagStore::SplitRecords(std::uint64_t count) const {
    std::vector<VTagStore> records(static_cast<std::size_t>(count));
    for (const auto& [key, value] : map_) {
        // The record number: decimal digits, no leading zero unless it is
        // "0" itself, then the point.
        std::uint64_t index = 0;
        std::size_t at = 0;
        // Stops as soon as the number reaches count, since further digits only make it larger.
        // With a count of 3, "12.x" goes from 1 to 12 and ends there, and the key is dropped
        // below.
        while (at < key.size() && key[at] >= L'0' && key[at] <= L'9' && index < count) {
            index = index * 10 + static_cast<std::uint64_t>(key[at] - L'0');
            ++at;
        }
        const bool number = at > 0 && !(key[0] == L'0' && at > 1);
        // Keys without a record number, such as "recCount" itself, and keys whose number is count
        // or more go into no record.
        if (number && index < count && at < key.size() && key[at] == L'.')
            records[static_cast<std::size_t>(index)].map_.emplace(key.substr(at + 1), value);
    }
    return records;
}

bool VTagStore::Serialize(VDataBlock& block, std::uint32_t blockType, std::uint32_t userValue) const {
    std::uint64_t size = 0;
    std::uint64_t count = 0;
    for (const auto& [key, value] : map_) {
        if (value.type == TAG_UNDEFINED) continue;
        // Size and count must cover the same entries that the second loop writes. Skipping
        // undefined values by their size of 0 would not do, because their keys would still be
        // counted.
        size += StringRecordSize(key) + ValueRecordSize(value);
        ++count;
    }
    const bool compress = GetDebugOption<ZIPPED_MULTIDATA>().GetValue();
    // An empty store makes no block, and the save that follows fails.
    if (block.Create(blockType, kStructuredElements, size, count, 0, userValue, true, compress)) {
        std::uint64_t position = 0;
        // The map is not changed between the two loops. The pairs go out in the order of the hash
        // map, so a reader cannot rely on any order of keys.
        for (const auto& [key, value] : map_) {
            if (value.type == TAG_UNDEFINED) continue;
            WriteStringRecord(key, block, position);
            WriteValue(value, block, position);
        }
    }
    const std::int64_t recCount = GetRecCount();
    block.SetExtraValue(recCount != 0 ? static_cast<std::uint64_t>(recCount) : 1);
    return true;
}

bool VTagStore::Walk(const VDataBlock& block, const std::function<void(std::wstring& key, VTagValue& value)>& visit) {
    std::uint64_t position = 0;
    for (std::uint64_t i = 0; i < block.GetRecordCount(); ++i) {
        // Key and value are made anew for every pair because the visitor gets them as non-const
        // and may move them away, as Parse does.
        std::wstring key;
        if (!ReadStringRecord(key, block, position)) return false;
        VTagValue value;
        ReadValue(value, block, position);
        visit(key, value);
    }
    return true;
}

const std::wstring& VScannedKey::GetText() const {
    if (!decoded_) {
        // Each byte below 0x80 is one character, so widening byte by byte is the whole decoding.
        // The text is kept until the scan takes the next key, so a visitor copies it if it needs
        // it longer.
        text_.assign(bytes_.begin(), bytes_.end());
        decoded_ = true;
    }
    return text_;
}

namespace {

// Whether every byte is below 0x80: such UTF-8 is its own characters, and no
// other bytes decode to ASCII characters alone.
bool IsAsciiText(const std::uint8_t* bytes, std::uint32_t count) {
    // Any byte with its top bit set leaves that bit in the result: 0x41 and 0xD0 combine to 0xD1,
    // which is not below 0x80. An empty key counts as ASCII.
    std::uint8_t any = 0;
    for (std::uint32_t i = 0; i < count; ++i) any |= bytes[i];
    return any < 0x80;
}

}  // namespace

bool VTagStore::Scan(const VDataBlock& block,
                     const std::function<void(const std::wstring& key, const VTagValue& value, std::uint64_t valuePosition)>& visit) {
    return ScanStored(block, [&visit](const VScannedKey& key, const VTagValue& value, std::uint64_t valuePosition) {
        visit(key.GetText(), value, valuePosition);
    });
}

bool VTagStore::ScanStored(const VDataBlock& block,
                           const std::function<void(const VScannedKey& key, const VTagValue& value,
                                                    std::uint64_t valuePosition)>& visit) {
    std::uint64_t position = 0;
    // These objects serve all the pairs, so their buffers can be reused. What the visitor receives
    // is overwritten by the next pair and has to be copied to be kept.
    VScannedKey key;
    VStoredString stored;
    VTagValue value;
    for (std::uint64_t i = 0; i < block.GetRecordCount(); ++i) {
        if (!TakeStringRecord(stored, block, position)) return false;
        // A key stored as UTF-16 is not marked ASCII even if its characters are, so a reader that
        // compares bytes needs GetText as its other path.
        key.ascii_ = !stored.utf16 && IsAsciiText(stored.bytes, stored.count);
        if (key.ascii_) {
            key.bytes_ = std::string_view(reinterpret_cast<const char*>(stored.bytes), stored.count);
            // Marks the text of the previous key as stale; otherwise GetText would return that key
            // again.
            key.decoded_ = false;
        } else {
            // Empties the view so that GetAscii does not show the previous key's bytes.
            key.bytes_ = {};
            DecodeStoredString(key.text_, stored);
            key.decoded_ = true;
        }
        // Taken after the key and before the value, this is the position of the value's marker,
        // where ReadValueAt has to begin.
        const std::uint64_t valuePosition = position;
        // ReadValue leaves the type alone when the marker is unknown or cannot be read, and the
        // reused value would then pass for one of the previous pair's type.
        value.type = TAG_UNDEFINED;
        ReadValue(value, block, position);
        visit(key, value, valuePosition);
    }
    return true;
}

// The position is a copy, so the caller's own does not advance and the same record can be read
// again.
void VTagStore::ReadValueAt(const VDataBlock& block, std::uint64_t position, VTagValue& value) {
    value.type = TAG_UNDEFINED;
    ReadValue(value, block, position);
}

bool VTagStore::Parse(const VDataBlock& block) {
    // Clearing first keeps keys of an earlier load from mixing with those of this block, also when
    // the walk stops halfway.
    map_.clear();
    // A key written twice (by another writer) keeps its first value.
    return Walk(block, [this](std::wstring& key, VTagValue& value) { map_.try_emplace(std::move(key), std::move(value)); });
}

bool VTagStore::Save(VBaseDataFile& file, std::uint32_t blockType) const {
    VDataBlock block;
    Serialize(block, blockType, 0);
    return block.Save(file);
}

bool VTagStore::Load(VBaseDataFile& file, std::uint32_t blockType) {
    VDataBlock block;
    // When the block does not load, the store keeps what it held. When it loads but fails to
    // parse, the store is left with the keys read up to that point, and the block is still
    // unloaded from the file.
    if (!block.Load(file, blockType, false)) return false;
    const bool parsed = Parse(block);
    block.Clear();
    VDataBlock::Unload(file, blockType);
    return parsed;
}

std::string VTagStore::ToHtml(const std::wstring& title, std::int32_t parameterCode, int kind, bool withPage) const {
    VUTF8Writer out;
    out.imbue(std::locale::classic());
    if (kind == kHtmlDump) {
        if (withPage) out << MakeHtmlHeader(title, L"", 1);
        if (parameterCode != 0) {
            out << L"<h3>" << GetParameterDescription(parameterCode) << L"</h3>";
            out.EndLines(1);
        }
        out << L"<table><thead><tr><th>Тэг</th><th>Тип<br>данных</th><th>Значение</th></tr></thead>";
        out.EndLines(2);
        // Rows by key, in the order of the keys' UTF-16 code units.
        std::vector<std::pair<std::u16string, const std::pair<const std::wstring, VTagValue>*>> rows;
        // The rows point at the map's entries instead of copying the values, pictures included.
        // The pointers hold because nothing changes the map while the table is written.
        for (const auto& entry : map_) rows.emplace_back(WStringToUTF16(entry.first), &entry);
        // The order is that of text, not of record numbers: "10.x" comes before "2.x".
        std::sort(rows.begin(), rows.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        for (const auto& row : rows) {
            const auto& [key, value] = *row.second;
            out << L"<tr><th class=left>" << EscapeHtmlAngles(key) << L"</th>";
            out.EndLines(1);
            out << MakeHtmlClassCell(L"left");
            if (value.type == TAG_UNDEFINED)
                out << L"&mdash;</td><td>Значение не определено";
            else if (value.type == TAG_PICTURE)
                out << TypeName(value.type) << L"</td><td class=left>" << ValueText(value, true);
            else
                out << TypeName(value.type) << L"</td><td>" << ValueText(value, true);
            out << L"</td></tr>";
            out.EndLines(1);
        }
        if (withPage) out << MakeHtmlFooter();
    } else if (kind == kTextDump) {
        const std::wstring separator = GetListSeparator();
        out << L"Тэг" << separator << L"Тип данных" << separator << L"Значение" << separator;
        out.EndLines(1);
        // The text dump is not sorted; its rows follow the hash map. Names and strings go out
        // without HTML escaping, and an undefined value leaves the type column empty.
        for (const auto& [key, value] : map_) {
            out << key << separator;
            if (value.type == TAG_UNDEFINED)
                out << separator << L"Значение не определено";
            else
                out << TypeName(value.type) << separator << ValueText(value, false);
            out.EndLines(1);
        }
    }
    out.Flush();
    return out.GetUTF8();
}

bool VTagStore::SaveHtml(const std::wstring& path, const std::wstring& title, std::int32_t parameterCode,
                         int kind) const {
    // Binary mode keeps the line ends as ToHtml made them, and an existing file is emptied on
    // opening. A kind that is neither dump gives empty text, so the file ends up empty and the
    // call still succeeds.
    std::ofstream file(WStringToString(path), std::ios::binary | std::ios::trunc);
    if (!file) return false;
    const std::string text = ToHtml(title, parameterCode, kind, true);
    file.write(text.data(), static_cast<std::streamsize>(text.size()));
    return static_cast<bool>(file);
}
