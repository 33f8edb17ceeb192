// The keyed forms of the a-priori records: every field under the record key
// of the list's prefix and the record's index followed by the field's name,
// 32-bit integers as 64-bit ones, floats as doubles, bools as 1 or 0. Inner
// lists keep their count under "name.recCount" and their elements one level
// deeper. Each class names its own keys once; saving and loading walk that
// one list. Reading takes the getters' defaults for missing keys, never the
// constructors' ones.
#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "calclib/aprinfo/aprinfocurves.h"
#include "baselib/text.h"
#include "calclib/aprinfo/aprinfokm.h"
#include "calclib/aprinfo/aprinfolabels.h"
#include "calclib/aprinfo/aprinfolist.h"
#include "calclib/aprinfo/aprinforecords.h"
#include "calclib/aprinfo/aprinfoswitch.h"
#include "z7flib/tagstore.h"

namespace {

// This is the text distType takes when its key is missing. It is handed over on saving too, where
// it is ignored.
const std::wstring kPchText = TEXT_PCH;

// The keys of one record's fields: its record key, a full stop, the name.
class RecordKeys {
public:
    // The common part of the key is built once per record, and stem_ remembers its length
    // including the full stop, so that each field name can be put in place of the one before.
    RecordKeys(const std::wstring& prefix, std::uint64_t index) : key_(MakeRecordKey(prefix, index, L"")) {
        key_ += L'.';
        stem_ = key_.size();
    }
    // The result refers to the one shared buffer and holds only until the next call. With a stem
    // of "R.", asking for "base" gives "R.base", and asking for "end" then turns that same string
    // into "R.end". A caller that needs two keys at once must copy the first.
    const std::wstring& operator()(const wchar_t* name) {
        key_.resize(stem_);
        key_ += name;
        return key_;
    }
    // The count key of an inner list.
    std::wstring Count(const wchar_t* name) { return (*this)(name) + L".recCount"; }

private:
    std::wstring key_;
    // The length of key_ up to and including the full stop; operator() cuts back to it before
    // adding a name.
    std::size_t stem_;
};

// The field's declared type picks the overload, and with it the form in the store. A field of a
// new type needs an overload here and a matching one in LoadWalk. The members are filled by
// position in braces, so their order matters to the code that creates a walk.
struct SaveWalk {
    VTagStore& store;
    RecordKeys keys;

    void operator()(const wchar_t* name, double value) { store.SetDouble(keys(name), value); }
    // Widening a float to a double is exact, so the value read back and narrowed again is the same
    // float.
    void operator()(const wchar_t* name, float value) { store.SetDouble(keys(name), value); }
    void operator()(const wchar_t* name, std::int32_t value) { store.SetInt64(keys(name), value); }
    // An unsigned value stays positive in 64 bits: 4294967295 is stored as 4294967295, not as -1.
    void operator()(const wchar_t* name, std::uint32_t value) { store.SetInt64(keys(name), value); }
    void operator()(const wchar_t* name, std::int64_t value) { store.SetInt64(keys(name), value); }
    void operator()(const wchar_t* name, bool value) { store.SetBool(keys(name), value); }
    void operator()(const wchar_t* name, const std::wstring& value) { store.SetString(keys(name), value); }
    // The third argument is the text for a missing key, which only reading needs. It is accepted
    // here so that one key list can serve both walks.
    void operator()(const wchar_t* name, const std::wstring& value, const std::wstring&) { (*this)(name, value); }
    void operator()(const wchar_t* name, const VSpeeds& value) { store.SetSpeeds(keys(name), value); }
    void operator()(const wchar_t* name, const VTime& value) { store.SetTime(keys(name), value); }
    // The elements' results are not looked at.
    template <class T>
    void operator()(const wchar_t* name, const std::vector<T>& elements) {
        // The count is stored even for an empty list, as 0.
        store.SetInt64(keys.Count(name), static_cast<std::int64_t>(elements.size()));
        // The list's full key becomes the prefix of its elements. An element adds its own index
        // and field names to it, so its keys do not meet those of the record that holds it.
        const std::wstring prefix = keys(name);
        for (std::size_t j = 0; j < elements.size(); ++j) elements[j].SaveTags(store, prefix, j);
    }
};

// This is the counterpart of SaveWalk, with the fields taken by non-const reference. A missing key
// also overwrites the field, so loading into a used record leaves none of the walked fields at its
// old value.
struct LoadWalk {
    const VTagStore& store;
    RecordKeys keys;

