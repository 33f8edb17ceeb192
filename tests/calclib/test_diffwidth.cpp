// The gauge difference under load through the ride data set: the spread and
// the standard deviation of the gauge channels' window means, channels left
// out for corrupt samples or by the option, and too few channels.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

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

TEST(GaugeDifference, ZshpEqualsTheLiteralWindowMeans) {
    // Steps of 0.25 m with a stop and a jump.
    std::vector<double> x;
    for (double c = 0; x.size() < 600;) {
        x.push_back(c);
        c += x.size() >= 200 && x.size() < 210 ? 0 : x.size() == 400 ? 7 : 0.25;
    }
    // Also with the running-sum cache on for one sensor: its means are then
    // GetMean's own.
    for (const bool cached : {false, true}) {
        SCOPED_TRACE(cached ? "cache on" : "cache off");
        testing_support::TempFolder folder;
        const std::string path = folder.File("ride.z7f");
        {
            RideWriter ride(path);
            ride.Coordinates(x);
            ride.Values<std::uint32_t>(13, std::vector<std::uint32_t>(x.size(), 0));
        }
        VDataSet data;
        data.Open(VFilePath(W(path)), 1);
        ASSERT_TRUE(data.Load(4));
        const VAbsCoordData& coords = data.GetAbsCoord();
        // Sensors with zeros at the start (their non-zero spans differ), one
        // shorter than the ride, one ending in 0; checks with corrupt
        // samples, one of them shorter too.
        std::mt19937 random(133);
        std::normal_distribution<float> noise(0, 3);
        // Magnitudes far apart, so that the sums round and their order shows.
        std::uniform_int_distribution<int> scale(-40, 12);
        const std::int32_t sensors[] = {233, 234, 235, 236}, checks[] = {38, 39, 34, 35};
        for (int s = 0; s < 4; ++s) {
            std::vector<float> v(s == 2 ? x.size() - 30 : x.size());
            for (float& f : v) f = std::ldexp(1 + noise(random), scale(random));
            for (std::size_t k = 0; k < static_cast<std::size_t>(10 * s); ++k) v[k] = 0;
            if (s == 1) v[300] = 1e-30f, v.back() = 0;
            // Pairs of +-2^60 in two sensors, away from the ends: their window
            // means cancel in the difference, leaving what the sums' rounding,
            // and so their order, made of the small values.
            if (s == 0 || s == 2)
                for (std::size_t k = 60; k < 500; k += 7) v[k] = std::ldexp(1.0f, 60), v[k + 1] = -v[k];
            data.GetParameter(sensors[s]).SetValues(v);
            data.GetParameter(sensors[s]).SetMeanCache(cached && s == 0);
        }
        for (int c = 0; c < 4; ++c) {
            VParameter& check = data.GetParameter(checks[c]);
            check.SetValues(std::vector<float>(c == 3 ? x.size() - 5 : x.size(), 1));
            for (std::size_t k = 17 * (c + 1); k < check.GetCount(); k += 97 + 13 * c) check.GetCorrupt()->Set(k, true);
        }
        ASSERT_TRUE(data.Load(133)) << data.GetErrorText();

        // The definition: each sample's 10 m window (clamped), the sensors'
        // window means less their whole means, corrupt where a check is; then
        // the mean of the result taken off.
        std::vector<float> expected(x.size());
        std::vector<bool> corrupt(x.size());
        double total[4];
        for (int s = 0; s < 4; ++s) total[s] = data.GetParameter(sensors[s]).GetMean();
        for (std::size_t i = 0; i < x.size(); ++i) {
            const auto a = static_cast<std::size_t>(coords.FindIndex(x[i] - 5, true));
            const auto b = static_cast<std::size_t>(coords.FindIndex(x[i] + 5, true));
            double m[4];
            for (int s = 0; s < 4; ++s) m[s] = data.GetParameter(sensors[s]).GetMean(a, b);
            expected[i] = static_cast<float>(0.5 * ((m[0] - total[0]) + (m[1] - total[1]) - m[2] - total[2] - m[3] - total[3]));
            for (std::int32_t code : checks) {
                const VParameter& p = data.GetParameter(code);
                corrupt[i] = corrupt[i] || (a <= b && b < p.GetCount() && p.GetCorruptCount(a, b) > 0);
            }
        }
        VParameter centred;
        centred.SetValues(expected);
        const double mean = centred.GetMean();
        for (float& v : expected) v = static_cast<float>(v - mean);

        const VParameter& zshp = data.GetParameter(133);
        ASSERT_EQ(zshp.GetCount(), x.size());
        std::size_t flagged = 0;
        for (std::size_t i = 0; i < x.size(); ++i) {
            ASSERT_EQ(std::bit_cast<std::uint32_t>(zshp.At(i)), std::bit_cast<std::uint32_t>(expected[i]))
                << i << ": " << zshp.At(i) << " " << expected[i];
            ASSERT_EQ(zshp.IsCorrupt(i), corrupt[i]) << i;
            flagged += corrupt[i];
        }
        EXPECT_GT(flagged, 0u);
        EXPECT_LT(flagged, x.size());
    }
}

}  // namespace
