// The chart template records: their defaults, deep copies and assignment, and
// the colour texts that always travel with their parsed lists.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grlib/graphsettings.h"
#include "graphsettings_compare.h"

namespace {

// Checks the chart template records as plain values: what a new one contains, what a reset
// restores, and that copies share nothing with their source. The records nest, with a
// configuration holding areas, each area one set of axes, and the axes lists of graphs and tools,
// so the copy tests change something at several depths and then look at the source again. Graph
// colours are set as text and read back both as text and as a parsed list, and the two must agree
// after every change.
const std::wstring kPalette =
    L"0x3333ffff;0x008000ff;0x993366ff;0xffcc33ff;0x999900ff;0x3399ccff;0xff00ffff;0x339933ff;0x33ffffff;0x000000ff";

// Covers the options only. Name, graphs and tools are left out because SetDefaults keeps them, so
// the same check serves new axes and axes that were reset.
void ExpectAxesDefaults(const VAxesSettings& axes) {
    EXPECT_TRUE(axes.show_x_lines);
    EXPECT_TRUE(axes.show_x_coord);
    EXPECT_TRUE(axes.show_y_lines);
    EXPECT_TRUE(axes.show_y_coord);
    EXPECT_FALSE(axes.show_x_scale);
    EXPECT_FALSE(axes.show_y_scale);
    EXPECT_FALSE(axes.show_y_legend);
    EXPECT_TRUE(axes.show_locator);
    EXPECT_EQ(axes.legend_y, L"");
    EXPECT_EQ(axes.scale_method, L"Предельные значения");
    EXPECT_EQ(axes.max_y, L"auto");
    EXPECT_EQ(axes.min_y, L"auto");
    EXPECT_EQ(axes.scale_y, L"1");
    EXPECT_EQ(axes.avail_scale_y, L"0.1/100/0.1");
    EXPECT_FALSE(axes.relative);
}

TEST(GraphSettings, NewConfigurationHasTheTemplateDefaults) {
    const VGraphSettings settings;
    EXPECT_TRUE(settings.areas.empty());
    EXPECT_EQ(settings.name, L"");
    EXPECT_EQ(settings.group, L"");
    EXPECT_EQ(settings.filter, L"main");
    EXPECT_EQ(settings.left_margin, 15.0);
    EXPECT_EQ(settings.top_margin, 10.0);
    EXPECT_EQ(settings.right_margin, 0.0);
    EXPECT_EQ(settings.bottom_margin, 0.0);
    EXPECT_EQ(settings.aprinfo_source, 0);
    EXPECT_EQ(settings.scale_x, L"100");
    EXPECT_EQ(settings.abscoord_margins, 0);
    EXPECT_EQ(settings.actual_date, 1);
}

TEST(GraphSettings, AreaAndAxesDefaultsAlsoWithAName) {
    // Both constructors must give the same defaults; the trace names the area in any failure,
    // including those raised inside ExpectAxesDefaults.
    for (const VAreaSettings& area : {VAreaSettings(), VAreaSettings(L"Область")}) {
        SCOPED_TRACE(testing::Message() << "area named '" << area.name << "'");
        EXPECT_EQ(area.rel_size, 100);
        EXPECT_EQ(area.rel_pos, 0);
        EXPECT_TRUE(area.show_frame);
        EXPECT_FALSE(area.show_name);
        // The area's name is not handed down to its axes, which stay unnamed.
        EXPECT_EQ(area.axes.name, L"");
        EXPECT_TRUE(area.axes.graphs.empty());
        EXPECT_TRUE(area.axes.tools.empty());
        ExpectAxesDefaults(area.axes);
    }
    EXPECT_EQ(VAreaSettings(L"Область").name, L"Область");

    const VAxesSettings named(L"Ось");
    EXPECT_EQ(named.name, L"Ось");
    ExpectAxesDefaults(named);
}

TEST(GraphSettings, SetDefaultsResetsTheOptionsAndKeepsListsAndName) {
    VAxesSettings axes(L"Ось");
    axes.graphs.emplace_back(L"g");
    axes.tools.emplace_back();
    // Every option is moved away from its default here and in the next lines, so one that
    // SetDefaults forgot would show up. A new option needs a line here as well as in
    // ExpectAxesDefaults.
    axes.show_x_lines = axes.show_x_coord = axes.show_y_lines = axes.show_y_coord = axes.show_locator = false;
    axes.show_x_scale = axes.show_y_scale = axes.show_y_legend = axes.relative = true;
    axes.legend_y = L"мм";
    axes.scale_method = L"Масштаб";
    // "7" differs from all three defaults involved: "auto", "1" and "0.1/100/0.1".
    axes.max_y = axes.min_y = axes.scale_y = axes.avail_scale_y = L"7";

    axes.SetDefaults();
    ExpectAxesDefaults(axes);
    // This is where a reset differs from assigning a new object, which would also lose the name
    // and both lists.
    EXPECT_EQ(axes.name, L"Ось");
    EXPECT_EQ(axes.graphs.size(), 1u);
    EXPECT_EQ(axes.tools.size(), 1u);
}

TEST(GraphSettings, GraphAndToolDefaults) {
    const VAreaGraphSettings graph(L"График");
    EXPECT_EQ(graph.name, L"График");
    EXPECT_EQ(graph.legend, L"$n [$f] $c");
    EXPECT_EQ(graph.GetColor(), kPalette);
    // The parsed list must match from the start, without any call to SetColor.
    EXPECT_EQ(graph.GetColors().colors, GetDefaultPalette().colors);
    EXPECT_EQ(graph.GetFillColor(), L"0xff0000ff;0xff0000ff;0xff0000ff;0xff0000ff;0xff0000ff;0xff0000ff;"
                                    L"0xff0000ff;0xff0000ff;0xff0000ff;0xff0000ff");
    // Parentheses matter: they ask for ten equal elements, one for each entry of the text above,
    // while braces would make a list of the two numbers 10 and 0xff0000ff.
    EXPECT_EQ(graph.GetFillColors().colors, std::vector<std::uint32_t>(10, 0xff0000ffu));
    EXPECT_EQ(graph.width, 0.2);
    EXPECT_EQ(graph.type, L"LINE");
    EXPECT_EQ(graph.data_type, L"PARAMETER(WIDTH)");
    EXPECT_EQ(graph.clip, 12);
    EXPECT_FALSE(graph.show_labels);
    EXPECT_TRUE(graph.show_legend);
    EXPECT_TRUE(graph.track_mouse);

    const VAxesToolSettings tool;
    EXPECT_EQ(tool.name, L"");
    EXPECT_EQ(tool.color, L"0x0000ffff");
    EXPECT_EQ(tool.fill_color, L"0x000000ff");
    EXPECT_EQ(tool.width, 0.2);
    EXPECT_EQ(tool.data_type, L"OP_MARKS()");
    EXPECT_EQ(tool.clip, 12);
}

TEST(GraphSettings, ColourTextsAndTheirListsChangeTogether) {
    VAreaGraphSettings graph(L"g");
    graph.SetColor(L"0x11223344;0xaabbccdd");
    // The colour is checked again after this call, so a fill setter that overwrote the line colour
    // would be caught.
    graph.SetFillColor(L"0x01020304");
    EXPECT_EQ(graph.GetColor(), L"0x11223344;0xaabbccdd");
    // The outer parentheses keep the comma inside the braces from splitting the macro's arguments.
    EXPECT_EQ(graph.GetColors().colors, (std::vector<std::uint32_t>{0x11223344u, 0xaabbccddu}));
    EXPECT_EQ(graph.GetFillColor(), L"0x01020304");
    EXPECT_EQ(graph.GetFillColors().colors, std::vector<std::uint32_t>{0x01020304u});

    // A copy carries both halves; changing the copy leaves the source's pair.
    VAreaGraphSettings copy = graph;
    // One colour replaces two, so a list left over from the source would differ in length as well
    // as in value.
    copy.SetColor(L"0x000000ff");
    EXPECT_EQ(copy.GetColors().colors, std::vector<std::uint32_t>{0x000000ffu});
    EXPECT_EQ(graph.GetColor(), L"0x11223344;0xaabbccdd");
    EXPECT_EQ(graph.GetColors().colors.size(), 2u);
}

TEST(GraphSettings, CopiesAreDeepAtEveryLevel) {
    VGraphSettings source;
    VAreaSettings area(L"a");
    // Three graphs, so that the one changed later has an unchanged neighbour on each side.
    for (const wchar_t* name : {L"g0", L"g1", L"g2"}) area.axes.graphs.emplace_back(name);
    area.axes.tools.resize(2);
    source.AddArea(area);

    VGraphSettings copy(source);
    copy.areas[0].axes.graphs[1].name = L"changed";
    // Changes the text and the parsed list of the copy's graph together; the source must still
    // return the default palette.
    copy.areas[0].axes.graphs[1].SetColor(L"0x00000001");
    copy.areas[0].axes.tools[0].width = 3;
    copy.areas[0].name = L"b";

    EXPECT_EQ(source.areas[0].name, L"a");
    EXPECT_EQ(source.areas[0].axes.graphs[1].name, L"g1");
    EXPECT_EQ(source.areas[0].axes.graphs[1].GetColor(), kPalette);
    // 0.2 is the default width that resize gave the tool, not the 3 written to the copy.
    EXPECT_EQ(source.areas[0].axes.tools[0].width, 0.2);

    // AddArea keeps a copy too.
    area.name = L"later";
    // The local area was renamed after it had been added, so a stored reference would show "later"
    // here.
    EXPECT_EQ(source.areas[0].name, L"a");
}

TEST(GraphSettings, AxesAssignmentReplacesTheListsWhole) {
    // The target starts with more than the source has, five graphs against one and four tools
    // against none, so elements that survive the assignment are visible.
    VAxesSettings five(L"five");
    for (int i = 0; i < 5; ++i) five.graphs.emplace_back(L"g" + std::to_wstring(i));
    five.tools.resize(4);
    VAxesSettings one(L"one");
    one.graphs.emplace_back(L"only");
    one.show_y_scale = true;
    one.scale_method = L"Масштаб";

    five = one;
    ASSERT_EQ(five.graphs.size(), 1u);
    EXPECT_EQ(five.graphs[0].name, L"only");
    EXPECT_TRUE(five.tools.empty());
    EXPECT_EQ(five.name, L"one");
    EXPECT_TRUE(five.show_y_scale);
    EXPECT_EQ(five.scale_method, L"Масштаб");

    const VAxesSettings& self = five;
    // Both sides are the same object. An assignment that emptied its own lists before copying
    // would lose the graph, and the comparison with the untouched source would fail.
    five = self;
    ExpectSameAxes(five, one);
}

TEST(GraphSettings, ClearAreas) {
    VGraphSettings settings;
    // Clearing a configuration that has no areas is allowed and leaves it empty.
    settings.ClearAreas();
    EXPECT_TRUE(settings.areas.empty());
    settings.AddArea(VAreaSettings(L"a"));
    settings.AddArea(VAreaSettings(L"b"));
    settings.ClearAreas();
    EXPECT_TRUE(settings.areas.empty());
}

}  // namespace
