// The way markers of a ride (code 148): curve ends from the curvature and
// the course, kilometre posts from the operator marks, RFID labels and the
// crossings of whole degrees of the GPS or BINS coordinates.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <tuple>

#include "calclib/aprinfofixture.h"
#include "baselib/text.h"
#include "calclib/dataset/dataset.h"
#include "common/test_support.h"
#include "calclib/overstepsupport.h"
#include "calclib/ridewriter.h"
#include "z7flib/bytes.h"
#include "z7flib/parameterregistry.h"
#include "z7flib/z7support.h"
#include "calclib/dataset/marklists.h"

using calctest::DetectOption;
using calctest::RideWriter;

namespace {

constexpr std::size_t kSearchSamples = 4000;
constexpr double kStart = 10000;
using calctest::kDegree;

// Kilometres 10 and 11 of 1000 m, 12 of 1099 m and 13 of 1000 m from 10000 m,
// with what the test adds.
VAprinfo MakeKms(const std::function<void(VAprinfo&)>& more = {}) {
    VAprinfo way(1);
    way.absCoordBase = kStart;
    way.absCoordEnd = 14099;
    way.kmList.Add(calctest::KmOver(10, 10000, 11000, 1000));
    way.kmList.Add(calctest::KmOver(11, 11000, 12000, 1000));
    way.kmList.Add(calctest::KmOver(12, 12000, 13099, 1099));
    way.kmList.Add(calctest::KmOver(13, 13099, 14099, 1000));
    if (more) more(way);
    return way;
}

// A ride of 4000 samples 1 m apart from 10000 m.
class MarkerRide {
public:
    explicit MarkerRide(const std::function<void(RideWriter&)>& more, bool aprinfo = true) {
        RideWriter ride(path);
        ride.Coordinates(calctest::CoordinatesFrom(kStart, kSearchSamples));
        if (aprinfo) {
            VAprinfo way = MakeKms();
            ride.List(way, 10);
        }
        more(ride);
    }
    VDataSet& Open() {
        data.Open(VFilePath(z7test::W(path)), 1);
        EXPECT_TRUE(data.GetFile().IsOpen());
        return data;
    }
    // The markers of code 148.
    const std::deque<VWayMarker>& Markers() {
        VDataSet& data = Open();
        EXPECT_TRUE(data.Load(148)) << WStringToUTF8(data.GetErrorText());
        EXPECT_TRUE(data.IsLoaded(148));
        return data.GetWayMarkers().markers;
    }

    testing_support::TempFolder folder;
    std::string path = folder.File("ride.z7f");
    VDataSet data;
};

// (type, sample index, coordinate, id) of each marker.
std::vector<std::tuple<std::int32_t, std::int64_t, double, std::int64_t>> Summary(
    const std::deque<VWayMarker>& markers) {
    std::vector<std::tuple<std::int32_t, std::int64_t, double, std::int64_t>> summary;
    for (const VWayMarker& m : markers) summary.emplace_back(m.type, m.index, m.abscoord, m.id);
    return summary;
}

VOpMark KmPostMark(std::uint64_t index, int flag = 6) {
    VOpMark mark;
    mark.index = index;
    mark.flags[static_cast<std::size_t>(flag)] = true;
    return mark;
}

// A curve over samples [from, to): curvature of the sign and a course that
// turns by the angle (radians) over it.
struct Curve {
    std::size_t from, to;
    float curvature, angle;
};

void WriteMarkedCurves(RideWriter& r, const std::vector<Curve>& curves) {
    std::vector<float> curv(kSearchSamples, 0), kurs(kSearchSamples, 0);
    float course = 0;
    for (std::size_t i = 0; i < kSearchSamples; ++i) {
        for (const Curve& c : curves)
            if (i >= c.from && i < c.to) {
                curv[i] = c.curvature;
                course += c.angle / static_cast<float>(c.to - c.from - 1) * (i > c.from);
            }
        kurs[i] = course;
    }
    // The channels carry the corrupt-sample words' masks: no sample is corrupt.
    r.Values<std::uint32_t>(13, std::vector<std::uint32_t>(kSearchSamples, 0));
    r.Values<float>(GetParameterBlockType(30), curv);
    r.Values<float>(GetParameterBlockType(26), kurs);
}

// The program loads its option sets at start; the search reads both.
class WayMarkerSearch : public testing::Test {
protected:
    DetectOption source_{L"COORDINATES_CORRECTION_SOURCE", L"GPS"};
    calctest::CalcOption angle_{L"MIN_CURVE_ANGLE", L"30"};
};

}  // namespace

