// Body accelerations through the ride data set: the bogie tilt, the summary
// and full body acceleration with their corrupt flags and size checks, the
// comfort indicator's window, the comfort and summary-acceleration
// oversteps, and the loads that fail for a missing input and succeed later.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <functional>

#include "calclib/aprinfofixture.h"
#include "calclib/dataset/dataset.h"
#include "calclib/kernels/paramprocessing.h"
#include "common/test_support.h"
#include "calclib/overstepsupport.h"
#include "calclib/ridefixture.h"
#include "calclib/ridewriter.h"
#include "z7flib/parameterregistry.h"
#include "z7flib/z7support.h"
#include "calclib/track/bodyacceleration.h"

using namespace z7test;
using calctest::FillParameter;
using calctest::WriteChannel;
using calctest::MarkCorrupt;
using calctest::RideWriter;
using Ride = calctest::RideFixture;

namespace {

// A parameter of the data set set by hand, as if computed.

const std::wstring kMissing = L"Необходимый параметр не загружен";

TEST(BodyAcceleration, TiltSummaryAndIntegralWithCorruptFlags) {
    const std::vector<double> coords = calctest::CoordinatesFrom(12000, 4, 1);
    Ride ride(coords, [](RideWriter& r, VAprinfo&) {
        WriteChannel(r, 29, {10, 0, 1600, -20});
        WriteChannel(r, 31, {1520, 0, 1520, 1520});
        WriteChannel(r, 49, {3, 1, 0, -2});
        WriteChannel(r, 50, {4, 1, 2, 0});
        WriteChannel(r, 51, {12, 0, 0, 1});
    });
    VDataSet& data = ride.Open();
    ASSERT_TRUE(data.Load(180)) << data.GetErrorText();
    const VParameter& tilt = data.GetParameter(180);
    EXPECT_EQ(tilt.At(0), std::asin(10.0f / 1520.0f));
    EXPECT_EQ(tilt.At(3), std::asin(-20.0f / 1520.0f));
    // A gauge of 0 and a level beyond the gauge: no number, kept and corrupt.
    EXPECT_TRUE(std::isnan(tilt.At(1)));
    EXPECT_TRUE(std::isnan(tilt.At(2)));
    EXPECT_TRUE(tilt.IsCorrupt(1));
    EXPECT_TRUE(tilt.IsCorrupt(2));
    EXPECT_FALSE(tilt.IsCorrupt(0));

    ASSERT_TRUE(data.Load(49));
    MarkCorrupt(data.GetParameter(49), 1);
    ASSERT_TRUE(data.Load(181)) << data.GetErrorText();
    const VParameter& summary = data.GetParameter(181);
    EXPECT_EQ(summary.At(0), 5);
    EXPECT_EQ(summary.At(3), 2);
    EXPECT_TRUE(summary.IsCorrupt(1));
    EXPECT_FALSE(summary.IsCorrupt(0));
    ASSERT_TRUE(data.Load(183)) << data.GetErrorText();
    const VParameter& integral = data.GetParameter(183);
    EXPECT_FLOAT_EQ(integral.At(0), 13);
    EXPECT_FLOAT_EQ(integral.At(3), std::sqrt(5.0f));
    EXPECT_TRUE(integral.IsCorrupt(1));
}

TEST(BodyAcceleration, InputsOfAnotherSizeFailWithTheSizeText) {
    const std::vector<double> coords = calctest::CoordinatesFrom(12000, 4, 1);
    Ride ride(coords, [](RideWriter& r, VAprinfo&) {
        WriteChannel(r, 29, {10, 0, 1600});
        WriteChannel(r, 31, {1520, 0, 1520, 1520});
        WriteChannel(r, 49, {3, 1, 0, -2});
        WriteChannel(r, 50, {4, 1, 2});
        WriteChannel(r, 51, {12, 0, 0, 1});
    });
    VDataSet& data = ride.Open();
    for (std::int32_t code : {180, 181, 183}) {
        EXPECT_FALSE(data.Load(code)) << code;
        EXPECT_NE(data.GetErrorText().find(kCalcSizeMismatchText), std::wstring::npos) << code;
        EXPECT_FALSE(data.GetParameter(code).IsLoaded()) << code;
        EXPECT_FALSE(data.IsLoaded(code)) << code;
    }
}

TEST(BodyAcceleration, MissingInputFailsAndALaterLoadSucceeds) {
    const std::vector<double> coords = calctest::CoordinatesFrom(12000, 3, 1);
    Ride ride(coords, [](RideWriter& r, VAprinfo&) { WriteChannel(r, 49, {3, 6, 0}); });
    VDataSet& data = ride.Open();
    EXPECT_FALSE(data.Load(181));
    EXPECT_EQ(data.GetErrorText(), VDataSet::FormatLoadError(181, kMissing));
    EXPECT_FALSE(data.GetParameter(181).IsLoaded());
    // The oversteps of a summary acceleration that is not there: no
    // exception, no empty result.
    EXPECT_FALSE(data.Load(182));
    EXPECT_EQ(data.GetErrorText(), VDataSet::FormatLoadError(182, L"Ошибка при загрузке"));
    EXPECT_FALSE(data.GetSummaryAccelerationOversteps().loaded);
    EXPECT_FALSE(data.Load(185));
    EXPECT_FALSE(data.GetComfortOversteps().loaded);

    FillParameter(data, 50, {4, 8, 0});
    ASSERT_TRUE(data.Load(181)) << data.GetErrorText();
    EXPECT_EQ(data.GetParameter(181).At(1), 10);
    EXPECT_TRUE(data.Load(182)) << data.GetErrorText();
    EXPECT_TRUE(data.GetSummaryAccelerationOversteps().loaded);
}

// The comfort indicator at sample i, as the formula reads, over the full
// acceleration values.
float ExpectedComfort(const std::vector<float>& v, std::size_t a, std::size_t b, bool withMean) {
    double sum = 0;
    for (std::size_t k = a; k <= b; ++k) sum += v[k];
    const double mean = withMean ? sum / static_cast<double>(b - a + 1) : 0;
    const double range = double(*std::max_element(v.begin() + a, v.begin() + b)) -
                         double(*std::min_element(v.begin() + a, v.begin() + b));
    return 100.0f * std::max<float>(0, 0.0846 * range + 0.1305 * std::fabs(mean));
}

TEST(ComfortIndicator, TwoSecondsOfTravelAroundEachSample) {
    // 1 m samples; the full acceleration is |USK_VERT| (the other axes 0),
    // zero over the first 30 samples.
    const std::size_t n = 200;
    std::vector<float> vertical(n, 0), speed(n, 72);
    for (std::size_t i = 30; i < n; ++i) vertical[i] = static_cast<float>((i * 37) % 11) / 4 + 0.5f;
    speed[150] = 0;
    // At 36 km/h the window shrinks to 20 m and moves back.
    speed[120] = 36;
    Ride ride(calctest::CoordinatesFrom(12000, n, 1), [&](RideWriter& r, VAprinfo&) {
        WriteChannel(r, 49, vertical);
        WriteChannel(r, 50, std::vector<float>(n, 0));
        WriteChannel(r, 51, std::vector<float>(n, 0));
        WriteChannel(r, 7, speed);
    });
    VDataSet& data = ride.Open();
    // The time stamps are not read: their absence does not fail the load.
    ASSERT_FALSE(data.HasBlock(179));
    ASSERT_TRUE(data.Load(184)) << data.GetErrorText();
    const VParameter& comfort = data.GetParameter(184);
    // At 72 km/h 40 m: samples 80 to 120.
    EXPECT_FLOAT_EQ(comfort.At(100), ExpectedComfort(vertical, 80, 120, true));
    // The window begins before the first non-zero sample: the range alone.
    EXPECT_FLOAT_EQ(comfort.At(40), ExpectedComfort(vertical, 20, 60, false));
    EXPECT_GT(comfort.At(40), 0);
    EXPECT_FLOAT_EQ(comfort.At(120), ExpectedComfort(vertical, 110, 130, true));
    EXPECT_FLOAT_EQ(comfort.At(121), ExpectedComfort(vertical, 101, 141, true));
    EXPECT_FLOAT_EQ(comfort.At(160), ExpectedComfort(vertical, 140, 180, true));
    // Standing still, and a window that leaves the ride.
    EXPECT_EQ(comfort.At(150), 0);
    EXPECT_EQ(comfort.At(5), 0);
    EXPECT_EQ(comfort.At(190), 0);
}

TEST(ComfortOversteps, RunsAboveTenInWholeNumbers) {
    const std::vector<double> coords = calctest::CoordinatesFrom(12000, 9, 1);
    Ride ride(coords, [](RideWriter&, VAprinfo&) {});
    VDataSet& data = ride.Open();
    // 10.4 rounds to 10 and starts nothing; 10.6 rounds to 11.
    FillParameter(data, 184, {10, 11, 12, 10, 10.4f, 10.6f, 3, 10.6f, 11});
    ASSERT_TRUE(data.Load(185)) << data.GetErrorText();
    const auto& oversteps = data.GetComfortOversteps().oversteps;
    ASSERT_EQ(oversteps.size(), 3u);
    EXPECT_EQ(oversteps[0]->value, 12);
    EXPECT_EQ(oversteps[0]->type, 20001u);
    EXPECT_EQ(oversteps[0]->GetGroup(), 2);
    EXPECT_DOUBLE_EQ(oversteps[0]->start, 12001);
    EXPECT_DOUBLE_EQ(oversteps[0]->end, 12002);
    EXPECT_DOUBLE_EQ(oversteps[0]->absCoord, 12001.5);
    EXPECT_EQ(oversteps[0]->degree, 0u);
    EXPECT_EQ(oversteps[0]->wayCoord.km, 12);
    EXPECT_FLOAT_EQ(oversteps[0]->wayCoord.m, 1.5f);
    EXPECT_EQ(oversteps[0]->spdPrk.GetMax(), 120);
    EXPECT_DOUBLE_EQ(oversteps[1]->start, 12005);
    EXPECT_DOUBLE_EQ(oversteps[1]->end, 12005);
    EXPECT_EQ(oversteps[1]->length, 1);
    // The run open at the last sample.
    EXPECT_DOUBLE_EQ(oversteps[2]->end, 12008);
}

TEST(SummaryAccelerationOversteps, RunsLongerThanOneMetreByDegree) {
    const std::vector<float> values = {0,    2.5f, 2.5f, 0,    2.5f, 2.5f, 2.5f, 0,    2.3f, 2.3f, 2.3f, 0,
                                       3.0f, 3.0f, 3.0f, 1.f,  3.01f, 3.01f, 3.01f};
    const std::vector<double> coords = calctest::CoordinatesFrom(12000, values.size(), 1);
    Ride ride(coords, [](RideWriter&, VAprinfo&) {});
    VDataSet& data = ride.Open();
    FillParameter(data, 181, values);
    ASSERT_TRUE(data.Load(182)) << data.GetErrorText();
    const auto& oversteps = data.GetSummaryAccelerationOversteps().oversteps;
    // Two samples of 2.5 are 1 m long and dropped.
    ASSERT_EQ(oversteps.size(), 4u);
    const struct {
        double start, value;
        std::size_t degree;
    } expected[] = {{12004, 2.5, 3}, {12008, 2.3, 2}, {12012, 3.0, 3}, {12016, 3.01, 4}};
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_DOUBLE_EQ(oversteps[i]->start, expected[i].start) << i;
        EXPECT_DOUBLE_EQ(oversteps[i]->value, expected[i].value) << i;
        EXPECT_EQ(oversteps[i]->degree, expected[i].degree) << i;
        EXPECT_EQ(oversteps[i]->type, 20002u) << i;
        EXPECT_EQ(oversteps[i]->length, 2) << i;
    }
}

