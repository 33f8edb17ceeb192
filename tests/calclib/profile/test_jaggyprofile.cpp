// The profile's jaggedness: its degree rules by speed and half-wave length,
// the overstep's texts and places, the half-wave search, the window means
// against the literal per-sample computation, side tracks; the vertical
// accelerations and their oversteps.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <vector>

#include "calclib/aprinfofixture.h"
#include "baselib/trackunits.h"
#include "calclib/aprinfo/aprinfobasis.h"
#include "calclib/dataset/dataset.h"
#include "calclib/profile/jaggyprofile.h"
#include "calclib/profile/profile.h"
#include "calclib/dataset/sidewaylist.h"
#include "calclib/norms/speedbases.h"
#include "common/test_support.h"
#include "calclib/overstepsupport.h"
#include "calclib/profilefixture.h"
#include "z7flib/parameterregistry.h"
#include "calclib/profile/profileslopes.h"

using calctest::ProfileRide;
using calctest::ProfileWay;
using calctest::RideWriter;

namespace {

const double kPi = std::acos(-1.0);

class JaggyProfile : public testing::Test {
protected:
    calctest::UnboundProfileOptions options;
};

// A ride whose member of the code is set by hand, with its coordinates and
// a-priori data loaded (as the calculation of the jaggedness leaves them).
VDataSet& WithValues(ProfileRide& ride, std::int32_t code, const std::function<float(double)>& at) {
    VDataSet& data = ride.Open();
    EXPECT_TRUE(data.Load(4));
    EXPECT_TRUE(data.Load(1));
    std::vector<float> v;
    for (double x : data.GetAbsCoord().GetValues()) v.push_back(at(x));
    data.GetParameter(code).SetValues(v);
    return data;
}

}  // namespace

TEST(JaggyProfileDegrees, BySpeedLengthAndAmplitude) {
    struct Case {
        int speed;
        double length, amplitude;
        int degree;  // 0: none
    };
    const Case cases[] = {
        {180, 120, 45, 1},    {180, 120, 95, 2},   {180, 120, -95, 2},  {130, 120, 95, 0},  {140, 50, 500, 0},
        {141, 10, 39.9, 0},   {150, 10, 40, 1},    {160, 300, 70, 2},   {161, 99.9, 30, 1}, {161, 99.9, 29.9, 0},
        {200, 99.9, 60, 2},   {200, 100, 30, 0},   {200, 100, 89.9, 1}, {220, 149.9, 40, 1}, {220, 150, 40, 0},
        {220, 150, 50, 1},    {220, 149.9, 70, 2}, {250, 200, 100, 2},  {251, 200, 500, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.speed << " km/h, " << c.length << " m, " << c.amplitude << " mm");
        const VAprinfo way = ProfileWay({{0, 20000, c.speed}});
        VOverstepResultList list;
        AddJaggyProfileOversteps(list, 1000, 1000 + c.length, 1010, c.amplitude, 0.5, way);
        if (c.degree == 0) {
            EXPECT_TRUE(list.oversteps.empty());
            continue;
        }
        ASSERT_EQ(list.oversteps.size(), 1u);
        const auto& o = dynamic_cast<const VJaggyProfileOverstep&>(*list.oversteps.front());
        EXPECT_EQ(o.jaggyDegree, c.degree);
        EXPECT_EQ(o.GetValue(), c.amplitude);
        EXPECT_EQ(o.GetMaxValue(), c.amplitude);
        EXPECT_EQ(o.GetMinValue(), c.amplitude);
        EXPECT_NEAR(o.GetLength(), c.length, 1e-9);
        EXPECT_EQ(o.GetType(), 10022u);
        EXPECT_EQ(o.slope, 0.5);
    }
    // The speed is the one at the half-wave's middle.
    const VAprinfo split = ProfileWay({{0, 1050, 130}, {1050, 20000, 180}});
    VOverstepResultList list;
    AddJaggyProfileOversteps(list, 1000, 1120, 1010, 45, 0, split);
    EXPECT_EQ(list.oversteps.size(), 1u);
}