// A post takes the nearer kilometre start within 500 m; one farther from
// both is none, and a second post of one kilometre adds nothing.
TEST_F(WayMarkerSearch, KilometrePosts) {
    MarkerRide ride([](RideWriter& r) {
        VOpMarkList marks;
        for (const VOpMark& mark : {KmPostMark(700),     // 700 m after km 10, 300 m before km 11
                                    KmPostMark(2450),    // 450 m after km 12
                                    KmPostMark(2499),    // km 12 again
                                    KmPostMark(2550),    // 550 m after km 12, 549 m before km 13
                                    KmPostMark(3000, 5), // not a kilometre post
                                    KmPostMark(kSearchSamples + 5)})
            marks.Add(mark);
        r.List(marks, 21);
    });
    const std::deque<VWayMarker>& markers = ride.Markers();
    using Row = std::tuple<std::int32_t, std::int64_t, double, std::int64_t>;
    EXPECT_EQ(Summary(markers), (std::vector<Row>{{1, 700, 10700, 11}, {1, 2450, 12450, 12}}));
    for (const VWayMarker& m : markers) {
        EXPECT_EQ(m.source, L"измерения");
        EXPECT_EQ(m.latitude, 0);
    }
}

// 499 m after a kilometre start and 600 m before the next gives that
// kilometre; 500 m is still near enough; halfway gives the next one.
TEST_F(WayMarkerSearch, KilometrePostNearerStart) {
    for (const auto& [index, id] : {std::pair<std::uint64_t, std::int64_t>{2499, 12}, {2599, 13}, {500, 11}}) {
        MarkerRide ride([index = index](RideWriter& r) {
            VOpMarkList marks;
            marks.Add(KmPostMark(index));
            r.List(marks, 21);
        });
        const std::deque<VWayMarker>& markers = ride.Markers();
        ASSERT_EQ(markers.size(), 1u) << index;
        EXPECT_EQ(markers[0].id, id) << index;
    }
}

// Without kilometres in the a-priori data no kilometre can follow a post:
// the post is left out and the search ends.
TEST_F(WayMarkerSearch, KilometrePostWithoutKilometres) {
    MarkerRide ride(
        [](RideWriter& r) {
            VOpMarkList marks;
            marks.Add(KmPostMark(700));
            r.List(marks, 21);
        },
        false);
    EXPECT_TRUE(ride.Markers().empty());
}

// The a-priori data are loaded for the search when it is the first request:
// the kilometre posts do not depend on what was asked before.
TEST_F(WayMarkerSearch, LoadsTheAprioriData) {
    MarkerRide ride([](RideWriter& r) {
        VOpMarkList marks;
        marks.Add(KmPostMark(700));
        r.List(marks, 21);
    });
    EXPECT_EQ(ride.Markers().size(), 1u);
    EXPECT_TRUE(ride.data.IsLoaded(1));
}

