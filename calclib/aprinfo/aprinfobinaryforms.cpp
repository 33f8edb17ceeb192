// The binary forms of the a-priori records: the class tag, the fields of the
// base's form, then the class's own fields, unpadded and little-endian. Each
// class names its own fields once; the size, the writing and the reading
// walk that one list.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "calclib/aprinfo/aprinfocurves.h"
#include "calclib/aprinfo/aprinfofields.h"
#include "calclib/aprinfo/aprinfokm.h"
#include "calclib/aprinfo/aprinfolabels.h"
#include "calclib/aprinfo/aprinforecords.h"
#include "calclib/aprinfo/aprinfoswitch.h"

namespace {

// The field helpers of the header beside the inner lists' below.
using ::FieldSize;
using ::GetField;
using ::PutField;

// The marker of an inner list, followed by its u32 element count.
constexpr std::uint32_t kInnerListMarker = 0xABECAE03;

// An inner list: the marker, the count and every element's own form.
template <class T>
std::uint64_t FieldSize(const std::vector<T>& elements) {
    // The 8 bytes are the u32 marker and the u32 count, so an empty list still takes 8 bytes.
    std::uint64_t size = 8;
    // Each element's size includes its own class tag, because elements are stored as complete
    // forms and not as bare fields.
    for (const T& element : elements) size += element.GetBinarySize();
    return size;
}

// Nothing is rolled back on failure: the marker, the count and the elements that fitted stay in
// the block, with the position past them.
template <class T>
bool PutField(VDataBlock& block, std::uint64_t& position, const std::vector<T>& elements) {
    // The count is stored as a u32. A longer vector would be cut by the cast below, so it is
    // refused before the marker is written.
    if (elements.size() > 0xFFFFFFFFu) return false;
    if (!PutField(block, position, kInnerListMarker) ||
        !PutField(block, position, static_cast<std::uint32_t>(elements.size())))
        return false;
    // Each element writes its own tag first, which the reading checks element by element.
    for (const T& element : elements)
        if (!element.WriteBinary(block, position)) return false;
    // Reached by an empty list too, whose form is just the marker and a count of 0.
    return true;
}

// Appends the elements read; a count that the bytes left cannot hold (every
// form takes its tag at least) is refused before anything is read.
template <class T>
bool GetField(VDataBlock& block, std::uint64_t& position, std::vector<T>& elements) {
    std::uint32_t marker = 0, count = 0;
    // A wrong marker fails with the position already past it; callers get no rewind.
    if (!GetField(block, position, marker) || marker != kInnerListMarker) return false;
    // The position is past the count by the time BytesLeft is taken. Dividing the bytes left
    // avoids multiplying an unchecked count: with 10 bytes left, 10 / 4 = 2, so a count of 3 is
    // refused.
    if (!GetField(block, position, count) || count > BytesLeft(block, position) / 4) return false;
    // Fewer elements than the count means that one did not read. Those before it stay in the list
    // although the result is false. A count of 0 succeeds.
    return AppendBinaryRecords(elements, count, block, position) == count;
}

// The three walks over a field list.
struct SizeWalk {
    // Counts own fields only; the tag and the base's fields come from the base's GetBinarySize.
    std::uint64_t size = 0;
    template <class F>
    void operator()(const F& field) {
        size += FieldSize(field);
    }
};

// Holds references to the caller's block and position, so the progress of the walk is the caller's
// progress.
struct WriteWalk {
    VDataBlock& block;
    std::uint64_t& position;
    bool ok = true;
    template <class F>
    void operator()(const F& field) {
        // A field list cannot be left early, so the remaining fields are still visited after a
        // failure, but the short circuit keeps them from being written. If the second of three
        // fields fails, the third is passed over.
        ok = ok && PutField(block, position, field);
    }
};

// Stops at the first field that does not read.
struct ReadWalk {
    // The position is shared with the caller and is not restored on failure, and the fields read
    // before the failing one keep their new values.
    VDataBlock& block;
    std::uint64_t& position;
    bool ok = true;
    template <class F>
    void operator()(F& field) {
        // Without the test of ok, a later field would be read from wherever the failed one left
        // the position and take bytes that are not its own.
        ok = ok && GetField(block, position, field);
    }
};

// The field list is a generic lambda taking both arguments by reference: a const record gives
// const fields, and the total gathers in this walk and not in a copy.
template <class R, class Fields>
std::uint64_t SizeOf(const R& record, Fields fields) {
    SizeWalk walk;
    fields(record, walk);
    return walk.size;
}

template <class R, class Fields>
bool WriteFields(const R& record, Fields fields, VDataBlock& block, std::uint64_t& position) {
    // Only the references are given here; ok keeps its initial true until a field fails.
    WriteWalk walk{block, position};
    fields(record, walk);
    return walk.ok;
}

// The record is not const here, so the same field list yields fields that GetField can assign to.
template <class R, class Fields>
bool ReadFields(R& record, Fields fields, VDataBlock& block, std::uint64_t& position) {
    ReadWalk walk{block, position};
    fields(record, walk);
    return walk.ok;
}

// The own fields of each class, in the order of its form.
const auto kBasicFields = [](auto& r, auto& f) { f(r.base), f(r.end); };
// In the lists below the comma operator runs the calls from left to right, so the order of the
// names is the stored order. Swapping, adding or removing a name changes the form and makes data
// already stored unreadable.
const auto kObjectFields = [](auto& r, auto& f) { f(r.isThere); };
const auto kIndexFields = [](auto& r, auto& f) { f(r.value); };
// Shared by the index and the object record with a description: the lambda needs nothing of the
// class but a descr member.
const auto kDescrFields = [](auto& r, auto& f) { f(r.descr); };
const auto kRailFields = [](auto& r, auto& f) { f(r.head); };
// A picket's start_m is not stored. Loading derives it by adding up len from the kilometre's
// start_m: pickets of 100 and 100 in a kilometre starting at 0 get 0 and 100.
const auto kPkFields = [](auto& r, auto& f) { f(r.km), f(r.pk), f(r.len); };
const auto kSpeedFields = [](auto& r, auto& f) { f(r.spd); };
// These follow the speed record's fields, so the whole form is tag, base, end, spd and then the
// three reasons.
const auto kTempSpeedFields = [](auto& r, auto& f) { f(r.reason_id), f(r.reason_full), f(r.reason_short); };
const auto kDistFields = [](auto& r, auto& f) {
    f(r.pchCode), f(r.pchName), f(r.nodCode), f(r.nodName), f(r.roadCode), f(r.roadName);
};
const auto kDivisionFields = [](auto& r, auto& f) {
    f(r.pchCode), f(r.pchName), f(r.pchFio), f(r.pchuCode), f(r.pchuFio), f(r.pdCode), f(r.pdFio), f(r.pdbCode),
        f(r.pdbFio);
};
const auto kWobFields = [](auto& r, auto& f) { f(r.num), f(r.labels); };
const auto kPntFields = [](auto& r, auto& f) { f(r.name), f(r.nameReverse), f(r.axis), f(r.code); };
// label holds a varying number of marks, so the fields a plan or level curve adds after it have no
// fixed offset and can be reached only by reading in order.
const auto kBaseCurveFields = [](auto& r, auto& f) { f(r.id), f(r.label); };
const auto kPlanCurveFields = [](auto& r, auto& f) {
    f(r.orientation), f(r.latStart), f(r.latEnd), f(r.longStart), f(r.longEnd), f(r.angle), f(r.radius);
};
const auto kLevelCurveFields = [](auto& r, auto& f) { f(r.radius); };
const auto kZLFields = [](auto& r, auto& f) { f(r.zlType), f(r.value_base), f(r.value_end); };
const auto kWidthFields = [](auto& r, auto& f) {
    f(r.zlType), f(r.Radius), f(r.width_begin), f(r.width_end), f(r.wear_begin), f(r.wear_end);
};
// Two pairs, width first and then level. Loading splits such a record into two control area
// records.
const auto kCheckSectionFields = [](auto& r, auto& f) { f(r.mo_width), f(r.sko_width), f(r.mo_level), f(r.sko_level); };
const auto kRepairFields = [](auto& r, auto& f) { f(r.start_date), f(r.end_date), f(r.type_id), f(r.type_descr); };
const auto kTestrunFields = [](auto& r, auto& f) { f(r.machine), f(r.date_start), f(r.date_end), f(r.spd); };
const auto kTrafficFields = [](auto& r, auto& f) { f(r.traffic); };
const auto kLineClassFields = [](auto& r, auto& f) {
    f(r.value_line_class), f(r.descr_line_class), f(r.value_line_spec), f(r.descr_line_spec),
        f(r.descr_line_spec_short);
};
// One pair of values, where the check section record above carries two.
const auto kControlAreaFields = [](auto& r, auto& f) { f(r.mo), f(r.sko); };
const auto kLabelFields = [](auto& r, auto& f) { f(r.coord); };
const auto kWobLabelFields = [](auto& r, auto& f) { f(r.fixTemp), f(r.minTemp), f(r.maxTemp), f(r.startShift); };
// Shared by the curve and the profile labels. Their forms differ only in the class tag, which
// keeps one from being read as the other.
const auto kValueLabelFields = [](auto& r, auto& f) { f(r.value); };
const auto kCrossingFields = [](auto& r, auto& f) { f(r.name), f(r.side), f(r.len); };
const auto kRFIDFields = [](auto& r, auto& f) { f(r.name); };
const auto kGNSSFields = [](auto& r, auto& f) { f(r.latitude), f(r.longitude), f(r.altitude); };
// The two radius classes build directly on the root, so these fields come right after the tag,
// with no coordinates before them.
const auto kPlanRadiusFields = [](auto& r, auto& f) {
    f(r.radius), f(r.width), f(r.wear), f(r.latStart), f(r.latEnd), f(r.longStart), f(r.longEnd);
};
const auto kLevelRadiusFields = [](auto& r, auto& f) { f(r.level); };

}  // namespace

