// Chart template files: the value texts both ways, the exact layout written,
// what the reader accepts, ignores and refuses, and a round trip.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

#include "baselib/text.h"
#include "common/test_support.h"
#include "grlib/graphsettings.h"
#include "grlib/graphsettingsvalues.h"
#include "graphsettings_compare.h"

namespace {

using testing_support::ReadBytes;
using testing_support::TempFolder;
using testing_support::WriteBytes;

// Checks the text form of chart settings at two levels. The first tests call the formatters and
// parsers for single reals, integers, booleans and clip codes; the later ones go through Save and
// Load on real files in a temporary folder. DialogChart supplies one filled-in chart that several
// tests save, load again, load twice or try to spoil with bad input, and LoadText feeds
// hand-written XML to the reader. Whole charts are compared field by field with
// ExpectSameSettings, while refused values are recognised by the one message kept here.
const char kBadValue[] = "bad lexical cast: source type value could not be interpreted as target";
const double kNaN = std::numeric_limits<double>::quiet_NaN();
const double kInf = std::numeric_limits<double>::infinity();

// ---------------------------------------------------------------------------
// Value texts

TEST(GraphSettingsValues, RealsAreWrittenWithSeventeenDigits) {
    // Seventeen significant digits are enough to bring any double back unchanged, which is why
    // 0.2, not exact in binary, gets its long form while 15 and 12.5 stay short. The signs of zero
    // and of NaN are part of the text too.
    const struct {
        double value;
        const wchar_t* text;
    } cases[] = {
        {0.2, L"0.20000000000000001"}, {15.0, L"15"}, {12.5, L"12.5"}, {-3.0, L"-3"},
        {1e20, L"1e+20"},              {-0.0, L"-0"}, {kNaN, L"nan"},  {-kNaN, L"-nan"},
        {kInf, L"inf"},                {-kInf, L"-inf"},
    };
    // Comparing texts rather than numbers lets NaN and -0 sit in the same table: by value NaN
    // equals nothing and -0 equals 0.
    for (const auto& c : cases) EXPECT_EQ(FormatSettingsReal(c.value), c.text) << c.value;
}

TEST(GraphSettingsValues, IntegersBooleansAndClipAreWrittenPlainly) {
    // The smallest int is spelt as a subtraction because the literal 2147483648 does not fit an
    // int, so a minus sign before it would give a wider type.
    EXPECT_EQ(FormatSettingsInt(-2147483647 - 1), L"-2147483648");
    EXPECT_EQ(FormatSettingsInt(1000000), L"1000000");
    EXPECT_EQ(FormatSettingsBool(true), L"1");
    EXPECT_EQ(FormatSettingsBool(false), L"0");
    // In memory clip is a number, in the file a flag: 15 becomes 1, while 12 and 0 both become 0.
    // The file therefore cannot tell 12 from 0.
    EXPECT_EQ(FormatSettingsClip(15), L"1");
    EXPECT_EQ(FormatSettingsClip(12), L"0");
    EXPECT_EQ(FormatSettingsClip(0), L"0");
}

// The accepted forms go beyond what the writer produces: a leading plus, a missing digit on one
// side of the point, either case of the exponent letter and of the words for infinity. Hand-edited
// templates with such values still load.
TEST(GraphSettingsValues, RealsRead) {
    const struct {
        const wchar_t* text;
        double value;
    } good[] = {
        {L"0.2", 0.2},  {L"0.20000000000000001", 0.2}, {L"15", 15}, {L"+1.5", 1.5}, {L"-2e3", -2000},
        {L".5", 0.5},   {L"5.", 5},                    {L"1E-2", 0.01}, {L"inf", kInf}, {L"-Infinity", -kInf},
        {L"+INF", kInf},
    };
    // Exact equality is meant: both the short 0.2 and its seventeen-digit text must give the very
    // same double.
    for (const auto& c : good) EXPECT_EQ(ParseSettingsReal(c.text), c.value) << c.text;
    // NaN is unequal to itself, so it cannot go into the table above and is tested by its class
    // and by its sign bit.
    EXPECT_TRUE(std::isnan(ParseSettingsReal(L"NaN")));
    EXPECT_TRUE(std::signbit(ParseSettingsReal(L"-nan")));

    // The whole text has to be a number. Spaces on either side, a decimal comma, a hexadecimal
    // form, an exponent without digits and a word cut short or run on are refused, and so is
    // 1e999, which is beyond the range of a double.
    for (const wchar_t* bad : {L"", L"abc", L"1,5", L" 1", L"1 ", L"e5", L"1e", L".", L"--1", L"+", L"0x10",
                               L"infinit", L"nanx", L"1e999"}) {
        // EXPECT_THROW would check only the type. The message matters as well, since the file
        // tests below identify a refused value by the same text.
        try {
            ParseSettingsReal(bad);
            ADD_FAILURE() << "read '" << testing::PrintToString(std::wstring(bad)) << "'";
        } catch (const std::bad_cast& e) {
            EXPECT_STREQ(e.what(), kBadValue);
        }
    }
}

TEST(GraphSettingsValues, IntegersRead) {
    const struct {
        const wchar_t* text;
        int value;
    } good[] = {{L"0", 0}, {L"+7", 7}, {L"-12", -12}, {L"007", 7}, {L"2147483647", 2147483647},
                {L"-2147483648", -2147483647 - 1}};
    // An explicit plus and leading zeros are allowed, and both ends of the int range are still
    // accepted.
    for (const auto& c : good) EXPECT_EQ(ParseSettingsInt(c.text), c.value) << c.text;
    // 2147483648 and -2147483649 lie one step outside the int range, and the twenty nines overflow
    // 64 bits as well: overflow is an error, not a wrapped or clamped number. A real such as 1.0
    // is refused even though its value is whole.
    for (const wchar_t* bad : {L"", L"+", L"-", L"2147483648", L"-2147483649", L"99999999999999999999", L"1.0",
                               L"12a", L" 1", L"0x1"})
        EXPECT_THROW(ParseSettingsInt(bad), VBadSettingsValue) << testing::PrintToString(std::wstring(bad));
}

// A boolean is read as an optional single sign, any leading zeros and then 0 or 1. So 0001 is true
// and -00 is false, but -1 and -01 are refused, because a minus is accepted only before zero.
TEST(GraphSettingsValues, BooleansAndClipRead) {
    const struct {
        const wchar_t* text;
        bool value;
    } good[] = {{L"1", true}, {L"0", false}, {L"01", true},  {L"+1", true},
                {L"-0", false}, {L"+0", false}, {L"0001", true}, {L"-00", false}};
    for (const auto& c : good) EXPECT_EQ(ParseSettingsBool(c.text), c.value) << c.text;
    for (const wchar_t* bad : {L"true", L"2", L"-1", L"", L"+", L"-01", L"10", L"1 ", L"+-0", L"x1"})
        EXPECT_THROW(ParseSettingsBool(bad), VBadSettingsValue) << testing::PrintToString(std::wstring(bad));

    // Reading maps 1 to 15 and 0 to 12. Together with the writer this keeps 15 and 12 over a round
    // trip, whereas a clip of 0 in memory is written as 0 and comes back as 12.
    EXPECT_EQ(ParseSettingsClip(L"1"), 15);
    EXPECT_EQ(ParseSettingsClip(L"0"), 12);
    EXPECT_THROW(ParseSettingsClip(L"2"), VBadSettingsValue);
}

// ---------------------------------------------------------------------------
// Files

// A chart as the settings dialog makes one: two areas with graphs and tools.
VGraphSettings DialogChart() {
    VGraphSettings chart;
    // Most values here differ from the defaults, so an attribute lost in writing or reading shows
    // up in the comparison. The ampersand and the Cyrillic letters also exercise XML escaping and
    // the UTF-8 conversion.
    chart.SetName(L"Ширина колеи & уровень");
    chart.SetGroup(L"Геометрия");
    chart.SetFilter(L"main;station");
    chart.left_margin = 20;
    chart.top_margin = 12.5;
    chart.right_margin = 5;
    chart.bottom_margin = 0;
    chart.aprinfo_source = 1;
    chart.SetScaleX(L"250");
    chart.abscoord_margins = 1;
    chart.actual_date = 0;

    // Angle brackets here and the double quotes in the axes name below cannot stand in the
    // attribute unescaped, so the round trip depends on the writer escaping them.
    VAreaSettings upper(L"Ширина <ШК>");
    upper.rel_size = 60;
    upper.show_name = true;
    upper.axes = VAxesSettings(L"Ось \"1\"");
    upper.axes.show_y_scale = true;
    upper.axes.show_x_coord = false;
    upper.axes.legend_y = L"мм";
    upper.axes.scale_method = L"Масштаб";
    upper.axes.scale_y = L"2.5";
    upper.axes.relative = true;
    VAreaGraphSettings width(L"ШК");
    // Two colours in one text, so the list form is carried through the file and not just a single
    // number.
    width.SetColor(L"0x123456ff;0xabcdefff");
    width.clip = 15;
    width.width = 0.35;
    width.show_labels = true;
    upper.axes.graphs.push_back(width);
    VAreaGraphSettings marks(L"Отметки");
    marks.type = L"STICK";
    marks.data_type = L"OP_MARKS()";
    marks.show_legend = false;
    marks.track_mouse = false;
    // An XML parser turns a raw tab or line break inside an attribute into a space. This legend
    // survives only if the writer puts both out as character references.
    marks.legend = L"\tтабуляция\nи строка";
    upper.axes.graphs.push_back(marks);
    VAxesToolSettings tool;
    tool.name = L"Метки";
    tool.clip = 15;
    tool.width = 1;
    upper.axes.tools.push_back(tool);
    chart.AddArea(upper);

    VAreaSettings lower(L"Уровень");
    // Position 60 and size 40 put this area right after the upper one, which starts at 0 and takes
    // 60: 60 + 40 = 100.
    lower.rel_pos = 60;
    lower.rel_size = 40;
    lower.show_frame = false;
    lower.axes.show_x_scale = true;
    lower.axes.graphs.emplace_back(L"Уровень");
    lower.axes.graphs.back().SetFillColor(L"0x00ff00ff");
    // The first tool keeps all its defaults and only the second is changed, so a reader that drops
    // or swaps tools is noticed.
    lower.axes.tools.resize(2);
    lower.axes.tools[1].color = L"0xff0000ff";
    chart.AddArea(lower);
    return chart;
}

// GoogleTest builds a new fixture object for each test, so each test works in a folder of its own
// and names such as chart.xml can be used again without one test seeing another's file.
class GraphSettingsFile : public testing::Test {
protected:
    // Save and Load take wide paths while the folder gives narrow ones, hence the conversion. The
    // tests keep the narrow form for reading the bytes back.
    std::wstring Path(const std::string& name) {
        return StringToWString(folder_.File(name));
    }
    // Writes the text as the file and loads it into `into`.
    void LoadText(const std::string& xml, VGraphSettings& into) {
        // The file name is fixed, so a call replaces the chart.xml of an earlier call or of a Save
        // in the same test. Load whatever is still needed from it first.
        WriteBytes(folder_.File("chart.xml"), xml);
        into.Load(Path("chart.xml"));
    }

