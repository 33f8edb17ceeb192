/*
 * Builds a storable record from a computed overstep and moves it to and from a tag store as
 * separate named values. One table, kKeyedFields, pairs a key name with a save and a load
 * function; whole-record saving and loading, the field-at-a-time calls and the name lookup share
 * it, so a field added there reaches them all. Saving goes mostly through the getters, loading
 * mostly writes the members. Loading ends in FinishLoadTags, because the exclusion and the hash
 * depend on several fields at once. LoadTags calls it itself; a caller that feeds single fields
 * must clear first and finish last.
 */
#include "calclib/oversteps/overstepanalysis.h"

#include <deque>
#include <iterator>
#include <unordered_map>

#include "baselib/detectoptions.h"
#include "baselib/exceptions.h"
#include "baselib/optionrecord.h"
#include "z7flib/instruction.h"
#include "z7flib/tagstore.h"

namespace {

// The pieces between runs of TABs, empty ones kept.
std::deque<std::wstring> SplitAtTabs(const std::wstring& text) {
    // An empty text gives one empty item, not an empty list. "a", two TABs and "b" give "a" and
    // "b"; a leading or trailing TAB gives an empty item at that end, and a lone TAB gives two.
    std::deque<std::wstring> items;
    std::size_t from = 0;
    for (;;) {
        const std::size_t tab = text.find(L'\t', from);
        items.push_back(text.substr(from, tab == std::wstring::npos ? std::wstring::npos : tab - from));
        if (tab == std::wstring::npos) break;
        // Skips the rest of the run, so the next piece starts at a character that is not a TAB.
        // When the text ends inside the run, there is no start left to cut from and the closing
        // empty piece is added directly.
        from = text.find_first_not_of(L'\t', tab);
        if (from == std::wstring::npos) {
            items.emplace_back();
            break;
        }
    }
    return items;
}

// One key of the keyed form: how the record writes it and how a value read
// under it (an undefined one when the key is missing) goes into the record.
struct KeyedField {
    const wchar_t* name;
    void (*save)(const VOverstepAnalysis& record, VTagStore& store, const std::wstring& key);
    void (*load)(VOverstepAnalysis& record, const VTagValue& value);
};

// A value of another kind reads as a missing one.
double Real(const VTagValue& v) { return v.type == TAG_DOUBLE ? v.doubleValue : 0; }
std::int64_t Integer(const VTagValue& v) { return v.type == TAG_INT64 ? v.int64Value : 0; }
// Keeps the low 32 bits: 4294967295 comes back as -1, which lets CounterField store its values
// unsigned.
std::int32_t Int32(const VTagValue& v) { return static_cast<std::int32_t>(Integer(v)); }
bool Flag(const VTagValue& v) { return Integer(v) != 0; }
std::wstring Text(const VTagValue& v) { return v.type == TAG_STRING ? v.stringValue : std::wstring(); }
VSpeeds Speeds(const VTagValue& v) { return v.type == TAG_SPEEDS ? v.speedsValue : VSpeeds(); }

using R = VOverstepAnalysis;
using Store = VTagStore;
using Key = std::wstring;

// A double written through its virtual getter and read into its member.
template <double VBasicOverstep::*member, double (VBasicOverstep::*getter)() const>
KeyedField RealField(const wchar_t* name) {
    return {name, [](const R& r, Store& s, const Key& k) { s.SetDouble(k, (r.*getter)()); },
            [](R& r, const VTagValue& v) { r.*member = Real(v); }};
}

// A 32-bit member kept as a sign-extended integer.
template <std::int32_t R::*member>
KeyedField Int32Field(const wchar_t* name) {
    return {name, [](const R& r, Store& s, const Key& k) { s.SetInt64(k, r.*member); },
            [](R& r, const VTagValue& v) { r.*member = Int32(v); }};
}

// A frame counter, written as its unsigned 32 bits.
template <std::int32_t VBasicOverstep::*member, std::int32_t (VBasicOverstep::*getter)() const>
KeyedField CounterField(const wchar_t* name) {
    // The cast to unsigned comes before the widening to 64 bits, so a counter of -1 is stored as
    // 4294967295, where Int32Field would store -1. Int32 turns both back into -1.
    return {name, [](const R& r, Store& s, const Key& k) { s.SetInt64(k, static_cast<std::uint32_t>((r.*getter)())); },
            [](R& r, const VTagValue& v) { r.*member = Int32(v); }};
}

template <bool VBasicOverstep::*member, bool (VBasicOverstep::*getter)() const>
KeyedField FlagField(const wchar_t* name) {
    return {name, [](const R& r, Store& s, const Key& k) { s.SetBool(k, (r.*getter)()); },
            [](R& r, const VTagValue& v) { r.*member = Flag(v); }};
}

template <VSpeeds VBasicOverstep::*member, const VSpeeds& (VBasicOverstep::*getter)() const>
KeyedField SpeedsField(const wchar_t* name) {
    return {name, [](const R& r, Store& s, const Key& k) { s.SetSpeeds(k, (r.*getter)()); },
            [](R& r, const VTagValue& v) { r.*member = Speeds(v); }};
}

// Fills the load slot of the description, which is written but not read back because the record
// formats it itself. The loading loops can then call load without testing for null.
void NoLoad(R&, const VTagValue&) {}

// The keys in the order the record writes and reads them. The exclusion
// reason, the comment and prefix lists and the hash are settled once all
// keys are read (VOverstepAnalysis::FinishLoadTags).
const KeyedField kKeyedFields[] = {
    RealField<&R::absCoord, &R::GetAbsCoord>(L"absCoord"),
    RealField<&R::start, &R::GetStart>(L"start"),
    RealField<&R::end, &R::GetEnd>(L"end"),
    {L"km", [](const R& r, Store& s, const Key& k) { s.SetInt64(k, r.GetWayCoord().km); },
     [](R& r, const VTagValue& v) { r.wayCoord.km = Int32(v); }},
    {L"m", [](const R& r, Store& s, const Key& k) { s.SetDouble(k, r.GetWayCoord().m); },
     [](R& r, const VTagValue& v) { r.wayCoord.m = static_cast<float>(Real(v)); }},
    RealField<&R::value, &R::GetValue>(L"value"),
    RealField<&R::length, &R::GetLength>(L"length"),
    {L"degree", [](const R& r, Store& s, const Key& k) { s.SetInt64(k, static_cast<std::int64_t>(r.GetDegree())); },
     [](R& r, const VTagValue& v) { r.degree = static_cast<std::size_t>(Integer(v)); }},
    {L"group", [](const R& r, Store& s, const Key& k) { s.SetInt64(k, r.GetGroup()); },
     [](R& r, const VTagValue& v) { r.group = Int32(v); }},
    {L"type", [](const R& r, Store& s, const Key& k) { s.SetInt64(k, r.GetType()); },
     [](R& r, const VTagValue& v) { r.type = static_cast<std::uint32_t>(Integer(v)); }},
    SpeedsField<&R::spdPrk, &R::GetSpeedsPrk>(L"spdPrk"),
    SpeedsField<&R::spdRestriction, &R::GetSpeedsRestriction>(L"spdRestriction"),
    SpeedsField<&R::spdTemp, &R::GetSpeedsTemp>(L"spdTemp"),
    {L"amount", [](const R& r, Store& s, const Key& k) { s.SetInt64(k, static_cast<std::int64_t>(r.GetAmount())); },
     [](R& r, const VTagValue& v) { r.amount = Int32(v); }},
    {L"penalty", [](const R& r, Store& s, const Key& k) { s.SetInt64(k, r.GetPenalty()); },
     [](R& r, const VTagValue& v) { r.penalty = Int32(v); }},
    FlagField<&R::closeToUpper, &R::IsCloseToUpper>(L"closeToUpper"),
    {L"instruction", [](const R& r, Store& s, const Key& k) { s.SetInt64(k, CheckInstructionCode(r.instruction)); },
     [](R& r, const VTagValue& v) { r.instruction = CheckInstructionCode(Int32(v)); }},
    FlagField<&R::isExcluded, &R::IsExcluded>(L"isExcluded"),
    {L"exclReason",
     [](const R& r, Store& s, const Key& k) {
         // A record that is not excluded writes no such key; on reading, the missing value gives
         // an empty reason.
         if (r.IsExcluded()) s.SetString(k, r.GetExclReason());
     },
     [](R& r, const VTagValue& v) { r.exclReason = Text(v); }},
    {L"isEdited", [](const R& r, Store& s, const Key& k) { s.SetBool(k, r.isEdited); },
     [](R& r, const VTagValue& v) { r.isEdited = Flag(v); }},
    {L"description", [](const R& r, Store& s, const Key& k) { s.SetString(k, r.GetDescription()); }, NoLoad},
    {L"comment", [](const R& r, Store& s, const Key& k) { s.SetString(k, r.GetComment()); },
     [](R& r, const VTagValue& v) { r.SetComments(Text(v)); }},
    {L"prefix", [](const R& r, Store& s, const Key& k) { s.SetString(k, r.GetPrefix()); },
     [](R& r, const VTagValue& v) { r.SetPrefixes(Text(v)); }},
    CounterField<&R::dpp, &R::GetDPP>(L"dpp"),
    CounterField<&R::start_dpp, &R::GetStartDPP>(L"start_dpp"),
    CounterField<&R::end_dpp, &R::GetEndDPP>(L"end_dpp"),
    RealField<&R::norma, &R::GetNorma>(L"norma"),
    FlagField<&R::close_to_unsafe, &R::IsCloseToUnsafe>(L"close_to_unsafe"),
    FlagField<&R::on_switch, &R::IsOnSwitch>(L"on_switch"),
    RealField<&R::bpd_level, &R::GetBPDLevel>(L"bpd_level"),
    RealField<&R::bpd_radius, &R::GetBPDRadius>(L"bpd_radius"),
    {L"side", [](const R& r, Store& s, const Key& k) { s.SetInt64(k, r.GetSide()); },
     [](R& r, const VTagValue& v) { r.side = Int32(v); }},
    RealField<&R::time, &R::GetTime>(L"time"),
    RealField<&R::latitude, &R::GetLatitude>(L"latitude"),
    RealField<&R::longitude, &R::GetLongitude>(L"longitude"),
    RealField<&R::altitude, &R::GetAltitude>(L"altitude"),
    RealField<&R::start_latitude, &R::GetStartLatitude>(L"start_latitude"),
    RealField<&R::start_longitude, &R::GetStartLongitude>(L"start_longitude"),
    RealField<&R::start_altitude, &R::GetStartAltitude>(L"start_altitude"),
    RealField<&R::end_latitude, &R::GetEndLatitude>(L"end_latitude"),
    RealField<&R::end_longitude, &R::GetEndLongitude>(L"end_longitude"),
    RealField<&R::end_altitude, &R::GetEndAltitude>(L"end_altitude"),
    {L"hash", [](const R& r, Store& s, const Key& k) { s.SetInt64(k, static_cast<std::int64_t>(r.hash)); },
     [](R& r, const VTagValue& v) { r.hash = static_cast<std::uint64_t>(Integer(v)); }},
    Int32Field<&R::number_in_row>(L"number_in_row"),
    Int32Field<&R::correction_kind>(L"correction_kind"),
    Int32Field<&R::correction_reason>(L"correction_reason"),
    Int32Field<&R::correction_point>(L"correction_point"),
};

const VTagValue kMissing;

}  // namespace