TEST(JaggyProfileDegrees, PlacesAndTexts) {
    VAprinfo way = ProfileWay({{0, 20000, 180}});
    way.bridgeList.Add(IndexRecordOver<VAprinfoIndexRecord>(1100, 1150, 1));
    VAprinfoSwitchRecord switchRecord = RecordOver<VAprinfoSwitchRecord>(1190, 1210);
    switchRecord.isThere = true;
    way.switchList.Add(switchRecord);
    VAprinfoPntRecord station = RecordOver<VAprinfoPntRecord>(1500, 1700);
    station.code = 77;
    way.pntList.Add(station);
    struct Case {
        double start, end, extreme;
        std::wstring description;
    };
    // Start, end and extreme are taken in whole metres.
    const Case cases[] = {
        {1120, 1250, 1200, L"В [мост] [стрелка]"},
        {1210, 1340, 1189.6, L"В [стрелка]"},
        {1400, 1520, 1460, L"В [станция]"},
        {1250, 1380, 1300, L"В "},
    };
    for (const Case& c : cases) {
        VOverstepResultList list;
        AddJaggyProfileOversteps(list, c.start, c.end, c.extreme, -45, 0, way);
        ASSERT_EQ(list.oversteps.size(), 1u);
        EXPECT_EQ(list.oversteps.front()->GetDescription(), c.description);
    }
    const VJaggyProfileOverstep severe(1120, 1250, 1200, 95, 0.1, 2, way);
    EXPECT_EQ(severe.FormatDegree(), L"П");
    EXPECT_EQ(severe.GetComments(), L"[мост] [стрелка]");
    EXPECT_TRUE(severe.onBridge && severe.onSwitch && !severe.atStation);
    EXPECT_EQ(severe.GetWayCoord().km, 2);
    EXPECT_FLOAT_EQ(severe.GetWayCoord().m, 200);
}

