#include <gtest/gtest.h>

#include <cmath>
#include <deque>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "baselib/piecewise.h"
#include "common/test_support.h"

namespace {

using testing_support::kMax;
constexpr double kInf = std::numeric_limits<double>::infinity();
using testing_support::kNaN;

// Expects std::runtime_error "<text> [piecewise.cpp:<line>]".
template <class F>
void ExpectError(F f, const std::string& text) {
    try {
        f();
        ADD_FAILURE() << "no exception, expected " << text;
    } catch (const std::runtime_error& e) {
        const std::string what = e.what();
        EXPECT_EQ(what.rfind(text + " [piecewise.cpp:", 0), 0u) << what;
        EXPECT_EQ(what.back(), ']') << what;
    }
}

}  // namespace

TEST(Piecewise, TwoPointsUnboundedAndBounded) {
    VPiecewise open(std::deque<point_t>{{0, 0}, {10, 10}}, false);
    for (double x : {5.0, -5.0, 20.0, 0.0, 10.0, -1e300, 1e300}) EXPECT_DOUBLE_EQ(open.GetValue(x), x) << x;

    VPiecewise closed(std::deque<point_t>{{0, 0}, {10, 10}}, true);
    EXPECT_DOUBLE_EQ(VPiecewise(closed).GetValue(10), 10.0);  // nothing remembered yet
    EXPECT_DOUBLE_EQ(closed.GetValue(5), 5.0);
    EXPECT_DOUBLE_EQ(closed.GetValue(10), 10.0);
    EXPECT_EQ(closed.GetValue(-5), 0.0);  // the section is found but does not hold x
    ExpectError([&] { closed.GetValue(20); }, "Section not found.");
}

TEST(Piecewise, SectionLookupAndMemory) {
    const std::vector<point_t> points = {{0, 0}, {10, 10}, {20, 0}};
    VPiecewise f(points, true);
    // At the shared point with nothing remembered, the search takes the later section.
    const section_t* at10 = f.FindSection(10);
    ASSERT_NE(at10, nullptr);
    EXPECT_EQ(at10->range.min, 10.0);
    EXPECT_DOUBLE_EQ(f.GetValue(10), 10.0);

    const section_t* first = f.FindSection(5);
    const section_t* second = f.FindSection(15);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->range.max, 10.0);
    EXPECT_EQ(second->range.min, 10.0);
    EXPECT_EQ(f.FindSection(5), first);
    // The remembered section is kept while it holds x, even at a shared end.
    EXPECT_EQ(f.FindSection(10), first);
    for (double x : {5.0, 15.0, 5.0, 20.0, 0.0}) EXPECT_DOUBLE_EQ(f.GetValue(x), x <= 10 ? x : 20 - x) << x;

    EXPECT_EQ(f.FindSection(21), nullptr);
    EXPECT_EQ(f.FindSection(20)->range.max, 20.0);
}

TEST(Piecewise, SinglePointIsConstant) {
    for (bool bounded : {false, true}) {
        VPiecewise f(std::deque<point_t>{{3, 7}}, bounded);
        for (double x : {-kMax, -1e10, 0.0, 3.0, 1e10, kMax}) EXPECT_EQ(f.GetValue(x), 7.0) << x;
    }
}

TEST(Piecewise, InfinitiesAndNaN) {
    VPiecewise f(std::deque<point_t>{{0, 0}, {10, 10}}, false);
    EXPECT_EQ(f.GetValue(-kInf), 0.0);
    ExpectError([&] { f.GetValue(kInf); }, "Section not found.");
    ExpectError([&] { f.GetValue(kNaN); }, "Section not found.");
}

TEST(Piecewise, VerticalStep) {
    // A jump at x = 5: the zero-width section's line is vertical.
    VPiecewise step(std::deque<point_t>{{0, 0}, {5, 0}, {5, 10}, {10, 10}}, false);
    EXPECT_EQ(step.GetValue(5), 10.0);
    EXPECT_EQ(step.GetValue(2), 0.0);
    EXPECT_EQ(step.GetValue(7), 10.0);

    // Ending in the jump: the vertical section reaches to the largest double.
    VPiecewise last(std::deque<point_t>{{0, 0}, {5, 0}, {5, 10}}, false);
    EXPECT_FALSE(std::isfinite(last.GetValue(5)));
    EXPECT_FALSE(std::isfinite(last.GetValue(100)));
    EXPECT_EQ(last.GetValue(2), 0.0);
    // Now the first section is remembered, and it holds its closed end.
    EXPECT_EQ(last.GetValue(5), 0.0);
}

TEST(Piecewise, AddSectionKeepsOrder) {
    VPiecewise f(std::deque<point_t>{{10, 0}, {20, 10}}, true);
    f.AddSection(section_t(range_t(0, true, 10, true), line_t::Horizontal(-1)));
    f.AddSection(section_t(range_t(30, true, 40, false), line_t::Horizontal(3)));
    EXPECT_EQ(f.GetValue(5), -1.0);
    EXPECT_DOUBLE_EQ(f.GetValue(15), 5.0);
    EXPECT_EQ(f.GetValue(35), 3.0);
    EXPECT_EQ(f.GetValue(25), 0.0);  // the gap: the next section is found but does not hold x
    ExpectError([&] { f.GetValue(40); }, "Section not found.");
    EXPECT_EQ(f.FindSection(0)->range.max, 10.0);
}

TEST(Piecewise, BadInput) {
    ExpectError([] { VPiecewise(std::deque<point_t>{}, false); }, "Not enough data points.");
    ExpectError([] { VPiecewise(std::vector<point_t>{}, true); }, "Not enough data points.");
    // Points out of order give meaningless values, but never a fault.
    VPiecewise messy(std::vector<point_t>{{5, 1}, {0, 2}, {9, 3}, {1, 4}, {5, 5}, {-3, 6}}, true);
    for (double x : {-4.0, 0.0, 2.0, 5.0, 8.0, 12.0}) {
        try {
            messy.GetValue(x);
        } catch (const std::runtime_error&) {
        }
    }
}