    void operator()(const wchar_t* name, double& value) { value = store.GetDouble(keys(name), 0.0); }
    void operator()(const wchar_t* name, float& value) { value = static_cast<float>(store.GetDouble(keys(name), 0.0)); }
    // The low 32 bits of the stored value.
    void operator()(const wchar_t* name, std::int32_t& value) {
        // A stored 4294967295 gives -1, and a stored -1 gives -1 as well.
        value = static_cast<std::int32_t>(static_cast<std::uint32_t>(store.GetInt64(keys(name), 0)));
    }
    void operator()(const wchar_t* name, std::uint32_t& value) {
        // The reduction is modulo 2^32, so a value written by SaveWalk comes back unchanged, while
        // a stored -1 would read as 4294967295.
        value = static_cast<std::uint32_t>(store.GetInt64(keys(name), 0));
    }
    void operator()(const wchar_t* name, std::int64_t& value) { value = store.GetInt64(keys(name), 0); }
    void operator()(const wchar_t* name, bool& value) { value = store.GetBool(keys(name), false); }
    void operator()(const wchar_t* name, std::wstring& value) { value = store.GetString(keys(name), kNoText); }
    // Used where a missing text must become something other than kNoText; distType is read this
    // way.
    void operator()(const wchar_t* name, std::wstring& value, const std::wstring& missing) {
        value = store.GetString(keys(name), missing);
    }
    void operator()(const wchar_t* name, VSpeeds& value) { value = store.GetSpeeds(keys(name)); }
    void operator()(const wchar_t* name, VTime& value) { value = store.GetTime(keys(name)); }
    // Fresh elements of the class, each read from its own keys.
    template <class T>
    void operator()(const wchar_t* name, std::vector<T>& elements) {
        // The count is bounded by GetStoredCount, so a wrong number in the store cannot make the
        // loop run without limit.
        const std::uint64_t count = GetStoredCount(store, keys.Count(name));
        const std::wstring prefix = keys(name);
        // The old elements go even when the count is missing or 0, so a list without stored keys
        // ends up empty.
        elements.clear();
        for (std::uint64_t j = 0; j < count; ++j) {
            // An index below the count but without keys still adds an element, with the getters'
            // defaults in the fields that are read. The result of its LoadTags is not looked at.
            T element;
            element.LoadTags(store, prefix, j);
            elements.push_back(std::move(element));
        }
    }
};

// The own keys of each class, in order.
const auto kBasicKeys = [](auto& r, auto& f) { f(L"base", r.base), f(L"end", r.end); };
// The record parameter is auto&, so one lambda takes a const record with SaveWalk and a changeable
// one with LoadWalk. A name changed here changes in both directions at once, and data stored under
// the old name then reads as missing.
const auto kLabelKeys = [](auto& r, auto& f) { f(L"coord", r.coord); };
const auto kObjectKeys = [](auto& r, auto& f) { f(L"isThere", r.isThere); };
const auto kIndexKeys = [](auto& r, auto& f) { f(L"value", r.value); };
const auto kSpalaKeys = [](auto& r, auto& f) { f(L"value_original", r.value_original); };
// Shared by two classes, VAprinfoIndexDescrRecord and VAprinfoObjectDescrRecord, which reach it
// through different bases; a key added here goes into both.
const auto kDescrKeys = [](auto& r, auto& f) { f(L"descr", r.descr); };
const auto kRailKeys = [](auto& r, auto& f) { f(L"head", r.head); };
const auto kPkKeys = [](auto& r, auto& f) { f(L"km", r.km), f(L"pk", r.pk), f(L"len", r.len); };
const auto kSpeedKeys = [](auto& r, auto& f) { f(L"spd", r.spd); };
const auto kTempSpeedKeys = [](auto& r, auto& f) {
    f(L"reason_id", r.reason_id), f(L"reason_full", r.reason_full), f(L"reason_short", r.reason_short),
        f(L"time_start", r.time_start), f(L"time_end", r.time_end);
};
// Of these texts only distType has its own fallback; the other text fields become kNoText when
// their keys are missing.
const auto kDistKeys = [](auto& r, auto& f) {
    f(L"pchCode", r.pchCode), f(L"nodCode", r.nodCode), f(L"roadCode", r.roadCode), f(L"pchName", r.pchName),
        f(L"nodName", r.nodName), f(L"roadName", r.roadName), f(L"distType", r.distType, kPchText),
        f(L"ekasuiVer", r.ekasuiVer);
};
// The names overlap with those of kDistKeys, but this class builds on VAprinfoObjectRecord, so its
// records also carry "isThere".
const auto kDivisionKeys = [](auto& r, auto& f) {
    f(L"pchCode", r.pchCode), f(L"pchName", r.pchName), f(L"pchFio", r.pchFio), f(L"distType", r.distType, kPchText),
        f(L"pchuCode", r.pchuCode), f(L"pchuFio", r.pchuFio), f(L"pdCode", r.pdCode), f(L"pdFio", r.pdFio),
        f(L"pdbCode", r.pdbCode), f(L"pdbFio", r.pdbFio);
};
const auto kWobLabelKeys = [](auto& r, auto& f) {
    f(L"fixTemp", r.fixTemp), f(L"minTemp", r.minTemp), f(L"maxTemp", r.maxTemp), f(L"startShift", r.startShift);
};
const auto kWobKeys = [](auto& r, auto& f) { f(L"num", r.num), f(L"labels", r.labels); };
const auto kPntKeys = [](auto& r, auto& f) {
    f(L"name", r.name), f(L"nameReverse", r.nameReverse), f(L"axis", r.axis), f(L"code", r.code);
};
const auto kSwitchKeys = [](auto& r, auto& f) {
    f(L"dir", r.dir), f(L"side", r.side), f(L"o", r.o), f(L"x", r.x), f(L"num", r.num),
        f(L"cross_mark", r.cross_mark), f(L"uid", r.uid);
};
// Shared by VAprinfoCrvLabel and VAprinfoProfLabel; the overload is picked from the type of value
// in the class at hand.
const auto kValueLabelKeys = [](auto& r, auto& f) { f(L"value", r.value); };
const auto kPlanRadiusKeys = [](auto& r, auto& f) {
    f(L"radius", r.radius), f(L"width", r.width), f(L"wear", r.wear), f(L"latStart", r.latStart),
        f(L"latEnd", r.latEnd), f(L"longStart", r.longStart), f(L"longEnd", r.longEnd);
};
const auto kLevelRadiusKeys = [](auto& r, auto& f) { f(L"level", r.level); };
// VAprinfoPlanCurve and VAprinfoLevelCurve both write these keys before their own.
const auto kBaseCurveKeys = [](auto& r, auto& f) { f(L"id", r.id), f(L"label", r.label); };
// Some names, such as latStart, also occur in kPlanRadiusKeys. An element of a list has its keys
// under the list's name and its own index, so the two do not clash.
const auto kPlanCurveKeys = [](auto& r, auto& f) {
    f(L"orientation", r.orientation), f(L"latStart", r.latStart), f(L"latEnd", r.latEnd),
        f(L"longStart", r.longStart), f(L"longEnd", r.longEnd), f(L"angle", r.angle), f(L"radius", r.radius);
};
const auto kZLKeys = [](auto& r, auto& f) {
    f(L"zlType", r.zlType), f(L"value_base", r.value_base), f(L"value_end", r.value_end);
};
// "Radius" has a capital letter here, unlike "radius" in the curve keys; the spelling is part of
// the stored form.
const auto kWidthKeys = [](auto& r, auto& f) {
    f(L"zlType", r.zlType), f(L"Radius", r.Radius), f(L"width_begin", r.width_begin), f(L"width_end", r.width_end),
        f(L"wear_begin", r.wear_begin), f(L"wear_end", r.wear_end);
};
const auto kControlAreaKeys = [](auto& r, auto& f) { f(L"mo", r.mo), f(L"sko", r.sko); };
const auto kCheckSectionKeys = [](auto& r, auto& f) {
    f(L"mo_width", r.mo_width), f(L"sko_width", r.sko_width), f(L"mo_level", r.mo_level),
        f(L"sko_level", r.sko_level);
};
const auto kRepairKeys = [](auto& r, auto& f) {
    f(L"start_date", r.start_date), f(L"end_date", r.end_date), f(L"type_id", r.type_id),
        f(L"type_descr", r.type_descr);
};
const auto kCrossingKeys = [](auto& r, auto& f) { f(L"name", r.name), f(L"side", r.side), f(L"len", r.len); };
const auto kTestrunKeys = [](auto& r, auto& f) {
    f(L"machine", r.machine), f(L"date_start", r.date_start), f(L"date_end", r.date_end), f(L"spd", r.spd);
};
const auto kTrafficKeys = [](auto& r, auto& f) { f(L"traffic", r.traffic); };
const auto kRFIDKeys = [](auto& r, auto& f) { f(L"name", r.name); };
const auto kGNSSKeys = [](auto& r, auto& f) {
    f(L"latitude", r.latitude), f(L"longitude", r.longitude), f(L"altitude", r.altitude);
};
const auto kLineClassKeys = [](auto& r, auto& f) {
    f(L"value_line_class", r.value_line_class), f(L"value_line_spec", r.value_line_spec),
        f(L"descr_line_class", r.descr_line_class), f(L"descr_line_spec", r.descr_line_spec),
        f(L"descr_line_spec_short", r.descr_line_spec_short);
};

// The walk has to be a named variable, because the key lists take it by non-const reference and a
// temporary would not bind.
template <class R, class Keys>
void SaveKeys(const R& record, Keys keys, VTagStore& store, const std::wstring& prefix, std::uint64_t index) {
    SaveWalk walk{store, RecordKeys(prefix, index)};
    keys(record, walk);
}

// Only the fields named in the key list are touched; anything else in the record keeps its value,
// so derived members have to be rebuilt by the caller.
template <class R, class Keys>
void LoadKeys(R& record, Keys keys, const VTagStore& store, const std::wstring& prefix, std::uint64_t index) {
    LoadWalk walk{store, RecordKeys(prefix, index)};
    keys(record, walk);
}

}  // namespace