// The pointer is tested inside the base initializer because the copy dereferences it before the
// body runs. The copy takes only the VBasicOverstep part, so what the overstep's own class
// computes has to be fetched separately in the body.
VOverstepAnalysis::VOverstepAnalysis(const boost::shared_ptr<VBasicOverstep>& overstep)
    : VBasicOverstep(overstep ? *overstep : throw V_NULL_POINTER()) {
    // Asked of the source object; this object's own GetAmount, GetPenalty and GetGroup would only
    // return the members being filled here. The amount is cut to 32 bits.
    amount = static_cast<std::int32_t>(overstep->GetAmount());
    isEdited = false;
    penalty = overstep->GetPenalty();
    group = overstep->GetGroup();
    type = overstep->GetType();
    instruction = GetInstructionCode(L"INSTRUCTION");
    // Has to follow the copying of the penalty, which would otherwise bring the points back.
    if (RequireInitialized(GetDetectOptions()).IsCP617()) penalty = 0;
    hash = GetDescriptionHash();
}

VOverstepAnalysis::~VOverstepAnalysis() = default;

std::int32_t VOverstepAnalysis::GetGroup() const { return group; }
// Widened through a signed 64-bit value, so -1 becomes 18446744073709551615; the amount key casts
// that back to -1 and Int32 restores the member.
std::uint64_t VOverstepAnalysis::GetAmount() const { return static_cast<std::uint64_t>(std::int64_t{amount}); }
std::int32_t VOverstepAnalysis::GetPenalty() const { return penalty; }

