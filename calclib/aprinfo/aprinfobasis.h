#pragma once
// The roots of the a-priori record classes: the common root with its class tag
// and stored forms, the record over a coordinate section [base, end) and the
// label at one coordinate. Records are plain values, copied member by member.
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

class VDataBlock;
class VTagStore;

// Class tags of the stored forms.
constexpr std::uint32_t kTagBasicRecord = 0xABECBD01;
constexpr std::uint32_t kTagObjectRecord = 0xABECBD02;
constexpr std::uint32_t kTagIndexRecord = 0xABECBD03;
constexpr std::uint32_t kTagIndexDescrRecord = 0xABECBD04;
constexpr std::uint32_t kTagObjectDescrRecord = 0xABECBD05;
constexpr std::uint32_t kTagRailRecord = 0xABECBD06;
constexpr std::uint32_t kTagKmRecordOld = 0xABECBD07;
constexpr std::uint32_t kTagSpeedRecord = 0xABECBD08;
constexpr std::uint32_t kTagDistRecord = 0xABECBD09;
constexpr std::uint32_t kTagDivisionRecord = 0xABECBD0A;
constexpr std::uint32_t kTagWobRecord = 0xABECBD0B;
constexpr std::uint32_t kTagPntRecord = 0xABECBD0C;
constexpr std::uint32_t kTagSwitchRecordOld = 0xABECBD0D;
constexpr std::uint32_t kTagBaseCurve = 0xABECBD0E;
constexpr std::uint32_t kTagPlanCurve = 0xABECBD0F;
constexpr std::uint32_t kTagLevelCurve = 0xABECBD10;
constexpr std::uint32_t kTagZLRecord = 0xABECBD11;
constexpr std::uint32_t kTagWidthRecord = 0xABECBD12;
constexpr std::uint32_t kTagCheckSectionRecord = 0xABECBD13;
constexpr std::uint32_t kTagRepairRecord = 0xABECBD14;
constexpr std::uint32_t kTagTestrunRecord = 0xABECBD15;
constexpr std::uint32_t kTagTrafficRecord = 0xABECBD16;
constexpr std::uint32_t kTagTempSpeedRecord = 0xABECBD17;
constexpr std::uint32_t kTagPkRecord = 0xABECBD18;
constexpr std::uint32_t kTagKmRecord = 0xABECBD19;
constexpr std::uint32_t kTagSwitchRecord = 0xABECBD20;
constexpr std::uint32_t kTagLineClassRecord = 0xABECBD21;
constexpr std::uint32_t kTagControlAreaRecord = 0xABECBD22;
constexpr std::uint32_t kTagBasicLabel = 0xABECFC01;
constexpr std::uint32_t kTagWobLabel = 0xABECFC02;
constexpr std::uint32_t kTagCrvLabel = 0xABECFC03;
constexpr std::uint32_t kTagProfLabel = 0xABECFC04;
constexpr std::uint32_t kTagCrossing = 0xABECFC05;
constexpr std::uint32_t kTagRFID = 0xABECFC06;
constexpr std::uint32_t kTagGNSSLabel = 0xABECFC07;
constexpr std::uint32_t kTagPlanRadius = 0xABECE701;
constexpr std::uint32_t kTagLevelRadius = 0xABECE702;

// A class tag as the int32 the records keep.
constexpr std::int32_t ClassTag(std::uint32_t tag) { return static_cast<std::int32_t>(tag); }

// The stored forms of a class that adds fields to those of its base: the
// binary form (aprinfobinaryforms.cpp) and the keyed form (aprinfokeyedforms.cpp).
#define V_APRINFO_BINARY_FORM                                                    \
    std::uint64_t GetBinarySize() const override;                                \
    bool WriteBinary(VDataBlock& block, std::uint64_t& position) const override; \
    bool ReadBinary(VDataBlock& block, std::uint64_t& position) override;        \
    bool ReadBinaryFields(VDataBlock& block, std::uint64_t& position)
#define V_APRINFO_KEYED_FORM                                                                           \
    bool SaveTags(VTagStore& store, const std::wstring& prefix, std::uint64_t index) const override; \
    bool LoadTags(const VTagStore& store, const std::wstring& prefix, std::uint64_t index) override

class VAprinfoObjectBasis {
public:
    // The tag the binary form carried; 0 in a new record and after a keyed load.
    std::int32_t tag = 0;