// A missing, zero or negative count gives 0, and a larger one is cut to the store's own count.
// With store.GetCount() at 40, a stored 1000000 gives 40, a stored 12 gives 12 and a stored -3
// gives 0. The sign is tested before the cast, since -3 would otherwise become a huge unsigned
// number.
std::uint64_t GetStoredCount(const VTagStore& store, const std::wstring& key) {
    const std::int64_t count = store.GetInt64(key, 0);
    return count > 0 ? std::min<std::uint64_t>(static_cast<std::uint64_t>(count), store.GetCount()) : 0;
}

// A class whose keyed form begins with none other.
#define V_KEYED_ROOT_FORM(Class, keys)                                                                      \
    bool Class::SaveTags(VTagStore& store, const std::wstring& prefix, std::uint64_t index) const {         \
        SaveKeys(*this, keys, store, prefix, index);                                                        \
        return true;                                                                                        \
    }                                                                                                       \
    bool Class::LoadTags(const VTagStore& store, const std::wstring& prefix, std::uint64_t index) {         \
        LoadKeys(*this, keys, store, prefix, index);                                                        \
        return true;                                                                                        \
    }

// A class whose keyed form is its base's followed by its own keys.
#define V_KEYED_FORM(Class, Base, keys)                                                                     \
    bool Class::SaveTags(VTagStore& store, const std::wstring& prefix, std::uint64_t index) const {         \
        if (!Base::SaveTags(store, prefix, index)) return false;                                            \
        SaveKeys(*this, keys, store, prefix, index);                                                        \
        return true;                                                                                        \
    }                                                                                                       \
    bool Class::LoadTags(const VTagStore& store, const std::wstring& prefix, std::uint64_t index) {         \
        if (!Base::LoadTags(store, prefix, index)) return false;                                            \
        LoadKeys(*this, keys, store, prefix, index);                                                        \
        return true;                                                                                        \
    }

