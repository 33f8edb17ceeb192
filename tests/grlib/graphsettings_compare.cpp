/*
 * Compares two chart templates by walking down their tree: settings hold areas, an area holds its
 * axes, and axes hold graphs and tools. Simple fields go through the SAME macro and the reals that
 * may be NaN through ExpectSameReal. These checks don't stop at a difference, so one run reports
 * several. Only a difference in the length of a list ends the function that finds it.
 */
#include "graphsettings_compare.h"

#include <gtest/gtest.h>

#include <cmath>


namespace {

// Equal reals, NaN equal to NaN of the same sign.
void ExpectSameReal(double actual, double expected, const char* field) {
    // NaN compares unequal even to itself, so a plain EXPECT_EQ would fail on two NaNs that should
    // match.
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(actual)) << field << " is " << actual;
        // The sign can't be read by comparing a NaN with zero, as such comparisons are false;
        // signbit reads the bit itself.
        EXPECT_EQ(std::signbit(actual), std::signbit(expected)) << field << " has another sign";
    } else {
        EXPECT_EQ(actual, expected) << field;
    }
}

}  // namespace

// Works only where the two operands are named actual and expected. The argument may be a call as
// well as a field, and its text becomes the message, as in "GetColor()".
#define SAME(field) EXPECT_EQ(actual.field, expected.field) << #field

void ExpectSameGraph(const VAreaGraphSettings& actual, const VAreaGraphSettings& expected) {
    SAME(name);
    SAME(legend);
    SAME(GetColor());
    SAME(GetColors().colors);
    SAME(GetFillColor());
    SAME(GetFillColors().colors);
    ExpectSameReal(actual.width, expected.width, "width");
    SAME(type);
    SAME(data_type);
    SAME(clip);
    SAME(show_labels);
    SAME(show_legend);
    SAME(track_mouse);
}

void ExpectSameTool(const VAxesToolSettings& actual, const VAxesToolSettings& expected) {
    SAME(name);
    SAME(color);
    SAME(fill_color);
    ExpectSameReal(actual.width, expected.width, "tool width");
    SAME(data_type);
    SAME(clip);
}

void ExpectSameAxes(const VAxesSettings& actual, const VAxesSettings& expected) {
    SAME(name);
    SAME(show_x_lines);
    SAME(show_x_coord);
    SAME(show_y_lines);
    SAME(show_y_coord);
    SAME(show_x_scale);
    SAME(show_y_scale);
    SAME(show_y_legend);
    SAME(show_locator);
    SAME(legend_y);
    SAME(scale_method);
    SAME(max_y);
    SAME(min_y);
    SAME(scale_y);
    SAME(avail_scale_y);
    SAME(relative);
    // The loop below indexes actual by expected's size, so unequal sizes have to stop here. The
    // assertion returns from this function only: the tools are then not compared, but the caller
    // goes on.
    ASSERT_EQ(actual.graphs.size(), expected.graphs.size()) << "graphs of axes " << expected.name;
    for (size_t i = 0; i < expected.graphs.size(); ++i) {
        // Adds the index to failures reported inside the call; nested traces add up, so a failure
        // reads as area 1, graph 0.
        SCOPED_TRACE(testing::Message() << "graph " << i);
        ExpectSameGraph(actual.graphs[i], expected.graphs[i]);
    }
    ASSERT_EQ(actual.tools.size(), expected.tools.size()) << "tools of axes " << expected.name;
    for (size_t i = 0; i < expected.tools.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "tool " << i);
        ExpectSameTool(actual.tools[i], expected.tools[i]);
    }
}

void ExpectSameArea(const VAreaSettings& actual, const VAreaSettings& expected) {
    SAME(name);
    SAME(rel_size);
    SAME(rel_pos);
    SAME(show_frame);
    SAME(show_name);
    ExpectSameAxes(actual.axes, expected.axes);
}

void ExpectSameSettings(const VGraphSettings& actual, const VGraphSettings& expected) {
    SAME(name);
    SAME(group);
    SAME(filter);
    ExpectSameReal(actual.left_margin, expected.left_margin, "left_margin");
    ExpectSameReal(actual.top_margin, expected.top_margin, "top_margin");
    ExpectSameReal(actual.right_margin, expected.right_margin, "right_margin");
    ExpectSameReal(actual.bottom_margin, expected.bottom_margin, "bottom_margin");
    SAME(aprinfo_source);
    SAME(scale_x);
    SAME(abscoord_margins);
    SAME(actual_date);
    // Stops before the loop would index past the end of a shorter actual.areas.
    ASSERT_EQ(actual.areas.size(), expected.areas.size());
    for (size_t i = 0; i < expected.areas.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "area " << i);
        ExpectSameArea(actual.areas[i], expected.areas[i]);
    }
}
