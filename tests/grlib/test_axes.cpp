// Scale tables and axes: the accumulated steps, the fit of the scales and the
// conversions between world values and pixels.
#include <gtest/gtest.h>

#include <cfloat>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>

#include "grlib/axes.h"
#include "grlib/scalesteps.h"
#include "raster.h"

namespace {

using raster::kPixelsPerCm;

// The size is in pixels, and the tests below take the area's middle as the place of the scale's
// origin.
std::shared_ptr<VAxes> MakeAxes(double width, double height) {
    auto area = std::make_shared<VArea>();
    area->SetSize(width, height);
    return std::make_shared<VAxes>(area, std::make_shared<VDrawingDevice>());
}

TEST(ScaleSteps, StandardTableHoldsTheAccumulatedValues) {
    VScaleSteps steps;
    // The running sums of the first two loops, with their rounding.
    std::vector<double> expected = {0.01, 0.02, 0.03, 0.04, 0.05, 0.060000000000000005, 0.07, 0.08, 0.09,
                                    0.09999999999999999, 0.1, 0.2, 0.30000000000000004, 0.4, 0.5, 0.6, 0.7,
                                    0.7999999999999999, 0.8999999999999999, 0.9999999999999999};
    // The counts add up to the 63 asserted below: 20 accumulated values, 8 from 2 to 9, 17 from 15
    // to 95 and 18 from 150 to 1000.
    for (int v = 2; v <= 9; ++v) expected.push_back(v);
    for (int v = 15; v <= 95; v += 5) expected.push_back(v);
    for (int v = 150; v <= 1000; v += 50) expected.push_back(v);
    ASSERT_EQ(expected.size(), 63u);
    ASSERT_EQ(steps.GetCount(), 63u);
    std::set<double> table;
    for (size_t n = 0; n < expected.size(); ++n) {
        // Exact comparison is meant here: 0.09999999999999999 and 0.1 are two separate entries,
        // which a tolerance would merge.
        EXPECT_EQ(steps.GetStep(n), expected[n]) << "step " << n;
        table.insert(steps.GetStep(n));
    }
    for (double absent : {1.0, 10.0, 100.0}) EXPECT_EQ(table.count(absent), 0u) << absent;
    // Index 63 is one past the last entry, and the answer there is 10, a value the table itself
    // lacks.
    EXPECT_EQ(steps.GetStep(63), 10.0);
    EXPECT_EQ(steps.GetCurrent(), 0.01);

    steps.SetCurrent(2.5);
    EXPECT_EQ(steps.GetCount(), 64u);
    EXPECT_EQ(steps.GetCurrent(), 2.5);
    // The new step went in by order, right after the 2 at index 20.
    EXPECT_EQ(steps.GetStep(21), 2.5);
    // Setting a step that is already in the table adds no second entry.
    steps.SetCurrent(2.5);
    EXPECT_EQ(steps.GetCount(), 64u);
}

TEST(Axes, FitPicksTheFinestStepThatHoldsTheData) {
    struct Case {
        double width, min, max, step;
    };
    // The range is centred, so half of it must fit into half the width. For 0..70 in 750 pixels,
    // 35 / 4 cm take about 331 of 375 pixels, while 35 / 3 cm would take 441. For -3..-1 in 600, 1
    // / 0.2 cm take 189 of 300, while 1 / 0.1 cm would take 378.
    const Case cases[] = {
        // 5 / 0.7 cm fit into 300 pixels, 5 / 0.6 cm do not.
        {600, 0, 10, 0.7},
        {750, 0, 70, 4},
        {600, -3, -1, 0.2},
        // Too wide even at the largest step: that one stays.
        {600, 0, 1e6, 1000},
    };
    for (const Case& c : cases) {
        auto axes = MakeAxes(c.width, 400);
        axes->FitXRange(c.min, c.max);
        EXPECT_EQ(axes->GetStepX(), c.step) << c.min << ".." << c.max;
        EXPECT_EQ(axes->GetOriginX(), (c.min + c.max) / 2);
        EXPECT_EQ(axes->XToDevice(axes->GetOriginX()), c.width / 2);
        // At step 1000 the last case still reaches 500 cm to either side of the middle, so its
        // ends lie outside the area.
        if (c.step < 1000) {
            EXPECT_GE(axes->XToDevice(c.min), 0);
            EXPECT_LE(axes->XToDevice(c.max), c.width);
        }
    }
}

TEST(Axes, FitOfAVerticalRangeTestsBothEnds) {
    auto axes = MakeAxes(600, 500);
    // 35 / 6 cm fit into 250 pixels, 35 / 5 cm do not.
    axes->FitYRange(10, 80);
    EXPECT_EQ(axes->GetStepY(), 6);
    // 45 is the middle of 10..80 and falls on the middle of the 500 pixels.
    EXPECT_EQ(axes->YToDevice(45), 250);
    EXPECT_LT(axes->YToDevice(80), axes->YToDevice(10)) << "world y grows upwards";
    EXPECT_GE(axes->YToDevice(80), 0);
    EXPECT_LE(axes->YToDevice(10), 500);
}

TEST(Axes, WithoutDataTheScalesEndAtTheirExtremes) {
    auto axes = MakeAxes(750, 500);
    // The limits start inverted, so that the first value read would replace both.
    EXPECT_EQ(axes->GetDataMinY(), DBL_MAX);
    EXPECT_EQ(axes->GetDataMaxY(), -DBL_MAX);
    axes->FitX();
    axes->FitY();
    // With no data the two directions end apart: x at the finest step, y at the coarsest.
    EXPECT_EQ(axes->GetStepX(), 0.01);
    EXPECT_EQ(axes->GetOriginX(), 0);
    EXPECT_EQ(axes->GetStepY(), 1000);
    EXPECT_EQ(axes->DeviceToY(250), 0) << "Y origin value";
}

TEST(Axes, ConversionsRoundTripWithinHalfAPixel) {
    auto axes = MakeAxes(600, 400);
    axes->FitXRange(0, 10);
    axes->FitYRange(-2, 3);
    // Half a pixel in world units: pixels to centimetres, then times the step. At step 0.7 this is
    // about 0.0093.
    const double halfPixelX = 0.5 / kPixelsPerCm * axes->GetStepX();
    const double halfPixelY = 0.5 / kPixelsPerCm * axes->GetStepY();
    for (double v : {0.0, 0.3, 1.7, 5.0, 9.99, 10.0}) {
        EXPECT_NEAR(axes->DeviceToX(axes->XToDevice(v)), v, halfPixelX + 1e-12) << v;
        // The shift by 2 starts at the range's lower end; 9.99 becomes 7.99, well above the fitted
        // 3, so the conversion must also hold outside the area.
        EXPECT_NEAR(axes->DeviceToY(axes->YToDevice(v - 2)), v - 2, halfPixelY + 1e-12) << v;
    }
    // The window: the world values at the area's edges.
    EXPECT_NEAR(axes->GetMinX(), 5 - 300 / kPixelsPerCm * 0.7, 1e-9);
    EXPECT_NEAR(axes->GetMaxX(), 5 + 300 / kPixelsPerCm * 0.7, 1e-9);
    EXPECT_GT(axes->GetMaxY(), axes->GetMinY());
    // A length, not a position: 7 / 0.7 is 10 cm, with the origin at 5 left out.
    EXPECT_EQ(axes->XToCm(7), 10);
    EXPECT_EQ(axes->CmToDeviceX(1), kPixelsPerCm);
}

TEST(Axes, ActiveWhileTheirAreaIs) {
    auto axes = MakeAxes(100, 100);
    EXPECT_FALSE(axes->IsActive());
    axes->GetArea()->SetActive(true);
    EXPECT_TRUE(axes->IsActive());
}

TEST(Axes, RefuseEmptyPointers) {
    for (bool withArea : {false, true}) {
        try {
            // The first pass has no area and the second no device, so each pointer is tested with
            // the other one valid.
            VAxes axes(withArea ? std::make_shared<VArea>() : nullptr,
                       withArea ? nullptr : std::make_shared<VDrawingDevice>());
            ADD_FAILURE() << "no error";
        } catch (const std::runtime_error& e) {
            // rfind from position 0 matches only at the start of the text, which leaves the line
            // number after the colon free.
            EXPECT_EQ(std::string(e.what()).rfind("Null pointer [axes.cpp:", 0), 0u) << e.what();
        }
    }
}

}  // namespace
