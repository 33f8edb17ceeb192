// The rules of the zero lines: the level checks (small changes, radii, step
// areas, small elements, clearing against the plan side), the plan checks
// (turning angles, the length checks, the deviation warning) and the
// geometry they share.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "baselib/geometry.h"
#include "calclib/aprinfo/zerolinetraits.h"
#include "common/test_support.h"
#include "calclib/overstepsupport.h"

namespace {

VSpeeds At(int kmh) {
    VSpeeds speeds;
    speeds.Set(0, kmh);
    return speeds;
}

VZeroLineElement Points(std::initializer_list<std::pair<double, double>> xy) {
    VZeroLineElement e;
    for (const auto& [x, y] : xy) e.push_back(point_t(x, y));
    return e;
}

std::vector<std::pair<double, double>> ElementPairs(const VZeroLineElement& e) {
    std::vector<std::pair<double, double>> out;
    for (const point_t& p : e) out.emplace_back(p.x, p.y);
    return out;
}

const VZeroLineElement kNoElement;
const VZeroLineElement kPassport = Points({{0, 0}});

bool HasLineStartingWith(const std::vector<std::wstring>& lines, const std::wstring& start) {
    return std::any_of(lines.begin(), lines.end(), [&start](const std::wstring& l) { return l.rfind(start, 0) == 0; });
}

class LevelTraits : public testing::Test {
protected:
    calctest::DetectOption radius{L"ZERO_LINE_CHECK_RADIUS_FOR_LEVEL", L"Да"};
    calctest::DetectOption area{L"ZERO_LINE_CHECK_DIFF_LEVEL", L"Да"};
    VZeroLineTraitsLevel traits;
};

}  // namespace

TEST(ZeroLineTraits, BaseHasNoRules) {
    const VZeroLineTraits base;
    VZeroLineElement e = Points({{0, 0}, {10, 50}, {20, 50}, {30, 52}, {40, 0}});
    const VZeroLineElement before = e;
    EXPECT_FALSE(base.ClearBelowThreshold(e, kNoElement, At(200), true));
    EXPECT_FALSE(base.CheckElements(e, kNoElement, At(200), kNoElement, 0));
    EXPECT_FALSE(base.CheckDeviation(e, Points({{5, 1000}})));
    EXPECT_EQ(ElementPairs(e), ElementPairs(before));
    EXPECT_DOUBLE_EQ(base.GetTransitionWeight(), 1.0);
    EXPECT_DOUBLE_EQ(base.GetConstant5(), 0.005);
    EXPECT_DOUBLE_EQ(base.GetConstant6(), 50);
    EXPECT_DOUBLE_EQ(base.GetConstant7(), 10);
    EXPECT_DOUBLE_EQ(base.GetConstant8(), 10);
    const VZeroLineTraitsLevel level;
    EXPECT_DOUBLE_EQ(level.minLevel, 10);
    EXPECT_DOUBLE_EQ(level.GetConstant6(), 50);
}

