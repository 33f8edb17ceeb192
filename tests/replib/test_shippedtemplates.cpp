// The templates that ship beside the program, run as a user runs them on a
// passport database holding a small road: each report writes well-formed
// HTML whose tables hold the database's rows and whose chart is a picture;
// the passport export, run by the XML import of a second database, leaves
// the same rows there; the installed layout carries the same folders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>

#include <cairo.h>

#include <cstdio>
#include <cstring>
#include <tuple>

#include "baselib/detectoptions.h"
#include "baselib/filepath.h"
#include "baselib/folders.h"
#include "baselib/systemoptions.h"
#include "common/dbsupport.h"
#include "common/waits.h"
#include "dblib/dblib.h"
#include "replib/commandfile.h"
#include "report_fixture.h"

namespace {

namespace fs = std::filesystem;
using reptest::ScopedSystemOption;
using reptest::ScriptedConfirm;
using reptest::CellRows;
using reptest::CellTables;
using reptest::HtmlPage;
using reptest::TemplateTest;

// A road with a direction of two main ways: the first with a passport of
// every kind (an older kilometre period among them), the second with one
// kilometre only; units down to a ПДБ and two stations.
const std::vector<std::wstring> kRoad = {
    L"insert into ADM_ROAD (code, name) values ('17', 'Московская')",
    L"insert into ADM_NOD (ADM_ROAD_ID, code, name) values ((select id from ADM_ROAD where code = '17'), '1', 'Окский')",
    L"insert into ADM_DISTANTION (ADM_ROAD_ID, ADM_NOD_ID, code, name, ENU_DIST_NAME_ID, fio) values "
    L"((select id from ADM_ROAD where code = '17'), (select id from ADM_NOD where code = '1'), '5', 'Окская', 1, "
    L"'Иванов И. И.')",
    L"insert into ADM_PCHU (ADM_DISTANTION_ID, code, fio) values ((select id from ADM_DISTANTION where code = '5'), "
    L"'2', 'Петров П. П.')",
    L"insert into ADM_PD (ADM_PCHU_ID, code, fio) values ((select id from ADM_PCHU where code = '2'), '3', 'Сидоров')",
    L"insert into ADM_PDB (ADM_PD_ID, code, fio) values ((select id from ADM_PD where code = '3'), '4', 'Кузнецов')",
    L"insert into ADM_STATION (ADM_ROAD_ID, ADM_NOD_ID, code, name, ENU_STATION_TYPE_ID) values "
    L"((select id from ADM_ROAD where code = '17'), (select id from ADM_NOD where code = '1'), '190005', 'Ока', 1)",
    L"insert into ADM_STATION (ADM_ROAD_ID, code, name, ENU_STATION_TYPE_ID) values "
    L"((select id from ADM_ROAD where code = '17'), '190010', 'Береговая', 1)",
    L"insert into ADM_DIRECTION (code, name) values ('12345', 'Москва - Ока')",
    L"insert into ADM_WAY (ADM_DIRECTION_ID, code) values ((select id from ADM_DIRECTION where code = '12345'), '1')",
    L"insert into ADM_WAY (ADM_DIRECTION_ID, code) values ((select id from ADM_DIRECTION where code = '12345'), '2')",
    L"insert into TPL_DIST_SECTION_PERIOD (ADM_WAY_ID, start_date, end_date) select id, '1970-01-01', '9999-12-31' "
    L"from ADM_WAY where code = '1'",
    L"insert into TPL_DIST_SECTION (TPL_DIST_SECTION_PERIOD_ID, ADM_DISTANTION_ID, ENU_DIST_NAME_ID, start_km, "
    L"start_m, end_km, end_m) values ((select id from TPL_DIST_SECTION_PERIOD), (select id from ADM_DISTANTION), 1, "
    L"100, 0, 110, 0)",
    // Kilometres: an older period and the one in force, and way 2.
    L"insert into TPL_NST_KM_PERIOD (ADM_WAY_ID, start_date, end_date) select id, '1970-01-01', '2000-01-01' "
    L"from ADM_WAY where code = '1'",
    L"insert into TPL_NST_KM_PERIOD (ADM_WAY_ID, start_date, end_date) select id, '2000-01-01', '9999-12-31' "
    L"from ADM_WAY where code = '1'",
    L"insert into TPL_NST_KM_PERIOD (ADM_WAY_ID, start_date, end_date) select id, '1970-01-01', '9999-12-31' "
    L"from ADM_WAY where code = '2'",
    L"insert into TPL_NST_KM (TPL_NST_KM_PERIOD_ID, km, start_m, end_m, len) select p.id, 100, 1, 999, 998 "
    L"from TPL_NST_KM_PERIOD p where p.end_date = '2000-01-01'",
    L"insert into TPL_NST_KM (TPL_NST_KM_PERIOD_ID, km, start_m, end_m, len) select p.id, 100, 1, 1001, 1000 "
    L"from TPL_NST_KM_PERIOD p where p.start_date = '2000-01-01'",
    L"insert into TPL_NST_KM (TPL_NST_KM_PERIOD_ID, km, start_m, end_m, len) select p.id, 101, 1, 1101, 1100 "
    L"from TPL_NST_KM_PERIOD p where p.start_date = '2000-01-01'",
    L"insert into TPL_NST_KM (TPL_NST_KM_PERIOD_ID, km, start_m, end_m, len) select p.id, 102, 1, 951, 950 "
    L"from TPL_NST_KM_PERIOD p where p.start_date = '2000-01-01'",
    L"insert into TPL_NST_KM (TPL_NST_KM_PERIOD_ID, km, start_m, end_m, len) select p.id, 7, 1, 1001, 1000 "
    L"from TPL_NST_KM_PERIOD p inner join ADM_WAY w on w.id = p.ADM_WAY_ID where w.code = '2'",
    // Curves with their elements.
    L"insert into APR_CURVE_PERIOD (ADM_WAY_ID, start_date, end_date) select id, '1970-01-01', '9999-12-31' "
    L"from ADM_WAY where code = '1'",
    L"insert into APR_CURVE (APR_CURVE_PERIOD_ID, ENU_SIDE_ID, angle, crv_start_km, crv_start_m, crv_end_km, "
    L"crv_end_m, lvl_start_km, lvl_start_m, lvl_end_km, lvl_end_m) values ((select id from APR_CURVE_PERIOD), -1, 0, "
    L"100, 200, 100, 800, 100, 150, 100, 850)",
    L"insert into APR_CURVE (APR_CURVE_PERIOD_ID, ENU_SIDE_ID, angle, crv_start_km, crv_start_m, crv_end_km, "
    L"crv_end_m, lvl_start_km, lvl_start_m, lvl_end_km, lvl_end_m) values ((select id from APR_CURVE_PERIOD), 1, 0, "
    L"102, 100, 102, 500, 102, 50, 102, 550)",
    L"insert into APR_ELCURVE (APR_CURVE_ID, radius_number, radius, lvl, wear, width, crv_start_km, crv_start_m, "
    L"crv_len, lvl_start_km, lvl_start_m, lvl_len) select id, 1, 650.5, 80, 2, 1530, 100, 200, 600, 100, 150, 700 "
    L"from APR_CURVE where crv_start_km = 100",
    L"insert into APR_ELCURVE (APR_CURVE_ID, radius_number, radius, lvl, wear, width, crv_start_km, crv_start_m, "
    L"crv_len, lvl_start_km, lvl_start_m, lvl_len) select id, 1, 1200, 40, 0, 1520, 102, 100, 400, 102, 50, 500 "
    L"from APR_CURVE where crv_start_km = 102",
    L"insert into APR_SPEED_PERIOD (ADM_WAY_ID, start_date, end_date) select id, '1970-01-01', '9999-12-31' "
    L"from ADM_WAY where code = '1'",
    L"insert into APR_SPEED (APR_SPEED_PERIOD_ID, start_km, start_m, end_km, end_m, speed1, speed2, speed3) values "
    L"((select id from APR_SPEED_PERIOD), 100, 0, 101, 500, 120, 80, 70)",
    L"insert into APR_SPEED (APR_SPEED_PERIOD_ID, start_km, start_m, end_km, end_m, speed1, speed2, speed3) values "
    L"((select id from APR_SPEED_PERIOD), 101, 500, 103, 0, 140, 90, 80)",
    L"insert into TPL_SWITCH_PERIOD (ADM_WAY_ID, start_date, end_date) select id, '1970-01-01', '9999-12-31' "
    L"from ADM_WAY where code = '1'",
    L"insert into TPL_SWITCH (TPL_SWITCH_PERIOD_ID, km, m, ENU_CROSS_MARK_ID, ENU_SIDE_ID, ENU_SWITCH_DIR_ID, num, "
    L"ENU_POINT_OBJECT_TYPE_ID) values ((select id from TPL_SWITCH_PERIOD), 101, 300, 3, 1, 1, '12', 100)",
    L"insert into BLD_BRIDGE_SECTION_PERIOD (ADM_WAY_ID, start_date, end_date) select id, '1970-01-01', "
    L"'9999-12-31' from ADM_WAY where code = '1'",
    L"insert into BLD_BRIDGE_SECTION (BLD_BRIDGE_SECTION_PERIOD_ID, name, start_km, start_m, end_km, end_m, "
    L"ENU_POINT_OBJECT_TYPE_ID, ENU_BRIDGE_TYPE_ID) values ((select id from BLD_BRIDGE_SECTION_PERIOD), "
    L"'Мост через О''ку', 100, 900, 101, 50, 100, 1)",
    L"insert into BLD_BRIDGE_SECTION (BLD_BRIDGE_SECTION_PERIOD_ID, name, axis_km, axis_m, brlength, "
    L"ENU_POINT_OBJECT_TYPE_ID, ENU_BRIDGE_TYPE_ID) values ((select id from BLD_BRIDGE_SECTION_PERIOD), '', 102, "
    L"600, 33, 37, 1)",
    L"insert into APR_CROSSINGS_PERIOD (ADM_WAY_ID, start_date, end_date) select id, '1970-01-01', '9999-12-31' "
    L"from ADM_WAY where code = '1'",
    L"insert into APR_CROSSINGS (APR_CROSSINGS_PERIOD_ID, start_km, start_m, end_km, end_m, len, name, ENU_SIDE_ID, "
    L"ENU_POINT_OBJECT_TYPE_ID) values ((select id from APR_CROSSINGS_PERIOD), 101, 700, 101, 720, 20, "
    L"'Переезд 101 км', 0, 41)",
};

// Objects of one source file are initialised in the order of their definition, so kRoad has to
// stand above this line for its statements to be ready. The tests obtain the connection through
// Get.
dbtest::PassportDatabaseWithRows roadDatabase("shipped_templates.fdb", kRoad);

// A road whose names hold what XML and XSLT read as their own: braces,
// apostrophes, quotes and markup.
const std::vector<std::wstring> kHostileRoad = {
    L"insert into ADM_ROAD (code, name) values ('77', 'Дорога {Север')",
    L"insert into ADM_NOD (ADM_ROAD_ID, code, name) values ((select id from ADM_ROAD), '1', 'Узел <&> \"Южный\"')",
    L"insert into ADM_DISTANTION (ADM_ROAD_ID, ADM_NOD_ID, code, name, ENU_DIST_NAME_ID, fio) values "
    L"((select id from ADM_ROAD), (select id from ADM_NOD), '5', 'Дистанция д''Арк }', 1, 'Иванов {{И.}}')",
    L"insert into ADM_STATION (ADM_ROAD_ID, ADM_NOD_ID, code, name, ENU_STATION_TYPE_ID) values "
    L"((select id from ADM_ROAD), (select id from ADM_NOD), '190077', 'Напр {1+}', 1)",
    L"insert into ADM_DIRECTION (code, name) values ('5{4}', 'Направление д''Арк }')",
    L"insert into ADM_WAY (ADM_DIRECTION_ID, code) values ((select id from ADM_DIRECTION), '1')",
    L"insert into TPL_DIST_SECTION_PERIOD (ADM_WAY_ID, start_date, end_date) select id, '1970-01-01', '9999-12-31' "
    L"from ADM_WAY",
    L"insert into TPL_DIST_SECTION (TPL_DIST_SECTION_PERIOD_ID, ADM_DISTANTION_ID, ENU_DIST_NAME_ID, start_km, "
    L"start_m, end_km, end_m) values ((select id from TPL_DIST_SECTION_PERIOD), (select id from ADM_DISTANTION), 1, "
    L"1, 0, 9, 0)",
    L"insert into BLD_BRIDGE_SECTION_PERIOD (ADM_WAY_ID, start_date, end_date) select id, '1970-01-01', "
    L"'9999-12-31' from ADM_WAY",
    L"insert into BLD_BRIDGE_SECTION (BLD_BRIDGE_SECTION_PERIOD_ID, name, start_km, start_m, end_km, end_m, "
    L"ENU_POINT_OBJECT_TYPE_ID, ENU_BRIDGE_TYPE_ID) values ((select id from BLD_BRIDGE_SECTION_PERIOD), "
    L"'Мост {через} <Оку> & \"Волгу\"', 2, 100, 2, 200, 100, 1)",
    L"insert into APR_CROSSINGS_PERIOD (ADM_WAY_ID, start_date, end_date) select id, '1970-01-01', '9999-12-31' "
    L"from ADM_WAY",
    L"insert into APR_CROSSINGS (APR_CROSSINGS_PERIOD_ID, start_km, start_m, end_km, end_m, len, name, ENU_SIDE_ID, "
    L"ENU_POINT_OBJECT_TYPE_ID) values ((select id from APR_CROSSINGS_PERIOD), 3, 700, 3, 720, 20, "
    L"'Переезд ''{''', 0, 41)",
};

// The statements above find their parents with unfiltered subselects such as "select id from
// ADM_ROAD". These work as long as each parent table holds one row, so a second road or way would
// need conditions like those in kRoad. The separate file keeps these names out of the tables that
// kExpected describes.
dbtest::PassportDatabaseWithRows hostileDatabase("hostile_names.fdb", kHostileRoad);

// The picks have the form in which the templates offer them: direction code and way code for WAY,
// road code and name for ROAD. The braces in "5{4} - 1" therefore have to survive the parameter
// too, not just the rows.
const std::map<std::wstring, std::wstring> kHostileChoices = {
    {L"WAY", L"5{4} - 1"}, {L"ROAD", L"77 - Дорога {Север"}, {L"DATE", L""}};

// What each shipped report shows of the names above, as they are written.
const std::map<std::string, std::vector<std::string>> kHostileTexts = {
    {"way_passport.xml", {"5{4}", "Направление д'Арк }", "Мост {через} <Оку> & \"Волгу\"", "Переезд '{'"}},
    {"road_structure.xml",
     {"Дорога {Север", "Узел <&> \"Южный\"", "Дистанция д'Арк }", "Иванов {{И.}}", "Напр {1+}", "5{4}",
      "Направление д'Арк }"}},
};

// The values a user picks for the shipped templates' parameters.
const std::map<std::wstring, std::wstring> kChoices = {
    {L"WAY", L"12345 - 1"}, {L"ROAD", L"17 - Московская"}, {L"DATE", L""}};

// What each shipped report's tables hold for the road above, and how many
// pictures it has.
struct ShippedReport {
    // Rows of cell texts by the id of the HTML table. Numbers may be written differently from the
    // page, because SameCell compares them by value.
    CellTables tables;
    // The number of img elements on the page, each of which must be an embedded PNG.
    size_t pictures;
};
// The key is the file name, and a shipped template without an entry fails the test. The cells are
// what the page shows, not what the tables store: the side -1 reads "Левая". Kilometre 100 appears
// with length 1000 from the period that begins in 2000, and the older period's 998 must not show.
// The stations are in the order of their names, so 190010 comes before 190005.
const std::map<std::string, ShippedReport> kExpected = {
    {"way_passport.xml",
     {{{"km", {{"100", "1", "1001", "1000"}, {"101", "1", "1101", "1100"}, {"102", "1", "951", "950"}}},
       {"curves", {{"100", "200", "100", "800", "Левая", "650.5"}, {"102", "100", "102", "500", "Правая", "1200"}}},
       {"elements",
        {{"100", "200", "600", "650.5", "80", "1530", "2"}, {"102", "100", "400", "1200", "40", "1520", "0"}}},
       {"speeds", {{"100", "0", "101", "500", "120", "80", "70"}, {"101", "500", "103", "0", "140", "90", "80"}}},
       {"switches", {{"101", "300", "12", "1/9", "Правая", "прш"}}},
       {"bridges",
        {{"Мост через О'ку", "100", "900", "101", "50", "", "", ""}, {"", "", "", "", "", "102", "600", "33"}}},
       {"crossings", {{"Переезд 101 км", "101", "700", "101", "720", "", "", "20"}}}},
      1}},
    {"road_structure.xml",
     {{{"units",
        {{"НОД", "1 - Окский", ""},
         {"ПЧ", "5 - Окская", "Иванов И. И."},
         {"ПЧУ", "5: ПЧУ-2", "Петров П. П."},
         {"ПД", "5: ПЧУ-2/ПД-3", "Сидоров"},
         {"ПДБ", "5: ПЧУ-2/ПД-3/ПДБ-4", "Кузнецов"}}},
       {"sections", {{"12345", "Москва - Ока", "1", "5 - Окская", "100", "0", "110", "0"}}},
       {"stations", {{"190010", "Береговая", "Станция", ""}, {"190005", "Ока", "Станция", "Окский"}}}},
      0}},
};

// Two cell texts mean the same: equal, or equal numbers (650.5 and 650.50000).
bool SameCell(const std::string& shown, const std::string& expected) {
    // Two empty cells are equal here and nowhere else, since the number comparison below turns
    // empty texts away.
    if (shown == expected) return true;
    char* end1 = nullptr;
    char* end2 = nullptr;
    // strtod takes its decimal sign from the current C locale, so "650.5" is read whole only while
    // that sign is a point.
    const double a = std::strtod(shown.c_str(), &end1);
    const double b = std::strtod(expected.c_str(), &end2);
    // Both texts must be used up by the number, so "5 - Окская" never counts as 5. An empty text
    // would convert to 0 with its end reached, and without the two checks it would equal "0".
    return !shown.empty() && !expected.empty() && *end1 == 0 && *end2 == 0 && a == b;
}

// The sizes are compared before any cell is touched, so the indices stay in range for both tables.
// The order of the rows counts.
bool SameRows(const CellRows& shown, const CellRows& expected) {
    if (shown.size() != expected.size()) return false;
    for (size_t r = 0; r < shown.size(); ++r) {
        if (shown[r].size() != expected[r].size()) return false;
        for (size_t c = 0; c < shown[r].size(); ++c)
            if (!SameCell(shown[r][c], expected[r][c])) return false;
    }
    return true;
}

// For failure messages: one line per row, with a bar after each cell, so that empty cells remain
// visible.
std::string ShowRows(const CellRows& rows) {
    std::string text;
    for (const auto& row : rows) {
        for (const auto& cell : row) text += cell + "|";
        text += "\n";
    }
    return text;
}

// The "*.xml" files of a folder and its subfolders, by name.
std::vector<std::string> TemplateFiles(const VFilePath& folder) {
    std::vector<std::string> files;
    const fs::path root(WStringToUTF8(folder.GetFullPath()));
    // A missing folder gives an empty list instead of an exception. A loop over that list checks
    // nothing, so the callers must test separately that the expected files were found.
    if (!fs::is_directory(root)) return files;
    for (const auto& entry : fs::recursive_directory_iterator(root))
        if (entry.is_regular_file() && entry.path().extension() == ".xml") files.push_back(entry.path().string());
    // A directory iterator promises no order. Sorting makes runs and their messages repeatable.
    std::sort(files.begin(), files.end());
    return files;
}

// Width and height of a PNG from its header.
std::pair<int, int> PngSize(const std::string& png) {
    // 24 bytes are the 8 of the signature, 4 each for the length and type of the first chunk, and
    // 4 each for width and height. Anything shorter or with another signature gives {0, 0}, which
    // matches no expected size.
    if (png.size() < 24 || png.compare(0, 8, "\x89PNG\r\n\x1a\n") != 0) return {0, 0};
    const auto number = [&](size_t at) {
        // PNG stores numbers with the high byte first. The step through uint8_t matters because a
        // plain char may be signed: 900 is stored as 00 00 03 84, and 0x84 would otherwise turn
        // negative and spoil the sum 3 * 256 + 132.
        return int(std::uint8_t(png[at])) << 24 | int(std::uint8_t(png[at + 1])) << 16 |
               int(std::uint8_t(png[at + 2])) << 8 | int(std::uint8_t(png[at + 3]));
    };
    return {number(16), number(20)};
}

// Sets every parameter to the user's pick, each pick one of its choices
// when the template offers choices.
void ChooseParameters(VXMLReportBuilder& builder, const std::shared_ptr<VIBDatabase>& database,
                      const std::map<std::wstring, std::wstring>& picks = kChoices) {
    for (size_t i = 0; i < builder.GetParameterCount(); ++i) {
        const std::wstring name = builder.GetParameterName(i);
        const auto pick = picks.find(name);
        // A parameter without a pick stops here, so a template that gains a parameter also needs a
        // value in the maps of picks.
        ASSERT_NE(pick, picks.end()) << "a parameter the test has no value for: " << WStringToUTF8(name);
        const std::vector<std::wstring> choices = builder.GetParameterChoices(i, database);
        // An empty list means that the template offers no choices for this parameter, and then the
        // pick is taken without a comparison.
        if (!choices.empty()) {
            // A pick that is not offered is reported but still set, so the report is written and
            // its tables can be compared as well.
            EXPECT_NE(std::find(choices.begin(), choices.end(), pick->second), choices.end()) << WStringToUTF8(name);
        }
        builder.SetParameterValueAt(i, pick->second);
    }
}

// Gives each test a connection to the road database and a transaction of its own. WriteShipped
// carries the common path from a template file to a written report, and the tests then read that
// report back from disk.
class DatabaseShippedTemplates : public TemplateTest {
protected:
    void SetUp() override {
        // The option objects are set up before a template is loaded or a report written.
        SetInitialized<VSystemOptions>();
        SetInitialized<VDetectOptions>();
        database_ = roadDatabase.Get();
        ASSERT_TRUE(database_);
        transaction_ = std::make_shared<VIBTransaction>(database_->StartTransaction());
    }
    void TearDown() override {
        // TearDown also runs after a failed assertion in SetUp, when there may be no transaction
        // yet. The rollback keeps a test from leaving changes in the road database that the next
        // test uses.
        if (transaction_ && transaction_->IsActive()) database_->Rollback(*transaction_);
    }

