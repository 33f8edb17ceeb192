// Ballast and side wear through the ride data set: the filling of the
// sleeper boxes, the arm and filling oversteps with their bounds, runs open
// at the end of the ride, the ballast state at the sleepers, and the side
// wear of the non-working edge.
#include <gtest/gtest.h>

#include <functional>

#include "calclib/aprinfofixture.h"
#include "baselib/text.h"
#include "calclib/dataset/dataset.h"
#include "calclib/track/extwear.h"
#include "common/test_support.h"
#include "calclib/overstepsupport.h"
#include "calclib/ridefixture.h"
#include "calclib/ridewriter.h"
#include "z7flib/parameterregistry.h"
#include "z7flib/z7support.h"
#include "calclib/dataset/marklists.h"
#include "calclib/oversteps/overstepresults.h"
#include "calclib/track/ballast.h"

using namespace z7test;
using calctest::CalcOption;
using calctest::RideWriter;
using calctest::WriteChannel;

namespace {

class BallastRide {
public:
    BallastRide(const std::vector<double>& coords, const std::function<void(RideWriter&)>& more) {
        RideWriter ride(path);
        ride.Coordinates(coords);
        ride.Values<std::uint32_t>(13, std::vector<std::uint32_t>(coords.size(), 0));
        more(ride);
    }
    VDataSet& Open() {
        data.Open(VFilePath(W(path)), 1);
        return data;
    }
    testing_support::TempFolder folder;
    std::string path = folder.File("ride.z7f");
    VDataSet data;
};

const std::vector<double> kCoords = {0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5, 4.0, 4.5, 5.0, 5.5, 6.01, 6.5, 7.0, 8.5};
// A run of 1.0 m, one exactly at the threshold, one of 1.01 m and one
// reaching the last sample.
const std::vector<float> kArm = {500, 500, 399.9f, 399.9f, 399.9f, 500, 400,    400,
                                 400, 500, 399.9f, 399.9f, 399.9f, 500, 399.9f, 399.9f};

TEST(BallastArm, RunsLongerThanOneMetreBelowTheThreshold) {
    const CalcOption threshold(L"BALLAST_ARM_THRESHOLD", L"400");
    BallastRide ride(kCoords, [](RideWriter& r) { WriteChannel(r, 229, kArm); });
    VDataSet& data = ride.Open();
    ASSERT_TRUE(data.Load(152)) << data.GetErrorText();
    const auto& oversteps = data.GetSideOversteps(152).oversteps;
    ASSERT_EQ(oversteps.size(), 2u);
    EXPECT_DOUBLE_EQ(oversteps[0]->start, 5.0);
    EXPECT_DOUBLE_EQ(oversteps[0]->end, 6.01);
    EXPECT_EQ(oversteps[0]->value, 400);
    EXPECT_EQ(oversteps[0]->type, 10063u);
    EXPECT_EQ(oversteps[0]->side, -1);
    EXPECT_EQ(oversteps[0]->length, 1);
    // The run open at the last sample is judged as well.
    EXPECT_DOUBLE_EQ(oversteps[1]->end, 8.5);
    EXPECT_FALSE(data.Load(153));
    // The missing channel's own text stays.
    EXPECT_EQ(data.GetErrorText(), std::wstring(L"Не загружен параметр: ") + GetParameterDescription(230) +
                                       L" (Отсутствует блок данных в файле)");
}

// The arm's oversteps are placed on the a-priori way whether or not the
// a-priori data were loaded before: on the 1030 m kilometre 12, a run about
// 13 011 m is 12 km 1011 m, with the speeds of that place.
TEST(BallastArm, PlacedOnTheWayWhateverWasLoadedBefore) {
    const CalcOption threshold(L"BALLAST_ARM_THRESHOLD", L"400");
    std::vector<double> coords;
    for (double x = 13000; x <= 13020; x += 0.5) coords.push_back(x);
    std::vector<float> arm(coords.size(), 500);
    for (std::size_t i = 20; i < 26; ++i) arm[i] = 300;
    auto write = [&](RideWriter& r, VAprinfo&) { WriteChannel(r, 229, arm); };
    calctest::RideFixture alone(coords, write), after(coords, write);
    VDataSet& first = alone.Open();
    ASSERT_TRUE(first.Load(152)) << first.GetErrorText();
    VDataSet& second = after.Open();
    ASSERT_TRUE(second.Load(1)) << second.GetErrorText();
    ASSERT_TRUE(second.Load(152)) << second.GetErrorText();
    const auto& a = first.GetSideOversteps(152).oversteps;
    const auto& b = second.GetSideOversteps(152).oversteps;
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(a[0]->wayCoord.km, 12);
    EXPECT_EQ(a[0]->wayCoord.m, b[0]->wayCoord.m);
    EXPECT_EQ(a[0]->GetDescription(), b[0]->GetDescription());
    EXPECT_EQ(a[0]->spdPrk.GetMax(), 70);
    EXPECT_EQ(a[0]->spdPrk.GetMax(), b[0]->spdPrk.GetMax());
}

TEST(BallastDepth, PercentFromEitherChannelAndItsOversteps) {
    // 230 mm of depth gives (180 + 50) x 100 / 230 = 100 %; 460 mm 50 %.
    std::vector<float> depth(kCoords.size(), 230);
    for (std::size_t i = 10; i < 13; ++i) depth[i] = 460;
    BallastRide ride(kCoords, [&](RideWriter& r) { WriteChannel(r, 232, depth); });
    VDataSet& data = ride.Open();
    ASSERT_TRUE(data.Load(232));
    data.GetParameter(232).GetCorrupt()->Set(1, true);
    ASSERT_TRUE(data.Load(138)) << data.GetErrorText();
    const VParameter& percent = data.GetParameter(138);
    EXPECT_EQ(percent.At(0), 100);
    EXPECT_EQ(percent.At(11), 50);
    // The only channel corrupt: 0 and corrupt.
    EXPECT_EQ(percent.At(1), 0);
    EXPECT_TRUE(percent.IsCorrupt(1));
    ASSERT_TRUE(data.Load(154));
    const auto& oversteps = data.GetBallastDepthOversteps().oversteps;
    ASSERT_EQ(oversteps.size(), 1u);
    EXPECT_EQ(oversteps[0]->type, 10065u);
    EXPECT_EQ(oversteps[0]->norma, 75);
    EXPECT_EQ(oversteps[0]->value, 50);

    BallastRide none(kCoords, [](RideWriter&) {});
    EXPECT_FALSE(none.Open().Load(138));
}

TEST(SleeperList, InnerSleepersOnly) {
    const struct {
        const char* what;
        std::vector<std::int64_t> sleepers;
        std::size_t count;
    } cases[] = {
        {"two sleepers", {3, 8}, 0},
        {"three", {2, 5, 9}, 1},
        // The inner sleeper at the last sample has no neighbour there.
        {"inner at the last sample", {2, 15, 15}, 0},
    };
    for (const auto& c : cases) {
        std::vector<double> coords(16);
        for (std::size_t i = 0; i < 16; ++i) coords[i] = 10000 + static_cast<double>(i);
        BallastRide ride(coords, [&](RideWriter& r) {
            VAprinfo way = calctest::MakeWay();
            r.List(way, 10);
            r.Values<std::uint32_t>(211, std::vector<std::uint32_t>(16, 3));
            WriteChannel(r, 229, std::vector<float>(16, 350));
            VUgonList sleepers;
            for (std::int64_t i : c.sleepers) sleepers.Add(VUgon{i, 0, false});
            EXPECT_TRUE(sleepers.Save(r.File(), 277));
        });
        VDataSet& data = ride.Open();
        ASSERT_TRUE(data.Load(177)) << c.what << " " << data.GetErrorText();
        const auto& sleepers = data.GetSleeperList().GetSleepers();
        ASSERT_EQ(sleepers.size(), c.count) << c.what;
        if (c.count == 1) {
            EXPECT_EQ(sleepers[0].absCoord, 10005);
            EXPECT_EQ(sleepers[0].armLeft, 350);
            EXPECT_EQ(sleepers[0].armRight, 600);
            EXPECT_EQ(sleepers[0].depthBefore, 250);
            EXPECT_EQ(sleepers[0].sleeperType, 2);
            EXPECT_EQ(sleepers[0].dpp, 3u);
        }
    }
}

// Coordinates that fall back (a damaged ride) put the sleepers in order of
// their coordinates, equal ones in the order of the marks.
TEST(SleeperList, SleepersInOrderOfTheirCoordinates) {
    std::vector<double> coords(16);
    for (std::size_t i = 0; i < 16; ++i) coords[i] = 10000 + static_cast<double>(i);
    coords[10] = 10002.5;
    coords[12] = 10005;
    BallastRide ride(coords, [&](RideWriter& r) {
        VAprinfo way = calctest::MakeWay();
        r.List(way, 10);
        r.Values<std::uint32_t>(211, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15});
        VUgonList sleepers;
        for (std::int64_t i : {1, 5, 10, 12, 14}) sleepers.Add(VUgon{i, 0, false});
        EXPECT_TRUE(sleepers.Save(r.File(), 277));
    });
    VDataSet& data = ride.Open();
    ASSERT_TRUE(data.Load(177)) << data.GetErrorText();
    std::vector<std::pair<double, std::uint32_t>> order;
    for (const VSleeper& s : data.GetSleeperList().GetSleepers()) order.emplace_back(s.absCoord, s.dpp);
    const std::vector<std::pair<double, std::uint32_t>> expected = {{10002.5, 10}, {10005, 5}, {10005, 12}};
    EXPECT_EQ(order, expected);
}

