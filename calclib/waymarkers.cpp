/*
 * Stores way markers under text keys and reads them back. The list writes its count and gives each
 * marker a key built from the prefix and its position; the marker appends its own field names to
 * that key. Saving and loading have to keep the same names and the same key scheme, or fields come
 * back as their defaults.
 */
#include "calclib/waymarkers.h"

#include "calclib/aprinfolist.h"
#include "z7flib/tagstore.h"

namespace {
const std::wstring kNoText;
}  // namespace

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
    // Keeps the low 32 bits of the stored number, so both -1 and 4294967295 are read as -1.
    type = static_cast<std::int32_t>(static_cast<std::uint32_t>(store.GetInt64(key + L".type", 0)));
    latitude = store.GetDouble(key + L".latitude", 0);
    longitude = store.GetDouble(key + L".longitude", 0);
    timestamp = store.GetTime(key + L".timestamp");
    source = store.GetString(key + L".source", kNoText);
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
    // The old markers go first, so loading replaces the list instead of extending it. A count of 0
    // still ends with loaded set.
    Clear();
    const std::uint64_t count = GetStoredCount(store, prefix + L".recCount");
    for (std::uint64_t i = 0; i < count; ++i) {
        VWayMarker marker;
        marker.LoadTags(store, MakeRecordKey(prefix, i, L""));
        markers.push_back(std::move(marker));
    }
    loaded = true;
    return true;
}
