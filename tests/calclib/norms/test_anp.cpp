// Unbalanced acceleration per speed category, its rate of change, the wheel
// climbing speed, and the range speed they look up.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <vector>

#include "calclib/aprinfofixture.h"
#include "calclib/plan/anp.h"
#include "calclib/dataset/dataset.h"
#include "calclib/norms/speedlookup.h"
#include "calclib/overstepsupport.h"
#include "calclib/planride.h"

using calctest::PlanRide;
using calctest::PlanRideFile;

namespace {

using Anp = calctest::PlanRideTest;

}  // namespace

// Both categories are computed from the same ride but kept under their own number, so loading
// category 1 must not disturb category 0. At one sample category 0 is 0.159, while category 1 at
// 80 km/h is 0.492 - 0.61 = -0.118, so the sign of the result matters as well.
TEST_F(Anp, CategoriesKeptApart) {
    PlanRideFile file(100, 80);
    VDataSet& data = file.Open();
    // 450 m lies between the rise that ends at 300 m and the fall around 650 m, where the full
    // curve acts and the value is constant.
    const std::size_t middle = file.ride.At(450);
    ASSERT_TRUE(data.Load(99, 0)) << data.GetErrorText();
    ASSERT_TRUE(data.Load(99, 1)) << data.GetErrorText();
    // 100 km/h on R 1000 m with 100 mm: 0.769 - 0.61.
    EXPECT_NEAR(data.GetParameter(99, 0).At(middle), 100.0 * 100 * 50 / 650000 - 0.61, 1e-4);
    EXPECT_NEAR(data.GetParameter(99, 0).At(middle), 0.159, 1e-3);
    EXPECT_NEAR(data.GetParameter(99, 1).At(middle), 80.0 * 80 * 50 / 650000 - 0.61, 1e-4);
    // The start of the ride lies before the first mark at 200 m. The comparison is exact, so a
    // small remainder would fail.
    EXPECT_EQ(data.GetParameter(99, 0).At(0), 0.0f);
    // A category without speeds stays 0.
    ASSERT_TRUE(data.Load(99, 5));
    EXPECT_EQ(data.GetParameter(99, 5).At(middle), 0.0f);
}

// Three quarters of 70 is 52.5 and goes down to 52, three quarters of 90 is 67.5 and goes up to
// 68: a half goes to the even neighbour, so neither truncation nor rounding halves up gives both.
TEST_F(Anp, ReducedFreightSpeedIsThreeQuartersHalvesToEven) {
    struct Case {
        int freight, expected;
    } cases[] = {{120, 90}, {70, 52}, {90, 68}, {-1, -1}};
    for (const Case& c : cases) {
        VAprinfo way = calctest::PlanRideAprinfo(100, c.freight);
        // A negative freight speed stands for none at all. The list is replaced by one record with
        // category 0 only, so category 3 has nothing to be reduced from and both queries return
        // -1.
        if (c.freight < 0) {
            way.speedList.Clear();
            way.speedList.Add(calctest::SpeedOver(100000, 101000, {{0, 100}}));
        }
        EXPECT_EQ(CategorySpeedAt(way, 3, 100500), c.expected) << c.freight;
        EXPECT_EQ(CategoryRangeSpeed(way, 3, 100500, 100490, 100510), c.expected) << c.freight;
    }
}

// A pass that keeps its last record answers as a fresh search, across a
// gap, back and forth, and over records that overlap.
TEST_F(Anp, SpeedsOfAPassAreThoseOfAFreshSearch) {
    // Without the second record nothing covers 11000 to 12000. In the other way the second record
    // runs on to 12500, so from 12000 two records cover the same place and the kept one must not
    // win over the one a fresh search finds.
    VAprinfo gap = calctest::MakeWay();
    gap.speedList.records.erase(gap.speedList.records.begin() + 1);
    VAprinfo overlap = calctest::MakeWay();
    overlap.speedList.records[1].end = 12500;
    for (const VAprinfo* way : {&gap, &overlap}) {
        // One lookup serves all categories and positions of a way, so that every query starts from
        // the record the last one left. Made anew inside the loops, it would have no kept record
        // to test.
        const VSpeedLookup speeds(*way);
        for (const std::uint16_t category : {0, 1, 3}) {
            for (double x = 9990; x < 14010; x += 7.25) {
                // Each step jumps 400 m ahead and then 410 m back, to 10 m behind x, so the kept
                // record is often the wrong one.
                for (const double at : {x, x + 400, x - 10}) {
                    // Category 3 is derived from another category's speed, so its fresh answer
                    // comes from the overload without a lookup; the list itself answers for the
                    // others.
                    const int fresh = category == 3 ? CategorySpeedAt(*way, category, at)
                                                    : way->GetPlainSpeed(category, at);
                    ASSERT_EQ(CategorySpeedAt(*way, speeds, category, at), fresh) << category << " at " << at;
                }
            }
        }
    }
}