    virtual ~VAprinfoObjectBasis() = default;
    virtual std::int32_t GetClassTag() const = 0;
    // Whether tag is the class tag.
    virtual bool IsValidTag() const;
    // The bytes WriteBinary writes; the root's form is the class tag.
    virtual std::uint64_t GetBinarySize() const;
    // Writes the form at the running position and advances it; false when
    // the block's data has no room for it.
    virtual bool WriteBinary(VDataBlock& block, std::uint64_t& position) const;
    // Reads a form at the running position into the record, tag first; false
    // when the tag is not one of the class (the position is then 4 bytes on)
    // or a field does not read. Fields the form does not carry keep their
    // values, inner lists are appended to.
    virtual bool ReadBinary(VDataBlock& block, std::uint64_t& position);
    // The steps of ReadBinary: the tag (false when the data has no 4 bytes
    // left), then, once IsValidTag holds, the fields of the class's form
    // after the tag. The root's form has none.
    bool ReadBinaryTag(VDataBlock& block, std::uint64_t& position);
    bool ReadBinaryFields(VDataBlock&, std::uint64_t&) { return true; }
    // The keyed form under the record key of prefix and index; the root has
    // none and refuses. Reading takes a missing key as the getter's default.
    virtual bool SaveTags(VTagStore& store, const std::wstring& prefix, std::uint64_t index) const;
    virtual bool LoadTags(const VTagStore& store, const std::wstring& prefix, std::uint64_t index);

protected:
    VAprinfoObjectBasis() = default;
    VAprinfoObjectBasis(const VAprinfoObjectBasis&) = default;
    VAprinfoObjectBasis& operator=(const VAprinfoObjectBasis&) = default;
};

// A section of the way from base to end, absolute coordinates in metres.
class VAprinfoBasicRecord : public VAprinfoObjectBasis {
public:
    double base = 0;
    double end = 0;

    std::int32_t GetClassTag() const override { return ClassTag(kTagBasicRecord); }
    V_APRINFO_BINARY_FORM;
    V_APRINFO_KEYED_FORM;
    // Whether the object the record describes is there.
    virtual bool IsPresent() const { return true; }
    // By base, then by end.
    bool operator<(const VAprinfoBasicRecord& other) const {
        return base < other.base || (base == other.base && end < other.end);
    }
};

// An object that is there on its section or not.
class VAprinfoObjectRecord : public VAprinfoBasicRecord {
public:
    bool isThere = false;

    std::int32_t GetClassTag() const override { return ClassTag(kTagObjectRecord); }
    V_APRINFO_BINARY_FORM;
    V_APRINFO_KEYED_FORM;
    bool IsPresent() const override { return isThere; }
};

// A section with a code or number.
class VAprinfoIndexRecord : public VAprinfoBasicRecord {
public:
    std::int32_t value = 0;

    std::int32_t GetClassTag() const override { return ClassTag(kTagIndexRecord); }
    V_APRINFO_BINARY_FORM;
    V_APRINFO_KEYED_FORM;
    bool IsPresent() const override { return value == 1; }
};

// ReadBinary of a record whose class is T itself, not a class derived from
// it, as the records of a list are: the same steps without a virtual call.
template <class T>
bool ReadBinaryAsClass(T& record, VDataBlock& block, std::uint64_t& position) {
    if (!record.ReadBinaryTag(block, position)) return false;
    bool valid;
    if constexpr (std::is_same_v<decltype(&T::IsValidTag), bool (VAprinfoObjectBasis::*)() const>)
        valid = record.tag == record.T::GetClassTag();
    else
        valid = record.T::IsValidTag();
    return valid && record.ReadBinaryFields(block, position);
}

// Appends the binary forms of up to count records of class T read one after
// another at the running position, as the records of a list are stored.
// Stops at the first record that does not read, which is not appended; the
// position is then where that record failed. The number of records
// appended. No more room is reserved than the bytes left can hold.
template <class T>
std::uint32_t AppendBinaryRecords(std::vector<T>& records, std::uint32_t count, VDataBlock& block,
                                  std::uint64_t& position);

// A new record of the class over [base, end).
template <class T>
T RecordOver(double base, double end) {
    T record;
    record.base = base;
    record.end = end;
    return record;
}

// A new index record of the class over [base, end) with its value.
template <class T>
T IndexRecordOver(double base, double end, std::int32_t value) {
    T record = RecordOver<T>(base, end);
    record.value = value;
    return record;
}

// A label at one absolute coordinate.
class VAprinfoBasicLabel : public VAprinfoObjectBasis {
public:
    double coord = 0;

    std::int32_t GetClassTag() const override { return ClassTag(kTagBasicLabel); }
    V_APRINFO_BINARY_FORM;
    V_APRINFO_KEYED_FORM;
    virtual bool IsPresent() const { return true; }
};