// Curves turning more than the least angle (40' without known speeds, 20'
// with them) and longer than 25 m give a start and an end with the signed
// angle; a curve still open at the end of the ride gives nothing.
TEST_F(WayMarkerSearch, CurveEnds) {
    MarkerRide ride([](RideWriter& r) {
        WriteMarkedCurves(r, {{1000, 1400, 40, 0.1f},
                        {1600, 1900, -40, -0.05f},
                        {2000, 2100, 40, 0.005f},    // 17', too little
                        {2200, 2220, 40, 0.05f},     // 19 m, too short
                        {3000, 3100, 40, 0.007f},    // 24', counts where speeds are known
                        {3300, 3400, -40, -0.007f},  // 24' without speeds
                        {3900, 4000, 40, 0.1f}});
        VAprinfo way = MakeKms([](VAprinfo& w) { w.speedList.Add(calctest::SpeedOver(12900, 13200, {{0, 80}})); });
        r.List(way, 10);
    });
    using Row = std::tuple<std::int32_t, std::int64_t, double, std::int64_t>;
    EXPECT_EQ(Summary(ride.Markers()), (std::vector<Row>{{2, 1000, 11000, 1000},
                                                         {3, 1399, 11399, 1000},
                                                         {2, 1600, 11600, -500},
                                                         {3, 1899, 11899, -500},
                                                         {2, 3000, 13000, 70},
                                                         {3, 3099, 13099, 70}}));
}

// A RFID label gives a marker of its code unless the option says "Нет";
// labels of one code are one marker.
TEST_F(WayMarkerSearch, RfidLabels) {
    for (const wchar_t* use : {L"Да", L"Нет"}) {
        DetectOption rfid(L"COORDINATES_CORRECTION_RFID", use);
        MarkerRide ride([](RideWriter& r) {
            VSpalaMarkerList labels;
            labels.Add({300, 77});
            labels.Add({900, -5});
            labels.Add({1200, 77});
            r.List(labels, 159);
        });
        using Row = std::tuple<std::int32_t, std::int64_t, double, std::int64_t>;
        const std::vector<Row> expected =
            std::wstring(use) == L"Да" ? std::vector<Row>{{5, 300, 10300, 77}, {5, 900, 10900, -5}} : std::vector<Row>{};
        EXPECT_EQ(Summary(ride.Markers()), expected) << WStringToUTF8(use);
    }
}

namespace {

// GPS or BINS coordinates whose longitude crosses 37 degrees at sample 500
// and latitude 56 degrees at sample 3000, at 60 km/h forward.
void WritePositions(RideWriter& r, bool gps) {
    std::vector<double> latitude(kSearchSamples), longitude(kSearchSamples);
    for (std::size_t i = 0; i < kSearchSamples; ++i) {
        latitude[i] = (i < 3000 ? 55 + 54 / 60.0 + 0.5 / 3600 : 56.1) * kDegree;
        longitude[i] = (i < 500 ? 36.9 : 37.1) * kDegree;
    }
    if (gps) {
        r.Values<double>(GetParameterBlockType(58), latitude);
        r.Values<double>(GetParameterBlockType(59), longitude);
    } else {
        r.Values<float>(GetParameterBlockType(52), std::vector<float>(latitude.begin(), latitude.end()));
        r.Values<float>(GetParameterBlockType(53), std::vector<float>(longitude.begin(), longitude.end()));
    }
    r.Values<float>(100, std::vector<float>(kSearchSamples, 60));
    r.Header().GetBytes()[VRideHeader::kSign] = 1;
    VTime date;
    date.year = 2024;
    date.month = 5;
    date.day = 17;
    StoreTime(r.Header().GetBytes() + VRideHeader::kRideDate, date);
}

}  // namespace