// The qualified call skips any override of GetDescription, so the hash rests on the base wording.
std::uint64_t VOverstepAnalysis::GetDescriptionHash() const { return HashFNV1a(VBasicOverstep::GetDescription()); }

void VOverstepAnalysis::SetComments(const std::wstring& text) { comments = SplitAtTabs(text); }
void VOverstepAnalysis::SetPrefixes(const std::wstring& text) { prefixes = SplitAtTabs(text); }

std::size_t VOverstepAnalysis::GetKeyedFieldCount() { return std::size(kKeyedFields); }

std::int32_t VOverstepAnalysis::FindKeyedField(std::wstring_view name) {
    // Built once, on the first call, and then only read. The views point at the string literals of
    // kKeyedFields, which live as long as the program, so no names are copied. The stored number
    // is the table position: "absCoord" gives 0, "km" gives 3.
    static const std::unordered_map<std::wstring_view, std::int32_t> index = [] {
        std::unordered_map<std::wstring_view, std::int32_t> fields;
        for (std::size_t i = 0; i < std::size(kKeyedFields); ++i)
            fields.emplace(kKeyedFields[i].name, static_cast<std::int32_t>(i));
        return fields;
    }();
    const auto it = index.find(name);
    return it == index.end() ? -1 : it->second;
}