// A record without a speed for the category is passed over and doesn't pull the minimum down:
// 12990 to 13500 meets 120 and a missing speed and gives 120. Only when no overlapping record has
// a speed, as from 13100 to 13200, or no record overlaps, is the answer -1.
TEST_F(Anp, RangeSpeedIsTheLowestOfTheOverlappingRecords) {
    VAprinfo way = calctest::MakeWay();
    // Records: [10000, 11000) 60/50, [11000, 12000) 100/80, [12000, 13000)
    // 120/80, [13000, 14000) -/70.
    struct Case {
        std::uint16_t category;
        double a, b;
        int expected;
    } cases[] = {
        {0, 10500, 10600, 60},  {0, 10990, 11010, 60}, {0, 11500, 12500, 100}, {0, 12990, 13500, 120},
        {0, 13100, 13200, -1},  {1, 12500, 13500, 70}, {0, 9000, 9500, -1},    {0, 11000, 11000.5, 100},
        {0, 10999.5, 11000, 60},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(way.GetRangeSpeed(c.category, c.a, c.b), c.expected) << c.a << " " << c.b;
        // The two range queries have to agree, including on the -1 cases.
        EXPECT_EQ(way.GetRangeSpeed(c.category, c.a, c.b), way.GetMinSpeedInRange(c.category, c.a, c.b));
    }
}

// 0.159 m/s² over 100 m at 100 / 3.6 = 27.8 m/s is a rate of 0.044 m/s³, positive on the way into
// the curve and negative on the way out.
TEST_F(Anp, RateOfChangeOverThirtyFiveMetres) {
    PlanRideFile file(100, 80);
    VDataSet& data = file.Open();
    const PlanRide& ride = file.ride;
    ASSERT_TRUE(data.Load(147, 0)) << data.GetErrorText();
    const VParameter& psi = data.GetParameter(147, 0);
    // Over the transition the anp rises by 0.159 m/s² in 100 m.
    EXPECT_NEAR(psi.At(ride.At(250)), 0.159 / 100 * 100 / 3.6, 1e-3);
    EXPECT_NEAR(psi.At(ride.At(650)), -0.159 / 100 * 100 / 3.6, 1e-3);
    // Half the 35 m window is 17.5 m, so at these samples it would reach outside 0 to 900 m: 17.25
    // - 17.5 = -0.25 and 882.75 + 17.5 = 900.25. The rate there is exactly 0.
    for (double s : {0.25, 17.25, 882.75, 900.0}) EXPECT_EQ(psi.At(ride.At(s)), 0.0f) << s;
    EXPECT_TRUE(data.IsLoaded(147));

    // No speed of the category: 0 everywhere.
    ASSERT_TRUE(data.Load(147, 5));
    for (float v : data.GetParameter(147, 5).GetValues()) ASSERT_EQ(v, 0.0f);
}

TEST_F(Anp, ModelAnpAtTheMarksOfTheModelCurves) {
    PlanRideFile file(100, 80);
    VDataSet& data = file.Open();
    const PlanRide& ride = file.ride;
    // The model curve keeps its own speeds (100 km/h for category 0) and has
    // none for category 5.
    ASSERT_TRUE(data.Load(100, 0)) << data.GetErrorText();
    const VAnpModel& model = data.GetAnpModel(0);
    ASSERT_EQ(model.GetCount(), 8u);  // four plan and four level marks
    // Neighbouring marks may share a sample, as plan and level marks are merged into one list, so
    // the order is not strict. That is also why the mark at 300 m is looked up at position 2.
    for (std::size_t k = 1; k < model.GetCount(); ++k) EXPECT_LE(model.At(k - 1).index, model.At(k).index);
    EXPECT_EQ(model.At(0).index, ride.At(200));
    EXPECT_NEAR(model.At(0).anp, 0, 1e-12);
    EXPECT_EQ(model.At(2).index, ride.At(300));
    // The tolerance is 1e-9 against 1e-4 for the sampled parameter, so the model has to keep more
    // than float precision.
    EXPECT_NEAR(model.At(2).anp, 100.0 * 100 * 50 / 650000 - 0.61, 1e-9);
    // A category without speeds is no error: the load succeeds and leaves an empty model.
    ASSERT_TRUE(data.Load(100, 5));
    EXPECT_EQ(data.GetAnpModel(5).GetCount(), 0u);
}