// The root's form, the class tag, beside the forms built on it so that
// their reads take it in line.
std::uint64_t VAprinfoObjectBasis::GetBinarySize() const { return 4; }

// Writes the class tag and not the member tag, which is 0 in a new record and may be an older one
// after a read. GetClassTag is virtual, so a derived form that starts here through its bases still
// gets the tag of its own class, once.
bool VAprinfoObjectBasis::WriteBinary(VDataBlock& block, std::uint64_t& position) const {
    return WriteU32(static_cast<std::uint32_t>(GetClassTag()), block, position);
}

bool VAprinfoObjectBasis::ReadBinaryTag(VDataBlock& block, std::uint64_t& position) {
    const std::uint8_t* bytes = block.TakeBytes(4, position);
    // With too few bytes left the record keeps the tag it had.
    if (!bytes) return false;
    // The tag is kept before it is checked, because IsValidTag and the fields that depend on the
    // form look at the member. A refused record therefore holds the foreign tag.
    tag = static_cast<std::int32_t>(LoadU32(bytes));
    return true;
}

// IsValidTag is virtual, so a class can accept more than one tag.
bool VAprinfoObjectBasis::ReadBinary(VDataBlock& block, std::uint64_t& position) {
    return ReadBinaryTag(block, position) && IsValidTag();
}

