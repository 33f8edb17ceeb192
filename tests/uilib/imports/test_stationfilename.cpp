// The station file name record without a window: the name built from the
// codes and a number in base 36, the first free one in the folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "baselib/text.h"
#include "common/test_support.h"
#include "uilib/imports/stationfilename.h"

namespace {

// The road code never shows up in the expected names, yet Build needs it filled in. The station
// and park names are the same in every record, since the tests vary codes alone.
VStationFileName ChosenName(const std::wstring& road, const std::wstring& station, const std::wstring& way) {
    VStationFileName record;
    record.roadCode = road;
    record.stationCode = station;
    record.stationName = L"Бологое";
    record.parkName = L"Парк А";
    record.wayCode = way;
    return record;
}

// 1700000000 is "s44we8" in base 36.
TEST(StationFileName, TakesTheFirstNumberWithoutAFile) {
    testing_support::TempFolder folder;
    const std::wstring path = UTF8ToWString(folder.Path());
    VStationFileName record = ChosenName(L"10", L"S1", L"1п");
    record.Build(path, 1700000000);
    EXPECT_EQ(record.path.GetFullPath(), path + L"/StS1_1п_s44we8.s4f");

    // With the numbers ending in 8 and 9 both taken, Build has to step twice, and base 36 goes on
    // from 9 to a: s44we8, s44we9, s44wea, which is 1700000002.
    testing_support::WriteBytes(folder.File("StS1_1п_s44we8.s4f"), "x");
    testing_support::WriteBytes(folder.File("StS1_1п_s44we9.s4f"), "x");
    record.Build(path, 1700000000);
    EXPECT_EQ(record.path.GetName(), L"StS1_1п_s44wea.s4f");
    // A folder given with "\" and a trailing separator is the same folder;
    // characters a file name cannot hold become "_".
    record.stationCode = L"S/1";
    // The largest 32-bit number, 4294967295, takes seven digits in base 36 (1z141z3) where the
    // others take six.
    record.Build(path + L"\\", 4294967295u);
    EXPECT_EQ(record.path.GetFullPath(), path + L"/StS_1_1п_1z141z3.s4f");
}

TEST(StationFileName, NothingWithoutRoadStationAndWayCodes) {
    testing_support::TempFolder folder;
    const std::wstring path = UTF8ToWString(folder.Path());
    // A record never built serves as the yardstick, so the test does not spell out which folder an
    // unnamed path holds.
    const VStationFileName fresh;
    for (const VStationFileName& chosen :
         {ChosenName(L"", L"S1", L"1"), ChosenName(L"10", L"", L"1"), ChosenName(L"10", L"S1", L"")}) {
        VStationFileName record = chosen;
        record.Build(path, 1700000000);
        EXPECT_EQ(record.path.GetFullPath(), fresh.path.GetFullPath());
        EXPECT_TRUE(record.path.GetName().empty());
    }
}

TEST(StationFileName, AnEmptyFolderGivesABareName) {
    VStationFileName record = ChosenName(L"10", L"S1", L"2");
    // No separator may be put before the name here, or the path would point into the root folder.
    record.Build(L"", 1700000000);
    EXPECT_EQ(record.path.GetFullPath(), L"StS1_2_s44we8.s4f");
}

TEST(StationFileName, NumberIsTheCurrentTimeInSeconds) {
    testing_support::TempFolder folder;
    VStationFileName record = ChosenName(L"10", L"S1", L"2");
    // The clock is read before and after Build, so the number in the name must lie between the two
    // readings even if a second ticks over meanwhile. The folder is new and empty, so no taken
    // name pushes the number past the later reading.
    const std::uint32_t before = StationFileTimeNumber();
    record.Build(UTF8ToWString(folder.Path()));
    const std::uint32_t after = StationFileTimeNumber();
    const std::wstring name = record.path.GetName();
    ASSERT_EQ(name.rfind(L"StS1_2_", 0), 0u) << WStringToUTF8(name);
    ASSERT_EQ(name.substr(name.size() - 4), L".s4f");
    // The prefix "StS1_2_" is 7 characters and ".s4f" is 4, hence the 11. A name such as
    // StS1_2_s44we8.s4f has 17 characters, which leaves 6 for the number. The two assertions above
    // make these offsets valid.
    const std::uint32_t number = std::uint32_t(std::stoul(name.substr(7, name.size() - 11), nullptr, 36));
    EXPECT_GE(number, before);
    EXPECT_LE(number, after);
    EXPECT_GT(before, 1700000000u) << "not seconds since 1970";
}

TEST(StationFileName, ResetEmptiesTheCodesAndTakesTheHomeFolder) {
    VStationFileName record = ChosenName(L"10", L"S1", L"2");
    // Gives the record a path in another folder first, so that the checks below can tell that
    // Reset replaced it.
    record.Build(L"/tmp", 1700000000);
    record.Reset();
    for (const std::wstring* text :
         {&record.roadCode, &record.stationCode, &record.stationName, &record.parkName, &record.wayCode})
        EXPECT_TRUE(text->empty());
    // USERPROFILE wins over HOME when both are set, and the expected folder has to be picked in
    // that same order.
    const char* profile = std::getenv("USERPROFILE");
    const char* home = profile ? profile : std::getenv("HOME");
    ASSERT_NE(home, nullptr);
    EXPECT_EQ(record.path.GetFullPath(), UTF8ToWString(home) + L"/");
    EXPECT_TRUE(record.path.GetName().empty());
}

}  // namespace
