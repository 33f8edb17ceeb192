// Plan irregularities, their half-wave oversteps and the horizontal
// accelerations with their oversteps.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <tuple>
#include <vector>

#include "calclib/aprinfofixture.h"
#include "calclib/coderows/coderows.h"
#include "calclib/deadline.h"
#include "calclib/dataset/dataset.h"
#include "calclib/plan/jaggyplan.h"
#include "calclib/norms/speedbases.h"
#include "calclib/norms/speedlookup.h"
#include "calclib/overstepsupport.h"
#include "calclib/planride.h"

using calctest::PlanRide;
using calctest::PlanRideFile;

namespace {

using JaggyPlan = calctest::PlanRideTest;

// -1 everywhere but a positive half-wave of the amplitude over [from, from +
// length) metres of the ride.
std::vector<float> HalfWave(const PlanRide& ride, double from, double length, double amplitude) {
    std::vector<float> values(ride.x.size(), -1.0f);
    for (std::size_t i = ride.At(from); i < ride.At(from + length); ++i)
        values[i] = static_cast<float>(amplitude * std::sin(3.14159265358979323846 * (ride.x[i] - ride.x[ride.At(from)]) / length));
    return values;
}

// What the code's row loads before its calculation runs.
void LoadRowInputs(VDataSet& data, std::int32_t code) {
    for (std::int32_t input : FindCodeRow(code)->also) data.Load(input);
}

}  // namespace