// A class whose form is its base's form followed by its own fields.
#define V_BINARY_FORM(Class, Base, fields)                                                         \
    std::uint64_t Class::GetBinarySize() const { return Base::GetBinarySize() + SizeOf(*this, fields); } \
    bool Class::WriteBinary(VDataBlock& block, std::uint64_t& position) const {                   \
        return Base::WriteBinary(block, position) && WriteFields(*this, fields, block, position); \
    }                                                                                              \
    bool Class::ReadBinary(VDataBlock& block, std::uint64_t& position) {                          \
        return ReadBinaryTag(block, position) && IsValidTag() && ReadBinaryFields(block, position); \
    }                                                                                              \
    bool Class::ReadBinaryFields(VDataBlock& block, std::uint64_t& position) {                    \
        return Base::ReadBinaryFields(block, position) && ReadFields(*this, fields, block, position); \
    }

// Base must be the direct base, since its fields are handled first. The calls to Base are
// qualified and run down to the root, which puts the tag in front once. A rail record thus becomes
// tag, base, end, value, descr, head.
V_BINARY_FORM(VAprinfoBasicRecord, VAprinfoObjectBasis, kBasicFields)
V_BINARY_FORM(VAprinfoObjectRecord, VAprinfoBasicRecord, kObjectFields)
V_BINARY_FORM(VAprinfoIndexRecord, VAprinfoBasicRecord, kIndexFields)
V_BINARY_FORM(VAprinfoIndexDescrRecord, VAprinfoIndexRecord, kDescrFields)
V_BINARY_FORM(VAprinfoRailRecord, VAprinfoIndexDescrRecord, kRailFields)
V_BINARY_FORM(VAprinfoObjectDescrRecord, VAprinfoObjectRecord, kDescrFields)
V_BINARY_FORM(VAprinfoPkRecord, VAprinfoBasicRecord, kPkFields)
V_BINARY_FORM(VAprinfoSpeedRecord, VAprinfoBasicRecord, kSpeedFields)
V_BINARY_FORM(VAprinfoTempSpeedRecord, VAprinfoSpeedRecord, kTempSpeedFields)
V_BINARY_FORM(VAprinfoDistRecord, VAprinfoBasicRecord, kDistFields)
V_BINARY_FORM(VAprinfoDivisionRecord, VAprinfoObjectRecord, kDivisionFields)
V_BINARY_FORM(VAprinfoWobRecord, VAprinfoObjectRecord, kWobFields)
V_BINARY_FORM(VAprinfoPntRecord, VAprinfoObjectRecord, kPntFields)
V_BINARY_FORM(VAprinfoBaseCurve, VAprinfoObjectRecord, kBaseCurveFields)
V_BINARY_FORM(VAprinfoPlanCurve, VAprinfoBaseCurve, kPlanCurveFields)
V_BINARY_FORM(VAprinfoLevelCurve, VAprinfoBaseCurve, kLevelCurveFields)
V_BINARY_FORM(VAprinfoZLRecord, VAprinfoBasicRecord, kZLFields)
V_BINARY_FORM(VAprinfoWidthRecord, VAprinfoBasicRecord, kWidthFields)
V_BINARY_FORM(VAprinfoCheckSectionRecord, VAprinfoObjectRecord, kCheckSectionFields)
V_BINARY_FORM(VAprinfoRepairRecord, VAprinfoObjectRecord, kRepairFields)
V_BINARY_FORM(VAprinfoTestrunRecord, VAprinfoObjectRecord, kTestrunFields)
V_BINARY_FORM(VAprinfoTrafficRecord, VAprinfoBasicRecord, kTrafficFields)
V_BINARY_FORM(VAprinfoLineClassRecord, VAprinfoBasicRecord, kLineClassFields)
V_BINARY_FORM(VAprinfoControlAreaRecord, VAprinfoObjectRecord, kControlAreaFields)
V_BINARY_FORM(VAprinfoBasicLabel, VAprinfoObjectBasis, kLabelFields)
V_BINARY_FORM(VAprinfoWobLabel, VAprinfoBasicLabel, kWobLabelFields)
V_BINARY_FORM(VAprinfoCrvLabel, VAprinfoBasicLabel, kValueLabelFields)
V_BINARY_FORM(VAprinfoProfLabel, VAprinfoBasicLabel, kValueLabelFields)
V_BINARY_FORM(VAprinfoCrossing, VAprinfoBasicLabel, kCrossingFields)
V_BINARY_FORM(VAprinfoRFID, VAprinfoBasicLabel, kRFIDFields)
V_BINARY_FORM(VAprinfoGNSSLabel, VAprinfoBasicLabel, kGNSSFields)
V_BINARY_FORM(VAprinfoPlanRadius, VAprinfoObjectBasis, kPlanRadiusFields)
V_BINARY_FORM(VAprinfoLevelRadius, VAprinfoObjectBasis, kLevelRadiusFields)