// The cant changes by 100 mm over 100 m, and 1 mm/m times 20 m/s gives 20 mm/s. The sign follows
// the ramp: up at 250 m, down at 650 m, level at 450 m.
TEST_F(Anp, ClimbingSpeedOnACantRamp) {
    PlanRideFile file(72, 50);
    VDataSet& data = file.Open();
    const PlanRide& ride = file.ride;
    ASSERT_TRUE(data.Load(146)) << data.GetErrorText();
    const VParameter& climbing = data.GetParameter(146);
    // 1 mm/m at 72 km/h (20 m/s).
    EXPECT_NEAR(climbing.At(ride.At(250)), 20, 1e-3);
    EXPECT_NEAR(climbing.At(ride.At(650)), -20, 1e-3);
    EXPECT_NEAR(climbing.At(ride.At(450)), 0, 1e-3);
}

TEST_F(Anp, ClimbingSpeedWithoutSpeedIsZero) {
    PlanRideFile file(72, 50, [](calctest::RideWriter& w, const PlanRide&) {
        VAprinfo way = calctest::PlanRideAprinfo(72, 50);
        // The ride keeps its cant ramp and loses only its speeds, so the 0 below comes from the
        // missing speed and not from level track.
        way.speedList.Clear();
        w.List(way, 10);
    });
    VDataSet& data = file.Open();
    ASSERT_TRUE(data.Load(146)) << data.GetErrorText();
    EXPECT_EQ(data.GetParameter(146).At(file.ride.At(250)), 0.0f);
}

// A pass's first record ending after a, its range speed and its record at x
// are those of the halving and of the list's own search: forward, back, in
// jumps and at NaN, over adjacent records, a gap, overlapping records, an
// unsorted list, a NaN end and no records at all.
TEST_F(Anp, RangeSpeedOfAPassIsThatOfTheHalving) {
    // In the first list the record from 12000 to 12001 is shorter than the 35 m window, so one
    // window can overlap it and the records around it at once.
    const std::vector<std::vector<std::tuple<double, double, int>>> lists = {
        {{10000, 11000, 60}, {11000, 12000, 100}, {12000, 12001, 120}, {12500, 14000, 70}},
        {{10000, 11500, 60}, {11000, 12000, 100}, {12000, 13000, 120}},
        {{12000, 13000, 120}, {10000, 11000, 60}, {11000, 12000, 100}},
        {{10000, 11000, 60}, {11000, std::nan(""), 100}, {12000, 13000, 120}},
        {},
    };
    std::vector<double> xs;
    for (double x = 9980; x < 14100; x += 3.75) xs.push_back(x);
    for (double x = 14100; x > 9980; x -= 7.5) xs.push_back(x);
    for (double x : {10000.0, 11000.0, 10999.999, 12000.5, 12000.0, 9000.0, 13999.0, 20000.0, 11000.0})
        xs.push_back(x);
    // The query after NaN checks that NaN leaves no kept record behind that would spoil the next
    // answer.
    xs.push_back(std::nan(""));
    xs.push_back(12000);
    for (const auto& records : lists) {
        VAprinfo way = calctest::MakeWay();
        way.speedList.Clear();
        for (const auto& [base, end, speed] : records)
            way.speedList.records.push_back(calctest::SpeedOver(base, end, {{0, speed}, {1, speed - 10}}));
        const VSpeedLookup speeds(way);
        const auto& list = way.speedList.records;
        for (double x : xs) {
            const double a = x - 17.5, b = x + 17.5;
            // The predicate is !(r.end > a) and not r.end <= a because the two differ for NaN. A
            // NaN end counts as not ending after a, and a NaN a passes over every record, which
            // gives the list's size.
            const auto halving = std::partition_point(list.begin(), list.end(),
                                                      [a](const VAprinfoSpeedRecord& r) { return !(r.end > a); });
            ASSERT_EQ(speeds.FirstEndingAfter(a), static_cast<std::size_t>(halving - list.begin())) << x;
            ASSERT_EQ(speeds.Record(x), way.speedList.FindIndex(x)) << x;
            for (const std::uint16_t category : {0, 1})
                ASSERT_EQ(CategoryRangeSpeed(way, speeds, category, x, a, b), way.GetRangeSpeed(category, a, b))
                    << category << " at " << x;
            // These records hold no speed of category 3 themselves, so the list's own range query
            // can't serve as the reference here; the overload without a lookup does.
            ASSERT_EQ(CategoryRangeSpeed(way, speeds, 3, x, a, b), CategoryRangeSpeed(way, 3, x, a, b)) << x;
        }
    }
}
