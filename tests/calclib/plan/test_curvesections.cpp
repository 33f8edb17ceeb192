// Curve sections, the cant weight and the weighted cant, and the СДМИ
// curvature channels.
#include <gtest/gtest.h>

#include <cmath>

#include "calclib/dataset/dataset.h"
#include "calclib/overstepsupport.h"
#include "calclib/planride.h"
#include "z7flib/parameterregistry.h"

using calctest::PlanRide;
using calctest::PlanRideFile;

namespace {

using CurveSections = calctest::PlanRideTest;

}  // namespace

TEST_F(CurveSections, TurnAgainstTheAngleWithAndWithoutSpeeds) {
    // The run beyond curvature 2 turns by about 1374.8'; the threshold is
    // 1370' less 10 with a known speed, plus 10 without.
    calctest::CalcOption angle{L"MIN_CURVE_ANGLE", L"1370"};
    struct Case {
        bool speeds;
        bool section;
    } cases[] = {{true, true}, {false, false}};
    for (const Case& c : cases) {
        PlanRideFile file(100, 80, [&](calctest::RideWriter& w, const PlanRide& ride) {
            VAprinfo way = calctest::PlanRideAprinfo(100, 80);
            if (!c.speeds) way.speedList.Clear();
            w.List(way, 10);
            // A little curvature on the straights too, as measured rides
            // have, so that the smoothed curvature starts below the threshold.
            std::vector<float> curvature = ride.Floats(ride.curvature);
            for (float& k : curvature) k += 0.5f;
            w.Values<float>(GetParameterBlockType(30), curvature);
        });
        VDataSet& data = file.Open();
        ASSERT_TRUE(data.Load(139)) << data.GetErrorText();
        const VParameter& sections = data.GetParameter(139);
        EXPECT_EQ(sections.At(file.ride.At(450)), c.section ? 1.0f : 0.0f) << c.speeds;
        EXPECT_EQ(sections.At(file.ride.At(100)), 0.0f);
        EXPECT_EQ(sections.At(file.ride.At(800)), 0.0f);
    }
}

TEST_F(CurveSections, WeightIsTheScaledShareOfCurve) {
    struct Case {
        double sectionFrom, sectionTo;  // metres, end excluded
        float midCurv, midLevel;
        double at;
        float weight;
    } cases[] = {
        {400, 420, 50, 100, 370, 0.6f},    // a fifth of the 100 m window
        {400, 420, 50, 100, 150, 0.0f},    // far from any section
        {0, 900, 50, 100, 450, 1.0f},      // all curve: min(1, 3)
        {0, 900, -15, 100, 450, 1.0f / 15}, // the mean curvature opposes the cant
        {0, 900, -5, 100, 450, 1.0f},       // but not beyond the threshold
    };
    for (const Case& c : cases) {
        PlanRideFile file;
        VDataSet& data = file.Open();
        const PlanRide& ride = file.ride;
        std::vector<float> sections(ride.x.size(), 0.0f);
        for (std::size_t i = ride.At(c.sectionFrom); i < ride.At(c.sectionTo) && i < sections.size(); ++i)
            sections[i] = 1;
        data.GetParameter(139).SetValues(sections);
        data.GetParameter(79).SetValues(std::vector<float>(ride.x.size(), c.midCurv));
        data.GetParameter(78).SetValues(std::vector<float>(ride.x.size(), c.midLevel));
        ASSERT_TRUE(data.Load(140)) << data.GetErrorText();
        EXPECT_NEAR(data.GetParameter(140).At(ride.At(c.at)), c.weight, 1e-6) << c.sectionFrom << " " << c.at;
    }
}

TEST_F(CurveSections, WeightedLevelKeepsTheCorruptSamplesOfTheLevel) {
    PlanRideFile file;
    VDataSet& data = file.Open();
    const PlanRide& ride = file.ride;
    ASSERT_TRUE(data.Load(29));
    data.GetParameter(29).GetCorrupt()->Set(ride.At(450), true);
    data.GetParameter(140).SetValues(std::vector<float>(ride.x.size(), 0.5f));
    ASSERT_TRUE(data.Load(141)) << data.GetErrorText();
    const VParameter& weighted = data.GetParameter(141);
    EXPECT_EQ(weighted.At(ride.At(450)), 50.0f);
    EXPECT_TRUE(weighted.IsCorrupt(ride.At(450)));
    EXPECT_FALSE(weighted.IsCorrupt(ride.At(449.75)));
}

TEST_F(CurveSections, BandPassedSdmiCurvature) {
    struct Case {
        double wavelength;  // metres; 0 a constant
        // Bounds of the largest magnitude in the middle of the ride.
        double low, high;
    } cases[] = {{15, 0.3, 1.1}, {0, 0, 0.02}, {60, 0, 0.1}};
    for (const Case& c : cases) {
        PlanRideFile file;
        VDataSet& data = file.Open();
        const PlanRide& ride = file.ride;
        std::vector<float> curvature(ride.x.size());
        for (std::size_t i = 0; i < curvature.size(); ++i)
            curvature[i] = c.wavelength ? static_cast<float>(std::sin(2 * 3.14159265358979323846 * ride.x[i] / c.wavelength))
                                        : 1.0f;
        data.GetParameter(134).SetValues(curvature);
        ASSERT_TRUE(data.Load(136)) << data.GetErrorText();
        const VParameter& filtered = data.GetParameter(136);
        for (std::size_t i = 0; i < 72; ++i) ASSERT_EQ(filtered.At(i), 0.0f) << i;
        double largest = 0;
        for (std::size_t i = ride.At(400); i < ride.At(500); ++i) largest = std::max(largest, std::fabs(double(filtered.At(i))));
        EXPECT_GE(largest, c.low) << c.wavelength;
        EXPECT_LE(largest, c.high) << c.wavelength;
    }
}

TEST_F(CurveSections, SdmiCurvatureNeedsItsAlignment) {
    PlanRideFile file;
    VDataSet& data = file.Open();
    ASSERT_TRUE(data.Load(134)) << data.GetErrorText();
    // 1 / radius of the versine on the circle.
    EXPECT_NEAR(data.GetParameter(134).At(file.ride.At(450)), 0.001, 1e-5);
    EXPECT_FALSE(data.Load(135));
    EXPECT_FALSE(data.Load(137));
}
