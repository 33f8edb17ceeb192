#pragma once
// The numbered records of a keyed block (keys "N.name" as MakeRecordKey
// writes them with an empty prefix, and "recCount") read as a store reads
// them, in one walk that keeps no store: for a list of many records whose
// fields are numbers. The first of two equal keys counts, a value of another
// type reads as the default, and the distinct keys are counted as the store
// counts them, for the owner to bound its count by.
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "z7flib/tagstore.h"

class VDataBlock;

// The fields of a record of a sample list kept in a keyed block: the
// sample index, the value and the corrupt flag.
inline constexpr wchar_t kRecordIndexKey[] = L"index";
inline constexpr wchar_t kRecordValueKey[] = L"value";
inline constexpr wchar_t kRecordCorruptKey[] = L"corrupt";

class VKeyedRecords {
public:
    // The field names of a record, and other keys whose first values are wanted.
    VKeyedRecords(std::vector<std::wstring> fields, std::vector<std::wstring> singles = {});

    // The keys of the block in their order; false when a key does not read,
    // as VTagStore::Parse (what was read is kept, but a caller drops it).
    bool Read(const VDataBlock& block);
    // The keys of a store, which reads the same as the block it was parsed from.
    void Read(const VTagStore& store);

    // As the store's GetCount: every distinct key, "recCount" among them.
    std::uint64_t GetKeyCount() const;
    bool HasRecCount() const { return recCount_.type != kUnseen; }
    // As the store's GetRecCount.
    std::int64_t GetRecCount() const { return Int64(recCount_, 0); }
    // Whether "recCount" fits the other keys (CountsFitKeys).
    bool CountFitsKeys() const { return CountsFitKeys(GetKeyCount() - (HasRecCount() ? 1 : 0), {GetRecCount()}); }

    // The field of the record as the store's getters give the key "N.name".
    std::int64_t GetInt64(std::uint64_t record, std::size_t field, std::int64_t defaultValue) const {
        return Int64(Find(record, field), defaultValue);
    }
    double GetDouble(std::uint64_t record, std::size_t field, double defaultValue) const;
    bool GetBool(std::uint64_t record, std::size_t field, bool defaultValue) const {
        const Number v = Find(record, field);
        return v.type == TAG_INT64 ? v.bits != 0 : defaultValue;
    }
    // A key of the singles (keys of no record) as the store's GetInt64 gives it.
    std::int64_t GetSingleInt64(std::size_t single, std::int64_t defaultValue) const {
        return Int64(singleValues_[single], defaultValue);
    }

private:
    // The type of a key not read; an undefined value is a key all the same.
    static constexpr std::int8_t kUnseen = -1;
    // A value as far as a number getter sees it: the bits of an integer or a
    // double, the type of anything else.
    struct Number {
        std::uint64_t bits = 0;
        std::int8_t type = kUnseen;
    };
    // A record field whose record lies beyond the table.
    struct FarField {
        std::uint64_t record;
        std::size_t field;
        Number value;
    };
    // A key taken from the walk and put into the table some keys later, its
    // place fetched into the cache meanwhile: the records come in any order.
    struct Pending {
        std::size_t at;
        Number value;
    };

    static Number ToNumber(const VTagValue& value);
    static std::int64_t Int64(const Number& v, std::int64_t defaultValue) {
        return v.type == TAG_INT64 ? static_cast<std::int64_t>(v.bits) : defaultValue;
    }
    Number Find(std::uint64_t record, std::size_t field) const;
    void Start(std::uint64_t bound);
    void Take(std::wstring_view key, const VTagValue& value);
    // Take for a key as a scan meets it: the same answers, an ASCII key of a
    // record field read without decoding it.
    void Take(const VScannedKey& key, const VTagValue& value);
    void TakeField(std::uint64_t record, std::size_t field, const VTagValue& value);
    // A key of no record field.
    void TakeOther(std::wstring_view key, const VTagValue& value);
    void Put(const Pending& p);
    void Finish();

    std::vector<std::wstring> fields_;
    // The fields as ASCII bytes; a field of other characters as a byte that
    // no ASCII key holds.
    std::vector<std::string> asciiFields_;
    std::vector<std::wstring> singles_;
    // Records below the bound, a row of fields each: no count the keys allow
    // reaches beyond it.
    std::uint64_t bound_ = 0;
    std::vector<std::uint64_t> bits_;
    std::vector<std::int8_t> types_;
    std::vector<FarField> far_;
    std::unordered_set<std::wstring> otherKeys_;
    std::vector<Number> singleValues_;
    Number recCount_;
    std::uint64_t tableKeys_ = 0;
    std::uint64_t farKeys_ = 0;
    std::vector<Pending> pending_;
    std::size_t taken_ = 0;
};