// A transition between two constant parts 50 m long merges into their mean
// when the level changes by less than the threshold of the speed and the
// passport points, and both levels lie above 10 mm. The radius checks are
// off (flag 1), the area check too, so what is not merged stays.
TEST_F(LevelTraits, SmallChangeThresholds) {
    calctest::DetectOption noArea(L"ZERO_LINE_CHECK_DIFF_LEVEL", L"Нет");
    struct Case {
        int kmh;
        bool passport;
        double from, to;
        bool merged;
    };
    const Case cases[] = {
        {120, false, 60, 74, true},  {120, false, 60, 75, false}, {120, true, 60, 69, true},
        {120, true, 60, 70, false},  {160, false, 60, 69, true},  {160, false, 60, 70, false},
        {160, true, 60, 64, true},   {160, true, 60, 65, false},  {120, false, 0, 14, false},
        {120, false, 10, 14, false}, {120, false, -60, -68, true},
    };
    for (const Case& c : cases) {
        VZeroLineElement e =
            Points({{0, 0}, {10, c.from}, {60, c.from}, {70, c.to}, {120, c.to}, {130, 0}});
        const VZeroLineElement before = e;
        testing_support::LogCapture log;
        const bool changed = traits.CheckElements(e, kNoElement, At(c.kmh), c.passport ? kPassport : kNoElement, 1);
        const std::string what = std::to_string(c.kmh) + (c.passport ? " passport " : " ") +
                                 std::to_string(c.from) + "->" + std::to_string(c.to);
        EXPECT_EQ(changed, c.merged) << what;
        if (!c.merged) {
            EXPECT_EQ(ElementPairs(e), ElementPairs(before)) << what;
            continue;
        }
        const double v = (c.from + c.to) / 2;
        EXPECT_EQ(ElementPairs(e), ElementPairs(Points({{0, 0}, {10, v}, {120, v}, {130, 0}}))) << what;
        const std::wstring change = c.to - c.from == 9 ? L"9.00" : c.to - c.from == 4 ? L"4.00" : L"";
        if (!change.empty()) {
            EXPECT_TRUE(HasLineStartingWith(log.Lines(4), L"Изменение возвышения меньше порога: " + change +
                                                              L". Переходная может быть удалена."))
                << what;
        }
    }
}

// Of two transitions that qualify the smaller change goes first; of equal
// changes the one nearer the front.
TEST_F(LevelTraits, SmallestChangeFirst) {
    VZeroLineElement e = Points({{0, 0}, {10, 60}, {60, 60}, {70, 68}, {120, 68}, {130, 74}, {180, 74}, {190, 0}});
    ASSERT_TRUE(traits.CheckElements(e, kNoElement, At(120), kNoElement, 1));
    EXPECT_EQ(ElementPairs(e), ElementPairs(Points({{0, 0}, {10, 60}, {60, 60}, {70, 71}, {180, 71}, {190, 0}})));

    VZeroLineElement equal = Points({{0, 0}, {10, 60}, {60, 60}, {70, 68}, {120, 68}, {130, 76}, {180, 76}, {190, 0}});
    ASSERT_TRUE(traits.CheckElements(equal, kNoElement, At(120), kNoElement, 1));
    EXPECT_EQ(ElementPairs(equal), ElementPairs(Points({{0, 0}, {10, 64}, {120, 64}, {130, 76}, {180, 76}, {190, 0}})));
}

// With the radius checks on, a transition on one radius whose part beside it
// is short counts; so does a larger level on the larger radius. The flag or
// passport points switch these checks off.
TEST_F(LevelTraits, RadiusChecks) {
    // Levels 20 and 50 mm: no small change. Parts 20 m, transition 10 m.
    calctest::DetectOption noArea(L"ZERO_LINE_CHECK_DIFF_LEVEL", L"Нет");
    const VZeroLineElement element = Points({{0, 0}, {10, 20}, {30, 20}, {40, 50}, {60, 50}, {70, 0}});
    const VZeroLineElement oneRadius = Points({{20, 50}, {35, 50}, {50, 50}});  // 1000 m throughout
    struct Case {
        const char* what;
        VZeroLineElement plan;
        int flag;
        bool passport;
        bool merged;
    };
    const Case cases[] = {
        {"one radius, area 750 below 1300", oneRadius, 0, false, true},
        {"one radius, radius checks off by the flag", oneRadius, 1, false, false},
        {"one radius, passport points", oneRadius, 0, true, false},
        // 1000 m under the first part, 500 m under the second: the larger
        // level lies on the smaller radius, as it should.
        {"larger level on the smaller radius", Points({{5, 50}, {25, 50}, {45, 100}, {65, 100}}), 0, false, false},
        {"larger level on the larger radius", Points({{5, 100}, {25, 100}, {45, 50}, {65, 50}}), 0, false, true},
    };
    for (const Case& c : cases) {
        VZeroLineElement e = element;
        testing_support::LogCapture log;
        EXPECT_EQ(traits.CheckElements(e, c.plan, At(120), c.passport ? kPassport : kNoElement, c.flag), c.merged)
            << c.what;
        if (c.merged) EXPECT_EQ(e.size(), 4u) << c.what;
        else EXPECT_EQ(ElementPairs(e), ElementPairs(element)) << c.what;
    }
    VZeroLineElement e = element;
    calctest::DetectOption off(L"ZERO_LINE_CHECK_RADIUS_FOR_LEVEL", L"Нет");
    EXPECT_FALSE(traits.CheckElements(e, oneRadius, At(120), kNoElement, 0));
}

