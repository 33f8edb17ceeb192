// The gauge difference under load through the ride data set: the spread and
// the standard deviation of the gauge channels' window means, channels left
// out for corrupt samples or by the option, and too few channels.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <algorithm>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "baselib/text.h"
#include "calclib/dataset/dataset.h"
#include "common/test_support.h"
#include "calclib/overstepsupport.h"
#include "calclib/ridewriter.h"
#include "z7flib/parameterregistry.h"
#include "z7flib/z7support.h"

using namespace z7test;
using calctest::CalcOption;
using calctest::RideWriter;

namespace {

constexpr std::size_t kWidthSamples = 41;

class GaugeRide {
public:
    explicit GaugeRide(std::initializer_list<std::pair<std::int32_t, float>> channels) {
        RideWriter ride(path);
        ride.Coordinates(calctest::CoordinatesFrom(0, kWidthSamples));
        ride.Values<std::uint32_t>(13, std::vector<std::uint32_t>(kWidthSamples, 0));
        for (const auto& [code, value] : channels)
            ride.Values<float>(GetParameterBlockType(code), std::vector<float>(kWidthSamples, value));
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

// A ride for Zshp: the sensors' values, how many samples, whether one
// sensor keeps the running-sum cache.
struct ZshpCase {
    std::string name;
    std::size_t samples;
    bool cached;
    std::function<float(int sensor, std::size_t k, std::mt19937&)> value;
};

float MixedExponents(int, std::size_t, std::mt19937& random) {
    // Magnitudes far apart, so that the sums round and their order shows.
    return std::ldexp(1 + std::normal_distribution<float>(0, 3)(random),
                      std::uniform_int_distribution<int>(-40, 12)(random));
}

const std::vector<ZshpCase>& ZshpCases() {
    static const std::vector<ZshpCase> cases = {
        {"mixed exponents", 600, false, MixedExponents},
        {"mixed exponents, cache on", 600, true, MixedExponents},
        {"quarter millimetres", 9000, false,
         [](int, std::size_t, std::mt19937& r) {
             return 0.25f * static_cast<float>(std::uniform_int_distribution<int>(-400, 400)(r));
         }},
        {"any float, huge and tiny", 3000, false,
         [](int, std::size_t, std::mt19937& r) {
             const std::uint32_t bits = std::uniform_int_distribution<std::uint32_t>(0, 0xfeffffffu)(r);
             return std::bit_cast<float>(bits & 0x7f800000u ? bits : bits | 0x00800000u);
         }},
        {"NaNs of two payloads and infinities", 3000, false,
         [](int s, std::size_t k, std::mt19937& r) {
             const float inf = std::numeric_limits<float>::infinity();
             if (k % 301 == 17 + static_cast<std::size_t>(s))
                 return std::bit_cast<float>(0x7fc00000u + static_cast<std::uint32_t>(s));
             if (k % 401 == 5) return s % 2 ? inf : -inf;
             if (k % 211 == 3) return std::bit_cast<float>(0xffc00001u);
             return std::uniform_real_distribution<float>(-150, 150)(r);
         }},
        {"one sensor all zeros", 600, false,
         [](int s, std::size_t k, std::mt19937& r) { return s == 3 ? 0.0f : MixedExponents(s, k, r); }},
        {"a ride of one sample", 1, false, MixedExponents},
        {"a ride of two samples", 2, false, MixedExponents},
        {"a ride shorter than a window", 25, false, MixedExponents},
    };
    return cases;
}

TEST(GaugeDifference, ZshpEqualsTheLiteralWindowMeans) {
    for (const ZshpCase& zcase : ZshpCases()) {
        SCOPED_TRACE(zcase.name);
        // Steps of 0.25 m with a stop and jumps.
        std::vector<double> x;
        for (double c = 0; x.size() < zcase.samples;) {
            x.push_back(c);
            c += x.size() >= 200 && x.size() < 210 ? 0 : x.size() % 4000 == 400 ? 7 : 0.25;
        }
        const std::size_t n = x.size();
        testing_support::TempFolder folder;
        const std::string path = folder.File("ride.z7f");
        {
            RideWriter ride(path);
            ride.Coordinates(x);
            ride.Values<std::uint32_t>(13, std::vector<std::uint32_t>(n, 0));
        }
        VDataSet data;
        data.Open(VFilePath(W(path)), 1);
        ASSERT_TRUE(data.Load(4));
        const VAbsCoordData& coords = data.GetAbsCoord();
        // Sensors with zeros at the start (their non-zero spans differ), one
        // shorter than the ride, one ending in 0; checks with corrupt
        // samples and a run of them, one check shorter too.
        std::mt19937 random(133);
        const std::int32_t sensors[] = {233, 234, 235, 236}, checks[] = {38, 39, 34, 35};
        for (int s = 0; s < 4; ++s) {
            std::vector<float> v(s == 2 ? n - std::min<std::size_t>(n, 30) : n);
            for (std::size_t k = 0; k < v.size(); ++k) v[k] = zcase.value(s, k, random);
            for (std::size_t k = 0; k < std::min<std::size_t>(v.size(), 10 * s); ++k) v[k] = 0;
            if (s == 1 && v.size() > 300) v[300] = 1e-30f, v.back() = 0;
            // Pairs of +-2^60 in two sensors, away from the ends: their window
            // means cancel in the difference, leaving what the sums' rounding,
            // and so their order, made of the small values.
            if (s == 0 || s == 2)
                for (std::size_t k = 60; k + 1 < std::min<std::size_t>(v.size(), 500); k += 7)
                    v[k] = std::ldexp(1.0f, 60), v[k + 1] = -v[k];
            data.GetParameter(sensors[s]).SetValues(v);
            data.GetParameter(sensors[s]).SetMeanCache(zcase.cached && s == 0);
        }
        for (int c = 0; c < 4; ++c) {
            VParameter& check = data.GetParameter(checks[c]);
            check.SetValues(std::vector<float>(c == 3 ? n - std::min<std::size_t>(n, 5) : n, 1));
            for (std::size_t k = 17 * (c + 1); k < check.GetCount(); k += 97 + 13 * c) check.GetCorrupt()->Set(k, true);
            if (c == 1)
                for (std::size_t k = 120; k < std::min<std::size_t>(check.GetCount(), 170); ++k)
                    check.GetCorrupt()->Set(k, true);
        }
        ASSERT_TRUE(data.Load(133)) << data.GetErrorText();

        // The definition: each sample's 10 m window (clamped), the sensors'
        // window means less their whole means, corrupt where a check is; then
        // the mean of the result taken off.
        std::vector<float> expected(n);
        std::vector<bool> corrupt(n);
        double total[4];
        for (int s = 0; s < 4; ++s) total[s] = data.GetParameter(sensors[s]).GetMean();
        for (std::size_t i = 0; i < n; ++i) {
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
        ASSERT_EQ(zshp.GetCount(), n);
        std::size_t flagged = 0;
        for (std::size_t i = 0; i < n; ++i) {
            // Two NaNs count as equal: which NaN's sign and payload a sum of
            // two of them keeps is the compiler's choice of operand order.
            if (!(std::isnan(zshp.At(i)) && std::isnan(expected[i]))) {
                ASSERT_EQ(std::bit_cast<std::uint32_t>(zshp.At(i)), std::bit_cast<std::uint32_t>(expected[i]))
                    << i << ": " << zshp.At(i) << " " << expected[i];
            }
            ASSERT_EQ(zshp.IsCorrupt(i), corrupt[i]) << i;
            flagged += corrupt[i];
        }
        if (n >= 600) {
            EXPECT_GT(flagged, 0u);
            EXPECT_LT(flagged, n);
        }
    }
}

// The spread and the deviation as each sample's window means were taken
// before: the loaded channels looked up for every window, a corrupt sample
// counted over the window, GetMean with the running-sum cache on.
template <class Window, class Combine>
void LiteralFill(VDataSet& data, const std::vector<std::int32_t>& codes, Window window, Combine combine,
                 std::vector<float>& values, std::vector<bool>& corrupt) {
    const VAbsCoordData& coords = data.GetAbsCoord();
    values.assign(coords.GetCount(), 0);
    corrupt.assign(coords.GetCount(), false);
    for (std::int32_t c : codes) data.GetParameter(c).SetMeanCache(true);
    for (std::size_t i = 0; i < coords.GetCount(); ++i) {
        std::int64_t a = -1, b = -1;
        window(coords, coords.At(i), a, b);
        std::vector<double> means;
        for (std::int32_t code : codes) {
            VParameter& p = data.GetParameter(code);
            if (a < 0 || b < 0 || !p.IsLoaded()) continue;
            const auto ua = static_cast<std::size_t>(a), ub = static_cast<std::size_t>(b);
            if (ua <= ub && ub < p.GetCount() && p.GetCorruptCount(ua, ub) > 0) continue;
            means.push_back(p.GetMean(ua, ub));
        }
        if (means.size() < 2)
            corrupt[i] = true;
        else
            values[i] = static_cast<float>(combine(means));
    }
    for (std::int32_t c : codes) data.GetParameter(c).SetMeanCache(false);
}

TEST(GaugeDifference, SpreadAndDeviationEqualTheLiteralWindowMeans) {
    // Steps of 0.25 m with a stop and a jump.
    std::vector<double> x;
    for (double c = 0; x.size() < 600;) {
        x.push_back(c);
        c += x.size() >= 200 && x.size() < 210 ? 0 : x.size() == 400 ? 7 : 0.25;
    }
    for (const wchar_t* ppr : {L"Нет", L"Да"}) {
        SCOPED_TRACE(WStringToUTF8(ppr));
        const CalcOption option(L"DIFF_WIDTH_USE_PPR", ppr);
        testing_support::TempFolder folder;
        const std::string path = folder.File("ride.z7f");
        {
            RideWriter ride(path);
            ride.Coordinates(x);
            ride.Values<std::uint32_t>(13, std::vector<std::uint32_t>(x.size(), 0));
        }
        // Two data sets with the same channels: one computes, the other
        // gives the literal means.
        VDataSet computed, literal;
        for (VDataSet* data : {&computed, &literal}) {
            data->Open(VFilePath(W(path)), 1);
            ASSERT_TRUE(data->Load(4));
            std::mt19937 random(131);
            std::normal_distribution<float> noise(0, 3);
            // Magnitudes far apart, so that the running sums round.
            std::uniform_int_distribution<int> scale(-40, 12);
            const std::int32_t channels[] = {31, 32, 33, 65};
            for (int s = 0; s < 4; ++s) {
                // One channel shorter than the ride, zeros at the starts (the
                // non-zero spans differ), a NaN, a -0 and tiny values.
                std::vector<float> v(s == 1 ? x.size() - 30 : x.size());
                for (float& f : v) f = std::ldexp(1 + noise(random), scale(random));
                for (std::size_t k = 0; k < static_cast<std::size_t>(15 * s); ++k) v[k] = 0;
                if (s == 0) v[450] = std::nanf(""), v[451] = -0.0f, v[452] = 1e-40f;
                if (s == 2) v.back() = 0;
                if (s == 3)
                    for (std::size_t k = 60; k < 500; k += 7) v[k] = std::ldexp(1.0f, 60), v[k + 1] = -v[k];
                VParameter& p = data->GetParameter(channels[s]);
                p.SetValues(v);
                for (std::size_t k = 23 * (s + 1); k < p.GetCount(); k += 89 + 17 * s) p.GetCorrupt()->Set(k, true);
            }
        }
        ASSERT_TRUE(computed.Load(131)) << computed.GetErrorText();
        ASSERT_TRUE(computed.Load(132)) << computed.GetErrorText();

        std::vector<std::int32_t> codes = {31, 32, 33};
        if (std::wstring(ppr) == L"Да") codes.push_back(65);
        std::vector<float> spread, deviation;
        std::vector<bool> spreadCorrupt, deviationCorrupt;
        LiteralFill(
            literal, codes,
            [](const VAbsCoordData& c, double at, std::int64_t& a, std::int64_t& b) {
                a = c.FindIndexAfter(at - 5, true);
                b = c.FindIndexBefore(at + 5, true);
            },
            [](const std::vector<double>& means) {
                const auto [low, high] = std::minmax_element(means.begin(), means.end());
                return *high - *low;
            },
            spread, spreadCorrupt);
        LiteralFill(
            literal, codes,
            [](const VAbsCoordData& c, double at, std::int64_t& a, std::int64_t& b) {
                a = c.FindIndex(at - 5, false);
                b = c.FindIndex(at + 5, false);
            },
            [](const std::vector<double>& means) {
                double mean = 0, variance = 0;
                for (std::size_t k = 1; k <= means.size(); ++k) {
                    const double v = means[k - 1];
                    mean = (mean * static_cast<double>(k - 1) + v) / static_cast<double>(k);
                    if (k >= 2)
                        variance = variance * static_cast<double>(k - 1) / static_cast<double>(k) +
                                   (v - mean) * (v - mean) / static_cast<double>(k - 1);
                }
                return std::sqrt(variance);
            },
            deviation, deviationCorrupt);

        for (const auto& [code, values, corrupt] :
             {std::tie("131", spread, spreadCorrupt), std::tie("132", deviation, deviationCorrupt)}) {
            SCOPED_TRACE(code);
            const VParameter& member = computed.GetParameter(std::atoi(code));
            ASSERT_EQ(member.GetCount(), x.size());
            std::size_t flagged = 0;
            for (std::size_t i = 0; i < x.size(); ++i) {
                ASSERT_EQ(std::bit_cast<std::uint32_t>(member.At(i)), std::bit_cast<std::uint32_t>(values[i]))
                    << i << ": " << member.At(i) << " " << values[i];
                ASSERT_EQ(member.IsCorrupt(i), corrupt[i]) << i;
                flagged += corrupt[i];
            }
            EXPECT_GT(flagged, 0u);
            EXPECT_LT(flagged, x.size() / 2);
        }
    }
}

}  // namespace
