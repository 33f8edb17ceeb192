// The course, the curvature from the course, the plan, the ideal plan and
// the plan offsets, on the generated ride and on small hand-made plans.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <string>

#include "baselib/exceptions.h"
#include "baselib/text.h"
#include "calclib/plan/course.h"
#include "calclib/dataset/dataset.h"
#include "calclib/plan/plan.h"
#include "calclib/plan/planelements.h"
#include "calclib/plan/curvelist.h"
#include "common/test_support.h"
#include "calclib/overstepsupport.h"
#include "calclib/planride.h"
#include "z7flib/parameterregistry.h"

using calctest::PlanRide;
using calctest::PlanRideFile;

namespace {

using PlanCalc = calctest::PlanRideTest;

VPlanElement Element(std::int32_t type, std::uint32_t first, std::uint32_t last, const std::vector<double>& x) {
    VPlanElement e;
    e.type = type;
    e.first = first;
    e.last = last;
    e.absStart = x[first];
    e.absEnd = x[last];
    return e;
}

// The coordinates x, loaded.
struct Coordinates : VAbsCoordData {
    explicit Coordinates(const std::vector<double>& x) { SetValues(x); }
};

}  // namespace

TEST_F(PlanCalc, CoursesFromHeadingAndAlignment) {
    const std::size_t spike = 100;
    PlanRideFile file(100, 80, [&](calctest::RideWriter& w, const PlanRide& ride) {
        std::vector<float> kurs = ride.Floats(ride.course);
        kurs[spike] += 4;  // a wrapped heading
        w.Values<float>(GetParameterBlockType(26), kurs);
    });
    VDataSet& data = file.Open();
    const PlanRide& ride = file.ride;
    testing_support::LogCapture log;
    ASSERT_TRUE(data.Load(114)) << data.GetErrorText();
    const std::vector<float>& course = data.GetParameter(114).GetValues();
    for (std::size_t i : {std::size_t{0}, spike - 1, spike + 1, ride.At(450), ride.x.size() - 1})
        EXPECT_EQ(course[i], static_cast<float>(ride.course[i])) << i;
    EXPECT_FLOAT_EQ(course[spike], 0.5f * (course[spike - 1] + course[spike + 1]));
    EXPECT_EQ(log.Lines(2), std::vector<std::wstring>{L"Курс рассчитан без учета схождения меридианов."});

    ASSERT_TRUE(data.Load(115)) << data.GetErrorText();
    const std::vector<float>& left = data.GetParameter(115).GetValues();
    EXPECT_EQ(left[0], static_cast<float>(ride.course[0]));
    EXPECT_NEAR(left.back() - left.front(), 0.4, 1e-6);
    for (double s : {50.0, 199.75}) EXPECT_EQ(left[ride.At(s)], left[0]) << s;
    EXPECT_EQ(left[ride.At(800)], left.back());

    ASSERT_TRUE(data.Load(118)) << data.GetErrorText();
    const VParameter& curvature = data.GetParameter(118);
    EXPECT_NEAR(curvature.At(ride.At(450)), 50, 0.01);
    EXPECT_NEAR(curvature.At(ride.At(100)), 0, 0.01);
    EXPECT_NEAR(curvature.At(ride.At(250)), 25, 0.1);

    // No right alignment in the file.
    EXPECT_FALSE(data.Load(116));
    EXPECT_EQ(data.GetErrorText(), L"Не удалось загрузить курс по  правой рихтовке");
}

TEST_F(PlanCalc, CourseSpikesAreTestedAgainstTheCorrectedNeighbour) {
    // Two wrapped samples in a row: the second is judged and replaced
    // against the first as already corrected (2.5, not 2).
    std::vector<float> course = {0.0f, 2.0f, 5.0f, 0.1f, 0.2f};
    RemoveCourseSpikes(course, 0, 4);
    EXPECT_FLOAT_EQ(course[1], 2.5f);
    EXPECT_FLOAT_EQ(course[2], 0.5f * (0.1f + 2.5f));
    // A lone sample close to one neighbour stays.
    std::vector<float> step = {0.1f, 4.0f, 4.1f, 4.2f};
    RemoveCourseSpikes(step, 0, 3);
    EXPECT_EQ(step[1], 4.0f);
}