// A step is removed when its area lies strictly below 800 (200 with passport
// points); the shortest step first.
TEST_F(LevelTraits, SmallAreaSteps) {
    // FourPointArea of (0,0) (10,200) (20,200) (30,400) is exactly 800.
    const VZeroLineElement atLimit = Points({{0, 0}, {10, 200}, {20, 200}, {30, 400}, {40, 400}});
    const VZeroLineElement half = Points({{0, 0}, {5, 200}, {10, 200}, {15, 400}, {20, 400}});
    struct Case {
        const char* what;
        VZeroLineElement element;
        bool passport;
        bool removed;
    };
    const Case cases[] = {
        {"area 800 is not below 800", atLimit, false, false},
        {"area 400", half, false, true},
        {"area 400 with passport points", half, true, false},
    };
    for (const Case& c : cases) {
        VZeroLineElement e = c.element;
        EXPECT_EQ(traits.CheckElements(e, kNoElement, At(120), c.passport ? kPassport : kNoElement, 1), c.removed) << c.what;
        EXPECT_EQ(e.size(), c.removed ? c.element.size() - 2 : c.element.size()) << c.what;
    }
    testing_support::LogCapture log;
    VZeroLineElement e = half;
    ASSERT_TRUE(traits.CheckElements(e, kNoElement, At(120), kNoElement, 1));
    EXPECT_EQ(ElementPairs(e), ElementPairs(Points({{0, 0}, {15, 400}, {20, 400}})));
    EXPECT_TRUE(HasLineStartingWith(log.Lines(4), L"Элементы нулевой линии по уровню могут быть удалены. Площадь: 400.00"));

    // Two steps: the shorter constant part goes first.
    VZeroLineElement two = Points({{0, 0}, {5, 200}, {15, 200}, {20, 400}, {22, 400}, {27, 600}, {40, 600}});
    ASSERT_TRUE(traits.CheckElements(two, kNoElement, At(120), kNoElement, 1));
    EXPECT_EQ(ElementPairs(two), ElementPairs(Points({{0, 0}, {5, 200}, {15, 200}, {27, 600}, {40, 600}})));

    calctest::DetectOption off(L"ZERO_LINE_CHECK_DIFF_LEVEL", L"Нет");
    e = half;
    EXPECT_FALSE(traits.CheckElements(e, kNoElement, At(120), kNoElement, 1));
}

// Elements that never leave the small levels are emptied: 9 mm without
// passport points, 5 mm with them; an empty element stays empty and counts
// as changed.
TEST_F(LevelTraits, SmallElementsEmptied) {
    struct Case {
        VZeroLineElement element;
        bool passport;
        bool emptied;
    };
    const Case cases[] = {
        {Points({{0, 0}, {10, 9}, {20, -9}, {30, 0}}), false, true},
        {Points({{0, 0}, {10, 10}, {20, -9}, {30, 0}}), false, false},
        {Points({{0, 0}, {10, 5}, {20, -5}, {30, 0}}), true, true},
        {Points({{0, 0}, {10, 6}, {20, 0}, {30, 0}}), true, false},
        {VZeroLineElement{}, false, true},
    };
    for (const Case& c : cases) {
        VZeroLineElement e = c.element;
        EXPECT_EQ(traits.CheckElements(e, kNoElement, At(120), c.passport ? kPassport : kNoElement, 1), c.emptied)
            << c.element.size() << (c.passport ? " passport" : "");
        EXPECT_EQ(e.empty(), c.emptied);
    }
}