    // Loads the template, sets its parameters to the picks and writes it
    // into the test's folder in the mode; `written` is the file's path.
    void WriteShipped(const std::wstring& file, const std::shared_ptr<VIBDatabase>& database,
                      const std::shared_ptr<VIBTransaction>& transaction,
                      const std::map<std::wstring, std::wstring>& picks, int mode, std::wstring& written) {
        // The tests use mode 1 for the HTML reports and mode 2 for the export's command file. The
        // constructor has to know about mode 1 already, and WriteReport gets the mode again.
        VXMLReportBuilder builder(mode == 1);
        ASSERT_NO_VEXCEPTION(builder.LoadTemplate(file));
        // The parameters become known with the loaded template, so they are set after LoadTemplate
        // and before WriteReport.
        ASSERT_NO_VEXCEPTION(ChooseParameters(builder, database, picks));
        ASSERT_NO_VEXCEPTION(builder.WriteReport(UTF8ToWString(folder_.Path()), L"", database, transaction, nullptr, mode));
        // The builder decides on the name of the file, so the path is asked for after the writing.
        // It comes back through a reference because the ASSERT macros need a void function, and
        // callers wrap the call in ASSERT_NO_FATAL_FAILURE to stop when it failed.
        written = VFilePath(builder.GetOutFolder(), builder.GetOutFile()).GetFullPath();
    }

