// The gauge difference under load through the ride data set: the spread and
// the standard deviation of the gauge channels' window means, channels left
// out for corrupt samples or by the option, and too few channels.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "calclib/dataset.h"
#include "common/test_support.h"
#include "overstepsupport.h"
#include "ridewriter.h"
#include "z7flib/parameterregistry.h"
#include "z7flib/z7support.h"

using namespace z7test;
using calctest::CalcOption;
using calctest::RideWriter;

namespace {

constexpr std::size_t kSamples = 41;

class GaugeRide {
public:
    explicit GaugeRide(std::initializer_list<std::pair<std::int32_t, float>> channels) {
        RideWriter ride(path);
        ride.Coordinates(calctest::CoordinatesFrom(0, kSamples));
        ride.Values<std::uint32_t>(13, std::vector<std::uint32_t>(kSamples, 0));
        for (const auto& [code, value] : channels)
            ride.Values<float>(GetParameterBlockType(code), std::vector<float>(kSamples, value));
    }
    VDataSet& Open() {
        data.Open(VFilePath(W(path)), 1);
        return data;
    }
    testing_support::TempFolder folder;
    std::string path = folder.File("ride.z7f");
    VDataSet data;
};

TEST(GaugeDifference, SpreadAndDeviationOfTheChannelMeans) {
    const CalcOption ppr(L"DIFF_WIDTH_USE_PPR", L"Нет");
    GaugeRide ride({{31, 1520}, {32, 1523}, {33, 1526}, {65, 1600}});
    VDataSet& data = ride.Open();
    ASSERT_TRUE(data.Load(33));
    data.GetParameter(33).GetCorrupt()->Set(30, true);
    ASSERT_TRUE(data.Load(131)) << data.GetErrorText();
    ASSERT_TRUE(data.Load(132)) << data.GetErrorText();
    const VParameter& diff = data.GetParameter(131);
    const VParameter& nshab = data.GetParameter(132);
    EXPECT_FLOAT_EQ(diff.At(20), 6);
    EXPECT_FALSE(diff.IsCorrupt(20));
    EXPECT_FLOAT_EQ(nshab.At(20), static_cast<float>(std::sqrt(6.0)));
    // A window holding the corrupt sample of 33 leaves that channel out.
    EXPECT_FLOAT_EQ(diff.At(27), 3);
    EXPECT_FLOAT_EQ(nshab.At(27), 1.5);
    // Near the start the unclamped window leaves the ride: 0 and corrupt.
    EXPECT_EQ(nshab.At(2), 0);
    EXPECT_TRUE(nshab.IsCorrupt(2));
}

TEST(GaugeDifference, PprChannelByOptionAndTooFewChannels) {
    const CalcOption ppr(L"DIFF_WIDTH_USE_PPR", L"Да");
    GaugeRide ride({{31, 1520}, {65, 1530}});
    VDataSet& data = ride.Open();
    ASSERT_TRUE(data.Load(131));
    EXPECT_FLOAT_EQ(data.GetParameter(131).At(20), 10);

    const CalcOption without(L"DIFF_WIDTH_USE_PPR", L"Нет");
    GaugeRide single({{31, 1520}, {65, 1530}});
    VDataSet& one = single.Open();
    ASSERT_TRUE(one.Load(131));
    ASSERT_TRUE(one.Load(132));
    EXPECT_EQ(one.GetParameter(131).At(20), 0);
    EXPECT_TRUE(one.GetParameter(131).IsCorrupt(20));
    EXPECT_TRUE(one.GetParameter(132).IsCorrupt(20));
    // Zshp needs all eight inputs.
    EXPECT_FALSE(one.Load(133));
}

}  // namespace