// The kilometre and the switch are always written in their current forms;
// the older forms (a kilometre without start_m, a switch without uid) are
// told by the tag read.

std::uint64_t VAprinfoKmRecord::GetBinarySize() const { return VAprinfoBasicRecord::GetBinarySize() + 12; }

// start_m comes last, so the older form is the current one without its last field. The pickets in
// pk are not written here; they are read from a list item of their own.
bool VAprinfoKmRecord::WriteBinary(VDataBlock& block, std::uint64_t& position) const {
    return VAprinfoBasicRecord::WriteBinary(block, position) && PutField(block, position, km) &&
           PutField(block, position, len) && PutField(block, position, start_m);
}

bool VAprinfoKmRecord::ReadBinary(VDataBlock& block, std::uint64_t& position) {
    return ReadBinaryTag(block, position) && IsValidTag() && ReadBinaryFields(block, position);
}

// Depends on the tag member, so ReadBinaryTag has to run first. With the tag still 0 the record
// would be read as the older form.
bool VAprinfoKmRecord::ReadBinaryFields(VDataBlock& block, std::uint64_t& position) {
    if (!VAprinfoBasicRecord::ReadBinaryFields(block, position) || !GetField(block, position, km) ||
        !GetField(block, position, len))
        return false;
    // The older form ends after len. Reading start_m from it would take the first 4 bytes of
    // whatever follows, such as the next record's tag.
    if (tag == ClassTag(kTagKmRecord)) return GetField(block, position, start_m);
    // Set explicitly, so that a record read into again does not keep the start_m of its earlier
    // content.
    start_m = 0;
    return true;
}