TEST_F(PlanCalc, ZoneMeridianOfTheLongitude) {
    VDataSet data;
    const double z = 6 * 3.14159265358979323846 / 180;
    EXPECT_NEAR(GetZoneMeridian(data, 0.5), z * 5 - z / 2, 1e-12);
    EXPECT_NEAR(GetZoneMeridian(data, -0.05), z * 0 - z / 2, 1e-12);
}

TEST_F(PlanCalc, PlanOffsetsFollowTheModelAndTheIdealPlanCodes) {
    PlanRideFile file;
    VDataSet& data = file.Open();
    const PlanRide& ride = file.ride;
    ASSERT_TRUE(data.Load(97)) << data.GetErrorText();
    ASSERT_TRUE(data.IsLoaded(92) && data.IsLoaded(93));
    const VParameter& offset = data.GetParameter(97);
    double largest = 0;
    for (std::size_t i = 1; i + 1 < ride.x.size(); ++i) largest = std::max(largest, std::fabs(double(offset.At(i))));
    EXPECT_LT(largest, 0.5);  // cm
    // The plan ends where the heading carries it: 0.4 rad of turn bends it.
    const point_t end = data.GetPlan().At(ride.x.size() - 1);
    EXPECT_GT(end.x, 0);
    EXPECT_GT(end.y, 0);

    EXPECT_EQ(&data.GetIdealPlan(93), &data.GetIdealPlan(93));
    try {
        data.GetIdealPlan(94);
        FAIL() << "no exception";
    } catch (const VSimpleException& e) {
        EXPECT_EQ(e.GetMessage(), L"Некорректный код параметра");
        EXPECT_EQ(e.GetDescription(), L"(94)");
    }
}

// A plan built again, shorter, longer or over another span, holds the points
// of a plan built once from the same data: none of the old ones stays.
TEST_F(PlanCalc, PlanBuiltAgainEqualsAFreshOne) {
    auto course = [](std::size_t n, float turn) {
        std::vector<float> c(n);
        for (std::size_t i = 0; i < n; ++i) c[i] = turn * static_cast<float>(i) + 0.25f;
        return c;
    };
    auto coords = [](std::size_t n) {
        std::vector<double> x(n);
        for (std::size_t i = 0; i < n; ++i) x[i] = 1000 + 0.25 * static_cast<double>(i);
        return x;
    };
    struct Build {
        std::size_t n;
        float turn;
        std::int64_t first, last;
    } builds[] = {{400, 0.01f, 0, 399}, {120, -0.02f, 5, 100}, {120, 0.03f, 30, 60}, {900, 0.005f, 10, 880},
                  {0, 0, -1, -1},         {50, 0.1f, -1, 40}};
    VPlan again;
    for (const Build& b : builds) {
        again.Build(course(b.n, b.turn), coords(b.n), b.first, b.last);
        VPlan fresh;
        fresh.Build(course(b.n, b.turn), coords(b.n), b.first, b.last);
        ASSERT_EQ(again.GetCount(), b.n);
        std::size_t differing = 0;
        for (std::size_t i = 0; i < b.n; ++i)
            differing += std::bit_cast<std::uint64_t>(again.At(i).x) != std::bit_cast<std::uint64_t>(fresh.At(i).x) ||
                         std::bit_cast<std::uint64_t>(again.At(i).y) != std::bit_cast<std::uint64_t>(fresh.At(i).y);
        EXPECT_EQ(differing, 0u) << b.n << " samples from " << b.first;
        EXPECT_EQ(again.GetFirstPoint(), fresh.GetFirstPoint());
        EXPECT_EQ(again.GetLastPoint(), fresh.GetLastPoint());
    }
}