TEST_F(JaggyPlan, DegreeBoundsBySpeedBandAndLength) {
    struct Case {
        std::int32_t speed;
        double length, amplitude;
        std::int32_t degree;
    } cases[] = {
        {140, 80, 100, 0}, {141, 80, 35, 1},  {150, 80, 34.99, 0}, {160, 80, 59.99, 1}, {160, 80, 60, 2},
        {180, 90, 60, 2},  {180, 110, 60, 1}, {180, 99.9, 25, 1},  {180, 100, 25, 0},   {200, 100, 80, 2},
        {201, 149.9, 30, 1}, {250, 150, 44.9, 0}, {250, 150, 90, 2}, {251, 150, 200, 0}, {-1, 80, 200, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(JaggyPlanDegree(c.speed, c.length, c.amplitude), c.degree)
            << c.speed << " km/h, " << c.length << " m, " << c.amplitude << " mm";
}

TEST_F(JaggyPlan, HalfWaveOversteps) {
    struct Case {
        int speed;
        double from;  // metres from the ride's start
        bool bridge;
        std::vector<std::wstring> descriptions;
    } cases[] = {
        {150, 10, false, {L"В "}},
        {150, 10, true, {L"В [мост]"}},
        {130, 10, false, {}},
        // In the circle the course turns by far more than 20'.
        {150, 400, false, {}},
    };
    for (const Case& c : cases) {
        PlanRideFile file(c.speed, 80, [&](calctest::RideWriter& w, const PlanRide&) {
            VAprinfo way = calctest::PlanRideAprinfo(c.speed, 80);
            if (c.bridge) way.bridgeList.Add(IndexRecordOver<VAprinfoIndexRecord>(100045, 100055, 1));
            w.List(way, 10);
        });
        VDataSet& data = file.Open();
        data.GetParameter(112).SetValues(HalfWave(file.ride, c.from, 80, 40));
        LoadRowInputs(data, 127);
        VOverstepResultList list;
        ASSERT_TRUE(LoadJaggyPlanOversteps(list, data));
        EXPECT_TRUE(list.loaded);
        std::vector<std::wstring> descriptions;
        for (const auto& o : list.oversteps) descriptions.push_back(o->GetDescription());
        EXPECT_EQ(descriptions, c.descriptions) << c.speed << " " << c.from;
        if (descriptions.size() != 1) continue;
        const VBasicOverstep& o = *list.oversteps.front();
        EXPECT_DOUBLE_EQ(o.start, 100000 + c.from);
        EXPECT_DOUBLE_EQ(o.end, 100000 + c.from + 80);
        EXPECT_NEAR(o.value, 40, 1e-3);
        EXPECT_NEAR(o.absCoord, 100000 + c.from + 40, 0.25);
        EXPECT_EQ(o.type, 10013u);
    }
}

TEST_F(JaggyPlan, IrregularitiesMatchTheLiteralWindowMeans) {
    PlanRideFile file(150, 80);
    VDataSet& data = file.Open();
    const PlanRide& ride = file.ride;
    // Offsets of a few waves on a slope, so that the means matter.
    std::vector<float> offsets(ride.x.size());
    for (std::size_t i = 0; i < offsets.size(); ++i)
        offsets[i] = static_cast<float>(3 + 0.01 * i + 2 * std::sin(ride.x[i] / 13) + std::cos(ride.x[i] / 41));
    data.GetParameter(97).SetValues(offsets);
    ASSERT_TRUE(data.Load(112)) << data.GetErrorText();
    const VParameter& jaggy = data.GetParameter(112);
    // Windows that meet the curve are zero and corrupt; the others are 10 x
    // the deviation from a mean summed afresh.
    EXPECT_TRUE(jaggy.IsCorrupt(ride.At(450)));
    EXPECT_EQ(jaggy.At(ride.At(450)), 0.0f);
    VParameter& offset = data.GetParameter(97);
    offset.SetMeanCache(false);
    std::size_t compared = 0;
    for (std::size_t i = 0; i + 1 < ride.x.size(); ++i) {
        if (jaggy.IsCorrupt(i)) continue;
        const double base = MeanJaggyBase(data.GetAprinfo(), ride.x[i]);
        EXPECT_NEAR(jaggy.At(i), 10 * offset.GetDeviationFromWindowMean(i, base, data.GetAbsCoord()), 1e-4) << i;
        ++compared;
    }
    EXPECT_GT(compared, 1000u);
}

TEST_F(JaggyPlan, HorizontalAccelerationFromTheSecondDifference) {
    PlanRideFile file(160, 80);
    VDataSet& data = file.Open();
    const PlanRide& ride = file.ride;
    // 0.1 s² mm: a second difference of 0.2 mm/m² everywhere.
    std::vector<float> jaggy(ride.x.size());
    for (std::size_t i = 0; i < jaggy.size(); ++i) jaggy[i] = static_cast<float>(0.1 * std::pow(ride.x[i] - 100000, 2));
    data.GetParameter(97).SetValues(std::vector<float>(ride.x.size(), 1.0f));
    VParameter& irregularities = data.GetParameter(112);
    irregularities.SetValues(jaggy);
    irregularities.GetCorrupt()->Set(ride.At(800), true);
    ASSERT_TRUE(data.Load(101)) << data.GetErrorText();
    const VParameter& a = data.GetParameter(101);
    EXPECT_NEAR(a.At(ride.At(450)), 0.2 * std::pow(160 / 3.6, 2) / 1000, 1e-3);
    EXPECT_NEAR(a.At(ride.At(450)), 0.395, 1e-3);
    // Within 10 m of the corrupt sample: 0 and corrupt.
    for (double s : {790.25, 800.0, 809.75}) {
        EXPECT_EQ(a.At(ride.At(s)), 0.0f) << s;
        EXPECT_TRUE(a.IsCorrupt(ride.At(s))) << s;
    }
    EXPECT_FALSE(a.IsCorrupt(ride.At(780)));
}

TEST_F(JaggyPlan, AccelerationRunsLongerThanTenMetres) {
    struct Case {
        double from, to;  // metres from the start, both included
        std::size_t oversteps;
    } cases[] = {
        {100, 110, 0},     // exactly 10 m
        {100, 110.25, 1},
        {400, 420, 0},     // inside the curve
        {880, 900, 1},     // reaches the end of the ride
    };
    for (const Case& c : cases) {
        PlanRideFile file(160, 80);
        VDataSet& data = file.Open();
        const PlanRide& ride = file.ride;
        std::vector<float> a(ride.x.size(), 0.0f);
        for (std::size_t i = ride.At(c.from); i <= ride.At(c.to); ++i) a[i] = 0.3f;
        data.GetParameter(101).SetValues(a);
        LoadRowInputs(data, 128);
        VOverstepResultList list;
        ASSERT_TRUE(LoadAccelerationHorizontalOversteps(list, data));
        EXPECT_EQ(list.oversteps.size(), c.oversteps) << c.from << " .. " << c.to;
    }
}

TEST_F(JaggyPlan, CurvesAreComputedWhenTheOptionSaysSo) {
    calctest::DetectOption computeOnCurves{L"JAGGY_PLAN_ON_CURVES", L"Да"};
    PlanRideFile file(150, 80);
    VDataSet& data = file.Open();
    ASSERT_TRUE(data.Load(112)) << data.GetErrorText();
    EXPECT_FALSE(data.GetParameter(112).IsCorrupt(file.ride.At(450)));
}

TEST(JaggyPlanBase, MeanEqualsTheSumOverTheTwentyOneMetres) {
    // The definition: the bases at x - 10, x - 9, ... while not past x + 10.
    auto literal = [](const VSpeedLookup& speed, double x) {
        const JAGGY_BASE bases;
        double sum = 0;
        int count = 0;
        for (double d = x - 10; d <= x + 10; d += 1) {
            sum += bases.GetBase(speed.Highest(d));
            ++count;
        }
        return sum / count;
    };
    // Adjacent records of every band, a gap, a record shorter than the
    // window; then the same with overlapping records and one whose base lies
    // past its end.
    const std::vector<std::vector<std::tuple<double, double, int>>> lists = {
        {{1000, 1200, 130}, {1200, 1500, 150}, {1500, 1505, 180}, {1505, 1800, 220}, {1900, 2000, 40}},
        {{1000, 1200, 130}, {1150, 1500, 150}, {1600, 1510, 180}, {1505, 1800, 220}},
    };
    for (const auto& records : lists) {
        VAprinfo way = calctest::MakeWay();
        way.speedList.Clear();
        for (const auto& [base, end, speed] : records) way.speedList.Add(calctest::SpeedOver(base, end, {{0, speed}}));
        const VSpeedLookup speed(way);
        std::vector<double> xs = {950, 989.999, 990, 1010, 1189.5, 1190, 1210, 1495, 1500, 1502.5, 1790, 1810, 1890.25,
                                  1910, 1990, 2010.5, 3000};
        for (double x = 960; x < 2050; x += 0.37) xs.push_back(x);
        for (double x : xs) ASSERT_EQ(MeanJaggyBase(speed, x), literal(speed, x)) << x;
        EXPECT_TRUE(std::isnan(MeanJaggyBase(speed, std::nan(""))));
    }
}

// Far out, where a step of one metre no longer moves the point, and at the
// infinities, the mean ends: a point there counts once, so the mean is the
// base without a speed. Around 2^53 the steps move by two metres or none.
TEST(JaggyPlanBase, MeanEndsWhereStepsNoLongerMove) {
    const calctest::Deadline deadline(calctest::kQueryLimit, "MeanJaggyBase far out");
    VAprinfo way = calctest::MakeWay();
    const VSpeedLookup speed(way);
    const double noSpeed = JAGGY_BASE().GetBase(-1);
    const double inf = std::numeric_limits<double>::infinity();
    for (double x : {inf, -inf, 1e300, -1e300, 0x1p53, 0x1p53 + 2, -0x1p53, 1e17})
        EXPECT_EQ(MeanJaggyBase(speed, x), noSpeed) << x;
    // A speed record that reaches that far is found there as anywhere.
    way.speedList.Add(calctest::SpeedOver(1e299, inf, {{0, 200}}));
    const VSpeedLookup far(way);
    EXPECT_EQ(MeanJaggyBase(far, 1e300), JAGGY_BASE().GetBase(200));
    EXPECT_TRUE(std::isnan(MeanJaggyBase(far, std::nan(""))));
}
