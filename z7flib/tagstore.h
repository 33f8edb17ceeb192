#pragma once
// The keyed property store: named, typed values kept together in one data
// block of a ride data file. A record writes each field under its own key and
// a reader asks for the keys it knows, with a default for each key that the
// file does not hold. Lists of records are flattened into one store with keys
// made of a list prefix, a record index and a field name, and their count
// under "recCount".
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "baselib/vtime.h"
#include "baselib/waycoord.h"
#include "z7flib/picture.h"
#include "z7flib/speeds.h"

class VBaseDataFile;
class VDataBlock;

// Value types.
enum : std::int32_t {
    TAG_UNDEFINED = 0,
    TAG_DOUBLE = 1,
    TAG_INT64 = 2,
    TAG_STRING = 3,
    TAG_SPEEDS = 4,
    TAG_TIME = 5,
    TAG_WAYCOORD = 6,
    TAG_PICTURE = 7
};

// One value; only the member of its own type means anything, the others
// keep their defaults.
struct VTagValue {
    std::int32_t type = TAG_UNDEFINED;
    double doubleValue = 0;
    std::int64_t int64Value = 0;
    std::wstring stringValue;
    VWayCoord wayCoordValue;
    VSpeeds speedsValue;
    VTime timeValue;
    VPicture pictureValue;
};

// 64-bit FNV-1a over the key's UTF-16 code units taken as byte pairs, low
// byte first.
struct VTagKeyHash {
    std::size_t operator()(const std::wstring& key) const;
};

// "prefix.index.name"; the prefix and its point are left out for an empty
// prefix, the point and name for an empty name.
std::wstring MakeRecordKey(const std::wstring& prefix, std::uint64_t index, const std::wstring& name);
// The record number and name of a key "N.name" that MakeRecordKey with an
// empty prefix writes (N decimal, no leading zeros); false for any other key.
bool SplitRecordKey(std::wstring_view key, std::uint64_t& index, std::wstring_view& name);
// The same for a key of ASCII characters held one byte each.
bool SplitRecordKey(std::string_view key, std::uint64_t& index, std::string_view& name);
// "<" and ">" as "&lt;" and "&gt;"; nothing else changes.
std::wstring EscapeHtmlAngles(const std::wstring& text);
// "Отсутствует блок данных в файле": the status that owners of a store set
// after a failed Load or Save.
const wchar_t* MissingBlockText();

// A key as a scan meets it: a UTF-8 key of ASCII characters only comes as
// its bytes, one character each, and is decoded only when asked for.
class VScannedKey {
public:
    bool IsAscii() const { return ascii_; }
    // The bytes of an ASCII key.
    std::string_view GetAscii() const { return bytes_; }
    // The key as a store holds it.
    const std::wstring& GetText() const;

private:
    friend class VTagStore;
    std::string_view bytes_;
    bool ascii_ = false;
    mutable bool decoded_ = false;
    mutable std::wstring text_;
};

class VTagStore {
public:
    static constexpr const wchar_t* kRecCountKey = L"recCount";
    // Dump kinds.
    static constexpr int kTextDump = 1;
    static constexpr int kHtmlDump = 2;

    void Clear() { map_.clear(); }
    std::size_t GetCount() const { return map_.size(); }
    bool Contains(const std::wstring& key) const { return map_.count(key) != 0; }
    // The value, or an undefined one for a missing key.
    const VTagValue& Find(const std::wstring& key) const;

    // A missing key or one of another type gives the default.
    double GetDouble(const std::wstring& key, double defaultValue) const;
    std::int64_t GetInt64(const std::wstring& key, std::int64_t defaultValue) const;
    bool GetBool(const std::wstring& key, bool defaultValue) const;
    const std::wstring& GetString(const std::wstring& key, const std::wstring& defaultValue) const;
    const VSpeeds& GetSpeeds(const std::wstring& key) const;
    const VTime& GetTime(const std::wstring& key) const;
    const VWayCoord& GetWayCoord(const std::wstring& key) const;
    const VPicture& GetPicture(const std::wstring& key) const;
    // "recCount" when it is a 64-bit integer, else 0.
    std::int64_t GetRecCount() const;

    // Each replaces whatever the key held by a fresh value of its type.
    void SetDouble(const std::wstring& key, double value);
    void SetInt64(const std::wstring& key, std::int64_t value);
    // A 64-bit integer 1 or 0.
    void SetBool(const std::wstring& key, bool value);
    void SetString(const std::wstring& key, const std::wstring& value);
    void SetSpeeds(const std::wstring& key, const VSpeeds& value);
    void SetTime(const std::wstring& key, const VTime& value);
    void SetWayCoord(const std::wstring& key, const VWayCoord& value);
    void SetPicture(const std::wstring& key, const VPicture& value);
    void SetRecCount(std::int64_t value);

