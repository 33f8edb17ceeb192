#pragma once
// Way markers: objects whose position is known both in a ride and in the
// a-priori data (kilometre posts, curve ends, RFID labels, GNSS points).
#include <cstdint>
#include <deque>
#include <string>

#include "baselib/vtime.h"

class VTagStore;

struct VWayMarker {
    // Sample index in the ride; -1 when none.
    std::int64_t index = -1;
    // Absolute coordinate, metres.
    double abscoord = 0;
    // Identity within the type.
    std::int64_t id = 0;
    // 1 kilometre post, 2 and 3 start and end of a curve, 4 switch, 5 RFID
    // label, 6 latitude, 7 longitude, 8 GNSS point.
    std::int32_t type = 0;
    // Radians; 0 when there is none.
    double latitude = 0;
    double longitude = 0;
    VTime timestamp;
    std::wstring source;

    // The keyed form under a record key K: K.index, K.abscoord, K.id, K.type,
    // K.latitude, K.longitude, K.timestamp, K.source. Missing keys read as
    // 0, the empty time and the empty text.
    void SaveTags(VTagStore& store, const std::wstring& key) const;
    void LoadTags(const VTagStore& store, const std::wstring& key);
};

// The markers in list order, front first, and whether the list was loaded.
struct VWayMarkerList {
    std::deque<VWayMarker> markers;
    bool loaded = false;

    // Empty and not loaded.
    void Clear();
    // The keyed form under a prefix P: P.recCount and marker i under the
    // record key of P and i. Loading replaces the markers and marks the list
    // loaded; both always give true.
    bool SaveTags(VTagStore& store, const std::wstring& prefix) const;
    bool LoadTags(const VTagStore& store, const std::wstring& prefix);
};
