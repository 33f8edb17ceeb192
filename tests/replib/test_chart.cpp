// CHART: a database chart rendered once into the report, its graphs, its
// picture format and its switches.
#include <gtest/gtest.h>

#include <cstring>

#include <regex>
#include <sstream>
#include <vector>

#include "dblib/text/base64.h"
#include "grlib/dbchart.h"
#include "report_fixture.h"

namespace {

using reptest::Body;
using reptest::DbReport;

// The same query text goes into Template() and into Direct(), so both pictures are drawn from the
// same points, here (1, 2) and (2, 5). It must stay free of apostrophes, because Template() puts
// it into an attribute quoted with them.
const char* const kLine = "select 1 as x, 2 as y from rdb$database union all select 2, 5 from rdb$database";
const char* const kBars = "select 1 as x, 3 as y from rdb$database union all select 2, 1 from rdb$database";

class DatabaseChart : public DbReport {
protected:
    // The picture of the one embedded chart of the built template.
    std::string Picture(const std::string& text, const std::string& mimeType) {
        return PictureIn(BuildBody(text), mimeType);
    }
    // Cuts the first data URI of the given type out of the body and decodes it. If there is none,
    // it records a failure with the start of the body and returns an empty string, so the caller's
    // comparison still runs.
    static std::string PictureIn(const std::string& body, const std::string& mimeType) {
        const std::string start = "src=\"data:" + mimeType + ";base64,";
        const size_t at = body.find(start);
        if (at == std::string::npos) {
            ADD_FAILURE() << body.substr(0, 200);
            return "";
        }
        // The base64 text runs from the end of the prefix to the quote that closes the src
        // attribute.
        const size_t from = at + start.size();
        return Base64Decode(body.substr(from, body.find('"', from) - from));
    }

    // The same chart drawn here: both series, the given switches.
    std::string Direct(bool xLines, bool xCoord, bool yLines, bool yCoord, bool svg = false) {
        // The reference chart bypasses the template altogether: it uses the same database and
        // transaction, and the title and size repeat those in Template(). Changing a value in one
        // place without the other breaks the picture comparisons.
        VDBChart chart(Database(), transaction_);
        chart.SetShowXLines(xLines);
        chart.SetShowXCoord(xCoord);
        chart.SetShowYLines(yLines);
        chart.SetShowYCoord(yCoord);
        // These two series also spell out what Template() omits. Its first graph has no fill_color
        // and its second no type, legend or color, so the builder must supply 0x00FF0050, SQUARE,
        // an empty legend and 0x00FF00FF for the pictures to match.
        chart.AddSeries({UTF8ToWString(kLine), L"LINE", L"линия", 0xFF0000FF, 0x00FF0050});
        chart.AddSeries({UTF8ToWString(kBars), L"SQUARE", L"", 0x00FF00FF, 0x0000FF80});
        chart.Build(L"Заголовок", 400, 300);
        std::ostringstream stream;
        if (svg)
            chart.WriteSVG(stream);
        else
            chart.WritePNG(stream);
        return stream.str();
    }

    // A chart of one XTEXT series drawn here: one point labelled with the text.
    std::string Labelled(const std::wstring& label) {
        // The label is bound to the marker and never becomes part of the SQL text, which makes
        // this the reference for a value passed purely as data. The cast gives the marker a type
        // and a length; the label must fit in 200 characters.
        VDBChart chart(Database(), transaction_);
        chart.AddSeries({{L"select 1 as x, 1 as y, cast(? as varchar(200)) as label from rdb$database", {label}},
                         L"XTEXT", L"", 0xFF0000FF, 0x0000FF80});
        chart.Build(L"Заголовок", 400, 300);
        std::ostringstream stream;
        chart.WritePNG(stream);
        return stream.str();
    }

