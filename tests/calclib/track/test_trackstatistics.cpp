// Track statistics through the ride data set: the windows of a picket and
// when they count, the window values, the assessment and its speed, the
// kilometre's combination of its pickets, the inclination classes, and the
// steps of the loading sequence in the log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>

#include "calclib/aprinfofixture.h"
#include "baselib/text.h"
#include "calclib/dataset/dataset.h"
#include "calclib/dataset/sidewaylist.h"
#include "common/test_support.h"
#include "calclib/overstepsupport.h"
#include "calclib/ridefixture.h"
#include "calclib/ridewriter.h"
#include "z7flib/parameterregistry.h"
#include "z7flib/z7support.h"
#include "calclib/aprinfo/aprinfo.h"
#include "calclib/plan/planelements.h"
#include "calclib/track/joints.h"
#include "calclib/track/trackstatistics.h"

using calctest::Filled;
using calctest::RideWriter;

namespace {

// A channel as a function of the coordinate and the sample number.
using SampleShape = std::function<float(double, std::size_t)>;

// Samples every step metres from first to last, both included.
std::vector<double> CoordSpan(double first, double last, double step = 0.5) {
    std::vector<double> x;
    for (std::size_t i = 0;; ++i) {
        const double c = first + step * static_cast<double>(i);
        if (c > last + 1e-9) break;
        x.push_back(c);
    }
    return x;
}

// Kilometre 10 over [10000, 11000) with pickets of 100 m.
VAprinfo Km10() {
    VAprinfo way(1);
    way.dirCode = L"10301";
    way.wayName = L"1";
    way.absCoordBase = 10000;
    way.absCoordEnd = 11000;
    way.kmList.Add(calctest::KmOver(10, 10000, 11000, 1000));
    return way;
}

class StatisticsRide {
public:
    StatisticsRide(const std::vector<double>& coords, const VAprinfo& way, const std::map<std::int32_t, SampleShape>& channels) {
        RideWriter ride(path);
        ride.Coordinates(coords);
        ride.Values<std::uint32_t>(13, std::vector<std::uint32_t>(coords.size(), 0));
        VAprinfo copy = way;
        ride.List(copy, 10);
        for (const auto& [code, shape] : channels) {
            std::vector<float> values(coords.size());
            for (std::size_t i = 0; i < coords.size(); ++i) values[i] = shape(coords[i], i);
            ride.Values<float>(GetParameterBlockType(code), values);
        }
    }
    VDataSet& Open() {
        data.Open(VFilePath(z7test::W(path)), 1);
        return data;
    }

    testing_support::TempFolder folder;
    std::string path = folder.File("ride.z7f");
    VDataSet data;
};

SampleShape Constant(float v) {
    return [v](double, std::size_t) { return v; };
}

// The channels the statistics need, all flat.
std::map<std::int32_t, SampleShape> Flat() {
    return {{29, Constant(0)}, {34, Constant(0)}, {35, Constant(0)}, {31, Constant(1520)}};
}

const VStatData* FindPicket(VDataSet& data, double start) {
    for (const VStatData& p : data.GetStatistics().GetPickets().GetItems())
        if (p.absStart == start) return &p;
    return nullptr;
}

class Statistics : public testing::Test {
protected:
    calctest::DetectOption width{L"WIDTH_SOURCE", L"стандарт"};
};

}  // namespace

