// The chart settings dialog's logic that needs no window: where new areas go
// and how empty areas share the space, the count typed for them, the colour
// list texts, and the file and filter of a chart template.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "baselib/text.h"
#include "common/test_support.h"
#include "uilib/charts/chartareas.h"
#include "uilib/charts/chartcolors.h"
#include "uilib/charts/charttemplatefiles.h"

namespace {

// Calls the helpers directly on settings, colours and names and compares what they return with
// literal values. Layout and WithAreas turn a chart's areas into (position, size) pairs and back,
// so the area cases read as small tables. The area helpers change the settings they are given and
// return an index, so both the index and the resulting layout are checked. The colour cases write
// lists as text and take them apart again, and the remaining cases run tables of inputs.
std::vector<std::pair<int, int>> Layout(const VGraphSettings& settings) {
    std::vector<std::pair<int, int>> layout;
    for (const VAreaSettings& area : settings.areas) layout.emplace_back(area.rel_pos, area.rel_size);
    return layout;
}

// Names each area after the number of areas before it: a0, a1, a2. The names let a test tell which
// area moved when another is inserted.
VGraphSettings WithAreas(const std::vector<std::pair<int, int>>& layout) {
    VGraphSettings settings;
    for (const auto& [pos, size] : layout) {
        VAreaSettings area(L"a" + std::to_wstring(settings.areas.size()));
        area.rel_pos = pos;
        area.rel_size = size;
        settings.areas.push_back(area);
    }
    return settings;
}

TEST(ChartAreas, NewAreasAndGraphsCarryTheirDefaults) {
    const VAreaSettings area = MakeNewArea();
    EXPECT_EQ(area.name, L"Область");
    EXPECT_EQ(area.axes.name, L"Область");
    EXPECT_EQ(area.rel_size, 100);
    EXPECT_EQ(area.rel_pos, 0);
    EXPECT_TRUE(area.show_frame);
    EXPECT_FALSE(area.show_name);
    EXPECT_EQ(area.axes.scale_method, L"Предельные значения");
    EXPECT_EQ(area.axes.min_y, L"auto");
    EXPECT_EQ(area.axes.avail_scale_y, L"0.1/100/0.1");
    const VAreaGraphSettings graph = MakeNewGraph();
    EXPECT_EQ(graph.name, L"График");
    EXPECT_EQ(graph.type, L"LINE");
    EXPECT_EQ(graph.data_type, L"PARAMETER(WIDTH)");
    EXPECT_EQ(graph.GetColors().colors.size(), 10u);
}

TEST(ChartAreas, AppendedAndInsertedAreasStartWhereTheirPredecessorEnds) {
    VGraphSettings settings;
    // The result is the index of the new area, here the first of an empty chart.
    EXPECT_EQ(AppendNewArea(settings), 0);
    EXPECT_EQ(Layout(settings), (std::vector<std::pair<int, int>>{{0, 100}}));
    // Nothing is clipped to 100.
    settings = WithAreas({{50, 50}});
    // The predecessor ends at 50 + 50 = 100, so the new area starts there and, with its default
    // size of 100, reaches 200.
    EXPECT_EQ(AppendNewArea(settings), 1);
    EXPECT_EQ(Layout(settings), (std::vector<std::pair<int, int>>{{50, 50}, {100, 100}}));

    // After the first of three: later areas keep their own positions.
    settings = WithAreas({{0, 30}, {30, 30}, {60, 40}});
    // The new area starts at 0 + 30 = 30, which is also where a1 stays, so the two overlap until
    // the user changes them.
    EXPECT_EQ(InsertNewAreaAfter(settings, 0), 1);
    EXPECT_EQ(Layout(settings), (std::vector<std::pair<int, int>>{{0, 30}, {30, 100}, {30, 30}, {60, 40}}));
    EXPECT_EQ(settings.areas[0].name, L"a0");
    EXPECT_EQ(settings.areas[1].name, L"Область");
    EXPECT_EQ(settings.areas[2].name, L"a1");
    // Index 9 does not exist among four areas, so the new one goes last and gets index 4.
    EXPECT_EQ(settings.areas[3].name, L"a2");
    // A stale index appends.
    EXPECT_EQ(InsertNewAreaAfter(settings, 9), 4);
}

TEST(ChartAreas, EmptyAreasShareTheFreeSpace) {
    VGraphSettings settings;
    // Integer division gives 100 / 3 = 33 for each area, placed at 0, 33 and 66, with 1 left over.
    // The result is the index of the first area added.
    EXPECT_EQ(AppendEmptyAreas(settings, 3), 0);
    EXPECT_EQ(Layout(settings), (std::vector<std::pair<int, int>>{{0, 33}, {33, 33}, {66, 33}}));
    for (size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        const VAxesSettings& axes = settings.areas[i].axes;
        EXPECT_TRUE(axes.show_y_scale);
        // Only the last of the added areas shows the X scale and coordinates; the Y scale is on in
        // all three.
        EXPECT_EQ(axes.show_x_scale, i == 2);
        EXPECT_EQ(axes.show_x_coord, i == 2);
    }
    EXPECT_EQ(UsedAreaSpace(settings), 99);
    // 99 used: two areas of size 0.
    EXPECT_EQ(AppendEmptyAreas(settings, 2), 3);
    EXPECT_EQ(Layout(settings).back(), std::make_pair(99, 0));
    EXPECT_EQ(settings.areas[3].rel_size, 0);
    // Zero adds nothing.
    EXPECT_EQ(AppendEmptyAreas(settings, 0), 5);
    EXPECT_EQ(settings.areas.size(), 5u);
    EXPECT_EQ(UsedAreaSpace(VGraphSettings()), 0);
}

TEST(ChartAreas, TheCountMustBeAWholeNumberUpToOneHundred) {
    const struct {
        const wchar_t* text;
        // An empty optional means the text was refused, which keeps a refusal apart from a typed
        // zero.
        std::optional<int> count;
    } cases[] = {
        {L"3", 3}, {L"+2", 2}, {L"0", 0}, {L"-0", 0}, {L"007", 7}, {L"100", 100},
        {L"-1", std::nullopt}, {L"", std::nullopt}, {L"+", std::nullopt}, {L"-", std::nullopt},
        {L"abc", std::nullopt}, {L"99999999999", std::nullopt}, {L"101", std::nullopt},
        {L" 3", std::nullopt}, {L"3 ", std::nullopt}, {L"1.5", std::nullopt}, {L"٣", std::nullopt},
    };
    // The table allows one leading sign and leading zeros, and takes "-0" as 0. Refused are a sign
    // alone, surrounding spaces, fractions, digits other than ASCII ones, values above 100 and a
    // number too long for a 32-bit int.
    for (const auto& c : cases) EXPECT_EQ(ParseAreaCount(c.text), c.count) << WStringToUTF8(c.text);
    EXPECT_STREQ(kBadAreaCount, L"Необходимо ввести целое положительное число");
    EXPECT_STREQ(kNoRoomForAreas, L"Недостаточно места для добавления областей");
}

TEST(ChartColors, TenEntriesCarryTheSliderAlpha) {
    VPickerColors colors;
    colors.fill(kPickerWhite);
    // Picker colours hold red, green and blue without alpha; the slider value is appended as the
    // last byte, so 0xFF0000 with 128 (0x80) becomes 0xff000080.
    colors[0] = 0xFF0000;
    const std::wstring text = FormatColorListText(colors, 128);
    // One entry takes 2 + 8 characters and its separator one more, hence 11.
    EXPECT_EQ(text.substr(0, 11), L"0xff000080;");
    EXPECT_EQ(text, L"0xff000080;0xffffff80;0xffffff80;0xffffff80;0xffffff80;0xffffff80;0xffffff80;0xffffff80;"
                    L"0xffffff80;0xffffff80");
    // Nine separators for ten entries: none follows the last.
    EXPECT_EQ(std::count(text.begin(), text.end(), L';'), 9);
    // Small values keep two digits.
    colors.fill(0x010203);
    EXPECT_EQ(FormatColorListText(colors, 4).substr(0, 10), L"0x01020304");
}

TEST(ChartColors, DefaultsThenShift) {
    const std::wstring defaults = FormatColorListText(DefaultLineColors(), 255);
    EXPECT_EQ(defaults, L"0x3333ffff;0x33ff33ff;0xff00ffff;0x999900ff;0x3399ccff;0x993366ff;0xffcc33ff;"
                        L"0x339933ff;0x33ffffff;0x000000ff");
    // Each colour moves one place on and the last wraps round to the front, so the black at the
    // end comes first and 0x3333FF second.
    const VPickerColors shifted = ShiftPickerColors(DefaultLineColors());
    EXPECT_EQ(shifted[0], 0x000000u);
    EXPECT_EQ(shifted[1], 0x3333FFu);
    EXPECT_EQ(FormatColorListText(shifted, 255),
              L"0x000000ff;0x3333ffff;0x33ff33ff;0xff00ffff;0x999900ff;0x3399ccff;0x993366ff;0xffcc33ff;"
              L"0x339933ff;0x33ffffff");
}

TEST(ChartColors, ListTextsAreTakenEntryByEntry) {
    std::wstring text = L"0x11223344;zz;0xaabbccdd";
    // Each call cuts the entry and its separator off the front of the text, so these checks depend
    // on their order. Unlike picker colours, the value keeps its alpha in the low byte.
    EXPECT_EQ(TakeColorEntry(text), 0x11223344u);
    EXPECT_EQ(text, L"zz;0xaabbccdd");
    EXPECT_EQ(TakeColorEntry(text), 0u);  // unreadable: 0
    EXPECT_EQ(TakeColorEntry(text), 0xAABBCCDDu);
    EXPECT_EQ(text, L"");
    // An exhausted text gives no value at all, whereas the unreadable entry above gave 0; a caller
    // can loop until the empty optional.
    EXPECT_EQ(TakeColorEntry(text), std::nullopt);
}

TEST(ChartTemplateFiles, NewChartFilesAreNamedSafely) {
    // Each of / : * ? becomes one underscore, so "x:y*z?" gives "x_y_z_". Cyrillic letters stay,
    // and an empty name falls back to the default graph name.
    const struct {
        const wchar_t* name;
        const wchar_t* file;
    } cases[] = {
        {L"a/b", L"/charts/a_b.xml"},
        {L"Профиль", L"/charts/Профиль.xml"},
        {L"x:y*z?", L"/charts/x_y_z_.xml"},
        {L"", L"/charts/График.xml"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NewChartFilePath(L"/charts", c.name).GetFullPath(), c.file) << WStringToUTF8(c.name);
    // A folder that already ends in a slash must not get a second one.
    EXPECT_EQ(NewChartFilePath(L"/charts/", L"a").GetFullPath(), L"/charts/a.xml");
}

TEST(ChartTemplateFiles, FilterWordsAreTrimmedAndCaseSensitive) {
    // Chart texts are split at semicolons and commas, and the filter must equal a whole word:
    // "main" does not match "mainstation". An empty filter matches nothing, not even the empty
    // pieces of ";,".
    const struct {
        const wchar_t* chart;
        const wchar_t* filter;
        bool shown;
    } cases[] = {
        {L"main; station", L"station", true}, {L"main; station", L"Station", false},
        {L"main; station", L"main", true},    {L"main,station", L"station", true},
        {L"main ;; , x", L"x", true},         {L"mainstation", L"main", false},
        {L"", L"", false},                    {L";,", L"", false},
        {L"main", L"", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ChartFilterMatches(c.chart, c.filter), c.shown)
            << WStringToUTF8(c.chart) << " / " << WStringToUTF8(c.filter);
}

}  // namespace
