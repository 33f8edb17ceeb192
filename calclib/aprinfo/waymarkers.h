#pragma once
// Way markers: objects whose position is known both in a ride and in the
// a-priori data (kilometre posts, curve ends, RFID labels, GNSS points).
// waymarkers.cpp holds the record, its matching and texts and the keyed
// form; waymarkersearch.cpp the search of the markers of a ride.
#include <cstdint>
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "baselib/vtime.h"

class VTagStore;
class VDataSet;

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

    // Whether the other marker is this one (this the list's element, other
    // the new marker): kilometre posts and RFID labels by their ids; curve
    // ends by ids of one sign that differ by less than MARKER_ANGLE_DIFFERENCE
    // percent, less than MARKER_IDENTIFICATION_DISTANCE metres apart; GNSS
    // markers by their ids, less than 30 m apart on the globe. Markers of
    // different types, and of any other type, never match.
    bool Matches(const VWayMarker& other) const;
    // "км столб 0x<id> с координатой <m> м" and the like by type: the id in
    // hexadecimal over its whole 64 bits, the coordinate in whole metres, the
    // GNSS types also "[latitude longitude]"; empty for other types.
    std::wstring GetDescription() const;

    // The keyed form under a record key K: K.index, K.abscoord, K.id, K.type,
    // K.latitude, K.longitude, K.timestamp, K.source. Missing keys read as
    // 0, the empty time and the empty text.
    void SaveTags(VTagStore& store, const std::wstring& key) const;
    void LoadTags(const VTagStore& store, const std::wstring& key);
};

// The id of a GNSS marker from a latitude and a longitude in radians: the
// whole seconds of each absolute angle (degrees * 3600 + minutes * 60 +
// seconds), the latitude's in the high 32 bits, the longitude's in the low.
std::int64_t MakeGNSSMarkerId(double latitude, double longitude);

// The markers in list order, front first, and whether the list was loaded.
struct VWayMarkerList {
    std::deque<VWayMarker> markers;
    bool loaded = false;

    // Whether markers of the type enter a list at all: kilometre posts and
    // curve ends always, RFID labels unless the detection option
    // COORDINATES_CORRECTION_RFID is "Нет", GNSS markers (6 to 8) unless
    // COORDINATES_CORRECTION_GPS is "Нет", other types never.
    static bool Accepts(std::int32_t type);
    // Appends a copy unless the type is not accepted or a marker of the list
    // matches it.
    void Add(const VWayMarker& marker);
    // Empty and not loaded.
    void Clear();
    // The markers of the data set's ride (true at once when loaded): curve
    // ends from CURV and KURS, kilometre posts from the operator marks, RFID
    // labels and whole-degree crossings of the GPS or BINS coordinates, each
    // with the source "измерения" and the ride's date, in ascending
    // coordinate; then loaded. The data set has loaded ABS_COORD and asked
    // for the other channels; whatever is missing adds no markers.
    bool Load(VDataSet& data);
    // The keyed form under a prefix P: P.recCount and marker i under the
    // record key of P and i. Loading replaces the markers and marks the list
    // loaded; both always give true.
    bool SaveTags(VTagStore& store, const std::wstring& prefix) const;
    bool LoadTags(const VTagStore& store, const std::wstring& prefix);
};

// The markers of a list arranged for matching: the first one in list order
// that matches a marker is found among the few of its type with its id (or,
// for curve ends, near its coordinate), so that a search costs no walk over
// the whole list.
class VWayMarkerIndex {
public:
    VWayMarkerIndex() = default;
    explicit VWayMarkerIndex(const std::deque<VWayMarker>& markers);
    // Notes the marker at its position in the list; positions are given in
    // ascending order.
    void Insert(const VWayMarker& marker, std::size_t position);
    // The position of the first noted marker that matches the given one
    // (VWayMarker::Matches with the noted marker first); none when none does.
    std::optional<std::size_t> FindFirstMatch(const VWayMarker& marker) const;

private:
    struct Entry {
        VWayMarker marker;
        std::size_t position;
    };
    // Kilometre posts, RFID labels and GNSS markers by type and id.
    std::map<std::pair<std::int32_t, std::int64_t>, std::vector<Entry>> byId_;
    // Curve ends by type and coordinate.
    std::map<std::int32_t, std::multimap<double, Entry>> byCoord_;
};