    // Taken from roadDatabase in SetUp. Tests that work on another database pass that one to
    // WriteShipped instead.
    std::shared_ptr<VIBDatabase> database_;
    // Held by a shared pointer because WriteReport takes it in that form.
    std::shared_ptr<VIBTransaction> transaction_;
};

TEST_F(DatabaseShippedTemplates, ReportsWriteWellFormedHtmlHoldingTheRowsOfTheDatabase) {
    // The format option holds for this scope, so other tests do not see it changed.
    const ScopedSystemOption html(L"REPORT_FILE_FORMAT", L"HTML");
    const std::vector<std::string> files = TemplateFiles(VFolders::Instance().GetProgramTemplateFolder());
    // The names of the templates that went through all checks, compared at the end with those
    // expected.
    std::set<std::string> built;
    for (const std::string& file : files) {
        const std::string name = fs::path(file).filename().string();
        SCOPED_TRACE(name);
        const auto expected = kExpected.find(name);
        // An assertion rather than an expectation, because the entry is dereferenced below.
        ASSERT_NE(expected, kExpected.end()) << "a shipped template the test does not know";
        std::wstring written;
        ASSERT_NO_FATAL_FAILURE(WriteShipped(UTF8ToWString(file), database_, transaction_, kChoices, 1, written));
        EXPECT_EQ(fs::path(WStringToUTF8(written)).extension(), ".html");
        const std::string text = testing_support::ReadBytes(WStringToUTF8(written));
        // A copy goes to the artifact folder, where the page can be looked at after the test.
        testing_support::WriteBytes(
            testing_support::ArtifactFolder() + "/" + fs::path(name).stem().string() + ".html", text);

        const HtmlPage page(text);
        ASSERT_TRUE(page.Parsed());
        // The message is put together only when the check fails, that is, when the list has at
        // least one error, so front() is not called on an empty list.
        EXPECT_TRUE(page.errors.empty()) << page.errors.front();
        const CellTables tables = page.GetTables();
        // Together with the loop below this is an exact match: the loop finds missing tables, and
        // the count finds extra ones.
        EXPECT_EQ(tables.size(), expected->second.tables.size());
        for (const auto& [id, rows] : expected->second.tables) {
            const auto shown = tables.find(id);
            ASSERT_NE(shown, tables.end()) << "no table " << id;
            EXPECT_TRUE(SameRows(shown->second, rows)) << id << ":\n" << ShowRows(shown->second) << "expected:\n" << ShowRows(rows);
        }
        const std::vector<std::string> pictures = page.Select("//img/@src");
        EXPECT_EQ(pictures.size(), expected->second.pictures);
        for (const std::string& src : pictures) {
            const std::string prefix = "data:image/png;base64,";
            // What follows cuts the prefix off by its length, so the test cannot go on with an
            // address of another form.
            ASSERT_EQ(src.rfind(prefix, 0), 0u) << src.substr(0, 40);
            VIBBlob png;
            png.FromBase64(src.substr(prefix.size()));
            // The size is read from the decoded bytes, which also shows that the Base64 text holds
            // a PNG.
            EXPECT_EQ(PngSize(png.ToBytes()), std::make_pair(900, 450));
        }
        built.insert(name);
    }
    // The opposite direction: each expected template must have been among the files. It is also
    // what fails when the template folder is empty or missing and the loop above never ran.
    for (const auto& [name, tables] : kExpected) EXPECT_TRUE(built.count(name)) << name << " is not shipped";
}

// The rows of a query on the way 12345 - 1, as texts.
CellRows WayCellRows(VIBDatabase& database, const std::wstring& sql) {
    // Runs any select on any database, in a transaction of its own. Rows that another transaction
    // has written but not committed do not appear, so callers commit before they compare.
    VIBTransaction t = database.StartTransaction();
    VIBDataHandlerParameter result;
    database.Query(t, sql, result);
    database.Commit(t);
    CellRows rows;
    for (size_t r = 0; r < result.GetRowCount(); ++r) {
        rows.emplace_back();
        for (size_t c = 0; c < result.GetColumnCount(); ++c) {
            const VIBValue& value = result.GetValue(r, c);
            // NULL gets a text of its own, so it differs from an empty string. The classic locale
            // writes numbers with a point and without grouping, so texts from two databases can be
            // compared directly.
            rows.back().push_back(value.IsNull() ? "NULL" : WStringToUTF8(value.AsString(std::locale::classic())));
        }
    }
    return rows;
}

TEST_F(DatabaseShippedTemplates, NamesWithBracesQuotesAndMarkupReachThePageAsWritten) {
    const ScopedSystemOption html(L"REPORT_FILE_FORMAT", L"HTML");
    const std::shared_ptr<VIBDatabase> database = hostileDatabase.Get();
    ASSERT_TRUE(database);
    // The fixture's transaction belongs to the road database and cannot serve this one.
    const auto transaction = std::make_shared<VIBTransaction>(database->StartTransaction());
    std::set<std::string> built;
    for (const std::string& file : TemplateFiles(VFolders::Instance().GetProgramTemplateFolder())) {
        const std::string name = fs::path(file).filename().string();
        SCOPED_TRACE(name);
        const auto expected = kHostileTexts.find(name);
        ASSERT_NE(expected, kHostileTexts.end()) << "a shipped template the test does not know";
        std::wstring written;
        ASSERT_NO_FATAL_FAILURE(
            WriteShipped(UTF8ToWString(file), database, transaction, kHostileChoices, 1, written));
        const HtmlPage page(testing_support::ReadBytes(WStringToUTF8(written)));
        ASSERT_TRUE(page.Parsed());
        EXPECT_TRUE(page.errors.empty()) << page.errors.front();
        // The selected text has its references resolved, so a name such as "<Оку>" can be searched
        // for as it was inserted. Doubled braces or a leftover &lt; would make the search fail.
        const std::vector<std::string> body = page.Select("//body");
        ASSERT_EQ(body.size(), 1u);
        // A search in the whole body is enough here. The placing of the cells is covered by the
        // test on the ordinary road.
        for (const std::string& text : expected->second) EXPECT_NE(body[0].find(text), std::string::npos) << text;
        built.insert(name);
    }
    // Only names found in kHostileTexts get into the set, so equal sizes mean that each of its
    // templates was built.
    EXPECT_EQ(built.size(), kHostileTexts.size());
    // TearDown ends the fixture's transaction only, so this one is ended here.
    database->Rollback(*transaction);
}

// A PNG picture's pixels as 0xRRGGBB.
class Picture {
public:
    // Decodes the PNG from memory through cairo's stream reader. If that fails, width and height
    // stay 0 and there are no pixels, so a caller has to check the size before it asks for a
    // pixel.
    explicit Picture(const std::string& png) {
        struct Reader {
            // Refers to the argument without copying it, which is enough because the reading ends
            // inside the constructor.
            const std::string& bytes;
            size_t at = 0;
        } reader{png};
        cairo_surface_t* surface = cairo_image_surface_create_from_png_stream(
            [](void* closure, unsigned char* data, unsigned int length) {
                auto* r = static_cast<Reader*>(closure);
                // Cairo asks for an exact number of bytes. Fewer left means a cut-off file, which
                // is reported as an error instead of being read past its end.
                if (r->at + length > r->bytes.size()) return CAIRO_STATUS_READ_ERROR;
                std::memcpy(data, r->bytes.data() + r->at, length);
                r->at += length;
                return CAIRO_STATUS_SUCCESS;
            },
            &reader);
        // On failure cairo returns a surface with an error status, not a null pointer. That is why
        // the status is checked here and the surface is destroyed in both cases.
        if (cairo_surface_status(surface) == CAIRO_STATUS_SUCCESS) {
            // Cairo requires a flush before the pixel memory is read directly.
            cairo_surface_flush(surface);
            width = cairo_image_surface_get_width(surface);
            height = cairo_image_surface_get_height(surface);
            // A row in memory may be longer than width * 4 bytes, so rows are found by the stride.
            const int stride = cairo_image_surface_get_stride(surface);
            const unsigned char* data = cairo_image_surface_get_data(surface);
            for (int y = 0; y < height; ++y)
                for (int x = 0; x < width; ++x) {
                    // A pixel is a 32-bit number in the machine's own byte order, so it is copied
                    // as a whole number. The mask drops the top byte and leaves 0xRRGGBB.
                    std::uint32_t pixel = 0;
                    std::memcpy(&pixel, data + size_t(y) * size_t(stride) + size_t(x) * 4, 4);
                    pixels_.push_back(pixel & 0xFFFFFF);
                }
        }
        // The pixels have been copied by now, so nothing refers to the surface any more.
        cairo_surface_destroy(surface);
    }