// Finite accelerations of any size: 1e20 upwards, 3e37 downwards, the
// largest float both ways. The summary and full accelerations are numbers
// where they fit a float and samples without a value (0, corrupt) where they
// do not; so is a comfort indicator beyond a float's range. No overstep text
// shows "inf" or "nan".
TEST(BodyAcceleration, HugeAccelerationsGiveNumbersOrNoValue) {
    const std::size_t n = 200;
    std::vector<float> vertical(n, 0.5f), horizontal(n, 0);
    for (std::size_t i = 60; i < 110; ++i) vertical[i] = 1e20f;
    for (std::size_t i = 130; i < 180; ++i) vertical[i] = -3e37f;
    for (std::size_t i = 185; i < 190; ++i) vertical[i] = FLT_MAX, horizontal[i] = -FLT_MAX;
    Ride ride(calctest::CoordinatesFrom(12000, n, 1), [&](RideWriter& r, VAprinfo&) {
        WriteChannel(r, 49, vertical);
        WriteChannel(r, 50, horizontal);
        WriteChannel(r, 51, std::vector<float>(n, 0));
        WriteChannel(r, 7, std::vector<float>(n, 72));
    });
    VDataSet& data = ride.Open();
    ASSERT_TRUE(data.Load(182)) << data.GetErrorText();
    ASSERT_TRUE(data.Load(185)) << data.GetErrorText();
    for (std::int32_t code : {181, 183}) {
        SCOPED_TRACE(code);
        const VParameter& magnitude = data.GetParameter(code);
        EXPECT_EQ(magnitude.At(80), 1e20f);
        EXPECT_EQ(magnitude.At(150), 3e37f);
        EXPECT_FALSE(magnitude.IsCorrupt(150));
        EXPECT_EQ(magnitude.At(187), 0);
        EXPECT_TRUE(magnitude.IsCorrupt(187));
        EXPECT_EQ(magnitude.At(10), 0.5f);
    }
    const auto summary = calctest::OverstepDescriptions(data, 182);
    ASSERT_TRUE(summary);
    ASSERT_EQ(summary->descriptions.size(), 2u);
    EXPECT_NE(summary->descriptions[0].find(L" МСУ 4 1e+20 49 "), std::wstring::npos)
        << WStringToUTF8(summary->descriptions[0]);
    EXPECT_NE(summary->descriptions[1].find(L" МСУ 4 3e+37 49 "), std::wstring::npos)
        << WStringToUTF8(summary->descriptions[1]);

    const VParameter& comfort = data.GetParameter(184);
    const std::vector<float>& full = data.GetParameter(183).GetValues();
    EXPECT_FLOAT_EQ(comfort.At(85), ExpectedComfort(full, 65, 105, true));
    EXPECT_FALSE(comfort.IsCorrupt(85));
    // 13.05 x 3e37 is beyond the largest float.
    EXPECT_EQ(comfort.At(155), 0);
    EXPECT_TRUE(comfort.IsCorrupt(155));
    const auto discrete = calctest::OverstepDescriptions(data, 185);
    ASSERT_TRUE(discrete);
    EXPECT_FALSE(discrete->descriptions.empty());
    for (const auto* list : {&*summary, &*discrete})
        for (const std::wstring& text : list->descriptions) EXPECT_FALSE(calctest::ShowsNotANumber(text)) << WStringToUTF8(text);
}

}  // namespace