    // Copies every key of the record under "index.key" ("index" for an empty
    // key); keys this store holds already keep their values.
    void PutRecord(std::uint64_t index, const VTagStore& record);
    // The keys that begin with "index." without that beginning.
    VTagStore ExtractRecord(std::uint64_t index) const;
    // ExtractRecord of every index below count, in one pass over the keys:
    // a key goes to the record whose decimal number (without leading zeros)
    // and point begin it, so "10.x" belongs to record 10 only. The caller
    // bounds the count: every record is made.
    std::vector<VTagStore> SplitRecords(std::uint64_t count) const;
    // Replaces whatever the key held by a copy of the value.
    void SetValue(const std::wstring& key, const VTagValue& value) { map_[key] = value; }

    // Fills a block for writing: element type 10, one record per key with a
    // value, the extra value "recCount" (1 when that is 0), compressed unless
    // the tuning value ZIPPED_MULTIDATA is 0. Undefined values are left out.
    bool Serialize(VDataBlock& block, std::uint32_t blockType, std::uint32_t userValue) const;
    // Rebuilds the store from a loaded block; false when a key does not read
    // (the keys read so far stay).
    bool Parse(const VDataBlock& block);
    // Reads the block's keys and values in their order and hands each pair
    // to the visitor instead of keeping it, for a reader of a large block
    // that needs no store; false when a key does not read (the pairs before
    // it were handed on). Parse is this walk into the store.
    static bool Walk(const VDataBlock& block, const std::function<void(std::wstring& key, VTagValue& value)>& visit);
    // The same walk for a reader that keeps neither key nor value: one key
    // and one value serve every pair (the value holds its type's member as
    // read, the others as left before), and the position of the value record
    // comes along for a later ReadValueAt.
    static bool Scan(const VDataBlock& block,
                     const std::function<void(const std::wstring& key, const VTagValue& value,
                                              std::uint64_t valuePosition)>& visit);
    // Scan with the key as it is stored, for a reader that decodes only the
    // keys it keeps.
    static bool ScanStored(const VDataBlock& block,
                           const std::function<void(const VScannedKey& key, const VTagValue& value,
                                                    std::uint64_t valuePosition)>& visit);
    // The value record at the position, read into the value as a walk reads
    // it (its type's member anew, the others as they were).
    static void ReadValueAt(const VDataBlock& block, std::uint64_t position, VTagValue& value);
    // Replaces the first block of the type in the file.
    bool Save(VBaseDataFile& file, std::uint32_t blockType) const;
    // The exceptions of the file's LoadBlock pass through.
    bool Load(VBaseDataFile& file, std::uint32_t blockType);

    // The store as an HTML table (kind 2, rows by key) or a text table in the
    // locale's list separator (kind 1), as UTF-8; empty for any other kind.
    // A parameter code other than 0 heads the HTML table with its description.
    std::string ToHtml(const std::wstring& title, std::int32_t parameterCode, int kind, bool withPage) const;
    // ToHtml with the page frame, written unchanged into the file.
    bool SaveHtml(const std::wstring& path, const std::wstring& title, std::int32_t parameterCode, int kind) const;

    const std::unordered_map<std::wstring, VTagValue, VTagKeyHash>& GetValues() const { return map_; }

private:
    VTagValue& Reset(const std::wstring& key, std::int32_t type);

    VTagValue empty_;
    std::unordered_map<std::wstring, VTagValue, VTagKeyHash> map_;
};

// Whether the key holds the count of a list: "recCount", or a key ending in
// ".recCount".
bool IsCountKey(std::wstring_view key);

// Whether the counts of a keyed block fit the keys it holds. Every record
// keeps at least one key of its own, so the counts together claim no more
// records than the block has keys besides "recCount"; a block that claims
// more is damaged. A reader asks before it walks the counts, so that the
// walk takes time in proportion to the block, not to the claim. A count of 0
// or less claims nothing.
bool CountsFitKeys(std::uint64_t keys, std::initializer_list<std::int64_t> counts);
// The same for every count key of a store (IsCountKey) that holds a 64-bit
// integer, against all of the store's keys besides "recCount".
bool CountsFitKeys(const VTagStore& store);
