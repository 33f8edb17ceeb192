// The chainage correction by way markers: binding the ride's markers to the
// a-priori ones, the offsets, kinds and texts it records, the correction
// lines and how a new one takes over, and code 149 of the data set.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "calclib/aprinfofixture.h"
#include "baselib/text.h"
#include "calclib/dataset/coordinatescorrection.h"
#include "calclib/dataset/dataset.h"
#include "common/test_support.h"
#include "calclib/markersupport.h"
#include "calclib/overstepsupport.h"
#include "calclib/ridewriter.h"
#include "z7flib/parameterregistry.h"
#include "z7flib/z7support.h"
#include "calclib/dataset/marklists.h"

using calctest::DetectOption;
using calctest::WayMarker;

namespace {

constexpr std::uint64_t kAll = ~std::uint64_t{0};

VAprinfo WithMarkers(std::initializer_list<VWayMarker> markers, std::initializer_list<VWayMarker> passport = {}) {
    VAprinfo aprinfo(1);
    aprinfo.markers.markers = markers;
    aprinfo.markers_passport.markers = passport;
    return aprinfo;
}

// The offsets of the bindings, by measured coordinate.
std::vector<std::pair<double, double>> Deviations(const VCoordinatesCorrection& correction) {
    std::vector<std::pair<double, double>> deviations;
    for (const point_t& p : correction.GetDeviations()) deviations.emplace_back(p.x, p.y);
    return deviations;
}

using Pairs = std::vector<std::pair<double, double>>;

}  // namespace

// Nothing to bind to: each marker is logged, and no result is recorded.
TEST(CoordinatesCorrection, EmptyApriori) {
    testing_support::LogCapture log;
    VCoordinatesCorrection correction;
    correction.Init(VAprinfo(1), kAll, kAll);
    correction.Bind(WayMarker(1, 12, 1000));
    correction.Bind(WayMarker(2, 1000, 1500));
    correction.Finish();
    EXPECT_TRUE(correction.GetDeviations().empty());
    EXPECT_TRUE(correction.GetKinds().empty());
    EXPECT_TRUE(correction.GetTexts().empty());
    EXPECT_TRUE(correction.GetLines().empty());
    EXPECT_EQ(correction.GetCorrection(1000), 0);
    EXPECT_EQ(log.Lines(4), (std::vector<std::wstring>{
                                L"Маркер: [км столб 0xc с координатой 1000 м]. Не найдено соответствие в базе.",
                                L"Маркер: [начало кривой 0x3e8 с координатой 1500 м]. Не найдено соответствие в базе."}));
}

// With NO_CORRECTION_DELAY the first RFID binding corrects everything by its
// offset at once, so that a curve 105 m from its a-priori start still
// matches; without it the curve finds no partner.
TEST(CoordinatesCorrection, FirstRfidTakesEffectAtOnce) {
    for (const bool delay : {false, true}) {
        SCOPED_TRACE(delay ? "with the delay" : "at once");
        DetectOption option(L"NO_CORRECTION_DELAY", delay ? L"Нет" : L"Да");
        VCoordinatesCorrection correction;
        correction.Init(WithMarkers({WayMarker(5, 7, 500, L"база"), WayMarker(2, 1000, 1000, L"база")}), kAll, kAll);
        correction.Bind(WayMarker(5, 7, 512.5));
        if (delay) {
            EXPECT_TRUE(correction.GetLines().empty());
        } else {
            for (double x : {0.0, 512.5, 5000.0}) EXPECT_DOUBLE_EQ(correction.GetCorrection(x), 12.5);
        }
        correction.Bind(WayMarker(2, 1000, 1105));
        EXPECT_EQ(Deviations(correction), (delay ? Pairs{{512.5, 12.5}} : Pairs{{512.5, 12.5}, {1105, 105}}));
        if (!delay) {
            EXPECT_EQ(correction.GetKinds(), (std::deque<std::wstring>{L"RFID", L"НК"}));
            EXPECT_EQ(correction.GetSources(), (std::deque<std::wstring>{L"база", L"база"}));
        }
    }
}

