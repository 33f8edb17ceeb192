/*
 * Decides whether two way markers are the same object, gives them texts and ids, keeps a list free
 * of repeats and arranges it for quick matching. Matches is the one rule behind it: Add walks the
 * list with it, and the index only narrows the candidates before asking it. The noted marker
 * stands on the left in both, so both give the same answer. Insert and the search must split
 * markers by type in the same way, curve ends by coordinate and the others by id, or entries would
 * not be found. The keyed form goes around the list's filters.
 */
#include "calclib/aprinfo/waymarkers.h"

#include <boost/format.hpp>
#include <cmath>
#include <locale>

#include "baselib/classicformat.h"
#include "baselib/debugoptions.h"
#include "baselib/detectoptions.h"
#include "baselib/geometry.h"
#include "baselib/rounding.h"
#include "baselib/text.h"
#include "baselib/trackunits.h"
#include "calclib/aprinfo/aprinfolist.h"
#include "z7flib/tagstore.h"

namespace {

// GNSS markers farther apart than this on the globe are different ones, metres.
constexpr double kGnssIdentificationDistance = 30.0;

bool IsCurveEnd(std::int32_t type) { return type == 2 || type == 3; }
bool IsGnss(std::int32_t type) { return type >= 6 && type <= 8; }

// The whole seconds of the absolute angle; 0 for an angle that is not a
// number or too large to count in seconds.
std::int64_t WholeSeconds(double radians) {
    // The test is negated so that NaN, which fails every comparison, gives 0 as well.
    if (!(std::fabs(radians) < 1.0e12)) return 0;
    // Fractions of a second are dropped: 55 degrees 45 minutes 30.7 seconds give 55 * 3600 + 45 *
    // 60 + 30 = 200730.
    const angle_t angle(radians);
    return static_cast<std::int64_t>(angle.GetDegrees() * 3600 + angle.GetMinutes() * 60 +
                                     std::floor(angle.GetSeconds()));
}

}  // namespace

bool VWayMarker::Matches(const VWayMarker& other) const {
    if (type != other.type) return false;
    switch (type) {
        case 1:
        case 5:
            return id == other.id;
        case 2:
        case 3:
            // Both limits are strict, so ends exactly the identification distance apart differ,
            // and a NaN coordinate matches nothing. The sign is compared apart from the
            // percentage; an id of 0 counts with the positive ones.
            return GetDebugOption<MARKER_ANGLE_DIFFERENCE>().GetValue() >
                       RelativeDiffPercent(static_cast<double>(other.id), static_cast<double>(id)) &&
                   (id < 0) == (other.id < 0) &&
                   std::fabs(abscoord - other.abscoord) < GetDebugOption<MARKER_IDENTIFICATION_DISTANCE>().GetValue();
        case 6:
        case 7:
        case 8:
            return id == other.id && GreatCircleDistance(other.latitude, other.longitude, latitude, longitude) <
                                         kGnssIdentificationDistance;
        // Switches land here too: they have a text but no identity, so a switch does not match
        // even itself.
        default:
            return false;
    }
}

std::wstring VWayMarker::GetDescription() const {
    // Curve ids may be negative; the unsigned form prints their 64-bit pattern, so -1 reads as
    // 0xffffffffffffffff.
    const auto hexId = static_cast<std::uint64_t>(id);
    const wchar_t* format = nullptr;
    switch (type) {
        case 1: format = L"км столб 0x%x с координатой %0.0f м"; break;
        case 2: format = L"начало кривой 0x%x с координатой %0.0f м"; break;
        case 3: format = L"конец кривой 0x%x с координатой %0.0f м"; break;
        case 4: return L"стрелка";
        case 5: format = L"Метка RFID 0x%x с координатой %0.0f м"; break;
        case 6: format = L"Широта 0x%x с координатой %0.0f м [%f %f]"; break;
        case 7: format = L"Долгота 0x%x с координатой %0.0f м [%f %f]"; break;
        case 8: format = L"ГНСС 0x%x с координатой %0.0f м [%f %f]"; break;
        default: return kNoText;
    }
    // The arguments must agree with the placeholders: two for every format, two more for the GNSS
    // ones. A new format has to keep to this split or extend it.
    boost::wformat text = ClassicFormat(format);
    text % hexId % abscoord;
    if (IsGnss(type)) text % latitude % longitude;
    return text.str();
}

// Points within the same whole seconds share an id, which is why Matches also compares their
// distance.
std::int64_t MakeGNSSMarkerId(double latitude, double longitude) {
    const auto high = static_cast<std::uint64_t>(WholeSeconds(latitude)) << 32;
    // The mask keeps the longitude's seconds out of the half that holds the latitude's.
    const auto low = static_cast<std::uint64_t>(WholeSeconds(longitude)) & 0xFFFFFFFFu;
    return static_cast<std::int64_t>(high | low);
}

void VWayMarker::SaveTags(VTagStore& store, const std::wstring& key) const {
    store.SetInt64(key + L".index", index);
    store.SetDouble(key + L".abscoord", abscoord);
    store.SetInt64(key + L".id", id);
    store.SetInt64(key + L".type", type);
    store.SetDouble(key + L".latitude", latitude);
    store.SetDouble(key + L".longitude", longitude);
    store.SetTime(key + L".timestamp", timestamp);
    store.SetString(key + L".source", source);
}