    TempFolder folder_;
};

// Compares the file byte by byte, which fixes what a field comparison cannot see: the order of
// attributes, one space of indent per level, self-closed elements without children and the final
// line break. A new attribute or a changed default has to be entered here as well.
TEST_F(GraphSettingsFile, WritesEveryAttributeInItsOrder) {
    VGraphSettings chart;
    chart.SetName(L"A&B");
    VAreaSettings area(L"<1>");
    // The name ends in a double quote, expected as &quot; in the file; the names above cover the
    // ampersand and the angle brackets.
    area.axes.graphs.emplace_back(L"g\"");
    area.axes.tools.emplace_back();
    chart.AddArea(area);
    // An area without graphs and tools still gets its axes element, self-closed, with its full set
    // of attributes.
    chart.AddArea(VAreaSettings(L"пусто"));
    chart.Save(Path("out.xml"));

    const std::string expected =
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<graphics name=\"A&amp;B\" group=\"\" filter=\"main\" left_margin=\"15\" top_margin=\"10\" "
        "right_margin=\"0\" bottom_margin=\"0\" aprinfo_source=\"0\" scale_x=\"100\" abscoord_margins=\"0\" "
        "actual_date=\"1\">\n"
        " <area name=\"&lt;1&gt;\" rel_size=\"100\" rel_pos=\"0\" show_frame=\"1\" show_name=\"0\">\n"
        "  <axes name=\"\" show_x_lines=\"1\" show_x_coord=\"1\" show_y_lines=\"1\" show_y_coord=\"1\" "
        "show_x_scale=\"0\" show_y_scale=\"0\" show_y_legend=\"0\" show_locator=\"1\" legend_y=\"\" "
        "scale_method=\"Предельные значения\" max_y=\"auto\" min_y=\"auto\" scale_y=\"1\" "
        "avail_scale_y=\"0.1/100/0.1\" relative=\"0\">\n"
        "   <static_graph name=\"g&quot;\" legend=\"$n [$f] $c\" "
        "color=\"0x3333ffff;0x008000ff;0x993366ff;0xffcc33ff;0x999900ff;0x3399ccff;0xff00ffff;0x339933ff;"
        "0x33ffffff;0x000000ff\" fill_color=\"0xff0000ff;0xff0000ff;0xff0000ff;0xff0000ff;0xff0000ff;0xff0000ff;"
        "0xff0000ff;0xff0000ff;0xff0000ff;0xff0000ff\" width=\"0.20000000000000001\" type=\"LINE\" "
        "data_type=\"PARAMETER(WIDTH)\" clip=\"0\" show_labels=\"0\" show_legend=\"1\" track_mouse=\"1\"/>\n"
        "   <tool name=\"\" color=\"0x0000ffff\" fill_color=\"0x000000ff\" width=\"0.20000000000000001\" "
        "data_type=\"OP_MARKS()\" clip=\"0\"/>\n"
        "  </axes>\n"
        " </area>\n"
        " <area name=\"пусто\" rel_size=\"100\" rel_pos=\"0\" show_frame=\"1\" show_name=\"0\">\n"
        "  <axes name=\"\" show_x_lines=\"1\" show_x_coord=\"1\" show_y_lines=\"1\" show_y_coord=\"1\" "
        "show_x_scale=\"0\" show_y_scale=\"0\" show_y_legend=\"0\" show_locator=\"1\" legend_y=\"\" "
        "scale_method=\"Предельные значения\" max_y=\"auto\" min_y=\"auto\" scale_y=\"1\" "
        "avail_scale_y=\"0.1/100/0.1\" relative=\"0\"/>\n"
        " </area>\n"
        "</graphics>\n";
    EXPECT_EQ(ReadBytes(folder_.File("out.xml")), expected);

    // A chart without areas closes the root element itself instead of writing an empty pair of
    // tags, and its defaults are still written out.
    VGraphSettings empty;
    empty.Save(Path("empty.xml"));
    EXPECT_EQ(ReadBytes(folder_.File("empty.xml")),
              "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
              "<graphics name=\"\" group=\"\" filter=\"main\" left_margin=\"15\" top_margin=\"10\" "
              "right_margin=\"0\" bottom_margin=\"0\" aprinfo_source=\"0\" scale_x=\"100\" abscoord_margins=\"0\" "
              "actual_date=\"1\"/>\n");
}

TEST_F(GraphSettingsFile, ADialogChartReadsBackFieldByField) {
    const VGraphSettings chart = DialogChart();
    chart.Save(Path("chart.xml"));
    VGraphSettings loaded;
    loaded.Load(Path("chart.xml"));
    ExpectSameSettings(loaded, chart);

    // Fractional margins (the reader takes reals) and the odd reals come back too.
    VGraphSettings odd = chart;
    odd.left_margin = 12.5;
    odd.bottom_margin = 0.1;
    // NaN is unequal to itself, so this case can pass only with a comparison that takes two NaNs
    // as the same value.
    odd.areas[0].axes.graphs[0].width = kNaN;
    odd.areas[0].axes.graphs[1].width = -kInf;
    odd.areas[1].axes.tools[0].width = kInf;
    odd.areas[1].axes.graphs[0].clip = 0;  // neither 15 nor 12: written 0, read 12
    odd.Save(Path("odd.xml"));
    VGraphSettings oddLoaded;
    oddLoaded.Load(Path("odd.xml"));
    // The expectation is changed only after the save. Set earlier, 12 would have gone to the
    // writer and the loss of 0 would not have been tested.
    odd.areas[1].axes.graphs[0].clip = 12;
    ExpectSameSettings(oddLoaded, odd);
}

// Element names are matched without regard to case and attribute names exactly, so AREA is read
// while Group and SHOW_X_LINES are ignored. The root may have any name, here chart. Comments,
// unknown elements and unknown attributes are skipped without an error.
TEST_F(GraphSettingsFile, ReadsNamesAsTheOldReaderDid) {
    VGraphSettings chart;
    // XML names are case-sensitive, so name and Name on one element are two different attributes
    // and the text is still well-formed.
    LoadText(
        "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
        "<chart name=\"Имя\" Group=\"ignored\" left_margin=\"12\" extra=\"x\">\n"
        "  <!-- a comment -->\n"
        "  <AREA name=\"a\" Name=\"ignored\" rel_pos=\"+5\">\n"
        "    <Axes name=\"x\" SHOW_X_LINES=\"0\">\n"
        "      <Static_Graph name=\"g\" clip=\"1\"/>\n"
        "      <unknown name=\"u\"/>\n"
        "      <TOOL name=\"t\" clip=\"1\"/>\n"
        "    </Axes>\n"
        "  </AREA>\n"
        "  <notanarea name=\"n\"/>\n"
        "</chart>\n",
        chart);
    EXPECT_EQ(chart.name, L"Имя");
    EXPECT_EQ(chart.group, L"");
    EXPECT_EQ(chart.left_margin, 12.0);
    // An assertion that stops the test, because the lines below index into the list. The unknown
    // element beside AREA must not have become a second area.
    ASSERT_EQ(chart.areas.size(), 1u);
    const VAreaSettings& area = chart.areas[0];
    EXPECT_EQ(area.name, L"a");
    EXPECT_EQ(area.rel_pos, 5);
    EXPECT_EQ(area.axes.name, L"x");
    EXPECT_TRUE(area.axes.show_x_lines);  // the attribute's name differs in case
    ASSERT_EQ(area.axes.graphs.size(), 1u);
    EXPECT_EQ(area.axes.graphs[0].name, L"g");
    EXPECT_EQ(area.axes.graphs[0].clip, 15);
    ASSERT_EQ(area.axes.tools.size(), 1u);
    EXPECT_EQ(area.axes.tools[0].name, L"t");
    EXPECT_EQ(area.axes.tools[0].clip, 15);
}

TEST_F(GraphSettingsFile, MissingAttributesTakeTheDefaults) {
    VGraphSettings chart;
    LoadText("<graphics><area><axes><static_graph/><tool/></axes></area><area/></graphics>", chart);
    // The expected chart is built from the constructors alone, so the reader's defaults are tied
    // to those of the types. The second area has no axes element and must still equal a default
    // area, default axes included.
    ExpectSameSettings(chart, [] {
        VGraphSettings expected;
        VAreaSettings area;
        area.axes.graphs.emplace_back(L"");
        area.axes.tools.emplace_back();
        expected.AddArea(area);
        expected.AddArea(VAreaSettings());
        return expected;
    }());

    // Colour texts read from a file come with their parsed lists.
    VGraphSettings coloured;
    LoadText("<graphics><area><axes><static_graph color=\"0x01020304;0x05060708\" fill_color=\"0x0a0b0c0d\"/>"
             "</axes></area></graphics>",
             coloured);
    // at() throws when nothing was read, which GoogleTest reports as a failure; plain indexing
    // would run past an empty vector.
    const VAreaGraphSettings& graph = coloured.areas.at(0).axes.graphs.at(0);
    EXPECT_EQ(graph.GetColors().colors, (std::vector<std::uint32_t>{0x01020304u, 0x05060708u}));
    EXPECT_EQ(graph.GetFillColors().colors, std::vector<std::uint32_t>{0x0a0b0c0du});
}

TEST_F(GraphSettingsFile, ValuesAsTheyAreReadAndRefused) {
    // Each case sets one attribute in a template of one area with one graph
    // and one tool; `check` looks at the one area read.
    const struct {
        const char* element;
        const char* attribute;
        const char* value;
        std::function<void(const VGraphSettings&)> check;  // empty: the load must fail
    } cases[] = {
        {"area", "show_frame", "1", [](auto& c) { EXPECT_TRUE(c.areas[0].show_frame); }},
        {"area", "show_frame", "0", [](auto& c) { EXPECT_FALSE(c.areas[0].show_frame); }},
        {"area", "show_frame", "01", [](auto& c) { EXPECT_TRUE(c.areas[0].show_frame); }},
        {"area", "show_frame", "+1", [](auto& c) { EXPECT_TRUE(c.areas[0].show_frame); }},
        {"area", "show_frame", "-0", [](auto& c) { EXPECT_FALSE(c.areas[0].show_frame); }},
        {"area", "show_frame", "true", nullptr},
        {"area", "show_frame", "2", nullptr},
        {"area", "show_frame", "-1", nullptr},
        {"area", "show_frame", "", nullptr},
        {"area", "rel_size", "-20", [](auto& c) { EXPECT_EQ(c.areas[0].rel_size, -20); }},
        {"area", "rel_size", "20.0", nullptr},
        {"axes", "relative", "1", [](auto& c) { EXPECT_TRUE(c.areas[0].axes.relative); }},
        {"axes", "show_locator", "yes", nullptr},
        {"static_graph", "clip", "1", [](auto& c) { EXPECT_EQ(c.areas[0].axes.graphs[0].clip, 15); }},
        {"static_graph", "clip", "0", [](auto& c) { EXPECT_EQ(c.areas[0].axes.graphs[0].clip, 12); }},
        {"static_graph", "clip", "2", nullptr},
        {"static_graph", "width", "0.2", [](auto& c) { EXPECT_EQ(c.areas[0].axes.graphs[0].width, 0.2); }},
        {"static_graph", "width", "wide", nullptr},
        {"tool", "clip", "15", nullptr},
        {"tool", "width", "-inf", [](auto& c) { EXPECT_EQ(c.areas[0].axes.tools[0].width, -kInf); }},
        {"graphics", "left_margin", "15", [](auto& c) { EXPECT_EQ(c.left_margin, 15.0); }},
        {"graphics", "left_margin", "15.5", [](auto& c) { EXPECT_EQ(c.left_margin, 15.5); }},
        {"graphics", "top_margin", "15,5", nullptr},
        {"graphics", "actual_date", "0", [](auto& c) { EXPECT_EQ(c.actual_date, 0); }},
        {"graphics", "aprinfo_source", "1.", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.element << " " << c.attribute << "=\"" << c.value << "\"");
        // Gives the attribute text for the element under test and an empty string for the others.
        // For the case tool, clip, 15 only the tool becomes <tool clip="15"/> and the rest stay
        // bare.
        const auto attributes = [&](const char* element) {
            return std::string(element) == c.element ? std::string(" ") + c.attribute + "=\"" + c.value + "\""
                                                      : std::string();
        };
        // The root's name stands before the tested attribute, so it has already been read when a
        // bad value stops the load, even when that value is on the root itself.
        const std::string xml = "<graphics name=\"before\"" + attributes("graphics") + "><area" + attributes("area") +
                                "><axes" + attributes("axes") + "><static_graph" + attributes("static_graph") +
                                "/><tool" + attributes("tool") + "/></axes></area></graphics>";
        VGraphSettings chart;
        // A case with nullptr holds an empty std::function, which tests as false and leads to the
        // branch that expects a failure.
        if (c.check) {
            EXPECT_NO_THROW(LoadText(xml, chart));
            // The checks index areas[0], so a wrong count must stop here. It ends the whole test,
            // and the cases after this one do not run.
            ASSERT_EQ(chart.areas.size(), 1u);
            c.check(chart);
        } else {
            try {
                LoadText(xml, chart);
                ADD_FAILURE() << "the load did not fail";
            } catch (const std::exception& e) {
                // The text is the same whether a real, an integer, a boolean or a clip flag was
                // refused.
                EXPECT_STREQ(e.what(), kBadValue);
            }
            EXPECT_EQ(chart.name, L"before");
        }
    }
}

// Load is not all or nothing: a bad value throws in the middle, and what was stored before it
// stays in the object. A caller that wants its old chart intact after an error has to load into a
// copy.
TEST_F(GraphSettingsFile, ABadValueKeepsWhatWasReadBeforeIt) {
    VGraphSettings chart;
    EXPECT_THROW(LoadText("<graphics name=\"n\" top_margin=\"3\" right_margin=\"x\" scale_x=\"50\">"
                          "<area name=\"a\"/></graphics>",
                          chart),
                 VBadSettingsValue);
    EXPECT_EQ(chart.name, L"n");
    EXPECT_EQ(chart.top_margin, 3.0);
    // The 50 in the file comes after the bad right_margin and is not reached, so the default 100
    // remains.
    EXPECT_EQ(chart.scale_x, L"100");  // after the bad value
    EXPECT_TRUE(chart.areas.empty());

    VGraphSettings areas;
    EXPECT_THROW(LoadText("<graphics><area name=\"first\"/><area name=\"second\"><axes>"
                          "<static_graph show_legend=\"true\"/></axes></area><area name=\"third\"/></graphics>",
                          areas),
                 VBadSettingsValue);
    // The bad value lies deep inside the second area, and that area is missing altogether: an area
    // joins the chart only once it has been read to its end. The third is not reached.
    ASSERT_EQ(areas.areas.size(), 1u);
    EXPECT_EQ(areas.areas[0].name, L"first");
}

// A later axes element replaces the earlier one as a whole and is not merged with it. The scale
// flag falls back to its default, and graphs a and b and tool t are gone.
TEST_F(GraphSettingsFile, TheLastAxesOfAnAreaWins) {
    VGraphSettings chart;
    LoadText("<graphics><area>"
             "<axes name=\"first\" show_y_scale=\"1\"><static_graph name=\"a\"/><static_graph name=\"b\"/>"
             "<tool name=\"t\"/></axes>"
             "<axes name=\"second\"><static_graph name=\"c\"/></axes>"
             "</area></graphics>",
             chart);
    ASSERT_EQ(chart.areas.size(), 1u);
    const VAxesSettings& axes = chart.areas[0].axes;
    EXPECT_EQ(axes.name, L"second");
    EXPECT_FALSE(axes.show_y_scale);
    ASSERT_EQ(axes.graphs.size(), 1u);
    EXPECT_EQ(axes.graphs[0].name, L"c");
    EXPECT_TRUE(axes.tools.empty());
}

TEST_F(GraphSettingsFile, LoadingAddsToWhatIsThere) {
    const VGraphSettings chart = DialogChart();
    chart.Save(Path("chart.xml"));
    VGraphSettings twice;
    twice.Load(Path("chart.xml"));
    twice.Load(Path("chart.xml"));
    // Load appends areas and does not clear the list first: 2 + 2 = 4, with the second copy at
    // indices 2 and 3. A caller that wants only the file's areas must start from an empty chart.
    ASSERT_EQ(twice.areas.size(), 4u);
    ExpectSameArea(twice.areas[2], chart.areas[0]);
    ExpectSameArea(twice.areas[3], chart.areas[1]);

    // A file without areas changes only the root's attributes.
    VGraphSettings kept = DialogChart();
    // The group stays because the file has no such attribute: on the root, a missing attribute
    // leaves the present value alone rather than resetting it.
    LoadText("<graphics name=\"другое\"/>", kept);
    EXPECT_EQ(kept.name, L"другое");
    EXPECT_EQ(kept.areas.size(), 2u);
    EXPECT_EQ(kept.group, L"Геометрия");
}

// Text that is not well-formed XML, an empty file and a missing path are passed over silently:
// Load neither throws nor touches the chart. This differs from a bad value in well-formed XML,
// which throws and leaves a partly read chart.
TEST_F(GraphSettingsFile, AMissingOrUnparsableFileChangesNothing) {
    const VGraphSettings chart = DialogChart();
    for (const std::string& xml : {std::string("<graphics name=\"x\"><area></graphics>"), std::string(),
                                   std::string("not xml at all")}) {
        // A new copy for each text, so a change made by one would not be carried into the next
        // comparison.
        VGraphSettings loaded = chart;
        LoadText(xml, loaded);
        ExpectSameSettings(loaded, chart);
    }
    VGraphSettings loaded = chart;
    loaded.Load(Path("absent.xml"));
    ExpectSameSettings(loaded, chart);
    loaded.Load(Path(""));  // the folder itself
    ExpectSameSettings(loaded, chart);
}

TEST_F(GraphSettingsFile, AFailedSaveNamesThePath) {
    // The parent folder does not exist and Save does not create it. Its name has a space and
    // Cyrillic letters, so the path in the message also has to come through the conversion from
    // wide text unharmed.
    const std::wstring path = Path("нет папки/chart.xml");
    try {
        DialogChart().Save(path);
        ADD_FAILURE() << "saved into a missing folder";
    } catch (const std::runtime_error& e) {
        const std::string text = e.what();
        EXPECT_NE(text.find(folder_.File("нет папки/chart.xml")), std::string::npos) << text;
    }
}

}  // namespace