bool VOverstepAnalysis::SaveTags(VTagStore& store, std::uint64_t index, const std::wstring& prefix) const {
    for (const KeyedField& field : kKeyedFields) field.save(*this, store, MakeRecordKey(prefix, index, field.name));
    return true;
}

void VOverstepAnalysis::LoadTags(const VTagStore& store, std::uint64_t index, const std::wstring& prefix) {
    for (const KeyedField& field : kKeyedFields) field.load(*this, store.Find(MakeRecordKey(prefix, index, field.name)));
    FinishLoadTags();
}

// The number is used as an index without a range test. The caller must filter out a -1 from
// FindKeyedField, as it would turn into a huge unsigned index.
void VOverstepAnalysis::LoadKeyedField(std::size_t field, const VTagValue& value) {
    kKeyedFields[field].load(*this, value);
}

// Has to come before the first LoadKeyedField, since it overwrites whatever was loaded. The
// comment and prefix lists end up with one empty item each, as SplitAtTabs gives for an empty
// text.
void VOverstepAnalysis::ClearKeyedFields() {
    for (const KeyedField& field : kKeyedFields) field.load(*this, kMissing);
}

// The flag and the reason arrive under separate keys, so they are settled together here. Exclude
// gets a copy of the reason, which keeps its argument independent of the member.
void VOverstepAnalysis::FinishLoadTags() {
    // The reason counts only for an excluded record.
    if (isExcluded)
        Exclude(std::wstring(exclReason));
    else
        exclReason.clear();
    // A nonzero stored hash is kept as read. The computation waits until the other fields are
    // loaded because the description is formed from the record.
    if (hash == 0) hash = GetDescriptionHash();
}