TEST(SideWear, RunsAtTheThresholdAcrossCorruptSamples) {
    const CalcOption threshold(L"EXT_WEAR_THRESHOLD", L"15");
    const std::vector<double> coords = {0, 1, 2, 3, 4, 5, 6, 7};
    BallastRide ride(coords, [&](RideWriter& r) { WriteChannel(r, 73, {15, 2, 16, 3, 17, 14, 10, 16}); });
    VDataSet& data = ride.Open();
    ASSERT_TRUE(data.Load(73));
    // Sample 3 corrupt: neither closes nor extends the run 2 .. 4.
    data.GetParameter(73).GetCorrupt()->Set(3, true);
    ASSERT_TRUE(data.Load(151)) << data.GetErrorText();
    const auto& oversteps = data.GetSideOversteps(151).oversteps;
    ASSERT_EQ(oversteps.size(), 3u);
    EXPECT_EQ(oversteps[0]->length, 0);
    EXPECT_EQ(oversteps[0]->minValue, 15);
    EXPECT_DOUBLE_EQ(oversteps[1]->start, 2);
    EXPECT_DOUBLE_EQ(oversteps[1]->end, 4);
    EXPECT_DOUBLE_EQ(oversteps[1]->GetMeanValue(), 16.5);
    EXPECT_EQ(oversteps[1]->value, 17);
    // The run at the last sample is reported too.
    EXPECT_EQ(oversteps[2]->GetDescription(), L"10015 / 16.0");
}

TEST(SideWear, UnreadableThresholdIsReported) {
    const CalcOption threshold(L"EXT_WEAR_THRESHOLD", L"15 мм");
    const std::vector<double> coords = {0, 1, 2};
    BallastRide ride(coords, [&](RideWriter& r) { WriteChannel(r, 73, {15, 16, 17}); });
    VDataSet& data = ride.Open();
    EXPECT_FALSE(data.Load(151));
    const std::string text = WStringToUTF8(data.GetErrorText());
    EXPECT_EQ(text.rfind("Не загружен параметр: " + WStringToUTF8(GetParameterDescription(151)), 0), 0u) << text;
    EXPECT_NE(text.find("Некорректное значение 15 мм"), std::string::npos) << text;
    EXPECT_FALSE(data.IsLoaded(151));
    EXPECT_FALSE(data.GetSideOversteps(151).loaded);
}

}  // namespace