// Derived forms call their base by its qualified name, which runs the base's version and not the
// function itself again. The chain goes from root to leaf under one record key: a
// VAprinfoRailRecord writes base, end, value, descr and then head. Names within one chain must
// therefore differ, or two fields would share a key. The base given here also decides which
// inherited keys are stored: VAprinfoZLRecord names VAprinfoBasicRecord and so has no "isThere".
V_KEYED_ROOT_FORM(VAprinfoBasicRecord, kBasicKeys)
V_KEYED_ROOT_FORM(VAprinfoBasicLabel, kLabelKeys)
V_KEYED_ROOT_FORM(VAprinfoPlanRadius, kPlanRadiusKeys)
V_KEYED_ROOT_FORM(VAprinfoLevelRadius, kLevelRadiusKeys)
V_KEYED_FORM(VAprinfoObjectRecord, VAprinfoBasicRecord, kObjectKeys)
V_KEYED_FORM(VAprinfoIndexRecord, VAprinfoBasicRecord, kIndexKeys)
V_KEYED_FORM(VAprinfoSpalaRecord, VAprinfoIndexRecord, kSpalaKeys)
V_KEYED_FORM(VAprinfoIndexDescrRecord, VAprinfoIndexRecord, kDescrKeys)
V_KEYED_FORM(VAprinfoRailRecord, VAprinfoIndexDescrRecord, kRailKeys)
V_KEYED_FORM(VAprinfoObjectDescrRecord, VAprinfoObjectRecord, kDescrKeys)
V_KEYED_FORM(VAprinfoPkRecord, VAprinfoBasicRecord, kPkKeys)
V_KEYED_FORM(VAprinfoSpeedRecord, VAprinfoBasicRecord, kSpeedKeys)
V_KEYED_FORM(VAprinfoTempSpeedRecord, VAprinfoSpeedRecord, kTempSpeedKeys)
V_KEYED_FORM(VAprinfoDistRecord, VAprinfoBasicRecord, kDistKeys)
V_KEYED_FORM(VAprinfoDivisionRecord, VAprinfoObjectRecord, kDivisionKeys)
V_KEYED_FORM(VAprinfoWobLabel, VAprinfoBasicLabel, kWobLabelKeys)
V_KEYED_FORM(VAprinfoWobRecord, VAprinfoObjectRecord, kWobKeys)
V_KEYED_FORM(VAprinfoPntRecord, VAprinfoObjectRecord, kPntKeys)
V_KEYED_FORM(VAprinfoCrvLabel, VAprinfoBasicLabel, kValueLabelKeys)
V_KEYED_FORM(VAprinfoProfLabel, VAprinfoBasicLabel, kValueLabelKeys)
V_KEYED_FORM(VAprinfoBaseCurve, VAprinfoObjectRecord, kBaseCurveKeys)
V_KEYED_FORM(VAprinfoPlanCurve, VAprinfoBaseCurve, kPlanCurveKeys)
V_KEYED_FORM(VAprinfoZLRecord, VAprinfoBasicRecord, kZLKeys)
V_KEYED_FORM(VAprinfoWidthRecord, VAprinfoBasicRecord, kWidthKeys)
V_KEYED_FORM(VAprinfoControlAreaRecord, VAprinfoObjectRecord, kControlAreaKeys)
V_KEYED_FORM(VAprinfoCheckSectionRecord, VAprinfoObjectRecord, kCheckSectionKeys)
V_KEYED_FORM(VAprinfoRepairRecord, VAprinfoObjectRecord, kRepairKeys)
V_KEYED_FORM(VAprinfoCrossing, VAprinfoBasicLabel, kCrossingKeys)
V_KEYED_FORM(VAprinfoTestrunRecord, VAprinfoObjectRecord, kTestrunKeys)
V_KEYED_FORM(VAprinfoTrafficRecord, VAprinfoBasicRecord, kTrafficKeys)
V_KEYED_FORM(VAprinfoRFID, VAprinfoBasicLabel, kRFIDKeys)
V_KEYED_FORM(VAprinfoGNSSLabel, VAprinfoBasicLabel, kGNSSKeys)
V_KEYED_FORM(VAprinfoLineClassRecord, VAprinfoBasicRecord, kLineClassKeys)