    // The pixel is the colour, each channel within 4.
    bool Is(int x, int y, std::uint32_t colour) const {
        const std::uint32_t p = At(x, y);
        // The shifts pick blue, green and red. The tolerance absorbs rounding in the blending:
        // 0xDCC2CF still passes for 0xDFBFCF, being 3, 3 and 0 away.
        for (const int shift : {0, 8, 16})
            if (std::abs(int((p >> shift) & 0xFF) - int((colour >> shift) & 0xFF)) > 4) return false;
        return true;
    }
    bool IsInk(int x, int y) const {
        // Ink is dark in all three channels. The bar's fill has 223, 191 and 207, far above 80, so
        // it is never taken for part of a label.
        const std::uint32_t p = At(x, y);
        return ((p >> 16) & 0xFF) < 80 && ((p >> 8) & 0xFF) < 80 && (p & 0xFF) < 80;
    }

    // Width and height stay 0 when the picture could not be decoded.
    int width = 0;
    int height = 0;

private:
    // There is no range check: x must be below width and y below height, as the loops of the
    // callers ensure.
    std::uint32_t At(int x, int y) const { return pixels_[size_t(y) * size_t(width) + size_t(x)]; }

    // Row after row from the top, width entries to a row, without padding.
    std::vector<std::uint32_t> pixels_;
};

// A bar of the radius chart: its columns and the rows of its fill.
struct Bar {
    // All four edges belong to the bar, hence the + 1 in Height: rows 100 to 300 make 201. top and
    // bottom are -1 until Bars has measured them.
    int left, right, top, bottom;
    int Height() const { return bottom - top + 1; }
};

// The rows [top, bottom] of the colour in a column; -1 when it has none.
std::pair<int, int> ColourRows(const Picture& picture, int x, std::uint32_t colour) {
    int top = -1, bottom = -1;
    // Only the first and the last match are kept, so gaps between them do not matter: fill in rows
    // 100 to 199 and 201 to 300 gives {100, 300}, although a grid line crosses at 200.
    for (int y = 0; y < picture.height; ++y)
        if (picture.Is(x, y, colour)) {
            if (top < 0) top = y;
            bottom = y;
        }
    return {top, bottom};
}

// The bars in the fill of the passport's radius chart (0x99336650 over
// white), from left to right; a grid line across a bar does not split it.
std::vector<Bar> Bars(const Picture& picture) {
    // The colour follows from blending with an opacity of 0x50, 80 of 255. Red 0x99 is 102 below
    // white, and 102 * 80 / 255 = 32 leaves 223, or 0xDF. Green and blue come out as 0xBF and 0xCF
    // in the same way. A change of the chart's colour or background needs a new value here.
    const std::uint32_t fill = 0xDFBFCF;
    std::vector<Bar> bars;
    for (int x = 0; x < picture.width; ++x) {
        if (ColourRows(picture, x, fill).first < 0) continue;
        // Up to two columns without fill are bridged: after column 10, column 13 still belongs to
        // the same bar and column 14 starts a new one. Neighbouring bars must therefore have at
        // least three empty columns between them.
        if (!bars.empty() && x - bars.back().right <= 3)
            bars.back().right = x;
        else
            bars.push_back({x, x, -1, -1});
    }
    // The rows as the columns near the left edge have them, the label
    // standing in the middle; the tallest, should a grid line cross one.
    for (Bar& bar : bars)
        for (int x = bar.left + 1; x <= std::min(bar.left + 6, bar.right); ++x) {
            // Up to six columns just right of the left edge are measured. The edge column is
            // skipped.
            const auto [top, bottom] = ColourRows(picture, x, fill);
            // The unmeasured -1, -1 counts as a difference of 0, so the first column with more
            // than one row of fill replaces it, and later columns win only when they are taller.
            if (top >= 0 && bottom - top > bar.bottom - bar.top) std::tie(bar.top, bar.bottom) = std::tie(top, bottom);
        }
    return bars;
}

// The first and last rows of dark ink inside the bar's columns within the
// graph area (below the header, above the x labels): its label.
std::pair<int, int> LabelRows(const Picture& picture, const Bar& bar) {
    // {-1, -1} means that no ink was found. The caller notices it because the difference is then
    // 0.
    int first = -1, last = -1;
    // For a picture 450 high these are rows 51 to 399. The bar's first and last columns are left
    // out, so a dark outline at its sides is not read as text.
    for (int y = 51; y < picture.height - 50; ++y)
        for (int x = bar.left + 1; x < bar.right; ++x)
            if (picture.IsInk(x, y)) {
                if (first < 0) first = y;
                last = y;
                // One dark pixel is enough for a row, so the rest of the row need not be read.
                break;
            }
    return {first, last};
}

// A package of road 17 as the EKASUI import reads it: direction 1001 with
// way 1 (EKASUI identifier A-1) and two curves of that way.
void WriteCurvePackage(const std::string& folder) {
    // The three files are tied together by their keys: the way names its direction with UP_NOM
    // 1001, and both curves name the way with ASSETNUM A-1. These values must be changed together.
    fs::create_directories(folder);
    const std::string head = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    // Added to each record. The road with code 17 is inserted by the test before the package is
    // imported.
    const std::string site = " SITEID=\"17\" ROWSTAMP=\"1\"";
    testing_support::WriteBytes(folder + "/UP.xml", head + "<UP_result VersionDate=\"2024-03-01 10:00\"><up UP_NOM=\"1001\" "
                                                           "NAME=\"Москва - Тверь\" TYPE=\"Направление\"" +
                                                        site + "/></UP_result>\n");
    testing_support::WriteBytes(folder + "/WAY.xml", head + "<WAY_result VersionDate=\"2024-03-01 10:00\"><way WAYID=\"1\" "
                                                            "UP_NOM=\"1001\" NOM=\"1\" ASSETNUM=\"A-1\"" +
                                                         site + "/></WAY_result>\n");
    // C1 covers kilometre 10 from metre 100 to 900, and C2 covers kilometre 12 from 0 to 500. The
    // test types in its own curve over C2 and leaves C1 alone.
    testing_support::WriteBytes(
        folder + "/CURVES.xml",
        head + "<CURVES_result VersionDate=\"2024-03-01 10:00\">"
               "<curves CURVEID=\"C1\" ASSETNUM=\"A-1\" KMN=\"10\" MN=\"100\" KMK=\"10\" MK=\"900\" L=\"800\" "
               "R=\"650\" NAPR=\"1\" CHANGEDATE=\"2023-05-01\"" + site + "/>"
               "<curves CURVEID=\"C2\" ASSETNUM=\"A-1\" KMN=\"12\" MN=\"0\" KMK=\"12\" MK=\"500\" L=\"500\" "
               "R=\"1200\" NAPR=\"1\" CHANGEDATE=\"2023-05-01\"" + site + "/></CURVES_result>\n");
}

// The statements of a curve with one radius over the whole curve, in the
// period of the direction's way 1.
std::vector<std::wstring> TypedInCurve(const std::wstring& direction, int km, int start, int end, int side,
                                       int radius) {
    // Used as a single value, so the direction must have exactly one curve period when the
    // statements run. The period has to be inserted first.
    const std::wstring period = L"(select p.id from APR_CURVE_PERIOD p inner join ADM_WAY w on w.id = p.ADM_WAY_ID "
                                L"inner join ADM_DIRECTION d on d.id = w.ADM_DIRECTION_ID where d.code = '" +
                                direction + L"')";
    // The curve lies within one kilometre, so its length is the plain difference: 400 - 100 = 300.
    const std::wstring k = std::to_wstring(km), s = std::to_wstring(start), e = std::to_wstring(end),
                       len = std::to_wstring(end - start);
    // The order matters, as the second statement selects the curve that the first one inserted. It
    // adds an element to each curve of the period, so a second call for the same direction would
    // also give the first curve another element. The level marks repeat those of the curve.
    return {L"insert into APR_CURVE (APR_CURVE_PERIOD_ID, ENU_SIDE_ID, angle, crv_start_km, crv_start_m, "
            L"crv_end_km, crv_end_m, lvl_start_km, lvl_start_m, lvl_end_km, lvl_end_m) values (" +
                period + L", " + std::to_wstring(side) + L", 0, " + k + L", " + s + L", " + k + L", " + e + L", " +
                k + L", " + s + L", " + k + L", " + e + L")",
            L"insert into APR_ELCURVE (APR_CURVE_ID, radius_number, radius, lvl, wear, width, crv_start_km, "
            L"crv_start_m, crv_len, lvl_start_km, lvl_start_m, lvl_len) select c.id, 1, " +
                std::to_wstring(radius) + L", 50, 0, 1520, " + k + L", " + s + L", " + len + L", " + k + L", " + s +
                L", " + len + L" from APR_CURVE c where c.APR_CURVE_PERIOD_ID = " + period};
}

// The output of a command line with its errors.
std::string RunCommand(const std::string& command) {
    std::string output;
    // If the command cannot be started, the output stays empty. The exit status is not passed on
    // either, so the caller has to judge by what the command did.
    if (FILE* pipe = popen(testing_support::Bounded(command + " 2>&1").c_str(), "r")) {
        char buffer[4096];
        while (const size_t read = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, read);
        // pclose waits for the command to end, so its work is finished when the function returns.
        // The test depends on that, because it attaches the same database right afterwards.
        pclose(pipe);
    }
    return output;
}

// The passport of a way imported from an EKASUI package shows the package's
// curves where the passport has none of its own over them; a way typed in
// shows its own. The radius chart's bars stand on zero, each with its label.
TEST_F(DatabaseShippedTemplates, TheWayPassportShowsTheCurvesOfAnImportedWayAndOfATypedInOne) {
    const dbtest::ServerFolder folder;
    std::shared_ptr<VIBDatabase> database;
    ASSERT_NO_VEXCEPTION(database = dbtest::NewPassportDatabase("", folder.File("ekasui.fdb")));
    // Each call is a transaction of its own, committed at the end, so the import tool and the
    // report see the rows.
    const auto run = [&](const std::vector<std::wstring>& statements) {
        VIBTransaction t = database->StartTransaction();
        for (const std::wstring& sql : statements) ASSERT_NO_VEXCEPTION(database->ExecuteSQL(t, sql));
        database->Commit(t);
    };
    // The road carries the code that the package gives as SITEID.
    run({L"insert into ADM_ROAD (code, name) values ('17', 'Московская')"});

    // The import tool attaches the database itself.
    const std::string package = folder.File("bpd_17_2024");
    WriteCurvePackage(package);
    database->Disconnect();
    // The quotes keep paths with blanks in one piece. The tool runs with --yes, since nobody is
    // there to answer a question.
    const std::string output = RunCommand(std::string("'") + TRELVIK_EKASUI_IMPORT + "' --yes '" +
                                          database->GetDatabasePath() + "' '" + package + "'");
    ASSERT_NO_VEXCEPTION(database->Attach(true));
    // Both curves of the package must have arrived before anything is built on them. The tool's
    // output is shown on failure, because its exit status is not known here.
    ASSERT_EQ(WayCellRows(*database, L"select count(*) from APR_EKASUI_CURVE"), CellRows{{"2"}}) << output;

    // Typed in: a curve of the imported way over the package's second one,
    // and a way of its own with one curve.
    const std::wstring period = L"insert into APR_CURVE_PERIOD (ADM_WAY_ID, start_date, end_date) select w.id, "
                                L"'1970-01-01', '9999-12-31' from ADM_WAY w inner join ADM_DIRECTION d on d.id = "
                                L"w.ADM_DIRECTION_ID where d.code = ";
    // The direction and way 777 are new, while the way of 1001 was created by the import, so its
    // period can be added only now. Both periods must exist before TypedInCurve looks for them.
    run({L"insert into ADM_DIRECTION (code, name, ENU_DIR_TYPE_ID) values ('777', 'Введённое', 0)",
         L"insert into ADM_WAY (ADM_DIRECTION_ID, code) select id, '1' from ADM_DIRECTION where code = '777'",
         period + L"'1001'", period + L"'777'"});
    // The curve covers metres 100 to 400 of the package's C2, which runs from 0 to 500. The radius
    // 1190 instead of 1200 shows which of the two the report took.
    run(TypedInCurve(L"1001", 12, 100, 400, 1, 1190));
    run(TypedInCurve(L"777", 3, 0, 600, -1, 800));

    const ScopedSystemOption html(L"REPORT_FILE_FORMAT", L"HTML");
    // C1 appears with an empty side, since no typed-in curve lies over it. C2 is gone altogether,
    // although the typed-in curve covers only 300 of its 500 metres: an overlap hides the whole
    // curve. The radii stand in the order of the bars from left to right.
    const struct {
        const wchar_t* way;
        CellRows curves;
        std::vector<double> radii;
    } cases[] = {
        {L"1001 - 1", {{"10", "100", "10", "900", "", "650"}, {"12", "100", "12", "400", "Правая", "1190"}}, {650, 1190}},
        {L"777 - 1", {{"3", "0", "3", "600", "Левая", "800"}}, {800}},
    };
    const std::wstring file =
        VFilePath(VFolders::Instance().GetProgramTemplateFolder(), L"way_passport.xml").GetFullPath();
    for (const auto& c : cases) {
        SCOPED_TRACE(WStringToUTF8(c.way));
        // Begun after the inserts were committed, one for each report.
        const auto transaction = std::make_shared<VIBTransaction>(database->StartTransaction());
        std::wstring written;
        ASSERT_NO_FATAL_FAILURE(WriteShipped(file, database, transaction, {{L"WAY", c.way}, {L"DATE", L""}}, 1, written));
        database->Rollback(*transaction);
        const HtmlPage page(testing_support::ReadBytes(WStringToUTF8(written)));
        const CellTables tables = page.GetTables();
        // Needed before the at() calls below, which would throw for a missing table.
        ASSERT_TRUE(tables.count("curves"));
        EXPECT_TRUE(SameRows(tables.at("curves"), c.curves)) << ShowRows(tables.at("curves"));

        const std::vector<std::string> pictures = page.Select("//img/@src");
        ASSERT_EQ(pictures.size(), 1u);
        const std::string prefix = "data:image/png;base64,";
        ASSERT_EQ(pictures[0].rfind(prefix, 0), 0u);
        VIBBlob png;
        png.FromBase64(pictures[0].substr(prefix.size()));
        const Picture picture(png.ToBytes());
        // A picture that could not be decoded has width 0 and stops here, before its pixels are
        // searched.
        ASSERT_EQ(picture.width, 900);
        const std::vector<Bar> bars = Bars(picture);
        // Must be an assertion: the loop uses the same index for both lists and calls back() on
        // them.
        ASSERT_EQ(bars.size(), c.radii.size());
        for (size_t i = 0; i < bars.size(); ++i) {
            SCOPED_TRACE(c.radii[i]);
            // Every bar stands on the zero line, as high as its radius.
            EXPECT_NEAR(bars[i].bottom, bars[0].bottom, 1);
            // Heights are compared as ratios to the last bar, so the scale of the axis does not
            // matter. For the first way 650 / 1190 is about 0.55. An axis starting at 600 instead
            // of zero would give 50 / 590, about 0.08, and fail.
            EXPECT_NEAR(double(bars[i].Height()) / bars.back().Height(), c.radii[i] / c.radii.back(), 0.03);
            // At this height a pixel of rounding changes the ratio by less than 0.01, well inside
            // the tolerance above.
            EXPECT_GT(bars[i].Height(), 100);
            // Its label lies inside it.
            const auto [first, last] = LabelRows(picture, bars[i]);
            // A bar without a label gives 0 here. A few stray dark rows, such as a grid line, are
            // not enough either.
            EXPECT_GT(last - first, 10);
            EXPECT_GE(first, bars[i].top);
            EXPECT_LE(last, bars[i].bottom);
        }
    }
    // The connection is given up while the folder with the database file still exists.
    database.reset();
}

// To be put behind a period table with the alias p. It starts with a blank and already ends in a
// where clause, so a query can add nothing but further conditions or an order by.
const wchar_t* const kWayJoin =
    L" inner join ADM_WAY w on w.id = p.ADM_WAY_ID inner join ADM_DIRECTION d on d.id = w.ADM_DIRECTION_ID"
    L" where d.code = '12345' and w.code = '1'";

// Every row of the way's passport that the export carries, without ids.
std::vector<std::wstring> PassportQueries() {
    // A string object, because two wide literals or pointers cannot be joined with +.
    const std::wstring j = kWayJoin;
    // Ids are left out because the two databases number their rows independently. The left joins
    // keep a period without rows, which then shows as NULL cells, and the order by makes the
    // results comparable as lists. The export test takes the kilometres by position as queries[1],
    // so a new query belongs behind that one.
    return {
        L"select d.code, d.name, d.ENU_DIR_TYPE_ID, w.code from ADM_WAY w inner join ADM_DIRECTION d on "
        L"d.id = w.ADM_DIRECTION_ID where d.code = '12345' and w.code = '1'",
        L"select p.start_date, p.end_date, k.km, k.start_m, k.end_m, k.len from TPL_NST_KM_PERIOD p left join "
        L"TPL_NST_KM k on k.TPL_NST_KM_PERIOD_ID = p.id" + j + L" order by p.start_date, k.km",
        L"select p.start_date, p.end_date, c.ENU_SIDE_ID, c.angle, c.crv_start_km, c.crv_start_m, c.crv_end_km, "
        L"c.crv_end_m, c.lvl_start_km, c.lvl_start_m, c.lvl_end_km, c.lvl_end_m, e.radius_number, e.radius, e.lvl, "
        L"e.wear, e.width, e.crv_start_km, e.crv_start_m, e.crv_len, e.lvl_start_km, e.lvl_start_m, e.lvl_len from "
        L"APR_CURVE_PERIOD p left join APR_CURVE c on c.APR_CURVE_PERIOD_ID = p.id left join APR_ELCURVE e on "
        L"e.APR_CURVE_ID = c.id" + j + L" order by p.start_date, c.crv_start_km, c.crv_start_m, e.crv_start_km",
        L"select p.start_date, p.end_date, s.start_km, s.start_m, s.end_km, s.end_m, s.speed1, s.speed2, s.speed3 "
        L"from APR_SPEED_PERIOD p left join APR_SPEED s on s.APR_SPEED_PERIOD_ID = p.id" + j +
            L" order by p.start_date, s.start_km, s.start_m",
        L"select p.start_date, p.end_date, s.km, s.m, s.ENU_CROSS_MARK_ID, s.ENU_SIDE_ID, s.ENU_SWITCH_DIR_ID, s.num, "
        L"s.ENU_POINT_OBJECT_TYPE_ID from TPL_SWITCH_PERIOD p left join TPL_SWITCH s on s.TPL_SWITCH_PERIOD_ID = p.id" +
            j + L" order by p.start_date, s.km, s.m",
        L"select p.start_date, p.end_date, b.name, b.start_km, b.start_m, b.end_km, b.end_m, b.axis_km, b.axis_m, "
        L"b.brlength, b.ENU_POINT_OBJECT_TYPE_ID, b.ENU_BRIDGE_TYPE_ID from BLD_BRIDGE_SECTION_PERIOD p left join "
        L"BLD_BRIDGE_SECTION b on b.BLD_BRIDGE_SECTION_PERIOD_ID = p.id" + j +
            L" order by p.start_date, b.start_km, b.axis_km",
        L"select p.start_date, p.end_date, c.start_km, c.start_m, c.end_km, c.end_m, c.km, c.m, c.len, c.name, "
        L"c.ENU_SIDE_ID, c.ENU_POINT_OBJECT_TYPE_ID from APR_CROSSINGS_PERIOD p left join APR_CROSSINGS c on "
        L"c.APR_CROSSINGS_PERIOD_ID = p.id" + j + L" order by p.start_date, c.start_km",
    };
}

// Writes the way as a command file, then runs it twice on a second database that already has an
// outdated copy of the way: once with the question refused and once agreed. In the end the queries
// must give the same cells on both sides.
TEST_F(DatabaseShippedTemplates, TheWayPassportExportMovesTheWayIntoAnotherDatabase) {
    const std::vector<std::string> files = TemplateFiles(VFolders::Instance().GetProgramExportFolder());
    const auto file = std::find_if(files.begin(), files.end(),
                                   [](const std::string& f) { return fs::path(f).filename() == "way_passport.xml"; });
    // The iterator is dereferenced next, so a missing export has to end the test here.
    ASSERT_NE(file, files.end()) << "the passport export is not shipped";
    std::wstring written;
    ASSERT_NO_FATAL_FAILURE(WriteShipped(UTF8ToWString(*file), database_, transaction_, kChoices, 2, written));

    // The second database already has the way, with a kilometre the export
    // does not know in a period it carries: the period's rows are replaced.
    const dbtest::ServerFolder folder;
    std::shared_ptr<VIBDatabase> target;
    ASSERT_NO_VEXCEPTION(target = dbtest::NewPassportDatabase("", folder.File("target.fdb")));
    {
        VIBTransaction t = target->StartTransaction();
        // The direction gets an old name that the import has to replace. The period has the same
        // dates as one in the export but holds kilometre 150, which must disappear. The subselects
        // have no conditions, as the new database is expected to hold no other direction, way or
        // period.
        for (const wchar_t* sql :
             {L"insert into ADM_DIRECTION (code, name) values ('12345', 'Старое имя')",
              L"insert into ADM_WAY (ADM_DIRECTION_ID, code) select id, '1' from ADM_DIRECTION",
              L"insert into TPL_NST_KM_PERIOD (ADM_WAY_ID, start_date, end_date) select id, '2000-01-01', "
              L"'9999-12-31' from ADM_WAY",
              L"insert into TPL_NST_KM (TPL_NST_KM_PERIOD_ID, km, start_m, end_m, len) select id, 150, 1, 501, 500 "
              L"from TPL_NST_KM_PERIOD"})
            ASSERT_NO_VEXCEPTION(target->ExecuteSQL(t, sql));
        // WayCellRows reads in its own transaction and would not see these rows without the
        // commit.
        target->Commit(t);
    }
    const std::vector<std::wstring> queries = PassportQueries();
    const CellRows before = WayCellRows(*target, queries[1]);

    // Refused: nothing changes. Agreed: the same rows as in the source.
    for (const bool agree : {false, true}) {
        SCOPED_TRACE(agree ? "agreed" : "refused");
        auto confirm = std::make_shared<ScriptedConfirm>(std::vector<std::wstring>{});
        // The list names the questions that get a no, and an empty list agrees. The text has to
        // match the export's question word for word, including the way filled into it.
        if (!agree) confirm = std::make_shared<ScriptedConfirm>(std::vector<std::wstring>{
                        L"Загрузить паспорт пути 12345 - 1? Строки его периодов будут заменены."});
        auto t = std::make_shared<VIBTransaction>(target->StartTransaction());
        VXMLCommandFile commands;
        ASSERT_NO_THROW(commands.Load(written));
        commands.SetConfirm(confirm);
        ASSERT_NO_VEXCEPTION(commands.Execute(target, t, nullptr));
        // Committed after a refusal as well, so rows written in spite of it would show in the
        // comparison below.
        target->Commit(*t);
        // A refused question is not counted as a failure of the file.
        EXPECT_EQ(commands.GetFailureCount(), 0u) << WStringToUTF8(commands.GetFirstFailure());
        // The whole file asks once, not once for each period or table.
        EXPECT_EQ(confirm->asked.size(), 1u);
        if (!agree) {
            EXPECT_EQ(WayCellRows(*target, queries[1]), before);
            continue;
        }
        for (const std::wstring& query : queries) {
            const CellRows expected = WayCellRows(*database_, query);
            // Without this, a query that finds nothing in either database would pass as equal.
            EXPECT_FALSE(expected.empty());
            // An exact comparison of texts, unlike SameRows: both sides come from WayCellRows and
            // are written in the same way. It covers both kilometre periods, the one that ended in
            // 2000 included.
            EXPECT_EQ(WayCellRows(*target, query), expected) << WStringToUTF8(query);
        }
    }
    // The database is released while the folder that holds its file still exists.
    target.reset();
}

// Runs the install step for the resources into a temporary folder and compares the outcome with
// the folders that the program uses from the build. No database is needed.
TEST(InstalledLayout, HoldsTheResourceFoldersBesideTheProgram) {
    const testing_support::TempFolder prefix("trelvik-install");
    const std::string command = std::string("\"") + TRELVIK_CMAKE + "\" --install \"" + TRELVIK_BUILD_DIR +
                                "\" --component resources --prefix \"" + prefix.Path() + "\" > /dev/null";
    // The build's own cmake does the installing, so the test follows the real install rules. On
    // failure the command is shown and can be repeated by hand.
    ASSERT_EQ(std::system(testing_support::Bounded(command).c_str()), 0) << command;
    const std::string installed = prefix.Path() + "/" + TRELVIK_INSTALL_DIR;
    const VFolders& folders = VFolders::Instance();
    for (const VFilePath* folder :
         {&folders.GetProgramTemplateFolder(), &folders.GetProgramExportFolder(), &folders.GetProgramGraphicsFolder()}) {
        // Just the "*.xml" files are compared. Other files in these folders are not looked at.
        const std::vector<std::string> built = TemplateFiles(*folder);
        // An empty list would skip the loop below and let the test pass without comparing
        // anything.
        EXPECT_FALSE(built.empty()) << WStringToUTF8(folder->GetFullPath());
        fs::path name = fs::path(WStringToUTF8(folder->GetFullPath()));
        // A path that ends in a separator has no file name: "/x/templates/" must first become
        // "/x/templates" before its last part can be taken.
        if (!name.has_filename()) name = name.parent_path();
        name = name.filename();
        for (const std::string& file : built) {
            // The path below the folder is kept, so a file in a subfolder has to be installed in
            // the same subfolder.
            const fs::path relative = fs::relative(file, WStringToUTF8(folder->GetFullPath()));
            const fs::path copy = fs::path(installed) / name / relative;
            // The contents are compared byte by byte. The check runs from the build to the
            // installation, so an extra file on the installed side is not reported.
            EXPECT_EQ(testing_support::ReadBytes(copy.string()), testing_support::ReadBytes(file)) << copy;
        }
    }
}

}  // namespace