// A GPS crossing lies behind its sample by the receiver's delay: 1.65 s at
// 60 km/h, 99 m; a BINS crossing lies at its sample.
TEST_F(WayMarkerSearch, DegreeCrossings) {
    DetectOption use(L"COORDINATES_CORRECTION_GPS", L"Да");
    for (const bool gps : {true, false}) {
        SCOPED_TRACE(gps ? "GPS" : "BINS");
        DetectOption source(L"COORDINATES_CORRECTION_SOURCE", gps ? L"GPS" : L"БИНС");
        MarkerRide ride([gps](RideWriter& r) { WritePositions(r, gps); });
        VDataSet& data = ride.Open();
        if (!gps) {
            ASSERT_TRUE(data.Load(52));
            ASSERT_TRUE(data.Load(53));
        }
        ASSERT_TRUE(data.Load(148));
        const std::deque<VWayMarker>& markers = data.GetWayMarkers().markers;
        ASSERT_EQ(markers.size(), 2u);
        const double shift = gps ? 99 : 0;
        EXPECT_EQ(markers[0].index, 500);
        EXPECT_NEAR(markers[0].abscoord, 10500 - shift, 1e-9);
        EXPECT_EQ(markers[1].index, 3000);
        EXPECT_NEAR(markers[1].abscoord, 13000 - shift, 1e-9);
        for (const VWayMarker& m : markers) {
            EXPECT_EQ(m.type, 8);
            EXPECT_EQ(m.timestamp.year, 2024);
            EXPECT_EQ(m.timestamp.day, 17);
        }
        const VWayMarker& first = markers[0];
        EXPECT_NEAR(first.longitude, 37.1 * kDegree, 1e-6);
        EXPECT_NEAR(first.latitude, (55 + 54 / 60.0 + 0.5 / 3600) * kDegree, 1e-6);
        EXPECT_EQ(first.id, MakeGNSSMarkerId(first.latitude, first.longitude));
        EXPECT_EQ(first.id >> 32, 55 * 3600 + 54 * 60);
    }
}

// No GNSS marker without the option, nor from the GPS channels when the
// source option names BINS.
TEST_F(WayMarkerSearch, DegreeCrossingsTurnedOff) {
    struct Case {
        const wchar_t* use;
        const wchar_t* source;
    };
    for (const Case& c : {Case{L"Нет", L"GPS"}, Case{L"Да", L"БИНС"}}) {
        DetectOption use(L"COORDINATES_CORRECTION_GPS", c.use);
        DetectOption source(L"COORDINATES_CORRECTION_SOURCE", c.source);
        MarkerRide ride([](RideWriter& r) { WritePositions(r, true); });
        EXPECT_TRUE(ride.Markers().empty()) << WStringToUTF8(c.use) << WStringToUTF8(c.source);
    }
}

// A ride running along a whole degree crosses it at every sample; the
// crossings of one id within 30 m are one marker, each way.
TEST_F(WayMarkerSearch, RunningAlongADegree) {
    DetectOption use(L"COORDINATES_CORRECTION_GPS", L"Да");
    DetectOption source(L"COORDINATES_CORRECTION_SOURCE", L"GPS");
    MarkerRide ride([](RideWriter& r) {
        std::vector<double> latitude(kSearchSamples, 55.5 * kDegree), longitude(kSearchSamples, 37.5 * kDegree);
        for (std::size_t i = 1000; i < 1020; ++i) latitude[i] = (i % 2 ? 55.99999 : 56.00001) * kDegree;
        r.Values<double>(GetParameterBlockType(58), latitude);
        r.Values<double>(GetParameterBlockType(59), longitude);
    });
    const std::deque<VWayMarker>& markers = ride.Markers();
    // Ten crossings up and ten down, each at one place with one id.
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(markers[0].index, 1000);
    EXPECT_EQ(markers[1].index, 1001);
    EXPECT_EQ(markers[0].id >> 32, 56 * 3600);
    EXPECT_EQ(markers[1].id >> 32, 56 * 3600 - 1);
}

