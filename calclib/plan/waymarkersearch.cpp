// The search of the way markers of a ride: one pass over the samples for the
// curves and one for the degree crossings, one over each mark list, then a
// sort by coordinate. Every new marker is matched against those found before
// through an index, so the whole search stays linear in the ride's length.
#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <span>
#include <vector>

#include "baselib/calcoptions.h"
#include "baselib/detectoptions.h"
#include "baselib/geometry.h"
#include "baselib/rounding.h"
#include "calclib/dataset/dataset.h"
#include "calclib/plan/findcurve.h"
#include "calclib/aprinfo/waymarkers.h"
#include "z7flib/parametercodes.h"
#include "calclib/dataset/marklists.h"
#include "calclib/dataset/markertypes.h"
#include "calclib/dataset/rideheader.h"

namespace {

// The bit of an operator mark's word that marks a kilometre post.
constexpr std::uint32_t kKmPostBit = 1u << 6;
// A kilometre post mark farther than this from both kilometre starts is none, metres.
constexpr double kKmPostReach = 500;
// The fixed delay of the GPS receiver: the line through (50 km/h, 1.5 s) and
// (70 km/h, 1.8 s) gives the seconds at a speed.
const point_t kGpsDelaySlow(50, 1.5), kGpsDelayFast(70, 1.8);

constexpr double kRadiansToDegrees = 180.0 / 3.14159265358979323846;

const wchar_t kMeasured[] = L"измерения";
constexpr double kLargestId = 9.0e18;

// The geographic coordinates of the samples, radians: the GPS channels as
// they are, the BINS channels widened; empty without a source.
struct Positions {
    std::span<const double> latitude, longitude;
    std::vector<double> widenedLatitude, widenedLongitude;
    bool gps = false;

    void Set(VWayMarker& marker, std::int64_t k) const {
        if (k < 0 || static_cast<std::size_t>(k) >= latitude.size() || static_cast<std::size_t>(k) >= longitude.size())
            return;
        marker.latitude = latitude[static_cast<std::size_t>(k)];
        marker.longitude = longitude[static_cast<std::size_t>(k)];
    }
};

// GPS when its two channels are loaded and COORDINATES_CORRECTION_SOURCE is
// "GPS"; else BINS when the option is "БИНС" and its two channels load;
// else none.
void ChoosePositions(VDataSet& data, Positions& positions) {
    const VOptionRecord& source = RequireInitialized(GetDetectOptions()).GetOption(L"COORDINATES_CORRECTION_SOURCE");
    auto bins = [&] { return source.ValueIs(L"БИНС") && data.LoadInput(pcode::LATITUDE) && data.LoadInput(pcode::LONGITUDE); };
    if (data.IsLoaded(pcode::GPS_LATITUDE) && data.IsLoaded(pcode::GPS_LONGITUDE) && source.ValueIs(L"GPS")) {
        positions.latitude = data.GetDoubleParameter(pcode::GPS_LATITUDE).GetValues();
        positions.longitude = data.GetDoubleParameter(pcode::GPS_LONGITUDE).GetValues();
        positions.gps = true;
    } else if (bins()) {
        const std::vector<float>& latitude = data.GetParameter(pcode::LATITUDE).GetValues();
        const std::vector<float>& longitude = data.GetParameter(pcode::LONGITUDE).GetValues();
        positions.widenedLatitude.assign(latitude.begin(), latitude.end());
        positions.widenedLongitude.assign(longitude.begin(), longitude.end());
        positions.latitude = positions.widenedLatitude;
        positions.longitude = positions.widenedLongitude;
    }
}

// The list as Add fills it, each marker matched through the index.
class MarkerCollector {
public:
    MarkerCollector(VWayMarkerList& list, const VTime& date) : list_(list), index_(list.markers), date_(date) {}

