// Tuning values read from hand-made ".debug" files.
#include <gtest/gtest.h>

#include <boost/filesystem.hpp>
#include <functional>
#include <string>

#include "baselib/debugoptions.h"
#include "common/test_support.h"

using testing_support::TempFolder;
using testing_support::WriteBytes;

namespace {

// Each row overwrites the same file and reads it through a newly built option, so no value carries
// over from the row before. A line that does not match, or a value that cannot be used, leaves the
// option's default: 0 for the update check and 0.25 for the font size.
TEST(DebugOptions, FileEdgeCases) {
    struct Case {
        const char* name;
        std::string content;
        std::function<double(const std::string&)> read;
        double expected;
    };
    // These readers turn bool, int, float and double options into double so that one table can
    // hold them all; false becomes 0.
    auto updates = [](const std::string& p) { return double(CHECK_FOR_UPDATES(p).GetValue()); };
    // This option defaults to true, so the row that reads 0 shows a value taken from the file;
    // with an option that is off by default it would prove nothing.
    auto multidata = [](const std::string& p) { return double(ZIPPED_MULTIDATA(p).GetValue()); };
    auto fontSize = [](const std::string& p) { return BASE_FONT_SIZE(p).GetValue(); };
    auto speed = [](const std::string& p) { return double(SPEED_CHANGE_ALGORITHM(p).GetValue()); };
    auto wrongSide = [](const std::string& p) { return double(WRONG_LEVEL_SIDE_CURVE_THRESHOLD(p).GetValue()); };
    // Taken from the option so that the 1e39 row says only that the default is kept. That number
    // fits a double but exceeds the largest float, about 3.4e38, so the range check has to use the
    // option's own type.
    const double wrongSideDefault = wrongSide("");
    const Case cases[] = {
        {"plain", "CHECK_FOR_UPDATES=1\n", updates, 1},
        {"blanks around =", "CHECK_FOR_UPDATES = 1\n", updates, 1},
        {"tabs around =", "CHECK_FOR_UPDATES\t=\t1\n", updates, 1},
        {"zero gives false", "ZIPPED_MULTIDATA=0\n", multidata, 0},
        {"leading blank", " CHECK_FOR_UPDATES=1\n", updates, 0},
        {"longer key", "CHECK_FOR_UPDATES_NOW=1\n", updates, 0},
        {"nothing after =", "CHECK_FOR_UPDATES=\n", updates, 0},
        {"letter case", "check_for_updates=1\n", updates, 0},
        {"bool other than 0 or 1", "CHECK_FOR_UPDATES=2\n", updates, 0},
        {"first line wins", "BASE_FONT_SIZE=0.5\nBASE_FONT_SIZE=0.75\n", fontSize, 0.5},
        {"trailing text after a number", "BASE_FONT_SIZE=0.5 cm\n", fontSize, 0.5},
        {"int stops at a point", "SPEED_CHANGE_ALGORITHM=2.7\n", speed, 2},
        {"not a number", "BASE_FONT_SIZE=abc\n", fontSize, 0.25},
        // Only finite numbers are values: NaN, infinities and numbers beyond
        // the type's range leave the default.
        {"NaN", "BASE_FONT_SIZE=nan\n", fontSize, 0.25},
        {"infinity", "BASE_FONT_SIZE=-inf\n", fontSize, 0.25},
        {"beyond the largest double", "BASE_FONT_SIZE=1e999\n", fontSize, 0.25},
        {"beyond the largest float", "WRONG_LEVEL_SIDE_CURVE_THRESHOLD=1e39\n", wrongSide, wrongSideDefault},
        {"float", "WRONG_LEVEL_SIDE_CURVE_THRESHOLD = 12.5\n", wrongSide, 12.5},
        {"CR LF", "# tuning\r\nCHECK_FOR_UPDATES=1\r\nBASE_FONT_SIZE=0.5\r\n", updates, 1},
        {"CR LF number", "BASE_FONT_SIZE=0.5\r\nSPEED_CHANGE_ALGORITHM=4\r\n", speed, 4},
        {"other lines ignored", "# comment\nUNKNOWN_VALUE=5\nBASE_FONT_SIZE=1\n", fontSize, 1},
        {"last line without line end", "SPEED_CHANGE_ALGORITHM=3", speed, 3},
    };
    TempFolder folder;
    for (const auto& c : cases) {
        const std::string path = folder.File("case.debug");
        WriteBytes(path, c.content);
        EXPECT_DOUBLE_EQ(c.read(path), c.expected) << c.name;
    }
    EXPECT_DOUBLE_EQ(updates(folder.File("missing.debug")), 0);
    EXPECT_DOUBLE_EQ(fontSize(folder.File("missing.debug")), 0.25);
}

TEST(DebugOptions, FindDebugLine) {
    // "KEY_LONGER=1" goes on after the key, "KEY=" has no text and " KEY=2" starts with a blank,
    // so "KEY =3" is the first match and "KEY=4" is never reached.
    const std::vector<std::string> lines = {"KEY_LONGER=1", "KEY=", " KEY=2", "KEY =3", "KEY=4"};
    EXPECT_EQ(FindDebugLine(lines, "KEY").value_or("none"), "KEY =3");
    EXPECT_FALSE(FindDebugLine(lines, "OTHER").has_value());

    // Whole-line matches of "KEY", blanks or tabs, "=", blanks or tabs, text.
    const struct {
        std::string line;
        bool matches;
    } cases[] = {
        {"KEY=1", true},          {"KEY \t=\t 1", true},   {"KEY==", true},        {"KEY= ", true},
        {"KEY=\r1", true},        {"KEY=1\r", false},      {"KEY= \r x", true},    {"KEY= x\r ", false},
        {"KEY\v\f=1", true},
        {"KEY", false},           {"KEY 1", false},         {"KEY =", false},       {"KEYS=1", false},
        {"\tKEY=1", false},       {"xKEY=1", false},        {"KE=1", false},        {"KEY=\xD0\x9F", true},
    };
    // In "KEY= " the blank itself serves as the text, while "KEY =" has nothing after the sign. A
    // CR passes as a blank before the text but not after it has begun, so "KEY=1\r" fails. Code
    // reading CR LF files must therefore strip the CR before it calls FindDebugLine.
    for (const auto& c : cases) EXPECT_EQ(FindDebugLine({c.line}, "KEY").has_value(), c.matches) << c.line;
}

// Half a million characters stand in a comment line and again as blanks after the value. A matcher
// that recurses for each character would overflow the stack on either line.
TEST(DebugOptions, LongLineIsReadWithoutRunningOutOfStack) {
    TempFolder folder;
    const std::string path = folder.File("long.debug");
    WriteBytes(path, "# " + std::string(500000, '#') + "\nBASE_FONT_SIZE=0.5" + std::string(500000, ' ') + "\n");
    EXPECT_EQ(BASE_FONT_SIZE(path).GetValue(), 0.5);
}

// With no file to read, every value here is the built-in default, so a changed default has to be
// changed here as well. The last two lines pin the key to the option's name.
TEST(DebugOptions, DefaultsAndKeys) {
    TempFolder folder;
    const std::string missing = folder.File("none");
    EXPECT_EQ(DEBUG_DARK_THEME(missing).GetValue(), 0.0);
    EXPECT_EQ(JOINT_DETECTION_RANGE(missing).GetValue(), 6.0);
    EXPECT_EQ(ZIPPED_MULTIDATA(missing).GetValue(), true);
    EXPECT_EQ(BEZIER_POINTS_DISTANCE(missing).GetValue(), 50);
    EXPECT_EQ(LEVEL_TRANSITION_SKO_WEIGHT(missing).GetValue(), 1.5);
    EXPECT_EQ(WRONG_LEVEL_SIDE_CURVE_THRESHOLD(missing).GetValue(), 10.0f);
    EXPECT_EQ(ZERO_LINE_LEVEL_DIFF_AREA_PASSPORT(missing).GetKey(), "ZERO_LINE_LEVEL_DIFF_AREA_PASSPORT");
    EXPECT_EQ(SSSP_LEVEL_EXPERIMENT(missing).GetKey(), "SSSP_LEVEL_EXPERIMENT");
}

// The config folder's files: ".rtdebug" serves DEBUG_APRINFO_READ only.
TEST(DebugOptions, RealtimeFileServesOnlyItsKey) {
    const std::string debug = GetDebugFilePath(L".debug");
    const std::string rtdebug = GetDebugFilePath(L".rtdebug");
    EXPECT_EQ(DEBUG_APRINFO_READ().GetFilePath(), rtdebug);
    EXPECT_EQ(BASE_FONT_SIZE().GetFilePath(), debug);
    boost::filesystem::create_directories(boost::filesystem::path(debug).parent_path());
    // Both files hold both keys with different numbers, so a read from the wrong file shows up as
    // 5 instead of 7 or as 0.75 instead of 0.5.
    WriteBytes(debug, "DEBUG_APRINFO_READ=5\r\nBASE_FONT_SIZE=0.5\r\n");
    WriteBytes(rtdebug, "DEBUG_APRINFO_READ=7\r\nBASE_FONT_SIZE=0.75\r\n");
    EXPECT_EQ(DEBUG_APRINFO_READ().GetValue(), 7);
    EXPECT_EQ(BASE_FONT_SIZE().GetValue(), 0.5);
    boost::filesystem::remove(rtdebug);
    // The ".debug" file still says 5, so 0 shows that there is no fallback to it.
    EXPECT_EQ(DEBUG_APRINFO_READ().GetValue(), 0);
    // These are the default paths, so a file left here would feed its values to later tests that
    // build options without a path.
    boost::filesystem::remove(debug);
}

// The shared instance reads its file once; later changes of the file do not reach it.
TEST(DebugOptions, SharedInstanceReadsOnce) {
    const std::string debug = GetDebugFilePath(L".debug");
    boost::filesystem::create_directories(boost::filesystem::path(debug).parent_path());
    // The file has to be written before the first GetDebugOption call for this type in the whole
    // process. An earlier use elsewhere would already have fixed the value.
    WriteBytes(debug, "MARKER_ANGLE_DIFFERENCE=25\n");
    const MARKER_ANGLE_DIFFERENCE& first = GetDebugOption<MARKER_ANGLE_DIFFERENCE>();
    EXPECT_EQ(first.GetValue(), 25.0);
    WriteBytes(debug, "MARKER_ANGLE_DIFFERENCE=30\n");
    // The same address shows that one object is shared, and it still says 25 with 30 in the file.
    // It keeps 25 for the rest of the run, even after the file is removed.
    EXPECT_EQ(&GetDebugOption<MARKER_ANGLE_DIFFERENCE>(), &first);
    EXPECT_EQ(GetDebugOption<MARKER_ANGLE_DIFFERENCE>().GetValue(), 25.0);
    boost::filesystem::remove(debug);
}

}  // namespace