// The passport list is searched before the other one; a partner bound
// already is not bound again.
TEST(CoordinatesCorrection, PartnersInListOrderAndOnce) {
    DetectOption option(L"NO_CORRECTION_DELAY", L"Нет");
    testing_support::LogCapture log;
    VCoordinatesCorrection correction;
    correction.Init(WithMarkers({WayMarker(1, 12, 12010, L"база"), WayMarker(2, 1000, 1000, L"база")},
                                {WayMarker(1, 12, 12000, L"паспорт")}),
                    kAll, kAll);
    correction.Bind(WayMarker(1, 12, 12004));
    correction.Bind(WayMarker(2, 1100, 1010));
    correction.Bind(WayMarker(2, 900, 1050));
    EXPECT_EQ(Deviations(correction), (Pairs{{12004, 4}, {1010, 10}}));
    EXPECT_EQ(correction.GetSources(), (std::deque<std::wstring>{L"паспорт", L"база"}));
    const std::vector<std::wstring> lines = log.Lines(4);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], L"Привязка: [км столб 0xc с координатой 12004 м] к [км столб 0xc с координатой 12000 м]. "
                        L"Поправка: 4.00 м [4.00]");
    EXPECT_EQ(lines[2], L"Привязка: [начало кривой 0x384 с координатой 1050 м] к [начало кривой 0x3e8 с координатой "
                        L"1000 м]. Маркер уже использован");
}

// An a-priori marker without a coordinate has no place to bind to: the
// next one that matches is the partner, and nothing counts as used by it.
TEST(CoordinatesCorrection, AprioriMarkerWithoutCoordinate) {
    DetectOption option(L"NO_CORRECTION_DELAY", L"Нет");
    VCoordinatesCorrection correction;
    correction.Init(WithMarkers({WayMarker(1, 12, NAN), WayMarker(1, 12, 12000), WayMarker(5, 3, INFINITY)}), kAll,
                    kAll);
    correction.Bind(WayMarker(1, 12, 12004));
    correction.Bind(WayMarker(5, 3, 13000));
    EXPECT_EQ(Deviations(correction), (Pairs{{12004, 4}}));
}

// Kilometre posts and GNSS points leave a text with the residual rounded
// half up; the kinds name every bound type.
TEST(CoordinatesCorrection, BindingTexts) {
    DetectOption option(L"NO_CORRECTION_DELAY", L"Нет");
    VCoordinatesCorrection correction;
    correction.Init(WithMarkers({WayMarker(1, 11, 11000), WayMarker(1, 12, 12000), WayMarker(8, 3, 13000), WayMarker(5, 4, 14000),
                                 WayMarker(3, 500, 15000)}),
                    kAll, kAll);
    for (const VWayMarker& m :
         {WayMarker(1, 11, 11012.5), WayMarker(1, 12, 11997.5), WayMarker(8, 3, 13000.4), WayMarker(5, 4, 14003), WayMarker(3, 500, 15001)})
        correction.Bind(m);
    EXPECT_EQ(correction.GetKinds(), (std::deque<std::wstring>{L"КМ", L"КМ", L"GNSS", L"RFID", L"КК"}));
    EXPECT_EQ(correction.GetTexts(), (VCoordinatesCorrection::Texts{{11012.5, L"Привязка Км: 13 м"},
                                                                     {11997.5, L"Привязка Км: -2 м"},
                                                                     {13000.4, L"Привязка ГНСС: 0 м"}}));
}

// Finish fits one line over all points only when there are more than 8.
TEST(CoordinatesCorrection, FinishNeedsNinePoints) {
    DetectOption option(L"NO_CORRECTION_DELAY", L"Нет");
    for (const int count : {8, 9}) {
        VAprinfo aprinfo(1);
        for (int i = 0; i < count; ++i) aprinfo.markers.markers.push_back(WayMarker(1, i, 1000.0 * i));
        VCoordinatesCorrection correction;
        correction.Init(aprinfo, kAll, kAll);
        for (int i = 0; i < count; ++i) correction.Bind(WayMarker(1, i, 1000.0 * i + 3));
        EXPECT_TRUE(correction.GetLines().empty()) << "no line while binding with the data set's counts";
        correction.Finish();
        EXPECT_EQ(correction.GetLines().size(), count == 9 ? 1u : 0u) << count;
        EXPECT_NEAR(correction.GetCorrection(4500), count == 9 ? 3 : 0, 1e-6) << count;
    }
}