// Half-waves between changes of sign through the data set; the values of
// the jaggedness are set by hand.
TEST(JaggyProfileSearch, HalfWaves) {
    struct Case {
        const char* name;
        int speed;
        double amplitude;
        int degree;  // 0: none
    };
    const Case cases[] = {
        {"45 mm at 180 km/h", 180, 45, 1},
        {"95 mm at 180 km/h", 180, 95, 2},
        {"95 mm at 130 km/h", 130, 95, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ProfileRide ride(calctest::CoordinatesFrom(0, 3001, 0.5), [](double) { return 0.0f; },
                         ProfileWay({{0, 20000, c.speed}}));
        // Below 0, a positive hump over [500, 620] m, below 0 again.
        VDataSet& data = WithValues(ride, 103, [&](double x) {
            return x < 500 || x > 620 ? -1.0f : float(c.amplitude * std::sin(kPi * (x - 500) / 120));
        });
        ASSERT_TRUE(data.Load(126)) << data.GetErrorText();
        const auto& found = data.GetJaggyProfileOversteps().oversteps;
        if (c.degree == 0) {
            EXPECT_TRUE(found.empty());
            continue;
        }
        ASSERT_EQ(found.size(), 1u);
        const auto& o = dynamic_cast<const VJaggyProfileOverstep&>(*found.front());
        EXPECT_EQ(o.jaggyDegree, c.degree);
        // The sample where the sign changes ends the half-wave.
        EXPECT_EQ(o.start, 500);
        EXPECT_EQ(o.end, 620.5);
        EXPECT_EQ(o.absCoord, 560);
        EXPECT_FLOAT_EQ(float(o.GetValue()), float(c.amplitude));
        EXPECT_GT(o.slope, 0);
    }
    // A jaggedness that never changes sign gives nothing.
    ProfileRide flat(calctest::CoordinatesFrom(0, 2001, 0.5), [](double) { return 0.0f; }, ProfileWay({{0, 20000, 180}}));
    VDataSet& data = WithValues(flat, 103, [](double x) { return float(100 + 90 * std::sin(x / 20)); });
    ASSERT_TRUE(data.Load(126));
    EXPECT_TRUE(data.GetJaggyProfileOversteps().oversteps.empty());
}

// The jaggedness equals the literal computation: the mean of the 21 speed
// bases, the deviation from the window mean of the unbound profile summed
// anew for every sample.
TEST_F(JaggyProfile, MatchesTheLiteralComputation) {
    const auto gradient = [](double x) {
        return float(3 * std::sin(x / 23) + 1.5 * std::sin(x / 7.3) + 0.4 * std::cos(x / 1.9) + 2);
    };
    ProfileRide ride(calctest::CoordinatesFrom(0, 6001, 0.25), gradient,
                     ProfileWay({{0, 400, 130}, {400, 700, 150}, {700, 1000, 180}, {1000, 1200, 240}}));
    VDataSet& data = ride.Open();
    ASSERT_TRUE(data.Load(103)) << data.GetErrorText();
    VProfile profile;
    ASSERT_TRUE(profile.Integrate(data.GetParameter(28), data.GetParameter(187), data.GetAbsCoord(),
                                  data.GetProfileFactor()));
    profile.SetMeanCache(false);
    const VAbsCoordData& x = data.GetAbsCoord();
    const JAGGY_BASE bases;
    VParameter& jaggy = data.GetParameter(103);
    ASSERT_EQ(jaggy.GetCount(), x.GetCount());
    std::size_t differing = 0;
    for (std::size_t i = 0; i < x.GetCount(); ++i) {
        double sum = 0;
        int count = 0;
        for (double d = x.At(i) - 10; d <= x.At(i) + 10; d += 1, ++count)
            sum += bases.GetBase(data.GetAprinfo().GetSpeeds(d).GetMax());
        const float literal = static_cast<float>(profile.GetDeviationFromWindowMean(i, sum / count, x) * 10);
        ASSERT_NEAR(jaggy.At(i), literal, 1e-4) << i;
        if (jaggy.At(i) != literal) ++differing;
        ASSERT_FALSE(jaggy.IsCorrupt(i));
    }
    EXPECT_LT(differing, x.GetCount() / 100);
    // The window means reach the profile: not everything is 0.
    EXPECT_GT(std::fabs(jaggy.At(3000)), 0);
}

// Samples whose window meets a side track are 0 and corrupt; vertical
// curves do not count by default.
TEST_F(JaggyProfile, SideTracksSuppress) {
    ProfileRide ride(calctest::CoordinatesFrom(0, 1001), [](double x) { return float(5 * std::sin(x / 15)); },
                     ProfileWay({{0, 20000, 100}}), [](RideWriter& r) {
                         VSidewayList sideways;
                         sideways.Add(VSideway{500, 520, 1});
                         r.List(sideways, 131);
                         VAbsCoordData x;
                         x.SetValues(calctest::CoordinatesFrom(0, 1001));
                         VProfileMarkList arcs;
                         arcs.Add({100, 0, 0, true});
                         arcs.Add({300, 0, 0, false});
                         EXPECT_TRUE(arcs.Save(r.File(), 17, x));
                     });
    VDataSet& data = ride.Open();
    ASSERT_TRUE(data.Load(103)) << data.GetErrorText();
    ASSERT_TRUE(data.GetSlopeList(105).At(0).isArc);
    const VParameter& jaggy = data.GetParameter(103);
    // The base at 100 km/h is 60 m: 30 m either side.
    for (std::size_t i : {469, 551}) EXPECT_NE(jaggy.At(i), 0) << i;
    for (std::size_t i : {470, 510, 550}) {
        EXPECT_EQ(jaggy.At(i), 0) << i;
        EXPECT_TRUE(jaggy.IsCorrupt(i)) << i;
    }
    EXPECT_NE(jaggy.At(200), 0);
    EXPECT_FALSE(jaggy.IsCorrupt(200));
}

TEST_F(JaggyProfile, FailsWithoutAProfile) {
    ProfileRide ride(calctest::CoordinatesFrom(0, 11), [](double) { return 0.0f; }, ProfileWay({}),
                     [](RideWriter& r) { r.File().DeleteFirstBlock(GetParameterBlockType(28)); });
    VDataSet& data = ride.Open();
    EXPECT_FALSE(data.Load(103));
    EXPECT_EQ(data.GetErrorText(), L"Не загружен параметр: Неровности профиля (Загрузка не производилась)");
    EXPECT_FALSE(data.Load(102));
    EXPECT_FALSE(data.Load(126));
}

// The second difference over 20 m times the squared speed: 0.2 mm/m² at
// 160 km/h gives 0.395 m/s².
TEST(AccelerationVertical, FromTheJaggedness) {
    ProfileRide ride(calctest::CoordinatesFrom(0, 2001, 0.5), [](double) { return 0.0f; },
                     ProfileWay({{0, 20000, 160}}));
    VDataSet& data = WithValues(ride, 103, [](double x) { return float(0.1 * (x - 500) * (x - 500) + 1); });
    data.GetParameter(103).GetCorrupt()->Set(1200, true);  // 600 m
    ASSERT_TRUE(data.Load(102)) << data.GetErrorText();
    const VParameter& a = data.GetParameter(102);
    const double expected = 0.2 * KmhToMs(160) * KmhToMs(160) / 1000;
    EXPECT_NEAR(expected, 0.395, 0.001);
    for (std::size_t i : {40, 400, 1000, 1178, 1222, 1960}) EXPECT_NEAR(a.At(i), expected, 1e-3) << i;
    // Within 10 m of the corrupt sample: 0 and corrupt.
    for (std::size_t i : {1180, 1200, 1220}) {
        EXPECT_EQ(a.At(i), 0) << i;
        EXPECT_TRUE(a.IsCorrupt(i)) << i;
    }
    // Within 20 m of the ends no second difference; the last non-zero
    // sample of the jaggedness never gets one.
    EXPECT_EQ(a.At(39), 0);
    EXPECT_EQ(a.At(1961), 0);
    EXPECT_EQ(a.At(2000), 0);
}

TEST(AccelerationVertical, OverstepRuns) {
    const calctest::UnboundProfileOptions options;
    // 160 km/h but 120 km/h over [700, 800); a side track over samples 1020
    // to 1024 (510 to 512 m).
    ProfileRide ride(calctest::CoordinatesFrom(0, 2001, 0.5), [](double) { return 0.0f; },
                     ProfileWay({{0, 700, 160}, {700, 800, 120}, {800, 20000, 160}}), [](RideWriter& r) {
                         VSidewayList sideways;
                         sideways.Add(VSideway{1020, 1024, 1});
                         r.List(sideways, 131);
                     });
    const auto in = [](double x, double a, double b) { return a <= x && x <= b; };
    VDataSet& data = WithValues(ride, 102, [&](double x) {
        if (in(x, 100, 115)) return 0.3f;     // 15 m: an overstep
        if (in(x, 300, 310)) return -0.3f;    // exactly 10 m: none
        if (in(x, 500, 530)) return 0.25f;    // broken by the side track
        if (in(x, 720, 760)) return 0.5f;     // too slow
        if (in(x, 985, 1000)) return -0.4f;   // open at the end
        return 0.1f;
    });
    ASSERT_TRUE(data.Load(129)) << data.GetErrorText();
    std::vector<std::pair<double, double>> runs;
    for (const auto& o : data.GetAccelerationVerticalOversteps().oversteps) {
        EXPECT_EQ(o->GetType(), 20101u);
        runs.emplace_back(o->start, o->end);
    }
    ASSERT_EQ(runs.size(), 3u);
    EXPECT_EQ(runs[0], std::make_pair(100.0, 115.0));
    EXPECT_GT(runs[1].first, 510);
    EXPECT_EQ(runs[1].second, 530);
    EXPECT_EQ(runs[2], std::make_pair(985.0, 1000.0));
    EXPECT_DOUBLE_EQ(data.GetAccelerationVerticalOversteps().oversteps[2]->GetValue(), -0.4);
}

TEST(JaggyProfileFixedPoint, EqualsTheLongDoubleProduct) {
    // The conversion it replaces: v x 2^32 in long double, truncated.
    auto product = [](float v) { return static_cast<__int128>(std::ldexp(static_cast<long double>(v), 32)); };
    std::vector<float> values = {0.0f, -0.0f, 1.0f, -1.0f, 0.1f, -0.1f, 1e-10f, -1e-10f, 0.75f, -2.5e-7f,
                                 std::ldexp(1.0f, -32), std::ldexp(1.0f, -33), std::ldexp(1.5f, -32),
                                 -std::ldexp(1.5f, -32), std::ldexp(1.0f, -40), std::numeric_limits<float>::min(),
                                 std::numeric_limits<float>::denorm_min(), -std::numeric_limits<float>::denorm_min(),
                                 std::nextafter(std::numeric_limits<float>::min(), 0.0f),
                                 std::nextafter(std::ldexp(1.0f, 40), 0.0f), -std::nextafter(std::ldexp(1.0f, 40), 0.0f),
                                 123456.789f, -98765.4321f, 16777215.0f, 16777217.0f};
    std::mt19937 random(43);
    std::uniform_int_distribution<std::uint32_t> bits;
    // Any bit pattern in range, and many near the point, where bits drop.
    std::uniform_int_distribution<int> exponent(-45, 39);
    while (values.size() < 300000) {
        const float v = std::bit_cast<float>(bits(random));
        if (std::isfinite(v) && std::fabs(v) < std::ldexp(1.0f, 40)) values.push_back(v);
        const float near = std::ldexp(std::bit_cast<float>((bits(random) & 0x807FFFFFu) | 0x3F800000u), exponent(random));
        values.push_back(near);
    }
    for (float v : values) ASSERT_TRUE(ProfileFixedPoint(v) == product(v)) << v;
}

TEST(JaggyProfileFixedPoint, SumConvertsAsTheWholeNumberDid) {
    // The conversion it replaces: the whole __int128 to long double, scaled.
    auto whole = [](__int128 sum) { return static_cast<long double>(sum) * 0x1p-32L; };
    const __int128 top = static_cast<__int128>(1) << 63;
    std::vector<__int128> sums = {0, 1, -1, top - 1, -top, top, -top - 1, top + 1, top * 2 + 1, -(top * 3) - 7,
                                  (static_cast<__int128>(1) << 100) + 12345, -(static_cast<__int128>(1) << 126),
                                  (static_cast<__int128>(~0ULL) << 64) | 0x8000000000000001ULL};
    std::mt19937_64 random(43);
    std::uniform_int_distribution<int> width(0, 126);
    while (sums.size() < 200000) {
        // Random magnitudes of every width, so that both sides of 64 bits are
        // met, and the low bits that rounding drops beyond them.
        const __int128 bits = (static_cast<__int128>(random()) << 64) | random();
        const int w = width(random);
        const __int128 magnitude = w == 0 ? 0 : (bits & ((static_cast<__int128>(1) << w) - 1));
        sums.push_back(random() & 1 ? -magnitude : magnitude);
    }
    for (__int128 sum : sums) {
        const long double a = ProfileFixedPointSum(sum), b = whole(sum);
        ASSERT_TRUE(std::memcmp(&a, &b, 10) == 0) << static_cast<double>(sum);
    }
}