TEST_F(PlanCalc, ChordOfAnArcHasItsSagitta) {
    // 100 m of a circle of 1000 m turning right: the chord lies right of the
    // arc, whose middle is R (1 - cos 0.05) = 1.2497 m to the left.
    std::vector<double> x;
    std::vector<float> course;
    for (int i = 0; i <= 400; ++i) {
        x.push_back(500 + i * 0.25);
        course.push_back(static_cast<float>(0.3 + i * 0.25 / 1000));
    }
    const Coordinates coords(x);
    VPlan plan;
    plan.Build(course, x, 0, 400);
    VParameter courseParameter;
    courseParameter.SetValues(course);
    VPlanElemList elements;
    elements.Add(Element(kPlanStraight, 0, 400, x));
    VIdealPlan ideal(0);
    ASSERT_TRUE(ideal.Build(courseParameter, plan, coords, elements, VCurveList()));
    VPlanOffset offset(0);
    ASSERT_TRUE(offset.Build(plan, ideal));
    EXPECT_NEAR(offset.At(200), 100000 * (1 - std::cos(0.05)), 0.01);
    EXPECT_NEAR(offset.At(100), 100000 * (std::cos(0.025) - std::cos(0.05)), 0.01);
    EXPECT_EQ(offset.At(0), 0.0f);
    EXPECT_EQ(offset.At(400), 0.0f);
}

TEST_F(PlanCalc, ChordDueNorthAndJointsBetweenMiddles) {
    // A heading of exactly 0: every plan point has x 0, and the chord is
    // drawn all the same.
    std::vector<double> x;
    for (int i = 0; i <= 40; ++i) x.push_back(i);
    const Coordinates coords(x);
    VParameter course;
    course.SetValues(std::vector<float>(41, 0.0f));
    VPlan north;
    north.Build(course.GetValues(), x, 0, 40);
    VPlanElemList one;
    one.Add(Element(kPlanStraight, 0, 40, x));
    VIdealPlan straight(0);
    ASSERT_TRUE(straight.Build(course, north, coords, one, VCurveList()));
    for (std::size_t i = 0; i <= 40; ++i) EXPECT_EQ(straight.At(i).y, north.At(i).y) << i;

    // Two straights with a kink at 20, each shorter than twice the joint
    // reach: the Bezier curve runs from the middle of one (10) to the middle
    // of the other (30) and leaves the chords alone outside.
    std::vector<float> kinked(41, 0.1f);
    for (int i = 21; i <= 40; ++i) kinked[i] = 0.3f;
    course.SetValues(kinked);
    VPlan plan;
    plan.Build(kinked, x, 0, 40);
    VPlanElemList two;
    two.Add(Element(kPlanStraight, 0, 20, x));
    two.Add(Element(kPlanStraight, 20, 40, x));
    VIdealPlan ideal(0);
    ASSERT_TRUE(ideal.Build(course, plan, coords, two, VCurveList()));
    auto chord = [&](std::size_t i) {
        const point_t a = plan.At(20), b = plan.At(40);
        return point_t(a.x + (b.x - a.x) * (i - 20.0) / 20, a.y + (b.y - a.y) * (i - 20.0) / 20);
    };
    for (std::size_t i : {0, 5, 10}) {
        EXPECT_NEAR(ideal.At(i).x, plan.At(i).x, 1e-9) << i;
        EXPECT_NEAR(ideal.At(i).y, plan.At(i).y, 1e-9) << i;
    }
    for (std::size_t i : {30, 35, 40}) {
        EXPECT_NEAR(ideal.At(i).x, chord(i).x, 1e-9) << i;
        EXPECT_NEAR(ideal.At(i).y, chord(i).y, 1e-9) << i;
    }
    // The joint point is the control point: at t = 1/2 the curve passes
    // P0/4 + P1/2 + P2/4.
    const point_t p0 = plan.At(10), p1 = plan.At(20), p2 = chord(30);
    EXPECT_NEAR(ideal.At(20).x, 0.25 * p0.x + 0.5 * p1.x + 0.25 * p2.x, 1e-9);
    EXPECT_NEAR(ideal.At(20).y, 0.25 * p0.y + 0.5 * p1.y + 0.25 * p2.y, 1e-9);
    EXPECT_GT(std::hypot(ideal.At(20).x - p1.x, ideal.At(20).y - p1.y), 0.01);
}