std::uint64_t VAprinfoSwitchRecord::GetBinarySize() const {
    // 24 bytes are dir, side, o and x together, and the last 4 are uid. num and cross_mark vary in
    // length and are measured by FieldSize.
    return VAprinfoObjectRecord::GetBinarySize() + 24 + FieldSize(num) + FieldSize(cross_mark) + 4;
}

// Must keep the order of ReadBinaryFields, and its fields must match the sum in GetBinarySize. uid
// stays last so that both forms share everything before it.
bool VAprinfoSwitchRecord::WriteBinary(VDataBlock& block, std::uint64_t& position) const {
    return VAprinfoObjectRecord::WriteBinary(block, position) && PutField(block, position, dir) &&
           PutField(block, position, side) && PutField(block, position, o) && PutField(block, position, x) &&
           PutField(block, position, num) && PutField(block, position, cross_mark) && PutField(block, position, uid);
}

bool VAprinfoSwitchRecord::ReadBinary(VDataBlock& block, std::uint64_t& position) {
    return ReadBinaryTag(block, position) && IsValidTag() && ReadBinaryFields(block, position);
}

bool VAprinfoSwitchRecord::ReadBinaryFields(VDataBlock& block, std::uint64_t& position) {
    // The short circuit stops at the first field that fails, leaving the later members as they
    // were.
    if (!VAprinfoObjectRecord::ReadBinaryFields(block, position) || !GetField(block, position, dir) ||
        !GetField(block, position, side) || !GetField(block, position, o) || !GetField(block, position, x) ||
        !GetField(block, position, num) || !GetField(block, position, cross_mark))
        return false;
    // Only the current tag promises a uid after cross_mark; for the older one the record is
    // already complete here.
    if (tag == ClassTag(kTagSwitchRecord)) return GetField(block, position, uid);
    // Marks the switch as having no uid instead of leaving a value from earlier content.
    uid = kNoSwitchUid;
    return true;
}