// Windows at 10, 30, 50, 70 and 90 m of a 100 m picket, each counting only
// with more than 49 m of samples on either side of its centre.
TEST_F(Statistics, PicketWindowsAndTheirReach) {
    const struct {
        double first, last;
        std::int64_t valid;  // -1: no record for the picket
    } cases[] = {
        {9960, 10140, 5},
        {9961, 10140, 4},
        {9960, 10139, 4},
        {9961, 10139, 3},
        // Starting 39 m ahead the first window lacks a metre.
        {9961, 10200, 4},
        // Too short for any valid window.
        {9990, 10090, -1},
    };
    for (const auto& c : cases) {
        StatisticsRide ride(CoordSpan(c.first, c.last), Km10(), Flat());
        VDataSet& data = ride.Open();
        ASSERT_TRUE(data.Load(91)) << c.first << " " << WStringToUTF8(data.GetErrorText());
        const VStatData* picket = FindPicket(data, 10000);
        if (c.valid < 0) {
            EXPECT_EQ(picket, nullptr) << c.first;
            EXPECT_EQ(data.GetStatistics().GetKms().GetCount(), 0u) << c.first;
            continue;
        }
        ASSERT_NE(picket, nullptr) << c.first;
        EXPECT_EQ(picket->km, 10);
        EXPECT_EQ(picket->pk, 1);
        EXPECT_EQ(picket->absEnd, 10100);
        EXPECT_EQ(picket->windows, 5) << c.first;
        EXPECT_EQ(picket->validWindows, c.valid) << c.first << " " << c.last;
        // The kilometre counts the windows of all its pickets.
        ASSERT_EQ(data.GetStatistics().GetKms().GetCount(), 1u);
        EXPECT_EQ(data.GetStatistics().GetKms().At(0).windows, 50);
    }
}

TEST_F(Statistics, NoKilometreOnTheRideGivesEmptyLists) {
    VAprinfo way = Km10();
    way.kmList.Clear();
    way.kmList.Add(calctest::KmOver(50, 50000, 51000, 1000));
    StatisticsRide ride(CoordSpan(9900, 10200), way, Flat());
    VDataSet& data = ride.Open();
    ASSERT_TRUE(data.Load(91)) << WStringToUTF8(data.GetErrorText());
    EXPECT_EQ(data.GetStatistics().GetPickets().GetCount(), 0u);
    EXPECT_EQ(data.GetStatistics().GetKms().GetCount(), 0u);
}