#undef V_KEYED_FORM
#undef V_KEYED_ROOT_FORM

// The kilometre keeps its pickets under "pk"; reading rebuilds them from
// "len" and "start_m", so the stored ones are not read.
bool VAprinfoKmRecord::SaveTags(VTagStore& store, const std::wstring& prefix, std::uint64_t index) const {
    // The basic keys come first, and a failure there ends the writing before any of the
    // kilometre's own keys are set.
    if (!VAprinfoBasicRecord::SaveTags(store, prefix, index)) return false;
    SaveWalk walk{store, RecordKeys(prefix, index)};
    // This list and the one in LoadTags are kept by hand because they differ in "pk"; a new field
    // has to be added to both.
    walk(L"km", km), walk(L"len", len), walk(L"start_m", start_m), walk(L"pk", pk);
    return true;
}

bool VAprinfoKmRecord::LoadTags(const VTagStore& store, const std::wstring& prefix, std::uint64_t index) {
    if (!VAprinfoBasicRecord::LoadTags(store, prefix, index)) return false;
    LoadWalk walk{store, RecordKeys(prefix, index)};
    walk(L"km", km), walk(L"len", len), walk(L"start_m", start_m);
    // This must stay after the reads of len and start_m, otherwise the pickets would be built from
    // the values the record held before.
    BuildPkList();
    return true;
}