// A constant piece loses its level where fewer than a third of the plan
// side points under it agree with its sign; zero ends are trimmed down to
// four points.
TEST_F(LevelTraits, ClearAgainstThePlanSide) {
    const VZeroLineElement element = Points({{0, 0}, {10, 50}, {60, 50}, {70, 30}, {80, 0}});
    struct Case {
        const char* what;
        VZeroLineElement sides;
        bool changed;
    };
    const Case cases[] = {
        {"three opposite", Points({{10, -1}, {30, -1}, {60, -1}}), true},
        {"one of three agrees", Points({{10, 1}, {30, -1}, {60, -1}}), false},
        {"two opposite: a third of two is none", Points({{20, -1}, {30, -1}}), false},
        {"no side points", kNoElement, false},
    };
    for (const Case& c : cases) {
        VZeroLineElement e = element;
        EXPECT_EQ(traits.ClearBelowThreshold(e, c.sides, At(120), false), c.changed) << c.what;
        if (c.changed) EXPECT_EQ(ElementPairs(e), ElementPairs(Points({{10, 0}, {60, 0}, {70, 30}, {80, 0}}))) << c.what;
        else EXPECT_EQ(ElementPairs(e), ElementPairs(element)) << c.what;
    }
    VZeroLineElement four = Points({{10, 50}, {60, 50}, {70, 0}, {80, 0}});
    EXPECT_FALSE(traits.ClearBelowThreshold(four, Points({{20, -1}, {30, -1}, {40, -1}}), At(120), false));
    EXPECT_EQ(four.size(), 4u);
}

TEST(ZeroLineTraitsPlan, AngleThresholds) {
    struct Case {
        int kmh;
        bool passport;
        int minutes;
    };
    for (const Case& c : {Case{100, false, 40}, {100, true, 28}, {160, false, 20}, {160, true, 14}, {140, false, 40}})
        EXPECT_EQ(VZeroLineTraitsPlan::GetMinTurnMinutes(At(c.kmh), c.passport), c.minutes) << c.kmh;
    EXPECT_EQ(MinTurnMinutes(25, true), 17);
    EXPECT_EQ(MinTurnMinutes(25, false), 25);
}

TEST(ZeroLineTraitsPlan, ClearBelowThreshold) {
    const VZeroLineElement element = Points({{0, 0}, {10, 3.8}, {20, -3.9}, {30, 7}, {40, 7.2}, {50, -2}});
    struct Case {
        int kmh;
        bool versine, flag;
        std::vector<double> ys;
    };
    const Case cases[] = {
        // 50000 / 13000 = 3.85 of curvature.
        {160, false, false, {0, 0, -3.9, 7, 7.2, 0}},
        // 50000 / 15000 = 3.33.
        {160, false, true, {0, 3.8, -3.9, 7, 7.2, 0}},
        // Negative up to 140 km/h: nothing of curvature is cleared.
        {100, false, false, {0, 3.8, -3.9, 7, 7.2, -2}},
        // In versines: 50000 / 10000 = 5 of curvature is 3.57 mm.
        {100, true, true, {0, 3.8, -3.9, 7, 7.2, 0}},
        // 50000 / 5000 = 10 of curvature is 7.13 mm.
        {100, true, false, {0, 0, 0, 0, 7.2, 0}},
    };
    for (const Case& c : cases) {
        VZeroLineElement e = element;
        const bool changed = VZeroLineTraitsPlan(c.versine).ClearBelowThreshold(e, kNoElement, At(c.kmh), c.flag);
        std::vector<double> ys;
        for (const point_t& p : e) ys.push_back(p.y);
        EXPECT_EQ(ys, c.ys) << c.kmh << c.versine << c.flag;
        EXPECT_EQ(changed, ys != std::vector<double>({0, 3.8, -3.9, 7, 7.2, -2})) << c.kmh << c.versine << c.flag;
    }
    VZeroLineElement four = Points({{0, 1}, {1, 1}, {2, 1}, {3, 1}});
    EXPECT_FALSE(VZeroLineTraitsPlan(false).ClearBelowThreshold(four, kNoElement, At(160), false));
}