// A level 5 mm above a zero line of 0, pits of +-2.1 mm sample by sample,
// ballast and rail inclination, and no left alignment.
TEST_F(Statistics, WindowValuesAssessmentAndKilometre) {
    const auto alternate = [](double, std::size_t i) { return i % 2 ? -2.1f : 2.1f; };
    std::map<std::int32_t, SampleShape> channels = {
        {29, Constant(5)},
        {34, alternate},
        {35, alternate},
        {31, Constant(1520)},
        {39, Constant(3)},
        // Two samples of the first picket outside +-400 mm.
        {229, [](double x, std::size_t) { return x == 10020 || x == 10021 ? 500.0f : 350.0f; }},
        {68, [](double x, std::size_t) { return x < 10050 ? 2.0f : 5.0f; }},
        {69, Constant(12)},
        {66, Constant(1)},
        {67, Constant(1)},
    };
    StatisticsRide ride(CoordSpan(9900, 10200), Km10(), channels);
    VDataSet& data = ride.Open();
    testing_support::LogCapture log;
    ASSERT_TRUE(data.Load(91)) << WStringToUTF8(data.GetErrorText());
    EXPECT_TRUE(data.IsLoaded(91));

    const VStatData* p = FindPicket(data, 10000);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->validWindows, 5);
    EXPECT_FLOAT_EQ(p->width.mean, 1520);
    EXPECT_FLOAT_EQ(p->width.sd, 0);
    // The level less the zero line, and no noise on the smoothed level.
    EXPECT_FLOAT_EQ(p->levelDeviation.mean, 5);
    EXPECT_NEAR(p->levelDeviation.sd, 0, 1e-5);
    EXPECT_NEAR(p->levelNoise.sd, 0, 1e-5);
    EXPECT_NEAR(p->pitLeft.sd, 2.1, 1e-3);
    EXPECT_FLOAT_EQ(p->richLeft.mean, 0);
    EXPECT_FLOAT_EQ(p->richRight.mean, 3);
    // (2.1 / 2.1 + 2.1 / 2.1) / 4, and the speed between 0.44 -> 220 and
    // 0.51 -> 200.
    EXPECT_NEAR(p->assessment, 0.5, 1e-4);
    EXPECT_NEAR(p->speed, 220 - 20 * 0.06 / 0.07, 1e-2);
    EXPECT_EQ(p->assessmentCopy, p->assessment);
    EXPECT_EQ(p->speedCopy, p->speed);
    EXPECT_FLOAT_EQ(p->deviationMax, 5);
    EXPECT_FLOAT_EQ(p->deviationMin, 0);
    EXPECT_FLOAT_EQ(p->lengthOver4, 100);
    EXPECT_FLOAT_EQ(p->lengthOver6, 0);
    EXPECT_FLOAT_EQ(p->ballastLeftMin, 350);
    // 199 of the 201 samples, over 100 m.
    EXPECT_FLOAT_EQ(p->ballastLeftLength, 99);
    EXPECT_FLOAT_EQ(p->ballastRightLength, 0);
    EXPECT_TRUE(p->railData);
    EXPECT_FLOAT_EQ(p->tiltLeft.mean, 1);
    EXPECT_FLOAT_EQ(p->inclinationRight.mean, 12);
    const std::array<float, 5> left = p->inclinationLeftShares, right = p->inclinationRightShares;
    EXPECT_NEAR(left[1], 100.0 * 100 / 201, 1e-4);
    EXPECT_NEAR(left[2], 100.0 * 101 / 201, 1e-4);
    EXPECT_EQ(left[0] + left[3] + left[4], 0);
    EXPECT_FLOAT_EQ(right[4], 100);

    // Kilometre: all valid windows of its two pickets with valid windows;
    // the speed less half the sample SD of the picket speeds.
    const VStatData* second = FindPicket(data, 10100);
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->validWindows, 3);
    ASSERT_EQ(data.GetStatistics().GetKms().GetCount(), 1u);
    const VStatData& km = data.GetStatistics().GetKms().At(0);
    EXPECT_EQ(km.validWindows, 8);
    EXPECT_EQ(km.pk, 0);
    const double meanSpeed = (p->speed * 5.0 + second->speed * 3.0) / 8;
    const double sd = std::fabs(p->speed - second->speed) / std::sqrt(2.0);
    ASSERT_GT(sd, 1);
    EXPECT_NEAR(km.speed, meanSpeed - 0.5 * sd, 1e-3);
    EXPECT_NEAR(km.assessment, (p->assessment * 5.0 + second->assessment * 3.0) / 8, 1e-5);
    EXPECT_FLOAT_EQ(km.lengthOver4, p->lengthOver4 + second->lengthOver4);
    EXPECT_FLOAT_EQ(km.ballastLeftMin, 350);

    // The sequence's steps, the missing alignment as a warning.
    std::vector<std::wstring> steps;
    for (const std::wstring& line : log.Lines(4))
        if (line.rfind(L"DataSet: ", 0) == 0) steps.push_back(line);
    const std::vector<std::wstring> expected = {
        L"DataSet: BASE", L"DataSet: LEVEL", L"DataSet: ZLINE",
        L"DataSet: PIT", L"DataSet: RICH", L"DataSet: WIDTH(" + std::wstring(GetParameterDescription(31)),
        L"DataSet: PPR", L"DataSet: BALLAST", L"DataSet: SIDEWAYS",
        L"DataSet: STATISTICS"};
    EXPECT_EQ(steps, expected);
    const std::vector<std::wstring> warnings = log.Lines(2);
    EXPECT_NE(std::find(warnings.begin(), warnings.end(),
                        L"Не загружен параметр: " + std::wstring(GetParameterDescription(38)) +
                            L" (Отсутствует блок данных в файле)"),
              warnings.end());
    const std::vector<std::wstring> debug = log.Lines(4);
    EXPECT_NE(std::find(debug.begin(), debug.end(), L"Статистика: Отклонения от нулевой"), debug.end());
    EXPECT_NE(std::find(debug.begin(), debug.end(), L"Статистика: Плечо балластной призмы"), debug.end());
    EXPECT_NE(std::find(debug.begin(), debug.end(), L"Статистика: Подуклонка"), debug.end());
}