// The search runs once: a second request, and a new search after the list
// was emptied, give the same markers.
TEST_F(WayMarkerSearch, SecondLoadAddsNothing) {
    DetectOption rfid(L"COORDINATES_CORRECTION_RFID", L"Да");
    MarkerRide ride([](RideWriter& r) {
        VSpalaMarkerList labels;
        labels.Add({300, 77});
        labels.Add({900, 78});
        r.List(labels, 159);
        VOpMarkList marks;
        marks.Add(KmPostMark(700));
        r.List(marks, 21);
    });
    const auto first = Summary(ride.Markers());
    ASSERT_EQ(first.size(), 3u);
    EXPECT_TRUE(ride.data.Load(148));
    EXPECT_EQ(Summary(ride.data.GetWayMarkers().markers), first);
    ride.data.GetWayMarkers().Clear();
    EXPECT_TRUE(ride.data.Load(148));
    EXPECT_EQ(Summary(ride.data.GetWayMarkers().markers), first);
}

// Kilometre numbers the a-priori data skip have no length: the next
// kilometre is the next one listed. Where no kilometre can follow (a list
// counting down), the post is left out.
TEST_F(WayMarkerSearch, KilometreListsWithGaps) {
    struct Case {
        std::vector<VAprinfoKmRecord> kms;
        std::size_t expected;
        std::int64_t id;
        const char* what;
    };
    const Case cases[] = {
        {{calctest::KmOver(10, 10000, 11000, 1000), calctest::KmOver(13, 11000, 12000, 1000)}, 1, 13, "gap"},
        {{calctest::KmOver(13, 10000, 11000, 1000), calctest::KmOver(12, 11000, 12000, 1000)}, 0, 0, "down"},
    };
    for (const Case& c : cases) {
        MarkerRide ride([&c](RideWriter& r) {
            VAprinfo way(1);
            way.absCoordBase = kStart;
            way.absCoordEnd = 12000;
            for (const VAprinfoKmRecord& km : c.kms) way.kmList.Add(km);
            r.List(way, 10);
            VOpMarkList marks;
            marks.Add(KmPostMark(700));
            r.List(marks, 21);
        });
        const std::deque<VWayMarker>& markers = ride.Markers();
        ASSERT_EQ(markers.size(), c.expected) << c.what;
        if (c.expected) {
            EXPECT_EQ(markers[0].id, c.id) << c.what;
        }
    }
}

// Damaged channels: positions and speeds that are no numbers, channels
// shorter than the ride. Nothing breaks; only what can be placed is found.
TEST_F(WayMarkerSearch, DamagedChannels) {
    DetectOption use(L"COORDINATES_CORRECTION_GPS", L"Да");
    MarkerRide ride([](RideWriter& r) {
        std::vector<double> latitude(kSearchSamples, 55.5 * kDegree), longitude(kSearchSamples, 37.5 * kDegree);
        latitude[100] = NAN;
        longitude[200] = INFINITY;
        longitude[300] = 1e300;
        for (std::size_t i = 400; i < kSearchSamples; ++i) latitude[i] = 56.5 * kDegree;
        longitude.resize(3000);
        r.Values<double>(GetParameterBlockType(58), latitude);
        r.Values<double>(GetParameterBlockType(59), longitude);
        std::vector<float> speed(kSearchSamples, 60);
        speed[400] = NAN;
        r.Values<float>(100, speed);
        // A curve whose course channel ends before it does.
        r.Values<std::uint32_t>(13, std::vector<std::uint32_t>(kSearchSamples, 0));
        std::vector<float> curv(kSearchSamples, 0);
        for (std::size_t i = 1000; i < 1400; ++i) curv[i] = 40;
        r.Values<float>(GetParameterBlockType(30), curv);
        r.Values<float>(GetParameterBlockType(26), std::vector<float>(1200, 0.5f));
    });
    const std::deque<VWayMarker>& markers = ride.Markers();
    // The crossing at 400 has no coordinate at its speed; the huge longitude
    // at 300 crosses on its way in and out.
    ASSERT_EQ(markers.size(), 2u);
    EXPECT_EQ(markers[0].index, 300);
    EXPECT_EQ(markers[1].index, 301);
    EXPECT_EQ(markers[0].id & 0xFFFFFFFF, 0) << "no seconds of a longitude out of range";
}