// With three points kept, a new line 4 m above the old correction where it
// takes over leaves the correction there unchanged and closes on the line:
// 4/e, about 1.47 m, below it 1000 m on.
TEST(CoordinatesCorrection, NewLineTakesOverSmoothly) {
    DetectOption delay(L"NO_CORRECTION_DELAY", L"Нет");
    DetectOption sliding(L"NO_ALL_MARKERS", L"Да");
    VCoordinatesCorrection correction;
    correction.Init(WithMarkers({WayMarker(5, 1, 1000), WayMarker(5, 2, 1100), WayMarker(5, 3, 1200), WayMarker(5, 4, 1295.2)}),
                    3, 3);
    correction.Bind(WayMarker(5, 1, 1000));
    correction.Bind(WayMarker(5, 2, 1100));
    EXPECT_TRUE(correction.GetLines().empty());
    correction.Bind(WayMarker(5, 3, 1200));
    ASSERT_EQ(correction.GetLines().size(), 1u);
    EXPECT_EQ(correction.GetJump(), 0);
    correction.Bind(WayMarker(5, 4, 1300));
    ASSERT_EQ(correction.GetLines().size(), 2u);
    EXPECT_EQ(correction.GetPoints().size(), 3u);
    EXPECT_EQ(correction.GetPoints().front().x, 1100);
    const line_t& line = correction.GetLines().back();
    EXPECT_NEAR(line.GetY(1300), 4.0, 1e-9);
    EXPECT_NEAR(correction.GetJump(), 4.0, 1e-9);
    EXPECT_EQ(correction.GetJumpCoord(), 1300);
    EXPECT_NEAR(correction.GetCorrection(1300), 0, 1e-9);
    EXPECT_NEAR(line.GetY(2300) - correction.GetCorrection(2300), 1.4715, 1e-4);
    EXPECT_NEAR(line.GetY(300) - correction.GetCorrection(300), 1.4715, 1e-4);
}

// Init and Clear leave nothing of the last run: the same markers bind again.
TEST(CoordinatesCorrection, InitKeepsNothing) {
    DetectOption option(L"NO_CORRECTION_DELAY", L"Да");
    const VAprinfo aprinfo = WithMarkers({WayMarker(1, 12, 12000)});
    VCoordinatesCorrection correction;
    for (int run = 0; run < 2; ++run) {
        correction.Init(aprinfo, kAll, kAll);
        correction.Bind(WayMarker(1, 12, 12006));
        EXPECT_EQ(Deviations(correction), (Pairs{{12006, 6}})) << run;
        EXPECT_EQ(correction.GetLines().size(), 1u) << run;
        EXPECT_EQ(correction.GetTexts().size(), 1u) << run;
    }
    correction.Clear();
    EXPECT_TRUE(correction.GetDeviations().empty());
    EXPECT_TRUE(correction.GetLines().empty());
    EXPECT_EQ(correction.GetMaxPoints(), kAll);
    correction.Bind(WayMarker(1, 12, 12006));
    EXPECT_TRUE(correction.GetDeviations().empty()) << "no a-priori markers after Clear";
}

// Code 149 binds the ride's markers to those of its a-priori data on every
// request and answers false without a text of its own.
TEST(CoordinatesCorrection, DataSetCode) {
    DetectOption option(L"NO_CORRECTION_DELAY", L"Да");
    testing_support::TempFolder folder;
    const std::string path = folder.File("ride.z7f");
    {
        calctest::RideWriter ride(path);
        ride.Coordinates(calctest::CoordinatesFrom(10000, 3000));
        VAprinfo way = calctest::MakeWay();
        way.markers.markers = {WayMarker(1, 11, 11000, L"база"), WayMarker(1, 12, 12000, L"база")};
        ride.List(way, 10);
        VOpMarkList marks;
        for (std::uint64_t index : {1012, 2015}) {
            VOpMark mark;
            mark.index = index;
            mark.flags[6] = true;
            marks.Add(mark);
        }
        ride.List(marks, 21);
    }
    VDataSet data;
    data.Open(VFilePath(z7test::W(path)), 1);
    std::wstring first;
    for (int request = 0; request < 2; ++request) {
        EXPECT_FALSE(data.Load(149));
        // The text is what the missing channels of the markers left.
        if (request == 0) first = data.GetErrorText();
        EXPECT_EQ(data.GetErrorText(), first);
        EXPECT_EQ(first.find(GetParameterDescription(149)), std::wstring::npos) << WStringToUTF8(first);
        EXPECT_FALSE(data.IsLoaded(149));
        EXPECT_TRUE(data.IsLoaded(148));
        const VCoordinatesCorrection& correction = data.GetCoordinatesCorrection();
        EXPECT_EQ(Deviations(correction), (Pairs{{11012, 12}, {12015, 15}})) << request;
        EXPECT_EQ(correction.GetTexts(), (VCoordinatesCorrection::Texts{{11012, L"Привязка Км: 12 м"},
                                                                         {12015, L"Привязка Км: 3 м"}}));
    }
}
