// The parameter processing functions: sliding means over a fixed and a
// speed-dependent base, the least-squares slope, the FFT output aligned with
// its input, magnitudes and the curvature of an alignment value, with the
// errors of missing and mismatched arrays.
#include <gtest/gtest.h>

#include <boost/make_shared.hpp>
#include <bit>
#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <stdexcept>
#include <string>

#include "calclib/aprinfofixture.h"
#include "calclib/kernels/fftfilter.h"
#include "calclib/kernels/paramprocessing.h"
#include "calclib/norms/speedbases.h"
#include "z7flib/abscoord.h"
#include "z7flib/parameter.h"
#include "calclib/norms/awma.h"
#include "calclib/norms/normtables.h"

namespace {

void FillSamples(VAbsCoordData& coords, std::size_t n, double start, double step) {
    std::vector<double> x(n);
    for (std::size_t i = 0; i < n; ++i) x[i] = start + step * static_cast<double>(i);
    coords.SetValues(x);
}

template <class F>
void FillSamples(VParameter& p, std::size_t n, F value) {
    std::vector<float> v(n);
    for (std::size_t i = 0; i < n; ++i) v[i] = static_cast<float>(value(i));
    p.SetValues(v);
}

void ExpectError(const std::function<void()>& call, const std::string& text) {
    try {
        call();
        FAIL() << "no exception";
    } catch (const std::runtime_error& e) {
        EXPECT_EQ(std::string(e.what()).rfind(text + " [paramprocessing.cpp:", 0), 0u) << e.what();
    }
}

TEST(ParameterMean, CentredWindowOfTheBase) {
    VAbsCoordData coords;
    FillSamples(coords, 400, 0, 0.25);
    VParameter input, output;
    FillSamples(input, 400, [](std::size_t i) { return i; });
    output.Create(400, 0, 0);
    output.GetCorrupt()->Set(3, true);
    CalcParameterMean(input, output, coords, 48);
    // x = 50: samples from 26 m inclusive to 74 m exclusive, 104 .. 295 (192).
    EXPECT_FLOAT_EQ(output.At(200), (104 + 295) / 2.0);
    // At the start the window is one-sided: 0 .. 95.
    EXPECT_FLOAT_EQ(output.At(0), 47.5);
    EXPECT_TRUE(output.GetCorrupt()->Get(3));
}

TEST(ParameterProcessing, MissingAndMismatchedArrays) {
    const std::string notLoaded = "Не удалось выполнить расчет параметра. Исходные данные не загружены.";
    const std::string mismatch =
        "Не удалось выполнить расчет параметра. Не совпадают размеры входного и выходного массивов.";
    VAbsCoordData coords, noCoords;
    FillSamples(coords, 10, 0, 1);
    VParameter input, empty, output, shorter;
    FillSamples(input, 10, [](std::size_t) { return 1; });
    output.Create(10, 0, 0);
    shorter.Create(9, 0, 0);
    ExpectError([&] { CalcParameterMean(empty, output, coords, 4); }, notLoaded);
    ExpectError([&] { CalcParameterMean(input, output, noCoords, 4); }, notLoaded);
    ExpectError([&] { CalcParameterMean(input, shorter, coords, 4); }, mismatch);
    ExpectError([&] { CalcParameterSlope(input, shorter, coords, 4); }, mismatch);
    ExpectError([&] { CalcCurvatureFromRich(empty, output); }, notLoaded);
    const VAprinfo none(1);
    ExpectError([&] { CalcParameterAWMA(input, shorter, coords, none, VAwmaSpeed::kHighest); }, mismatch);
    ExpectError([&] { CalcModule2(input, input, shorter); }, mismatch);
    // A magnitude with an input missing does nothing.
    shorter.At(0) = 5;
    CalcModule3(input, empty, input, shorter);
    EXPECT_EQ(shorter.At(0), 5);
}

// Speeds of 100 km/h (base 50 m) up to 1004 m and 160 km/h (base 70 m)
// beyond: at 1000 m the base is (14 x 50 + 7 x 70) / 21 = 56.67 m.
VAprinfo SpeedStep() {
    VAprinfo way(1);
    way.absCoordBase = 0;
    way.absCoordEnd = 3000;
    way.speedList.Add(calctest::SpeedOver(0, 1004, {{0, 100}}));
    way.speedList.Add(calctest::SpeedOver(1004, 3000, {{0, 160}}));
    return way;
}

TEST(ParameterAWMA, BaseFollowsTheSpeedAroundTheSample) {
    VAbsCoordData coords;
    FillSamples(coords, 201, 900, 1);  // sample 100 at 1000 m
    const VAprinfo way = SpeedStep();
    // A corrupt sample 27 m behind lies within half of 56.67 m, one 30 m
    // ahead does not: the base lies between 54 and 60 m.
    for (const auto& [corruptAt, inWindow] : {std::pair{73, true}, std::pair{130, false}}) {
        VParameter input, output;
        FillSamples(input, 201, [](std::size_t) { return 3; });
        input.GetCorrupt()->Set(corruptAt, true);
        output.Create(201, 0, 7);
        CalcParameterAWMA(input, output, coords, way, VAwmaSpeed::kPassenger);
        EXPECT_FLOAT_EQ(output.At(100), 3);
        EXPECT_EQ(output.GetCorrupt()->Get(100), inWindow) << corruptAt;
        // Near the start the window leaves the coordinates: 0, flag untouched.
        EXPECT_EQ(output.At(1), 0);
        // The last non-zero sample is not computed.
        EXPECT_EQ(output.At(200), 7);
    }
}

// The AWMA as defined: each base from the speed list searched anew, each
// window's ends searched anew, each mean the direct sum of GetMean.
void DirectAWMA(VParameter& input, VParameter& output, const VAbsCoordData& coords, const VAprinfo& aprinfo,
                VAwmaSpeed speed) {
    const std::int64_t first = input.GetFirstNonZero(), lastNonZero = input.GetLastNonZero();
    if (first < 0) return;
    const ANP_BASE bases;
    auto baseAt = [&](double x) {
        const std::int64_t r = aprinfo.speedList.FindIndex(x);
        const VSpeeds none;
        const VSpeeds& speeds = r < 0 ? none : aprinfo.speedList.records[static_cast<std::size_t>(r)].spd;
        return bases.GetBase(speeds.GetPassengerOrMax(static_cast<int>(speed)));
    };
    const auto last = std::min(static_cast<std::size_t>(lastNonZero), coords.GetCount());
    for (auto c = static_cast<std::size_t>(first); c < last; ++c) {
        const double x = coords.At(c);
        double base = baseAt(x - 10);
        if (base == baseAt(x + 10)) {
            base = baseAt(x);
        } else {
            double sum = 0;
            for (int d = -10; d <= 10; ++d) sum += baseAt(x + d);
            base = sum / 21;
        }
        const std::int64_t m = coords.FindIndex(x - base / 2, false), o = coords.FindIndex(x + base / 2, false);
        if (m < 0 || o < 0) {
            output.At(c) = 0;
            continue;
        }
        const auto a = static_cast<std::size_t>(m), b = static_cast<std::size_t>(o);
        output.At(c) = static_cast<float>(input.GetMean(a, b));
        output.GetCorrupt()->Set(c, a <= b && b < input.GetCount() && input.GetCorruptCount(a, b) > 0);
    }
}

// Random input with zeros before, inside and after its data, corrupt
// samples, tiny and huge magnitudes and a non-finite value, over speeds with
// gaps and steps: every output has the bits of the direct definition.
TEST(ParameterAWMA, EqualToTheDirectDefinitionBitForBit) {
    constexpr std::size_t n = 8000;
    VAbsCoordData coords;
    FillSamples(coords, n, 990, 0.25);
    VAprinfo way(1);
    way.absCoordBase = 0;
    way.absCoordEnd = 4000;
    way.speedList.Add(calctest::SpeedOver(0, 1300, {{0, 100}, {1, 80}}));
    way.speedList.Add(calctest::SpeedOver(1300, 1700, {{0, 160}, {1, 90}, {4, 200}}));
    // No speed over [1700, 1800).
    way.speedList.Add(calctest::SpeedOver(1800, 2600, {{0, 60}, {1, 140}}));
    std::mt19937 random(43);
    std::uniform_real_distribution<double> measured(-150, 150);
    std::vector<float> values(n);
    for (std::size_t i = 0; i < n; ++i) {
        if (i < 40 || i >= n - 40 || (i >= 3000 && i < 3300)) continue;
        values[i] = static_cast<float>(measured(random));
        if (i % 97 == 0) values[i] = 0;
        if (i % 251 == 0) values[i] = 1e-30f;
        if (i % 509 == 0) values[i] = 3e37f;
    }
    values[6000] = std::numeric_limits<float>::infinity();
    for (const VAwmaSpeed speed : {VAwmaSpeed::kPassenger, VAwmaSpeed::kHighest}) {
        VParameter input, fast, direct;
        input.SetValues(values);
        for (std::size_t i = 0; i < n; i += 113) input.GetCorrupt()->Set(i, true);
        fast.Create(n, 0, 7);
        direct.Create(n, 0, 7);
        CalcParameterAWMA(input, fast, coords, way, speed);
        DirectAWMA(input, direct, coords, way, speed);
        for (std::size_t i = 0; i < n; ++i) {
            ASSERT_EQ(std::bit_cast<std::uint32_t>(fast.At(i)), std::bit_cast<std::uint32_t>(direct.At(i)))
                << i << ": " << fast.At(i) << " against " << direct.At(i);
            ASSERT_EQ(fast.GetCorrupt()->Get(i), direct.GetCorrupt()->Get(i)) << i;
        }
    }
}

TEST(ParameterSlope, LinearInputAndSingleSampleWindow) {
    VAbsCoordData coords;
    FillSamples(coords, 100, 10, 0.5);
    VParameter input, output;
    FillSamples(input, 100, [&](std::size_t i) { return i < 2 ? 0.0 : 2 * coords.At(i) + 5; });
    input.GetCorrupt()->Set(50, true);
    output.Create(100, 0, -1);
    CalcParameterSlope(input, output, coords, 4);
    // Outside the non-zero span nothing is written.
    EXPECT_EQ(output.At(0), -1);
    EXPECT_EQ(output.At(1), -1);
    for (std::size_t j = 2; j < 100; ++j) {
        EXPECT_NEAR(output.At(j), 2, 1e-3) << j;
        // Sample 50 (35 m) enters windows less than 2 m behind it and stays
        // in those exactly 2 m ahead.
        EXPECT_EQ(output.GetCorrupt()->Get(j), j > 46 && j <= 54) << j;
    }
    // One sample in the window: B is 0, replaced by DBL_EPSILON; slope 0.
    VParameter single;
    single.Create(100, 0, -1);
    CalcParameterSlope(input, single, coords, 0.1);
    EXPECT_EQ(single.At(20), 0);
}

TEST(ParameterFFT, AlignedWithItsInputAndBounded) {
    auto filter = boost::make_shared<VBandPassSinc>(0.04, 0.08);
    ASSERT_EQ(filter->GetCount(), 101u);
    ASSERT_EQ(filter->GetSize(), 125u);
    VAbsCoordData coords;
    FillSamples(coords, 300, 0, 0.25);
    VParameter input, output;
    FillSamples(input, 300, [](std::size_t i) { return std::sin(i * 0.2); });
    output.Create(300, 0, 9);
    CalcParameterFFT(input, output, coords, filter);
    // Eight blocks of 24 outputs fill samples 50 .. 241.
    const std::vector<double>& taps = filter->GetTaps();
    for (std::size_t d : {50u, 100u, 241u}) {
        double direct = 0;
        for (std::size_t t = 0; t < taps.size(); ++t) direct += taps[t] * input.At(d - 50 + t);
        EXPECT_NEAR(output.At(d), direct, 1e-5) << d;
        EXPECT_FALSE(output.GetCorrupt()->Get(d)) << d;
    }
    for (std::size_t i : {0u, 49u, 242u, 299u}) {
        EXPECT_EQ(output.At(i), 9) << i;
        EXPECT_TRUE(output.GetCorrupt()->Get(i)) << i;
    }
    // An output shorter than the filtered span is never written past its end.
    VParameter shorter;
    shorter.Create(120, 0, 9);
    CalcParameterFFT(input, shorter, coords, filter);
    EXPECT_EQ(shorter.GetCount(), 120u);
    EXPECT_FALSE(shorter.GetCorrupt()->Get(119));
}

TEST(ParameterModule, MagnitudesAndCorruptFlags) {
    VParameter a, b, c, out3, out2;
    FillSamples(a, 3, [](std::size_t) { return 12; });
    FillSamples(b, 3, [](std::size_t) { return 3; });
    FillSamples(c, 3, [](std::size_t) { return 4; });
    b.GetCorrupt()->Set(1, true);
    out3.Create(3, 0, 0);
    out2.Create(3, 0, 0);
    CalcModule3(a, b, c, out3);
    CalcModule2(b, c, out2);
    EXPECT_EQ(out3.At(0), 13);
    EXPECT_EQ(out2.At(2), 5);
    EXPECT_EQ(out3.GetCorrupt()->Get(0), false);
    EXPECT_EQ(out3.GetCorrupt()->Get(1), true);
    EXPECT_EQ(out2.GetCorrupt()->Get(1), true);
}

// Ordinary samples keep the digits of single precision; finite samples of
// any size give a number, or no value (0 and corrupt) where the magnitude
// is beyond the largest float. Each pair goes through both magnitudes: two
// inputs, and three with the pair as the inner one.
TEST(ParameterModule, SamplesOfAnySize) {
    const struct {
        const char* what;
        float x, y, magnitude;
        bool noValue = false;
    } cases[] = {
        // Summed in double these give 2.90172362 and 1.83847761.
        {"ordinary", 0.1f, -2.9f, 2.90172386f},
        {"ordinary, equal", 1.3f, 1.3f, 1.83847749f},
        {"3 and 4", 3, 4, 5},
        {"1e20", 1e20f, 0, 1e20f},
        {"negative 1e20 and 1e20", -1e20f, 1e20f, 1.41421358e20f},
        {"3e38", 0, 3e38f, 3e38f},
        {"the largest float", FLT_MAX, 0, FLT_MAX},
        {"the negative largest float", 0, -FLT_MAX, FLT_MAX},
        {"huge and ordinary", 1e30f, 2.5f, 1e30f},
        {"two of 3e38", 3e38f, 3e38f, 0, true},
        {"the largest float with either sign", -FLT_MAX, FLT_MAX, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        VParameter x, y, zero, two, three;
        FillSamples(x, 1, [&](std::size_t) { return c.x; });
        FillSamples(y, 1, [&](std::size_t) { return c.y; });
        FillSamples(zero, 1, [](std::size_t) { return 0; });
        two.Create(1, 0, 0);
        three.Create(1, 0, 0);
        CalcModule2(x, y, two);
        CalcModule3(zero, x, y, three);
        for (const VParameter* out : {&two, &three}) {
            EXPECT_EQ(out->At(0), c.magnitude);
            EXPECT_EQ(out->IsCorrupt(0), c.noValue);
        }
    }
    // Three inputs: the inner pair fits a float, the whole does not; and
    // an ordinary triple in single precision (2.20454073 in double).
    VParameter a, b, c, out;
    FillSamples(a, 3, [](std::size_t i) { return i == 0 ? 3e38 : i == 1 ? 1e20 : 0.1; });
    FillSamples(b, 3, [](std::size_t i) { return i == 0 ? 3e38 : i == 1 ? 1e20 : 0.1; });
    FillSamples(c, 3, [](std::size_t i) { return i == 0 ? 0.0 : i == 1 ? 1e20 : 2.2; });
    out.Create(3, 0, 0);
    CalcModule3(a, b, c, out);
    EXPECT_EQ(out.At(0), 0);
    EXPECT_TRUE(out.IsCorrupt(0));
    EXPECT_EQ(out.At(1), 1.73205082e20f);
    EXPECT_FALSE(out.IsCorrupt(1));
    EXPECT_EQ(out.At(2), 2.20454097f);
}

TEST(CurvatureFromRich, FlatBelowOneMillimetreAndSigned) {
    VParameter rich, out;
    FillSamples(rich, 3, [](std::size_t i) { return i == 0 ? 0.5 : i == 1 ? -20 : 20; });
    rich.GetCorrupt()->Set(2, true);
    out.Create(3, 0, 0);
    CalcCurvatureFromRich(rich, out);
    EXPECT_FLOAT_EQ(out.At(0), 1.0f / 50000);
    EXPECT_LT(out.At(1), 0);
    EXPECT_FLOAT_EQ(out.At(1), -out.At(2));
    EXPECT_NEAR(1 / out.At(2), 0.5 * std::sqrt(0.0004 + 319.57 + 5089.4 / 0.0004), 0.5);
    EXPECT_TRUE(out.GetCorrupt()->Get(2));
}

}  // namespace