    // The switches string is pasted into the CHART tag, so it has to begin with a space. The third
    // graph has no sql and must add nothing, since Direct() draws two series. The mixed case of
    // graph and Graph must not matter either.
    static std::string Template(const std::string& switches) {
        return std::string("<report><CHART width='400' height='300' title='Заголовок'") + switches + ">" +
               "<graph sql='" + kLine + "' type='LINE' legend='линия' color='0xFF0000FF'/>" +
               "<Graph sql='" + kBars + "' fill_color='0000FF80'/><graph type='LINE'/>" +
               "<img src='%chart%'/>!</CHART></report>";
    }
};

TEST_F(DatabaseChart, TwoGraphsDrawnOnceAndTheOutputTemplateCopied) {
    const std::string body = BuildBody(Template(""));
    // The CHART element and its graphs vanish from the output; its other content stays, here the
    // img and the text "!".
    const std::string end = "\"/>!</report>";
    EXPECT_EQ(body.rfind("<report><img src=\"data:image/png;base64,", 0), 0u) << body.substr(0, 80);
    EXPECT_EQ(body.substr(body.size() - end.size()), end);
    // Comparing inside EXPECT_TRUE keeps the picture bytes out of the failure message. With no
    // switches in the template, all four are expected to be on.
    EXPECT_TRUE(Picture(Template(""), "image/png") == Direct(true, true, true, true));
}

TEST_F(DatabaseChart, SvgPicturesWhenTheOptionSaysSo) {
    const reptest::ScopedSystemOption svg(L"CHART_IMAGE_FORMAT", L"SVG");
    // cairo numbers its surfaces through the process.
    auto unnumbered = [](const std::string& svg) {
        // Turns "surface12" into "surface". Both pictures are drawn in one process and would
        // otherwise differ in these numbers alone.
        return std::regex_replace(svg, std::regex("surface[0-9]+"), "surface");
    };
    const std::string picture = unnumbered(Picture(Template(""), "image/svg+xml"));
    // An empty picture, as PictureIn() returns when it finds no data URI, already fails here.
    EXPECT_NE(picture.find("<svg"), std::string::npos);
    EXPECT_TRUE(picture == unnumbered(Direct(true, true, true, true, true)));
}

// A row value, a dialog parameter and a caller value reach a graph's query as
// data: the point is labelled with exactly their texts.
TEST_F(DatabaseChart, HostileValuesReachTheGraphAsData) {
    const std::vector<std::string> values = {"O'Brien", "x'); delete from rdb$database; --", "?", "' or 1=1 --"};
    for (const std::string& v : values) {
        std::string quoted;
        // Doubles each apostrophe so that the outer query stays valid SQL and returns the original
        // text: a'b is written a''b and read back as a'b.
        for (const char c : v) quoted += c == '\'' ? std::string("''") : std::string(1, c);
        // The three values arrive by different routes: %s% from the row of the surrounding QUERY,
        // %way% from a declared parameter, %caller% from a name the template does not declare. All
        // stand inside SQL literals in the graph's query, where pasting an apostrophe as plain
        // text would end the literal.
        const auto builder = Load(
            "<report><parameter name='way' value='' description='Путь'/>"
            "<QUERY sql=\"select cast('" + quoted + "' as varchar(60)) as s from rdb$database\">"
            "<CHART width='400' height='300' title='Заголовок'>"
            "<graph type='XTEXT' color='0xFF0000FF' fill_color='0000FF80' sql=\"select 1 as x, 1 as y,"
            " '%s%' || '|' || '%way%' || '|' || '%caller%' as label from rdb$database\"/>"
            "<img src='%chart%'/></CHART></QUERY></report>");
        // Index 0 is way, the one parameter the template declares.
        builder->SetParameterValueAt(0, UTF8ToWString(v));
        builder->SetParameterValue(L"caller", UTF8ToWString(v));
        const std::string picture = PictureIn(Body(Build(*builder)), "image/png");
        const std::wstring label = UTF8ToWString(v + "|" + v + "|" + v);
        EXPECT_TRUE(picture == Labelled(label)) << v;
        // The label is drawn as read: the same values with doubled apostrophes look different.
        if (quoted != v) {
            // Reached only for values with an apostrophe. For "?" both labels would be the same
            // text and this check would fail.
            EXPECT_FALSE(picture == Labelled(UTF8ToWString(quoted + "|" + quoted + "|" + quoted))) << v;
        }
    }
}

// A switch that is absent counts as on, but one that is present must be exactly "1". An empty
// value, "yes", "true" and " 1" with its leading space all turn it off.
TEST_F(DatabaseChart, SwitchesAreOnOnlyForExactlyOne) {
    const struct {
        const char* switches;
        bool xLines, xCoord, yLines, yCoord;
    } cases[] = {
        {" show_x_lines='0'", false, true, true, true},
        {" show_x_lines='yes' show_y_coord='true'", false, true, true, false},
        {" show_x_coord='' show_y_lines='1'", true, false, true, true},
        {" show_x_lines='1' show_x_coord='1' show_y_lines=' 1' show_y_coord='1'", true, true, false, true},
    };
    // These two checks show that a switch changes the picture at all. If it did not, the
    // comparisons in the loop would pass whatever the builder did with it.
    ASSERT_FALSE(Direct(true, true, true, true) == Direct(false, true, true, true));
    ASSERT_FALSE(Direct(true, true, true, true) == Direct(true, true, true, false));
    for (const auto& c : cases)
        EXPECT_TRUE(Picture(Template(c.switches), "image/png") == Direct(c.xLines, c.xCoord, c.yLines, c.yCoord))
            << c.switches;
}

TEST_F(DatabaseChart, BadSizesAndGraphTypesFail) {
    for (const char* attribute : {"width='wide'", "height='12.5'"}) {
        // Splits the attribute text into name and value. For width='wide', 12 characters long, the
        // name has 5, the value starts at 5 + 2 = 7 and is 12 - 5 - 3 = 4 characters long.
        const std::string name = std::string(attribute).substr(0, std::string(attribute).find('='));
        const std::string value = std::string(attribute).substr(name.size() + 2, std::strlen(attribute) - name.size() - 3);
        EXPECT_RUNTIME_ERROR(BuildBody(std::string("<report><CHART ") + attribute + "/></report>"),
                             "Неправильно составлен шаблон. Атрибут " + name + " элемента CHART не является целым "
                             "числом: \"" + value + "\" (bad lexical cast: source type value could not be "
                             "interpreted as target) [reportbuilder.cpp:");
    }
    // The query is a valid one, so the unknown type alone has to cause the failure.
    EXPECT_RUNTIME_ERROR(BuildBody(std::string("<report><CHART><graph type='PIE' sql='") + kLine +
                                   "'/></CHART></report>"),
                         "Тип графика PIE не поддерживается");
}

}  // namespace