// A switch read from its keys gets its extent anew from o, x, dir and
// cross_mark: the stored base and end are replaced.
bool VAprinfoSwitchRecord::SaveTags(VTagStore& store, const std::wstring& prefix, std::uint64_t index) const {
    if (!VAprinfoObjectRecord::SaveTags(store, prefix, index)) return false;
    SaveKeys(*this, kSwitchKeys, store, prefix, index);
    return true;
}

bool VAprinfoSwitchRecord::LoadTags(const VTagStore& store, const std::wstring& prefix, std::uint64_t index) {
    if (!VAprinfoObjectRecord::LoadTags(store, prefix, index)) return false;
    LoadKeys(*this, kSwitchKeys, store, prefix, index);
    // This comes last because it needs the switch's own fields. Placed before LoadKeys it would
    // work from the old o, x, dir and cross_mark, and placed before the base's read its extent
    // would be overwritten by the stored base and end.
    UpdateGeometry();
    return true;
}

// A level curve is the one record that looks at its elements' results: the
// first radius that is not written ends the writing with false.
bool VAprinfoLevelCurve::SaveTags(VTagStore& store, const std::wstring& prefix, std::uint64_t index) const {
    if (!VAprinfoBaseCurve::SaveTags(store, prefix, index)) return false;
    RecordKeys keys(prefix, index);
    // The count is written before the radii. When a radius fails, the store keeps the full count
    // and the radii written so far; nothing is taken back.
    store.SetInt64(keys.Count(L"radius"), static_cast<std::int64_t>(radius.size()));
    const std::wstring elements = keys(L"radius");
    // The index j is the position in the list, which LoadTags counts through in the same way, so
    // the order of the radii is kept.
    for (std::size_t j = 0; j < radius.size(); ++j)
        if (!radius[j].SaveTags(store, elements, j)) return false;
    return true;
}

bool VAprinfoLevelCurve::LoadTags(const VTagStore& store, const std::wstring& prefix, std::uint64_t index) {
    if (!VAprinfoBaseCurve::LoadTags(store, prefix, index)) return false;
    LoadWalk walk{store, RecordKeys(prefix, index)};
    // Reading uses the general list walk, so unlike the writing it does not look at the radii's
    // results; only a failure of the base gives false.
    walk(L"radius", radius);
    return true;
}