TEST_F(PlanCalc, IdealCourseIsLinearAlongEachElement) {
    PlanRideFile file;
    VDataSet& data = file.Open();
    const PlanRide& ride = file.ride;
    ASSERT_TRUE(data.Load(117)) << data.GetErrorText();
    const VParameter& ideal = data.GetParameter(117);
    for (double s : {0.0, 200.0, 300.0, 450.0, 600.0, 700.0, 900.0})
        EXPECT_NEAR(ideal.At(ride.At(s)), ride.course[ride.At(s)], 2e-6) << s;
    // Inside the transition the course is cubic; the ideal one is the chord.
    const double chord = (ride.course[ride.At(200)] + ride.course[ride.At(300)]) / 2;
    EXPECT_NEAR(ideal.At(ride.At(250)), chord, 2e-6);
}

// The convergence of meridians found once for a pass gives each sample what
// the per-sample lookup gives, from the pair it chooses, and COURSE adds it.
TEST_F(PlanCalc, ConvergenceOfAPassEqualsTheLiteralOne) {
    struct Case {
        bool gps, plain;
        const wchar_t* option;
    };
    for (const Case& c : {Case{true, true, L"Да"}, Case{false, true, L"Да"}, Case{false, false, L"Да"},
                          Case{true, true, L"Нет"}}) {
        SCOPED_TRACE(std::to_string(c.gps) + std::to_string(c.plain) + " " + WStringToUTF8(c.option));
        const calctest::CalcOption option(L"USE_CONVERGENCE", c.option);
        PlanRideFile file(100, 80, [&](calctest::RideWriter& w, const PlanRide& ride) {
            const std::size_t n = ride.x.size();
            std::vector<double> phi(n), lambda(n);
            std::vector<float> phiFloat(n), lambdaFloat(n);
            for (std::size_t i = 0; i < n; ++i) {
                // Across a zone boundary (6 degrees), with -0 and a tiny value.
                phi[i] = 0.97 + 1e-5 * static_cast<double>(i);
                lambda[i] = 0.6283 + 1e-6 * static_cast<double>(i);
                phiFloat[i] = static_cast<float>(phi[i] - 0.1), lambdaFloat[i] = static_cast<float>(lambda[i] + 0.2);
            }
            lambda[3] = -0.0, phi[4] = 1e-300;
            if (c.gps) w.Values<double>(GetParameterBlockType(58), phi).Values<double>(GetParameterBlockType(59), lambda);
            if (c.plain)
                w.Values<float>(GetParameterBlockType(52), phiFloat).Values<float>(GetParameterBlockType(53), lambdaFloat);
        });
        VDataSet& data = file.Open();
        ASSERT_TRUE(data.Load(114)) << data.GetErrorText();
        const bool on = std::wstring(c.option) == L"Да";
        auto literal = [&](std::size_t i) {
            if (!on || !(c.gps || c.plain)) return 0.0;
            const double phi = c.gps ? data.GetDoubleParameter(58).At(i) : data.GetParameter(52).At(i);
            const double lambda = c.gps ? data.GetDoubleParameter(59).At(i) : data.GetParameter(53).At(i);
            return std::sin(phi) * (lambda - GetZoneMeridian(data, lambda));
        };
        const VMeridianConvergence convergence(data);
        VParameter& kurs = data.GetParameter(26);
        const VParameter& course = data.GetParameter(114);
        const auto first = static_cast<std::size_t>(kurs.GetFirstNonZero()), last = static_cast<std::size_t>(kurs.GetLastNonZero());
        std::size_t nonZero = 0;
        for (std::size_t i = 0; i < file.ride.x.size(); ++i) {
            const double expected = literal(i);
            ASSERT_EQ(std::bit_cast<std::uint64_t>(convergence.At(i)), std::bit_cast<std::uint64_t>(expected)) << i;
            ASSERT_EQ(std::bit_cast<std::uint64_t>(GetMeridianConvergence(data, i)), std::bit_cast<std::uint64_t>(expected));
            if (first <= i && i <= last) {
                ASSERT_EQ(course.At(i), static_cast<float>(kurs.At(i) + expected * 3.14159265358979323846 / 180)) << i;
            }
            nonZero += expected != 0;
        }
        EXPECT_EQ(nonZero > 0, on && (c.gps || c.plain));
        // Past the samples, as the lookup of a sample does.
        if (on && c.gps) { EXPECT_THROW(convergence.At(file.ride.x.size()), std::exception); }
    }
}