// Angle checks: a transition across which the plan turns by less than the
// threshold merges; a circular part between two transitions of one way is
// removed when its turn is small; one between a rise and a fall never is.
TEST(ZeroLineTraitsPlan, AngleChecks) {
    calctest::DetectOption angle(L"ZERO_LINE_CHECK_ANGLE", L"Да");
    const VZeroLineTraitsPlan plan(false);

    VZeroLineElement e = Points({{0, 0}, {100, 10}, {200, 10}, {210, 11}, {300, 11}, {400, 0}});
    testing_support::LogCapture log;
    ASSERT_TRUE(plan.CheckElements(e, kNoElement, At(100), kNoElement, 0));
    const double v = (100 * 10 + 90 * 11) / 190.0;
    EXPECT_EQ(ElementPairs(e), ElementPairs(Points({{0, 0}, {100, v}, {300, v}, {400, 0}})));
    const std::vector<std::wstring> lines = log.Lines(4);
    ASSERT_TRUE(HasLineStartingWith(lines, L"Изменение угла поворота меньше порога. "));
    const auto line = std::find_if(lines.begin(), lines.end(), [](const std::wstring& l) {
        return l.rfind(L"Изменение угла поворота меньше порога. ", 0) == 0;
    });
    EXPECT_TRUE(line->ends_with(L". Переходная может быть удалена.")) << testing::PrintToString(*line);

    // A large turn stays: 10 -> 400 over 100 m parts.
    VZeroLineElement large = Points({{0, 0}, {100, 10}, {200, 10}, {210, 400}, {300, 400}, {400, 0}});
    const VZeroLineElement largeBefore = large;
    EXPECT_FALSE(plan.CheckElements(large, kNoElement, At(100), kNoElement, 0));
    EXPECT_EQ(ElementPairs(large), ElementPairs(largeBefore));

    // Short arcs between long steep transitions: the arc of 2 m at 150
    // between 0 and 300 turns little, the transitions a lot.
    const VZeroLineElement rising = Points({{0, 0}, {50, 150}, {52, 150}, {102, 300}, {300, 300}});
    VZeroLineElement arc = rising;
    log = testing_support::LogCapture();
    ASSERT_TRUE(plan.CheckElements(arc, kNoElement, At(100), kNoElement, 0));
    EXPECT_EQ(ElementPairs(arc), ElementPairs(Points({{0, 0}, {102, 300}, {300, 300}})));
    EXPECT_TRUE(HasLineStartingWith(log.Lines(4), L"Изменение угла поворота меньше порога. "));
    VZeroLineElement hump = Points({{0, 0}, {50, 150}, {52, 150}, {102, 0}, {300, 0}});
    const VZeroLineElement humpBefore = hump;
    EXPECT_FALSE(plan.CheckElements(hump, kNoElement, At(100), kNoElement, 0));
    EXPECT_EQ(ElementPairs(hump), ElementPairs(humpBefore));
}

// Length checks: a step shorter than 15 m (5 m with passport points) goes; a
// transition merges when the radii beside it differ by less than allowed.
TEST(ZeroLineTraitsPlan, LengthChecks) {
    calctest::DetectOption angle(L"ZERO_LINE_CHECK_ANGLE", L"Нет");
    const VZeroLineTraitsPlan plan(true);
    const VZeroLineElement step = Points({{0, 0}, {20, 20}, {32, 20}, {52, 40}, {100, 40}});
    VZeroLineElement e = step;
    ASSERT_TRUE(plan.CheckElements(e, kNoElement, At(100), kNoElement, 0));
    EXPECT_EQ(ElementPairs(e), ElementPairs(Points({{0, 0}, {52, 40}, {100, 40}})));
    e = step;
    EXPECT_FALSE(plan.CheckElements(e, kNoElement, At(100), kPassport, 0));
    EXPECT_EQ(ElementPairs(e), ElementPairs(step));

    // 1000 m against 1050 m (versines 35.67 and 33.97): 4.8 % < 20 %.
    const double f1000 = 50000 / 1000.0 / 1.4017381553125878, f1050 = 50000 / 1050.0 / 1.4017381553125878;
    VZeroLineElement close =
        Points({{0, 0}, {50, f1000}, {150, f1000}, {160, f1050}, {260, f1050}, {300, 0}});
    ASSERT_TRUE(plan.CheckElements(close, kNoElement, At(100), kNoElement, 0));
    EXPECT_EQ(close.size(), 4u);
    EXPECT_NEAR(close[1].y, (f1000 + f1050) / 2, 1e-9);
}

