// Coordinate intervals: the three-way comparison that orders intervals lying
// one after the other.
#include <gtest/gtest.h>

#include <compare>
#include <limits>
#include <string>

#include "calclib/kernels/interval.h"

namespace {

// Runs a table of interval pairs through the three-way comparison and checks each result against
// the expected ordering. Orderings are turned into words first, so that a failed case prints less
// or unordered instead of raw bytes. The final return needs no test, since unordered is the only
// value left.
const char* OrderName(std::partial_ordering order) {
    if (order == std::partial_ordering::less) return "less";
    if (order == std::partial_ordering::greater) return "greater";
    if (order == std::partial_ordering::equivalent) return "equivalent";
    return "unordered";
}

// The rows also fix which answer wins when several could hold. The closed point 7 .. 7 is
// equivalent to itself although its upper end also reaches its lower end. The interval stored as
// 10, 0 comes before 5 .. 6 because 0 is below 5, although 10 is also above 6. A NaN end equals
// nothing, not even itself, so that interval compared with itself is less, not equivalent.
TEST(Intervals, CompareByTheirEnds) {
    const double max = std::numeric_limits<double>::max();
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const VInterval closed{4, 12, true, true};
    const struct {
        const char* what;
        VInterval a, b;
        std::partial_ordering order;
    } cases[] = {
        {"touching, before", closed, {12, 16, false, true}, std::partial_ordering::less},
        {"touching, after", {12, 16, false, true}, closed, std::partial_ordering::greater},
        {"itself", closed, closed, std::partial_ordering::equivalent},
        {"same ends, other flag", closed, {4, 12, false, true}, std::partial_ordering::unordered},
        {"overlapping", {0, 10, true, true}, {5, 20, true, true}, std::partial_ordering::unordered},
        {"overlapping, reversed", {5, 20, true, true}, {0, 10, true, true}, std::partial_ordering::unordered},
        {"point, itself", {7, 7, true, true}, {7, 7, true, true}, std::partial_ordering::equivalent},
        {"point, open point", {7, 7, true, true}, {7, 7, false, false}, std::partial_ordering::less},
        {"open to the top", {18, max, false, true}, closed, std::partial_ordering::greater},
        {"apart, before", {0, 1, true, true}, {2, 3, true, true}, std::partial_ordering::less},
        {"stored the other way round", {10, 0, true, true}, {5, 6, true, true}, std::partial_ordering::less},
        {"upper end not a number, itself", {0, nan, true, true}, {0, nan, true, true}, std::partial_ordering::less},
        {"upper end not a number", {0, nan, true, true}, closed, std::partial_ordering::less},
        {"other's lower end not a number", closed, {nan, 20, true, true}, std::partial_ordering::less},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_STREQ(OrderName(c.a <=> c.b), OrderName(c.order));
        EXPECT_EQ(c.a < c.b, c.order == std::partial_ordering::less);
    }
}

}  // namespace
