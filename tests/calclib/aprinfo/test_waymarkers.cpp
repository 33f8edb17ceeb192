// Way markers: when two markers are one, their texts and GNSS ids, which
// markers a list takes, and the index that finds the first match of a list.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>

#include "baselib/text.h"
#include "calclib/aprinfo/waymarkers.h"
#include "calclib/markersupport.h"
#include "calclib/overstepsupport.h"

namespace {

using calctest::kDegree;

// Builds a marker with its position, which calctest::WayMarker does not take. The matching tests
// pass angles in radians, as multiples of kDegree; markers matched by id or coordinate leave them
// 0.
VWayMarker PlacedMarker(std::int32_t type, std::int64_t id, double abscoord, double latitude = 0, double longitude = 0) {
    VWayMarker marker = calctest::WayMarker(type, id, abscoord);
    marker.latitude = latitude;
    marker.longitude = longitude;
    return marker;
}

// About 1.11 m of latitude per 1e-5 degree.
constexpr double kLat = 55.5 * kDegree, kLon = 37.5 * kDegree, kMetre = 1e-5 / 1.11 * kDegree;

}  // namespace

TEST(WayMarker, Matches) {
    struct Case {
        VWayMarker listed, added;
        bool matches;
        const char* what;
    };
    // The percentages are the difference of the two angles over their mean: 1000 and 1100 would
    // differ by 9.5 %, 1000 and 1200 by 18 %, 1000 and 1300 by 26 %. The distance limit is strict,
    // so exactly 100 m apart is already two curves. Switches and markers without a type do not
    // match even an identical marker.
    const Case cases[] = {
        {PlacedMarker(1, 12, 100), PlacedMarker(1, 12, 5000), true, "kilometre posts by id, wherever they are"},
        {PlacedMarker(1, 12, 100), PlacedMarker(1, 13, 100), false, "kilometre posts of other ids"},
        {PlacedMarker(5, 77, 100), PlacedMarker(5, 77, 900), true, "RFID labels by id"},
        {PlacedMarker(5, 77, 100), PlacedMarker(5, 78, 100), false, "RFID labels of other ids"},
        {PlacedMarker(2, 1000, 100), PlacedMarker(2, 1200, 190), true, "curve starts 18 % and 90 m apart"},
        {PlacedMarker(3, 1000, 100), PlacedMarker(3, 1200, 190), true, "curve ends 18 % and 90 m apart"},
        {PlacedMarker(2, 1000, 100), PlacedMarker(2, 1300, 190), false, "curve starts 26 % apart"},
        {PlacedMarker(2, 1000, 100), PlacedMarker(2, -1000, 100), false, "curves of opposite turns"},
        {PlacedMarker(2, -1000, 100), PlacedMarker(2, -1200, 100), true, "left curves 18 % apart"},
        {PlacedMarker(2, 1000, 100), PlacedMarker(2, 1000, 200), false, "curve starts 100 m apart"},
        {PlacedMarker(2, 1000, 100), PlacedMarker(2, 1000, 199.9), true, "curve starts just under 100 m apart"},
        {PlacedMarker(2, 1000, 100), PlacedMarker(3, 1000, 100), false, "a start and an end"},
        {PlacedMarker(8, 9, 0, kLat, kLon), PlacedMarker(8, 9, 500, kLat + 20 * kMetre, kLon), true, "GNSS points 20 m apart"},
        {PlacedMarker(8, 9, 0, kLat, kLon), PlacedMarker(8, 9, 0, kLat + 40 * kMetre, kLon), false, "GNSS points 40 m apart"},
        {PlacedMarker(8, 9, 0, kLat, kLon), PlacedMarker(8, 10, 0, kLat, kLon), false, "GNSS points of other ids"},
        {PlacedMarker(6, 9, 0, kLat, kLon), PlacedMarker(6, 9, 0, kLat, kLon), true, "latitudes"},
        {PlacedMarker(4, 1, 0), PlacedMarker(4, 1, 0), false, "switches never"},
        {PlacedMarker(0, 1, 0), PlacedMarker(0, 1, 0), false, "no type never"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.listed.Matches(c.added), c.matches) << c.what;
}

TEST(WayMarker, Descriptions) {
    struct Case {
        VWayMarker marker;
        std::wstring text;
    };
    // Ids are printed as 64-bit hexadecimal numbers, so -1000 appears in two's complement and the
    // RFID id above 32 bits is not cut. Coordinates are rounded to whole metres: 99.7 and 100.2
    // both give 100. Types 6 to 8 add the stored angles with six decimals, and an unknown type
    // gives an empty text.
    const Case cases[] = {
        {PlacedMarker(1, 12, 12345.6), L"км столб 0xc с координатой 12346 м"},
        {PlacedMarker(2, -1000, 100.2), L"начало кривой 0xfffffffffffffc18 с координатой 100 м"},
        {PlacedMarker(3, 1000, 99.7), L"конец кривой 0x3e8 с координатой 100 м"},
        {PlacedMarker(4, 1, 5), L"стрелка"},
        {PlacedMarker(5, (std::int64_t(1) << 40) + 255, 7), L"Метка RFID 0x100000000ff с координатой 7 м"},
        {PlacedMarker(6, 1, 5, 0.5, 0.25), L"Широта 0x1 с координатой 5 м [0.500000 0.250000]"},
        {PlacedMarker(7, 2, 5, 0.5, 0.25), L"Долгота 0x2 с координатой 5 м [0.500000 0.250000]"},
        {PlacedMarker(8, 3, 5, 0.5, -0.25), L"ГНСС 0x3 с координатой 5 м [0.500000 -0.250000]"},
        {PlacedMarker(9, 3, 5), L""},
    };
    for (const Case& c : cases) EXPECT_EQ(c.marker.GetDescription(), c.text) << WStringToUTF8(c.text);
}

// Whole seconds of each absolute angle, the latitude's above the longitude's.
TEST(WayMarker, GnssIds) {
    // Fractions of a second are dropped, not rounded: 55° 30' 15.7" gives 198000 + 1800 + 15 =
    // 199815. The longitude is negative to show that its sign is lost, and gives 133200 + 2160 =
    // 135360.
    const double latitude = (55 + 30 / 60.0 + 15.7 / 3600) * kDegree;
    const double longitude = -(37 + 36 / 60.0 + 0.2 / 3600) * kDegree;
    EXPECT_EQ(MakeGNSSMarkerId(latitude, longitude), (std::int64_t(199815) << 32) | 135360);
    EXPECT_EQ(MakeGNSSMarkerId(0, 0), 0);
    // Positions that are no numbers count no seconds.
    EXPECT_EQ(MakeGNSSMarkerId(NAN, INFINITY), 0);
}

TEST(WayMarkerList, AddTakesAcceptedNewMarkers) {
    struct Case {
        const wchar_t* rfid;
        const wchar_t* gps;
        std::size_t expected;
        const char* what;
    };
    // Of the twelve markers below, the second post, the curve start of 1100, the second RFID label
    // and the second type 8 marker repeat earlier ones. That leaves one post, one start and one
    // end, then one RFID label and three GNSS markers if their options allow. The switch is
    // refused under every setting.
    const Case cases[] = {
        {L"Нет", L"Нет", 3, "posts and curves only"},
        {L"Да", L"Нет", 4, "and RFID labels"},
        {L"Нет", L"Да", 6, "and GNSS markers"},
        {L"Да", L"Да", 7, "all but the switch"},
    };
    for (const Case& c : cases) {
        // Both options must stay alive through the additions, since they decide what Add accepts.
        calctest::DetectOption rfid(L"COORDINATES_CORRECTION_RFID", c.rfid);
        calctest::DetectOption gps(L"COORDINATES_CORRECTION_GPS", c.gps);
        VWayMarkerList list;
        for (const VWayMarker& marker :
             {PlacedMarker(1, 12, 100), PlacedMarker(1, 12, 900), PlacedMarker(2, 1000, 100), PlacedMarker(3, 1000, 300),
              PlacedMarker(2, 1100, 150), PlacedMarker(4, 1, 0), PlacedMarker(5, 7, 10), PlacedMarker(5, 7, 10), PlacedMarker(6, 1, 0),
              PlacedMarker(7, 1, 0), PlacedMarker(8, 1, 0), PlacedMarker(8, 1, 0)})
            list.Add(marker);
        EXPECT_EQ(list.markers.size(), c.expected) << c.what;
        EXPECT_EQ(list.markers[0].abscoord, 100) << "the first of equal markers stays";
        // Adding markers does not by itself mark the list as loaded.
        EXPECT_FALSE(list.loaded);
    }
}

// The index answers what a walk over the list in order answers: the first
// marker that matches, over a list of every type with many near ids and
// coordinates.
TEST(WayMarkerIndex, FindsTheFirstMatchOfTheList) {
    std::deque<VWayMarker> list;
    // A fixed seed makes every run compare the same markers.
    std::uint32_t seed = 12345;
    const auto next = [&seed](std::uint32_t range) {
        // Unsigned arithmetic wraps at 32 bits as intended; the low eight bits are dropped because
        // they repeat quickly in such a generator.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 8) % range;
    };
    const auto randomMarker = [&] {
        const std::int32_t type = static_cast<std::int32_t>(next(9));
        // The cast comes before the subtraction so that ids below 300 turn negative instead of
        // wrapping. Curve angles run from -300 to 299, while other types have just six ids, so
        // that many markers match.
        const std::int64_t id = (type == 2 || type == 3) ? std::int64_t(next(600)) - 300 : next(6);
        return PlacedMarker(type, id, next(2000), kLat + next(60) * kMetre, kLon);
    };
    for (int i = 0; i < 300; ++i) list.push_back(randomMarker());
    // Built once the list is complete, so it covers all 300 markers.
    const VWayMarkerIndex index(list);
    int matched = 0;
    for (int i = 0; i < 1000; ++i) {
        const VWayMarker query = randomMarker();
        std::optional<std::size_t> walked;
        // The walk stops at the first match, which is the answer the index has to give even when
        // later markers match too.
        for (std::size_t k = 0; k < list.size() && !walked; ++k)
            if (list[k].Matches(query)) walked = k;
        // Compares the optionals whole, so a query without a match must find nothing in the index
        // either.
        EXPECT_EQ(index.FindFirstMatch(query), walked) << "query " << i;
        matched += walked.has_value();
    }
    // Guards the test itself: if nearly all queries found nothing, the two searches would agree
    // without proving much.
    EXPECT_GT(matched, 200) << "the queries hardly ever match: the comparison shows little";
    EXPECT_FALSE(VWayMarkerIndex().FindFirstMatch(PlacedMarker(1, 1, 0)));
}