TEST(ZeroLineTraitsPlan, Deviation) {
    const VZeroLineTraitsPlan plan(false);
    const VZeroLineElement element = Points({{0, 0}, {100, 0}});
    EXPECT_FALSE(plan.CheckDeviation(element, kNoElement));
    VZeroLineElement small, large;
    for (int x = 0; x <= 100; ++x) {
        small.push_back(point_t(x, 1));   // area 100: 0.11 degrees
        large.push_back(point_t(x, 100));  // area 10000: 11.5 degrees
    }
    EXPECT_FALSE(plan.CheckDeviation(element, small));
    testing_support::LogCapture log;
    EXPECT_TRUE(plan.CheckDeviation(element, large));
    EXPECT_TRUE(HasLineStartingWith(log.Lines(2), L"Отклонение кривизны от нулевой линии на 11.46. Возможно пропущен радиус."));
    // Sign changes close an area; the largest one counts.
    // (0,10) (10,10) close 20 x 10 / 2 = 100 at the turn to -10; later areas
    // of the growing list are smaller (36.7 and 60).
    const VZeroLineElement alternating = Points({{0, 10}, {10, 10}, {11, -10}, {12, 10}});
    EXPECT_DOUBLE_EQ(MaxCurvatureDeviation(alternating, element), 100);
    EXPECT_DOUBLE_EQ(MaxCurvatureDeviation(kNoElement, element), 0);
    EXPECT_DOUBLE_EQ(MaxCurvatureDeviation(small, Points({{0, 0}})), 0);
    // Outside the extended element the line has no section.
    EXPECT_THROW(MaxCurvatureDeviation(Points({{5000, 1}}), element), std::runtime_error);
}

TEST(ZeroLineGeometry, AreasRadiiAndEnds) {
    // Parallel lines: the band between them.
    EXPECT_DOUBLE_EQ(AreaBetweenLines(line_t::Horizontal(1), line_t::Horizontal(3), 0, 10), 20);
    // y = x against y = 0 over [-2, 4]: two triangles, 2 + 8.
    EXPECT_DOUBLE_EQ(AreaBetweenLines(LineBy2Points(point_t(0, 0), point_t(1, 1)), line_t::Horizontal(0), -2, 4), 10);
    EXPECT_DOUBLE_EQ(FourPointArea(point_t(0, 0), point_t(10, 10), point_t(20, 10), point_t(30, 20)), 40);
    EXPECT_DOUBLE_EQ(FourPointArea(point_t(0, 0), point_t(1, 1), point_t(2, 2), point_t(3, 3)), 0);

    const VZeroLineElement plan = Points({{0, 50}, {10, 100}, {20, -100}});
    EXPECT_DOUBLE_EQ(MeanRadiusInRange(plan, 10, 0), 50000 / 75.0);
    EXPECT_DOUBLE_EQ(MeanRadiusInRange(plan, 20, 20), -500);
    EXPECT_DOUBLE_EQ(MeanRadiusInRange(plan, 30, 40), 50000);

    VZeroLineElement grows = Points({{0, 1}, {10, 2}});
    ExtendElementEnds(grows, 1000);
    EXPECT_EQ(ElementPairs(grows), ElementPairs(Points({{-999, 1}, {0, 1}, {10, 2}, {1011, 2}})));
}