void VWayMarker::LoadTags(const VTagStore& store, const std::wstring& key) {
    index = store.GetInt64(key + L".index", 0);
    abscoord = store.GetDouble(key + L".abscoord", 0);
    id = store.GetInt64(key + L".id", 0);
    // Only the low 32 bits of the stored number count.
    type = static_cast<std::int32_t>(static_cast<std::uint32_t>(store.GetInt64(key + L".type", 0)));
    latitude = store.GetDouble(key + L".latitude", 0);
    longitude = store.GetDouble(key + L".longitude", 0);
    timestamp = store.GetTime(key + L".timestamp");
    source = store.GetString(key + L".source", kNoText);
}

bool VWayMarkerList::Accepts(std::int32_t type) {
    switch (type) {
        case 1:
        case 2:
        case 3:
            return true;
        case 5:
            // The options are asked only for RFID and GNSS types, so posts and curve ends are
            // accepted without them.
            return RequireInitialized(GetDetectOptions()).UseRFIDCorrection();
        case 6:
        case 7:
        case 8:
            return RequireInitialized(GetDetectOptions()).UseGPSCorrection();
        default:
            return false;
    }
}

void VWayMarkerList::Add(const VWayMarker& marker) {
    if (!Accepts(marker.type)) return;
    // The earlier marker wins and the new one is dropped whole, with its index and time. Posts
    // compare by id alone: after id 5 at 5000 m, another id 5 at 5003 m is not added.
    for (const VWayMarker& present : markers)
        if (present.Matches(marker)) return;
    markers.push_back(marker);
}

void VWayMarkerList::Clear() {
    markers.clear();
    loaded = false;
}

bool VWayMarkerList::SaveTags(VTagStore& store, const std::wstring& prefix) const {
    store.SetInt64(prefix + L".recCount", static_cast<std::int64_t>(markers.size()));
    for (std::size_t i = 0; i < markers.size(); ++i) markers[i].SaveTags(store, MakeRecordKey(prefix, i, L""));
    return true;
}

bool VWayMarkerList::LoadTags(const VTagStore& store, const std::wstring& prefix) {
    Clear();
    const std::uint64_t count = GetStoredCount(store, prefix + L".recCount");
    for (std::uint64_t i = 0; i < count; ++i) {
        VWayMarker marker;
        // Stored markers are taken as they are, without Accepts or Matches, so the present
        // detection options do not thin out a loaded list.
        marker.LoadTags(store, MakeRecordKey(prefix, i, L""));
        markers.push_back(std::move(marker));
    }
    loaded = true;
    return true;
}

// The index keeps copies. A marker added to the list later must also be given to Insert, with its
// place in the list, to be found.
VWayMarkerIndex::VWayMarkerIndex(const std::deque<VWayMarker>& markers) {
    for (std::size_t i = 0; i < markers.size(); ++i) Insert(markers[i], i);
}

void VWayMarkerIndex::Insert(const VWayMarker& marker, std::size_t position) {
    // A NaN key would also break the ordering that the coordinate map relies on.
    if (IsCurveEnd(marker.type)) {
        // A curve end without a coordinate matches nothing.
        if (!std::isnan(marker.abscoord)) byCoord_[marker.type].emplace(marker.abscoord, Entry{marker, position});
    } else {
        byId_[{marker.type, marker.id}].push_back(Entry{marker, position});
    }
}

std::optional<std::size_t> VWayMarkerIndex::FindFirstMatch(const VWayMarker& marker) const {
    std::optional<std::size_t> first;
    const auto consider = [&](const Entry& entry) {
        // Curve ends are visited by coordinate, not in list order, so the lowest position has to
        // be tracked. Comparing positions first spares a Matches call that could not improve the
        // result.
        if ((!first || entry.position < *first) && entry.marker.Matches(marker)) first = entry.position;
    };
    if (IsCurveEnd(marker.type)) {
        const auto list = byCoord_.find(marker.type);
        if (list == byCoord_.end()) return first;
        // Curve ends match only closer than the identification distance; a
        // distance that is not a number matches nothing.
        const double reach = GetDebugOption<MARKER_IDENTIFICATION_DISTANCE>().GetValue();
        if (!(reach > 0) || std::isnan(marker.abscoord)) return first;
        // The window includes both edges and is only a preselection. With a reach of 50 and a
        // marker at 1000 it covers 950 to 1050, and Matches then turns down an end at exactly 950.
        const auto end = list->second.upper_bound(marker.abscoord + reach);
        for (auto it = list->second.lower_bound(marker.abscoord - reach); it != end; ++it) consider(it->second);
        return first;
    }
    const auto found = byId_.find({marker.type, marker.id});
    if (found == byId_.end()) return first;
    // Entries with one id come in list order: the first match is the answer.
    for (const Entry& entry : found->second)
        if (entry.marker.Matches(marker)) return entry.position;
    return first;
}