// The records of a list are read here, beside their forms, and every call
// of the reading is taken in line (flatten): a record's fields are then read
// without a call each.
template <class T>
[[gnu::flatten]] std::uint32_t AppendBinaryRecords(std::vector<T>& records, std::uint32_t count,
                                                   VDataBlock& block, std::uint64_t& position) {
    // Each record starts as a copy of a value-initialised one, cheaper than
    // making each anew.
    const T blank{};
    // The count comes from the data and may be far too large, so the reservation is capped: a
    // count of 1000000 with 400 bytes left and a blank form of 40 bytes reserves room for 10. The
    // divisor is at least the 4 bytes of the tag. This is only a hint; records of a shorter, older
    // form can outnumber it, and the vector then grows as usual.
    records.reserve(records.size() +
                    std::min<std::uint64_t>(count, BytesLeft(block, position) / blank.GetBinarySize()));
    for (std::uint32_t i = 0; i < count; ++i) {
        // The record is read in place in the vector, through the reference emplace_back returns,
        // which spares a copy of the filled record.
        if (!ReadBinaryAsClass(records.emplace_back(blank), block, position)) {
            // The failed record may be half filled, so it is taken off again; the ones before it
            // stay.
            records.pop_back();
            // i is also the number appended: if the third of five fails, i is 2 and two records
            // remain.
            return i;
        }
    }
    return count;
}

// Other source files see only the declaration of the template, so every class they read lists of
// must be instantiated here or the program does not link. Inner lists need no entry, because
// GetField above instantiates the template within this file.
#define V_APPEND_BINARY_RECORDS(Class) \
    template std::uint32_t AppendBinaryRecords(std::vector<Class>&, std::uint32_t, VDataBlock&, std::uint64_t&);
// The instantiations stand after the forms and the template's definition, which they need.
V_APPEND_BINARY_RECORDS(VAprinfoBasicRecord)
V_APPEND_BINARY_RECORDS(VAprinfoIndexRecord)
V_APPEND_BINARY_RECORDS(VAprinfoIndexDescrRecord)
V_APPEND_BINARY_RECORDS(VAprinfoObjectDescrRecord)
V_APPEND_BINARY_RECORDS(VAprinfoRailRecord)
V_APPEND_BINARY_RECORDS(VAprinfoSpalaRecord)
V_APPEND_BINARY_RECORDS(VAprinfoChamJointRecord)
V_APPEND_BINARY_RECORDS(VAprinfoKmRecord)
V_APPEND_BINARY_RECORDS(VAprinfoPkRecord)
V_APPEND_BINARY_RECORDS(VAprinfoSpeedRecord)
V_APPEND_BINARY_RECORDS(VAprinfoTempSpeedRecord)
V_APPEND_BINARY_RECORDS(VAprinfoDistRecord)
V_APPEND_BINARY_RECORDS(VAprinfoDivisionRecord)
V_APPEND_BINARY_RECORDS(VAprinfoLineClassRecord)
V_APPEND_BINARY_RECORDS(VAprinfoPntRecord)
V_APPEND_BINARY_RECORDS(VAprinfoSwitchRecord)
V_APPEND_BINARY_RECORDS(VAprinfoWobRecord)
V_APPEND_BINARY_RECORDS(VAprinfoRepairRecord)
V_APPEND_BINARY_RECORDS(VAprinfoTestrunRecord)
V_APPEND_BINARY_RECORDS(VAprinfoTrafficRecord)
V_APPEND_BINARY_RECORDS(VAprinfoCheckSectionRecord)
V_APPEND_BINARY_RECORDS(VAprinfoControlAreaRecord)
V_APPEND_BINARY_RECORDS(VAprinfoPlanCurve)
V_APPEND_BINARY_RECORDS(VAprinfoLevelCurve)
V_APPEND_BINARY_RECORDS(VAprinfoWidthRecord)
V_APPEND_BINARY_RECORDS(VAprinfoBasicLabel)
V_APPEND_BINARY_RECORDS(VAprinfoProfLabel)
V_APPEND_BINARY_RECORDS(VAprinfoCrossing)
V_APPEND_BINARY_RECORDS(VAprinfoRFID)
V_APPEND_BINARY_RECORDS(VAprinfoGNSSLabel)

#undef V_APPEND_BINARY_RECORDS
#undef V_BINARY_FORM