    // A marker without a finite coordinate cannot be placed and is left out.
    void Add(VWayMarker marker) {
        if (!std::isfinite(marker.abscoord)) return;
        if (!VWayMarkerList::Accepts(marker.type) || index_.FindFirstMatch(marker)) return;
        marker.source = kMeasured;
        marker.timestamp = date_;
        index_.Insert(marker, list_.markers.size());
        list_.markers.push_back(std::move(marker));
    }

private:
    VWayMarkerList& list_;
    VWayMarkerIndex index_;
    VTime date_;
};

// The whole minutes of an angle option, kept within the range of a count.
std::int32_t WholeMinutes(double minutes) {
    if (std::isnan(minutes)) return 0;
    return static_cast<std::int32_t>(std::clamp(std::trunc(minutes), double(std::numeric_limits<std::int32_t>::min()),
                                                double(std::numeric_limits<std::int32_t>::max())));
}

VWayMarker MakeMarker(std::int32_t type, std::int64_t index, double abscoord, std::int64_t id) {
    VWayMarker marker;
    marker.type = type;
    marker.index = index;
    marker.abscoord = abscoord;
    marker.id = id;
    return marker;
}

// Curve starts and ends from the curves the curve finder emits over CURV,
// their angle from KURS. A curve still open at the last sample gives none.
void FindCurves(VDataSet& data, const Positions& positions, MarkerCollector& out) {
    const VAbsCoordData& coords = data.GetAbsCoord();
    const std::vector<double>& x = coords.GetValues();
    const std::vector<float>& curv = data.GetParameter(pcode::CURV).GetValues();
    const std::vector<float>& kurs = data.GetParameter(pcode::KURS).GetValues();
    const std::size_t n = x.size();
    const VCalcOptions& options = RequireInitialized(GetCalcOptions());
    const double minLength = options.GetOption(L"MIN_CURVE_LENGTH").GetDouble();
    const VAprinfo& aprinfo = data.GetAprinfo();
    const auto inside = [&](std::int64_t k) {
        return k >= 0 && static_cast<std::size_t>(k) < n && static_cast<std::size_t>(k) < kurs.size();
    };

    VFindCurve finder(1);
    const auto take = [&](const VProtoCurve& curve) {
        if (curve.points.empty()) return;
        const double s = curve.points.front().GetCoord(), e = curve.points.back().GetCoord();
        const std::int64_t ks = coords.FindIndex(s, false), ke = coords.FindIndex(e, false);
        if (!inside(ks) || !inside(ke)) return;
        const float turn = kurs[static_cast<std::size_t>(ke)] - kurs[static_cast<std::size_t>(ks)];
        const double angle = std::fabs(turn);
        const double sign = curve.points[curve.points.size() / 2].GetValue() > 0 ? 1 : -1;
        const double minAngle = options.GetMinCurveAngle(aprinfo.HasSpeeds(s, e));
        const double threshold = angle_t::FromDMS(0, WholeMinutes(minAngle), 0).GetRadians();
        if (!(angle > threshold) || !(std::fabs(e - s) > minLength)) return;
        // No turn of a real curve comes near the range of an id.
        const double scaled = Round(sign * angle * 10000);
        if (!(std::fabs(scaled) < kLargestId)) return;
        const auto id = static_cast<std::int64_t>(scaled);
        VWayMarker start = MakeMarker(kCurveStart, ks, s, id);
        positions.Set(start, ks);
        out.Add(start);
        VWayMarker end = MakeMarker(kCurveEnd, ke, e, id);
        positions.Set(end, ke);
        out.Add(end);
    };
    const std::size_t count = std::min(n, curv.size());
    for (std::size_t i = 0; i < count; ++i) {
        finder.Put(VPoint(x[i], curv[i]));
        for (; finder.IsReady(); finder.Pop()) take(finder.Front());
    }
}

struct KmStart {
    std::int32_t km;
    double abscoord;
};

// The first kilometre after km whose length is above 0, and its start; none
// when the kilometres beyond the list do not count up (or there is no list),
// where no such kilometre can follow.
std::optional<KmStart> NextKmStart(const VAprinfo& aprinfo, std::int32_t km) {
    for (std::int64_t next = std::int64_t(km) + 1; next <= std::numeric_limits<std::int32_t>::max(); ++next) {
        const auto k = static_cast<std::int32_t>(next);
        if (aprinfo.IsKmInRange(k)) {
            // A number inside the list without a record has no length.
            const std::int64_t found = aprinfo.FindKmIndex(k);
            if (found >= 0 && aprinfo.kmList.records[static_cast<std::size_t>(found)].len > 0)
                return KmStart{k, aprinfo.GetAbsCoord(VWayCoord(k, 0), false)};
            // The numbers up to the next one that has a record have none.
            std::int64_t following = std::numeric_limits<std::int64_t>::max();
            for (const VAprinfoKmRecord& record : aprinfo.kmList.records)
                if (record.km > k) following = std::min<std::int64_t>(following, record.km);
            if (following != std::numeric_limits<std::int64_t>::max()) next = following - 1;
            continue;
        }
        if (aprinfo.GetKmLength(k) > 0) return KmStart{k, aprinfo.GetAbsCoord(VWayCoord(k, 0), false)};
        return std::nullopt;
    }
    return std::nullopt;
}

// Kilometre posts from the operator marks: the nearer of the kilometre's
// start and the next kilometre's start, within 500 m.
void FindKmPosts(VDataSet& data, const Positions& positions, MarkerCollector& out) {
    const VAbsCoordData& coords = data.GetAbsCoord();
    const std::vector<double>& x = coords.GetValues();
    const VAprinfo& aprinfo = data.GetAprinfo();
    for (const VOpMark& mark : data.GetOpMarks().GetItems()) {
        if (!(mark.Pack() & kKmPostBit) || mark.index >= x.size()) continue;
        const double m = x[mark.index];
        const VWayCoord place = aprinfo.GetWayCoord(m);
        const double a = aprinfo.GetAbsCoord(VWayCoord(place.km, 0), false);
        const std::optional<KmStart> next = NextKmStart(aprinfo, place.km);
        if (!next) continue;
        const double c = next->abscoord;
        if (std::fabs(a - m) > kKmPostReach && std::fabs(c - m) > kKmPostReach) continue;
        const std::int64_t id = std::fabs(c - m) > std::fabs(a - m) ? place.km : next->km;
        VWayMarker marker = MakeMarker(kKmPost, coords.FindIndex(m, false), m, id);
        positions.Set(marker, static_cast<std::int64_t>(mark.index));
        out.Add(marker);
    }
}

void FindRfidLabels(VDataSet& data, const Positions& positions, MarkerCollector& out) {
    const VAbsCoordData& coords = data.GetAbsCoord();
    const std::vector<double>& x = coords.GetValues();
    for (const VSpalaMarker& label : data.GetSpalaMarkers().GetItems()) {
        if (label.index >= x.size()) continue;
        const double m = x[label.index];
        VWayMarker marker = MakeMarker(kRfid, coords.FindIndex(m, false), m, label.value);
        positions.Set(marker, static_cast<std::int64_t>(label.index));
        out.Add(marker);
    }
}

// A GNSS point wherever the whole degrees of the latitude or the longitude
// change from one sample to the next. GPS positions lag behind the ride by
// the receiver's delay at the speed, so their markers move back by it.
void FindDegreeCrossings(VDataSet& data, const Positions& positions, MarkerCollector& out) {
    const std::vector<double>& x = data.GetAbsCoord().GetValues();
    const VParameter& speedChannel = data.GetParameter(pcode::SPEED);
    const std::vector<float>& speed = speedChannel.GetValues();
    const double factor = data.GetHeader().GetSign();
    const line_t delay = LineBy2Points(kGpsDelaySlow, kGpsDelayFast);
    const std::size_t count = std::min({x.size(), positions.latitude.size(), positions.longitude.size()});
    const auto degrees = [](double radians) { return std::floor(std::fabs(radians) * kRadiansToDegrees); };
    for (std::size_t i = 1; i < count; ++i) {
        const double latitude = positions.latitude[i], longitude = positions.longitude[i];
        // Samples without a position cross nothing.
        if (!std::isfinite(latitude) || !std::isfinite(longitude) || !std::isfinite(positions.latitude[i - 1]) ||
            !std::isfinite(positions.longitude[i - 1]))
            continue;
        const bool crossed = degrees(positions.latitude[i - 1]) != degrees(latitude) ||
                             degrees(positions.longitude[i - 1]) != degrees(longitude);
        if (!crossed) continue;
        double abscoord = x[i];
        if (positions.gps) {
            // A speed sample without a value gives no delay: the crossing
            // cannot be placed.
            if (i < speed.size() && speedChannel.IsCorrupt(i)) continue;
            const double v = i < speed.size() ? speed[i] : 0;
            abscoord -= delay.GetY(std::fabs(v)) * v * factor;
        }
        VWayMarker marker = MakeMarker(kGnssPoint, static_cast<std::int64_t>(i), abscoord,
                                       MakeGNSSMarkerId(latitude, longitude));
        marker.latitude = latitude;
        marker.longitude = longitude;
        out.Add(marker);
    }
}

}  // namespace

bool VWayMarkerList::Load(VDataSet& data) {
    if (loaded) return true;
    Positions positions;
    ChoosePositions(data, positions);
    MarkerCollector out(*this, data.GetHeader().GetRideDate());
    if (data.IsLoaded(pcode::CURV) && data.IsLoaded(pcode::KURS)) FindCurves(data, positions, out);
    if (data.IsLoaded(pcode::OP_MARKS)) FindKmPosts(data, positions, out);
    FindRfidLabels(data, positions, out);
    FindDegreeCrossings(data, positions, out);
    std::stable_sort(markers.begin(), markers.end(),
                     [](const VWayMarker& l, const VWayMarker& r) { return l.abscoord < r.abscoord; });
    loaded = true;
    return true;
}
