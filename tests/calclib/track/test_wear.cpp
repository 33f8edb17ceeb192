// The derived wear and gauge parameters of a ride data set, and the sliding
// means: sources by mode and curve side, the rail-type correction and the
// floor at zero, the fallback of the gauge-correction wear, the reduced wear
// and the active gauge, each through VDataSet::Load.
#include <gtest/gtest.h>

#include <functional>

#include "calclib/aprinfofixture.h"
#include "calclib/dataset/dataset.h"
#include "common/test_support.h"
#include "calclib/overstepsupport.h"
#include "calclib/ridefixture.h"
#include "calclib/ridewriter.h"
#include "z7flib/parameterregistry.h"
#include "z7flib/z7support.h"

using namespace z7test;
using calctest::CalcOption;
using calctest::DetectOption;
using calctest::RideWriter;
using calctest::WriteChannel;

namespace {

// Samples on a straight (12000), in a curve of side +1 on rails of type 7
// (12200) and in a curve of side -1 on rails of type 5 (13300, 13350).
class WearRide {
public:
    explicit WearRide(const std::function<void(RideWriter&)>& channels) {
        RideWriter ride(path);
        ride.Coordinates({12000, 12200, 13300, 13350});
        VAprinfo way = calctest::MakeWay();
        ride.List(way, 10);
        ride.Values<std::uint32_t>(13, std::vector<std::uint32_t>(4, 0));
        channels(ride);
    }
    VDataSet& Open() {
        data.Open(VFilePath(W(path)), 1);
        return data;
    }
    testing_support::TempFolder folder;
    std::string path = folder.File("ride.z7f");
    VDataSet data;
};

std::vector<float> ParameterValues(VDataSet& data, std::int32_t code) { return data.GetParameter(code).GetValues(); }

std::vector<bool> Corrupt(VDataSet& data, std::int32_t code) {
    std::vector<bool> flags;
    for (std::size_t i = 0; i < data.GetParameter(code).GetCount(); ++i)
        flags.push_back(data.GetParameter(code).IsCorrupt(i));
    return flags;
}

TEST(DerivedWear, SourcesBySideCorrectionAndFloor) {
    const DetectOption source(L"WEAR_SOURCE", L"ППР");
    const DetectOption p50(L"USE_P50_CORRECTION", L"Да");
    WearRide ride([](RideWriter& r) {
        WriteChannel(r, 70, {1, 4, 6, 9});
        WriteChannel(r, 71, {2, 3, 7, 4.7f});
        WriteChannel(r, 76, {0, 0, 4, 0});
    });
    VDataSet& data = ride.Open();
    ASSERT_TRUE(data.Load(84)) << data.GetErrorText();
    ASSERT_TRUE(data.Load(85)) << data.GetErrorText();
    // Loaded thread: the right rail (71) on side -1, the left (70) on +1;
    // type 5 subtracts 5 (7 -> 2), and 4.7 - 5 = -0.3 becomes 0.
    EXPECT_EQ(ParameterValues(data, 84), (std::vector<float>{0, 4, 2, 0}));
    EXPECT_EQ(ParameterValues(data, 85), (std::vector<float>{0, 3, 1, 4}));
    EXPECT_EQ(Corrupt(data, 84), (std::vector<bool>{false, false, false, false}));
    // The outer edge (72, 73) is missing: curve samples 0 and corrupt.
    ASSERT_TRUE(data.Load(87));
    EXPECT_EQ(ParameterValues(data, 87), (std::vector<float>{0, 0, 0, 0}));
    EXPECT_EQ(Corrupt(data, 87), (std::vector<bool>{false, true, true, true}));
    // Reduced wear: vertical 4 + half of summary 6.
    ASSERT_TRUE(data.Load(89));
    EXPECT_EQ(ParameterValues(data, 89)[2], 7);
    EXPECT_FALSE(data.Load(90));
    EXPECT_EQ(data.GetErrorText(),
              L"Не загружен параметр: Приведенный износ правый (Необходимый параметр не загружен)");
}

TEST(DerivedWear, WithoutCorrectionTheMeasuredValue) {
    const DetectOption source(L"WEAR_SOURCE", L"ППР");
    const DetectOption p50(L"USE_P50_CORRECTION", L"Нет");
    WearRide ride([](RideWriter& r) {
        WriteChannel(r, 70, {1, 4, 6, 9});
        WriteChannel(r, 71, {2, 3, 7, 4.7f});
    });
    VDataSet& data = ride.Open();
    ASSERT_TRUE(data.Load(86));
    EXPECT_EQ(ParameterValues(data, 86), (std::vector<float>{0, 4, 7, 4.7f}));
}

TEST(DerivedWear, GaugeCorrectionFallsBackOnTheStandardSensors) {
    const CalcOption source(L"WIDTH_CORRECTION_WEAR_SOURCE", L"ППР");
    const DetectOption p50(L"USE_P50_CORRECTION", L"Нет");
    WearRide ride([](RideWriter& r) {
        WriteChannel(r, 46, {1, 2, 3, 4});
        WriteChannel(r, 47, {5, 6, 7, 8});
        WriteChannel(r, 70, {9, 9, 9, 9});
    });
    VDataSet& data = ride.Open();
    ASSERT_TRUE(data.Load(88)) << data.GetErrorText();
    // Side -1 takes WEAR_RIGHT, side +1 WEAR_LEFT.
    EXPECT_EQ(ParameterValues(data, 88), (std::vector<float>{0, 2, 7, 8}));

    WearRide bare([](RideWriter&) {});
    VDataSet& none = bare.Open();
    EXPECT_FALSE(none.Load(88));
    EXPECT_EQ(none.GetErrorText(),
              L"Не загружен параметр: Износ для вычисления поправки ШК (Необходимый параметр не загружен)");
}

TEST(DerivedWear, ActiveGaugeCopiesTheChosenChannel) {
    const DetectOption width(L"WIDTH_SOURCE", L"стандарт");
    WearRide ride([](RideWriter& r) { WriteChannel(r, 31, {1520, 1521, 1522, 1523}); });
    VDataSet& data = ride.Open();
    ASSERT_TRUE(data.Load(240));
    EXPECT_EQ(ParameterValues(data, 240), (std::vector<float>{1520, 1521, 1522, 1523}));
    const DetectOption front(L"WIDTH_SOURCE", L"спереди");
    data.GetParameter(240).Unload();
    EXPECT_FALSE(data.Load(240));
}

// A mean that holds data answers true and keeps its values.
TEST(SlidingMeans, SecondRequestKeepsTheMember) {
    const DetectOption instruction(L"INSTRUCTION", L"ЦДИ-436/р");
    testing_support::TempFolder folder;
    const std::string path = folder.File("ride.z7f");
    {
        RideWriter ride(path);
        ride.Coordinates(calctest::CoordinatesFrom(500, 10));
        ride.Values<std::uint32_t>(13, std::vector<std::uint32_t>(10, 0));
        WriteChannel(ride, 29, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9});
        VAprinfo way = calctest::MakeWay();
        ride.List(way, 10);
    }
    VDataSet data;
    data.Open(VFilePath(W(path)), 1);
    ASSERT_TRUE(data.Load(78)) << data.GetErrorText();
    // A 48 m window holds the whole ride of ten metres.
    EXPECT_FLOAT_EQ(data.GetParameter(78).At(3), 4.5);
    data.GetParameter(78).At(3) = 100;
    // The member is usable: a second request answers so, whatever filled
    // it, and keeps its values.
    EXPECT_TRUE(data.Load(78));
    EXPECT_EQ(data.GetParameter(78).At(3), 100);
    EXPECT_TRUE(data.IsLoaded(78));
    ASSERT_TRUE(data.Load(121));
    data.GetParameter(121).At(2) = 7;
    EXPECT_TRUE(data.Load(121));
    EXPECT_EQ(data.GetParameter(121).At(2), 7);
    EXPECT_TRUE(data.Load(123));
}

}  // namespace