// A gap in the coordinates puts both ends of a 10 m picket on one sample
// (FindIndex answers a point inside a gap with the sample after it):
// its lengths are 0, not a division by zero.
TEST(StatisticsLengths, PicketOnOneSampleHasZeroLengths) {
    VAprinfo way = Km10();
    way.SetLoaded(2);
    VAprinfoKmRecord& km = way.kmList.records[0];
    km.end = 10112;
    km.len = 112;
    way.absCoordEnd = 10112;
    km.pk.clear();
    for (int i = 0; i < 2; ++i) {
        VAprinfoPkRecord picket = RecordOver<VAprinfoPkRecord>(i == 0 ? 10000 : 10102, i == 0 ? 10102 : 10112);
        picket.km = 10;
        picket.pk = i + 1;
        picket.len = static_cast<float>(picket.end - picket.base);
        picket.start_m = static_cast<float>(picket.base - 10000);
        km.pk.push_back(picket);
    }
    std::vector<double> x = CoordSpan(9900, 10100);
    for (double c : CoordSpan(10115, 10300)) x.push_back(c);
    VAbsCoordData coords;
    coords.SetValues(x);
    const std::size_t n = x.size();
    Filled level(n, 5), zero(n, 0), pit(n, 0), width(n, 1520);
    VParameter none;
    VPlanElemList elements;
    elements.Add(VPlanElement{});
    VSidewayList sideways;
    VStatistics statistics;
    ASSERT_TRUE(statistics.Load(way, coords, level, zero, pit, pit, width, none, none, none, none, none, none, none,
                                none, elements, sideways));
    ASSERT_EQ(statistics.GetPickets().GetCount(), 2u);
    const VStatData& shortPicket = statistics.GetPickets().At(1);
    EXPECT_EQ(shortPicket.absStart, 10102);
    EXPECT_EQ(shortPicket.validWindows, 1);
    EXPECT_EQ(shortPicket.lengthOver4, 0);
    EXPECT_EQ(shortPicket.lengthOver6, 0);
    ASSERT_EQ(statistics.GetKms().GetCount(), 1u);
    EXPECT_FLOAT_EQ(statistics.GetPickets().At(0).lengthOver4, 102);
    EXPECT_FLOAT_EQ(statistics.GetKms().At(0).lengthOver4, 102);
    // A second call finds the lists filled.
    EXPECT_TRUE(statistics.Load(way, coords, level, zero, pit, pit, width, none, none, none, none, none, none, none,
                                none, elements, sideways));
    EXPECT_EQ(statistics.GetPickets().GetCount(), 2u);
}

TEST(InclinationClass, BoundsOfTheFiveClasses) {
    const struct {
        double value;
        int cls;
    } cases[] = {
        {0, 1},
        {std::nextafter(100.0 / 61, 0.0), 1},
        {1.639344262295082, 2},
        {std::nextafter(100.0 / 31, 0.0), 2},
        {3.225806451612903, 3},
        {6.666666666666667, 3},
        {std::nextafter(100.0 / 15, 100.0), 4},
        {9.090909090909092, 4},
        {std::nextafter(100.0 / 11, 100.0), 5},
        {-3, 1},
    };
    for (const auto& c : cases) EXPECT_EQ(GetInclinationClass(c.value), c.cls) << c.value;
}

TEST_F(Statistics, MissingInputsFailWithTheirText) {
    // Without pits the sequence stops at their load, keeping its text.
    StatisticsRide noPits(CoordSpan(9900, 10200), Km10(), {{29, Constant(0)}, {31, Constant(1520)}});
    VDataSet& data = noPits.Open();
    EXPECT_FALSE(data.Load(91));
    EXPECT_FALSE(data.IsLoaded(91));
    EXPECT_EQ(data.GetErrorText(), L"Не загружен параметр: " + std::wstring(GetParameterDescription(34)) +
                                       L" (Отсутствует блок данных в файле)");

    // The object itself without its inputs.
    VStatistics statistics;
    VAprinfo way = Km10();
    VAbsCoordData coords;
    VParameter empty;
    VPlanElemList elements;
    VSidewayList sideways;
    EXPECT_FALSE(statistics.Load(way, coords, empty, empty, empty, empty, empty, empty, empty, empty, empty, empty,
                                 empty, empty, empty, elements, sideways));
    EXPECT_EQ(statistics.GetStatus(), L"Необходимый параметр не загружен");
}
